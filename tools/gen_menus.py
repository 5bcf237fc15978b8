#!/usr/bin/env python3
"""Writes the start-up scene (build index 0) and the menu scene "home" (build index 1): the main
menu, mode and level screens, showroom, coin store, settings, achievements, daily and timed rewards.
Deterministic: the same sources give the same files. `--out DIR` writes into DIR instead of assets/."""
import argparse
import functools
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wl_content.scene import obj, comp, instance, ref, call, mesh, write_scene, add_output_arg, set_output  # noqa: E402
from wl_content import vehicles as V  # noqa: E402
from wl_content import scene as S  # noqa: E402
from wl_content import way_out  # noqa: E402
from wl_content import controls_screen  # noqa: E402
from wl_content import replay  # noqa: E402
from wl_content.race_scene import sound_manager  # noqa: E402
from wl_content import water  # noqa: E402
from wl_content import localization as L  # noqa: E402
from wl_content import art, dressing as D  # noqa: E402
from wl_content import png, widgets as W  # noqa: E402
from wl_content import assists_ui  # noqa: E402
from wl_content import medals, coach  # noqa: E402
from wl_content import ghost_codes  # noqa: E402
from wl_content import seeing  # noqa: E402
from wl_content.widgets import rect, label, button  # noqa: E402
from wl_content import course_menus as CM, course_pictures as CP, showroom_look as SL  # noqa: E402

MM = "MainMenu"
VEHICLES = V.COUNT
LEVELS = 20
SPACING = 15.0

BLUE = W.BLUE
GREEN = (0.16, 0.62, 0.3, 0.95)
RED = (0.75, 0.2, 0.2, 0.95)
GREY = (0.3, 0.34, 0.4, 0.95)
GOLD = (1, 0.85, 0.2, 1)
PANEL = (0.03, 0.12, 0.22, 0.93)


# The menus write every box's pointer hits out.
box = functools.partial(W.box, raycast=True)
full = functools.partial(W.full, raycast=True)


LOGO = "ui/logo.png"
COIN_ICON = "ui/coin.png"  # the coin picture every screen shows beside a coin balance


def gradient(top=(1, 0.93, 0.45, 1), bottom=(1, 0.6, 0.12, 1)):
    """Vertex colours from the top's to the bottom's over a label (titles in gold)."""
    return comp("TextGradient", GradientType=0, StartColor=list(top), EndColor=list(bottom))


def title(text, y=-60):
    # Narrow enough to clear the buttons some screens keep in their top corners.
    t = label("Title", text, 54, GOLD, amin=(0.5, 1), pos=(0, y), size=(760, 80))
    t["components"].append(gradient())
    return t


def picture(name, sprite, id=None, **r):
    return obj(name, id=id, components=[rect(**r), comp("Image", sprite=sprite, color=[1, 1, 1, 1], preserveAspect=True,
                                                            raycastTarget=False)])


# ---- Vehicles: prices and ratings -------------------------------------------------------------

def price(i):
    return V.price(i)  # the economy's prices live with the vehicles


def ratings():
    ts = [V.tuning(i) for i in range(VEHICLES)]

    def norm(vals, lo=0.35, hi=0.98):
        a, b = min(vals), max(vals)
        return [round(lo + (hi - lo) * (v - a) / (b - a), 3) for v in vals]
    race = norm([t["topSpeed"] + 0.4 * t["acceleration"] for t in ts])
    brake = norm([t["brakeDeceleration"] for t in ts])
    handling = norm([t["turnRate"] * t["grip"] for t in ts])
    return race, brake, handling


# ---- Screens ----------------------------------------------------------------------------------

def top_bar():
    """The coin balance, on its own canvas above every panel so it is always visible."""
    return obj("TopCanvas", components=[comp("Canvas", sortingOrder=10, referenceResolution=[1280, 720],
                                              expand=True)], children=[
        box("CoinBar", (0, 0, 0, 0.55), [
            picture("CoinIcon", COIN_ICON, amin=(0, 0.5), pos=(28, 0), size=(40, 40)),
            label("Coins", "0", 34, GOLD, id="coins", amin=(0, 0), amax=(1, 1), pos=(20, 0), size=(-40, 0)),
        ], amin=(1, 1), pos=(-150, -38), size=(260, 56), raycast=False)])


def policy_panel():
    return full("PolicyPanel", (0.02, 0.08, 0.16, 0.97), [
        title("Before you ride", -120),
        label("Text", "Wakeline keeps your progress on this device. Please read and accept the privacy "
              "policy to collect daily rewards.", 30, size=(900, 160), pos=(0, 40)),
        button("Policy", "Read the privacy policy", [call("menu", MM, "PrivacyPolicy")], GREY, 26,
               pos=(0, -80), size=(440, 70)),
        button("Accept", "Accept", [call("menu", MM, "AcceptPolicy")], GREEN, amin=(0.5, 0), pos=(170, 110),
               size=(300, 100)),
        button("Decline", "Decline", [call("menu", MM, "ShowDeclineNotice")], RED, amin=(0.5, 0), pos=(-170, 110),
               size=(300, 100)),
        # Declining quits: say why first, with the way back to the gate framed.
        full("DeclineNotice", (0, 0, 0, 0.94), [
            label("Text", "Wakeline needs the privacy policy accepted to play.", 36, pos=(0, 80), size=(1000, 120)),
            button("Quit", "Quit", [call("menu", MM, "DeclinePolicy")], RED, pos=(-160, -60), size=(260, 96)),
            button("Back", "Back", [call("menu", MM, "HideDeclineNotice")], GREEN, pos=(160, -60), size=(260, 96)),
        ], id="declineNotice"),
    ], id="policy", active=True)


def main_panel():
    return full("MainPanel", (0, 0, 0, 0), [
        # Below the top row of buttons and left of Play.
        picture("Logo", LOGO, amin=(0.5, 1), pos=(0, -172), size=(600, 174)),
        # Right of the bike on its pedestal.
        button("Play", "PLAY", [call("menu", MM, "Play")], GREEN, 56, amin=(1, 0.5), pos=(-185, 30),
               size=(300, 130)),
        button("Store", "Coins", [call("menu", MM, "OpenStore")], BLUE, amin=(0.5, 0), pos=(-330, 90),
               size=(200, 96)),
        button("Achievements", "Awards", [call("achievementsPanel", "MenuPanel", "Show")], BLUE,
               amin=(0.5, 0), pos=(-110, 90), size=(200, 96), children=[
                   box("Badge", RED, [label("Text", "!", 28)], id="badge", active=False, amin=(1, 1),
                       pos=(-6, -6), size=(40, 40), raycast=False)]),
        button("Settings", "Settings", [call("menu", MM, "OpenSettings")], BLUE, amin=(0.5, 0), pos=(110, 90),
               size=(200, 96)),
        button("Gift", "Free gift", [call("giftPanel", "MenuPanel", "Show")], BLUE, amin=(0.5, 0),
               pos=(330, 90), size=(200, 96)),
        button("RateUs", "Rate us", [call("menu", MM, "RateUs")], GREY, 24, amin=(0, 1), pos=(265, -45),
               size=(170, 64)),
        button("MoreGame", "More games", [call("menu", MM, "MoreGame")], GREY, 24, amin=(0, 1), pos=(450, -45),
               size=(170, 64)),
        button("Quit", "Quit", [call("menu", MM, "Quit")], RED, 26, amin=(0, 1), pos=(90, -45), size=(150, 64)),
        promo_card(),
    ], id="mainPanel", active=True, extra=[comp("AchievementsManager", notification=ref("badge"),
                                                 achievements=achievement_entries())])


# ---- Cross-promotion -------------------------------------------------------------------------

# The list page's built-in entries until a catalogue arrives: placeholder titles of the maker's
# other games (the game's own entry is never listed). Icons are drawn here, 96 pixels a side.
MORE_APPS = [
    # name, package id, icon colours (top, bottom), mark
    ("Wakeline", "com.wakeline.game", ((0.2, 0.6, 0.95), (0.05, 0.25, 0.55)), "wave"),
    ("Harbour Dash", "com.wakeline.harbourdash", ((1.0, 0.62, 0.2), (0.75, 0.22, 0.12)), "sail"),
    ("Reef Diver", "com.wakeline.reefdiver", ((0.25, 0.85, 0.7), (0.05, 0.35, 0.4)), "bubbles"),
]
ICON = 96


def write_png(rel, w, h, rgba):
    path = os.path.join(S._out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png.encode(w, h, rgba))
    return rel


def app_icon(top, bottom, mark):
    px = []
    r = ICON * 0.18  # corner radius
    for y in range(ICON):
        for x in range(ICON):
            cx, cy = min(max(x + 0.5, r), ICON - r), min(max(y + 0.5, r), ICON - r)
            inside = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r
            t = y / (ICON - 1)
            c = [top[i] * (1 - t) + bottom[i] * t for i in range(3)]
            u, v = (x + 0.5) / ICON, (y + 0.5) / ICON
            white = False
            if mark == "wave":
                white = abs(v - (0.58 + 0.08 * math.sin(u * 2 * math.pi * 1.5))) < 0.06
            elif mark == "sail":
                white = 0.3 < v < 0.72 and 0.5 - (v - 0.3) * 0.9 < u < 0.55 or (0.74 < v < 0.8 and 0.25 < u < 0.75)
            elif mark == "bubbles":
                white = any(abs(((u - bx) ** 2 + (v - by) ** 2) ** 0.5 - br) < 0.025
                            for bx, by, br in ((0.4, 0.62, 0.14), (0.64, 0.38, 0.09), (0.36, 0.3, 0.05)))
            if white:
                c = [1, 1, 1]
            a = 1.0 if inside else 0.0
            px += [int(round(c[0] * 255)), int(round(c[1] * 255)), int(round(c[2] * 255)), int(round(a * 255))]
    return px


def more_apps_items():
    items = []
    for name, pid, (top, bottom), mark in MORE_APPS:
        rel = write_png("ui/promo/%s.png" % pid.split(".")[-1], ICON, ICON, app_icon(top, bottom, mark))
        items.append({"icon": rel, "name": name, "id": pid})
    return items


def promo_card():
    """One of the maker's other games, picked from the catalogue; shown only when there is one."""
    return box("PromoCard", (0.02, 0.1, 0.2, 0.85), [
        label("Header", "Also try", 22, GOLD, amin=(0.5, 1), pos=(0, -24), size=(220, 30)),
        obj("Icon", components=[rect((0.5, 1), pos=(0, -116), size=(128, 128)),
                                comp("Image", preserveAspect=True), comp("Button")]),
        label("Title", "", 22, amin=(0.5, 0), pos=(0, 92), size=(230, 30)),
        button("Get", "Get it", [], GREEN, 24, amin=(0.5, 0), pos=(0, 42), size=(150, 52)),
        button("Close", "X", [call("promoCard", "MenuPanel", "Hide")], RED, 22, amin=(1, 1), pos=(-18, -18),
               size=(32, 32)),
    ], id="promoCard", active=False, extra=[comp("MenuPanel")], amin=(0, 0.5), pos=(170, -5), size=(250, 300))


def more_games_panel():
    return full("MoreGamesPanel", PANEL, [
        title("More games"),
        obj("List", components=[rect(pos=(0, -5), size=(860, 430)), comp("RectMask2D"),
                                comp("Image", color=[1, 1, 1, 0.05]),
                                comp("ScrollRect", content=ref("moreGamesContent"), horizontal=False, vertical=True),
                                comp("ListView", content=ref("moreGamesContent"), itemHeight=110, spacing=12,
                                     fontSize=34, itemColor=[1, 1, 1, 0.1])],
            children=[obj("Content", id="moreGamesContent",
                          components=[rect((0, 1), (1, 1), (0, 0), (0, 0), (0.5, 1))])]),
        button("Back", "Back", [call("moreGames", "MenuPanel", "Hide")], GREY, amin=(0.5, 0), pos=(0, 50),
               size=(240, 72)),
    ], id="moreGames", extra=[comp("MenuPanel")])


def cross_promotion():
    """The handlers sit on objects of their own that stay on while panels come and go, so a
    download is not cut off when the player moves on. No catalogue address is shipped."""
    return [
        obj("CrossPromo", components=[comp(
            "SelfCrossPromotionHandler", configFileUrl="", PromoImage=ref("promoCard/Icon"),
            PlayBtn=ref("promoCard/Icon"), promoCard=ref("promoCard"), titleText=ref("promoCard/Title"),
            closeBtn=ref("promoCard/Close"), OkBtn=ref("promoCard/Get"))]),
        obj("MoreApps", components=[
            comp("MoreAppsHandler", configFileUrl="", _moreAppsBtn=ref("mainPanel/MoreGame"),
                 list=ref("moreGames/List")),
            comp("MoreAppsStaticItems", android=more_apps_items())]),
    ]


ACHIEVEMENTS = [
    # number, title, description, reward
    (1, "Ten minutes", "Ride for ten minutes in races", 2000),
    (2, "New wheels", "Buy the fifth bike", 3000),
    (3, "Twenty minutes", "Ride for twenty minutes in races", 5000),
    (4, "Getting good", "Open five levels of a mode", 5000),
    (5, "Big earner", "Earn 50000 coins in races", 10000),
    (6, "Veteran", "Open fifteen levels of a mode", 15000),
]


def achievement_entries():
    # Entry i stands for achievement i; entry 0 never becomes available and has nothing to show.
    entries = [{"reward": 0}]
    for n, _, _, reward in ACHIEVEMENTS:
        entries.append({"claimButton": ref("achievementsPanel/List/Entry%d/Claim" % n),
                        "claimedImage": ref("achievementsPanel/List/Entry%d/Claimed" % n), "reward": reward})
    return entries


def achievements_panel():
    rows = []
    for k, (n, name, desc, reward) in enumerate(ACHIEVEMENTS):
        y = 190 - k * 78
        rows.append(box("Entry%d" % n, (1, 1, 1, 0.08), [
            label("Name", name, 30, GOLD, amin=(0, 0.5), pos=(245, 14), size=(450, 40)),
            label("Description", desc, 22, amin=(0, 0.5), pos=(245, -18), size=(450, 30)),
            label("Reward", "+%d" % reward, 28, GOLD, amin=(0.5, 0.5), pos=(130, 0), size=(160, 40)),
            button("Claim", "Claim", [call("mainPanel", "AchievementsManager", "ClaimAchievement", n)], GREEN, 26,
                   active=False, amin=(1, 0.5), pos=(-100, 0), size=(170, 60)),
            label("Claimed", "Claimed", 26, (0.6, 1, 0.6, 1), active=False, amin=(1, 0.5), pos=(-100, 0),
                  size=(170, 60)),
        ], pos=(0, y), size=(900, 70)))
    return full("AchievementsPanel", PANEL, [
        title("Awards"),
        obj("List", components=[rect((0, 0), (1, 1), (0, -20), (0, -40))], children=rows),
        button("Close", "Close", [call("achievementsPanel", "MenuPanel", "Hide")], GREY, amin=(0.5, 0),
               pos=(0, 50), size=(240, 72)),
    ], id="achievementsPanel", extra=[comp("MenuPanel")])


DAILY_PRIZES = ["2500 coins", "A new bike", "10000 coins", "25000 coins", "50000 coins", "Bikes 1 to 9",
                "50000 coins + all levels"]


def daily_panel():
    tiles, days = [], []
    for d in range(7):
        x = -480 + d * 160
        tiles.append(box("Day%d" % (d + 1), (1, 1, 1, 0.1), [
            label("Day", "Day %d" % (d + 1), 26, GOLD, amin=(0.5, 1), pos=(0, -24), size=(140, 36)),
            label("Prize", DAILY_PRIZES[d], 20, amin=(0, 0), amax=(1, 1), size=(-10, -60)),
            box("Today", (0.2, 0.8, 0.3, 0.35), active=False, amin=(0, 0), amax=(1, 1), size=(0, 0), raycast=False),
            box("Claimed", (0, 0, 0, 0.6), [label("Text", "Taken", 24, (0.6, 1, 0.6, 1))], active=False,
                amin=(0, 0), amax=(1, 1), size=(0, 0), raycast=False),
        ], pos=(x, 20), size=(148, 190)))
        days.append({"claimedMark": ref("daily/Popup/Days/Day%d/Claimed" % (d + 1)),
                     "todayMark": ref("daily/Popup/Days/Day%d/Today" % (d + 1))})
    popup = full("Popup", (0.02, 0.08, 0.16, 0.95), [
        title("Daily rewards", -90),
        obj("Days", components=[rect((0, 0), (1, 1), (0, 0), (0, 0))], children=tiles),
        label("Status", "", 28, id="dailyStatus", pos=(0, -130), size=(900, 40)),
        button("Claim", "Claim", [call("daily", "DailyRewards", "ClaimPrize")], GREEN, 34, id="dailyClaim",
               amin=(0.5, 0), pos=(130, 90), size=(240, 90)),
        button("Close", "Later", [call("daily", "DailyRewards", "Close")], GREY, 30, amin=(0.5, 0),
               pos=(-130, 90), size=(240, 90)),
    ], active=True)
    return obj("DailyRewards", id="daily", active=False, components=[
        rect((0, 0), (1, 1), (0, 0), (0, 0)),
        comp("DailyRewards", days=days, claimButton=ref("dailyClaim"), statusText=ref("dailyStatus"),
             panel=ref("daily/Popup"))], children=[popup])


GIFTS = [("Coins", 250), ("Nitro", 1), ("Coins", 1000)]


def gift_panel():
    buttons = []
    for k, (unit, amount) in enumerate(GIFTS):
        buttons.append(button("Gift%d" % k, "%d %s" % (amount, unit), [call("giftPanel", "TimedRewards", "ClaimReward", k)],
                              GREEN, 28, pos=(-280 + 280 * k, 0), size=(240, 110)))
    return full("GiftPanel", PANEL, [
        title("Free gift"),
        label("Timer", "", 32, id="giftTimer", pos=(0, 130), size=(900, 50)),
        obj("Gifts", components=[rect((0, 0), (1, 1), (0, 0), (0, 0))], children=buttons),
        button("Close", "Close", [call("giftPanel", "MenuPanel", "Hide")], GREY, amin=(0.5, 0), pos=(0, 60),
               size=(240, 72)),
    ], id="giftPanel", extra=[
        comp("MenuPanel"),
        comp("TimedRewards", rewards=[{"unit": u, "reward": a} for u, a in GIFTS], cooldownSeconds=4 * 3600,
             claimButtons=[ref("giftPanel/Gifts/Gift%d" % k) for k in range(len(GIFTS))], timerText=ref("giftTimer")),
        comp("IntegrationTimedRewards")])


def settings_panel():
    def choice(name, text, onclick, x, y, tick_id, hover_id=None):
        kids = [box("Tick", (0.2, 0.9, 0.3, 1), [label("Text", "ON", 20, (0, 0, 0, 1))], id=tick_id, active=False,
                    amin=(1, 1), pos=(-18, -18), size=(44, 30), raycast=False)]
        if hover_id:
            kids.insert(0, box("Hover", (1, 1, 1, 0.25), id=hover_id, active=False, amin=(0, 0), amax=(1, 1),
                               size=(8, 8), raycast=False))
        return button(name, text, onclick, GREY, 28, pos=(x, y), size=(230, 86), children=kids)
    qualities = [("Low", 1), ("Medium", 2), ("High", 3)]
    controls = [("Buttons", 0), ("Tilt", 1), ("Wheel", 2)]
    kids = [title("Settings"),
            label("QualityTitle", "Graphics", 30, GOLD, pos=(-470, 190), size=(200, 40))]
    for k, (n, q) in enumerate(qualities):
        kids.append(choice("Quality" + n, n, [call("settingsCtl", "Settings", "SetQuality", q)], -240 + 250 * k, 190,
                           "qTick%d" % k))
    kids.append(label("ControlsTitle", "Controls", 30, GOLD, pos=(-470, 90), size=(200, 40)))
    for k, (n, c) in enumerate(controls):
        kids.append(choice("Controls" + n, n, [call("settingsCtl", "Settings", "SetControls", c)], -240 + 250 * k, 90,
                           "cTick%d" % k, "cHover%d" % k))
    kids += [
        label("SoundTitle", "Sound", 30, GOLD, pos=(-470, -5), size=(200, 40)),
    ] + volume_sliders() + [
        button("Back", "Back", [call("settingsCtl", "Settings", "Back")], GREY, amin=(1, 0), pos=(-150, 60),
               size=(240, 72)),
    ]
    kids[-1:-1] = ghosts_row(choice) + window_switches() + language_row() + [
        coach.coach_switch("coachSwitchSettings", pos=(260, -95), size=(230, 86)), assists_ui.settings_button()]
    kids.append(controls_screen.settings_button())
    kids[-1:-1] = seeing.settings_buttons()
    return full("SettingsPanel", PANEL, kids, id="settings")


def volume_sliders():
    """The master volume (the row's own), then the music and the effects beside it, each named on
    its track with its level in per cent. The fill and the handle travel inside areas inset by half
    the handle's width, so the handle stays on the track at either end and the fill ends under it."""
    def slider(name, id, x, op, text=None):
        kids = [box("FillArea", (0, 0, 0, 0), [
                    box("Fill", (0.2, 0.7, 1, 0.9), amin=(0, 0), amax=(1, 1), size=(0, 0), raycast=False)],
                    amin=(0, 0), amax=(1, 1), size=(-24, 0), raycast=False),
                box("HandleArea", (0, 0, 0, 0), [
                    box("Handle", (1, 1, 1, 1), amin=(1, 0.5), size=(24, 12), raycast=False)],
                    amin=(0, 0), amax=(1, 1), size=(-24, 0), raycast=False)]
        # The name and the level keep clear of the handle's place at full volume (the track's end).
        if text:
            kids.append(label("Text", text, 22, amin=(0, 0), amax=(0.5, 1), size=(0, 0)))
        kids.append(label("Value", "100 %", 22, amin=(0.5, 0), amax=(0.85, 1), size=(0, 0)))
        return obj(name, id=id, components=[
            rect(pos=(x, -5), size=(230, 44)), comp("Image", color=[1, 1, 1, 0.15]),
            comp("Slider", fillRect=ref(id + "/FillArea/Fill"), handleRect=ref(id + "/HandleArea/Handle"), value=1.0,
                 onValueChanged=[call("settingsCtl", "Settings", op, 1.0)])], children=kids)
    return [slider("Volume", "volume", -240, "OnVolumeChanged"),
            slider("MusicVolume", "musicVolume", 10, "OnMusicVolumeChanged", "Music"),
            slider("EffectsVolume", "effectsVolume", 260, "OnEffectsVolumeChanged", "Effects")]


def window_switches():
    """The window's row: full screen and vertical sync. The ticks start as the settings' defaults
    (a window, vertical sync on), so a run on the defaults switches nothing."""
    def switch(name, text, op, x, tick_id, on):
        tick = box("Tick", (0.2, 0.9, 0.3, 1), [label("Text", "ON", 20, (0, 0, 0, 1))], id=tick_id, active=on,
                   amin=(1, 1), pos=(-18, -18), size=(44, 30), raycast=False)
        return button(name, text, [call("settingsCtl", "Settings", op)], GREY, 26, pos=(x, -190), size=(230, 76),
                      children=[tick])
    return [label("WindowTitle", "Window", 30, GOLD, pos=(-470, -190), size=(200, 40)),
            switch("FullScreen", "Full screen", "ToggleFullScreen", -240, "fsTick", False),
            switch("VSync", "V-sync", "ToggleVSync", 10, "vsTick", True)]


def language_row():
    """The language drop-down: each language named in its own language, bound to the scene's
    localization manager (which the scene writer puts first in the scene)."""
    return [label("LanguageTitle", "Language", 30, GOLD, pos=(-470, -285), size=(200, 40)),
            obj("Language", id="languageDropdown", components=[
                rect(pos=(-115, -285), size=(480, 60)), comp("Image", color=list(GREY)),
                comp("Dropdown", options=list(L.LANGUAGES), value=0, captionText=ref("languageDropdown/Label"),
                     itemFontSize=28, onValueChanged=[call("localization", "LocalizationManager", "ChangeLanguage")])],
                children=[label("Label", "", 28, amin=(0, 0), amax=(1, 1), size=(0, 0)),
                          label("Arrow", "\u25bc", 20, amin=(1, 0.5), pos=(-28, 0), size=(40, 40))])]


def ghosts_row(choice):
    """Whether the best run's ghost rides along: on (the default) or off."""
    kids = [label("GhostsTitle", "Ghosts", 30, GOLD, pos=(-470, -95), size=(200, 40))]
    for k, (n, v) in enumerate([("On", 1), ("Off", 0)]):
        kids.append(choice("Ghosts" + n, n, [call("settingsCtl", "Settings", "SetGhosts", v)], -240 + 250 * k, -95,
                           "gTick%d" % k))
    return kids


def settings_controller():
    """Outside the panel, so the stored quality is applied whenever the menu scene starts."""
    return obj("Settings", id="settingsCtl", components=[comp(
        "Settings", qualityTicks=[ref("qTick%d" % k) for k in range(3)],
        controlTicks=[ref("cTick%d" % k) for k in range(3)], controlHovers=[ref("cHover%d" % k) for k in range(3)],
        tiltOption=ref("settings/ControlsTilt"), wheelOption=ref("settings/ControlsWheel"), volumeSlider=ref("volume"),
        musicSlider=ref("musicVolume"), effectsSlider=ref("effectsVolume"), volumeText=ref("volume/Value"),
        musicText=ref("musicVolume/Value"), effectsText=ref("effectsVolume/Value"), settingsPanel=ref("settings"),
        fullScreenTick=ref("fsTick"),
        vSyncTick=ref("vsTick"), ghostTicks=[ref("gTick%d" % k) for k in range(2)],
        textSizeLabel=ref("textSize/Label"), paletteLabel=ref("palette/Label"))])


def quit_panel():
    return full("QuitPanel", (0, 0, 0, 0.8), [
        label("Text", "Leave the game?", 48, pos=(0, 80), size=(800, 80)),
        button("Yes", "Quit", [call("menu", MM, "QuitYes")], RED, pos=(-160, -60), size=(260, 96)),
        button("No", "Stay", [call("menu", MM, "QuitNo")], GREEN, pos=(160, -60), size=(260, 96)),
    ], id="quit")


def mode_panel():
    # Unfolded, the strip scrolls about 670 to the left (its scroll eases towards 700): three whole
    # tiles then fill the 1180-wide viewport with equal margins. A locked tile carries a lock mark.
    def tile(i):
        btn = button("Level%d" % i, "Level %d" % (i + 1), [call("mode", "ModeSelection", "SelectLevel", i)], GREY, 26,
                     active=False, amin=(0, 0.5), pos=(875 + 390 * i, 0), size=(350, 90))
        lock = box("Lock", (0, 0, 0, 0.72), [label("Text", "LOCKED", 18, (1, 0.8, 0.3, 1), amin=(0.5, 0),
                                                   pos=(0, 14), size=(170, 26))],
                   amin=(0, 0), amax=(1, 1), size=(0, 0), raycast=False)
        btn["children"] = [lock] + btn["children"]
        return btn
    strip = [tile(i) for i in range(LEVELS)]
    return full("ModePanel", PANEL, [
        title("Choose a mode"),
        # The cards show their kind of course and, for the level modes, the levels open.
        CM.mode_card("FreeRide", "Free ride", 0, [call("mode", "ModeSelection", "OnClickFreeMode")], GREEN,
                     pos=(-400, 90), size=(360, 270)),
        CM.mode_card("Checkpoints", "Checkpoints", 1, [call("mode", "ModeSelection", "SelectMode", 1)], BLUE,
                     pos=(0, 90), size=(360, 270)),
        CM.mode_card("Racing", "Racing", 2, [call("mode", "ModeSelection", "SelectMode", 2)], RED,
                     pos=(400, 90), size=(360, 270)),
        # The medal count at the picture's bottom left, on a band like the progress's.
        CM.medal_band(medals.card_count(1, amin=(0, 0), amax=(1, 1), size=(0, 0)), pos=(-90, 59), size=(160, 40)),
        CM.medal_band(medals.card_count(2, amin=(0, 0), amax=(1, 1), size=(0, 0)), pos=(310, 59), size=(160, 40)),
        button("Toggle", "Quick levels", [call("mode", "ModeSelection", "OnClickLevelMode")], BLUE, 26,
               pos=(0, -95), size=(300, 64)),
        # Clear while folded: no empty bar before the strip opens.
        obj("Strip", components=[rect(pos=(0, -195), size=(1180, 110)), comp("RectMask2D"),
                                 comp("Image", color=[1, 1, 1, 0]),
                                 comp("ScrollRect", content=ref("stripContent"), horizontal=True, vertical=False)],
            children=[obj("Content", id="stripContent",
                          components=[rect((0, 0.5), (0, 0.5), (0, 0), (2100, 100), (0, 0.5))], children=strip)]),
        button("Garage", "Garage", [call("menu", MM, "OpenBikesPanel")], BLUE, amin=(1, 0), pos=(-150, 60),
               size=(220, 80)),
        button("Back", "Back", [call("mode", "ModeSelection", "Back")], GREY, amin=(0, 0), pos=(130, 60),
               size=(200, 80)),
    ], id="mode", extra=[comp(
        "ModeSelection", vehicleSelection=ref("showroom"), mainPanel=ref("mainPanel"), levelSelection=ref("levels"),
        levelButtons=[ref("mode/Strip/Content/Level%d" % i) for i in range(LEVELS)], content=ref("stripContent"),
        checkpointProgress=ref("modeProgress1"), racingProgress=ref("modeProgress2"))])


def level_panel():
    # Each tile shows its course, and its best time or a lock; a medal mark and, on racing levels,
    # the rivals' lines come on over it.
    buttons = []
    for i in range(LEVELS):
        tile = CM.level_tile(i, [call("levels", "LevelSelection", "SelectLevel", i)], BLUE,
                             pos=(-420 + 210 * (i % 5), 180 - 115 * (i // 5)), size=(180, 101))
        tile["children"][-1:-1] = [medals.tile_mark(), medals.tile_rivals()]  # under the lock
        buttons.append(tile)
    return full("LevelPanel", PANEL, [
        # The heading picture: a chequered flag for checkpoint levels, waves for racing levels.
        box("ModeImage", (1, 1, 1, 1), id="modeImage", amin=(0.5, 1), pos=(0, -55), size=(460, 70), raycast=False),
        # The level screen writes its mode's heading when it shows: a translated label here would
        # write "Choose a level" over it.
        label("Heading", "", 40, (0.05, 0.05, 0.1, 1), id="levelHeading", amin=(0.5, 1), pos=(0, -55),
              size=(460, 70)),
        # The last row ends above the Back button.
        obj("Grid", components=[rect((0, 0), (1, 1), (0, 0), (0, 0))], children=buttons),
        # The rivals row below says the rivals keep a fixed pace; the coach's switch stands at the top
        # left, clear of that row.
        coach.coach_switch("coachSwitchLevels", amin=(0, 1), pos=(150, -55), size=(220, 70)),
        button("Back", "Back", [call("levels", "LevelSelection", "Back")], GREY, amin=(0, 0), pos=(130, 60),
               size=(200, 80)),
        assists_ui.level_difficulty(),
        replay.level_screen_button(),
    ] + ghost_codes.level_screen("levels"), id="levels", extra=[comp(
        "LevelSelection", vehicleSelectionPanel=ref("showroom"), modeSelectionPanel=ref("mode"),
        levelButtons=[ref("levels/Grid/Level%d" % i) for i in range(LEVELS)],
        careerModeSprite="checker", racingModeSprite="waves0", modeImage=ref("modeImage"),
        headingText=ref("levelHeading"),
        checkpointPictures=[CP.level_picture(1, i) for i in range(LEVELS)],
        racingPictures=[CP.level_picture(2, i) for i in range(LEVELS)])])


def showroom_panel(displays):
    race, brake, handling = ratings()
    prices = [price(i) for i in range(VEHICLES)]
    return full("ShowroomPanel", (0, 0, 0, 0), [
        title("Garage", -50),
        SL.name_label(),
        SL.stats_panel(SL.bar_row),
        # Either side of the bike, under the rating panel.
        button("Previous", "<", [call("showroom", "VehicleSelection", "Previous")], GREY, 60, amin=(0, 0.5),
               pos=(70, -20), size=(110, 140)),
        button("Next", ">", [call("showroom", "VehicleSelection", "Next")], GREY, 60, amin=(1, 0.5),
               pos=(-70, -20), size=(110, 140)),
        button("Select", "RIDE", [call("showroom", "VehicleSelection", "Continue")], GREEN, 44, id="select",
               amin=(0.5, 0), pos=(0, 80), size=(320, 110)),
        obj("Buy", id="buy", active=False, components=[
            rect((0.5, 0), (0.5, 0), (0, 80), (320, 110)), comp("Image", color=list(GOLD)),
            comp("Button", onClick=[call("showroom", "VehicleSelection", "BuyVehicle")])], children=[
            label("Price", "", 38, (0.1, 0.1, 0.1, 1), id="price", amin=(0, 0), amax=(1, 1), size=(0, 0))]),
        button("Store", "+ Coins", [call("showroom", "VehicleSelection", "OpenStore")], BLUE, 28, amin=(1, 1),
               pos=(-140, -110), size=(200, 64)),
        button("Back", "Back", [call("showroom", "VehicleSelection", "Back")], GREY, amin=(0, 0), pos=(130, 60),
               size=(200, 80)),
        full("NotEnoughCash", (0, 0, 0, 0.8), [
            label("Text", "Not enough coins for this bike", 40, pos=(0, 80), size=(900, 70)),
            button("GetCoins", "Get coins", [call("showroom", "VehicleSelection", "OpenStore")], BLUE,
                   pos=(-160, -60), size=(260, 90)),
            button("Close", "OK", [call("showroom", "VehicleSelection", "CloseNotEnoughCashPanel")], GREY,
                   pos=(160, -60), size=(260, 90))], id="noCash"),
        full("LoadingPanel", (0.02, 0.1, 0.2, 1), [
            label("Text", "Loading...", 44, pos=(0, 60), size=(600, 80)),
            obj("Slider", id="loadingSlider", components=[
                rect(pos=(0, -30), size=(700, 30)), comp("Image", color=[1, 1, 1, 0.15], raycastTarget=False),
                comp("Slider", fillRect=ref("loadingSlider/Fill"), interactable=False, value=0.0)], children=[
                box("Fill", (0.2, 0.8, 0.3, 1), amin=(0, 0), amax=(1, 1), size=(0, 0), raycast=False)]),
            label("Progress", "0%", 32, id="progress", pos=(0, -80), size=(300, 50))], id="loading"),
    ], id="showroom", extra=[comp(
        "VehicleSelection", selectButton=ref("select"), buyButton=ref("buy"), modeSelectionPanel=ref("mode"),
        notEnoughCashPanel=ref("noCash"), storePanel=ref("store"), raceFillBar=ref("raceBar"),
        brakeFillBar=ref("brakeBar"), handlingFillBar=ref("handlingBar"), raceText=ref("raceText"),
        brakeText=ref("brakeText"), handlingText=ref("handlingText"), priceText=ref("price"), coinsText=ref("coins"),
        prices=prices, race=race, brake=brake, handling=handling, psBuyVehicle=ref("buyPS"),
        allVehiclesCamera=ref("allCam"), oneVehicleCamera=ref("oneCam"), lookAtPos2=ref("lookAt2"),
        cameraObj=ref("allCam"), lookAtPos=ref("lookAt"), tempVector=SL.CAMERA_OFFSET, lookOffset=SL.LOOK_OFFSET,
        nameText=ref("bikeName"), names=SL.NAMES[:VEHICLES],
        vehicles=[ref("v%d" % i) for i in range(VEHICLES)], loadingPanel=ref("loading"),
        loadingSlider=ref("loadingSlider"), progressText=ref("progress"))])


# The coin store's packs 1 to 4 as the Store component pays them: coins, videos needed, and the id of
# the progress label (None: the pack has none). The panels test holds the tiles to the store's table.
STORE_PACKS = [(500, 1, "reward1"), (5000, 5, "reward2"), (10000, 10, "reward3"), (100, 1, None)]


def store_panel():
    tiles = []
    for k, (coins, videos, prog) in enumerate(STORE_PACKS):
        name, op = "Pack%d" % (k + 1), "RewardCoinPack%d" % (k + 1)
        how = "Watch a video" if videos == 1 else "Watch %d videos" % videos
        kids = [label("Coins", "%d coins" % coins, 34, GOLD, amin=(0.5, 1), pos=(0, -50), size=(240, 50)),
                label("How", how, 24, pos=(0, 0), size=(240, 40)),
                button("Watch", "Watch", [call("store", "Store", op)], GREEN, 30, amin=(0.5, 0), pos=(0, 55),
                       size=(200, 76))]
        if prog:
            kids.append(label("Progress", "0 / 1", 28, id=prog, pos=(0, -40), size=(200, 40)))
        tiles.append(box(name, (1, 1, 1, 0.1), kids, pos=(-435 + 290 * k, 0), size=(260, 320)))
    return full("StorePanel", PANEL, [
        title("Free coins"),
        obj("Packs", components=[rect((0, 0), (1, 1), (0, 0), (0, 0))], children=tiles),
        # Top left, clear of the notices that show at the bottom of the screen.
        button("Close", "Close", [call("store", "Store", "CloseStore")], GREY, amin=(0, 1), pos=(130, -50),
               size=(200, 72)),
    ], id="store", extra=[comp("Store", coinsText=ref("coins"),
                                **{prog + "Text": ref(prog) for _, _, prog in STORE_PACKS if prog},
                                storePanel=ref("store"))])


def turntable(i, x):
    """The vehicle on show turns slowly after its pivot; a drag spins the pivot."""
    return obj("Pivot%d" % i, id="pivot%d" % i, position=[x, 0.3, 0], rotation=[0, SL.RESTING_YAW, 0],
               components=[comp("CamRotate", camObj=ref("v%d" % i), target=ref("pivot%d" % i),
                                speed=SL.TURN_DEGREES_PER_SECOND)])


def pedestal_parts():
    """A round floating dock for a bike on show: a plank deck on an orange float, with cleats."""
    parts = [D.part("disc", [0, 0, 0], [4.4, 0.3, 4.4], D.WOOD),
             D.part("ring", [0, -0.2, 0], [4.9, 2.2, 4.9], [1.0, 0.45, 0.1])]
    for k in range(4):
        parts.append(D.part("box", [0, 0.16, 0], [4.3, 0.02, 0.08], D.DARK_WOOD, rot=[0, k * 45, 0]))
    for k in range(4):
        a = math.radians(45 + 90 * k)
        parts.append(D.part("cylinder", [1.9 * math.sin(a), 0.3, 1.9 * math.cos(a)], [0.18, 0.35, 0.18], D.DARK_ROCK))
    return parts


def showroom_world(displays):
    kids = []
    for i in range(VEHICLES):
        x = -SPACING * i
        kids.append(D.scenery("Pedestal%d" % i, pedestal_parts(), position=[x, -0.35, 0]))
        kids.append(obj("Vehicle%d" % i, id="v%d" % i, position=[x, 0.3, 0], rotation=[0, SL.RESTING_YAW, 0],
                        children=[instance(displays[i], name="Display")]))
        kids.append(turntable(i, x))
    return [
        obj("Showroom", children=kids),
        menu_backdrop(),
        # Mirrors whichever of the two cameras is on (both are tagged main).
        water.ocean("Water", None, [-165, -0.6, 0], [500, 1, 200]),
        water.lighting(fog_start=150, fog_end=1200),
        obj("Sun", rotation=[45, -35, 0], components=[comp("Light", type=1, intensity=1.15)]),
        obj("LookAt", id="lookAt", position=[0, 0.8, 0]),
        obj("LookAt2", id="lookAt2", position=[0, 0.8, 0]),
        # The showroom camera glides along the row; it is shown only with the showroom.
        obj("AllVehiclesCamera", id="allCam", tag="MainCamera", active=False, position=SL.CAMERA_OFFSET, components=[
            comp("Camera", fieldOfView=SL.CAMERA_FIELD_OF_VIEW, farClipPlane=800), comp("AudioListener")]),
        # Behind the other menus a slowly circling camera shows the vehicle last on show.
        obj("OneVehicleCamera", id="oneCam", components=[comp("ShowroomTurntable", degreesPerSecond=-8)], children=[
            obj("Camera", tag="MainCamera", position=[1.5, 2.0, 6.5], rotation=[12, 190, 0], components=[
                comp("Camera", fieldOfView=50, farClipPlane=800), comp("AudioListener")])]),
        obj("BuyPS", id="buyPS", components=[comp(
            "ParticleSystem", duration=1.2, loop=False, playOnAwake=False, startLifetime=1.2, startSpeed=6,
            startSize=0.4, startColor=list(GOLD), endColor=[1, 0.85, 0.2, 0], rateOverTime=0,
            bursts=[{"time": 0, "count": 60}], shape=1, shapeRadius=1.0, worldSpace=True, maxParticles=120,
            sharedMaterial="Particles/Additive")]),
    ]


def menu_backdrop():
    """What the menus look out on behind the bikes: islands, a lighthouse, a shore of hills round the
    sea, boats cruising and balloons, all on the menu's water level."""
    import random
    rng = random.Random(3)
    outline = D.outline_around([(-330, -120), (0, -120), (-330, 40), (0, 40)], 230, rng, count=72, coves=0.14)
    kids = [D.shoreline("Shore", outline, height=40, width=220, wall=False)] + D.coast_props(outline, rng, every=4)
    for k, (x, z, r) in enumerate([(-40, -95, 16), (-150, -140, 24), (-260, -90, 13), (60, -170, 20)]):
        isl = D.dressed_island("Island%d" % k, [x, 0, z], r, 5.5, 400 + k)
        if k == 1:
            isl["children"].append(D.windmill("Windmill", [0, 5.0, 0], 20))
        kids.append(isl)
    kids.append(D.lighthouse([-205, 0.5, -205]))
    for b in range(2):
        pts = D.ring_route(-160, -60, 230 - 40 * b, 120 - 20 * b, 12, phase=b * 1.3)
        if b:
            pts.reverse()
        kids.append(D.route("BoatRoute%d" % b, "menuBoatRoute%d" % b, pts))
        kids.append(D.boat("Boat%d" % b, "menuBoatRoute%d" % b, [pts[0][0], 0, pts[0][1]], b, D.ROOFS[b + 1], speed=6))
    for b in range(2):
        kids.append(D.sky_points("SkyPoints%d" % b, "menuSky%d" % b, -160, -150, 140, rng, low=40, high=70))
        kids.append(D.balloon("Balloon%d" % b, "menuSky%d" % b, [-120 - 80 * b, 55, -160], D.BALLOON_COLOURS[b + 1], speed=4))
    return obj("Backdrop", position=[0, -0.6, 0], children=kids)


def persistent():
    return [
        obj("DatabaseManager", components=[comp("DatabaseManager", moreGamesURL="page:store.html",
                                                privacyPolicyURL="page:privacy.html")]),
        sound_manager(),
        obj("RewardedAdsController", components=[comp("RewardedAdsController")]),
    ]


def ad_caller(location):
    """A child that asks for an interstitial each time its panel is shown (0 main menu, 1 selection)."""
    return obj("AdsCaller", components=[comp("Adscaller_KVX", adLocation=location)])


def with_ad_caller(panel, location, extra=()):
    panel.setdefault("children", []).extend([ad_caller(location)] + list(extra))
    return panel


def ad_objects():
    """The ad layer's identifiers, adapters and this scene's connectivity probe."""
    return [
        obj("AdsIds", components=[comp("AdsIds_KVX", bannerPosition=0, bannerSize=0, adAppId="wakeline-app",
                                       adMobBanner="house-banner", adMobInterstitial="house-interstitial",
                                       adMobRewarded="house-rewarded", adMobNative="house-native",
                                       applovinSdkKey="house-sdk-key", vidnetAdsId="house-game")]),
        obj("AdMob", components=[comp("AdMob_KVX")]),
        obj("Lovin", components=[comp("Lovin_KVX", MenuSceneName=1)]),
        obj("InternetPing", components=[comp("CheckInternetPing_KVX", timeOut=1.0)]),
    ]


def native_ad_panel():
    """The main menu's native ad: filled from the loaded ad, hidden until one arrives."""
    panel = box("Panel", (0.06, 0.09, 0.14, 0.92), [
        obj("Picture", components=[rect((0, 0.5), pos=(80, 12), size=(128, 72)),
                                   comp("RawImage", raycastTarget=False)]),
        obj("AdChoice", components=[rect((1, 1), pos=(-14, -14), size=(20, 20)), comp("RawImage", raycastTarget=False)]),
        # Room for a headline of two lines over the body.
        label("Headline", "", 20, GOLD, id="nativeHeadline", amin=(0, 1), pos=(278, -30), size=(232, 48)),
        # Big enough to read on the smallest windows.
        label("Body", "", 18, id="nativeBody", amin=(0, 0.5), pos=(278, -16), size=(232, 90)),
        button("CallToAction", "", [], GREEN, 20, amin=(0, 0), pos=(80, 22), size=(128, 34)),
        label("Tag", "Ad", 16, amin=(0, 1), pos=(40, -13), size=(76, 20)),
    # Right, under Play: the cross-promotion card holds the left side.
    ], id="nativePanel", active=False, amin=(1, 0.5), pos=(-210, -128), size=(404, 170))
    return obj("NativeAd", components=[rect(amin=(0, 0), amax=(1, 1), size=(0, 0)), comp(
        "Native_AdsController", mainImage=ref("nativePanel/Picture"), headline=ref("nativeHeadline"),
        text_btn=ref("nativePanel/CallToAction/Label"), adChoice=ref("nativePanel/AdChoice"),
        mainBodyText=ref("nativeBody"), nativePanel=ref("nativePanel"))], children=[panel])


def home_scene(displays):
    canvas = obj("Canvas", components=[comp("Canvas", referenceResolution=[1280, 720], expand=True)],
                 children=[with_ad_caller(main_panel(), 0, [native_ad_panel()]), with_ad_caller(mode_panel(), 1),
                           with_ad_caller(level_panel(), 1), showroom_panel(displays), achievements_panel(),
                           gift_panel(), more_games_panel(), settings_panel(), assists_ui.assists_panel(), controls_screen.panel(), daily_panel(), store_panel(), policy_panel(),
                           quit_panel()])
    objects = persistent() + ad_objects() + showroom_world(displays) + [
        canvas, top_bar(), settings_controller()] + cross_promotion() + [
        obj("MainMenu", id="menu", components=[comp(
            MM, policyPanel=ref("policy"), mainPanel=ref("mainPanel"), modePanel=ref("mode"),
            vehicleSelectionPanel=ref("showroom"), storePanel=ref("store"), settingsPanel=ref("settings"),
            quitPanel=ref("quit"), declineNotice=ref("declineNotice"), coinsText=ref("coins"), dailyRewardObj=ref("daily"), moreGamesPanel=ref("moreGames"),
            privacyPolicyURL="page:privacy.html")]),
    ]
    return write_scene("scenes/home.json", "home", way_out.mark_main(way_out.mark(objects, way_out.MENUS), way_out.MENUS_MAIN))


def startup_scene():
    objects = persistent() + [
        obj("Splash", components=[comp("SceneSwitch_KVX", time=2, scene=1)]),
        obj("Canvas", components=[comp("Canvas", referenceResolution=[1280, 720], expand=True)], children=[
            box("Background", (0.02, 0.1, 0.2, 1), [
                picture("Logo", LOGO, pos=(0, 60), size=(900, 260)),
                label("Tagline", "ride the open water", 34, pos=(0, -115), size=(800, 50))],
                amin=(0, 0), amax=(1, 1), size=(0, 0))]),
    ]
    return write_scene("scenes/startup.json", "startup", objects)


def ad_test_scenes():
    """The ad test scenes: panels that fire the ad callers, and every network called directly."""
    T, G = "AdsTest_KVX", "GamePlayTest_KVX"

    def col(buttons, x):
        return [button(n, t, [c], BLUE, 22, pos=(x, 200 - 62 * i), size=(300, 54)) for i, (n, t, c) in enumerate(buttons)]

    direct = [("Native", "Native ad", call("tester", "Test_AdsCaller", "NativeAdsCall")),
              ("Banner", "Banner", call("tester", "Test_AdsCaller", "BannerRequest")),
              ("LovinInter", "AppLovin interstitial", call("tester", "Test_AdsCaller", "ShowApplovineInterstitail")),
              ("LovinRewarded", "AppLovin rewarded", call("tester", "Test_AdsCaller", "ShowApplovinRewarded")),
              ("AdmobInter", "AdMob interstitial", call("tester", "Test_AdsCaller", "AdmobInterstial")),
              ("AdmobRewarded", "AdMob rewarded", call("tester", "Test_AdsCaller", "AdmobRewardedVideo")),
              ("Vidnet", "Video network", call("tester", "Test_AdsCaller", "ShowVidnet")),
              ("VidnetRewarded", "Video network rewarded", call("tester", "Test_AdsCaller", "ShowVidnetRewardedAd"))]
    menu = with_ad_caller(full("MainMenuPannel", PANEL, [title("Ad test: main menu")] + col([
        ("Selection", "Selection", call("tests", T, "BtnSelection")),
        ("GamePlay", "Game play", call("tests", T, "BtnGamePlay"))], -420) + col(direct, 0) + [native_ad_panel()],
        id="testMenu", active=True), 0)
    selection = with_ad_caller(full("SelectionPannel", PANEL, [title("Ad test: selection")] + col([
        ("MainMenu", "Main menu", call("tests", T, "BtnMainMenu")),
        ("GamePlay", "Game play", call("tests", T, "BtnGamePlay"))], 0), id="testSelection"), 1)
    canvas = obj("Canvas", components=[comp("Canvas", referenceResolution=[1280, 720], expand=True)],
                 children=[menu, selection])
    objects = persistent() + ad_objects() + [canvas, obj("Tests", id="tests", components=[
        comp(T, MainMenuPannel=ref("testMenu"), selectionPannel=ref("testSelection"))]),
        obj("Tester", id="tester", components=[comp("Test_AdsCaller",
                                                    native_AdsController=ref("testMenu/NativeAd"))])]
    write_scene("scenes/ads_test.json", "AdsTest", objects)

    back = [("Back", "Back", call("play", G, "btnBack")), ("BackMainMenu", "Main menu", call("play", G, "btnBackMainMenu"))]
    panels = [
        full("GameOn", (0, 0, 0, 0), [title("Ad test: game play")] + col([
            ("Pause", "Pause", call("play", G, "btnPause")), ("GameOver", "Game over", call("play", G, "btnGameOver")),
            ("GameSuccess", "Game success", call("play", G, "btnGameSuccess"))], 0), id="gameOn", active=True),
        with_ad_caller(full("PausePannel", PANEL, [title("Paused")] + col(back, 0), id="pause"), 2),
        with_ad_caller(full("GameOverPannel", PANEL, [title("Game over")] + col(back, 0), id="over"), 3),
        with_ad_caller(full("GameSuccessPannel", PANEL, [title("Level complete")] + col(back, 0), id="success"), 3),
        full("LoadingPannel", PANEL, [title("Loading")], id="loading"),
    ]
    canvas = obj("Canvas", components=[comp("Canvas", referenceResolution=[1280, 720], expand=True)],
                 children=panels)
    objects = [canvas, obj("InternetPing", components=[comp("CheckInternetPing_KVX", timeOut=1.0)]),
               obj("GamePlay", id="play", components=[comp(G, pasuePannel=ref("pause"), gameOverPannel=ref("over"),
                                                           gameSuccessPannel=ref("success"), gameOn=ref("gameOn"),
                                                           lodingPannel=ref("loading"))])]
    write_scene("scenes/gameplay_test.json", "GamePlay", objects)


def main():
    ap = argparse.ArgumentParser()
    add_output_arg(ap)
    set_output(ap.parse_args().out)
    displays = ["prefabs/vehicles/display_%d.json" % i for i in range(VEHICLES)]
    write_png(LOGO, 900, 260, art.logo())
    write_png(COIN_ICON, 64, 64, art.coin())
    write_png(CM.LOCK_ICON, 48, 48, CM.lock_icon())
    startup_scene()
    home_scene(displays)
    ad_test_scenes()


if __name__ == "__main__":
    main()
