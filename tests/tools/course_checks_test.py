#!/usr/bin/env python3
"""The course generators' checks on a small made-up course: each fault a course can have (a solid
on the line, at a mark or on a rival's line, a ramp facing away from its approach or standing on a
mark, a pickup out of reach of the line) stops the generator naming it, and a sound course passes.
Also the committed courses' lengths against the bands they are made for."""
import json
import math
import os
import random
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from wl_content import courses as C, features as F, pieces as P  # noqa: E402
import gen_racing_levels as R  # noqa: E402

# An L of two legs: 200 m north, then 200 m east; the marks at the corner and the end.
LINE = [(0.0, 0.0), (0.0, 200.0), (200.0, 200.0)]
RIVAL = [(-30.0, 0.0), (-30.0, 230.0), (200.0, 230.0)]


def course():
    return F.Course(LINE, LINE[1:], random.Random(1), 0, also=[(RIVAL, 20.0)])


def solid(x, z, r=10.0, clear=F.CLEAR):
    def add(c):
        c.solids.append((x, z, r, clear))
    return add


def ramp(x, z, toward, name="Ramp0"):
    def add(c):
        position, rotation = P.ramp_pose(x, z, *toward)
        c.ramps.append({"name": name, "position": position, "rotation": rotation})
        c.ramp_approach[name] = LINE[0] if z < 200 else LINE[1]
    return add


def pickup(x, z):
    def add(c):
        c.coin(x, z)
    return add


# (what the course gets, the words the failure names, or None for a sound course)
CASES = [
    ("an island beside the line", [solid(40.0, 100.0)], None),
    ("an island on the line", [solid(5.0, 100.0)], "from the line"),
    ("an island by a mark, clear of both legs", [solid(-20.0, 220.0)], "blocks a mark"),
    ("an island on a rival's line", [solid(60.0, 245.0, 5.0)], "rival's line"),
    ("an arch's pillar inside its own clearance", [solid(14.0, 100.0, 2.5, clear=11.0)], None),
    ("a ramp rising along the leg", [ramp(0.0, 80.0, (0.0, 0.0))], None),
    ("a ramp turned against the leg", [ramp(0.0, 80.0, (0.0, 200.0))], "rises"),
    ("a ramp at a mark", [ramp(0.0, 185.0, (0.0, 0.0))], "stands on a mark"),
    ("a coin on the line", [pickup(3.0, 60.0)], None),
    ("a coin out of reach", [pickup(30.0, 60.0)], "out of reach"),
]


class CourseChecksTest(unittest.TestCase):
    def test_each_fault_stops_the_generator_and_a_sound_course_passes(self):
        for name, adds, fault in CASES:
            with self.subTest(name):
                c = course()
                for add in adds:
                    add(c)
                if fault is None:
                    c.check()
                else:
                    with self.assertRaises(SystemExit) as e:
                        c.check()
                    self.assertIn(fault, str(e.exception))

    def test_placing_keeps_clear_of_what_the_check_refuses(self):
        c = course()
        for k, (a, b) in enumerate(zip(LINE, LINE[1:])):
            for kind in ("channel", "arch", "ramp", "slalom", "coins"):
                c.dress_segment(k, a, b, kind)
        c.weave_islands(12)
        self.assertTrue(c.islands and c.ramps and c.pickups)
        c.check()  # nothing it placed itself is refused

    def test_committed_courses_are_as_long_as_their_times_ask(self):
        lo, hi = C.LENGTH_BAND
        for level in range(C.LEVELS):
            with self.subTest(checkpoint=level):
                line, finish = C.course_line(level, random.Random(1000 + level))
                self.assertTrue(lo <= C.length_of(line + [finish]) / C.target_length(level) <= hi)
        lo, hi = R.LENGTH_BAND
        for level in range(R.LEVELS):
            with self.subTest(racing=level):
                with open(os.path.join(ROOT, "assets", "prefabs", "levels", "racing_%d.json" % level)) as f:
                    root = json.load(f)["root"]
                group = next(c for c in root["children"] if c["name"] == "CheckPointsForPosition")
                pts = [(c["position"][0], c["position"][2]) for c in group["children"]]
                metres = sum(math.dist(a, b) for a, b in zip(pts, pts[1:]))
                want = R.target_seconds(level) * R.RACE_PACE
                self.assertTrue(lo * 0.9 <= metres / want <= hi, metres / want)


if __name__ == "__main__":
    unittest.main()
