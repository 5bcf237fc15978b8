#!/usr/bin/env python3
"""Draws the game's icon, a water bike on a wave in the menu's colours, at the launcher sizes:
icons/wakeline-<N>.png for N in 16, 32, 48, 64, 128, 256 (the install puts them under
share/icons/hicolor, the window uses the 64 one). One drawing at 768 pixels, box-filtered down to
each size (768 is a whole multiple of every size), written as plain RGBA PNGs with python3 alone.
Deterministic: the same source gives the same files. `--out DIR` writes into DIR instead of assets/."""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wl_content import png  # noqa: E402
from wl_content.art import mix, seg_dist  # noqa: E402

SIZES = (16, 32, 48, 64, 128, 256)
MASTER = 768

# The menu's colours (tools/gen_menus.py): panel navy, button blue, gold, white.
NAVY = (0.03, 0.12, 0.22)
BLUE = (0.1, 0.45, 0.85)
SKY = (0.35, 0.72, 0.98)
SEA = (0.04, 0.30, 0.58)
GOLD = (1.0, 0.85, 0.2)
RED = (0.75, 0.2, 0.2)
WHITE = (1.0, 1.0, 1.0)

# The bike in side view, facing right, in unit coordinates (y down).
DY = 0.05  # the hull sits in the crest
HULL = [(x, y + DY) for x, y in [(0.22, 0.60), (0.74, 0.60), (0.86, 0.53), (0.80, 0.50), (0.60, 0.50), (0.52, 0.44),
                                 (0.34, 0.44), (0.26, 0.50)]]
SEAT = [(x, y + DY) for x, y in [(0.33, 0.445), (0.52, 0.445), (0.49, 0.405), (0.36, 0.405)]]
STRIPE = [(x, y + DY) for x, y in [(0.30, 0.54), (0.78, 0.54), (0.74, 0.565), (0.27, 0.565)]]


def inside(poly, x, y):
    """Even-odd rule."""
    c = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            c = not c
        j = i
    return c


def wave(x):
    """The water line: a swell rising towards the bike."""
    return 0.66 + 0.035 * math.sin(2 * math.pi * (x * 1.6 + 0.15))


def colour(x, y):
    """The colour at a point of the unit square, or None outside the rounded tile."""
    r = 0.2
    qx = max(abs(x - 0.5) - (0.5 - r), 0.0)
    qy = max(abs(y - 0.5) - (0.5 - r), 0.0)
    if math.hypot(qx, qy) > r:
        return None
    c = mix(SKY, BLUE, min(1.0, y / 0.66))
    w = wave(x)
    if y > w:
        c = mix(SEA, NAVY, min(1.0, (y - w) / 0.3))
        # Foam on the crest and a second, thinner line below.
        if y < w + 0.025:
            c = WHITE
        elif abs(y - (wave(x + 0.3) + 0.13)) < 0.012 and 0.12 < x < 0.7:
            c = mix(c, WHITE, 0.6)
    # The wake: a spray fan thrown up behind the bike.
    d = math.hypot(x - 0.42, y - 1.08)
    if 0.45 < d < 0.50 and x < 0.25 and y < 0.70:
        c = WHITE
    elif 0.54 < d < 0.57 and x < 0.19 and y < 0.66:
        c = mix(c, WHITE, 0.75)
    # The rider: body, arm to the bars, head.
    y -= DY
    if seg_dist(x, y, 0.43, 0.41, 0.50, 0.26) < 0.042:
        c = RED
    if seg_dist(x, y, 0.50, 0.29, 0.64, 0.37) < 0.022 or seg_dist(x, y, 0.63, 0.37, 0.66, 0.48) < 0.02:
        c = NAVY
    if math.hypot(x - 0.52, y - 0.20) < 0.055:
        c = WHITE
    y += DY
    if inside(HULL, x, y):
        c = WHITE if inside(STRIPE, x, y) else GOLD
    if inside(SEAT, x, y):
        c = NAVY
    return c


def draw_master():
    """MASTER x MASTER premultiplied RGBA floats, row by row."""
    rows = []
    for j in range(MASTER):
        y = (j + 0.5) / MASTER
        row = []
        for i in range(MASTER):
            c = colour((i + 0.5) / MASTER, y)
            row.append((0.0, 0.0, 0.0, 0.0) if c is None else (c[0], c[1], c[2], 1.0))
        rows.append(row)
    return rows


def downsample(master, size):
    f = MASTER // size
    n = f * f
    out = bytearray()
    for j in range(size):
        for i in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for y in range(j * f, (j + 1) * f):
                row = master[y]
                for x in range(i * f, (i + 1) * f):
                    p = row[x]
                    acc[0] += p[0]
                    acc[1] += p[1]
                    acc[2] += p[2]
                    acc[3] += p[3]
            a = acc[3] / n
            if a <= 0:
                out += b"\0\0\0\0"
                continue
            # Colours were premultiplied by coverage; straight alpha for the file.
            out += bytes(min(255, int(round(acc[k] / acc[3] * 255))) for k in range(3))
            out.append(min(255, int(round(a * 255))))
    return bytes(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))
    args = ap.parse_args()
    folder = os.path.join(args.out, "icons")
    os.makedirs(folder, exist_ok=True)
    master = draw_master()
    for size in SIZES:
        with open(os.path.join(folder, "wakeline-%d.png" % size), "wb") as f:
            f.write(png.encode(size, size, downsample(master, size)))


if __name__ == "__main__":
    main()
