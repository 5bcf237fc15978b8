"""The menus' course pictures: one of each level's course seen whole from above (the level tiles)
and one moment of each kind of course (the mode cards). tools/render-pictures draws them with a
built game from the real courses; the menus' generator names them by the paths here.
"""

LEVELS = 20
W, H = 320, 180  # 16:9, the tiles' and cards' shape

# The mode cards: free ride, checkpoint levels, racing levels, as a rider sees them (a moment of
# the autopilot's ride with the race's screen hidden).
MODE_PICTURES = ["ui/modes/mode%d.png" % m for m in range(3)]
_MODE_MOMENTS = [
    ({"Mode": 0}, 14.0),
    ({"Mode": 1, "CurrentLevel": 3, "LevelsUnlockedWaypoints": 3}, 12.0),
    ({"Mode": 2, "CurrentLevel": 2, "LevelsUnlockedRacing": 2}, 9.0),
]


def level_picture(mode, level):
    """The picture of a level of mode 1 (checkpoints) or 2 (racing)."""
    return "ui/levels/%s_%d.png" % ("checkpoint" if mode == 1 else "racing", level)


def all_pictures():
    return MODE_PICTURES + [level_picture(m, i) for m in (1, 2) for i in range(LEVELS)]


def shots():
    """(asset path, prefs, seconds into the run, extra script steps, (x, y, width) of the 16:9 part
    of a 1280x720 frame to keep) for every picture, mode cards first."""
    out = []
    for path, (prefs, seconds) in zip(MODE_PICTURES, _MODE_MOMENTS):
        out.append((path, prefs, seconds, [{"t": seconds - 0.2, "call": "CourseOverview.HideScreen"}], (0, 0, 1280)))
    for mode, unlocked in ((1, "LevelsUnlockedWaypoints"), (2, "LevelsUnlockedRacing")):
        for level in range(LEVELS):
            prefs = {"Mode": mode, "CurrentLevel": level, unlocked: level}
            # The course from above before the start, the race's screen hidden.
            steps = [{"t": 0.9, "call": "CourseOverview.Show"}]
            out.append((level_picture(mode, level), prefs, 1.4, steps, (0, 0, 1280)))
    return out
