"""The mode cards and the level tiles: each shows the picture of its course (rendered from the real
courses by tools/render-pictures, paths in course_pictures), the cards the mode's progress
("7 / 20") and the tiles a lock mark when locked or the best time when played. The mode and level
screens fill the texts and the tiles' pictures when they show.
"""
import math

from .scene import obj, comp
from .widgets import rect, label
from . import course_pictures as CP

LOCK_ICON = "ui/lock.png"
INK = (0.02, 0.06, 0.12, 0.72)  # the dark band under a card's or a tile's texts


def lock_icon(size=48):
    """RGBA bytes of a padlock: a gold body with a keyhole under a grey shackle."""
    px = []
    for yy in range(size):
        for xx in range(size):
            x, y = (xx + 0.5) / size, (yy + 0.5) / size
            c = None
            # The shackle: a ring's upper half above the body.
            r = math.hypot(x - 0.5, y - 0.42)
            if 0.16 < r < 0.25 and y < 0.46:
                c = (0.78, 0.8, 0.84)
            if 0.16 < x < 0.84 and 0.44 < y < 0.92:
                c = (1.0, 0.8, 0.25) if y < 0.62 else (0.9, 0.66, 0.15)
                if math.hypot(x - 0.5, y - 0.62) < 0.07 or (abs(x - 0.5) < 0.03 and 0.62 < y < 0.78):
                    c = (0.25, 0.16, 0.05)
            px += [0, 0, 0, 0] if c is None else [int(v * 255) for v in c] + [255]
    return px


def _picture(sprite, **r):
    return obj("Picture", components=[rect(**r), comp("Image", sprite=sprite, color=[1, 1, 1, 1], raycastTarget=False)])


def _band(name, children, **r):
    return obj(name, components=[rect(**r), comp("Image", color=list(INK), raycastTarget=False)], children=children)


def medal_band(count, **r):
    """The mode card's medal count on a dark band at its picture's bottom left (placed by the mode
    screen over the card, in the screen's own coordinates)."""
    return _band("MedalBand", [count], **r)


def mode_card(name, text, mode, onclick, color, **r):
    """A card of the mode screen: the course picture over the mode's name; the racing and checkpoint
    cards carry their progress at the picture's bottom right (the left stays free)."""
    kids = [_picture(CP.MODE_PICTURES[mode], amin=(0, 1), pos=(0, -8), size=(-16, 186), pivot=(0.5, 1)),
            label("Label", text, 34, amin=(0.5, 0), pos=(0, 36), size=(340, 56))]
    kids[0]["components"][0]["fields"]["anchorMax"] = [1, 1]
    if mode:
        kids.append(_band("ProgressBand", [label("Progress", "", 26, (1, 0.85, 0.2, 1), id="modeProgress%d" % mode,
                                                 amin=(0, 0), amax=(1, 1), size=(0, 0))],
                          amin=(1, 1), pos=(-64, -166), size=(110, 40)))
    return obj(name, components=[rect(**r), comp("Image", color=list(color)), comp("Button", onClick=onclick)],
               children=kids)


def level_tile(i, onclick, color, **r):
    """A tile of the level grid: the course picture filling it, the level's number at the top left,
    the best time on a band at the bottom (its right end left for a medal mark), and over them the
    lock overlay with its mark."""
    lock = obj("Lock", components=[rect((0, 0), (1, 1), (0, 0), (0, 0)), comp("Image", color=[0, 0, 0, 0.62],
                                                                               raycastTarget=False)], children=[
        obj("Mark", components=[rect(pos=(0, 10), size=(40, 40)), comp(
            "Image", sprite=LOCK_ICON, color=[1, 1, 1, 1], preserveAspect=True, raycastTarget=False)]),
        label("Text", "LOCKED", 16, (1, 0.8, 0.3, 1), amin=(0.5, 0), pos=(0, 14), size=(170, 24))])
    number = _band("Number", [label("Label", str(i + 1), 28, amin=(0, 0), amax=(1, 1), size=(0, 0))],
                   amin=(0, 1), pos=(26, -20), size=(48, 36))
    best = _band("BestBand", [label("Best", "", 20, (1, 0.85, 0.2, 1), amin=(0, 0.5), pos=(52, 0), size=(96, 26))],
                 amin=(0.5, 0), amax=(0.5, 0), pos=(0, 14), size=(180, 28))
    best["active"] = False
    return obj("Level%d" % i, components=[rect(**r), comp("Image", color=list(color)),
                                          comp("Button", onClick=onclick)],
               children=[_picture(CP.level_picture(1, i), amin=(0, 0), amax=(1, 1), size=(-6, -6)), number, best, lock])
