"""The way out of every screen and panel for Escape and the pad's B (and Start in a race): the
buttons that close, go back or pause carry a CancelButton, found by the operation they call. The
main control of a screen or dialog (where the keyboard's frame starts: the main action, or a
dialog's safe choice) carries a DefaultSelection, found the same way or by its path."""

MENUS = {"Back", "Hide", "Close", "CloseStore", "CloseNotEnoughCashPanel", "Quit", "QuitNo", "HideDeclineNotice"}
RACE = {"Pause", "Resume", "NoThanks"}

MENUS_MAIN = {"Play", "Continue", "QuitNo", "AcceptPolicy", "ClaimPrize", "HideDeclineNotice"}
RACE_MAIN = {"Resume", "Next"}
RACE_MAIN_PATHS = {"Canvas/FailPanel/Restart"}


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


def mark_main(objects, methods, paths=()):
    """Adds a DefaultSelection beside every Button whose click calls one of these operations, and
    beside the Button of every object at one of these paths (names from the root)."""
    def visit(o, path):
        here = path + "/" + o.get("name", "") if path else o.get("name", "")
        comps = o.get("components", [])
        for c in comps:
            if c.get("type") != "Button":
                continue
            calls = {b.get("method") for b in c.get("fields", {}).get("onClick", [])}
            if (calls & methods or here in paths) and not any(x.get("type") == "DefaultSelection" for x in comps):
                comps.append({"type": "DefaultSelection"})
            break
        for child in o.get("children", []):
            visit(child, here)
    for o in objects:
        visit(o, "")
    return objects
