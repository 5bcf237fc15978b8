"""The look of the courses: islands with beaches, palms, rocks and huts; marker buoys along the line;
a distant shoreline with its hills; a harbour; boats cruising and balloons drifting beyond the course;
spinning decorations and breakable barrels. Static scenery is one `SceneryMesh` per object (unit shapes
merged at load into one vertex-coloured mesh on one shared material), so the renderer batches it all."""
import math
import random

from .scene import obj, comp, ref, write_template
from . import water

SCENERY_MAT = "Lit #ffffff"
# What moves or settles (gates growing in, barrels, boats, balloons, coins, sails): its own batch,
# so when one comes to rest the renderer re-bakes only that small batch, not the whole course's.
MOVING_MAT = "Lit #fefefe"
# Small things the medium Graphics level leaves out of the water's reflection (the props layer).
PROPS_LAYER = 10

SAND = [0.89, 0.81, 0.6]
WET_SAND = [0.72, 0.64, 0.47]
ROCK = [0.5, 0.49, 0.47]
DARK_ROCK = [0.36, 0.35, 0.34]
TRUNK = [0.52, 0.38, 0.24]
FROND = [0.22, 0.55, 0.2]
FROND_DARK = [0.16, 0.42, 0.16]
WHITE = [0.95, 0.95, 0.93]
WOOD = [0.55, 0.38, 0.22]
DARK_WOOD = [0.38, 0.26, 0.16]
ROOFS = [[0.78, 0.27, 0.2], [0.2, 0.45, 0.7], [0.86, 0.55, 0.2], [0.3, 0.55, 0.45]]
WALLS = [[0.96, 0.93, 0.86], [0.98, 0.86, 0.7], [0.85, 0.92, 0.95], [1.0, 0.97, 0.9]]
# Channel markers: red to the left of the line, green to the right, as sailors know them.
BUOY_RED = [0.9, 0.16, 0.12]
BUOY_GREEN = [0.1, 0.62, 0.28]
BUOY_YELLOW = [1.0, 0.8, 0.1]

BARREL = "prefabs/race/barrel.json"
BARREL_BROKEN = "prefabs/race/barrel_broken.json"


def r3(v):
    return [round(float(x), 2) for x in v]


def _num(v):
    t = "%.2f" % v
    t = t.rstrip("0").rstrip(".")
    return "0" if t in ("-0", "") else t


def part(shape, pos, size=None, color=None, rot=None):
    """One shape line: "shape px py pz rx ry rz sx sy sz r g b" (the tail left off when default)."""
    nums = list(pos) + list(rot or [0, 0, 0]) + list(size or [1, 1, 1]) + list(color or [1, 1, 1])
    defaults = [0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1]
    while nums and abs(nums[-1] - defaults[len(nums) - 1]) < 0.005:
        nums.pop()
    return " ".join([shape] + [_num(v) for v in nums])


def scenery(name, parts, position=None, rotation=None, scale=None, outline=None, layer=None, moving=False, **fields):
    """One object whose shapes are merged into one mesh at load."""
    f = {"shapes": parts}
    if outline:
        f["outline"] = [r3(p) for p in outline]
    f.update(fields)
    return obj(name, position=position, rotation=rotation, scale=scale, layer=layer, components=[
        comp("SceneryMesh", **f), comp("MeshFilter"),
        comp("MeshRenderer", sharedMaterial=MOVING_MAT if moving else SCENERY_MAT)])


# ---- Pieces of scenery (lists of parts, in the caller's space) -----------------------------

def palm(x, y, z, height, lean_yaw, lean=12, fronds=6, seed=0):
    """A curved trunk in three pieces leaning towards lean_yaw, a crown of drooping fronds, coconuts."""
    parts = []
    seg = height / 2.0
    px, py, pz = x, y, z
    dx, dz = math.sin(math.radians(lean_yaw)), math.cos(math.radians(lean_yaw))
    for k in range(2):
        tilt = lean * (0.5 + 0.5 * k)
        cx = px + dx * math.sin(math.radians(tilt)) * seg / 2
        cz = pz + dz * math.sin(math.radians(tilt)) * seg / 2
        cy = py + math.cos(math.radians(tilt)) * seg / 2
        # Lean: pitch about the axis across the lean direction.
        parts.append(part("cylinder", [cx, cy, cz], [0.55 - 0.12 * k, seg * 1.04, 0.55 - 0.12 * k], TRUNK,
                          rot=[tilt * dz, 0, -tilt * dx]))
        px += dx * math.sin(math.radians(tilt)) * seg
        pz += dz * math.sin(math.radians(tilt)) * seg
        py += math.cos(math.radians(tilt)) * seg
    length = 2.6 + height * 0.22
    for k in range(fronds):
        yaw = k * 360.0 / fronds + seed * 17
        parts.append(part("frond", [px, py, pz], [length, length, length], FROND if k % 2 else FROND_DARK,
                          rot=[-18 + (k % 3) * 8, yaw, 0]))
    return parts


def rock(x, y, z, s, color=ROCK, squash=0.7, yaw=0):
    return [part("rock", [x, y + s * squash * 0.25, z], [s, s * squash, s * 0.9], color, rot=[0, yaw, 0])]


def hut(x, y, z, yaw, w=4.0, d=3.5, h=2.6, wall=WALLS[0], roof=ROOFS[0]):
    """A small house: walls, a gable roof of two slabs, a door and two windows."""
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))

    def at(lx, ly, lz):  # local (x across, z along the front) to the caller's space
        return [x + lx * c + lz * s, y + ly, z - lx * s + lz * c]
    parts = [part("box", at(0, h / 2, 0), [w, h, d], wall, rot=[0, yaw, 0])]
    pitch = 32
    half = d / 2 + 0.35
    slab = half / math.cos(math.radians(pitch))
    rise = half * math.tan(math.radians(pitch))
    for side in (-1, 1):
        parts.append(part("box", at(0, h + rise / 2 + 0.1, side * half / 2), [w + 0.6, 0.22, slab], roof,
                          rot=[side * pitch, yaw, 0]))
    parts.append(part("box", at(0, h + rise / 2 - 0.1, 0), [w - 0.1, rise, d * 0.55], wall, rot=[0, yaw, 0]))
    parts.append(part("box", at(0, 0.95, -d / 2 - 0.02), [0.9, 1.9, 0.1], DARK_WOOD, rot=[0, yaw, 0]))
    for wx in (-w * 0.3, w * 0.3):
        parts.append(part("box", at(wx, 1.5, -d / 2 - 0.02), [0.7, 0.6, 0.08], [0.45, 0.7, 0.85], rot=[0, yaw, 0]))
    return parts


def island_parts(r, height, rng, big=False):
    """An island of radius r at the waterline: a beach, a grassy hump, palms, rocks and, on the larger
    ones, a hut or two. Local to the island's centre."""
    parts = [part("mound", [0, 0, 0], [r * 1.16, height, r * 1.16])]
    palms = 1 + (r > 11) + (r > 16) + (r > 22)
    for k in range(palms):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(0.15, 0.55) * r
        x, z = d * math.sin(a), d * math.cos(a)
        ground = height * max(0.15, 1 - (d / r) ** 2 * 1.1) * 0.85
        parts += palm(x, ground - 0.3, z, rng.uniform(5.5, 8.5), math.degrees(a) + rng.uniform(-40, 40), seed=k)
    for k in range(2 + int(r // 8)):
        a = rng.uniform(0, 2 * math.pi)
        d = r * rng.uniform(0.82, 1.02)
        parts += rock(d * math.sin(a), -0.3, d * math.cos(a), rng.uniform(1.4, 3.2) * (1 + r / 40),
                      DARK_ROCK if k % 2 else ROCK, yaw=rng.uniform(0, 360))
    if big and r > 14:
        for k in range(1 + (r > 22)):
            a = rng.uniform(0, 2 * math.pi)
            d = r * 0.25
            parts += hut(d * math.sin(a), height * 0.75, d * math.cos(a), rng.uniform(0, 360),
                         wall=WALLS[k % len(WALLS)], roof=ROOFS[rng.randrange(len(ROOFS))])
    return parts


def dressed_island(name, position, r, height, seed, big=True):
    """A solid island with its look and its shallows; its capsule is sand to a bike (it slows hard
    there and is pushed back to the water)."""
    rng = random.Random(seed)
    return obj(name, position=position, tag="Sand",
               components=[comp("CapsuleCollider", radius=r, height=2 * r + 40, direction=1)],
               children=[scenery("Look", island_parts(r, height, rng, big))] + water.shore_water(r))


def buoy(x, z, color, tall=1.0):
    """A marker buoy: a float, a striped body and a top mark."""
    return [part("cylinder", [x, 0.25, z], [1.3, 0.7, 1.3], color),
            part("cylinder", [x, 1.05 * tall, z], [0.8, 1.0 * tall, 0.8], WHITE),
            part("cone", [x, 1.75 * tall + 0.3, z], [0.9, 0.9, 0.9], color)]


def line_buoys(points, lateral=11.0, spacing=40.0, skip_near=None, clear=14.0):
    """Pairs of channel markers along a polyline [(x, z)], red on the left, green on the right, one
    SceneryMesh per stretch (so each stretch is culled on its own)."""
    objs, parts, run = [], [], 0.0
    n = 0
    for (ax, az), (bx, bz) in zip(points, points[1:]):
        seg = math.hypot(bx - ax, bz - az)
        if seg < 1:
            continue
        tx, tz = (bx - ax) / seg, (bz - az) / seg
        nx, nz = tz, -tx  # right of the line
        s = spacing - run
        while s < seg:
            px, pz = ax + tx * s, az + tz * s
            if not skip_near or min(math.hypot(px - qx, pz - qz) for qx, qz in skip_near) > clear:
                parts += buoy(px - nx * lateral, pz - nz * lateral, BUOY_RED)
                parts += buoy(px + nx * lateral, pz + nz * lateral, BUOY_GREEN)
            s += spacing
        run = seg - (s - spacing)
        if len(parts) >= 24:
            objs.append(scenery("Buoys%d" % n, parts, layer=PROPS_LAYER))
            parts, n = [], n + 1
    if parts:
        objs.append(scenery("Buoys%d" % n, parts, layer=PROPS_LAYER))
    return objs


def outline_around(points, margin, rng, count=72, coves=0.1):
    """A closed waterline round a course: an ellipse with headlands and coves, pushed out wherever
    a course point would come closer than `margin`, and smoothed so it never spikes."""
    xs = [p[0] for p in points]
    zs = [p[1] for p in points]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    ex, ez = (max(xs) - min(xs)) / 2 * 1.1 + margin, (max(zs) - min(zs)) / 2 * 1.1 + margin
    waves = [(k, rng.uniform(0, 2 * math.pi), rng.uniform(0.3, 1.0) * coves / k ** 0.5) for k in (2, 3, 5, 7)]
    radii = []
    for i in range(count):
        a = 2 * math.pi * i / count
        f = 1 + sum(amp * math.sin(k * a + ph) for k, ph, amp in waves)
        base = math.hypot(ex * math.sin(a), ez * math.cos(a)) * f
        # What the course needs along this bearing: every point's reach along it, plus the margin.
        need = 0.0
        for px, pz in points:
            dx, dz = px - cx, pz - cz
            along = dx * math.sin(a) + dz * math.cos(a)
            across = abs(dx * math.cos(a) - dz * math.sin(a))
            if across < margin * 1.5:
                need = max(need, along + margin)
        radii.append(max(base, need))
    for _ in range(3):  # soften the pushed stretches into the rest
        radii = [max(radii[i], (radii[i - 1] + 2 * radii[i] + radii[(i + 1) % count]) / 4) for i in range(count)]
    return [(cx + r * math.sin(2 * math.pi * i / count), cz + r * math.cos(2 * math.pi * i / count))
            for i, r in enumerate(radii)]


def shoreline(name, outline, height=22.0, width=170.0, wall=True):
    """The land behind a waterline loop: the look, and a low invisible wall of sand just up the beach
    so a bike runs aground (and is pushed back) rather than out of the world."""
    kids = []
    if wall:
        n = len(outline)
        cx = sum(p[0] for p in outline) / n
        cz = sum(p[1] for p in outline) / n
        for i in range(n):
            (ax, az), (bx, bz) = outline[i], outline[(i + 1) % n]
            mx, mz = (ax + bx) / 2, (az + bz) / 2
            dx, dz = mx - cx, mz - cz
            d = math.hypot(dx, dz)
            ox, oz = dx / d * 10, dz / d * 10  # inland
            yaw = math.degrees(math.atan2(bx - ax, bz - az))
            kids.append(obj("Bank%d" % i, tag="Sand", position=[mx + ox, 2, mz + oz], rotation=[0, yaw, 0],
                            components=[comp("BoxCollider", size=[20, 8, math.hypot(bx - ax, bz - az) + 4])]))
    return obj(name, children=[scenery("Land", [], outline=outline, shoreHeight=height, shoreWidth=width)] + kids)


def coast_props(outline, rng, every=5, inland=14.0):
    """Palms, rocks and the odd house along the beach behind a waterline."""
    n = len(outline)
    cx = sum(p[0] for p in outline) / n
    cz = sum(p[1] for p in outline) / n
    parts = []
    objs = []
    for i in range(0, n, every):
        x, z = outline[i]
        dx, dz = x - cx, z - cz
        d = math.hypot(dx, dz)
        ux, uz = dx / d, dz / d
        kind = (i // every) % 4
        bx, bz = x + ux * inland, z + uz * inland
        if kind in (0, 2):
            parts += palm(bx, 1.0, bz, rng.uniform(6, 9), math.degrees(math.atan2(-ux, -uz)) + rng.uniform(-30, 30))
            parts += palm(bx + uz * 6, 1.0, bz - ux * 6, rng.uniform(5, 8), math.degrees(math.atan2(-ux, -uz)))
        elif kind == 1:
            parts += rock(x - ux * 2, -0.3, z - uz * 2, rng.uniform(3, 6), yaw=rng.uniform(0, 360))
            parts += rock(x + uz * 5, -0.3, z - ux * 5, rng.uniform(2, 4), DARK_ROCK, yaw=rng.uniform(0, 360))
        else:
            parts += hut(bx + ux * 4, 1.2, bz + uz * 4, math.degrees(math.atan2(ux, uz)) + 180,
                         wall=rng.choice(WALLS), roof=rng.choice(ROOFS))
        if len(parts) > 60:
            objs.append(scenery("Coast%d" % len(objs), parts, layer=PROPS_LAYER))
            parts = []
    if parts:
        objs.append(scenery("Coast%d" % len(objs), parts, layer=PROPS_LAYER))
    return objs


# ---- Life beyond the course ---------------------------------------------------------------

def boat_parts(kind, hull, deck=WHITE):
    """A boat along +z, about 9 m: a motor launch (0) or a sailing boat (1)."""
    parts = [part("box", [0, 0.4, -0.5], [3.0, 1.2, 7.0], hull),
             part("wedge", [0, -0.2, 3.0], [3.0, 1.2, 2.2], hull, rot=[0, 0, 0]),
             part("box", [0, 1.05, -0.5], [3.1, 0.12, 7.1], deck)]
    if kind == 0:
        parts += [part("box", [0, 1.9, -1.2], [2.2, 1.6, 3.0], deck),
                  part("box", [0, 2.1, 0.35], [2.0, 0.8, 0.1], [0.3, 0.5, 0.65]),
                  part("box", [0, 2.75, -1.2], [2.4, 0.12, 3.2], hull)]
    else:
        parts += [part("cylinder", [0, 5.5, 0.6], [0.22, 9.0, 0.22], DARK_WOOD),
                  part("box", [0, 5.3, -1.0], [0.08, 7.5, 3.2], WHITE, rot=[-4, 0, 0]),
                  part("box", [0, 1.6, -2.6], [1.6, 0.8, 1.8], deck)]
    return parts


def boat(name, route_id, start, kind, hull, speed=8.0):
    """A boat following its route's points for ever (the Boats component); its look moves with it."""
    return obj(name, position=start, components=[comp("Boats", waypoints=ref(route_id), speed=speed)],
               children=[scenery("Hull", boat_parts(kind, hull), layer=PROPS_LAYER, moving=True)])


def route(name, id, points, y=0.0):
    return obj(name, id=id, children=[obj("P%d" % k, position=[x, y, z]) for k, (x, z) in enumerate(points)])


def ring_route(cx, cz, rx, rz, count=10, phase=0.0):
    return [(cx + rx * math.sin(phase + 2 * math.pi * k / count), cz + rz * math.cos(phase + 2 * math.pi * k / count))
            for k in range(count)]


BALLOON_COLOURS = [([0.95, 0.3, 0.2], [1.0, 0.85, 0.2]), ([0.2, 0.5, 0.95], [0.95, 0.95, 0.95]),
                   ([0.55, 0.25, 0.75], [1.0, 0.6, 0.2]), ([0.2, 0.7, 0.45], [1.0, 0.95, 0.4])]


def balloon(name, points_id, start, colours, speed=5):
    """A hot-air balloon drifting between the sky points (the Balloons component)."""
    a, b = colours
    parts = [part("sphere", [0, 8, 0], [9, 10, 9], a),
             part("cylinder", [0, 8, 0], [9.1, 2.2, 9.1], b),
             part("sphere", [0, 11.6, 0], [5.5, 3.2, 5.5], b),
             part("cone", [0, 3.2, 0], [4.6, 3.0, 4.6], a, rot=[180, 0, 0]),
             part("box", [0, 0.6, 0], [1.6, 1.1, 1.6], WOOD)]
    for sx, sz in ((-0.7, -0.7), (0.7, -0.7), (-0.7, 0.7), (0.7, 0.7)):
        parts.append(part("box", [sx, 1.5, sz], [0.05, 1.6, 0.05], DARK_WOOD))
    return obj(name, position=start, components=[comp("Balloons", waypoints=ref(points_id), speed=speed)],
               children=[scenery("Envelope", parts, layer=PROPS_LAYER, moving=True)])


def sky_points(name, id, cx, cz, spread, rng, count=6, low=45, high=80):
    return obj(name, id=id, children=[obj("P%d" % k, position=[cx + rng.uniform(-spread, spread), rng.uniform(low, high),
                                                                 cz + rng.uniform(-spread, spread)])
                                      for k in range(count)])


def windmill(name, position, yaw):
    """A spinning decoration: the Rotator turns the sails; the tower is its last child and stands still."""
    sails = []
    for k in range(4):
        sails.append(part("box", [0, 0, 0], [0.35, 7.0, 0.12], WHITE, rot=[0, 0, k * 90]))
        sails.append(part("box", [0.9, 0, 0.05], [1.4, 5.2, 0.06], [0.85, 0.8, 0.72], rot=[0, 0, k * 90]))
    tower = [part("cylinder", [0, 4.5, 0], [2.6, 9, 2.6], WALLS[0]),
             part("cone", [0, 10.2, 0], [3.4, 2.6, 3.4], ROOFS[0]),
             part("box", [0, 1.0, -1.3], [0.9, 1.8, 0.2], DARK_WOOD)]
    return obj(name, position=position, rotation=[0, yaw, 0], components=[comp("Rotator", zRot=45)], children=[
        scenery("Sails", sails, position=[0, 8.5, -1.6], moving=True),
        scenery("Tower", tower)])


def lighthouse(position):
    """A striped lighthouse whose lamp house turns (the Rotator; the tower is the last child)."""
    tower = []
    for k in range(5):
        tower.append(part("cylinder", [0, 2.2 + k * 3.2, 0], [4.2 - k * 0.35, 3.25, 4.2 - k * 0.35],
                          [0.9, 0.15, 0.12] if k % 2 == 0 else WHITE))
    tower += [part("cylinder", [0, 17.3, 0], [3.6, 0.4, 3.6], DARK_ROCK),
              part("cone", [0, 20.6, 0], [3.0, 1.8, 3.0], [0.9, 0.15, 0.12])] + rock(0, -0.5, 0, 9, DARK_ROCK)
    lamp = [part("box", [0, 0, 0], [1.6, 1.8, 1.6], [1.0, 0.93, 0.6]), part("box", [0, 0, 0.9], [1.0, 1.0, 0.3], [1, 1, 0.8])]
    return obj("Lighthouse", position=position, components=[comp("Rotator", yRot=60)], children=[
        scenery("Lamp", lamp, position=[0, 18.6, 0], moving=True), scenery("Tower", tower)])


def write_props():
    """The breakable barrel (swapped for its broken version when the player hits it) and the broken
    version (staves flung apart by `destruction`)."""
    staves = []
    for k in range(6):
        a = 360.0 * k / 6
        sx, sz = 0.45 * math.sin(math.radians(a)), 0.45 * math.cos(math.radians(a))
        staves.append(obj("Stave%d" % k, id="s%d" % k, active=False, position=[sx, 0.7, sz], rotation=[0, a + 180, 0],
                          components=[comp("Rigidbody", mass=1.0, drag=0.4, angularDrag=0.4),
                                      comp("BoxCollider", size=[0.5, 1.3, 0.12])],
                          children=[scenery("Wood", [part("box", [0, 0, 0], [0.5, 1.3, 0.12], [0.62, 0.36, 0.18])],
                                            moving=True)]))
    lid = obj("Lid", id="lid", active=False, position=[0, 1.4, 0], rotation=[-90, 0, 0], components=[
        comp("Rigidbody", mass=1.0, drag=0.4), comp("BoxCollider", size=[0.9, 0.9, 0.1])],
        children=[scenery("Wood", [part("disc", [0, 0, 0], [0.9, 0.1, 0.9], [0.5, 0.3, 0.15], rot=[90, 0, 0])],
                          moving=True)])
    splash = obj("Splash", id="fx", active=False, position=[0, 0.5, 0], components=[comp(
        "ParticleSystem", duration=0.8, loop=False, playOnAwake=True, startLifetime=0.8, startSpeed=7, startSize=0.6,
        startColor=[0.9, 0.95, 1, 0.9], endColor=[0.9, 0.95, 1, 0], rateOverTime=0, bursts=[{"time": 0, "count": 30}],
        shape=1, shapeRadius=0.6, worldSpace=True, maxParticles=60, sharedMaterial="Particles")])
    write_template(BARREL_BROKEN, obj("BrokenBarrel", components=[comp(
        "destruction", Chunks=[ref("s%d" % k) for k in range(6)] + [ref("lid")], FX=ref("fx"), ExplosionForce=260,
        ChunksRotation=6, AutoDestTime=0.0, DestroyAftertime=True, time=4.5)], children=staves + [lid, splash]))
    look = [part("cylinder", [0, 0.7, 0], [1.1, 1.4, 1.1], [0.62, 0.36, 0.18]),
            part("cylinder", [0, 0.3, 0], [1.16, 0.12, 1.16], [0.35, 0.35, 0.38]),
            part("cylinder", [0, 1.1, 0], [1.16, 0.12, 1.16], [0.35, 0.35, 0.38]),
            part("cylinder", [0, 1.42, 0], [0.9, 0.04, 0.9], BUOY_YELLOW)]
    write_template(BARREL, obj("Barrel", components=[
        comp("Rigidbody", mass=25, drag=1.5, angularDrag=1.5),
        comp("CapsuleCollider", radius=0.55, height=1.4, center=[0, 0.7, 0]),
        comp("Buoyancy", draft=0.9, buoyancy=2.0),
        comp("DestructableObject", destructableObject=BARREL_BROKEN, spareParent=ref("spare"))], children=[
        scenery("Look", look, moving=True), obj("Spare", id="spare", active=False)]))
