"""The water and the sky every scene with water shares: the ocean material (moving waves, fresnel
reflection, the sun's glint), the sky (gradient, sun, clouds) with the fog that matches its horizon,
the ocean surface object with its reflection, and the shallows and foam round shores and islands."""
from .scene import obj, comp, ref, mesh, _write

OCEAN_MAT = "materials/ocean.json"
SKY_MAT = "materials/sky.json"
# The layer of the water surfaces: the reflection never draws it.
WATER_LAYER = 4
# The guides drawn over the riders (the arrow to the next gate, the rank labels): the cameras draw
# them, the water never mirrors them.
GUIDES_LAYER = 11
# What the reflection mirrors at each Graphics level: nothing at Low, no props (layer 10) at
# Medium, everything at High; never the guides.
REFLECT_LAYERS = [0, -1 & ~(1 << 10) & ~(1 << GUIDES_LAYER), -1 & ~(1 << GUIDES_LAYER)]

HORIZON = [0.74, 0.84, 0.92]
SHALLOWS_MAT = "Unlit/Transparent #35c6c466"
FOAM_MAT = "Unlit/Transparent #f4fbffb0"


def write_materials():
    _write(OCEAN_MAT, {"shader": "Water", "properties": {
        "_Color": [0.03, 0.27, 0.38, 1], "_ReflectionIntensity": 1.0, "_Fresnel": 1.0, "_WaveStrength": 1.0,
        "_Distortion": 0.03, "_SkyColor": [0.30, 0.55, 0.86, 1], "_Specular": 0.9, "_Shininess": 260}})
    _write(SKY_MAT, {"shader": "Skybox/Gradient", "properties": {
        "_TopColor": [0.16, 0.40, 0.80], "_HorizonColor": HORIZON, "_BottomColor": [0.42, 0.58, 0.68],
        "_Exponent": 0.45, "_SunColor": [1.0, 0.93, 0.78, 1.0], "_CloudColor": [1.0, 1.0, 1.0, 0.5]}})


def lighting(fog_start=220, fog_end=900):
    """Ambient light, the sky and fog of the sky's horizon colour, so the sea's edge melts into it."""
    return obj("Lighting", components=[comp("SceneLighting", ambientLight=[0.46, 0.52, 0.60, 1], skybox=SKY_MAT,
                                            fog=True, fogStartDistance=fog_start, fogEndDistance=fog_end,
                                            fogColor=HORIZON + [1])])


def ocean(name, camera, position, scale, id=None, extra=()):
    """The water surface: drawn with the ocean material on the water layer, reflecting what camera sees
    (None: the main camera)."""
    return obj(name, id=id, layer=WATER_LAYER, position=position, scale=scale, components=mesh("plane", OCEAN_MAT) + [
        comp("MirrorReflection", m_ReflectLayers=-1 & ~(1 << GUIDES_LAYER), **({"cam": ref(camera)} if camera else {})),
        comp("WaterQuality", reflectLayers=REFLECT_LAYERS), comp("SwellSurface")] + list(extra))


def shore_water(r):
    """Foam where an island meets the water, then lighter shallow water round it (both flat discs, on
    the water layer: lying on the surface, they have nothing to mirror)."""
    return [obj("Foam", layer=WATER_LAYER, position=[0, 0.04, 0], scale=[2.25 * r, 0.01, 2.25 * r], components=mesh("cylinder", FOAM_MAT)),
            obj("Shallows", layer=WATER_LAYER, position=[0, 0.02, 0], scale=[3.4 * r, 0.01, 3.4 * r],
                components=mesh("cylinder", SHALLOWS_MAT))]


def beach_water(size):
    """Foam and shallows along a straight shore of the given box size (children of the shore box)."""
    w, h, d = size
    return [obj("Foam", layer=WATER_LAYER, position=[0, round(0.04 / 6, 4), 0], scale=[1 + 5.0 / w, 0.012 / h, 1 + 5.0 / d],
                components=mesh("box", FOAM_MAT)),
            obj("Shallows", layer=WATER_LAYER, position=[0, round(0.02 / 6, 4), 0], scale=[1 + 26.0 / w, 0.012 / h, 1 + 26.0 / d],
                components=mesh("box", SHALLOWS_MAT))]


# The sea states a course can have: crest-to-trough height of the long swell and the longest wave's
# length, in metres, from the first level of the state to its last (calm is the flat sea).
SEA_STATES = {"calm": ((0.0, 0.0), (0.0, 0.0)), "moderate": ((0.4, 26.0), (0.7, 32.0)),
              "choppy": ((0.8, 34.0), (1.1, 40.0))}
# Which levels of a mode get which state: calm on the first, rising with the level.
SEA_LEVELS = [("calm", 0, 2), ("moderate", 3, 9), ("choppy", 10, 19)]
# Free ride's swell is there to be ridden: long and high enough to take air off at speed.
FREE_RIDE_SEA = ("moderate", 1.2, 36.0)


def sea_state_of(level):
    """(state, height m, length m) of a checkpoint or racing level."""
    for name, first, last in SEA_LEVELS:
        if first <= level <= last:
            (h0, l0), (h1, l1) = SEA_STATES[name]
            t = (level - first) / max(1, last - first)
            return name, round(h0 + (h1 - h0) * t, 3), round(l0 + (l1 - l0) * t, 2)
    return "calm", 0.0, 0.0


def sea_state(level=None):
    """The level's SeaState component (None: free ride's)."""
    name, height, length = FREE_RIDE_SEA if level is None else sea_state_of(level)
    return comp("SeaState", state=name, height=height, length=length)


def add_sea_state(root, level=None):
    """Puts the level's sea state on a level template's root (None: free ride); returns the root."""
    root.setdefault("components", []).append(sea_state(level))
    return root
