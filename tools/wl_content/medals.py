"""The medal table assets/data/medals.json: bronze, silver and gold times for every checkpoint and
racing level, made from the autopilot's measured times (level_times.json, racing_times.json), and
each racing level's rivals with the time they are tuned to. The medal marks of the level tiles and
the medal count of the mode cards, and the coach's translated texts.

Gold is a little over the autopilot's own time, so the autopilot earns it and a player can; silver
and bronze are wider. A racing level's reference is the faster of the autopilot and its quickest
rival (a win means beating the rivals), and its gold also needs the win."""
import json
import math
import os

from .scene import obj, comp, ref
from .widgets import rect, label

LEVEL_TIMES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "level_times.json")
VERSION = 1
LEVELS = 20
# Medal time over the reference time. A run 20 % slower than the reference is past silver.
GOLD, SILVER, BRONZE = 1.03, 1.12, 1.30
GOLD_PLACE = 1  # racing gold needs the win

# The colours of the marks: none, bronze, silver, gold.
MARK_COLOURS = [(0, 0, 0, 0), (0.80, 0.50, 0.25, 1), (0.78, 0.80, 0.85, 1), (1, 0.80, 0.15, 1)]


def _up_to_tenth(seconds):
    # Rounded up, so the autopilot's own time never misses gold by a rounding.
    return math.ceil(round(seconds * 10.0, 6)) / 10.0


def medal_times(reference):
    return {"gold": _up_to_tenth(reference * GOLD), "silver": _up_to_tenth(reference * SILVER),
            "bronze": _up_to_tenth(reference * BRONZE)}


def table(level_times, racing_times, rivals_of):
    """level_times: {level: autopilot seconds}; racing_times: the racing calibration;
    rivals_of(level): [(name, time over the autopilot's)] at the rivals' normal pace.
    A level without a measured time has no medals (null)."""
    checkpoints = []
    for level in range(LEVELS):
        t = level_times.get(str(level))
        checkpoints.append(dict(autopilot=t, **medal_times(t)) if t else None)
    racing = []
    for level in range(LEVELS):
        entry = (racing_times or {}).get(str(level))
        if not entry or not entry.get("autopilot"):
            racing.append(None)
            continue
        t = entry["autopilot"]
        rivals = [{"name": name, "time": round(t * ratio, 1)} for name, ratio in rivals_of(level)]
        reference = min([t] + [r["time"] for r in rivals])
        racing.append(dict(autopilot=t, **medal_times(reference), goldPlace=GOLD_PLACE, rivals=rivals))
    return {"version": VERSION, "checkpoints": checkpoints, "racing": racing}


def write_table(out, racing_times, rivals_of, level_times_path=LEVEL_TIMES):
    with open(level_times_path) as f:
        level_times = json.load(f)
    path = os.path.join(out, "data", "medals.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(table(level_times, racing_times, rivals_of), indent=1) + "\n")


def tile_mark():
    """A small mark in a level tile's top right corner: hidden until the level has a medal, then in
    the medal's colour with an "A" when it was won with an assist on (the level screen sets it)."""
    return obj("Medal", active=False, components=[
        rect((1, 1), (1, 1), (-16, -16), (22, 22)), comp("Image", color=list(MARK_COLOURS[3]), raycastTarget=False)],
        children=[label("Assist", "", 14, (0.1, 0.1, 0.1, 1), amin=(0, 0), amax=(1, 1), size=(0, 0))])


def tile_rivals():
    """Two small lines at a racing tile's foot: each rival's name and the time it is tuned to (the
    level screen fills them on open racing levels)."""
    return label("Rivals", "", 13, (0.9, 0.95, 1, 1), active=False, amin=(0, 0), amax=(1, 0), pivot=(0.5, 0),
                 pos=(0, 3), size=(-8, 34))


def card_count(mode, **r):
    """The mode card's "12 / 60 medals", counted when the card shows."""
    m = label("Medals", "", 22, (1, 0.85, 0.2, 1), **r)
    m["components"].append(comp("MedalCount", mode=mode))
    return m


# Texts the coach composes at run time: {m} a medal's name, {t} seconds, {n} and {k} numbers.
TEXTS = [
    ("medal.gold", "Gold", "Or", "Oro", "Oro", "Gold"),
    ("medal.silver", "Silver", "Argent", "Plata", "Argento", "Silber"),
    ("medal.bronze", "Bronze", "Bronze", "Bronce", "Bronzo", "Bronze"),
    ("medal.none", "No medal", "Pas de médaille", "Sin medalla", "Nessuna medaglia", "Keine Medaille"),
    ("medal.to_next", "{m} \u2014 {t} s to {x}", "{m} \u2014 {t} s avant {x}", "{m} \u2014 {t} s para {x}",
     "{m} \u2014 {t} s per {x}", "{m} \u2014 {t} s bis {x}"),
    ("medal.next.gold", "gold", "l'or", "el oro", "l'oro", "Gold"),
    ("medal.next.silver", "silver", "l'argent", "la plata", "l'argento", "Silber"),
    ("medal.next.bronze", "bronze", "le bronze", "el bronce", "il bronzo", "Bronze"),
    ("medal.assisted", "{m} (assisted)", "{m} (assisté)", "{m} (asistido)", "{m} (assistito)", "{m} (mit Hilfe)"),
    ("medal.count", "{n} / {k} medals", "{n} / {k} médailles", "{n} / {k} medallas", "{n} / {k} medaglie",
     "{n} / {k} Medaillen"),
    ("coach.lost.section", "{a}\u2013{b}: +{t} s", "{a}\u2013{b}" + "\u00a0" + ": +{t} s", "{a}\u2013{b}: +{t} s",
     "{a}\u2013{b}: +{t} s", "{a}\u2013{b}: +{t} s"),
    ("coach.lost.start", "Start", "Départ", "Salida", "Partenza", "Start"),
    ("coach.lost.finish", "Finish", "Arrivée", "Meta", "Traguardo", "Ziel"),
    ("coach.lost.gate", "Gate {n}", "Porte {n}", "Puerta {n}", "Porta {n}", "Tor {n}"),
    ("coach.lost.none", "No time lost", "Aucun temps perdu", "Sin tiempo perdido", "Nessun tempo perso",
     "Keine Zeit verloren"),
    ("coach.lost.nothing", "Nothing to compare yet", "Rien à comparer pour l'instant", "Aún no hay con qué comparar",
     "Ancora niente da confrontare", "Noch nichts zum Vergleichen"),
    ("coach.lost.practise", "{s} \u00b7 Practise", "{s} \u00b7 S'entraîner", "{s} \u00b7 Practicar",
     "{s} \u00b7 Allenati", "{s} \u00b7 Üben"),
    ("coach.practice.end", "Practice from gate {n}: {t} s (best {r} s)",
     "Entraînement depuis la porte {n}" + "\u00a0" + ": {t} s (record {r} s)",
     "Práctica desde la puerta {n}: {t} s (récord {r} s)", "Allenamento dalla porta {n}: {t} s (record {r} s)",
     "Training ab Tor {n}: {t} s (Bestzeit {r} s)"),
    ("coach.practice.end_coach", "Practice from gate {n}: {t} s (coach {r} s)",
     "Entraînement depuis la porte {n}" + "\u00a0" + ": {t} s (coach {r} s)",
     "Práctica desde la puerta {n}: {t} s (entrenador {r} s)",
     "Allenamento dalla porta {n}: {t} s (allenatore {r} s)", "Training ab Tor {n}: {t} s (Trainer {r} s)"),
    ("coach.practice.over", "Practice over", "Entraînement terminé", "Práctica terminada", "Allenamento finito",
     "Training vorbei"),
    ("rivals.time", "{r}: {t} s", "{r}" + "\u00a0" + ": {t} s", "{r}: {t} s", "{r}: {t} s", "{r}: {t} s"),
]


def result_lines(col):
    """The complete panel's medal line, under "New best"."""
    return [label("Medal", "", 30, (1, 0.85, 0.2, 1), id="medalLine", pos=(0, -5), size=(420, 44), **col)]


def medal_race():
    """The game scene's medal keeper: it hears the race's finish and writes the line above."""
    return obj("MedalRace", components=[comp("MedalRace", medalText=ref("medalLine"))])

# Fixed texts of the scenes above.
SCENE_TEXTS = [
    ("coach.practice", "Practice", "Entraînement", "Práctica", "Allenamento", "Training"),
    ("rivals.quarters", "Against each rival at each quarter", "Face à chaque rival à chaque quart",
     "Frente a cada rival en cada cuarto", "Rispetto a ogni rivale a ogni quarto", "Gegen jeden Gegner je Viertel"),
    ("coach.lost.title", "Where the time went", "Où le temps s'est perdu", "Dónde se perdió el tiempo",
     "Dove si è perso tempo", "Wo die Zeit verloren ging"),
    ("coach.lost.best", "Against your best", "Face à votre record", "Frente a tu récord", "Rispetto al tuo record",
     "Gegen deine Bestzeit"),
    ("coach.lost.coach", "Against the coach", "Face au coach", "Frente al entrenador", "Rispetto all'allenatore",
     "Gegen den Trainer"),
    ("coach.switch", "Coach", "Coach", "Entrenador", "Allenatore", "Trainer"),
]
