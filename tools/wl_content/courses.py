"""The twenty checkpoint levels and the free-ride course: open water between islands and shores,
ring gates in course order, a finish, pickups and props along the line."""
import math
import random

from .scene import obj, comp, instance, mesh, ref, write_template
from . import pieces as P
from . import dressing as D
from . import water

LEVELS = 20


def course_line(level, rng):
    """Gate positions and headings (degrees about y, 0 = +z). Later levels: more gates, sharper turns."""
    gates = 5 + level // 2 + (1 if level >= 15 else 0)
    spacing = 95 - level * 1.5
    max_turn = 18 + level * 2.6
    heading = 0.0
    x, z = 0.0, 40.0
    line = []
    for g in range(gates):
        line.append((x, z, heading))
        turn = rng.uniform(0.45, 1.0) * max_turn * (1 if rng.random() < 0.5 else -1)
        heading += turn
        d = spacing * rng.uniform(0.9, 1.1)
        x += d * math.sin(math.radians(heading))
        z += d * math.cos(math.radians(heading))
    finish = (x, z, heading)
    return line, finish


def length_of(points):
    total, px, pz = 0.0, 0.0, 0.0
    for x, z, _ in points:
        total += math.hypot(x - px, z - pz)
        px, pz = x, z
    return total


def level_time(level, distance, calibrated=None):
    """Seconds on the clock. With an autopilot time the spare time shrinks from 90 % to 25 %."""
    if calibrated is not None:
        return int(math.ceil(calibrated * (1.9 - 0.65 * level / (LEVELS - 1))))
    return int(math.ceil(distance / 38.0 * (1.9 - 0.65 * level / (LEVELS - 1)) + 6))


def scatter(rng, line, finish, level):
    """Pickups on the line between gates and islands well off it."""
    pts = [(0.0, 0.0, 0.0)] + line + [finish]
    pickups, islands = [], []
    n = 0
    for a, b in zip(pts, pts[1:]):
        ax, az, _ = a
        bx, bz, h = b
        dx, dz = bx - ax, bz - az
        seg = math.hypot(dx, dz)
        if seg < 1:
            continue
        nx, nz = dz / seg, -dx / seg  # to the right of the line
        for k in (0.3, 0.45, 0.6):
            px, pz = ax + dx * k, az + dz * k
            pickups.append(instance(P.COIN, "Coin%d" % n, position=[px, 0, pz]))
            n += 1
        kind = n % 4
        side = 6 if n % 2 else -6
        px, pz = ax + dx * 0.75 + nx * side, az + dz * 0.75 + nz * side
        if kind == 0:
            pickups.append(instance(P.GIFT, "Gift%d" % n, position=[px, 0, pz]))
        elif kind == 1:
            pickups.append(instance(P.BALL, "Football%d" % n, position=[px, 1.0, pz]))
        elif kind == 2:
            pickups.append(instance(P.CHEST, "Chest%d" % n, position=[px, 0, pz], rotation=[0, h, 0]))
        else:
            pickups.append(instance(P.PROP, "Crate%d" % n, position=[px, 0.7, pz], rotation=[0, h + 20, 0]))
        # Islands beside the segment, farther out on easy levels.
        clear = 46 - level * 1.1
        for s in (-1, 1):
            if rng.random() < 0.7:
                r = rng.uniform(8, 16)
                off = clear + r + rng.uniform(0, 20)
                ix, iz = ax + dx * 0.5 + nx * off * s, az + dz * 0.5 + nz * off * s
                islands.append(P.island("Island%d" % len(islands), [ix, 0, iz], r, height=rng.uniform(2.5, 5),
                                        seed=level * 100 + len(islands)))
    return pickups, islands


def surroundings(points, level, margin=90, boats=2, balloons=2, height=22):
    """What lies beyond the line: the shore round the course with its palms, rocks and houses, boats
    cruising just off it and balloons over the water."""
    rng = random.Random(5000 + level)
    xy = [(p[0], p[1]) for p in points] + [(0.0, 0.0)]
    outline = D.outline_around(xy, margin, rng)
    kids = [D.shoreline("Shore", outline, height=height)] + D.coast_props(outline, rng)
    n = len(outline)
    cx = sum(p[0] for p in outline) / n
    cz = sum(p[1] for p in outline) / n
    for b in range(boats):
        pull = 38 + 14 * b
        pts = []
        for i in range(b * 3, n + b * 3, 6):
            x, z = outline[i % n]
            d = math.hypot(x - cx, z - cz)
            pts.append((x - (x - cx) / d * pull, z - (z - cz) / d * pull))
        if b % 2:
            pts.reverse()
        kids.append(D.route("BoatRoute%d" % b, "boatRoute%d" % b, pts))
        kids.append(D.boat("Boat%d" % b, "boatRoute%d" % b, [pts[0][0], 0, pts[0][1]], b % 2,
                           D.ROOFS[(level + b) % len(D.ROOFS)], speed=7 + 2 * b))
    xs = [p[0] for p in xy]
    zs = [p[1] for p in xy]
    mx, mz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    spread = max(max(xs) - min(xs), max(zs) - min(zs)) / 2 + 40
    for b in range(balloons):
        kids.append(D.sky_points("SkyPoints%d" % b, "sky%d" % b, mx, mz, spread, rng))
        start = [mx + rng.uniform(-spread, spread), 60, mz + rng.uniform(-spread, spread)]
        kids.append(D.balloon("Balloon%d" % b, "sky%d" % b, start, D.BALLOON_COLOURS[(level + b) % 4]))
    return kids


def line_props(points, level):
    """Marker buoys along the line and now and then a cluster of barrels to smash, off to one side."""
    xy = [(p[0], p[1]) for p in points]
    kids = D.line_buoys([(0.0, 0.0)] + xy, skip_near=xy)
    rng = random.Random(7000 + level)
    n = 0
    for k, ((ax, az), (bx, bz)) in enumerate(zip([(0.0, 0.0)] + xy, xy)):
        if k % 3 != 1:
            continue
        seg = math.hypot(bx - ax, bz - az)
        tx, tz = (bx - ax) / seg, (bz - az) / seg
        side = 1 if k % 2 else -1
        px, pz = ax + tx * seg * 0.55 + tz * 17 * side, az + tz * seg * 0.55 - tx * 17 * side
        for j in range(3):
            kids.append(instance(D.BARREL, "Barrel%d" % n, position=[px + rng.uniform(-2, 2), 0.2, pz + rng.uniform(-2, 2)],
                                 rotation=[0, rng.uniform(0, 360), 0]))
            n += 1
    return kids


def landmark(islands, rng):
    """A windmill on the largest island, its sails turning."""
    best = max(islands, key=lambda i: i["components"][0]["fields"]["radius"], default=None)
    if best:
        h = float(best["children"][0]["components"][0]["fields"]["shapes"][0].split()[8])
        best["children"].append(D.windmill("Windmill", [0, h * 0.8, 0], rng.uniform(0, 360)))


def checkpoint_level(level, calibrated=None):
    rng = random.Random(1000 + level)
    line, finish = course_line(level, rng)
    gates = []
    for g, (x, z, h) in enumerate(line):
        nxt = "cp%d" % (g + 1) if g + 1 < len(line) else None
        gates.append(P.gate("Checkpoint%d" % g, "cp%d" % g, [x, 2.0, z], h, nxt))
    fx, fz, fh = finish
    pickups, islands = scatter(rng, line, finish, level)
    distance = length_of(line + [finish])
    # The end view: just past the finish, looking on at the display model, the gate behind the camera,
    # so the panels' text stands over open water and sky.
    sh, ch = math.sin(math.radians(fh)), math.cos(math.radians(fh))
    cam = [fx + 8 * sh + 4 * ch, 3.2, fz + 8 * ch - 4 * sh]
    end_model = [fx + 22 * sh, 0.6, fz + 22 * ch]
    yaw_to_cam = math.degrees(math.atan2(cam[0] - end_model[0], cam[2] - end_model[2]))
    cam_yaw = math.degrees(math.atan2(end_model[0] - cam[0], end_model[2] - cam[2]))
    reward = 500 + 100 * level
    root = obj("CheckpointLevel%d" % level, components=[comp(
        "LevelInfo", levelType=0, vehiclePos=ref("start"), waypoints=ref("waypoints"), endPoint=ref("finish"),
        cameraEndPos=ref("camEnd"), vehicleEndPos=ref("modelEnd"), checkPointsForPosition=ref("lapGroup"),
        fireWorks=ref("fireworks"), levelReward=reward, levelTime=level_time(level, distance, calibrated))],
        children=[
            obj("VehiclePos", id="start", position=[0, 0.5, 0], rotation=[0, 0, 0]),
            obj("Waypoints", id="waypoints", children=gates),
            instance(P.FINISH, "EndPoint", id="finish", position=[fx, 0, fz], rotation=[0, fh, 0]),
            obj("CameraEndPos", id="camEnd", position=cam, rotation=[12, cam_yaw, 0]),
            obj("VehicleEndPos", id="modelEnd", position=end_model, rotation=[0, yaw_to_cam, 0]),
            obj("CheckPointsForPosition", id="lapGroup"),
            instance(P.FIREWORKS, "FireWorks", id="fireworks", position=[fx, 0, fz + 10], active=False),
            obj("Pickups", children=pickups),
            obj("Islands", children=islands),
            obj("Markers", children=line_props(line + [finish], level)),
            obj("Surroundings", children=surroundings(line + [finish], level)),
        ])
    landmark(islands, random.Random(9000 + level))
    return root, distance


FREE_RIDE_START = (0.0, 0.0)  # (x, z) where free ride puts the bike


def free_ride():
    rng = random.Random(7)
    kids = []
    n = 0
    for ring in range(1, 5):
        count = 6 * ring
        for k in range(count):
            a = 2 * math.pi * k / count + ring * 0.3
            r = 45 * ring
            x, z = r * math.sin(a), r * math.cos(a) + 60
            choice = (k + ring) % 6
            if choice in (0, 1, 2):
                kids.append(instance(P.COIN, "Coin%d" % n, position=[x, 0, z]))
            elif choice == 3:
                kids.append(instance(P.GIFT if ring % 2 else P.CHEST, "Pickup%d" % n, position=[x, 0, z]))
            elif choice == 4:
                kids.append(instance(P.BALL, "Football%d" % n, position=[x, 1.0, z]))
            else:
                kids.append(instance(P.PROP, "Crate%d" % n, position=[x, 0.7, z], rotation=[0, rng.uniform(0, 90), 0]))
            n += 1
    # Six ramps on a ring about the bay, each on a route straight out from the start.
    ramps = []
    for k in range(6):
        a = 2 * math.pi * k / 6
        x, z = 110 * math.sin(a), 110 * math.cos(a) + 60
        position, rotation = P.ramp_pose(x, z, *FREE_RIDE_START)
        ramps.append(instance(P.RAMP, "Ramp%d" % k, position=position, rotation=rotation))
    P.check_ramps(ramps, lambda x, z: FREE_RIDE_START)
    islands = [P.island("Island%d" % k, [150 * math.sin(k * 1.3) + 20, 0, 150 * math.cos(k * 1.3) + 60],
                        rng.uniform(10, 20)) for k in range(7)]
    landmark(islands, random.Random(77))
    return obj("FreeRide", children=[obj("Pickups", children=kids), obj("Ramps", children=ramps),
                                     obj("Islands", children=islands)] + bay())


def bay():
    """The free-ride bay: a winding shore with coves round open water, a harbour with its quay, piers,
    moored boats and houses in the north, a lighthouse on a headland, boats cruising round the bay,
    balloons, barrels to smash and a guide line from the start to the harbour."""
    rng = random.Random(11)
    spread = [(x, z) for x in (-190, 0, 190) for z in (-130, 60, 250)]
    outline = D.outline_around(spread, 150, rng, count=96, coves=0.16)
    n = len(outline)
    cx = sum(p[0] for p in outline) / n
    cz = sum(p[1] for p in outline) / n
    kids = [D.shoreline("Shore", outline, height=30, width=200)] + D.coast_props(outline, rng, every=4)

    def along(i, inland):
        x, z = outline[i % n]
        d = math.hypot(x - cx, z - cz)
        return x + (x - cx) / d * inland, z + (z - cz) / d * inland, math.degrees(math.atan2(x - cx, z - cz))

    # The harbour faces the bay from the north shore.
    hx, hz, hyaw = along(0, -6)
    harbour = []
    c, s_ = math.cos(math.radians(hyaw)), math.sin(math.radians(hyaw))

    def local(lx, lz):  # across the harbour, and out of it towards the bay (negative: inland)
        return hx + lx * c - lz * s_, hz - lx * s_ - lz * c
    quay_parts, colliders = [], []
    qx, qz = local(0, -8)
    quay_parts.append(D.part("box", [qx, 0.2, qz], [90, 2.4, 26], [0.62, 0.6, 0.56], rot=[0, hyaw, 0]))
    colliders.append(obj("Quay", position=[qx, 0.2, qz], rotation=[0, hyaw, 0], components=[comp("BoxCollider", size=[90, 2.4, 26])]))
    for k, lx in enumerate((-30, 0, 30)):
        px, pz = local(lx, 16)
        quay_parts.append(D.part("box", [px, 1.2, pz], [5, 0.4, 26], D.WOOD, rot=[0, hyaw, 0]))
        for j in range(4):
            ax, az = local(lx - 2.2, 5 + j * 7.5)
            bx, bz = local(lx + 2.2, 5 + j * 7.5)
            quay_parts.append(D.part("cylinder", [ax, 0, az], [0.5, 2.8, 0.5], D.DARK_WOOD))
            quay_parts.append(D.part("cylinder", [bx, 0, bz], [0.5, 2.8, 0.5], D.DARK_WOOD))
        colliders.append(obj("Pier%d" % k, position=[px, 1.2, pz], rotation=[0, hyaw, 0], components=[comp("BoxCollider", size=[5, 3, 26])]))
        for side in (-1, 1):
            bx, bz = local(lx + side * 6.5, 18 - k * 2)
            harbour.append(D.scenery("Moored%d%s" % (k, "ab"[side > 0]), D.boat_parts((k + side) % 2, D.ROOFS[(k * 2 + side) % 4]),
                                     position=[bx, 0.1, bz], rotation=[0, hyaw + 180 + side * 4, 0]))
    for k in range(6):
        lx = -38 + k * 15
        wx, wz = local(lx + rng.uniform(-2, 2), -14 + rng.uniform(-2, 2))
        quay_parts += D.hut(wx, 1.4, wz, hyaw + 180 + rng.uniform(-6, 6), w=7, d=6, h=4 + (k % 3),
                            wall=D.WALLS[k % 4], roof=D.ROOFS[(k + 1) % 4])
    # A breakwater of rocks guarding the harbour's east side.
    for k in range(9):
        rx, rz = local(52 + k * 2.5, 2 + k * 5)
        quay_parts += D.rock(rx, -0.6, rz, rng.uniform(4, 6.5), D.DARK_ROCK if k % 2 else D.ROCK, yaw=rng.uniform(0, 360))
    wx, wz = local(62, 22)
    colliders.append(obj("Breakwater", position=[wx, 1, wz],
                         rotation=[0, hyaw + 25, 0], components=[comp("BoxCollider", size=[8, 4, 46])]))
    harbour.insert(0, D.scenery("Quay", quay_parts))
    # The harbour basin's water is a flipbook of ripples.
    bx, bz = local(0, 14)
    harbour.append(obj("Basin", layer=water.WATER_LAYER, position=[bx, 0.05, bz], rotation=[0, hyaw, 0], scale=[8.5, 1, 3.2],
                       components=[comp("MeshFilter", mesh="plane"), comp("MeshRenderer", sharedMaterial=BASIN_MAT),
                                   comp("WaterAnim2", Textures=["waves%d" % k for k in range(8)], fps=8)]))
    kids.append(obj("Harbour", children=harbour + colliders))
    # The lighthouse on the headland east of the harbour.
    lx, lz, _ = along(n // 7, 10)
    kids.append(D.lighthouse([lx, 0.5, lz]))
    # Boats round the bay and balloons above it.
    for b in range(3):
        pull = 60 + 25 * b
        pts = []
        for i in range(b * 5, n + b * 5, 8):
            x, z, _ = along(i, -pull)
            pts.append((x, z))
        if b % 2:
            pts.reverse()
        kids.append(D.route("BoatRoute%d" % b, "boatRoute%d" % b, pts))
        kids.append(D.boat("Boat%d" % b, "boatRoute%d" % b, [pts[0][0], 0, pts[0][1]], b % 2, D.ROOFS[b], speed=6 + 2 * b))
    for b in range(3):
        kids.append(D.sky_points("SkyPoints%d" % b, "sky%d" % b, cx, cz, 260, rng))
        kids.append(D.balloon("Balloon%d" % b, "sky%d" % b, [cx + rng.uniform(-200, 200), 60, cz + rng.uniform(-200, 200)],
                              D.BALLOON_COLOURS[b]))
    # Barrels to smash: a stack by the harbour mouth and a few out in the bay.
    barrels = []
    spots = [local(0, 48), (-120, -40), (140, -20), (-60, 200), (90, 170)]
    for k, (bx, bz) in enumerate(spots):
        for j in range(5 if k == 0 else 3):
            barrels.append(instance(D.BARREL, "Barrel%d" % len(barrels),
                                    position=[bx + rng.uniform(-3, 3), 0.2, bz + rng.uniform(-3, 3)],
                                    rotation=[0, rng.uniform(0, 360), 0]))
    kids.append(obj("Barrels", children=barrels))
    # The way to the harbour, planned round the islands and drawn on the water.
    mx, mz = local(0, 70)
    kids.append(obj("HarbourMouth", id="harbourMouth", position=[mx, 0.4, mz]))
    kids.append(obj("HarbourGuide", position=[0, 0.4, 12], components=[
        comp("NavMeshAgent", radius=4, detourStep=12), comp("test", target=ref("harbourMouth"))]))
    return kids


BASIN_MAT = "Unlit/Transparent #ffffffaa"


def hurdles(level_root, points):
    """Side hurdles for the touch vehicle controller: floating barriers beside every other leg,
    tagged by the side of the course they stand on, and the islands and shores tagged as sand
    (ground, so a beaching throws no spray)."""
    kids = []
    pts = [(0.0, 0.0, 0.0)] + list(points)
    for n, (a, b) in enumerate(zip(pts, pts[1:])):
        if n % 2 == 0:
            continue
        ax, az, _ = a
        bx, bz, _ = b
        dx, dz = bx - ax, bz - az
        seg = math.hypot(dx, dz)
        if seg < 30:
            continue
        nx, nz = dz / seg, -dx / seg  # to the right of the line
        side = 1 if (n // 2) % 2 else -1
        px, pz = ax + dx * 0.5 + nx * 13 * side, az + dz * 0.5 + nz * 13 * side
        heading = math.degrees(math.atan2(dx, dz))
        tag = "RightHurdle" if side > 0 else "LeftHurdle"
        kids.append(obj("Hurdle%d" % n, tag=tag, position=[px, 0.4, pz], rotation=[0, heading, 0], components=[
            comp("BoxCollider", size=[1.2, 2.0, 12.0])], children=[
            obj("Float", scale=[0.9, 0.8, 12.0], components=mesh("box", "Lit #e53935")),
            obj("Band", position=[0, 0.42, 0], scale=[0.95, 0.12, 12.02], components=mesh("box", "Lit #fafafa"))]))

    def tag_ground(o):
        if o["name"].startswith("Island") or o["name"].startswith("Shore"):
            o["tag"] = "Sand"
        for c in o.get("children", []):
            tag_ground(c)
    for c in level_root["children"]:
        if c["name"] == "Islands":
            for o in c["children"]:
                tag_ground(o)
    level_root["children"].append(obj("Hurdles", children=kids))
    return level_root


def write_courses(calibrated=None):
    paths, distances = [], []
    for level in range(LEVELS):
        root, distance = checkpoint_level(level, (calibrated or {}).get(level))
        line, finish = course_line(level, random.Random(1000 + level))
        hurdles(root, line + [finish])
        water.add_sea_state(root, level)
        paths.append(write_template("prefabs/levels/checkpoint_%d.json" % level, root))
        distances.append(distance)
    write_template("prefabs/levels/freeride.json", water.add_sea_state(free_ride()))
    return paths, distances
