"""The 23 player vehicle templates and their display models for the end panels and the showroom."""
import math

from .scene import obj, comp, mesh, ref, write_template
from .pieces import SENSOR_LAYER, SPIN, HOP, SWING, BOB
from . import dressing as D
from . import water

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
        # Reverse tops out at a quarter of the speed the bike reaches forwards, which the hull's
        # water drag holds to about half the tuned top speed.
        "reverseSpeed": round(0.125 * top, 2),
        "acceleration": round(20 + 14 * t, 2),
        "brakeDeceleration": round(36 + 16 * t, 2),
        "turnRate": round((88 + 24 * t) * grip_bias, 2),
        "grip": round((4.2 + 1.6 * t) * grip_bias, 2),
    }


def size(i):
    return 2.4 + 0.05 * (i % 5), 0.95 + 0.04 * (i % 4), 0.45 + 0.02 * (i % 3)


def rgb(hexcol):
    h = hexcol.lstrip("#")
    return [round(int(h[k:k + 2], 16) / 255.0, 4) for k in (0, 2, 4)]


def _smooth(a, b, x):
    t = min(1.0, max(0.0, (x - a) / (b - a)))
    return t * t * (3 - 2 * t)


# Life vests are bright, as they are on the water.
VESTS = ["#ff6d00", "#ffd600", "#ff1744", "#76ff03", "#00e5ff", "#ff4081", "#ffab00", "#e040fb"]
SKINS = ["#e0ac69", "#c68642", "#f1c27d", "#8d5524", "#ffdbac"]
GEAR = "Lit #1b1d21"
RIDER_SCALE = 0.92
RIDER_LEAN = 24.0  # the rig's default lean (RiderRig.lean)


def ski_shape(i):
    """The hull of vehicle i: later (faster) skis are longer and sleeker with a sharper V, the
    grippy ones (every third) wider and fuller in the bow."""
    t = i / (COUNT - 1)
    grip = i % 3 == 2
    length = round(2.5 + 0.5 * t + (0.0 if grip else 0.05 * (i % 2)), 3)
    width = round(0.96 + 0.04 * (i % 4) + (0.14 if grip else 0.0), 3)
    seat_back = round(-length * 0.31, 3)
    return {
        "length": length,
        "width": width,
        "keelY": -0.26,
        "gunwaleY": round(0.27 + 0.02 * (i % 3), 3),
        "bow": round((0.36 if grip else 0.42) + 0.18 * t, 3),
        "hood": round(0.27 + 0.03 * ((i * 7) % 5), 3),
        "deadrise": round(0.32 + 0.3 * t, 3),
        "footwellDepth": 0.1,
        "seatBack": seat_back,
        "seatFront": round(seat_back + 0.92 + 0.04 * (i % 3), 3),
        "seatWidth": round(0.42 + (0.05 if grip else 0.0), 3),
        "seatTop": round(0.27 + 0.02 * (i % 3) + 0.36, 3),
    }


def deck_y(s, z):
    """JetSkiBody::DeckY: the deck's crown height at z."""
    L = s["length"]
    t = min(1.0, max(0.0, (z + L * 0.5) / L))
    sheer = s["gunwaleY"] + 0.06 * t
    tunnel = 0.08 * _smooth(0.04, 0.16, t)
    hood_start = (s["seatFront"] + L * 0.5) / L - 0.01
    bump = s["hood"] * _smooth(hood_start, hood_start + 0.16, t) * (1.0 - _smooth(0.82, 1.0, t))
    return sheer + 0.03 + tunnel + bump


def _rot_x(v, deg):
    a = math.radians(deg)
    return (v[0], v[1] * math.cos(a) - v[2] * math.sin(a), v[1] * math.sin(a) + v[2] * math.cos(a))


def _add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def _dist(a, b):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(a, b)))


def rider_points(s, scale=RIDER_SCALE, lean=RIDER_LEAN):
    """Where the rider sits, and the grips and footrests within easy reach of its rest pose
    (RiderRig's bones): hands and feet about nine tenths of a limb's length from the joints."""
    # The bar stands over the front of the seat, its grips a little above the seat; the rider
    # sits where the grips are four fifths of an arm from the shoulders, so a full turn of the bar
    # stays within reach.
    grip_x = 0.3
    bar_half = grip_x + 0.05
    bz = s["seatFront"] + 0.12
    by = max(s["seatTop"] + 0.3, deck_y(s, bz) + 0.16)
    bar = (0.0, round(by, 3), round(bz, 3))
    a1 = 0.6 * lean
    up = (0, 0.18 * scale, 0)
    shoulder = _add(_add(up, _rot_x((0, 0.2 * scale, 0), a1)), _rot_x((0.2 * scale, 0.18 * scale, 0), lean))
    hips_y = s["seatTop"] + 0.02
    arm = (math.hypot(0.28, 0.03) + math.hypot(0.25, 0.03)) * scale
    dx, dy = grip_x - shoulder[0], by + 0.02 - (hips_y + shoulder[1])
    dz = math.sqrt(max(0.0, (0.8 * arm) ** 2 - dx * dx - dy * dy))
    hips = (0.0, hips_y, bz - dz - shoulder[2])
    # Footrests on the footwell floor (JetSkiBody's deck less the well, at 0.63 of the half width).
    hw = s["width"] * 0.5
    foot_x = 0.63 * hw
    hip = _add(hips, (0.1 * scale, -0.05 * scale, 0))
    leg = 2 * math.hypot(0.42, 0.04) * scale
    rim = s["gunwaleY"] + 0.04
    fz = hips[2]
    while True:
        t = (fz + s["length"] * 0.5) / s["length"]
        crown = deck_y(s, fz)
        f = (foot_x / (0.88 * hw)) ** 2
        floor = crown + (rim + 0.06 * t - crown) * f - s["footwellDepth"]
        fy = floor + 0.07 * scale
        if _dist(hip, (foot_x, fy, fz)) >= 0.88 * leg or fz > bar[2]:
            break
        fz += 0.01
    foot = (round(foot_x, 3), round(fy, 3), round(fz, 3))
    return [round(v, 3) for v in hips], bar, round(bar_half * 2, 3), foot


def ski_children(i, hull, deck, trim, seat, bottom, decal, rider_colour, helmet, skin, vest, shape=None, pose="AnimatorIK",
                 material="Lit #ffffff", rider_mats=None, animate=True, ride_waves=True):
    """A jet ski with its rider: the hull and seat (JetSkiBody), the handlebar with its grips,
    the footrests, and the rider whose hands and feet the pose component pins to them."""
    s = shape or ski_shape(i)
    hips, bar, bar_width, foot = rider_points(s)
    grip = bar_width * 0.5 - 0.05
    body = comp("JetSkiBody", **s, decal=decal, hullColor=rgb(hull), deckColor=rgb(deck), trimColor=rgb(trim),
                seatColor=rgb(seat), bottomColor=rgb(bottom), material=material, handlebar=ref("bar"),
                barWidth=bar_width, rideWaves=ride_waves)
    mats = rider_mats or {"bodyMaterial": "Lit " + rider_colour, "skinMaterial": "Lit " + skin,
                          "helmetMaterial": "Lit " + helmet, "vestMaterial": "Lit " + vest, "gearMaterial": GEAR}
    targets = {"AnimatorIK": ("leftHandPos", "rightHandPos", "leftFootPos", "rightFootPos"),
               "Biker": ("leftHandkIK", "rightHandkIK", "leftFootIK", "rightFootIK")}[pose]
    pin = comp(pose, **{targets[0]: ref("lgrip"), targets[1]: ref("rgrip"), targets[2]: ref("lfoot"),
                        targets[3]: ref("rfoot")})
    states = [{"name": "ride", "motion": SWING, "target": "Hips/Spine", "amount": [3, 0, 1.5], "duration": 1.3}] \
        if animate else []
    # Everything that pitches with the swell hangs under the model.
    # The hull floats on its physics body with its waterline a little above the keel.
    return [obj("Model", position=[0, -0.12, 0], components=[body], children=[
        obj("Handlebar", id="bar", position=bar, children=[
            obj("LeftGrip", id="lgrip", position=[-grip, 0.02, 0]),
            obj("RightGrip", id="rgrip", position=[grip, 0.02, 0])]),
        obj("LeftFootrest", id="lfoot", position=[-foot[0], foot[1], foot[2]]),
        obj("RightFootrest", id="rfoot", position=[foot[0], foot[1], foot[2]]),
        obj("Rider", position=hips, components=[
            comp("RiderRig", **mats, scale=RIDER_SCALE),
            comp("Animator", states=states, layers=[{"iKPass": True}]),
            pin]),
    ])]


def guide_arrow():
    """The arrow over the bike that points to the next gate: a flat green arrowhead on a short shaft,
    edged in white and then in dark blue, so one of the three stands out over dark water, bright
    water, sand and sky alike (tests/game/rendering/hud_contrast_test.cpp measures it)."""
    green, white, dark = [0.0, 0.85, 0.42], [1, 1, 1], [0.03, 0.08, 0.18]
    parts = [D.part("box", [0, -0.02, -0.05], [0.46, 0.16, 0.92], dark),
             D.part("cone", [0, -0.02, 0.5], [1.12, 0.88, 0.22], dark, rot=[90, 0, 0]),
             D.part("box", [0, 0, -0.05], [0.34, 0.16, 0.8], white),
             D.part("cone", [0, 0, 0.5], [0.95, 0.75, 0.22], white, rot=[90, 0, 0]),
             D.part("box", [0, 0.02, -0.05], [0.22, 0.16, 0.72], green),
             D.part("cone", [0, 0.02, 0.5], [0.78, 0.62, 0.22], green, rot=[90, 0, 0])]
    # Tipped nose-up so the chase camera, just behind and level with it, sees its face.
    return D.scenery("Pointer", parts, position=[0, 0, 0.2], rotation=[-55, 0, 0], layer=water.GUIDES_LAYER, moving=True)


def water_life(length):
    """The wake, the jet's spray and the landing splash of a ski (SkiWake on the vehicle's root),
    and the objects they draw with."""
    kids = [
        obj("Wake", id="wake", components=[comp("LineRenderer", startWidth=0.5, endWidth=1.8,
                                                startColor=[1, 1, 1, 0.35], endColor=[1, 1, 1, 0])]),
        obj("WakeLeft", id="wakeL", components=[comp("LineRenderer", startWidth=0.25, endWidth=0.8,
                                                     startColor=[1, 1, 1, 0.45], endColor=[1, 1, 1, 0])]),
        obj("WakeRight", id="wakeR", components=[comp("LineRenderer", startWidth=0.25, endWidth=0.8,
                                                      startColor=[1, 1, 1, 0.45], endColor=[1, 1, 1, 0])]),
        # The jet's plume rides with the ski (local particles), arcing up and back.
        obj("Spray", id="spray", position=[0, 0.1, -length * 0.5], rotation=[-50, 180, 0], components=[comp(
            "ParticleSystem", duration=1, loop=True, startLifetime=0.7, startSpeed=9, startSize=0.3, endSize=1.7,
            startColor=[1, 1, 1, 0.6], endColor=[0.92, 0.96, 1, 0], gravityModifier=1.4, rateOverTime=0,
            maxParticles=36, shapeAngle=6)]),
        obj("Splash", id="splash", rotation=[-90, 0, 0], components=[comp(
            "ParticleSystem", duration=1, loop=False, playOnAwake=False, startLifetime=0.9, startSpeed=6,
            startSize=0.5, endSize=2.2, startColor=[1, 1, 1, 0.75], endColor=[0.9, 0.95, 1, 0], gravityModifier=1.2,
            rateOverTime=0, maxParticles=40, shapeAngle=60, worldSpace=True)]),
    ]
    return comp("SkiWake", wake=ref("wake"), leftArm=ref("wakeL"), rightArm=ref("wakeR"), spray=ref("spray"),
                splash=ref("splash"), sternZ=-length * 0.5), kids


def model_children(i, ride_waves=True):
    """What both the vehicle and its display model look like."""
    hull, trim, rider = PALETTE[i]
    deck = hull if i % 2 == 0 else "#f2f2f2"
    bottom = "#f5f5f5" if i % 4 == 3 else "#2b3036"
    seat = "#1f2328" if i % 5 else trim
    return ski_children(i, hull, deck, trim, seat, bottom, i % 4, rider, hull if i % 3 else trim, SKINS[i % len(SKINS)],
                        VESTS[(i * 3) % len(VESTS)],
                        pose="AnimatorIK" if i % 2 == 0 else "Biker", ride_waves=ride_waves)


def vehicle_template(i):
    length, width, height = size(i)
    kids = model_children(i)
    wake, wake_kids = water_life(ski_shape(i)["length"])
    kids += wake_kids
    kids += [
        obj("Arrow", id="arrow", layer=water.GUIDES_LAYER, position=[0, 3.2, 0], children=[guide_arrow()]),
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
        obj("RankLabel", id="rank", layer=water.GUIDES_LAYER, position=[0, 2.0, 0], components=[comp("TextMesh", text="", fontSize=40, characterSize=0.11,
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
        wake,
    ], children=kids)
    if i in TOUCH_CONTROLLED:
        touch_controller(root, i)
    return root


# The templates driven by the wheeled physics component through the touch vehicle controller:
# its hull bobs, sprays at knocks and spins out on side hurdles hit at speed.
TOUCH_CONTROLLED = (3, 9, 15, 21)


def touch_controller(root, i):
    for c in root["components"]:
        if c["type"] == "VehiclePhysicsController":
            c["fields"]["drivesHull"] = False
    root["components"] += [
        comp("VehicleControl", vehicleMode=1, controlMode=1, tuning=tuning(i),
             carSetting={"LimitForwardSpeed": 400.0, "LimitBackwardSpeed": 40.0}),
        comp("M_VehicleController", psCollision=ref("collisionSpray"), coinParticle=ref("coinSparkle"), hitMovePos=ref("hitMove")),
    ]
    spray = obj("CollisionSpray", id="collisionSpray", components=[comp(
        "ParticleSystem", duration=0.6, loop=False, playOnAwake=False, startLifetime=0.6, startSpeed=7, startSize=0.45,
        startColor=[0.9, 0.97, 1, 1], endColor=[1, 1, 1, 0], rateOverTime=0, bursts=[{"time": 0, "count": 30}],
        shape=1, shapeRadius=0.6, worldSpace=True, maxParticles=60, sharedMaterial="Particles/Additive")])
    root["children"] += [spray, obj("CoinSparkle", id="coinSparkle", position=[0, 1.5, 0]),
                         obj("HitMovePos", id="hitMove", position=[0, 0, 10])]


# The best run's ghost: vehicle 0's shape and a rider, translucent and colourless, with nothing but
# its pose (no body, colliders, effects or labels).
GHOST = "prefabs/race/ghost.json"
GHOST_MAT = "Lit/Transparent #8d98a4a8"


def ghost_template():
    grey = "#ffffff"
    kids = ski_children(0, grey, grey, grey, grey, grey, 0, grey, grey, grey, grey, material=GHOST_MAT,
                        rider_mats={"bodyMaterial": GHOST_MAT, "skinMaterial": GHOST_MAT}, animate=False,
                        ride_waves=False)
    return obj("Ghost", components=[comp("GhostRider")], children=kids)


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
                                              children=model_children(i, ride_waves=False))])


def write_vehicles():
    vehicles, displays = [], []
    for i in range(COUNT):
        vehicles.append(write_template("prefabs/vehicles/vehicle_%d.json" % i, vehicle_template(i)))
        displays.append(write_template("prefabs/vehicles/display_%d.json" % i, display_template(i)))
    return vehicles, displays


def price(i):
    """Coins the showroom asks for vehicle i: vehicle 0 is free, the second costs what the first
    ten minutes of play earn, and the whole row what about twelve hours earn (tools/economy
    measures both), rounded to 500 coins."""
    if i == 0:
        return 0
    return int(round(PRICE_FIRST * i ** PRICE_GROWTH / 500.0)) * 500


PRICE_FIRST = 23500
PRICE_GROWTH = 0.8
