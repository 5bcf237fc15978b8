"""Scene and template objects as plain dicts, written as JSON with one-space indents and the keys in
the order the generator built them (not sorted): the same input gives the same bytes."""
import json
import os

ASSETS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "assets")
_out = ASSETS


def add_output_arg(parser):
    parser.add_argument("--out", default=ASSETS, metavar="DIR",
                        help="assets folder to write into (default: the source tree's assets/)")


def set_output(folder):
    """Where the following writes go: the assets folder or a stand-in for it."""
    global _out
    _out = folder


def obj(name, components=(), children=(), id=None, tag=None, layer=None, active=True,
        position=None, rotation=None, scale=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = [round(float(v), 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(float(v), 3) for v in rotation]
    if scale is not None:
        o["scale"] = [round(float(v), 4) for v in scale]
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(type_, enabled=True, **fields):
    c = {"type": type_}
    if not enabled:
        c["enabled"] = False
    if fields:
        c["fields"] = fields
    return c


def instance(prefab, name=None, position=None, rotation=None, scale=None, overrides=None, id=None, active=True):
    o = {"prefab": prefab}
    if name:
        o["name"] = name
    if id:
        o["id"] = id
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = [round(float(v), 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(float(v), 3) for v in rotation]
    if scale is not None:
        o["scale"] = [round(float(v), 4) for v in scale]
    if overrides:
        o["overrides"] = overrides
    return o


def ref(path):
    return {"ref": path}


def call(target, component, method, arg=None):
    c = {"target": ref(target), "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def mesh(shape, material, **extra):
    """A drawn shape: a built-in mesh with a material ("Lit #rrggbb")."""
    return [comp("MeshFilter", mesh=shape), comp("MeshRenderer", sharedMaterial=material, **extra)]


def _write(rel, data):
    path = os.path.join(_out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(data, indent=1, sort_keys=False) + "\n"
    with open(path, "w") as f:
        f.write(text)
    return rel


def write_template(rel, root):
    from . import localization
    localization.attach_template(rel, root)
    localization.report_missing()
    return _write(rel, {"root": root})


def write_scene(rel, name, objects):
    # Every fixed text gets its translation label here, in one pass, whoever built the scene.
    from . import localization
    localization.attach_scene(name, objects)
    localization.report_missing()
    return _write(rel, {"name": name, "objects": objects})
