"""The ghost codes' widgets: "Share" and "Race a code" on the level screen, "Share" on the complete
panel, each with the one line that tells what happened."""
from .scene import obj, comp, ref, call
from .widgets import rect, label, button

TEAL = (0.1, 0.5, 0.55, 0.95)
STATUS = (0.95, 0.95, 0.8, 1)


def level_screen(panel_id):
    """Bottom right of the level screen, below the last row of levels; the notice fills the bottom
    row between them and Back."""
    return [obj("GhostCodes", id="levelCodes", components=[
        rect((0, 0), (1, 1), (0, 0), (0, 0)),
        comp("GhostCodes", statusText=ref("levelCodeStatus"), levelSelection=ref(panel_id))], children=[
        button("Share", "Share", [call("levelCodes", "GhostCodes", "Share")], TEAL, 26, amin=(1, 0),
               pos=(-400, 60), size=(170, 70)),
        button("RaceCode", "Race a code", [call("levelCodes", "GhostCodes", "RaceCode")], TEAL, 26, amin=(1, 0),
               pos=(-160, 60), size=(280, 70)),
        label("Status", "", 22, STATUS, id="levelCodeStatus", amin=(0, 0), pos=(510, 60), size=(540, 70)),
    ])]


def complete_panel():
    """At the panel's top right, its notice under it: the right column below is the run's."""
    col = dict(amin=(1, 1))
    return [obj("GhostCodes", id="resultCodes", components=[
        rect((0, 0), (1, 1), (0, 0), (0, 0)), comp("GhostCodes", statusText=ref("resultCodeStatus"),
                                                          shareButton=ref("resultShare"))], children=[
        button("Share", "Share", [call("resultCodes", "GhostCodes", "Share")], TEAL, 26, id="resultShare", pos=(-130, -70),
               size=(200, 60), **col),
        label("Status", "", 20, STATUS, id="resultCodeStatus", pos=(-290, -120), size=(520, 28), **col),
    ])]
