"""The coach: the autopilot's own run of each level replayed as a ghost of its own colour, labelled
"Coach", with a fading trail of its line on the water ahead of the bike. Its runs are recorded from
the built game by tools/record-coach into assets/data/coach.json (not a generator: it needs the game).
Also the result panels' "where the time went" column with its practice buttons, the race screen's
practice labels, the gaps to the rivals at each quarter, and the Coach switch of the menus."""
from . import vehicles as V
from . import water
from .scene import obj, comp, ref, call, write_template

COACH = "prefabs/race/coach.json"
COACH_MAT = "Lit/Transparent #ffc23c9c"  # warm gold, clearly not the grey best-run ghost
TRAIL_MARKS = 24  # points of the trail ahead of the bike, 0.3 s of the coach's run apart


def coach_template():
    gold = "#ffffff"
    kids = V.ski_children(0, gold, gold, gold, gold, gold, 0, gold, gold, gold, gold, material=COACH_MAT,
                          rider_mats={"bodyMaterial": COACH_MAT, "skinMaterial": COACH_MAT}, animate=False,
                          ride_waves=False)
    kids.append(obj("CoachLabel", layer=water.GUIDES_LAYER, position=[0, 1.9, 0], components=[
        comp("TextMesh", text="Coach", fontSize=40, characterSize=0.16, billboard=True, color=[1, 0.8, 0.2, 1],
             outlineColor=[0.05, 0.1, 0.2, 0.9])]))
    return obj("Coach", components=[comp("GhostRider")], children=kids)


def coach_objects():
    write_template(COACH, coach_template())
    # The trail: a thin line on the water from the coach's pose at the bike's progress ahead,
    # fading out; on the guides layer, so the water does not mirror it.
    trail = obj("CoachTrail", layer=water.GUIDES_LAYER, active=False, components=[comp(
        "LineRenderer", startWidth=0.6, endWidth=0.3, startColor=[1, 0.85, 0.3, 0.75], endColor=[1, 0.85, 0.3, 0])])
    coach = obj("CoachRace", components=[comp("CoachRace", coachPrefab=COACH, trail=ref("coachTrail"),
                                              marks=TRAIL_MARKS)],
                children=[dict(trail, id="coachTrail")])
    return [time_lost_controller(), rival_gaps_controller(), practice_controller(), coach]


def coach_switch(id, fs=26, **r):
    """The Coach switch (the settings panel and the level screen): its tick shows the stored
    setting whenever it shows, and a press flips it."""
    from .widgets import button, box, label
    tick = box("Tick", (0.2, 0.9, 0.3, 1), [label("Text", "ON", 20, (0, 0, 0, 1))], active=False,
               amin=(1, 1), pos=(-18, -18), size=(44, 30), raycast=False)
    b = button("Coach", "Coach", [call(id, "CoachSwitch", "Toggle")], (0.3, 0.34, 0.4, 0.95), fs, id=id,
               children=[tick], **r)
    b["components"].append(comp("CoachSwitch", tick=ref(id + "/Tick")))
    return b


MAP_DOTS = 48  # gates the mini map can show (a racing level's chain is drawn once)


def _line(name, id, k, y):
    """A section line that is its own "Practise" button (TimeLost lets it be pressed where a
    practice is possible); the label is the line's text."""
    from .widgets import label, rect
    return obj(name, components=[rect((0.5, 0.5), (0.5, 0.5), (0, y), (320, 24)), comp("Image", color=[1, 1, 1, 0]),
                                 comp("Button", interactable=False,
                                      onClick=[call("timeLostCtl", "TimeLost", "Practise", k)])],
               children=[label("Label", "", 19, id=id, amin=(0, 0), amax=(1, 1), size=(0, 0))])


def practice_labels():
    """On the race screen: the mark of a practice run under the timer, and its end."""
    from .widgets import label, box
    return [label("PracticeMark", "Practice", 26, (1, 0.65, 0.2, 1), id="practiceMark", active=False,
                  amin=(0.5, 1), pos=(0, -160), size=(240, 36)),
            box("PracticeEnd", (0, 0, 0, 0.62), [label("Text", "", 32, (1, 0.85, 0.3, 1), id="practiceEnd",
                                                       amin=(0, 0), amax=(1, 1), size=(-24, 0))],
                id="practiceEndBox", active=False, amin=(0.5, 0.5), pos=(0, 120), size=(820, 60), raycast=False)]


def practice_controller():
    return obj("Practice", components=[comp("Practice", mark=ref("practiceMark"), notice=ref("practiceEnd"))])


def time_lost():
    """The complete panel's middle column: "Where the time went", a picture-free mini map of the
    course (a dot per gate, numbered marks on the sections that cost most) and the three sections
    lost most against the best run and against the coach. Filled by TimeLost at the finish."""
    from .widgets import box, label, rect
    col = dict(amin=(0.5, 0.5))
    dots = [box("Dot%d" % k, (0.85, 0.92, 1, 0.9), active=False, size=(7, 7), raycast=False) for k in range(MAP_DOTS)]
    marks = []
    for who, colour in (("Best", (0.95, 0.3, 0.25, 1)), ("Coach", (1, 0.75, 0.15, 1))):
        for k in range(3):
            marks.append(box("%s%d" % (who, k), colour, [label("N", str(k + 1), 14, (0, 0, 0, 1), amin=(0, 0),
                                                               amax=(1, 1), size=(0, 0))],
                             active=False, size=(18, 18), raycast=False))
    kids = [label("LostTitle", "Where the time went", 24, (1, 0.85, 0.2, 1), pos=(0, 160), size=(320, 34), **col),
            box("Map", (0.02, 0.06, 0.12, 0.9), dots + marks, id="lostMap", pos=(0, 60), size=(300, 150), raycast=False,
                **col),
            label("LostBestTitle", "Against your best", 20, (0.95, 0.5, 0.45, 1), pos=(0, -30), size=(320, 26), **col)]
    kids += [_line("LostBest%d" % k, "lostBest%d" % k, k, -54 - 23 * k) for k in range(3)]
    kids.append(label("LostCoachTitle", "Against the coach", 20, (1, 0.8, 0.3, 1), pos=(0, -128), size=(320, 26),
                      **col))
    kids += [_line("LostCoach%d" % k, "lostCoach%d" % k, 3 + k, -152 - 23 * k) for k in range(3)]
    return [obj("TimeLost", id="lostColumn", active=False, children=kids,
                components=[rect((0, 0), (1, 1), (0, 0), (0, 0))])]


def time_lost_controller():
    """Outside the panel, so it hears the race from the start."""
    return obj("TimeLost", id="timeLostCtl", components=[comp(
        "TimeLost", column=ref("lostColumn"), map=ref("lostMap"), bestLines=[ref("lostBest%d" % k) for k in range(3)],
        coachLines=[ref("lostCoach%d" % k) for k in range(3)])])


def rival_lines(panel, y):
    """Two lines on a result panel's right column: the gap to each rival at each quarter."""
    from .widgets import label
    caption = label("RivalGapCaption", "Against each rival at each quarter", 17, (0.7, 0.8, 0.95, 1),
                    id="%sRivalGapCaption" % panel, active=False, amin=(0.75, 0.5), pos=(0, y), size=(420, 22))
    return [caption] + [label("RivalGap%d" % k, "", 19, (0.85, 0.9, 1, 1), id="%sRivalGap%d" % (panel, k),
                              amin=(0.75, 0.5), pos=(0, y - 22 - 24 * k), size=(420, 24)) for k in range(2)]


def rival_gaps_controller():
    return obj("RivalGaps", components=[comp(
        "RivalGaps", captions=[ref("completeRivalGapCaption"), ref("failRivalGapCaption")],
        completeLines=[ref("completeRivalGap%d" % k) for k in range(2)],
        failLines=[ref("failRivalGap%d" % k) for k in range(2)])])
