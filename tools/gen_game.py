#!/usr/bin/env python3
"""Writes the game scene, the course pieces, the twenty checkpoint levels, the free-ride course and
the 23 vehicle templates with their display models. Deterministic: the same input gives the same files.

  tools/gen_game.py                      # everything; level times from the autopilot runs in level_times.json
  tools/gen_game.py --times FILE         # level times from another file of autopilot seconds
  tools/gen_game.py --times-from-lengths # level times estimated from the course lengths instead
  tools/gen_game.py --out DIR            # write into DIR instead of assets/
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wl_content import courses, pieces, race_scene, vehicles, water  # noqa: E402
from wl_content.scene import add_output_arg, set_output  # noqa: E402

# The committed calibration: the committed levels carry the times derived from it.
LEVEL_TIMES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wl_content", "level_times.json")


def main():
    ap = argparse.ArgumentParser()
    times = ap.add_mutually_exclusive_group()
    times.add_argument("--times", default=LEVEL_TIMES, help="JSON of autopilot seconds per checkpoint level "
                       "(default: tools/wl_content/level_times.json)")
    times.add_argument("--times-from-lengths", action="store_true",
                       help="estimate the level times from the course lengths (for levels not yet calibrated)")
    add_output_arg(ap)
    args = ap.parse_args()
    set_output(args.out)
    calibrated = None
    if not args.times_from_lengths:
        with open(args.times) as f:
            calibrated = {int(k): float(v) for k, v in json.load(f).items()}
    water.write_materials()
    pieces.write_pieces()
    vehicle_paths, display_paths = vehicles.write_vehicles()
    level_paths, _ = courses.write_courses(calibrated)
    racing = ["prefabs/levels/racing_%d.json" % i for i in range(20)]
    race_scene.game_scene(vehicle_paths, display_paths, level_paths, racing)


if __name__ == "__main__":
    main()
