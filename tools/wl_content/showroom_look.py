"""How the showroom presents a bike: its name, the camera's place beside it (the front
three-quarter, low and close: the bike and its rider fill most of the height), the turntable's
pace and resting pose, and the rating panel in the top left corner, clear of the pedestal, which
fills the bottom of the screen."""
from .scene import obj, comp
from .widgets import rect, label, box

# One per vehicle, in the showroom's order.
NAMES = ["Driftwood", "Sea Sprite", "Coral Dash", "Tide Runner", "Gull Wing", "Blue Marlin", "Surf Comet",
         "Lagoon Star", "Wave Hawk", "Salt Spray", "Harbour Fox", "Swell Rider", "Kelp Racer", "Pearl Diver",
         "Current Cat", "Trident", "Barracuda", "Monsoon", "Riptide", "Typhoon", "Sea Dragon", "Thunder Reef",
         "Tempest"]

# The showroom camera's offset from the bike on show and the point above the bike it looks at.
CAMERA_OFFSET = [-2.4, 1.0, 3.8]
LOOK_OFFSET = [0.0, 0.3, 0.0]
# A long lens: the bike large without the pedestal's near edge swelling over the screen.
CAMERA_FIELD_OF_VIEW = 35
# The turntables start side on and turn slowly, so a bike first shows its front three-quarter.
TURN_DEGREES_PER_SECOND = 6
RESTING_YAW = -90


def name_label():
    """Under the title: the bike on show (written by the showroom)."""
    name = label("BikeName", "", 34, (1, 1, 1, 1), id="bikeName", amin=(0.5, 1), pos=(0, -104), size=(600, 46))
    name["components"].append(comp("Shadow", effectColor=[0.02, 0.06, 0.12, 0.9], effectDistance=[2, -2],
                                   outline=True))
    return name


def stats_panel(bar_row):
    """The three rating rows stacked in a narrow box at the top left, over the sky and the shore."""
    rows = [bar_row("Race", "Speed", 55, "race"), bar_row("Brake", "Brake", 0, "brake"),
            bar_row("Handling", "Handling", -55, "handling")]
    return box("Stats", (0, 0, 0, 0.45), rows, amin=(0, 1), pos=(170, -105), size=(300, 180), raycast=False)


def bar_row(bar_id, name, y, id):
    """A rating: its name and value on one line, the bar under them."""
    return obj(bar_id, components=[rect((0.5, 0.5), (0.5, 0.5), (0, y), (270, 52))], children=[
        label("Name", name, 22, amin=(0, 1), pos=(70, -12), size=(140, 26)),
        label("Value", "0 %", 22, id=id + "Text", amin=(1, 1), pos=(-40, -12), size=(80, 26)),
        obj("Bar", components=[rect((0, 0), (1, 0), (0, 12), (0, 16))], children=[
            box("Back", (1, 1, 1, 0.15), amin=(0, 0), amax=(1, 1), size=(0, 0), raycast=False),
            obj("Fill", id=id + "Bar", components=[rect((0, 0), (1, 1), (0, 0), (0, 0)), comp(
                "Image", color=[1, 0.75, 0.15, 1], type=1, fillMethod=0, fillAmount=0.0, raycastTarget=False)])])])
