"""Pictures drawn by code: the game's logo (slanted stroke lettering in a gold gradient with a dark
outline over a breaking wave) and the coin icon (a gold coin with a rim and a star). Pure Python,
anti-aliased by coverage from distances, deterministic; the icon generator draws with its mix
and seg_dist too."""
import math

# Stroke letters on a unit box (x right, y up); each a list of polylines.
LETTERS = {
    "W": [[(0, 1), (0.22, 0), (0.5, 0.62), (0.78, 0), (1, 1)]],
    "A": [[(0, 0), (0.5, 1), (1, 0)], [(0.24, 0.36), (0.76, 0.36)]],
    "K": [[(0, 0), (0, 1)], [(0.95, 1), (0.02, 0.42)], [(0.32, 0.6), (1, 0)]],
    "E": [[(0.95, 1), (0, 1), (0, 0), (0.95, 0)], [(0, 0.5), (0.75, 0.5)]],
    "L": [[(0, 1), (0, 0), (0.92, 0)]],
    "I": [[(0.5, 0), (0.5, 1)]],
    "N": [[(0, 0), (0, 1), (1, 0), (1, 1)]],
}
WIDTHS = {"W": 1.25, "A": 0.95, "K": 0.8, "E": 0.72, "L": 0.7, "I": 0.18, "N": 0.85}


def seg_dist(px, py, ax, ay, bx, by):
    """Distance from a point to a segment."""
    dx, dy = bx - ax, by - ay
    L = dx * dx + dy * dy
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / L))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def mix(a, b, t):
    return [a[i] + (b[i] - a[i]) * t for i in range(len(a))]


def _over(dst, src, a):
    """src (rgb) over dst (rgba) with coverage a."""
    out_a = a + dst[3] * (1 - a)
    if out_a <= 0:
        return [0, 0, 0, 0]
    return [(src[i] * a + dst[i] * dst[3] * (1 - a)) / out_a for i in range(3)] + [out_a]


def logo(text="WAKELINE", w=900, h=260):
    """RGBA bytes of the logo, rows from the top."""
    slant = 0.22
    cap = h * 0.42          # letter height
    stroke = cap * 0.095    # half the stroke width
    outline = stroke + h * 0.022
    gap = cap * 0.2
    total = sum(WIDTHS[c] * cap for c in text) + gap * (len(text) - 1)
    x0 = (w - total - slant * cap) / 2
    base = h * 0.62         # baseline, from the top
    segs = []
    x = x0
    for c in text:
        cw = WIDTHS[c] * cap
        for line in LETTERS[c]:
            pts = [(x + px * cw + slant * py * cap, base - py * cap) for px, py in line]
            segs += list(zip(pts, pts[1:]))
        x += cw + gap
    # Bounding boxes so each pixel only measures the strokes near it.
    boxes = [(min(a[0], b[0]) - outline - 2, max(a[0], b[0]) + outline + 2, min(a[1], b[1]) - outline - 2,
              max(a[1], b[1]) + outline + 2, a, b) for a, b in segs]
    gold_top, gold_bottom = [1.0, 0.93, 0.45], [1.0, 0.55, 0.1]
    ink = [0.04, 0.12, 0.25]
    px = []
    for yy in range(h):
        y = yy + 0.5
        row = [b for b in boxes if b[2] <= y <= b[3]]
        for xx in range(w):
            x = xx + 0.5
            c = [0, 0, 0, 0]
            # The wave: a deep-blue crest sweeping under the letters, curling up at the right, with foam.
            u = x / w
            crest = h * (0.84 - 0.16 * math.sin(u * math.pi * 1.15 - 0.35) - 0.22 * max(0, u - 0.72) / 0.28)
            thick = h * 0.2 * math.sin(min(1, max(0, (u - 0.02) / 0.96)) * math.pi) ** 0.7
            if thick > h * 0.02:
                d_top = y - crest
                inside = min(d_top, crest + thick - y)
                a = max(0.0, min(1.0, inside + 0.5))
                if a > 0:
                    t = max(0.0, min(1.0, d_top / max(1.0, thick)))
                    c = _over(c, mix([0.2, 0.65, 0.95], [0.02, 0.25, 0.6], t), a)
                    foam = max(0.0, min(1.0, h * 0.025 - abs(d_top - h * 0.02) + 0.5)) * a
                    c = _over(c, [1, 1, 1], foam)
            d = min((seg_dist(x, y, b[4][0], b[4][1], b[5][0], b[5][1]) for b in row if b[0] <= x <= b[1]), default=1e9)
            if d < outline + 1:
                c = _over(c, ink, max(0.0, min(1.0, outline - d + 0.5)))
                a = max(0.0, min(1.0, stroke - d + 0.5))
                if a > 0:
                    t = max(0.0, min(1.0, (y - (base - cap - stroke)) / (cap + 2 * stroke)))
                    col = mix(gold_top, gold_bottom, t)
                    if y < base - cap * 0.62:  # a shine across the tops
                        col = mix(col, [1, 1, 0.9], 0.35)
                    c = _over(c, col, a)
            px += [int(round(max(0, min(1, v)) * 255)) for v in c]
    return px


def coin(size=64):
    """RGBA bytes of the coin icon."""
    R = size / 2
    px = []
    star = []
    for k in range(10):
        a = math.pi / 2 + k * math.pi / 5
        r = (0.42 if k % 2 == 0 else 0.18) * R
        star.append((R + r * math.cos(a), R - r * math.sin(a)))
    segs = list(zip(star, star[1:] + star[:1]))

    def in_star(x, y):
        inside = False
        for (ax, ay), (bx, by) in segs:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return inside
    for yy in range(size):
        for xx in range(size):
            x, y = xx + 0.5, yy + 0.5
            d = math.hypot(x - R, y - R)
            c = [0, 0, 0, 0]
            a = max(0.0, min(1.0, R - 0.5 - d + 0.5))
            if a > 0:
                # Lit from the top left: lighter there, deeper gold at the bottom right.
                t = max(0.0, min(1.0, 0.5 + ((x - R) + (y - R)) / (2.4 * R)))
                rim = mix([1.0, 0.86, 0.3], [0.72, 0.45, 0.02], t)
                c = _over(c, rim, a)
                face = max(0.0, min(1.0, R * 0.8 - d + 0.5))
                if face > 0:
                    c = _over(c, mix([1.0, 0.9, 0.4], [0.93, 0.66, 0.08], t), face)
                ring = max(0.0, min(1.0, 1.2 - abs(d - R * 0.8)))
                c = _over(c, [0.62, 0.38, 0.0], ring * 0.8)
                if in_star(x, y):
                    c = _over(c, mix([1.0, 0.98, 0.75], [0.8, 0.5, 0.02], 1 - t), 1.0)
            px += [int(round(max(0, min(1, v)) * 255)) for v in c]
    return px
