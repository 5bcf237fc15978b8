"""Shared course pieces (checkpoint gate, finish, coin, gift, football, chest, prop, ramp, island,
fireworks) written once under assets/prefabs/race/ and placed by the courses."""
import math

from .scene import obj, comp, mesh, ref, write_template, _write
from . import water
from . import dressing as D
from .dressing import part, scenery

FINISH = "prefabs/race/finish.json"
COIN = "prefabs/race/coin.json"
GIFT = "prefabs/race/gift.json"
BALL = "prefabs/race/football.json"
CHEST = "prefabs/race/chest.json"
PROP = "prefabs/race/prop.json"
PROP_PIECE = "prefabs/race/prop_piece.json"
RAMP = "prefabs/race/ramp.json"
# A ramp in its own space: a deck RAMP_WIDTH x RAMP_LENGTH whose top face is at y = RAMP_TOP, the
# high end at +z; placed pitched up by RAMP_PITCH with the low end's top under water.
RAMP_WIDTH, RAMP_LENGTH, RAMP_TOP, RAMP_BODY = 10.0, 26.0, 0.5, 6.0
RAMP_PITCH = 12.0
RAMP_FRICTION = 0.02  # a wet, slick deck: the bike keeps its speed up it
# Height of the low end's top: under the hull in the deepest trough of any sea state, so the bike
# meets only the deck (the deck runs on down the slope under water; the high end stands as before).
RAMP_LIP = -2.2
RAMP_MAX_MISALIGN = 25.0  # degrees between the way a ramp rises and the way a bike comes at it
FIREWORKS = "prefabs/race/fireworks.json"

# Props sit on their own layer; the vehicle's forward sensor only meets this layer.
PROPS_LAYER = 10
SENSOR_LAYER = 9

FINISH_MAT = "Unlit #ff3b30"      # the finish banner; the race scrolls this material
GATE_BANNER_MAT = "materials/gate_banner.json"  # chevrons that run along every gate's banner (ScrollUV)
FOAM_MAT = "Unlit/Transparent #ffffffaa"

SPIN = 4
HOP = 3
BOB = 2
SWING = 5
PULSE = 1


def burst(name, color, count=24, speed=8, active=True, size=0.5, lifetime=0.8, repeat=False):
    """A puff played on demand; `repeat` ones start when shown and go off once a lifetime (fireworks)."""
    return obj(name, active=active, components=[comp(
        "ParticleSystem", duration=lifetime, loop=repeat, playOnAwake=repeat, startLifetime=lifetime,
        startSpeed=speed, startSize=size, startColor=color, endColor=[color[0], color[1], color[2], 0],
        rateOverTime=0, bursts=[{"time": 0, "count": count}], shape=1, shapeRadius=0.5, worldSpace=True,
        maxParticles=count * 2, sharedMaterial="Particles/Additive")])


def write_pieces():

    _write(GATE_BANNER_MAT, {"shader": "Unlit", "properties": {
        "_Color": [1.0, 0.82, 0.1, 1], "_MainTex": {"texture": "checker", "scale": [8, 1]}}})

    write_template(FINISH, obj("Finish", tag="EndPoint", components=[
        comp("BoxCollider", isTrigger=True, size=[16, 8, 3], center=[0, 3, 0])], children=[
        scenery("Posts", finish_posts(8.0, 7.0)),
        obj("Banner", position=[0, 7, 0], scale=[16, 1.6, 0.2], components=mesh("box", FINISH_MAT))]))

    # A gold coin with a raised rim and a star, spun by the Rotator (its last child, the stand, stays).
    write_template(COIN, obj("Coin", tag="Coin", components=[
        comp("SphereCollider", isTrigger=True, radius=1.8), comp("Rotator", yRot=150)],
        children=[scenery("Disc", coin_parts(), position=[0, 1.3, 0], moving=True), obj("Stand")]))

    write_template(GIFT, obj("Gift", tag="Gift", components=[
        comp("BoxCollider", isTrigger=True, size=[2.6, 2.6, 2.6], center=[0, 1.3, 0]),
        comp("Animator", states=[{"name": "bob", "motion": BOB, "target": "Box", "amount": [0, 0.4, 0],
                                  "duration": 1.6}])], children=[
        obj("Box", position=[0, 1.3, 0], scale=[1.8, 1.8, 1.8], components=mesh("box", "Lit #e0245e"), children=[
            obj("Ribbon", scale=[1.05, 1.05, 0.2], components=mesh("box", "Lit #ffe066"))])]))

    write_template(BALL, obj("Football", tag="Ball", components=[
        comp("Rigidbody", mass=1.0, drag=0.2, angularDrag=0.5),
        comp("SphereCollider", radius=1.0, bounciness=0.6),
        comp("Buoyancy", draft=1.0, buoyancy=2.5)], children=[
        obj("Sensor", tag="Ball", components=[comp("SphereCollider", isTrigger=True, radius=1.6)]),
        obj("Skin", scale=[2, 2, 2], components=mesh("sphere", "Lit #fafafa"))]))

    write_template(CHEST, obj("Chest", tag="CoinGift", components=[
        comp("BoxCollider", isTrigger=True, size=[3.5, 3, 3.5], center=[0, 1.5, 0]),
        comp("WoodenChest", coinsPS=ref("coins"), chestAnimator=ref("lid"), banner=ref("banner"))], children=[
        obj("Float", position=[0, 0.2, 0], scale=[3.6, 0.4, 3.6], components=mesh("box", "Lit #6d4c41")),
        obj("Base", position=[0, 1.0, 0], scale=[2.4, 1.4, 1.6], components=mesh("box", "Lit #8d5524")),
        obj("Lid", id="lid", position=[0, 1.8, -0.8], components=[
            comp("Animator", enabled=False, states=[{"name": "open", "motion": SWING, "target": "Top",
                                                    "amount": [-50, 0, 0], "duration": 1.5, "loop": False}])],
            children=[obj("Top", position=[0, 0.15, 0.8], scale=[2.5, 0.3, 1.7], components=mesh("box", "Lit #a0522d"))]),
        # The course's coin, turning over the lid, says what the chest holds (the chest turns it).
        obj("Banner", id="banner", position=[0, 3.6, 0], children=[scenery("Coin", coin_parts(), moving=True)]),
        burst("CoinsPS", [1, 0.8, 0.1, 1], count=30) | {"id": "coins", "position": [0, 2, 0]}]))

    # A crate breaks into eight boards of its own wood (a unit cube the fracture scales).
    write_template(PROP_PIECE, obj("Board", components=mesh("box", "Lit #b0733a")))
    write_template(PROP, obj("Crate", tag="Props", layer=PROPS_LAYER, scale=[2.4, 2.4, 2.4], components=[
        comp("BoxCollider", size=[1, 1, 1]),
        comp("MeshFracture", piecesPerSide=2, pieceTemplate=PROP_PIECE, explosionSpeed=10, lifetime=2.5)] +
        mesh("box", "Lit #c68642"), children=[scenery("Frame", crate_frame())]))

    # The deck's collider reaches deep below its top face: nothing can slip under the high end,
    # which stands as a wall to a bike that comes at it from behind.
    write_template(RAMP, obj("Ramp", children=[
        obj("Deck", position=[0, RAMP_TOP - RAMP_BODY / 2, 0], scale=[RAMP_WIDTH, RAMP_BODY, RAMP_LENGTH],
            components=[comp("BoxCollider", size=[1, 1, 1], friction=RAMP_FRICTION)]),
        scenery("Look", ramp_parts(RAMP_WIDTH, RAMP_BODY, RAMP_LENGTH))]))
    D.write_props()

    write_template(FIREWORKS, obj("FireWorks", active=False, children=[
        burst("Red", [1, 0.2, 0.2, 1], count=60, speed=14, size=0.8, lifetime=1.6, repeat=True) | {"position": [-10, 18, 0]},
        burst("Gold", [1, 0.85, 0.2, 1], count=60, speed=14, size=0.8, lifetime=1.6, repeat=True) | {"position": [0, 22, 6]},
        burst("Blue", [0.3, 0.6, 1, 1], count=60, speed=14, size=0.8, lifetime=1.6, repeat=True) | {"position": [10, 18, 0]}]))


def gate(name, id, position, heading, next_id=None):
    """A ring gate standing across the course. Its scale is where the reveal growth ends; every gate
    but the last names the one after it."""
    comps = [comp("BoxCollider", isTrigger=True, size=[3.4, 3.0, 0.12])]
    if next_id:
        comps.append(comp("WaypointScript", nextWaypoint=ref(next_id)))
    sx, sy, sz = 2.85, 2.85, 51.3
    # The look is drawn in metres: its own scale undoes the gate's.
    return obj(name, id=id, tag="Waypoint", position=position, rotation=[0, heading, 0], scale=[sx, sy, sz],
               components=comps, children=[
        scenery("Arch", gate_parts(position[1]), scale=[1 / sx, 1 / sy, 1 / sz], moving=True),
        obj("Banner", position=[0, 5.25 / sy, 0], scale=[11.2 / sx, 1.1 / sy, 0.4 / sz],
            components=mesh("box", GATE_BANNER_MAT), children=[])])


def island(name, position, radius, height=3.0, seed=0):
    """An island with a beach, a grassy hump, palms, rocks and on the larger ones a hut; solid to
    the vehicle."""
    return D.dressed_island(name, position, radius, height + 1.5, seed)


def shore(name, position, size):
    return obj(name, position=position, scale=size, components=[comp("BoxCollider", size=[1, 1, 1])] +
               mesh("box", "Lit #d7c48f"), children=water.beach_water(size))


def coin_parts():
    gold, light, dark = [1.0, 0.77, 0.05], [1.0, 0.9, 0.35], [0.8, 0.55, 0.0]
    parts = [part("disc", [0, 0, 0], [1.5, 0.16, 1.5], gold, rot=[90, 0, 0]),
             part("disc", [0, 0, 0], [1.62, 0.1, 1.62], dark, rot=[90, 0, 0])]
    for side in (-1, 1):
        parts.append(part("disc", [0, 0, side * 0.07], [1.1, 0.06, 1.1], light, rot=[90, 0, 0]))
        # A star of two crossed bars and a diamond.
        parts.append(part("box", [0, 0, side * 0.1], [0.18, 0.7, 0.04], dark))
        parts.append(part("box", [0, 0, side * 0.1], [0.7, 0.18, 0.04], dark))
    return parts


def finish_posts(half_width, height):
    """Red and white striped posts on orange floats, with chequered flags on top."""
    parts = []
    for x in (-half_width, half_width):
        parts.append(part("ring", [x, 0.1, 0], [3.0, 2.4, 3.0], [1.0, 0.45, 0.1]))
        bands = 5
        for k in range(bands):
            h = height / bands
            parts.append(part("cylinder", [x, -0.3 + h * (k + 0.5), 0], [0.8, h, 0.8], [0.9, 0.12, 0.12] if k % 2 == 0 else D.WHITE))
        out = -1 if x < 0 else 1
        for k in range(4):
            col, row = k % 2, k // 2
            parts.append(part("box", [x + out * (0.45 + 0.7 * col), height + 1.35 + 0.7 * row, 0], [0.7, 0.7, 0.06],
                              [0.08, 0.08, 0.08] if (col + row) % 2 == 0 else D.WHITE))
        parts.append(part("cylinder", [x, height + 1.0, 0], [0.12, 2.2, 0.12], D.DARK_ROCK))
    return parts


def gate_parts(y_centre):
    """A checkpoint arch in metres about the gate's centre: striped pylons on floats, a cap on each."""
    parts = []
    water = -y_centre
    for x in (-5.4, 5.4):
        parts.append(part("ring", [x, water + 0.15, 0], [2.8, 2.6, 2.8], [1.0, 0.45, 0.1]))
        bands = 4
        top = 5.2
        h = (top - water) / bands
        for k in range(bands):
            parts.append(part("cylinder", [x, water + h * (k + 0.5), 0], [1.0, h, 1.0], [1.0, 0.5, 0.05] if k % 2 == 0 else D.WHITE))
        parts.append(part("sphere", [x, top + 0.35, 0], [1.2, 1.2, 1.2], [1.0, 0.5, 0.05]))
    return parts


def ramp_parts(w, h, d):
    """A ramp in its own space (the deck's top face at RAMP_TOP, its body h deep below it): a grey
    deck with yellow chevrons pointing up the slope, red side rails, and an orange body into the
    water."""
    top = RAMP_TOP
    parts = [part("box", [0, top - 0.5, 0], [w, 1, d], [0.56, 0.6, 0.64]),
             part("box", [0, top - 1 - (h - 1) / 2, 0], [w * 0.96, h - 1, d * 0.98], [1.0, 0.45, 0.1])]
    for k in range(5):
        z = -d / 2 + d * (k + 0.5) / 5
        for side in (-1, 1):
            parts.append(part("box", [side * w * 0.22, top + 0.03, z], [w * 0.42, 0.06, 0.9], D.BUOY_YELLOW,
                              rot=[0, side * 30, 0]))
    for side in (-1, 1):
        parts.append(part("box", [side * (w / 2 + 0.2), top - 0.25, 0], [0.4, 1.5, d], [0.85, 0.15, 0.12]))
    return parts


def ramp_pose(x, z, toward_x, toward_z):
    """Position and rotation of a ramp at (x, z) that rises along the way from (toward_x, toward_z)
    to it: its low end meets a bike coming from there."""
    yaw = math.degrees(math.atan2(x - toward_x, z - toward_z))
    pitch = math.radians(RAMP_PITCH)
    # The low end's top (local z = -d/2 on the top face) at RAMP_LIP.
    y = RAMP_LIP - (RAMP_TOP * math.cos(pitch) - RAMP_LENGTH / 2 * math.sin(pitch))
    return [x, round(y, 3), z], [-RAMP_PITCH, round(yaw, 3), 0]


def check_ramps(ramps, approach):
    """Every ramp must rise the way the course comes at it: `approach(x, z)` gives the point a bike
    comes from (the racing line's previous point, or a free-ride route's start)."""
    for r in ramps:
        (x, _, z), (_, yaw, _) = r["position"], r["rotation"]
        ax, az = approach(x, z)
        come = math.degrees(math.atan2(x - ax, z - az))
        off = abs((yaw - come + 180) % 360 - 180)
        if off > RAMP_MAX_MISALIGN:
            raise SystemExit("%s rises %.0f degrees away from the way bikes come at it" % (r["name"], off))


def crate_frame():
    """Dark battens along a unit crate's edges and a brace across each side (the crate scales it)."""
    t, e, col = 0.09, 0.5, D.DARK_WOOD
    parts = []
    for a in (-e, e):
        for b in (-e, e):
            parts.append(part("box", [0, a, b], [1 + t, t, t], col))
            parts.append(part("box", [a, 0, b], [t, 1 + t, t], col))
            parts.append(part("box", [a, b, 0], [t, t, 1 + t], col))
    for yaw in (0, 90, 180, 270):
        c, s_ = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
        parts.append(part("box", [e * s_ * 1.02, 0, e * c * 1.02], [1.3, t * 0.9, t * 0.5], col, rot=[0, yaw, 45]))
    return parts
