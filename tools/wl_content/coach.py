"""The coach: the autopilot's own run of each level replayed as a ghost of its own colour, labelled
"Coach", with a fading trail of its line on the water ahead of the bike. Its runs are recorded from
the built game by tools/record-coach into assets/data/coach.json (not a generator: it needs the game)."""
from . import vehicles as V
from . import water
from .scene import obj, comp, ref, call, write_template

COACH = "prefabs/race/coach.json"
COACH_MAT = "Lit/Transparent #ffc23c9c"  # warm gold, clearly not the grey best-run ghost
TRAIL_MARKS = 24  # points of the trail ahead of the bike, 0.25 s of the coach's run apart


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
    return [obj("CoachRace", components=[comp("CoachRace", coachPrefab=COACH, trail=ref("coachTrail"),
                                              marks=TRAIL_MARKS)],
                children=[dict(trail, id="coachTrail")])]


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
