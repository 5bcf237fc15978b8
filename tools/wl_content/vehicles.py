"""The 23 player vehicle templates and their display models for the end panels and the showroom."""
from .scene import obj, comp, mesh, ref, write_template
from .pieces import SENSOR_LAYER, SPIN, HOP, SWING, BOB

COUNT = 23

# Hull colour, trim colour, rider colour: a distinct look per index.
PALETTE = [
    ("#e53935", "#fafafa", "#263238"), ("#1e88e5", "#ffeb3b", "#37474f"), ("#43a047", "#212121", "#ff7043"),
    ("#fdd835", "#1a237e", "#c62828"), ("#8e24aa", "#00e5ff", "#fafafa"), ("#fb8c00", "#263238", "#1565c0"),
    ("#00acc1", "#fafafa", "#ad1457"), ("#6d4c41", "#ffcc80", "#2e7d32"), ("#212121", "#ff1744", "#eeeeee"),
    ("#f06292", "#311b92", "#00838f"), ("#7cb342", "#fff176", "#4e342e"), ("#3949ab", "#ff9100", "#f5f5f5"),
    ("#c0ca33", "#004d40", "#b71c1c"), ("#5e35b1", "#c6ff00", "#212121"), ("#00897b", "#ffab40", "#1a237e"),
    ("#d81b60", "#e0f7fa", "#33691e"), ("#546e7a", "#ffea00", "#bf360c"), ("#ffb300", "#3e2723", "#0d47a1"),
    ("#0097a7", "#f8bbd0", "#1b5e20"), ("#b0bec5", "#d50000", "#000000"), ("#ff7043", "#1de9b6", "#4a148c"),
    ("#9e9d24", "#e1f5fe", "#880e4f"), ("#ffd700", "#000000", "#ffffff"),
]


def tuning(i):
    """Later vehicles are faster and sharper; every third trades top speed for grip."""
    t = i / (COUNT - 1)
    grip_bias = 1.15 if i % 3 == 2 else 1.0
    top = round(72 + 36 * t - (6 if i % 3 == 2 else 0), 2)
    return {
        "topSpeed": top,
        "reverseSpeed": round(0.25 * top, 2),  # reverse tops out at a quarter of the top speed
        "acceleration": round(20 + 14 * t, 2),
        "brakeDeceleration": round(36 + 16 * t, 2),
        "turnRate": round((88 + 24 * t) * grip_bias, 2),
        "grip": round((4.2 + 1.6 * t) * grip_bias, 2),
    }


def size(i):
    return 2.4 + 0.05 * (i % 5), 0.95 + 0.04 * (i % 4), 0.45 + 0.02 * (i % 3)


def model_children(i):
    """What both the vehicle and its display model look like."""
    hull, trim, rider = PALETTE[i]
    length, width, height = size(i)
    fin = i % 4
    kids = [
        obj("Hull", scale=[width * 1.25, height * 2.2, length * 1.05], components=mesh("hull", "Lit " + hull)),
        obj("Stripe", position=[0, height * 0.9, 0], scale=[width * 0.9, 0.06, length * 0.8], components=mesh("box", "Lit " + trim)),
        obj("Seat", position=[0, height + 0.25, -0.35], scale=[0.45, 0.25, 0.9], components=mesh("box", "Lit #263238")),
        obj("Handlebar", position=[0, height + 0.75, 0.55], scale=[0.9, 0.08, 0.08], components=mesh("cylinder", "Lit #9e9e9e")),
    ]
    if fin == 1:
        kids.append(obj("Fin", position=[0, height + 0.4, -length * 0.45], scale=[0.08, 0.6, 0.5], components=mesh("box", "Lit " + trim)))
    elif fin == 2:
        kids.append(obj("Pods", position=[0, height * 0.3, -0.2], scale=[width * 1.45, 0.2, 0.5], components=mesh("capsule", "Lit " + trim)))
    elif fin == 3:
        kids.append(obj("Spoiler", position=[0, height + 0.55, -length * 0.5], scale=[width, 0.06, 0.3], components=mesh("box", "Lit " + trim)))
    kids.append(obj("Rider", position=[0, height + 0.2, -0.25], components=[
        comp("RiderRig", bodyMaterial="Lit " + rider, skinMaterial="Lit #e0ac69", scale=0.8),
        comp("Animator")]))
    return kids


def vehicle_template(i):
    length, width, height = size(i)
    kids = model_children(i)
    kids += [
        obj("Arrow", id="arrow", position=[0, 3.2, 0], children=[
            obj("Pointer", position=[0, 0, 0.5], rotation=[90, 0, 0], scale=[0.35, 0.6, 0.35], components=mesh("capsule", "Unlit #00e676"))]),
        obj("PropsTrigger", id="props", layer=SENSOR_LAYER, position=[0, 0.5, length * 0.5 + 3], scale=[3, 2, 6], components=[
            comp("BoxCollider", isTrigger=True, size=[1, 1, 1])]),
        obj("AfterBurner1", id="ab1", active=False, position=[-0.25, 0.2, -length * 0.55], components=[comp(
            "ParticleSystem", duration=1, loop=True, startLifetime=0.3, startSpeed=-6, startSize=0.35,
            startColor=[0.3, 0.7, 1, 1], endColor=[1, 1, 1, 0], rateOverTime=60, shapeAngle=8,
            sharedMaterial="Particles/Additive")]),
        obj("AfterBurner2", id="ab2", active=False, position=[0.25, 0.2, -length * 0.55], components=[comp(
            "ParticleSystem", duration=1, loop=True, startLifetime=0.3, startSpeed=-6, startSize=0.35,
            startColor=[0.3, 0.7, 1, 1], endColor=[1, 1, 1, 0], rateOverTime=60, shapeAngle=8,
            sharedMaterial="Particles/Additive")]),
        obj("ReactiveNitro", id="reactive", active=False, position=[0, 2.4, 0], scale=[0.6, 0.6, 0.6], components=mesh("sphere", "Unlit #40c4ff")),
        # By convention the rank label is the vehicle's last child.
        obj("RankLabel", id="rank", position=[0, 2.0, 0], components=[comp("TextMesh", text="", fontSize=40, characterSize=0.11,
                                                                billboard=True, color=[1, 0.85, 0.2, 1], outlineColor=[0.05, 0.1, 0.2, 0.9])]),
    ]
    root = obj("Vehicle%d" % i, tag="Player", components=[
        comp("Rigidbody", mass=220, angularDrag=2.0),
        comp("BoxCollider", size=[width, height * 2, length], center=[0, height * 0.5, 0]),
        comp("Buoyancy", draft=0.6, buoyancy=2.0, selfRighting=6.0),
        comp("VehiclePhysicsController", tuning=tuning(i)),
        comp("CarController", arrow=ref("arrow"), propsTrigger=ref("props")),
        comp("VehicleNitro1", startLook=60.0, EndLook=75.0 + (i % 3) * 2,
             Car1AfterBurner1=ref("ab1"), Car1AfterBurner2=ref("ab2"),
             reactivenitro=ref("reactive")),
        comp("VehicleInfo", textMesh=ref("rank"), isPlayerCar=True),
    ], children=kids)
    return root


# The best run's ghost: vehicle 0's shape and a rider, translucent and colourless, with nothing but
# its pose (no body, colliders, effects or labels).
GHOST = "prefabs/race/ghost.json"
GHOST_MAT = "Lit/Transparent #8d98a4a8"


def ghost_template():
    length, width, height = size(0)
    return obj("Ghost", components=[comp("GhostRider")], children=[
        obj("Hull", scale=[width * 1.25, height * 2.2, length * 1.05], components=mesh("hull", GHOST_MAT)),
        obj("Seat", position=[0, height + 0.25, -0.35], scale=[0.45, 0.25, 0.9], components=mesh("box", GHOST_MAT)),
        obj("Handlebar", position=[0, height + 0.75, 0.55], scale=[0.9, 0.08, 0.08], components=mesh("cylinder", GHOST_MAT)),
        obj("Rider", position=[0, height + 0.2, -0.25], components=[
            comp("RiderRig", bodyMaterial=GHOST_MAT, skinMaterial=GHOST_MAT, scale=0.8)])])


def display_template(i):
    """The end-panel model: a first child whose animator picks a celebration by "value"."""
    states = [
        {"name": "idle", "motion": BOB, "amount": [0, 0.08, 0], "duration": 2.0},
        {"name": "spin", "parameter": "value", "value": 1, "motion": SPIN, "amount": [0, 90, 0]},
        {"name": "jump", "parameter": "value", "value": 2, "motion": HOP, "amount": [0, 0.8, 0], "duration": 0.8},
        {"name": "wave", "parameter": "value", "value": 3, "motion": SWING, "amount": [0, 0, 12], "duration": 1.2},
        {"name": "sad", "parameter": "value", "value": 5, "motion": SWING, "amount": [6, 0, 0], "duration": 3.0},
    ]
    return obj("Display%d" % i, children=[obj("Model", components=[comp("Animator", states=states)],
                                              children=model_children(i))])


def write_vehicles():
    vehicles, displays = [], []
    for i in range(COUNT):
        vehicles.append(write_template("prefabs/vehicles/vehicle_%d.json" % i, vehicle_template(i)))
        displays.append(write_template("prefabs/vehicles/display_%d.json" % i, display_template(i)))
    return vehicles, displays
