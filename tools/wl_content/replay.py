"""The replay theatre of the game scene: the recorder, the theatre with its controls (the timeline
with gate marks, play, frame and gate steps, speed, camera, photo, close), the "Replay" button of
each result panel, and photo mode (its bar, its look's tint and the pause panel's "Photo" button).
install() adds all of it to the scene's objects, canvas and panels."""
import functools

from .scene import obj, comp, ref, call
from . import widgets as W
from .widgets import rect, label, box

TH = "ReplayTheatre"
PM = "PhotoMode"
MARKS = 24  # gate marks on the timeline; a longer course marks its first ones

button = functools.partial(W.button, fs=24)
DARK = (0.05, 0.1, 0.16, 0.9)


def timeline():
    """A slider along the strip's top; the gate marks stand on it, under the handle."""
    marks = [box("Mark%d" % k, (1, 0.85, 0.2, 0.95), id="theatreMark%d" % k, active=False, raycast=False,
                 amin=(0, 0), amax=(0, 1), size=(4, 0)) for k in range(MARKS)]
    return obj("Timeline", id="theatreTimeline", components=[
        rect(amin=(0.5, 1), pos=(0, -24), size=(1140, 26)), comp("Image", color=[1, 1, 1, 0.18]),
        comp("Slider", fillRect=ref("theatreTimeline/FillArea/Fill"),
             handleRect=ref("theatreTimeline/HandleArea/Handle"), value=0.0,
             onValueChanged=[call("theatre", TH, "Scrub", 0.0)])], children=[
        box("FillArea", (0, 0, 0, 0), [box("Fill", (0.2, 0.7, 1, 0.8), amin=(0, 0), amax=(1, 1), size=(0, 0),
                                           raycast=False)],
            amin=(0, 0), amax=(1, 1), size=(0, 0), raycast=False),
        box("Marks", (0, 0, 0, 0), marks, amin=(0, 0), amax=(1, 1), size=(0, 0), raycast=False),
        box("HandleArea", (0, 0, 0, 0), [box("Handle", (1, 1, 1, 1), amin=(1, 0.5), size=(10, 34), raycast=False)],
            amin=(0, 0), amax=(1, 1), size=(0, 0), raycast=False)])


def theatre_panel():
    def b(name, text, op, x, w=84, **kw):
        return button(name, text, [call("theatre", TH, op)], amin=(0.5, 0), pos=(x, 38), size=(w, 54), **kw)
    strip = box("Controls", DARK, [
        timeline(),
        label("Time", "", 24, id="theatreTime", amin=(0, 0), pos=(95, 38), size=(170, 40)),
        b("PreviousGate", "|<<", "PreviousGate", -345, w=76),
        b("StepBack", "<|", "StepBack", -265, w=76),
        b("Play", "II", "TogglePlay", -185, w=76, id="theatrePlay"),
        b("StepForward", "|>", "StepForward", -105, w=76),
        b("NextGate", ">>|", "NextGate", -25, w=76),
        b("Slower", "-", "Slower", 50, w=50),
        label("Speed", "", 24, id="theatreSpeed", amin=(0.5, 0), pos=(105, 38), size=(60, 40)),
        b("Faster", "+", "Faster", 160, w=50),
        b("Camera", "Camera", "NextCamera", 255, w=120),
        button("Photo", "Photo", [call("photo", PM, "Open")], amin=(0.5, 0), pos=(380, 38), size=(110, 54)),
        b("Close", "Close", "Close", 505, w=120, color=(0.5, 0.5, 0.5, 0.95))],
        amin=(0.5, 0), pos=(0, 62), size=(1220, 112))
    top = box("Heading", DARK, [label("Camera", "", 24, id="theatreCamera", amin=(0, 0), amax=(1, 1), size=(0, 0))],
              amin=(0.5, 1), pos=(0, -30), size=(360, 44), raycast=False)
    return W.full("ReplayTheatre", (0, 0, 0, 0), [strip, top], "theatrePanel", raycast=False)


def photo_panel():
    """Photo mode's hints and buttons along the top, and the notice of where the picture went; all of
    it leaves the picture. The look's tint covers the screen under them and stays in it."""
    def b(name, text, op, x, w):
        return button(name, text, [call("photo", PM, op)], amin=(0.5, 1), pos=(x, -88), size=(w, 52))
    bar = box("Bar", DARK, [
        label("Hint", "WASD move, R/F up and down, IJKL turn, Z/X zoom, G look, P save", 20, amin=(0.5, 1),
              pos=(0, -22), size=(1100, 34)),
        b("Wider", "-", "Wider", -330, 60), b("Narrower", "+", "Narrower", -255, 60),
        b("Look", "Look", "NextLook", -140, 130), b("Save", "Save picture", "TakePicture", 50, 210),
        b("Back", "Back", "Close", 240, 130, )],
        amin=(0.5, 1), pos=(0, -60), size=(1160, 118))
    notice = label("Notice", "", 22, (1, 0.9, 0.4, 1), id="photoNotice", amin=(0.5, 0), pos=(0, 40), size=(1200, 36))
    return W.full("PhotoMode", (0, 0, 0, 0), [bar, notice], "photoPanel", raycast=False)


def look_overlay():
    return box("PhotoLook", (0, 0, 0, 0), id="photoLook", active=False, raycast=False, amin=(0, 0), amax=(1, 1),
               size=(0, 0))


def replay_button():
    """Bottom right of a result panel, above its row of buttons."""
    return button("Replay", "Replay", [call("theatre", TH, "Open")], amin=(1, 0), pos=(-180, 100), size=(200, 64))


def install(canvas, panels, hide):
    """Adds the theatre's panel to the canvas, a "Replay" button to the complete and fail panels, and
    returns the recorder's and the theatre's objects. hide: the ids the theatre hides while open."""
    # The look's tint first: drawn under the theatre's and photo mode's controls.
    canvas["children"] += [look_overlay(), theatre_panel(), photo_panel()]
    for p in panels:
        if p.get("id") in ("complete", "fail"):
            p["children"].append(replay_button())
        if p.get("id") == "pause":
            p["children"].append(button("Photo", "Photo", [call("photo", PM, "Open")], pos=(0, -210), size=(300, 70)))
    return [obj("ReplayRecorder", id="replayRecorder", components=[comp("ReplayRecorder")]),
            obj("ReplayTheatre", id="theatre", components=[comp(
                TH, panel=ref("theatrePanel"), recorder=ref("replayRecorder"), timeline=ref("theatreTimeline"),
                timeText=ref("theatreTime"), speedText=ref("theatreSpeed"), cameraText=ref("theatreCamera"),
                playText=ref("theatrePlay/Label"), marks=[ref("theatreMark%d" % k) for k in range(MARKS)],
                hideWhileOpen=[ref(h) for h in hide])]),
            obj("PhotoMode", id="photo", components=[comp(
                PM, panel=ref("photoPanel"), noticeText=ref("photoNotice"), lookOverlay=ref("photoLook"),
                hideWhileOpen=[ref(h) for h in hide + ["pause", "theatrePanel"]])])]


def level_screen_button():
    """The level screen's "Replay" of the stored best (bottom right, across from Back), with the level
    it plays above it; shown only when there is one."""
    btn = button("Replay", "Replay", [call("bestReplay", "BestReplayButton", "WatchBest")], (0.3, 0.3, 0.35, 0.95),
                 id="bestReplayButton", amin=(1, 0), pos=(-130, 60), size=(200, 80))
    btn["children"].append(label("Level", "", 22, id="bestReplayLevel", amin=(0.5, 1), pos=(0, 20), size=(200, 30)))
    return obj("BestReplay", id="bestReplay", components=[
        rect((0, 0), (1, 1), (0, 0), (0, 0)),
        comp("BestReplayButton", button=ref("bestReplayButton"), levelText=ref("bestReplayLevel"))], children=[btn])
