"""The settings screen's seeing choices: the text size and the race screen's palette, one button
each in the panel's right column; a press steps to the next choice and the button names it."""
from .scene import call
from .widgets import button

GREY = (0.3, 0.34, 0.4, 0.95)


def settings_buttons():
    # The labels are written by Settings from the stored choices, so they start empty.
    return [button("TextSize", "", [call("settingsCtl", "Settings", "CycleTextSize")], GREY, 24, id="textSize",
                   pos=(495, -95), size=(230, 76)),
            button("Palette", "", [call("settingsCtl", "Settings", "CyclePalette")], GREY, 24, id="palette",
                   pos=(495, -190), size=(230, 76))]
