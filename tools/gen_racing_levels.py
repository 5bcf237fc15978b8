#!/usr/bin/env python3
"""Writes the twenty racing levels (assets/prefabs/levels/racing_<i>.json) and the opponent
templates (assets/prefabs/ai/opponent_<n>.json). Deterministic: the same run writes the same files.
`--out DIR` writes into DIR instead of assets/; `--quiet` leaves out the summary per level.

A level is a closed course (two in three; ridden twice round from level 6 on, with a finish of its
own off the circuit) or a point-to-point run. It carries position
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
from wl_content import courses, dressing as D, features as F, economy as E  # noqa: E402
from wl_content import medals  # noqa: E402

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
# The opponents' lines weave across the centre line, so they cross the player's (which runs from
# position checkpoint to checkpoint): out to one side at a checkpoint, to the other at the next.
# They weave together, LINE_GAP apart: two lines that crossed would meet at the crossing, and a
# rival spun out at its pace circles the node it missed.
LINE_AMPLITUDE = 7.0
LINE_GAP = 6.0
CP_SPACING = 150.0       # about this far between position checkpoints
# What a racing level asks of the autopilot: about 60 s on the first level rising to about 150 s on
# the last, at about RACE_PACE metres a second (measured: the autopilot with its nitro on the open
# courses).
RACE_PACE = 41.0


def target_seconds(level):
    return 60.0 + 90.0 * level / (LEVELS - 1)


LENGTH_BAND = (0.85, 1.2)  # the race's length against target_seconds x RACE_PACE
RAMP_AFTER = 40.0  # a ramp stands this far past its position checkpoint, on the way to the next
RAMP_PASS = 11.0   # the nearer rival passes a ramp this far from its middle
RAMP_BLEND = 90.0  # easing over to the pass over this many metres either side
LEG_KINDS = ("coins", "channel", "arch", "slalom", "ramp", "coins", "channel", "slalom")
START_S = 25.0           # the grid stands this far past the finish line (closed courses)
LAPPED_FROM = 6          # closed courses from this level on are ridden twice round
SPUR = 300.0             # a lapped race leaves its circuit this far before the line, for its finish
FINISH_CLEAR = 50.0      # ... which stands at least this far from the circuit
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
    """Opponent's time over the autopilot's: 4 % slower on level 0, level with it near level 14 and
    about 1.5 % faster on level 19; the second opponent 1.5 % quicker than the first. Close enough
    that the nearer one stays within a few seconds of the autopilot all race long."""
    return 1.04 - 0.055 * level / (LEVELS - 1) - (0.015 if slot == 1 else 0.0)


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
    # The trim tools/calibrate-racing chose racing the level against the autopilot.
    v *= entry.get("trim", 1.0)
    return round(min(max(v, SPEED_LIMITS[0]), SPEED_LIMITS[1]), 1)


def autopilot_seconds(level, calibration=None):
    """The autopilot's calibrated race, or what the course's length should ask of it."""
    entry = calibration.get(str(level)) if calibration else None
    return entry["autopilot"] if entry else target_seconds(level)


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


def laps_of(level):
    """Laps a racing level's circuit is ridden: two on the longer circuits, one on the first ones."""
    return 1 if level % 3 == 2 or level < LAPPED_FROM else 2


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
            # Grown to the level's length: the bends only open up.
            f = (target_seconds(level) * RACE_PACE + START_S) / laps_of(level) / (len(line) * 5.0)
            return resample([(x * f, z * f) for x, z in pts], 5.0, True)
    raise SystemExit("no course for level %d" % level)


def p2p_course(rng, level):
    """A point-to-point run: the heading wanders by a few sine terms, so the bends are bounded."""
    length = target_seconds(level) * RACE_PACE + 30.0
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


def lapped(loop, laps):
    """A circuit ridden `laps` times as one run: round and round from the start/finish line, then
    off along the tangent SPUR metres before the line to a finish of its own, clear of the circuit
    (a finish on the line would end the race at the first lap)."""
    n = len(loop)
    exit_i = laps * n - int(SPUR / 5.0)
    run = [loop[i % n] for i in range(exit_i + 1)]
    t = tangent(loop, exit_i % n, True)
    p = run[-1]
    run += [(p[0] + t[0] * 5.0 * k, p[1] + t[1] * 5.0 * k) for k in range(1, int(SPUR / 5.0) + 1)]
    # The finish must stand well off the circuit, or riders on an earlier lap would cross it.
    clear = min(math.dist(run[-1], q) for q in loop)
    if clear < FINISH_CLEAR:
        raise SystemExit("a lapped finish stands %.0f m from its circuit" % clear)
    return run


def write_level(level, calibration=None, probe=None):
    rng = random.Random(7919 * (level + 1))
    closed = level % 3 != 2
    laps = laps_of(level)
    line = loop_course(rng, level) if closed else p2p_course(rng, level)
    loop = line if closed else None
    if laps > 1:
        line, closed = lapped(loop, laps), False  # from here on a run that happens to go round
    step = 5.0
    length = len(line) * step if closed else (len(line) - 1) * step
    # Closed: the finish is the start/finish line at s = 0 (= length); the grid stands just past it.
    # Point to point: the grid at s = 0, the finish at the far end. Lapped: the grid just past the
    # start/finish line, the finish at the end of the run off the circuit.
    start_s = START_S if loop else 0.0
    finish_s = length if closed else length - (0.0 if loop else 30.0)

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
    # A lapped race's checkpoints stand where the first lap's do, lap after lap, then one on the
    # run off to the finish.
    race_len = finish_s - start_s
    if loop and laps > 1:
        lap_len = len(loop) * step
        per_lap = int(round((lap_len - start_s) / CP_SPACING))
        gap = (lap_len - start_s) / per_lap
        cp_s = [j * lap_len + start_s + gap * i - 40.0 for j in range(laps) for i in range(1, per_lap + 1)]
        cp_s = [x for x in cp_s if x < finish_s - SPUR - 20.0] + [finish_s - 40.0]
    else:
        lap_len = math.inf
        per = max(3, min(40, int(round(race_len / CP_SPACING))))
        gap = race_len / per
        cp_s = [start_s + race_len * k / per - 40.0 for k in range(1, per + 1)]
    count = len(cp_s)
    lo, hi = LENGTH_BAND
    want = target_seconds(level) * RACE_PACE
    if not lo * want <= race_len <= hi * want:
        raise SystemExit("racing level %d: %.0f m is outside %.0f-%.0f m" % (level, race_len, lo * want, hi * want))
    if count > 40:
        raise SystemExit("racing level %d: %d position checkpoints, more than the standings order" % (level, count))
    cps = []
    for k, s in enumerate(cp_s, 1):
        p = pose(s, turn=180.0)
        nxt = "cp%d" % (k + 1 if k < count else 1)
        # On a later lap a checkpoint near one of an earlier lap shares its pylons.
        shared = any(math.dist((p["position"][0], p["position"][2]), (c["position"][0], c["position"][2])) < 40 for c in cps)
        cps.append(obj("CP%d" % k, id="cp%d" % k, tag="CPPosition", position=[p["position"][0], 0.5, p["position"][2]],
                       rotation=p["rotation"], components=[
            comp("BoxCollider", isTrigger=True, size=[GATE_WIDTH, 10, 4], center=[0, 2, 0]),
            comp("LapTriggerScript", nextTrigger=ref(nxt))],
            children=[] if shared else [D.scenery("Pylons", pylon_pair(), position=[0, -0.5, 0], layer=D.PROPS_LAYER)]))
    children.append(obj("CheckPointsForPosition", id="cpp", children=cps))

    # Start poses: one opponent to each side of the player.
    lanes = [-7.0, 7.0]
    starts = []
    for i, lat in enumerate(lanes):
        p = pose(start_s + 4.0, lateral=lat)
        starts.append(obj("AIPos%d" % i, id="aipos%d" % i, position=[p["position"][0], 0.3, p["position"][2]], rotation=p["rotation"]))
    children.append(obj("AIPositions", children=starts))

    # The player's line, from checkpoint to checkpoint, and what it meets on the water.
    chord = [(vp["position"][0], vp["position"][2])] + [(c["position"][0], c["position"][2]) for c in cps] + \
        [(fp["position"][0], fp["position"][2])]
    centre = line + ([line[0]] if closed else [])
    course = F.Course(chord, chord[1:], rng, 100 + level, also=[(centre[::2], F.CLEAR + LINE_AMPLITUDE + LINE_GAP / 2)])
    course.arch_half = GATE_WIDTH / 2 + 2
    course.kinds, course.barrels_on = ("gift", "chest", "ball", "chest"), False
    ramps_s = []  # centre-line distance of each ramp
    for k, (pa, pb) in enumerate(zip(chord, chord[1:])):
        kind = LEG_KINDS[(k + level) % len(LEG_KINDS)]
        s_a = cp_s[k - 1] if k else start_s
        if lap_len - 40.0 < s_a < finish_s - SPUR - 20.0:
            continue  # a later lap meets what the first lap's legs have
        if kind == "ramp" and 0 < k < count and math.dist(pa, pb) > 120:
            # The ramp a little past the checkpoint: room to line up, and to land before the next.
            before = len(course.ramps)
            course.dress_segment(k, pa, pb, "ramp", take_off=RAMP_AFTER)
            if len(course.ramps) > before:
                seg = math.dist(pa, pb)
                ramp = (pa[0] + (pb[0] - pa[0]) * RAMP_AFTER / seg, pa[1] + (pb[1] - pa[1]) * RAMP_AFTER / seg)
                # Met again on every later lap.
                again = [s_a + RAMP_AFTER + j * lap_len for j in range(1, laps)]
                ramps_s += [(x, ramp) for x in [s_a + RAMP_AFTER] + again if x < finish_s - SPUR]
        else:
            course.dress_segment(k, pa, pb, kind)
    course.weave_islands(count // 2 + level // 2, near=(F.CLEAR + 2, F.CLEAR + 30))
    course.check()

    # Racing lines: both weave across the centre line, side by side, and pass the ramps by on the
    # side they are on (the rivals' hulls do not land a jump at their pace).
    def weave(s):
        return LINE_AMPLITUDE * math.cos(math.pi * (s - start_s + 40.0) / gap)
    lanes_off = (-LINE_GAP / 2, LINE_GAP / 2)
    paths = []
    for i in range(2):
        first = start_s + NODE_SPACING
        end = (start_s + length) if closed else finish_s + 150.0  # a run carries on past its finish
        ss = []
        s = first
        while s < end - (NODE_SPACING * 0.5 if closed else 0):
            ss.append(s)
            s += NODE_SPACING
        heads = [math.atan2(*at(line, x, closed)[1]) for x in ss]
        # Where each ramp stands across the centre line, and the side this line passes it on.
        passes = []
        for s_r, ramp in ramps_s:
            s_r = min((s_r + d for d in range(-40, 45, 5)), key=lambda x: math.dist(at(line, x, closed)[0], ramp))
            p, t = at(line, s_r, closed)
            ramp_lat = (ramp[0] - p[0]) * t[1] - (ramp[1] - p[1]) * t[0]
            # Both lines over to the side the weave is on, the nearer RAMP_PASS from its middle.
            mid = weave(s_r)
            far = RAMP_PASS + LINE_GAP / 2
            passes.append((s_r, ramp_lat + (far if mid > ramp_lat else -far) - mid))
        points = []
        for k, s in enumerate(ss):
            lat = weave(s) + lanes_off[i]
            for s_r, shift in passes:
                if abs(s - s_r) < RAMP_BLEND:  # eased over to the pass and back
                    lat += shift * 0.5 * (1 + math.cos(math.pi * (s - s_r) / RAMP_BLEND))
            p, t = at(line, s, closed)
            # Braking: the heading turns sharply over the next two gaps.
            j = k + 2
            if j < len(ss) or closed:
                h2 = heads[j % len(ss)]
                turn = abs((h2 - heads[k] + math.pi) % (2 * math.pi) - math.pi)
            else:
                turn = 0.0
            points.append((s, offset(p, t, lat), turn > BRAKE_TURN))
        nodes = []
        for k, (s, q, brake) in enumerate(points):
            fields = {"brakeing": brake}
            if k + 1 < len(points):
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
    children.append(obj("Pickups", children=course.pickups))
    children.append(obj("Ramps", children=course.ramps))
    children.append(obj("Features", children=course.props))
    isl = course.islands
    courses.landmark(isl, random.Random(9500 + level))
    children.append(obj("Scenery", children=isl))
    # Channel markers either side of the racing line, then the shore, boats and balloons beyond.
    marks = (loop[::6] + [loop[0]]) if loop else line[::6]
    buoys = D.line_buoys(marks, lateral=GATE_WIDTH / 2 - 3, spacing=90.0)
    if laps > 1:  # and along the run off to the finish
        spur = line[-int(SPUR / step) - 1::6]
        buoys += [dict(b, name="Spur" + b["name"]) for b in D.line_buoys(spur, lateral=GATE_WIDTH / 2 - 3, spacing=90.0)]
    children.append(obj("Markers", children=buoys))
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
        levelReward=E.reward(E.RACING, level, autopilot_seconds(level, calibration)), levelTime=0)], children=children)
    water.add_sea_state(root, level)
    write_template("prefabs/levels/racing_%d.json" % level, root)
    return length, count, laps if loop else 0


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
    # The medal table and the rivals' tuned times, from the same calibration.
    medals.write_table(args.out, calibration,
                       lambda lv: [(OPPONENTS[n][0], target_ratio(lv, s)) for s, n in enumerate(opponents_of(lv))])
    for level in range(LEVELS):
        length, count, laps = write_level(level, calibration, args.probe)
        if not args.quiet:
            kind = "run" if not laps else "%d lap%s" % (laps, "s" if laps > 1 else "")
            print("racing_%d: %s, %.0f m, %d position checkpoints" % (level, kind, length, count))


if __name__ == "__main__":
    main()
