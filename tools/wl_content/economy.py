"""The game's economy: what a level pays on completion (in proportion to the minutes and the skill
it asks), and the figures tools/economy prints from a measured run through the levels in order,
which tests/tools/economy_test.py holds to their bounds:

- no level pays less per minute of play than half of what another level pays, and racing wins
  pay per minute at least as well as checkpoint levels;
- playing the levels in order without videos, a second bike within FIRST_BIKE_MINUTES and every
  bike within about ALL_BIKES_HOURS;
- with the coin store's videos at their best, never every bike in under VIDEO_FLOOR_HOURS."""
import json
import math
import os

from .scene import ASSETS

LEVELS = 20
CHECKPOINTS, RACING = 1, 2  # the stored mode numbers
ORDER = [(mode, level) for level in range(LEVELS) for mode in (CHECKPOINTS, RACING)]

MENU_SECONDS = 8.0   # result panel, next level, loading: what a minute of play adds to a race
COUNTDOWN = 4.25     # from the scene's load to the race clock
# A rewarded video as the player meets it: the local service's 15 s card and a few seconds to ask
# for it and close it. The coin store's best packs pay 5000 for 5 videos and 10000 for 10.
VIDEO_SECONDS = 20.0
STORE_COINS_PER_VIDEO = 1000

FIRST_BIKE_MINUTES = 10.0
ALL_BIKES_HOURS = (10.0, 14.0)  # "about 12 hours"
VIDEO_FLOOR_HOURS = 4.0

# Coins a completion pays per minute the level asks of the autopilot (its race, countdown and
# menus), rising with the level for the skill it asks; racing pays a little more (a win must be
# earned against the rivals). The course's coins come on top.
CHECKPOINT_RATE = 2500.0
RACING_RATE = 3500.0
SKILL = 0.6  # the last level pays this much more per minute than the first


def reward(mode, level, autopilot_seconds):
    """The level reward: per minute of play the level asks, rounded to 50 coins."""
    rate = (CHECKPOINT_RATE if mode == CHECKPOINTS else RACING_RATE) * (1 + SKILL * level / (LEVELS - 1))
    minutes = (autopilot_seconds + COUNTDOWN + MENU_SECONDS) / 60.0
    return int(round(rate * minutes / 50.0)) * 50


def level_reward(mode, level, assets=ASSETS):
    """The reward the committed level pays (its LevelInfo)."""
    name = "checkpoint_%d.json" % level if mode == CHECKPOINTS else "racing_%d.json" % level
    with open(os.path.join(assets, "prefabs", "levels", name)) as f:
        root = json.load(f)["root"]
    return next(c["fields"]["levelReward"] for c in root["components"] if c["type"] == "LevelInfo")


def prices(assets=ASSETS):
    """The showroom's prices, from the menu scene."""
    with open(os.path.join(assets, "scenes", "home.json")) as f:
        scene = json.load(f)

    def find(o):
        for c in o.get("components", []):
            if "prices" in c.get("fields", {}):
                return c["fields"]["prices"]
        for k in o.get("children", []):
            p = find(k)
            if p:
                return p
        return None
    for o in scene["objects"]:
        p = find(o)
        if p:
            return p
    raise SystemExit("economy: no prices in the menu scene")


def figures(runs, assets=ASSETS):
    """From measured runs [{mode, level, seconds, won, course}] and today's rewards and prices:
    per run its minutes and coins; when each bike is owned (cheapest first, minutes of play);
    the time to own every bike without videos and, at best, with them."""
    rows = []
    for r in runs:
        paid = r["course"] + (level_reward(r["mode"], r["level"], assets) if r["won"] else 0)
        minutes = (r["seconds"] + MENU_SECONDS) / 60.0
        rows.append(dict(r, coins=paid, minutes=minutes, rate=paid / minutes))
    pass_coins = sum(r["coins"] for r in rows)
    pass_minutes = sum(r["minutes"] for r in rows)
    cost = sorted(p for p in prices(assets) if p > 0)
    owned, need, coins, minutes, i = [], 0, 0.0, 0.0, 0
    for p in cost:
        need += p
        while coins < need:  # the levels in order, then again from the start
            r = rows[i % len(rows)]
            coins += r["coins"]
            minutes += r["minutes"]
            i += 1
        owned.append((p, minutes))
    # With videos: the store's packs, or a level and its doubled reward, whichever pays best;
    # no mix of them pays faster than the best.
    store = STORE_COINS_PER_VIDEO * 60.0 / VIDEO_SECONDS
    doubled = max(2 * r["coins"] / (r["minutes"] + VIDEO_SECONDS / 60.0) for r in rows if r["won"])
    best = max(store, doubled)
    return {"rows": rows, "pass_coins": pass_coins, "pass_minutes": pass_minutes, "owned": owned,
            "all_hours": owned[-1][1] / 60.0, "video_rate": best, "video_hours": sum(cost) / best / 60.0,
            "total_price": sum(cost)}


def bounds(fig):
    """What is out of bounds, as messages (none: the economy holds)."""
    bad = []
    rates = [r["rate"] for r in fig["rows"] if r["won"]]
    if min(rates) < max(rates) / 2:
        worst = min(fig["rows"], key=lambda r: r["rate"] if r["won"] else math.inf)
        bad.append("mode %d level %d pays %.0f coins a minute, under half of the best %.0f" %
                   (worst["mode"], worst["level"], worst["rate"], max(rates)))
    for level in range(LEVELS):
        cp = [r for r in fig["rows"] if r["mode"] == CHECKPOINTS and r["level"] == level and r["won"]]
        rc = [r for r in fig["rows"] if r["mode"] == RACING and r["level"] == level and r["won"]]
        if cp and rc and rc[0]["rate"] < cp[0]["rate"]:
            bad.append("racing level %d pays %.0f a minute, under checkpoint level %d's %.0f" %
                       (level, rc[0]["rate"], level, cp[0]["rate"]))
    if fig["owned"][0][1] > FIRST_BIKE_MINUTES:
        bad.append("the second bike takes %.1f minutes" % fig["owned"][0][1])
    lo, hi = ALL_BIKES_HOURS
    if not lo <= fig["all_hours"] <= hi:
        bad.append("every bike takes %.1f hours" % fig["all_hours"])
    if fig["video_hours"] < VIDEO_FLOOR_HOURS:
        bad.append("with videos every bike takes only %.1f hours" % fig["video_hours"])
    return bad


def report(fig):
    names = {CHECKPOINTS: "checkpoint", RACING: "racing"}
    lines = ["%-10s %2s %7s %6s %7s %s" % ("mode", "lv", "minutes", "coins", "per min", "")]
    for r in fig["rows"]:
        lines.append("%-10s %2d %7.2f %6d %7.0f %s" % (names[r["mode"]], r["level"], r["minutes"], r["coins"], r["rate"],
                                                       "" if r["won"] else "(lost: the course's coins only)"))
    lines.append("one pass: %d coins in %.1f minutes (%.0f a minute)" %
                 (fig["pass_coins"], fig["pass_minutes"], fig["pass_coins"] / fig["pass_minutes"]))
    for n, (p, m) in enumerate(fig["owned"]):
        lines.append("bike %2d (%6d coins) owned after %6.1f minutes (%.1f h)" % (n + 2, p, m, m / 60.0))
    lines.append("every bike (%d coins): %.1f hours without videos; at least %.1f hours with them (%.0f coins a "
                 "minute at best)" % (fig["total_price"], fig["all_hours"], fig["video_hours"], fig["video_rate"]))
    bad = bounds(fig)
    lines.append("bounds: " + ("all met" if not bad else "; ".join(bad)))
    return "\n".join(lines)
