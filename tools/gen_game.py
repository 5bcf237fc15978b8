#!/usr/bin/env python3
"""Writes the game scene, the course pieces, the twenty checkpoint levels, the free-ride course and
the 23 vehicle templates with their display models. Deterministic: the same input gives the same files.

  tools/gen_game.py                 # everything, level times from the course lengths
  tools/gen_game.py --times tools/wl_content/level_times.json   # level times from autopilot runs
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wl_content import courses, pieces, race_scene, vehicles  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--times", help="JSON of autopilot seconds per checkpoint level")
    args = ap.parse_args()
    calibrated = None
    if args.times:
        with open(args.times) as f:
            calibrated = {int(k): float(v) for k, v in json.load(f).items()}
    pieces.write_pieces()
    vehicle_paths, display_paths = vehicles.write_vehicles()
    level_paths, _ = courses.write_courses(calibrated)
    racing = ["prefabs/levels/racing_%d.json" % i for i in range(20)]
    race_scene.game_scene(vehicle_paths, display_paths, level_paths, racing)


if __name__ == "__main__":
    main()
