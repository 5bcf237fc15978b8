"""The way out of every screen and panel for Escape and the pad's B (and Start in a race): the
buttons that close, go back or pause carry a CancelButton, found by the operation they call."""

MENUS = {"Back", "Hide", "Close", "CloseStore", "CloseNotEnoughCashPanel", "Quit", "QuitNo"}
RACE = {"Pause", "Resume", "NoThanks"}


def mark(objects, methods):
    """Adds a CancelButton beside every Button whose click calls one of these operations."""
    def visit(o):
        comps = o.get("components", [])
        for c in comps:
            if c.get("type") == "Button" and any(b.get("method") in methods for b in c.get("fields", {}).get("onClick", [])):
                if not any(x.get("type") == "CancelButton" for x in comps):
                    comps.append({"type": "CancelButton"})
                break
        for child in o.get("children", []):
            visit(child)
    for o in objects:
        visit(o)
    return objects
