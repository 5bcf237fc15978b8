#!/usr/bin/env python3
"""Writes the twenty racing levels (assets/prefabs/levels/racing_<i>.json) and the opponent
templates (assets/prefabs/ai/opponent_<n>.json). Deterministic: the same run writes the same files.
`--out DIR` writes into DIR instead of assets/; `--quiet` leaves out the summary per level.

A level is one lap of a closed course (two in three) or a point-to-point run. It carries position
checkpoints tagged "CPPosition", each linked to the next and the last back to the first, the
finish where the race ends, a start pose for the player and each opponent, and one linked racing
line per opponent, offset to either side of the centre line, with braking nodes before tight bends
and nodes that go on past the finish. The opponents' speed limits come from the committed calibration
(tools/wl_content/racing_times.json, measured by tools/calibrate-racing); `--probe LIMIT` gives every
opponent one limit instead, for measuring."""
import argparse
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wl_content.scene import obj, comp, mesh, ref, write_template, add_output_arg, set_output  # noqa: E402
from wl_content import water  # noqa: E402
from wl_content import vehicles as V  # noqa: E402
from wl_content import courses, dressing as D  # noqa: E402

LEVELS = 20
OPPONENTS = [  # vehicle object name (shown on the position panel), hull colour, rider colour
    ("Coral Dash", "#ff7043", "#263238"),
    ("Blue Marlin", "#1e88e5", "#fafafa"),
    ("Sea Hornet", "#fdd835", "#212121"),
    ("Tide Runner", "#43a047", "#fafafa"),
    ("Storm Petrel", "#5e35b1", "#ffeb3b"),
    ("Reef Shark", "#546e7a", "#ff1744"),
]
NODE_SPACING = 45.0      # metres between path nodes
LINE_OFFSET = 6.0        # each opponent's line sits this far to one side of the centre line (clear of the player's)
CP_SPACING = 220.0       # about this far between position checkpoints
START_S = 25.0           # the grid stands this far past the finish line (closed courses)
GATE_WIDTH = 44.0
END_CAMERA_S, END_CAMERA_SIDE, END_CAMERA_HEIGHT = 8.0, 4.0, 3.2  # past the finish, to the right, up
END_MODEL_S = 22.0  # where the display model stands past the finish
# Heading change over the next two node gaps that marks a braking node. The driver brakes whenever it
# steers at one above a speed reading of 20, so only bends its hull cannot take at speed carry one:
# 70 degrees over 90 m (a radius under about 75 m), tighter than any course bend.
BRAKE_TURN = math.radians(70)


# The committed calibration (tools/calibrate-racing writes it): per level the autopilot's seconds
# from "Go" to the finish, and each opponent's seconds at the two probe speed limits.
RACING_TIMES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wl_content", "racing_times.json")
SPEED_LIMITS = (60.0, 300.0)  # what the opponents' hulls can honour (speed reading; top speed 115 x 2.7)


def target_ratio(level, slot):
    """Opponent's time over the autopilot's: 10 % slower on level 0, level with it near level 11,
    about 7 % faster on level 19; the second opponent a little quicker than the first."""
    return 1.10 - 0.009 * level - (0.015 if slot == 1 else 0.0)


def forward_speed(level, slot, calibration=None):
    """Opponents' forward speed limit (speed reading): from the calibration when it has the level,
    else the old guess (easy to beat early, hard at the end)."""
    entry = calibration.get(str(level)) if calibration else None
    if not entry:
        return round(70.0 + 3.2 * level + (4.0 if slot == 1 else 0.0), 1)
    want = entry["autopilot"] * target_ratio(level, slot)
    # Pace (1 / time) is close to linear in the limit between the two probes; a probe at which the
    # opponent did not finish (null) leaves the other, with pace taken as proportional to the limit.
    points = sorted((float(v), ts[slot]) for v, ts in entry["opponents"].items() if ts[slot])
    if len(points) == 2 and not 0.8 < (points[0][0] * points[0][1]) / (points[1][0] * points[1][1]) < 1.25:
        # One run lost time the limit does not explain (a spin or a respawn): keep the faster.
        points = [min(points, key=lambda vt: vt[0] * vt[1])]
    if not points:
        raise SystemExit("racing level %d: no calibrated time for opponent %d" % (level, slot))
    if len(points) == 1:
        v = points[0][0] * points[0][1] / want
    else:
        (v1, t1), (v2, t2) = points[0], points[-1]
        p1, p2, p = 1.0 / t1, 1.0 / t2, 1.0 / want
        v = v1 + (p - p1) * (v2 - v1) / (p2 - p1) if p2 != p1 else v2
    return round(min(max(v, SPEED_LIMITS[0]), SPEED_LIMITS[1]), 1)


def yaw_of(d):
    return math.degrees(math.atan2(d[0], d[1]))


def resample(points, step, closed):
    """Points every `step` metres along a polyline (x, z)."""
    pts = list(points) + ([points[0]] if closed else [])
    out = [pts[0]]
    carry = 0.0
    for a, b in zip(pts, pts[1:]):
        seg = math.dist(a, b)
        t = step - carry
        while t <= seg:
            f = t / seg
            out.append((a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f))
            t += step
        carry = seg - (t - step)
    if closed and math.dist(out[-1], out[0]) < step * 0.5:
        out.pop()
    return out


def loop_course(rng, level):
    """A closed course: a wobbly ellipse whose tightest bend stays above the limit."""
    radius = 230.0 + 9.0 * level
    for attempt in range(200):
        a2 = rng.uniform(0.0, 0.16) * (0.5 if attempt > 100 else 1.0)
        a3 = rng.uniform(0.0, 0.10) * (0.5 if attempt > 100 else 1.0)
        p2, p3 = rng.uniform(0, 2 * math.pi), rng.uniform(0, 2 * math.pi)
        sx = rng.uniform(1.0, 1.5)
        pts = []
        for k in range(720):
            th = 2 * math.pi * k / 720
            r = radius * (1 + a2 * math.sin(2 * th + p2) + a3 * math.sin(3 * th + p3))
            pts.append((sx * r * math.sin(th), r * math.cos(th)))
        line = resample(pts, 5.0, True)
        if min_radius(line, True) > 110.0:
            return line
    raise SystemExit("no course for level %d" % level)


def p2p_course(rng, level):
    """A point-to-point run: the heading wanders by a few sine terms, so the bends are bounded."""
    length = 1900.0 + 40.0 * level
    terms = [(rng.uniform(0.25, 0.6), k, rng.uniform(0, 2 * math.pi)) for k in (1, 2, 3)]
    # Bound the curvature: sum of a * 2 pi k / L must stay below 1 / 130 m.
    bound = sum(a * 2 * math.pi * k / length for a, k, _ in terms)
    scale = min(1.0, (1 / 130.0) / bound)
    h0 = rng.uniform(0, 2 * math.pi)
    pts, x, z = [], 0.0, 0.0
    n = int(length / 5.0)
    for i in range(n + 1):
        s = i * 5.0
        h = h0 + sum(scale * a * math.sin(2 * math.pi * k * s / length + p) for a, k, p in terms)
        pts.append((x, z))
        x += 5.0 * math.sin(h)
        z += 5.0 * math.cos(h)
    return pts


def min_radius(line, closed):
    best = 1e9
    n = len(line)
    rng_ = range(n) if closed else range(2, n - 2)
    for i in rng_:
        a, b, c = line[(i - 2) % n], line[i], line[(i + 2) % n]
        h1 = math.atan2(b[0] - a[0], b[1] - a[1])
        h2 = math.atan2(c[0] - b[0], c[1] - b[1])
        d = abs((h2 - h1 + math.pi) % (2 * math.pi) - math.pi)
        if d > 1e-9:
            best = min(best, math.dist(a, c) / 2 / d)
    return best


def tangent(line, i, closed):
    n = len(line)
    a = line[(i - 1) % n] if closed or i > 0 else line[i]
    b = line[(i + 1) % n] if closed or i < n - 1 else line[i]
    d = (b[0] - a[0], b[1] - a[1])
    m = math.hypot(*d) or 1.0
    return (d[0] / m, d[1] / m)


def at(line, s, closed, step=5.0):
    """Point and unit tangent at arc length s (clamped or wrapped)."""
    n = len(line)
    i = int(round(s / step))
    if closed:
        i %= n
    elif i >= n:
        # Past the end of a run: carry on straight.
        t = tangent(line, n - 1, False)
        extra = s - (n - 1) * step
        p = line[-1]
        return (p[0] + t[0] * extra, p[1] + t[1] * extra), t
    i = max(0, i)
    return line[i], tangent(line, i, closed)


def offset(p, t, lateral):
    # Right of the heading (x right, z forward): (t.z, -t.x).
    return (p[0] + t[1] * lateral, p[1] - t[0] * lateral)


def pylon_pair():
    """A position checkpoint's gate: a tall striped pylon at either side of the way."""
    parts = []
    for x in (-GATE_WIDTH / 2 - 1.5, GATE_WIDTH / 2 + 1.5):
        parts.append(D.part("cylinder", [x, 1.6, 0], [1.2, 3.2, 1.2], [1.0, 0.5, 0.05]))
        parts.append(D.part("cylinder", [x, 4.2, 0], [0.95, 2.0, 0.95], D.WHITE))
        parts.append(D.part("cone", [x, 6.0, 0], [0.95, 1.6, 0.95], [1.0, 0.5, 0.05]))
    return parts


def finish_posts():
    """Red and white posts on floats at either end of the finish banner, chequered flags on top."""
    parts = []
    for x in (-GATE_WIDTH / 2, GATE_WIDTH / 2):
        parts.append(D.part("ring", [x, 0.1, 0], [3.4, 2.6, 3.4], [1.0, 0.45, 0.1]))
        for k in range(5):
            parts.append(D.part("cylinder", [x, -0.2 + 1.8 * (k + 0.5), 0], [1.0, 1.8, 1.0],
                                [0.9, 0.12, 0.12] if k % 2 == 0 else D.WHITE))
        out = -1 if x < 0 else 1
        parts.append(D.part("cylinder", [x, 10, 0], [0.14, 2.6, 0.14], D.DARK_ROCK))
        for k in range(6):
            col, row = k % 3, k // 3
            parts.append(D.part("box", [x + out * (0.5 + 0.7 * col), 10.5 + 0.7 * row, 0], [0.7, 0.7, 0.06],
                                [0.08, 0.08, 0.08] if (col + row) % 2 == 0 else D.WHITE))
    return parts


def opponents_of(level):
    """The two opponents (indices into OPPONENTS) a racing level puts on its grid."""
    return (2 * level) % len(OPPONENTS), (2 * level + 1) % len(OPPONENTS)


def write_opponent(n):
    name, hull, rider = OPPONENTS[n]
    wake, wake_kids = V.water_life(V.ski_shape(12 + n)["length"])
    root = obj(name, components=[
        comp("BoxCollider", size=[2.4, 1.2, 6]),
        comp("Rigidbody", mass=200, angularDrag=0.5, collisionDetectionMode=1),
        # The driver cruises at a fifth of the throttle: the hull is tuned so that a fifth still pulls
        # it up to any speed limit a level gives (up to about 300 on the speed reading).
        comp("VehicleControl", vehicleMode=0, tuning={"topSpeed": 250, "acceleration": 110, "turnRate": 100, "grip": 5}),
        comp("AIVehicle", enabled=False, steerSpeed=1, nextNodeDistance=24, frontPoint=ref("front")),
        comp("VehicleInfo", textMesh=ref("label"), isPlayerCar=False),
        wake,
    ], children=[
        obj("FrontPoint", id="front", position=[0, 0, 3]),
        # Each rival rides its own ski: a racing hull in its colours, its rider seated and pinned.
        *V.ski_children(12 + n, hull, "#f2f2f2" if n % 2 else hull, rider, "#1f2328", "#2b3036", (n + 1) % 4, rider,
                        hull, V.SKINS[(n + 2) % len(V.SKINS)], V.VESTS[(n * 5 + 1) % len(V.VESTS)], pose="Biker" if n % 2 else "AnimatorIK"),
        *wake_kids,
        # The rank label is the vehicle's last child: at the rider's shoulders, never mirrored.
        obj("RankLabel", id="label", layer=water.GUIDES_LAYER, position=[0, 1.9, 0], components=[
            comp("TextMesh", text="", fontSize=40, characterSize=0.16, billboard=True, color=[1, 0.85, 0.2, 1],
                 outlineColor=[0.05, 0.1, 0.2, 0.9])]),
    ])
    return write_template("prefabs/ai/opponent_%d.json" % n, root)


def write_level(level, calibration=None, probe=None):
    rng = random.Random(7919 * (level + 1))
    closed = level % 3 != 2
    line = loop_course(rng, level) if closed else p2p_course(rng, level)
    step = 5.0
    length = len(line) * step if closed else (len(line) - 1) * step
    # Closed: the finish is the start/finish line at s = 0 (= length); the grid stands just past it.
    # Point to point: the grid at s = 0, the finish at the far end.
    start_s = START_S if closed else 0.0
    finish_s = length if closed else length - 30.0

    def pose(s, lateral=0.0, height=0.0, turn=0.0):
        p, t = at(line, s, closed)
        q = offset(p, t, lateral)
        return {"position": [q[0], height, q[1]], "rotation": [0, yaw_of(t) + turn, 0]}

    children = []
    vp = pose(start_s)
    children.append(obj("VehiclePos", id="vpos", position=[vp["position"][0], 0.3, vp["position"][2]], rotation=vp["rotation"]))
    children.append(obj("Waypoints", id="wps"))

    # The finish gate.
    fp = pose(finish_s % length if closed else finish_s)
    children.append(obj("EndPoint", id="end", tag="EndPoint", position=fp["position"], rotation=fp["rotation"], components=[
        comp("BoxCollider", isTrigger=True, size=[GATE_WIDTH, 10, 4], center=[0, 3, 0])], children=[
        D.scenery("Posts", finish_posts()),
        obj("Banner", position=[0, 8, 0], scale=[GATE_WIDTH, 2, 0.3], components=mesh("box", "Unlit #ff3b30"))]))

    # The end view: just past the finish, looking on along the course at the display model, so the
    # gate stands behind the camera and the panels' text over open water and sky.
    ce = pose(finish_s + END_CAMERA_S, lateral=END_CAMERA_SIDE, height=END_CAMERA_HEIGHT)
    children.append(obj("CameraEndPos", id="camend", position=ce["position"], rotation=[8, ce["rotation"][1], 0]))
    ve = pose(finish_s + END_MODEL_S, height=0.6)
    children.append(obj("VehicleEndPos", id="vend", position=ve["position"], rotation=[0, ve["rotation"][1] + 210, 0]))

    # Position checkpoints: evenly spread, the last just before the finish; each faces against the
    # race so a respawned opponent (turned 180 degrees) faces along it.
    race_len = finish_s - start_s
    count = max(3, min(40, int(round(race_len / CP_SPACING))))
    cps = []
    for k in range(1, count + 1):
        s = start_s + race_len * k / count - 40.0
        p = pose(s, turn=180.0)
        nxt = "cp%d" % (k + 1 if k < count else 1)
        cps.append(obj("CP%d" % k, id="cp%d" % k, tag="CPPosition", position=[p["position"][0], 0.5, p["position"][2]],
                       rotation=p["rotation"], components=[
            comp("BoxCollider", isTrigger=True, size=[GATE_WIDTH, 10, 4], center=[0, 2, 0]),
            comp("LapTriggerScript", nextTrigger=ref(nxt))], children=[D.scenery("Pylons", pylon_pair(), position=[0, -0.5, 0],
                                                                       layer=D.PROPS_LAYER)]))
    children.append(obj("CheckPointsForPosition", id="cpp", children=cps))

    # Start poses: one opponent to each side of the player.
    lanes = [-7.0, 7.0]
    starts = []
    for i, lat in enumerate(lanes):
        p = pose(start_s + 4.0, lateral=lat)
        starts.append(obj("AIPos%d" % i, id="aipos%d" % i, position=[p["position"][0], 0.3, p["position"][2]], rotation=p["rotation"]))
    children.append(obj("AIPositions", children=starts))

    # Racing lines.
    paths = []
    for i, lat in enumerate([-LINE_OFFSET, LINE_OFFSET]):
        first = start_s + NODE_SPACING
        end = (start_s + length) if closed else finish_s + 150.0  # a run carries on past its finish
        ss = []
        s = first
        while s < end - (NODE_SPACING * 0.5 if closed else 0):
            ss.append(s)
            s += NODE_SPACING
        heads = [math.atan2(*at(line, x, closed)[1]) for x in ss]
        nodes = []
        for k, s in enumerate(ss):
            p, t = at(line, s, closed)
            q = offset(p, t, lat)
            # Braking: the heading turns sharply over the next two gaps.
            j = k + 2
            if j < len(ss) or closed:
                h2 = heads[j % len(ss)]
                turn = abs((h2 - heads[k] + math.pi) % (2 * math.pi) - math.pi)
            else:
                turn = 0.0
            fields = {"brakeing": turn > BRAKE_TURN}
            if k + 1 < len(ss):
                fields["nextNode"] = ref("p%dn%d" % (i, k + 2))
            elif closed:
                fields["nextNode"] = ref("p%dn1" % i)  # the lap closes: the line goes round again
            if k > 0:
                fields["previousNode"] = ref("p%dn%d" % (i, k))
            nodes.append(obj(str(k + 1), id="p%dn%d" % (i, k + 1), position=[q[0], 0.5, q[1]],
                             components=[comp("AINode", **fields)]))
        paths.append(obj("Path%d" % i, id="path%d" % i, components=[comp("AIPath", firstNode=ref("p%dn1" % i))],
                         children=nodes))
    children.append(obj("AIPaths", children=paths))

    # Islands well clear of the course.
    isl = []
    xs = [p[0] for p in line]
    zs = [p[1] for p in line]
    for attempt in range(60):
        if len(isl) >= 6:
            break
        c = (rng.uniform(min(xs) - 150, max(xs) + 150), rng.uniform(min(zs) - 150, max(zs) + 150))
        r = rng.uniform(12, 30)
        clear = min(math.dist(c, p) for p in line[::4])
        if clear > r + 90:
            isl.append(D.dressed_island("Island%d" % len(isl), [c[0], 0, c[1]], r, 4.5, 3000 + level * 50 + len(isl)))
    courses.landmark(isl, random.Random(9500 + level))
    children.append(obj("Scenery", children=isl))
    # Channel markers either side of the racing line, then the shore, boats and balloons beyond.
    marks = line[::6] + ([line[0]] if closed else [])
    children.append(obj("Markers", children=D.line_buoys(marks, lateral=GATE_WIDTH / 2 - 3, spacing=90.0)))
    far = [(x, z, 0) for x, z in line[::8]]
    children.append(obj("Surroundings", children=courses.surroundings(far, 100 + level, margin=110, height=44)))

    children.append(obj("FireWorks", id="fw", active=False, position=fp["position"]))

    a, b = opponents_of(level)
    root = obj("RacingLevel%d" % level, components=[comp(
        "LevelInfo", levelType=1, vehiclePos=ref("vpos"), waypoints=ref("wps"), endPoint=ref("end"),
        cameraEndPos=ref("camend"), vehicleEndPos=ref("vend"), checkPointsForPosition=ref("cpp"),
        aiPlayersPrefabs=["prefabs/ai/opponent_%d.json" % a, "prefabs/ai/opponent_%d.json" % b],
        aiPlayerPositions=[ref("aipos0"), ref("aipos1")], aiPaths=[ref("path0"), ref("path1")],
        forwardSpeeds=[probe, probe] if probe else [forward_speed(level, s, calibration) for s in (0, 1)], fireWorks=ref("fw"),
        levelReward=500 + 100 * level, levelTime=0)], children=children)
    water.add_sea_state(root, level)
    write_template("prefabs/levels/racing_%d.json" % level, root)
    return length, count, closed


def main():
    ap = argparse.ArgumentParser()
    add_output_arg(ap)
    ap.add_argument("--quiet", action="store_true", help="print nothing")
    ap.add_argument("--times", default=RACING_TIMES, help="calibration JSON (default: tools/wl_content/racing_times.json)")
    ap.add_argument("--probe", type=float, metavar="LIMIT",
                    help="give every opponent this speed limit instead (for tools/calibrate-racing)")
    args = ap.parse_args()
    set_output(args.out)
    calibration = None
    if os.path.exists(args.times):
        with open(args.times) as f:
            calibration = json.load(f)
    elif not args.probe:
        print("gen_racing_levels: no calibration at %s; the opponents' limits are rough guesses "
              "(run tools/calibrate-racing)" % args.times, file=sys.stderr)
    for n in range(len(OPPONENTS)):
        write_opponent(n)
    for level in range(LEVELS):
        length, count, closed = write_level(level, calibration, args.probe)
        if not args.quiet:
            print("racing_%d: %s, %.0f m, %d position checkpoints" % (level, "lap" if closed else "run", length, count))


if __name__ == "__main__":
    main()
