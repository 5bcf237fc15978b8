#!/usr/bin/env python3
"""Writes the translation table assets/data/LocalizationData.json from tools/wl_content/localization.py.
`--out DIR` writes into DIR instead of assets/."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wl_content import localization  # noqa: E402
from wl_content.scene import add_output_arg  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    add_output_arg(ap)
    localization.write_table(ap.parse_args().out)


if __name__ == "__main__":
    main()
