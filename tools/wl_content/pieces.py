"""Shared course pieces (checkpoint gate, finish, coin, gift, football, chest, prop, ramp, island,
fireworks) written once under assets/prefabs/race/ and placed by the courses."""
from .scene import obj, comp, mesh, ref, write_template
from . import water

FINISH = "prefabs/race/finish.json"
COIN = "prefabs/race/coin.json"
GIFT = "prefabs/race/gift.json"
BALL = "prefabs/race/football.json"
CHEST = "prefabs/race/chest.json"
PROP = "prefabs/race/prop.json"
PROP_PIECE = "prefabs/race/prop_piece.json"
RAMP = "prefabs/race/ramp.json"
FIREWORKS = "prefabs/race/fireworks.json"

# Props sit on their own layer; the vehicle's forward sensor only meets this layer.
PROPS_LAYER = 10
SENSOR_LAYER = 9

FINISH_MAT = "Unlit #ff3b30"      # the finish banner; the race scrolls this material
FOAM_MAT = "Unlit/Transparent #ffffffaa"

SPIN = 4
HOP = 3
BOB = 2
SWING = 5
PULSE = 1


def burst(name, color, count=24, speed=8, active=True, size=0.5, lifetime=0.8):
    return obj(name, active=active, components=[comp(
        "ParticleSystem", duration=lifetime, loop=False, playOnAwake=False, startLifetime=lifetime,
        startSpeed=speed, startSize=size, startColor=color, endColor=[color[0], color[1], color[2], 0],
        rateOverTime=0, bursts=[{"time": 0, "count": count}], shape=1, shapeRadius=0.5, worldSpace=True,
        maxParticles=count * 2, sharedMaterial="Particles/Additive")])


def write_pieces():

    write_template(FINISH, obj("Finish", tag="EndPoint", components=[
        comp("BoxCollider", isTrigger=True, size=[16, 8, 3], center=[0, 3, 0])], children=[
        obj("PostLeft", position=[-8, 3, 0], scale=[0.6, 8, 0.6], components=mesh("cylinder", "Lit #f2f2f2")),
        obj("PostRight", position=[8, 3, 0], scale=[0.6, 8, 0.6], components=mesh("cylinder", "Lit #f2f2f2")),
        obj("Banner", position=[0, 7, 0], scale=[16, 1.6, 0.2], components=mesh("box", FINISH_MAT))]))

    write_template(COIN, obj("Coin", tag="Coin", components=[
        comp("SphereCollider", isTrigger=True, radius=1.8),
        comp("Animator", states=[{"name": "spin", "motion": SPIN, "target": "Disc", "amount": [0, 180, 0]}])],
        children=[obj("Disc", position=[0, 1.2, 0], rotation=[0, 0, 90], scale=[1.4, 0.15, 1.4],
                      components=mesh("cylinder", "Lit #ffc400"))]))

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
        obj("Banner", id="banner", position=[0, 4.2, 0], children=[
            obj("Sign", scale=[2.2, 1.0, 0.1], components=mesh("box", "Lit #ffd60a"))]),
        burst("CoinsPS", [1, 0.8, 0.1, 1], count=30) | {"id": "coins", "position": [0, 2, 0]}]))

    # A crate breaks into eight boards of its own wood (a unit cube the fracture scales).
    write_template(PROP_PIECE, obj("Board", components=mesh("box", "Lit #b0733a")))
    write_template(PROP, obj("Crate", tag="Props", layer=PROPS_LAYER, scale=[2.4, 2.4, 2.4], components=[
        comp("BoxCollider", size=[1, 1, 1]),
        comp("MeshFracture", piecesPerSide=2, pieceTemplate=PROP_PIECE, explosionSpeed=10, lifetime=2.5)] +
        mesh("box", "Lit #c68642")))

    write_template(RAMP, obj("Ramp", scale=[10, 1, 18], components=[comp("BoxCollider", size=[1, 1, 1])] +
                             mesh("box", "Lit #90a4ae")))

    write_template(FIREWORKS, obj("FireWorks", active=False, children=[
        burst("Red", [1, 0.2, 0.2, 1], count=60, speed=14, size=0.8, lifetime=1.6) | {"position": [-10, 18, 0]},
        burst("Gold", [1, 0.85, 0.2, 1], count=60, speed=14, size=0.8, lifetime=1.6) | {"position": [0, 22, 6]},
        burst("Blue", [0.3, 0.6, 1, 1], count=60, speed=14, size=0.8, lifetime=1.6) | {"position": [10, 18, 0]}]))


def gate(name, id, position, heading, next_id=None):
    """A ring gate standing across the course. Its scale is where the reveal growth ends; every gate
    but the last names the one after it."""
    comps = [comp("BoxCollider", isTrigger=True, size=[3.4, 3.0, 0.12])]
    if next_id:
        comps.append(comp("WaypointScript", nextWaypoint=ref(next_id)))
    return obj(name, id=id, tag="Waypoint", position=position, rotation=[0, heading, 0], scale=[2.85, 2.85, 51.3],
               components=comps, children=[
        obj("Ring", scale=[1.6, 1.6, 0.02], components=mesh("torus", "Lit #ffd60a")),
        obj("Glow", scale=[1.45, 1.45, 0.01], components=mesh("torus", "Unlit/Transparent #fff3a055"))])


def island(name, position, radius, height=3.0, color="Lit #c2b280"):
    """A sandy island with palms; solid to the vehicle."""
    r = radius
    return obj(name, position=position, components=[comp("CapsuleCollider", radius=r, height=2 * r + 40, direction=1)],
               children=[
        obj("Sand", scale=[2 * r, height, 2 * r], components=mesh("sphere", color)),
        obj("Palm", position=[r * 0.3, height + 2.5, 0], scale=[0.5, 5, 0.5], components=mesh("cylinder", "Lit #7b5e3b"),
            children=[obj("Leaves", position=[0, 0.55, 0], scale=[7, 0.15, 7], components=mesh("sphere", "Lit #2e7d32"))])]
        + water.shore_water(r))


def shore(name, position, size):
    return obj(name, position=position, scale=size, components=[comp("BoxCollider", size=[1, 1, 1])] +
               mesh("box", "Lit #d7c48f"), children=water.beach_water(size))
