"""The settings screen's seeing choices: the text size and the race screen's palette, one button
each in the panel's right column; a press steps to the next choice and the button names it."""
from .scene import call, comp
from .widgets import button

GREY = (0.3, 0.34, 0.4, 0.95)


def settings_buttons():
    # The labels are written by Settings from the stored choices, so they start empty.
    return [button("TextSize", "", [call("settingsCtl", "Settings", "CycleTextSize")], GREY, 24, id="textSize",
                   pos=(495, -95), size=(230, 76)),
            button("Palette", "", [call("settingsCtl", "Settings", "CyclePalette")], GREY, 24, id="palette",
                   pos=(495, -190), size=(230, 76))]


# The race screen's readouts that grow and shrink with the text size, each from its own corner or
# edge (the missed-gate notice in the middle and the touch controls keep their size).
RACE_READOUTS = ("TimerBox", "CoinBox", "NitroLabel", "NitroBack", "SpeedBox", "ProgressBox", "PositionPanel",
                 "PauseButton", "ResetButton", "SplitNotice")


def scale_with_text(objects, names):
    for o in objects:
        if o.get("name") in names:
            o["components"].append(comp("ScaleWithText"))
