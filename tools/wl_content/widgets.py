"""The interface's building blocks, shared by the menus and the race screen: a widget rectangle, a
label, a coloured box, a button and a panel filling its parent."""
from .scene import obj, comp

CENTER = 4  # the text anchor's middle centre
BLUE = (0.1, 0.45, 0.85, 0.95)


def rect(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    amax = amax or amin
    return comp("RectTransform", anchorMin=list(amin), anchorMax=list(amax), anchoredPosition=list(pos),
                sizeDelta=list(size), pivot=list(pivot))


def label(name, text, fs=28, color=(1, 1, 1, 1), id=None, active=True, **r):
    return obj(name, id=id, active=active, components=[rect(**r), comp(
        "Text", text=text, fontSize=fs, alignment=CENTER, color=list(color), raycastTarget=False)])


def box(name, color, children=(), id=None, active=True, extra=(), raycast=None, **r):
    """raycast True or False is written into the image; None leaves the image's own (it takes hits)."""
    image = comp("Image", color=list(color))
    if raycast is not None:
        image["fields"]["raycastTarget"] = raycast
    return obj(name, id=id, active=active, components=[rect(**r), image] + list(extra), children=list(children))


def button(name, text, onclick, color=BLUE, fs=30, id=None, active=True, children=(), **r):
    return obj(name, id=id, active=active,
               components=[rect(**r), comp("Image", color=list(color)), comp("Button", onClick=onclick)],
               children=[label("Label", text, fs, amin=(0, 0), amax=(1, 1), size=(0, 0))] + list(children))


def full(name, color, children, id=None, active=False, extra=(), **box_args):
    return box(name, color, children, id=id, active=active, extra=extra, amin=(0, 0), amax=(1, 1), size=(0, 0),
               **box_args)
