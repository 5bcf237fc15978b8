"""The rivals' difficulty and the drive assists on screen: the level screen's difficulty row (racing
levels), the settings' button to the assists panel and the panel itself, and in the game scene the
race screen's difficulty, the result panels' difficulty and assists, and their readout component.
The components are in src/game/ui/AssistSettings and src/game/race/hud/AssistsReadout."""
from .scene import obj, comp, ref, call
from . import widgets as W
from .widgets import rect, label, button

GREY = (0.3, 0.34, 0.4, 0.95)
GOLD = (1, 0.85, 0.2, 1)
NOTE = (0.85, 0.9, 1, 1)
PANEL = (0.03, 0.12, 0.22, 1)  # opaque: the settings panel stays open under it
DIFFICULTIES = ["Relaxed", "Easy", "Normal", "Hard", "Expert"]  # stored 0 .. 4; Normal is the default
AS = "AssistSettings"


def _tick(tick_id, active=False):
    return W.box("Tick", (0.2, 0.9, 0.3, 1), [label("Text", "ON", 18, (0, 0, 0, 1))], id=tick_id, active=active,
                 amin=(1, 1), pos=(-16, -14), size=(40, 26), raycast=False)


def _choice(name, text, onclick, x, y, tick_id, size=(140, 70), fs=24, **r):
    return button(name, text, onclick, GREY, fs, pos=(x, y), size=size, children=[_tick(tick_id)], **r)


def _difficulty_buttons(target, prefix, x0, y, **r):
    return [_choice(n, n, [call(target, "DifficultyRow", "SetDifficulty", k)], x0 + 150 * k, y, "%s%d" % (prefix, k),
                    **r) for k, n in enumerate(DIFFICULTIES)]


def level_difficulty():
    """Below the level grid, right of Back: shown only for racing levels."""
    at = dict(amin=(0.5, 0))
    row = obj("Row", id="levelDifficultyRow", active=False, components=[rect((0, 0), (1, 1), (0, 0), (0, 0))],
              children=[label("Caption", "Rivals", 26, GOLD, pos=(-300, 60), size=(130, 40), **at)] +
              _difficulty_buttons("levelDifficulty", "ldTick", -160, 60, **at) +
              [label("Note", "Rivals keep a fixed pace all race: no catch-up", 20, NOTE, pos=(140, 118),
                     size=(760, 28), **at)])
    return obj("Difficulty", id="levelDifficulty", components=[
        rect((0, 0), (1, 1), (0, 0), (0, 0)),
        comp("DifficultyRow", ticks=[ref("ldTick%d" % k) for k in range(5)], racingOnlyRow=ref("levelDifficultyRow"))],
        children=[row])


def settings_button():
    """The settings panel's way to the assists panel, in the window row's third column."""
    return button("Assists", "Assists", [call("assists", AS, "Open")], (0.1, 0.45, 0.85, 0.95), 28, pos=(260, -190),
                  size=(230, 86))


def _slider(name, id, y, op, lo, hi, start, shown):
    kids = [W.box("FillArea", (0, 0, 0, 0), [
                W.box("Fill", (0.2, 0.7, 1, 0.9), amin=(0, 0), amax=(1, 1), size=(0, 0), raycast=False)],
                amin=(0, 0), amax=(1, 1), size=(-24, 0), raycast=False),
            W.box("HandleArea", (0, 0, 0, 0), [
                W.box("Handle", (1, 1, 1, 1), amin=(1, 0.5), size=(24, 12), raycast=False)],
                amin=(0, 0), amax=(1, 1), size=(-24, 0), raycast=False),
            label("Value", "%d %%" % shown, 22, amin=(0.5, 0), amax=(0.85, 1), size=(0, 0))]
    return obj(name, id=id, components=[
        rect(pos=(-60, y), size=(480, 44)), comp("Image", color=[1, 1, 1, 0.15]),
        comp("Slider", fillRect=ref(id + "/FillArea/Fill"), handleRect=ref(id + "/HandleArea/Handle"), minValue=lo,
             maxValue=hi, wholeNumbers=True, value=start, onValueChanged=[call("assists", AS, op, float(start))])],
        children=kids)


def assists_panel():
    """Over the settings panel: the difficulty, auto-throttle, the steering assist (tenths), the game
    speed (twentieths, 70 to 100 %) and the one-button preset."""
    def caption(name, text, y):
        return label(name, text, 26, GOLD, pos=(-455, y), size=(260, 40))
    kids = [label("Title", "Difficulty and assists", 50, GOLD, amin=(0.5, 1), pos=(0, -60), size=(900, 76)),
            caption("RivalsTitle", "Rivals", 190)] + _difficulty_buttons("assists", "adTick", -230, 190) + [
            label("Note", "Rivals keep a fixed pace all race: no catch-up", 22, NOTE, pos=(70, 132), size=(900, 32)),
            caption("ThrottleTitle", "Auto-throttle", 60),
            _choice("ThrottleOn", "On", [call("assists", AS, "SetAutoThrottle", 1)], -185, 60, "atTick0",
                    size=(230, 76), fs=28),
            _choice("ThrottleOff", "Off", [call("assists", AS, "SetAutoThrottle", 0)], 65, 60, "atTick1",
                    size=(230, 76), fs=28),
            caption("SteeringTitle", "Steering assist", -40),
            _slider("Steering", "steeringAssist", -40, "OnSteeringChanged", 0, 10, 0, 0),
            caption("SpeedTitle", "Game speed", -130),
            _slider("Speed", "gameSpeed", -130, "OnGameSpeedChanged", 14, 20, 20, 100),
            button("OneButton", "One-button play", [call("assists", AS, "OneButton")], (0.16, 0.62, 0.3, 0.95), 28,
                   pos=(-60, -225), size=(480, 76)),
            label("OneButtonNote", "Steering assist 100 % and auto-throttle on: only nitro is yours (N)", 22, NOTE,
                  pos=(-60, -285), size=(900, 32)),
            button("Back", "Back", [call("assists", AS, "Back")], GREY, amin=(1, 0), pos=(-150, 60), size=(240, 72))]
    difficulty = comp("DifficultyRow", ticks=[ref("adTick%d" % k) for k in range(5)])
    return W.full("AssistsPanel", PANEL, kids, id="assists", raycast=True, extra=[difficulty, comp(
        AS, difficulty=ref("assists"), autoThrottleTicks=[ref("atTick0"), ref("atTick1")],
        steeringSlider=ref("steeringAssist"), steeringText=ref("steeringAssist/Value"), speedSlider=ref("gameSpeed"),
        speedText=ref("gameSpeed/Value"))])


# ---- The game scene ----------------------------------------------------------------------------

# The difficulty labels say the default as authored and ride on objects that only racing levels
# show (the standings, the place), so a race on the defaults writes no line it did not write before.
NORMAL = "Rivals: Normal"


def race_difficulty():
    """A child of the standings panel, just under it. Outlined, so it reads over bright water."""
    text = label("Difficulty", NORMAL, 22, id="raceDifficulty", amin=(0.5, 0), pos=(0, -18), size=(200, 30))
    text["components"].append(comp("Shadow", effectColor=[0.02, 0.06, 0.12, 0.95], effectDistance=[2, -2],
                                   outline=True))
    return text


def place_difficulty(prefix, below):
    """A child of a result panel's place label, `below` under its middle."""
    return label("Difficulty", NORMAL, 26, NOTE, id=prefix + "Difficulty", pos=(0, -below), size=(460, 38))


def result_assists(prefix, y):
    """The assists that were on, in the result panel's right column; empty when none was."""
    return [label("Assists", "", 18, (1, 0.8, 0.4, 1), id=prefix + "Assists", amin=(0.75, 0.5), pos=(0, y),
                  size=(560, 26))]


def assisted_best_mark():
    """Right of the complete panel's best time and its difference: shown when that best was set
    with an assist on."""
    return [label("AssistedBest", "(assisted)", 22, (1, 0.8, 0.4, 1), id="assistedBest", active=False,
                  amin=(0.75, 0.5), pos=(238, 100), size=(150, 44))]


def readout():
    return obj("AssistsReadout", components=[comp(
        "AssistsReadout", raceDifficultyText=ref("raceDifficulty"), completeDifficultyText=ref("completeDifficulty"),
        completeAssistsText=ref("completeAssists"), failDifficultyText=ref("failDifficulty"),
        failAssistsText=ref("failAssists"))])
