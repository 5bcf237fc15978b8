"""The twenty checkpoint levels and the free-ride course: open water between islands and shores,
ring gates in course order, a finish, pickups and props along the line."""
import math
import random

from .scene import obj, comp, instance, mesh, ref, write_template
from . import pieces as P
from . import dressing as D
from . import water
from . import features
from . import economy

LEVELS = 20


# The features the legs get in turn: every course meets each kind, the later ones more often.
LEG_KINDS = ("coins", "channel", "ramp", "slalom", "arch", "coins", "ramp", "channel")
RUN_OUT = 320.0  # metres of open water straight ahead of the grid
RAMP_LEG = 1.7  # a ramp's leg is this much longer, with room to land before the next gate


def leg_kind(level, k):
    return LEG_KINDS[(k + level) % len(LEG_KINDS)]


# What a checkpoint level asks of the autopilot: about 30 s on the first level rising to about 90 s
# on the last, at a pace that falls as the bends tighten (measured: about 36 m/s on the open first
# levels, 30 m/s on the last).
def target_seconds(level):
    return 30.0 + 60.0 * level / (LEVELS - 1)


def target_length(level):
    return target_seconds(level) * (37.0 - 0.35 * level)


LENGTH_BAND = (0.85, 1.2)  # the course's length against target_length: what the generator accepts


def course_line(level, rng):
    """Gate positions and headings (degrees about y, 0 = +z). Later levels: more gates, closer and
    with sharper turns. The line never folds back within 70 m of itself, so the islands beside one
    leg stay clear of the others."""
    spacing = 95 - level * 1.5
    legs = sum(RAMP_LEG if k == "ramp" else 1.0 for k in LEG_KINDS) / len(LEG_KINDS)
    gates = max(6, int(round(target_length(level) / (spacing * legs))) - 1)
    max_turn = 18 + level * 2.6
    heading = 0.0
    x, z = 0.0, 40.0
    line = [(x, z, heading)]
    pts = [(0.0, 0.0), (x, z)]
    while len(line) <= gates:
        best = None
        for attempt in range(16):
            turn = rng.uniform(0.45, 1.0) * max_turn * (1 if rng.random() < 0.5 else -1)
            d = spacing * rng.uniform(0.9, 1.1)
            if leg_kind(level, len(line)) == "ramp":
                turn, d = turn * 0.3, d * RAMP_LEG
            h = heading + turn
            nx, nz = x + d * math.sin(math.radians(h)), z + d * math.cos(math.radians(h))
            clear = min([features.seg_dist((nx, nz), a, b) for a, b in zip(pts[:-2], pts[1:-1])] + [1e9])
            if best is None or clear > best[0]:
                best = (clear, h, nx, nz)
            if clear > 70:
                break
        _, heading, x, z = best
        line.append((x, z, heading))
        pts.append((x, z))
    finish = line.pop()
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


def dress(rng, line, finish, level):
    """Islands, channels, arches, ramps, slaloms, coin trails and pickups along the gates' line."""
    pts = [(0.0, 0.0)] + [(x, z) for x, z, _ in line] + [(finish[0], finish[1])]
    # The bike on its grid faces open water: a bike ridden straight on from the start meets nothing.
    run_out = [(0.0, 0.0), (0.0, RUN_OUT)]
    course = features.Course(pts, pts[1:], rng, level, also=[(run_out, features.CLEAR)])
    for k, (a, b) in enumerate(zip(pts, pts[1:])):
        course.dress_segment(k, a, b, leg_kind(level, k))
    # Islands close by the line to thread between, more and nearer on later levels.
    course.weave_islands(len(pts) // 2 + level // 3, near=(features.CLEAR + 2, features.CLEAR + 34 - level))
    course.check()
    return course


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


def line_props(points):
    """Marker buoys along the line."""
    xy = [(p[0], p[1]) for p in points]
    return D.line_buoys([(0.0, 0.0)] + xy, skip_near=xy)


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
    course = dress(rng, line, finish, level)
    islands = course.islands
    distance = length_of(line + [finish])
    lo, hi = LENGTH_BAND
    if not lo * target_length(level) <= distance <= hi * target_length(level):
        raise SystemExit("checkpoint level %d: %.0f m is outside %.0f-%.0f m" %
                         (level, distance, lo * target_length(level), hi * target_length(level)))
    # The end view: just past the finish, looking on at the display model, the gate behind the camera,
    # so the panels' text stands over open water and sky.
    sh, ch = math.sin(math.radians(fh)), math.cos(math.radians(fh))
    cam = [fx + 8 * sh + 4 * ch, 3.2, fz + 8 * ch - 4 * sh]
    end_model = [fx + 22 * sh, 0.6, fz + 22 * ch]
    yaw_to_cam = math.degrees(math.atan2(cam[0] - end_model[0], cam[2] - end_model[2]))
    cam_yaw = math.degrees(math.atan2(end_model[0] - cam[0], end_model[2] - cam[2]))
    reward = economy.reward(economy.CHECKPOINTS, level, calibrated if calibrated is not None else distance / 34.0)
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
            obj("Pickups", children=course.pickups),
            obj("Islands", children=islands),
            obj("Ramps", children=course.ramps),
            obj("Features", children=course.props),
            obj("Markers", children=line_props(line + [finish])),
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
    spots = [(x, z, rng.uniform(10, 20)) for x, z in FREE_RIDE_ISLANDS]
    islands = [P.island("Island%d" % k, [x, 0, z], r) for k, (x, z, r) in enumerate(spots)]
    landmark(islands, random.Random(77))
    extras, slalom = bay_finds(ramps, spots, n)
    return obj("FreeRide", children=[obj("Pickups", children=kids + extras), obj("Ramps", children=ramps),
                                     obj("Islands", children=islands), obj("Slalom", children=slalom)] + bay())


FREE_RIDE_ISLANDS = [(150 * math.sin(k * 1.3) + 20, 150 * math.cos(k * 1.3) + 60) for k in range(7)]
GUIDE_CLEAR = 34.0  # the guide floats keep this far from an island's centre
GUIDE_SPACING = 14.0


def guide_floats(start, end, islands):
    """Small yellow floats every GUIDE_SPACING metres along the way from start to end, bent round
    the islands: a dotted line on the water that shows the way without hiding it."""
    n = 80
    pts = [(start[0] + (end[0] - start[0]) * k / n, start[1] + (end[1] - start[1]) * k / n) for k in range(n + 1)]
    for _ in range(3):  # pushed out of every island's reach, then smoothed
        out = []
        for x, z in pts:
            for ix, iz in islands:
                d = math.hypot(x - ix, z - iz)
                if d < GUIDE_CLEAR:
                    x, z = ix + (x - ix) / max(d, 1e-6) * GUIDE_CLEAR, iz + (z - iz) / max(d, 1e-6) * GUIDE_CLEAR
            out.append((x, z))
        pts = [out[0]] + [((a[0] + 2 * b[0] + c[0]) / 4, (a[1] + 2 * b[1] + c[1]) / 4)
                          for a, b, c in zip(out, out[1:], out[2:])] + [out[-1]]
    parts, run = [], GUIDE_SPACING
    for (ax, az), (bx, bz) in zip(pts, pts[1:]):
        seg = math.hypot(bx - ax, bz - az)
        while run <= seg:
            x, z = ax + (bx - ax) * run / seg, az + (bz - az) * run / seg
            parts.append(D.part("sphere", [x, 0.1, z], [0.8, 0.55, 0.8], D.BUOY_YELLOW))
            parts.append(D.part("cylinder", [x, 0.45, z], [0.12, 0.5, 0.12], D.WHITE))
            run += GUIDE_SPACING
        run -= seg
    return parts


SLALOM = ((-250.0, -90.0), (-250.0, 150.0))  # the free-ride slalom's first and last buoy
SLALOM_GATES = 10


def bay_finds(ramps, islands, first):
    """What the bay keeps for a rider who explores it: a coin over every ramp's landing (for the
    straight jump), a trail of coins tucked behind every island (the side away from the start),
    and a buoy slalom along the west shore with a coin between each pair of buoys."""
    kids, n = [], first

    def coin(x, y, z):
        nonlocal n
        kids.append(instance(P.COIN, "Coin%d" % n, position=[x, y, z]))
        n += 1
    for r in ramps:
        (x, _, z), (_, yaw, _) = r["position"], r["rotation"]
        sx, sz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
        for d, h in ((26, 4.5), (36, 5.5), (46, 4.5)):
            coin(x + sx * d, h, z + sz * d)
    sx0, sz0 = FREE_RIDE_START
    for x, z, r in islands:
        away = math.atan2(x - sx0, z - sz0)
        for k in range(5):
            a = away + (k - 2) * 0.22
            coin(x + math.sin(a) * (r + 9), 0, z + math.cos(a) * (r + 9))
    (ax, az), (bx, bz) = SLALOM
    parts = []
    for k in range(SLALOM_GATES):
        f = k / (SLALOM_GATES - 1)
        x, z = ax + (bx - ax) * f + (7 if k % 2 else -7), az + (bz - az) * f
        clear = min(math.hypot(x - ix, z - iz) - ir for ix, iz, ir in islands)
        if clear < 12:
            raise SystemExit("free ride: slalom buoy %d stands %.0f m from an island" % (k, clear))
        parts += D.buoy(x, z, D.BUOY_YELLOW, tall=1.3)
        if k + 1 < SLALOM_GATES:  # the coin between this buoy and the next, on the weave
            g = (k + 0.5) / (SLALOM_GATES - 1)
            coin(ax + (bx - ax) * g, 0, az + (bz - az) * g)
    return kids, [D.scenery("Buoys", parts, layer=D.PROPS_LAYER)]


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
    # The way to the harbour: a line of small floats from the start to the harbour mouth.
    mx, mz = local(0, 70)
    kids.append(obj("HarbourMouth", id="harbourMouth", position=[mx, 0.4, mz]))
    kids.append(D.scenery("HarbourGuide", guide_floats((0.0, 12.0), (mx, mz), FREE_RIDE_ISLANDS), layer=D.PROPS_LAYER))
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
