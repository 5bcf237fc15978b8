"""The twenty checkpoint levels and the free-ride course: open water between islands and shores,
ring gates in course order, a finish, pickups and props along the line."""
import math
import random

from .scene import obj, comp, instance, ref, write_template
from . import pieces as P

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
                islands.append(P.island("Island%d" % len(islands), [ix, 0, iz], r, height=rng.uniform(2.5, 5)))
    return pickups, islands


def shores(points, margin=90):
    xs = [p[0] for p in points] + [0]
    zs = [p[1] for p in points] + [0]
    x0, x1, z0, z1 = min(xs) - margin, max(xs) + margin, min(zs) - margin, max(zs) + margin
    cx, cz, w, d = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
    return [P.shore("ShoreNorth", [cx, 0, z1], [w + 20, 6, 20]), P.shore("ShoreSouth", [cx, 0, z0], [w + 20, 6, 20]),
            P.shore("ShoreEast", [x1, 0, cz], [20, 6, d + 20]), P.shore("ShoreWest", [x0, 0, cz], [20, 6, d + 20])]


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
            obj("Islands", children=islands + shores(line + [finish])),
        ])
    return root, distance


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
    ramps = []
    for k in range(6):
        a = 2 * math.pi * k / 6
        x, z = 110 * math.sin(a), 110 * math.cos(a) + 60
        ramps.append(instance(P.RAMP, "Ramp%d" % k, position=[x, 1.2, z], rotation=[-10, math.degrees(a) + 180, 0]))
    islands = [P.island("Island%d" % k, [150 * math.sin(k * 1.3) + 20, 0, 150 * math.cos(k * 1.3) + 60],
                        rng.uniform(10, 20)) for k in range(7)]
    pts = [(-260, -200, 0), (260, 320, 0)]
    return obj("FreeRide", children=[obj("Pickups", children=kids), obj("Ramps", children=ramps),
                                     obj("Islands", children=islands + shores(pts, margin=20))])


def write_courses(calibrated=None):
    paths, distances = [], []
    for level in range(LEVELS):
        root, distance = checkpoint_level(level, (calibrated or {}).get(level))
        paths.append(write_template("prefabs/levels/checkpoint_%d.json" % level, root))
        distances.append(distance)
    write_template("prefabs/levels/freeride.json", free_ride())
    return paths, distances
