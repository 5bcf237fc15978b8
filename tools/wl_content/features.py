"""What a course meets on the water between its marks, shared by the checkpoint and racing levels:
islands the line bends round, narrow channels between two islands, rock arches over the line, ramps
on it, buoy slaloms, coin trails (on the line and out on a wider one) and pickups off to the side.
Everything is laid out along `line`, the polyline [(x, z)] a bike rides from mark to mark, and
checked against it: nothing solid within reach of the line, ramps rising the way bikes come, every
pickup within reach of the line."""
import math

from .scene import obj, comp, instance
from . import pieces as P
from . import dressing as D

CLEAR = 16.0        # nothing solid closer than this to the line (the gates are 10.8 m wide)
GATE_CLEAR = 28.0   # nor to a mark, so a bike lines up for it over open water
REACH = 14.0        # every pickup lies within this of the line: a flick of the bars takes it
RAMP_GATE_CLEAR = 30.0  # a ramp's take-off and landing stay clear of the marks
ARCH_HALF = 15.0    # an arch's pillars stand this far either side of the line
ARCH_HEIGHT = 13.0
COIN_GAP = 7.0      # metres between the coins of a trail


def seg_dist(p, a, b):
    """Distance from p to the segment a-b, on the water plane."""
    dx, dz = b[0] - a[0], b[1] - a[1]
    L2 = dx * dx + dz * dz
    t = 0.0 if L2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dz) / L2))
    return math.hypot(p[0] - a[0] - dx * t, p[1] - a[1] - dz * t)


def line_dist(p, line):
    return min(seg_dist(p, a, b) for a, b in zip(line, line[1:]))


class Course:
    """What one course's line gets, gathered and checked as it is placed."""

    def __init__(self, line, marks, rng, tag, also=()):
        self.line, self.marks, self.rng, self.tag = list(line), list(marks), rng, tag
        self.also = list(also)  # (polyline, clearance): other lines solids keep clear of (the rivals')
        self.islands, self.solids, self.ramps, self.pickups, self.props = [], [], [], [], []
        self.ramp_approach = {}  # ramp name -> the point bikes come at it from
        self.arch_half = ARCH_HALF
        # Off-line pickups in turn; a racing level leaves out the crates and barrels, which would
        # stand as walls on the rivals' lines.
        self.kinds = ("gift", "chest", "ball", "crate")
        self.barrels_on = True
        self.coins = 0

    # Solids: (x, z, radius) a bike must not meet; kept clear of the line and the marks.
    def fits(self, x, z, r, clear=CLEAR):
        if line_dist((x, z), self.line) < r + clear:
            return False
        if any(line_dist((x, z), other) < r + c - (CLEAR - clear) for other, c in self.also):
            return False
        if any(math.hypot(x - mx, z - mz) < r + GATE_CLEAR for mx, mz in self.marks):
            return False
        return all(math.hypot(x - sx, z - sz) > r + sr + 6 for sx, sz, sr, _ in self.solids)

    def island(self, x, z, r, clear=CLEAR):
        if not self.fits(x, z, r, clear):
            return False
        self.solids.append((x, z, r, clear))
        self.islands.append(P.island("Island%d" % len(self.islands), [x, 0, z], r,
                                     height=self.rng.uniform(2.5, 5.5), seed=self.tag * 100 + len(self.islands)))
        return True

    def coin(self, x, z):
        self.pickups.append(instance(P.COIN, "Coin%d" % self.coins, position=[x, 0, z]))
        self.coins += 1

    def pickup(self, kind, x, z, yaw):
        n = len(self.pickups)
        if kind == "gift":
            self.pickups.append(instance(P.GIFT, "Gift%d" % n, position=[x, 0, z]))
        elif kind == "chest":
            self.pickups.append(instance(P.CHEST, "Chest%d" % n, position=[x, 0, z], rotation=[0, yaw, 0]))
        elif kind == "ball":
            self.pickups.append(instance(P.BALL, "Football%d" % n, position=[x, 1.0, z]))
        else:
            self.pickups.append(instance(P.PROP, "Crate%d" % n, position=[x, 0.7, z], rotation=[0, yaw + 20, 0]))

    def barrels(self, x, z):
        for j in range(3):
            self.props.append(instance(D.BARREL, "Barrel%d" % len(self.props),
                                       position=[x + self.rng.uniform(-2, 2), 0.2, z + self.rng.uniform(-2, 2)],
                                       rotation=[0, self.rng.uniform(0, 360), 0]))

    # ---- Features on a segment a -> b (s0 .. s1 the free stretch, in metres from a) --------------

    def dress_segment(self, k, a, b, kind, take_off=RAMP_GATE_CLEAR + 10):
        seg = math.dist(a, b)
        tx, tz = (b[0] - a[0]) / seg, (b[1] - a[1]) / seg
        nx, nz = tz, -tx  # to the right of the line
        yaw = math.degrees(math.atan2(tx, tz))

        def at(s, lateral=0.0):
            return a[0] + tx * s + nx * lateral, a[1] + tz * s + nz * lateral
        # The wide side: away from the hurdle the touch controls float beside every other leg.
        side = -(1 if (k // 2) % 2 else -1) if k % 2 else (1 if (k // 2) % 2 else -1)
        mid = seg / 2
        if kind == "channel" and seg > 70:
            # Two islands pinch the water to a channel either side of the line.
            for sgn in (-1, 1):
                r = self.rng.uniform(11, 17)
                any(self.island(*at(mid, sgn * (CLEAR + r + extra)), r) for extra in (1, 5, 9, 13))
        elif kind == "arch" and seg > 76:
            s = mid + 12  # clear of the touch controls' hurdles at the middle of a leg
            half = self.arch_half
            if all(self.fits(*at(s, sgn * half), 2.5, clear=half - 4) for sgn in (-1, 1)):
                self.props.append(rock_arch("Arch%d" % k, *at(s), yaw, half))
                for sgn in (-1, 1):
                    self.solids.append((*at(s, sgn * half), 2.5, half - 4))
        elif kind == "ramp" and seg > 120:
            # Take-off well after the mark, so the bike comes at it straight; 70 m on to land.
            s = take_off
            x, z = at(s)
            position, rotation = P.ramp_pose(x, z, *a)
            name = "Ramp%d" % len(self.ramps)
            self.ramps.append(instance(P.RAMP, name, position=position, rotation=rotation))
            self.ramp_approach[name] = a
            # A trail over the landing rewards the straight take-off.
            for j in range(3):
                if s + 40 + j * COIN_GAP < seg - 10:
                    self.coin(*at(s + 40 + j * COIN_GAP))
            return
        elif kind == "slalom" and seg > 64:
            # Buoys staggered either side of the line: weave through them, or ride the line.
            parts = []
            n = int((seg - 2 * GATE_CLEAR) / 14)
            for j in range(n):
                px, pz = at(GATE_CLEAR + j * 14, (4.5 if j % 2 else -4.5))
                parts += D.buoy(px, pz, D.BUOY_YELLOW, tall=1.2)
            if parts:
                self.props.append(D.scenery("Slalom%d" % k, parts, layer=D.PROPS_LAYER))
        # The line's coins: a short trail on it...
        for j in range(3):
            self.coin(*at(mid - COIN_GAP + j * COIN_GAP))
        # ... and a richer one out on the wide side, worth a longer line.
        if seg > 60 and kind != "channel":
            for j in range(4):
                bow = math.sin(math.pi * (j + 0.5) / 4)
                self.coin(*at(seg * 0.25 + j * COIN_GAP, side * (4 + 8 * bow)))
            gx, gz = at(seg * 0.25 + 4 * COIN_GAP + 6, side * 9)
            self.pickup(self.kinds[k % len(self.kinds)], gx, gz, yaw)
        if self.barrels_on and k % 3 == 1 and seg > 80:
            self.barrels(*at(seg * 0.7, -side * 10))

    def weave_islands(self, count, near=(CLEAR + 2, CLEAR + 30), size=(9, 20)):
        """Islands close by the line on either side, so it threads between them."""
        placed, tries = 0, 0
        while placed < count and tries < count * 40:
            tries += 1
            i = self.rng.randrange(len(self.line) - 1)
            a, b = self.line[i], self.line[i + 1]
            seg = math.dist(a, b)
            if seg < 1:
                continue
            f = self.rng.uniform(0.2, 0.8)
            r = self.rng.uniform(*size)
            off = (self.rng.uniform(*near) + r) * (1 if self.rng.random() < 0.5 else -1)
            tx, tz = (b[0] - a[0]) / seg, (b[1] - a[1]) / seg
            if self.island(a[0] + tx * seg * f + tz * off, a[1] + tz * seg * f - tx * off, r):
                placed += 1

    def check(self):
        """Raises when something on the course would spoil a race: a solid on the line or at a mark,
        a ramp facing away from its approach, a pickup out of reach of the line."""
        for x, z, r, clear in self.solids:
            d = line_dist((x, z), self.line) - r
            if d < clear - 1e-6:
                raise SystemExit("course %d: a solid at (%.0f, %.0f) stands %.1f m from the line" % (self.tag, x, z, d))
            if any(math.hypot(x - mx, z - mz) < r + GATE_CLEAR - 1e-6 for mx, mz in self.marks):
                raise SystemExit("course %d: a solid at (%.0f, %.0f) blocks a mark" % (self.tag, x, z))
            for other, c in self.also:
                if line_dist((x, z), other) - r < c - (CLEAR - clear) - 1e-6:
                    raise SystemExit("course %d: a solid at (%.0f, %.0f) is on a rival's line" % (self.tag, x, z))
        P.check_ramps(self.ramps, lambda x, z: nearest_approach(self, x, z))
        for r in self.ramps:
            x, _, z = r["position"]
            if any(math.hypot(x - mx, z - mz) < RAMP_GATE_CLEAR for mx, mz in self.marks):
                raise SystemExit("course %d: %s stands on a mark" % (self.tag, r["name"]))
        for p in self.pickups:
            x, _, z = p["position"]
            if line_dist((x, z), self.line) > REACH:
                raise SystemExit("course %d: %s is out of reach of the line" % (self.tag, p["name"]))


def nearest_approach(course, x, z):
    for r in course.ramps:
        if abs(r["position"][0] - x) < 1e-6 and abs(r["position"][2] - z) < 1e-6:
            return course.ramp_approach[r["name"]]
    raise SystemExit("course %d: a ramp without an approach" % course.tag)


def rock_arch(name, x, z, yaw, half=ARCH_HALF):
    """A rock arch standing across the line: two pillars (solid) and a span well over a jump."""
    parts = []
    for side in (-1, 1):
        for k in range(4):
            parts += D.rock(side * half + (k % 2) * 0.6 - 0.3, k * 3.2, 0, 5.5 - k * 0.4,
                            D.DARK_ROCK if (k + side) % 2 else D.ROCK, squash=0.9, yaw=k * 47)
    parts.append(D.part("box", [0, ARCH_HEIGHT + 1.5, 0], [2 * half + 6, 3.2, 5.5], D.ROCK))
    parts += D.rock(0, ARCH_HEIGHT + 3, 0, 5, D.DARK_ROCK, squash=0.5, yaw=20)
    cols = [obj("Pillar%d" % (0 if side < 0 else 1), position=[side * half, 6, 0],
                components=[comp("BoxCollider", size=[4.5, 14, 4.5])]) for side in (-1, 1)]
    return obj(name, position=[x, 0, z], rotation=[0, yaw, 0],
               children=[D.scenery("Look", parts)] + cols)
