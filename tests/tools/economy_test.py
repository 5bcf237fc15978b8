#!/usr/bin/env python3
"""The economy's bounds on what tools/economy measured (tools/wl_content/economy.json: the levels
played in order by the autopilot) with the rewards and prices the committed assets carry; and the
figures' rules on a small made-up store, where each fault must be named."""
import json
import os
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from wl_content import economy as E  # noqa: E402


def fake_assets(folder, rewards, prices):
    """A level file per (mode, level) with its reward, and a menu scene with the prices."""
    os.makedirs(os.path.join(folder, "prefabs", "levels"))
    os.makedirs(os.path.join(folder, "scenes"))
    for (mode, level), reward in rewards.items():
        name = ("checkpoint_%d.json" if mode == E.CHECKPOINTS else "racing_%d.json") % level
        with open(os.path.join(folder, "prefabs", "levels", name), "w") as f:
            json.dump({"root": {"components": [{"type": "LevelInfo", "fields": {"levelReward": reward}}]}}, f)
    with open(os.path.join(folder, "scenes", "home.json"), "w") as f:
        json.dump({"objects": [{"name": "Menu", "children": [
            {"name": "Showroom", "components": [{"type": "VehicleSelection", "fields": {"prices": prices}}]}]}]}, f)


def run(mode, level, minutes, course, won=True):
    return {"mode": mode, "level": level, "seconds": minutes * 60 - E.MENU_SECONDS, "course": course, "won": won}


class CommittedEconomyTest(unittest.TestCase):
    def test_the_measured_run_meets_every_bound(self):
        with open(os.path.join(ROOT, "tools", "wl_content", "economy.json")) as f:
            runs = json.load(f)
        self.assertEqual([(r["mode"], r["level"]) for r in runs], E.ORDER, "run tools/economy again")
        fig = E.figures(runs)
        self.assertEqual(E.bounds(fig), [], E.report(fig))


class FiguresTest(unittest.TestCase):
    # (what differs from a sound store, the fault that must be named, or None)
    CASES = [
        ("sound", {}, None),
        ("a checkpoint level pays under half", {"cp1_reward": 0, "cp1_course": 100}, "under half"),
        ("racing pays under checkpoints", {"r0_reward": 1000}, "racing level 0"),
        ("the second bike too dear", {"prices": [0] + [400000] * 22}, "second bike"),
        ("every bike too cheap", {"prices": [0] + [1000] * 22}, "every bike takes"),
        ("videos too quick", {"prices": [0, 1000] + [2000] * 21, "all_hours": (0, 99)}, "with videos"),
    ]

    def figures(self, change):
        # Two levels of each mode, a minute each, paying 6000 a minute (more for racing).
        rewards = {(E.CHECKPOINTS, 0): 5000, (E.RACING, 0): 5500, (E.CHECKPOINTS, 1): change.get("cp1_reward", 5000),
                   (E.RACING, 1): 5500}
        rewards[(E.RACING, 0)] = change.get("r0_reward", rewards[(E.RACING, 0)])
        runs = [run(E.CHECKPOINTS, 0, 1.0, 1000), run(E.RACING, 0, 1.0, 1000),
                run(E.CHECKPOINTS, 1, 1.0, change.get("cp1_course", 1000)), run(E.RACING, 1, 1.0, 1000)]
        # 12 hours of play at about 6250 a minute own 4.5 M coins of bikes.
        prices = change.get("prices", [0, 30000] + [int(4.5e6 - 30000) // 21] * 21)
        with tempfile.TemporaryDirectory() as tmp:
            fake_assets(tmp, rewards, prices)
            return E.figures(runs, tmp)

    def test_each_fault_is_named_and_a_sound_store_passes(self):
        for name, change, fault in self.CASES:
            with self.subTest(name):
                saved = E.ALL_BIKES_HOURS
                E.ALL_BIKES_HOURS = change.get("all_hours", saved)
                try:
                    bad = E.bounds(self.figures(change))
                finally:
                    E.ALL_BIKES_HOURS = saved
                if fault is None:
                    self.assertEqual(bad, [])
                else:
                    self.assertTrue(any(fault in b for b in bad), bad)

    def test_bikes_are_owned_cheapest_first_replaying_the_levels(self):
        fig = self.figures({"prices": [0, 20000, 5000, 6000] + [0] * 19})
        # 6000 + 6500 a minute in turn: 5000 in the first minute, 11000 in the second, 31000 in the fifth.
        self.assertEqual([p for p, _ in fig["owned"]], [5000, 6000, 20000])
        self.assertAlmostEqual(fig["owned"][0][1], 1.0)
        self.assertAlmostEqual(fig["owned"][1][1], 2.0)
        self.assertAlmostEqual(fig["owned"][2][1], 5.0)


if __name__ == "__main__":
    unittest.main()
