"""The Controls screen, opened from the settings panel: every driving action with its two keys and its
pad input (a press on one waits for the new key or pad input), the steering feel, the rumble, hold or
toggle for nitro and the handbrake, reduced camera motion, and "Reset to defaults". The component
`ControlsScreen` (src/game/ui/ControlsScreen.cpp) fills the labels; the actions' order is `Action`'s
in src/platform/input/Bindings.h."""
from .scene import obj, comp, ref, call
from .widgets import rect, label, box, button

GOLD = (1, 0.85, 0.2, 1)
GREY = (0.3, 0.34, 0.4, 0.95)
SLOT = (0.18, 0.3, 0.45, 0.95)
PANEL = (0.03, 0.12, 0.22, 1)  # opaque: the settings panel stays open beneath
CTL = "controls"
COMPONENT = "ControlsScreen"

# The actions in Action's order, with the name the screen shows.
ACTIONS = ["Throttle", "Brake / reverse", "Steer left", "Steer right", "Handbrake", "Nitro", "Reset", "Pause",
           "Camera"]
ROW_Y = [180 - 46 * i for i in range(len(ACTIONS))]


def _call(method, arg=None):
    return [call(CTL, COMPONENT, method, arg)]


def _bindings():
    kids = [label("Key1Head", "Key 1", 22, GOLD, pos=(-300, 226), size=(160, 34)),
            label("Key2Head", "Key 2", 22, GOLD, pos=(-130, 226), size=(160, 34)),
            label("PadHead", "Pad", 22, GOLD, pos=(40, 226), size=(160, 34))]
    for i, (name, y) in enumerate(zip(ACTIONS, ROW_Y)):
        row = [label("Name", name, 22, pos=(-510, 0), size=(220, 40))]
        for slot, x in enumerate((-300, -130)):
            key = button("Key%d" % (slot + 1), "", _call("RebindKey", 2 * i + slot), SLOT, 22, id="ctlKey%d_%d" % (i, slot),
                         pos=(x, 0), size=(160, 40))
            if i == 0 and slot == 0:
                key["components"].append(comp("DefaultSelection"))  # the frame starts on the first binding
            row.append(key)
        row.append(button("Pad", "", _call("RebindPad", i), SLOT, 22, id="ctlPad%d" % i, pos=(40, 0), size=(160, 40)))
        kids.append(obj("Action%d" % i, components=[rect(pos=(0, y), size=(0, 0))], children=row))
    return kids


def _slider(name, id, y, op, lo, hi):
    kids = [box("FillArea", (0, 0, 0, 0), [
                box("Fill", (0.2, 0.7, 1, 0.9), amin=(0, 0), amax=(1, 1), size=(0, 0), raycast=False)],
                amin=(0, 0), amax=(1, 1), size=(-18, 0), raycast=False),
            box("HandleArea", (0, 0, 0, 0), [
                # Barely taller than the track: the rows sit close.
                box("Handle", (1, 1, 1, 1), amin=(1, 0.5), size=(18, 2), raycast=False)],
                amin=(0, 0), amax=(1, 1), size=(-18, 0), raycast=False)]
    return obj(name, id=id, components=[
        rect(pos=(565, y), size=(130, 40)), comp("Image", color=[1, 1, 1, 0.15]),
        comp("Slider", fillRect=ref(id + "/FillArea/Fill"), handleRect=ref(id + "/HandleArea/Handle"), minValue=lo,
             maxValue=hi, value=float(hi), onValueChanged=[call(CTL, COMPONENT, op, 1.0)])], children=kids)


def _switch(name, y, op, tick_id, on):
    tick = box("Tick", (0.2, 0.9, 0.3, 1), [label("Text", "ON", 18, (0, 0, 0, 1), amin=(0, 0), amax=(1, 1), size=(0, 0))], id=tick_id, active=on,
               amin=(1, 0.5), pos=(-30, 0), size=(44, 28), raycast=False)
    return button(name, "", _call(op), GREY, 20, pos=(565, y), size=(130, 40), children=[tick])


# The feel of the controls, beside the bindings: (label, kind, id, operation, range or the switch's default).
OPTIONS = [
    ("Keyboard steering", "slider", "ctlKeyboardSteer", "OnKeyboardSteerChanged", (50, 200)),
    ("Pad steering", "slider", "ctlPadSteer", "OnPadSteerChanged", (50, 200)),
    ("Stick dead zone", "slider", "ctlDeadZone", "OnDeadZoneChanged", (5, 50)),
    ("Rumble", "switch", "ctlRumbleTick", "ToggleRumble", True),
    ("Rumble strength", "slider", "ctlRumbleStrength", "OnRumbleStrengthChanged", (0, 100)),
    ("Toggle nitro", "switch", "ctlNitroTick", "ToggleNitro", False),
    ("Toggle handbrake", "switch", "ctlHandbrakeTick", "ToggleHandbrake", False),
    ("Reduce motion", "switch", "ctlMotionTick", "ToggleReduceMotion", False),
]


def _options():
    kids = []
    for i, (text, kind, id, op, extra) in enumerate(OPTIONS):
        y = ROW_Y[i]
        kids.append(label("Option%d" % i, text, 20, pos=(285, y), size=(250, 40)))
        if kind == "slider":
            # The level beside the track, clear of the handle's travel.
            kids.append(label("Value%d" % i, "100 %", 20, id=id + "Value", pos=(455, y), size=(80, 40)))
            kids.append(_slider("Slider%d" % i, id, y, op, *extra))
        else:
            kids.append(_switch("Switch%d" % i, y, op, id, extra))
    return kids


def panel():
    """The screen itself, a canvas child shown over the settings panel."""
    kids = [label("Title", "Controls", 54, GOLD, amin=(0.5, 1), pos=(0, -60), size=(760, 80))]
    kids += _bindings() + _options()
    kids += [
        label("Message", "", 22, GOLD, id="ctlMessage", pos=(0, -238), size=(1180, 40)),
        button("Defaults", "Reset to defaults", _call("ResetDefaults"), GREY, 24, amin=(0, 0), pos=(200, 60),
               size=(320, 72)),
        button("Back", "Back", _call("Back"), GREY, amin=(1, 0), pos=(-150, 60), size=(240, 72)),
    ]
    fields = dict(
        keyLabels=[ref("ctlKey%d_%d/Label" % (i, s)) for i in range(len(ACTIONS)) for s in range(2)],
        padLabels=[ref("ctlPad%d/Label" % i) for i in range(len(ACTIONS))],
        message=ref("ctlMessage"),
        keyboardSteerSlider=ref("ctlKeyboardSteer"), padSteerSlider=ref("ctlPadSteer"),
        deadZoneSlider=ref("ctlDeadZone"), rumbleStrengthSlider=ref("ctlRumbleStrength"),
        keyboardSteerText=ref("ctlKeyboardSteerValue"), padSteerText=ref("ctlPadSteerValue"),
        deadZoneText=ref("ctlDeadZoneValue"), rumbleStrengthText=ref("ctlRumbleStrengthValue"),
        rumbleTick=ref("ctlRumbleTick"), nitroTick=ref("ctlNitroTick"), handbrakeTick=ref("ctlHandbrakeTick"),
        motionTick=ref("ctlMotionTick"))
    raycast_box = box("ControlsPanel", PANEL, kids, id=CTL, active=False, extra=[comp(COMPONENT, **fields)],
                      raycast=True, amin=(0, 0), amax=(1, 1), size=(0, 0))
    return raycast_box


def settings_button():
    """The settings panel's way in: in the third column of the touch control choices."""
    return button("KeyBindings", "Key bindings", [call(CTL, COMPONENT, "Open")], (0.1, 0.45, 0.85, 0.95), 24,
                  pos=(260, 90), size=(230, 86))
