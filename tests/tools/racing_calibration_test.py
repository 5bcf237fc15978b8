#!/usr/bin/env python3
"""What tools/calibrate-racing and tools/calibrate-levels measured, held to the courses' bounds:
every racing level's nearest rival within 3 s of the autopilot at a quarter, half and three
quarters of the race, the first rival's time against the autopilot's falling from a few per cent
slower on level 0 to ahead on the last levels, and the autopilot's times within the bands the
courses are made for. Also calibrate-racing's contact reading on made-up standings."""
import json
import os
import sys
import types
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TOOLS = os.path.join(ROOT, "tools")
sys.path.insert(0, TOOLS)


def load(name):
    """A tool of tools/ (a script without the .py ending) as a module."""
    path = os.path.join(TOOLS, name)
    module = types.ModuleType(name.replace("-", "_"))
    module.__file__ = path
    with open(path) as f:
        exec(compile(f.read(), path, "exec"), module.__dict__)
    return module


CAL = load("calibrate-racing")
R = CAL.R
from wl_content import courses as C  # noqa: E402

# How far a measured time may stray from what the course was made for (a recalibration after a
# change to the physics moves them a little).
TIME_BAND = (0.8, 1.25)


class RacingCalibrationTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(R.RACING_TIMES) as f:
            cls.table = json.load(f)

    def test_every_level_was_raced_as_calibrated(self):
        for level in range(R.LEVELS):
            with self.subTest(level=level):
                check = self.table[str(level)].get("check")
                self.assertIsNotNone(check, "run tools/calibrate-racing")
                self.assertIsNotNone(check["autopilot"])
                self.assertNotIn(None, check["ratio"], "a rival did not finish")

    def test_the_nearest_rival_stays_in_contact(self):
        for level in range(R.LEVELS):
            with self.subTest(level=level):
                gaps = self.table[str(level)]["check"]["contact"]
                self.assertEqual(len(gaps), 3)
                self.assertNotIn(None, gaps)
                self.assertLessEqual(max(gaps), CAL.CONTACT)

    def test_the_first_rival_goes_from_a_little_slower_to_ahead(self):
        ratio = [self.table[str(level)]["check"]["ratio"][0] for level in range(R.LEVELS)]
        self.assertTrue(1.0 < ratio[0] < 1.08, ratio[0])
        middle = ratio[8:12]
        self.assertLess(max(abs(r - 1.0) for r in middle), 0.04, middle)
        self.assertLess(max(ratio[-3:]), 1.0, ratio[-3:])

    def test_races_last_about_a_minute_rising_to_two_and_a_half(self):
        lo, hi = TIME_BAND
        for level in range(R.LEVELS):
            with self.subTest(level=level):
                t = self.table[str(level)]["check"]["autopilot"]
                self.assertTrue(lo * R.target_seconds(level) <= t <= hi * R.target_seconds(level), t)

    def test_checkpoint_courses_last_half_a_minute_rising_to_a_minute_and_a_half(self):
        with open(os.path.join(TOOLS, "wl_content", "level_times.json")) as f:
            times = {int(k): v for k, v in json.load(f).items()}
        lo, hi = TIME_BAND
        for level in range(C.LEVELS):
            with self.subTest(level=level):
                self.assertTrue(lo * C.target_seconds(level) <= times[level] <= hi * C.target_seconds(level),
                                times[level])


class ContactTest(unittest.TestCase):
    def test_seconds_to_the_nearest_rival_at_each_part_of_the_race(self):
        # The player at 10 m/s over 1000 m; one rival at 9 m/s, another 20 s late at 12 m/s.
        def track(speed, late=0.0):
            return [(t * 0.5, max(0.0, (t * 0.5 - late) * speed)) for t in range(0, 400)]
        result = {"player": 100.0, "track": {"player": [(t, a) for t, a in track(10) if a <= 1000],
                                             "A": track(9), "B": track(12, 20)}}
        gaps = CAL.contact(result, ["A", "B"])
        # 250 m: me 25 s, A 27.8 s, B 40.8 s; 500 m: 50, 55.6, 61.7; 750 m: 75, 83.3, 82.5.
        for got, want in zip(gaps, (2.78, 5.56, 7.5)):
            self.assertAlmostEqual(got, want, places=1)

    def test_a_rival_that_never_gets_there_does_not_count(self):
        result = {"player": 50.0, "track": {"player": [(0.0, 0.0), (50.0, 500.0)], "A": [(0.0, 0.0), (50.0, 100.0)]}}
        self.assertEqual(CAL.contact(result, ["A"]), [None, None, None])


if __name__ == "__main__":
    unittest.main()
