#!/usr/bin/env python3
"""Writes content/scenes/menu.json, the menu scene: main menu, level list,
loading panel, weapon shop, quests, statistics and settings. The scene is
laid out on the 1920x1080 reference canvas; panels stretch with the screen,
so the extra width of a long phone goes to their margins.

Run from the repository root: python3 tools/gen_menu_scene.py
"""
import json
import os

BG = [0.055, 0.06, 0.068, 1]
PLATE = [0.11, 0.12, 0.135, 0.94]
PLATE_DARK = [0.075, 0.08, 0.09, 0.96]
RED = [0.74, 0.14, 0.1, 1]
RED_DARK = [0.45, 0.09, 0.07, 1]
GOLD = [1, 0.74, 0.2, 1]
GREEN = [0.22, 0.62, 0.3, 1]
GREY = [0.32, 0.34, 0.37, 1]
TEXT = [0.93, 0.92, 0.88, 1]
MUTED = [0.64, 0.65, 0.62, 1]
DIM = [0, 0, 0, 0.72]

MM = "MM"


def rt(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchor_min": list(amin), "anchor_max": list(amax or amin),
            "pivot": list(pivot), "anchored_position": list(pos), "size": list(size)}


def stretch(l=0, r=0, b=0, t=0):
    # Insets from each edge of the parent.
    return {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "pivot": [0.5, 0.5],
            "anchored_position": [(l - r) / 2, (b - t) / 2], "size": [-(l + r), -(b + t)]}


def obj(name, comps=(), children=(), active=True):
    o = {"name": name, "components": list(comps)}
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    return o


def image(color, hit=True, sprite=None):
    c = {"type": "Image", "color": color, "image_type": "Simple", "hit_target": hit}
    if sprite:
        c["sprite"] = sprite
    return c


def text(s, size=40, color=TEXT, align="MiddleCenter"):
    return {"type": "Text", "text": s, "font_size": size, "alignment": align, "color": color}


def ev(method, target=MM, comp="MM_manager", kind=None, val=None):
    e = {"target": target, "component": comp, "method": method}
    if kind:
        e["arg_kind"] = kind
        e["arg_" + kind] = val
    return e


def anim(method):
    return ev(method, comp="MM_Animation")


def label(name, s, r, size=40, color=TEXT, align="MiddleCenter"):
    return obj(name, [r, text(s, size, color, align)])


def button(name, caption, r, clicks, color=RED, size=44, children=(), active=True, caption_color=TEXT):
    kids = [label("Label", caption, stretch(), size, caption_color)] if caption else []
    return obj(name, [r, image(color), {"type": "Button", "on_click": clicks}], kids + list(children), active)


def slider(name, r, lo=0, hi=100, value=0, fill=GOLD, back=[0.2, 0.21, 0.23, 1], interactable=False, extra=(),
           track=True):
    kids = []
    if track:
        kids.append(obj("Track", [stretch(), image(back, hit=False)]))
    kids.append(obj("Fill", [stretch(), {"type": "Image", "color": fill, "image_type": "Filled", "hit_target": False}]))
    return obj(name, [r, {"type": "Slider", "min_value": lo, "max_value": hi, "value": value,
                           "interactable": interactable, "on_value_changed": list(extra)}], kids)


def chip(name, icon, icon_color, r):
    # A balance read-out: icon square and number on a dark plate.
    return obj(name, [r, image(PLATE_DARK, hit=False)], [
        obj("Icon", [rt((0, 0.5), pos=(40, 0), size=(52, 52)), image(icon_color, hit=False)],
            [label("Glyph", icon, stretch(), 36, [0.1, 0.08, 0.05, 1])]),
        label("Value", "0", rt((0, 0), (1, 1), pos=(38, 0), size=(-86, 0)), 40, TEXT, "MiddleLeft")])


def back_button(anim_method, extra=()):
    return button("Back", "< BACK", rt((0, 1), pos=(130, -70), size=(220, 86)),
                  [anim(anim_method)] + list(extra), GREY, 38)


def header(title):
    return label("Title", title, rt((0.5, 1), pos=(0, -70), size=(1000, 90)), 60, TEXT)


def balances(prefix=""):
    return [chip("Cash", "$", GOLD, rt((1, 1), pos=(-420, -70), size=(250, 80))),
            chip("Medal", "M", [0.85, 0.85, 0.9, 1], rt((1, 1), pos=(-150, -70), size=(250, 80)))]


def panel(name, children, direction="right", active=False):
    return obj(name, [stretch(), {"type": "UiAnimation", "direction": direction}], children, active)


def modal(name, title, body, buttons, extra=(), size=(1000, 560)):
    inner = [label("Title", title, rt((0.5, 1), pos=(0, -60), size=(size[0] - 80, 80)), 54, TEXT),
             label("Body", body, rt((0.5, 0.5), pos=(0, 40), size=(size[0] - 120, 180)), 38, MUTED)]
    return obj(name, [stretch(), image(DIM), {"type": "ModalPanel"}],
               [obj("Panel", [rt(size=size), image(PLATE)], inner + list(extra) + list(buttons))], active=False)


# ---------------------------------------------------------------------------
# Data

with open("content/scenes/mission.json") as f:
    mission_doc = json.load(f)
missions = next(o for o in mission_doc["objects"] if o["name"] == "AllMissionInfo")

SHOP = [  # model, name, dollars?, price, range, damage, accuracy, upgraded range, damage, accuracy
    ("sniper", "Sniper", True, 0, 85, 70, 80, 100, 100, 100),
    ("m4", "M4", True, 0, 55, 40, 60, 75, 70, 85),
    ("ak47", "AK-47", True, 600, 55, 50, 50, 75, 80, 75),
    ("shotgun", "ShotGun", True, 900, 25, 85, 30, 40, 100, 55),
    ("m1911", "M9", False, 50, 35, 40, 60, 55, 65, 85),
    ("mp5", "MP5", True, 1200, 40, 35, 65, 60, 65, 90),
    ("fnp", "FNP-90", False, 120, 45, 40, 70, 65, 70, 95),
]

KILLS = [10, 25, 50, 100, 150, 250, 400, 600, 800, 1000]
MINUTES = [10, 20, 30, 60, 90, 120, 180, 240, 300, 400]
HEADSHOTS = [5, 10, 20, 40, 60, 80, 100, 150, 200, 300]
WEAPON_KILLS = [10, 20, 30, 50, 75, 10, 20, 30, 50, 75]
DISTANCE = [5, 10, 15, 20, 30, 40, 50, 60, 80, 100]
targets, medals = [], []
for n in range(100):
    kind, t = n % 10, n // 10
    targets.append({0: KILLS, 1: MINUTES, 3: HEADSHOTS, 9: DISTANCE}.get(kind, WEAPON_KILLS)[t] if kind not in (2, 8) else 0)
    medals.append(10 + 5 * t if kind in (2, 8) else 5 + 5 * t)

# ---------------------------------------------------------------------------
# Main menu

def card_row(name, caption, y, value):
    # A caption on the left, its value on the right.
    return obj(name, [rt((0.5, 1), pos=(0, y), size=(680, 60))], [
        label("Caption", caption, rt((0, 0.5), pos=(0, 0), size=(420, 60), pivot=(0, 0.5)), 32, MUTED, "MiddleLeft"),
        label(value, "-", rt((1, 0.5), pos=(0, 0), size=(400, 60), pivot=(1, 0.5)), 38, TEXT, "MiddleRight")])


main_menu = panel("MainMenu", [
    label("Title", "MARROWFALL", rt((0, 1), pos=(520, -120), size=(960, 150), pivot=(0.5, 0.5)), 120, RED),
    label("Tagline", "They came up from the mines. Hold the line.",
          rt((0, 1), pos=(520, -215), size=(960, 50)), 34, MUTED),
    chip("Cash", "$", GOLD, rt((1, 1), pos=(-420, -70), size=(250, 80))),
    chip("Medal", "M", [0.85, 0.85, 0.9, 1], rt((1, 1), pos=(-150, -70), size=(250, 80))),
    button("Play", "PLAY", rt((0, 0.5), pos=(340, 40), size=(520, 170)), [anim("MenuToLevelSelection")], RED, 84),
    button("Shop", "SHOP", rt((0, 0.5), pos=(205, -150), size=(250, 120)), [anim("MenuToShop"), ev("Open_Waapon")],
           PLATE, 42),
    button("Quests", "QUESTS", rt((0, 0.5), pos=(475, -150), size=(250, 120)),
           [anim("MenuToQuest"), ev("resetQuest", target="Quests", comp="Quest")], PLATE, 42,
           children=[obj("Badge", [rt((1, 1), pos=(-10, -10), size=(64, 52)), image(RED, hit=False)],
                         [label("Count", "00", stretch(), 32, TEXT)])]),
    button("Settings", "SETTINGS", rt((0, 0.5), pos=(205, -290), size=(250, 120)), [anim("MenuToSetting")], PLATE, 38),
    button("Score", "STATS", rt((0, 0.5), pos=(475, -290), size=(250, 120)), [anim("MenuToScore"), ev("MenuToScore")],
           PLATE, 42),
    button("Rate", "RATE", rt((1, 0), pos=(-560, 80), size=(220, 90)), [ev("openurl")], GREY, 36),
    button("Share", "SHARE", rt((1, 0), pos=(-320, 80), size=(220, 90)),
           [ev("ShareLink", kind="string", val="Hold the line against the horde in Marrowfall!")], GREY, 36),
    button("Exit", "EXIT", rt((1, 0), pos=(-80 - 0, 80), size=(140, 90)),
           [anim("BackKey")], RED_DARK, 36),
    obj("Card", [rt((1, 0.5), pos=(-440, 0), size=(760, 580)), image(PLATE, hit=False)], [
        label("Loadout", "LOADOUT", rt((0, 1), pos=(40, -50), size=(600, 60), pivot=(0, 0.5)), 40, GOLD, "MiddleLeft"),
        card_row("Primary", "PRIMARY", -120, "TxtPrimary"),
        card_row("Secondary", "SECONDARY", -190, "TxtSecondary"),
        obj("Rule", [rt((0.5, 1), pos=(0, -245), size=(680, 4)), image(GREY, hit=False)]),
        label("Campaign", "CAMPAIGN", rt((0, 1), pos=(40, -300), size=(600, 60), pivot=(0, 0.5)), 40, GOLD,
              "MiddleLeft"),
        card_row("Unlocked", "MISSIONS UNLOCKED", -370, "TxtUnlocked"),
        card_row("Kills", "ZOMBIES KILLED", -440, "TxtKills"),
        label("TxtNext", "MISSION 1", rt((0.5, 1), pos=(0, -520), size=(680, 60)), 34, TEXT),
    ]),
    label("Hint", "Mouse or gamepad: d-pad moves, A selects, B goes back",
          rt((0, 0), pos=(560, 60), size=(1000, 44)), 28, MUTED, "MiddleLeft"),
], direction="left", active=True)

# ---------------------------------------------------------------------------
# Level selection: 20 buttons in two rows of ten in a sideways scrolling list

COLS, BW, BH, GAP = 10, 300, 300, 34
level_buttons = []
for i in range(20):
    row, col = i // COLS, i % COLS
    x = GAP + col * (BW + GAP) + BW / 2
    y = -(GAP / 2 + row * (BH + GAP) + BH / 2)
    n = i + 1
    level_buttons.append(obj(f"Level {n}", [
        rt((0, 1), pos=(x, y), size=(BW, BH)), image(PLATE),
        {"type": "Button", "on_click": [ev("OpenLevel", kind="int", val=n),
                                         ev("LoadLevel", target="Loader", comp="Loading", kind="int", val=n)]}], [
        label("Number", str(n), rt((0.5, 1), pos=(0, -95), size=(BW, 120)), 100, TEXT),
        label("LevelName", "Mission", rt((0.5, 0), pos=(0, 118), size=(BW - 20, 50)), 30, MUTED),
        obj("Stars", [rt((0.5, 0), pos=(0, 55), size=(180, 60)), image([1, 1, 1, 1], hit=False, sprite="stars_0")]),
        slider("Slider", rt((0.5, 0), pos=(0, 18), size=(BW - 40, 14)), 0, 1, 0, GREEN),
        obj("Lock", [stretch(), image([0.03, 0.03, 0.035, 0.86]),
                     {"type": "Button", "normal_color": [1, 1, 1, 1], "pressed_color": [1, 1, 1, 1]}], [
            obj("Shackle", [rt(pos=(0, 42), size=(70, 60)), image([0.55, 0.56, 0.58, 1], hit=False)],
                [obj("Hole", [rt(pos=(0, -8), size=(40, 44)), image([0.03, 0.03, 0.035, 1], hit=False)])]),
            obj("Body", [rt(pos=(0, -10), size=(110, 84)), image([0.62, 0.63, 0.66, 1], hit=False)]),
            label("Text", "LOCKED", rt((0.5, 0), pos=(0, 50), size=(BW, 50)), 34, MUTED)]),
    ]))

content_w = GAP + COLS * (BW + GAP)
level_panel = panel("LevelSelection", [
    header("SELECT MISSION"), back_button("LevelSelectionToMenu"), *balances(),
    obj("Scroll", [stretch(40, 40, 130, 200), {"type": "ScrollView", "content": "Canvas/LevelSelection/Scroll/Levels",
                                               "viewport": "Canvas/LevelSelection/Scroll", "horizontal": True,
                                               "vertical": False}, image([0, 0, 0, 0.25])], [
        obj("Levels", [rt((0, 0.5), (0, 0.5), pos=(0, 0), size=(content_w, 2 * BH + 2 * GAP), pivot=(0, 0.5))],
            level_buttons)]),
    label("Hint", "Clear a mission to unlock the next one", rt((0.5, 0), pos=(0, 70), size=(1200, 50)), 32, MUTED),
])

# ---------------------------------------------------------------------------
# Loading panel: its own canvas, kept on screen while the mission loads

loading_canvas = obj("LoadingCanvas", [{"type": "Canvas", "sorting_order": 100}, stretch(), image(BG)], [
    label("Title", "LOADING", rt((0.5, 0.5), pos=(0, 160), size=(1200, 120)), 96, TEXT),
    label("Mission", "MISSION 1", rt((0.5, 0.5), pos=(0, 60), size=(1400, 70)), 48, GOLD),
    slider("Bar", rt((0.5, 0.5), pos=(0, -60), size=(1200, 44)), 0, 1, 0, RED),
    label("Percent", "0%", rt((0.5, 0.5), pos=(0, -130), size=(400, 60)), 44, TEXT),
    label("Hint", "Aim for the head: it takes three times the damage.",
          rt((0.5, 0), pos=(0, 90), size=(1600, 50)), 32, MUTED),
], active=False)

# ---------------------------------------------------------------------------
# Shop

SH = "Canvas/Shop"
tiles = []
for g, (model, name, dollars, price, *_r) in enumerate(SHOP):
    tiles.append(obj(f"Tile {g}", [rt((0, 1), pos=(180, -(60 + g * 124)), size=(340, 112)), image(PLATE),
                                   {"type": "Button", "on_click": [ev("SelectGun", kind="int", val=g)]}], [
        label("Name", name, rt((0, 0.5), pos=(120, 14), size=(220, 50)), 38, TEXT, "MiddleLeft"),
        obj("price", [rt((0, 0.5), pos=(120, -28), size=(220, 40))],
            [label("Text", str(price), stretch(), 30, GOLD if dollars else [0.85, 0.85, 0.9, 1], "MiddleLeft")]),
        obj("lock", [rt((1, 0.5), pos=(-34, 0), size=(44, 44)), image([0.6, 0.6, 0.62, 1], hit=False)],
            [label("L", "X", stretch(), 30, [0.1, 0.1, 0.1, 1])]),
        obj("primary", [rt((1, 1), pos=(-40, -22), size=(64, 30)), image(GOLD, hit=False)],
            [label("T", "1ST", stretch(), 22, [0.1, 0.08, 0.05, 1])], active=False),
        obj("secondary", [rt((1, 0), pos=(-40, 22), size=(64, 30)), image([0.55, 0.75, 1, 1], hit=False)],
            [label("T", "2ND", stretch(), 22, [0.05, 0.08, 0.12, 1])], active=False),
    ]))
for k, (item, cap) in enumerate([("grenade", "GRENADE"), ("armor", "ARMOUR")]):
    tiles.append(obj(f"Item {item}", [rt((0, 1), pos=(180, -(60 + (len(SHOP) + k) * 124)), size=(340, 112)),
                                       image([0.16, 0.15, 0.12, 0.94]),
                                       {"type": "Button", "on_click": [ev("openOtherItem", kind="string", val=item)]}],
                     [label("Name", cap, rt((0, 0.5), pos=(175, 0), size=(300, 60)), 38, GOLD, "MiddleLeft")]))


def bar_row(y, caption, prefix):
    return obj(caption, [rt((0.5, 0), pos=(0, y), size=(720, 44))], [
        label("Caption", caption.upper(), rt((0, 0.5), pos=(-10, 0), size=(220, 44), pivot=(1, 0.5)), 32, MUTED,
              "MiddleRight"),
        slider("Upgraded", stretch(), 0, 100, 0, [0.45, 0.36, 0.15, 1]),
        slider("Now", stretch(), 0, 100, 0, GOLD, track=False),
    ])


def levels_indicator():
    pips = []
    for level in range(5):
        dots = [obj(f"Pip {p}", [rt((0, 0.5), pos=(30 + p * 56, 0), size=(44, 20)),
                                 image(GOLD if p < level else [0.25, 0.26, 0.28, 1], hit=False)]) for p in range(4)]
        pips.append(obj(f"Level {level}", [rt((0, 0), (1, 1), size=(0, 0))], dots +
                        [label("Text", f"LEVEL {level}", rt((1, 0.5), pos=(-90, 0), size=(170, 40)), 30, TEXT)],
                        active=False))
    return obj("Levels", [rt((0.5, 0), pos=(0, 330), size=(420, 44))], pips)


def confirm_bars():
    rows = []
    for k, cap in enumerate(["Range", "Damage", "Accuracy"]):
        rows.append(obj(cap, [rt((0.5, 0.5), pos=(80, 10 - k * 64), size=(560, 36))], [
            label("Caption", cap.upper(), rt((0, 0.5), pos=(-10, 0), size=(200, 40), pivot=(1, 0.5)), 30, MUTED,
                  "MiddleRight"),
            slider("Full", stretch(), 0, 100, 0, [0.3, 0.26, 0.16, 1]),
            slider("After", stretch(), 0, 100, 0, GREEN, track=False),
            slider("Now", stretch(), 0, 100, 0, GOLD, track=False)]))
    return rows


def yes_no(yes_clicks, no_target, yes="YES", no="NO"):
    return [button("Yes", yes, rt((0.5, 0), pos=(-170, 80), size=(280, 100)), yes_clicks, GREEN, 44),
            button("No", no, rt((0.5, 0), pos=(170, 80), size=(280, 100)),
                   [ev("HideWindow", kind="object", val=no_target)], GREY, 44)]


shop_panel = panel("Shop", [
    header("ARMOURY"), back_button("ShopToMenu", [ev("ShoptoMenu")]), *balances(),
    chip("Grenades", "G", [0.55, 0.75, 0.4, 1], rt((1, 1), pos=(-420, -165), size=(250, 80))),
    chip("Armour", "A", [0.55, 0.75, 1, 1], rt((1, 1), pos=(-150, -165), size=(250, 80))),
    obj("List", [rt((0, 0), (0, 1), pos=(230, -70), size=(380, -280)), {"type": "ScrollView",
         "content": SH + "/List/Tiles", "viewport": SH + "/List", "horizontal": False, "vertical": True},
                 image([0, 0, 0, 0.3])], [
        obj("Tiles", [rt((0.5, 1), pos=(0, 0), size=(360, 124 * (len(SHOP) + 2) + 10), pivot=(0.5, 1))], tiles)]),
    obj("Display", [stretch(460, 620, 40, 160)], [
        label("GunName", "Sniper", rt((0.5, 1), pos=(0, -40), size=(800, 90)), 70, TEXT),
        obj("Grenade", [rt(pos=(0, 150), size=(160, 220)), image([0.3, 0.36, 0.22, 1], hit=False)],
            [obj("Pin", [rt((0.5, 1), pos=(0, 20), size=(60, 40)), image([0.6, 0.6, 0.62, 1], hit=False)])],
            active=False),
        obj("Armor", [rt(pos=(0, 150), size=(260, 260)), image([0.2, 0.26, 0.36, 1], hit=False)],
            [label("T", "ARMOUR", stretch(), 40, [0.75, 0.8, 0.9, 1])], active=False),
        levels_indicator(),
        obj("Bars", [rt((0.5, 0), pos=(0, 150), size=(720, 200))], [
            bar_row(140, "Range", "r"), bar_row(80, "Damage", "d"), bar_row(20, "Accuracy", "a")]),
    ]),
    obj("Actions", [rt((1, 0), (1, 1), pos=(-300, -70), size=(520, -300))], [
        obj("Guns", [stretch()], [
            button("Buy", "", rt((0.5, 0), pos=(0, 420), size=(440, 130)), [ev("Buy_Gun")], GREEN, 46, children=[
                label("Caption", "BUY", rt((0.5, 1), pos=(0, -36), size=(400, 60)), 46, TEXT),
                obj("CDoller", [rt((0.5, 0), pos=(0, 34), size=(400, 46))],
                    [label("Price", "0 $", stretch(), 36, GOLD)]),
                obj("CMedal", [rt((0.5, 0), pos=(0, 34), size=(400, 46))],
                    [label("Price", "0 MEDALS", stretch(), 36, [0.85, 0.85, 0.9, 1])], active=False),
                label("MedalLabel", "50", rt((1, 1), pos=(-20, -20), size=(10, 10)), 1, [0, 0, 0, 0])],
                active=False),
            button("Upgrade", "", rt((0.5, 0), pos=(0, 420), size=(440, 130)),
                   [ev("WeaponUpgrade", kind="int", val=1)], RED, 46, children=[
                label("Caption", "UPGRADE", rt((0.5, 1), pos=(0, -36), size=(400, 60)), 46, TEXT),
                label("Price", "150 $", rt((0.5, 0), pos=(0, 34), size=(400, 46)), 36, GOLD)]),
            button("Primary", "PRIMARY", rt((0.5, 0), pos=(-112, 250), size=(216, 100)), [ev("Primary")], GREY, 36,
                   caption_color=[0.08, 0.07, 0.05, 1]),
            button("Secondary", "SECONDARY", rt((0.5, 0), pos=(112, 250), size=(216, 100)), [ev("Secondary")], GREY,
                   32, caption_color=[0.08, 0.07, 0.05, 1]),
        ]),
        obj("Items", [stretch()], [
            button("BuyItem", "BUY ONE  100 $", rt((0.5, 0), pos=(0, 420), size=(440, 130)), [ev("Buy_OtherItem")],
                   GREEN, 42),
            button("ItemUpgrade", "", rt((0.5, 0), pos=(0, 260), size=(440, 130)), [ev("ItemUpgrade")], RED, 42,
                   children=[label("Caption", "UPGRADE", rt((0.5, 1), pos=(0, -36), size=(400, 60)), 44, TEXT),
                             label("price", "10", rt((0.5, 0), pos=(0, 34), size=(400, 46)), 36,
                                   [0.85, 0.85, 0.9, 1])]),
            button("BackToGun", "WEAPONS", rt((0.5, 0), pos=(0, 120), size=(300, 90)), [ev("BWeapon"),
                   ev("SelectGun", kind="int", val=0)], GREY, 34),
        ], active=False),
    ]),
    obj("RewardCash", [rt((1, 0), pos=(-300, 50), size=(10, 10))], active=False),  # rewarded offers go here
])

gun_models = []
for g, (model, *_r) in enumerate(SHOP):
    gun_models.append({"name": f"Gun {model}", "active": False,
                       "transform": {"position": [0, 0, 0]},
                       "components": [{"type": "TurnTable", "degrees_per_second": 22}],
                       "children": [{"name": "Model", "transform": {"rotation": [0, 90, 0]},
                                     "components": [{"type": "ComposedModel",
                                                     "model": f"models/weapons/{model}.json"}]}]})

modals = [
    modal("Exit_window", "QUIT MARROWFALL?", "The horde will still be here.", yes_no(
        [ev("exitGame")], "Canvas/Exit_window", "QUIT", "STAY")),
    modal("SWantoBuyGun", "BUY THIS WEAPON?", "It joins your armoury for good.",
          yes_no([ev("YesBuyGun")], "Canvas/SWantoBuyGun"),
          [obj("ADS", [rt((0.5, 1), pos=(0, -130), size=(10, 10)), {"type": "Button"}],
               [obj("icon", [rt(size=(1, 1))])], active=False)]),
    modal("SWantoUpgradeGun", "UPGRADE?", "", yes_no([ev("YesUpdrage", kind="int", val=1)], "Canvas/SWantoUpgradeGun"),
          confirm_bars(), size=(1100, 620)),
    modal("SWantoBuyOtherItem", "BUY ONE?", "", yes_no([ev("YesBuyOtherItem")], "Canvas/SWantoBuyOtherItem"), [
        label("Grenade", "One grenade for 100 $", rt(pos=(0, 40), size=(900, 80)), 44, TEXT),
        label("Armor", "One armour charge for 100 $", rt(pos=(0, 40), size=(900, 80)), 44, TEXT),
        obj("Grenade_withoutnet", [rt(size=(1, 1))], active=False),
        obj("Armor_withoutnet", [rt(size=(1, 1))], active=False)]),
    modal("SWantoUpgradeItem", "UPGRADE?", "It lasts longer and hits harder in every mission.",
          yes_no([ev("YesUpgradeItem")], "Canvas/SWantoUpgradeItem"),
          [obj("ADS", [rt(size=(1, 1))], active=False), obj("ADS_withoutnet", [rt(size=(1, 1))], active=False)]),
    modal("LOfMondy", "NOT ENOUGH", "", [button("Ok", "OK", rt((0.5, 0), pos=(0, 80), size=(300, 100)),
                                              [ev("HideWindow", kind="object", val="Canvas/LOfMondy")], GREY, 44)], [
        label(n, t, rt(pos=(0, 40), size=(900, 80)), 44, TEXT) for n, t in [
            ("Cash", "You need more dollars."), ("Medal", "You need more medals."),
            ("Grenade", "You need 100 $ for a grenade."), ("Armor", "You need 100 $ for an armour charge."),
            ("Cash_withoutnet", "You need more dollars."), ("Medal_withoutnet", "You need more medals."),
            ("Grenade_withoutnet", "You need 100 $ for a grenade."),
            ("Armor_withoutnet", "You need 100 $ for an armour charge.")]]),
]
# The money panel's eight texts sit under its "Panel" (as the shop looks them up).
lofmondy = modals[-1]
panel_obj = lofmondy["children"][0]

# ---------------------------------------------------------------------------
# Quests: 100 rows in a scroll view

ROW_H = 112
rows = []
for n in range(100):
    rows.append(obj(f"quest1 ({n + 1})", [rt((0.5, 1), pos=(0, -(8 + n * (ROW_H + 8) + ROW_H / 2)), size=(1500, ROW_H)),
                                           image(PLATE, hit=False)], [
        label("Task", "", rt((0, 0.5), pos=(40, 18), size=(900, 56), pivot=(0, 0.5)), 38, TEXT, "MiddleLeft"),
        slider("slider_percentage", rt((0, 0.5), pos=(40, -28), size=(700, 20), pivot=(0, 0.5)), 0, 100, 0, GOLD),
        label("Txt_percent", "0%", rt((0, 0.5), pos=(760, -28), size=(160, 40), pivot=(0, 0.5)), 30, MUTED,
              "MiddleLeft"),
        label("Text_medal", "+5", rt((1, 0.5), pos=(-330, 0), size=(160, 60)), 42, GOLD),
        obj("Completed", [rt((1, 0.5), pos=(-140, 0), size=(220, 80)), image([0.16, 0.3, 0.18, 1], hit=False)],
            [label("T", "DONE", stretch(), 36, [0.7, 0.95, 0.7, 1])], active=False),
        label("GOOD", "Reward collected", rt((0, 0.5), pos=(40, -28), size=(600, 40), pivot=(0, 0.5)), 30,
              [0.55, 0.8, 0.55, 1], "MiddleLeft"),
        obj("Claim", [rt((1, 0.5), pos=(-140, 0), size=(220, 84)), image(GREEN),
                      {"type": "Button", "on_click": [
                          ev("QuestTaskComplete", kind="object", val=f"Canvas/Quest/List/Rows/quest1 ({n + 1})/Claim"),
                          ev("resetQuest", target="Quests", comp="Quest")]}], [
            label("Label", "CLAIM", stretch(), 38, TEXT),
            obj("No", [rt(size=(1, 1)), {"type": "Slider", "min_value": 0, "max_value": 1000, "whole_numbers": True,
                                         "interactable": False}], active=False),
            obj("Price", [rt(size=(1, 1)), {"type": "Slider", "min_value": 0, "max_value": 100000,
                                            "whole_numbers": True, "interactable": False}], active=False)],
            active=False),
    ]))

quest_panel = panel("Quest", [
    header("QUESTS"), back_button("QuestToMenu"),
    chip("Cash", "$", GOLD, rt((1, 1), pos=(-420, -70), size=(250, 80))),
    chip("Medal", "M", [0.85, 0.85, 0.9, 1], rt((1, 1), pos=(-150, -70), size=(250, 80))),
    chip("Grenades", "G", [0.55, 0.75, 0.4, 1], rt((1, 1), pos=(-420, -165), size=(250, 80))),
    chip("Armour", "A", [0.55, 0.75, 1, 1], rt((1, 1), pos=(-150, -165), size=(250, 80))),
    label("Ready", "READY TO CLAIM", rt((0, 1), pos=(420, -165), size=(400, 60)), 34, MUTED, "MiddleRight"),
    obj("ReadyCount", [rt((0, 1), pos=(680, -165), size=(100, 64)), image(RED, hit=False)],
        [label("Count", "00", stretch(), 40, TEXT)]),
    obj("List", [stretch(40, 40, 40, 220), {"type": "ScrollView", "content": "Canvas/Quest/List/Rows",
                                           "viewport": "Canvas/Quest/List", "horizontal": False, "vertical": True},
                 image([0, 0, 0, 0.3])], [
        obj("Rows", [rt((0.5, 1), pos=(0, 0), size=(1520, 8 + 100 * (ROW_H + 8)), pivot=(0.5, 1))], rows)]),
])

# ---------------------------------------------------------------------------
# Statistics


def stat_row(i, caption, name):
    y = 170 - i * 110
    return obj(caption, [rt(pos=(0, y), size=(1100, 96)), image(PLATE, hit=False)], [
        label("Caption", caption, rt((0, 0.5), pos=(40, 0), size=(700, 70), pivot=(0, 0.5)), 42, MUTED, "MiddleLeft"),
        label(name, "0", rt((1, 0.5), pos=(-40, 0), size=(400, 70), pivot=(1, 0.5)), 52, TEXT, "MiddleRight")])


score_panel = panel("Score", [
    header("STATISTICS"), back_button("ScoreToMenu"),
    stat_row(0, "ZOMBIES KILLED", "TxtKill"), stat_row(1, "HEAD SHOTS", "TxtHeadshot"),
    stat_row(2, "TIME PLAYED", "TxtTotalTime"), stat_row(3, "MEDALS", "TxtMedal"),
    stat_row(4, "DOLLARS", "TxtCash"),
])

# ---------------------------------------------------------------------------
# Settings


SETTINGS = [("Sound", "SOUND EFFECTS"), ("Music", "MUSIC"), ("Quality", "LOW GRAPHICS (FASTER)"),
            ("AutoShoot", "AUTOMATIC FIRE")]


def toggle(y, name, caption, width):
    return obj(name, [rt(pos=(0, y), size=(width, 100)), image(PLATE, hit=False)], [
        label("Caption", caption, rt((0, 0.5), pos=(40, 0), size=(700, 70), pivot=(0, 0.5)), 42, TEXT, "MiddleLeft"),
        obj("Toggle", [rt((1, 0.5), pos=(-120, 0), size=(180, 72)), image(GREEN),
                       {"type": "Toggle", "is_on": True}], [
            label("On", "ON", stretch(), 38, TEXT),
            obj("Background", [stretch(), image(GREY, hit=False)], [label("Off", "OFF", stretch(), 38, MUTED)],
                active=False)])])


def setting_options(top=200, step=120, width=1100):
    # The rows both settings screens show (the menu's page and the mission's panel);
    # MM_Setting binds them in code, so the rows name no target.
    rows = [toggle(top - i * step, n, c, width) for i, (n, c) in enumerate(SETTINGS)]
    rows.append(obj("Sensitivity", [rt(pos=(0, top - 4 * step), size=(width, 100)), image(PLATE, hit=False)], [
        label("Caption", "LOOK SENSITIVITY", rt((0, 0.5), pos=(40, 0), size=(500, 70), pivot=(0, 0.5)), 42, TEXT,
              "MiddleLeft"),
        slider("Slider", rt((1, 0.5), pos=(-300, 0), size=(420, 36)), 0, 4, 1, GOLD, interactable=True),
        label("Value", "1.0", rt((1, 0.5), pos=(-40, 0), size=(100, 60), pivot=(1, 0.5)), 42, GOLD, "MiddleRight")]))
    return obj("Options", [stretch()], rows)


def setting_fields(base, music, sfx=None):
    f = {"type": "MM_Setting", "sound": base + "/Sound/Toggle", "music": base + "/Music/Toggle",
         "quality": base + "/Quality/Toggle", "auto_shoot": base + "/AutoShoot/Toggle",
         "sensitivity": base + "/Sensitivity/Slider", "bbmusic": music}
    if sfx:
        f["OBSound"] = sfx
    f["sensitivity_label"] = base + "/Sensitivity/Value"
    return f


setting_panel = panel("Setting", [header("SETTINGS"), back_button("SettingToMenu"), setting_options()])

# Small counter panels that slide in beside a counting balance.
counters = [obj(n, [rt((1, 1), pos=(x, -150), size=(240, 56)), image(GOLD, hit=False),
                    {"type": "UiAnimation", "direction": "top"}], [label("T", t, stretch(), 30, [0.1, 0.08, 0.05, 1])],
                active=False) for n, t, x in [("ShopCash", "DOLLARS", -420), ("ShopMedal", "MEDALS", -150),
                                             ("QuestMedal", "MEDALS", -150)]]

focus = obj("Focus", [rt(size=(10, 10))], [
    obj("Top", [rt((0, 1), (1, 1), size=(0, 6), pivot=(0.5, 1)), image(GOLD, hit=False)]),
    obj("Bottom", [rt((0, 0), (1, 0), size=(0, 6), pivot=(0.5, 0)), image(GOLD, hit=False)]),
    obj("Left", [rt((0, 0), (0, 1), size=(6, 0), pivot=(0, 0.5)), image(GOLD, hit=False)]),
    obj("Right", [rt((1, 0), (1, 1), size=(6, 0), pivot=(1, 0.5)), image(GOLD, hit=False)]),
], active=False)

canvas = obj("Canvas", [{"type": "Canvas", "sorting_order": 0}, stretch(),
                        {"type": "FocusNavigation", "highlight": "Canvas/Focus",
                         "on_cancel": [anim("BackKey")]}],
             [main_menu, level_panel, shop_panel, quest_panel, score_panel, setting_panel] + counters + modals + [focus])

W = SH
weapon = {
    "Gun": [f"Shop Guns/Gun {m[0]}" for m in SHOP],
    "slRange": W + "/Display/Bars/Range/Now", "slDamage": W + "/Display/Bars/Damage/Now",
    "slAccuracy": W + "/Display/Bars/Accuracy/Now",
    "slUpgRange": W + "/Display/Bars/Range/Upgraded", "slUpgDamage": W + "/Display/Bars/Damage/Upgraded",
    "slUpgAccuracy": W + "/Display/Bars/Accuracy/Upgraded",
    "range": [s[4] for s in SHOP], "damage": [s[5] for s in SHOP], "accuracy": [s[6] for s in SHOP],
    "upgRange": [s[7] for s in SHOP], "upgDamage": [s[8] for s in SHOP], "upgAccuracy": [s[9] for s in SHOP],
    "TxtTotalDaller": W + "/Cash/Value", "TxtTotalMedal": W + "/Medal/Value",
    "TxtTotalGarnade": W + "/Grenades/Value", "TxtTotalArmor": W + "/Armour/Value",
    "Buy": W + "/Actions/Guns/Buy", "upgrade": W + "/Actions/Guns/Upgrade",
    "ItemUpgrade": W + "/Actions/Items/ItemUpgrade", "TxtGunName": W + "/Display/GunName",
    "GunName": [s[1] for s in SHOP], "IsBuyedByDoller": [1 if s[2] else 0 for s in SHOP],
    "GunPrice": [s[3] for s in SHOP], "upgradePrice": [150, 250, 400, 600, 0], "OtherItemPrice": [10, 20, 35, 50, 0],
    "primary": W + "/Actions/Guns/Primary", "secondary": W + "/Actions/Guns/Secondary",
    "LOfMondy": "Canvas/LOfMondy", "SWantoBuyGun": "Canvas/SWantoBuyGun",
    "SWantoBuyOtherItem": "Canvas/SWantoBuyOtherItem", "SWantoUpgradeGun": "Canvas/SWantoUpgradeGun",
    "SWantoUpgradeItem": "Canvas/SWantoUpgradeItem",
    "txtCDollerBuy": W + "/Actions/Guns/Buy/CDoller/Price", "TxtCMedalUpgrade": W + "/Actions/Guns/Buy/MedalLabel",
    "CDoller": W + "/Actions/Guns/Buy/CDoller", "CMedal": W + "/Actions/Guns/Buy/CMedal",
    "CUpdrage": [W + f"/Display/Levels/Level {k}" for k in range(5)],
    "CTxtupgradePrice": W + "/Actions/Guns/Upgrade/Price", "CSliders": W + "/Display/Bars",
    "CGarnade": W + "/Display/Grenade", "CArmor": W + "/Display/Armor",
    "BtnOtherItem": W + "/Actions/Items", "BtnGuns": W + "/Actions/Guns",
    "grenadePrice": 100, "ArmorPrice": 100,
    "GunPanel": [W + f"/List/Tiles/Tile {g}" for g in range(len(SHOP))],
}
for k, cap in [("Range", "Range"), ("Damage", "Damage"), ("Accuracy", "Accuracy")]:
    weapon[f"slB{k}"] = f"Canvas/SWantoUpgradeGun/Panel/{cap}/Now"
    weapon[f"slBUpg{k}"] = f"Canvas/SWantoUpgradeGun/Panel/{cap}/Full"
    weapon[f"slBPlus{k}"] = f"Canvas/SWantoUpgradeGun/Panel/{cap}/After"

mm = obj(MM, [
    {"type": "MM_manager",
     "OBMenu": {"TxtMedal": "Canvas/MainMenu/Medal/Value", "TxtCash": "Canvas/MainMenu/Cash/Value",
                "TxtPrimary": "Canvas/MainMenu/Card/Primary/TxtPrimary",
                "TxtSecondary": "Canvas/MainMenu/Card/Secondary/TxtSecondary",
                "TxtUnlocked": "Canvas/MainMenu/Card/Unlocked/TxtUnlocked", "TxtKills": "Canvas/MainMenu/Card/Kills/TxtKills",
                "TxtNext": "Canvas/MainMenu/Card/TxtNext"},
     "OBLevelselection": {"level": "Canvas/LevelSelection/Scroll/Levels",
                          "Star": ["stars_0", "stars_1", "stars_2", "stars_3"], "info": "AllMissionInfo",
                          "TxtMedal": "Canvas/LevelSelection/Medal/Value",
                          "TxtCash": "Canvas/LevelSelection/Cash/Value"},
     "OBWeapon": weapon,
     "OBQuest": {"TxtMedal": "Canvas/Quest/Medal/Value", "TxtCash": "Canvas/Quest/Cash/Value",
                 "TxtGarnade": "Canvas/Quest/Grenades/Value", "TxtArmor": "Canvas/Quest/Armour/Value"},
     "OBScore": {k: f"Canvas/Score/{c}/{k}" for k, c in [("TxtHeadshot", "HEAD SHOTS"), ("TxtKill", "ZOMBIES KILLED"),
                                                        ("TxtTotalTime", "TIME PLAYED"), ("TxtMedal", "MEDALS"),
                                                        ("TxtCash", "DOLLARS")]},
     "TextTotalQuest": "Canvas/MainMenu/Quests/Badge/Count",
     "counting": "Sfx/Counting", "Exit_window": "Canvas/Exit_window"},
    {"type": "MM_Animation", "m_Canvas": "Canvas", "MainMenu": "Canvas/MainMenu", "Shop": "Canvas/Shop",
     "Quest": "Canvas/Quest", "LevelSelection": "Canvas/LevelSelection", "Score": "Canvas/Score",
     "Setting": "Canvas/Setting", "QuestMedal": "Canvas/QuestMedal", "ShopMedal": "Canvas/ShopMedal",
     "ShopCash": "Canvas/ShopCash", "Fire": "Sfx/Fire", "Exit_window": "Canvas/Exit_window"},
    setting_fields("Canvas/Setting/Options", "MenuMusic", "Sfx"),
])

quests = obj("Quests", [{"type": "Quest", "Target": targets, "medal": medals, "page": "Canvas/Quest/List/Rows",
                         "TextTotalQuest": "Canvas/Quest/ReadyCount/Count"}])

loader = obj("Loader", [{"type": "Loading", "MyScrollRect": "Canvas/LevelSelection/Scroll",
                         "MyScrollContent": "Canvas/LevelSelection/Scroll/Levels", "Mypanel": "Canvas/LevelSelection",
                         "info": "AllMissionInfo", "LoadingPanel": "LoadingCanvas", "bar": "LoadingCanvas/Bar",
                         "percent": "LoadingCanvas/Percent", "mission_label": "LoadingCanvas/Mission"}])

doc = {"objects": [
    {"name": "Main Camera", "transform": {"position": [0, 0, 0]},
     "components": [{"type": "Camera", "fov": 40, "background": BG, "near_clip": 0.05, "far_clip": 50}]},
    {"name": "Key Light", "transform": {"position": [0.8, 1.2, 0.4]},
     "components": [{"type": "Light", "color": [1, 0.95, 0.85, 1], "intensity": 2.2, "range": 6}]},
    {"name": "Shop Guns", "transform": {"position": [0, 0.06, 1.7]}, "children": gun_models, "components": []},
    {"name": "MenuMusic", "components": [{"type": "AudioSource", "clip": "music_menu", "loop": True,
                                          "play_on_awake": False, "volume": 0.6}]},
    {"name": "Sfx", "components": [], "children": [
        {"name": "Counting", "components": [{"type": "AudioSource", "clip": "ui_count_tick", "loop": True,
                                             "play_on_awake": False, "spatial_blend": 0}]},
        {"name": "Fire", "components": [{"type": "AudioSource", "play_on_awake": False, "spatial_blend": 0}]}]},
    missions,
    mm, quests, loader, canvas, loading_canvas,
]}



def link_fills(o, path):
    # A slider's bar is its "Fill" child, named by path from the scene root.
    here = path + "/" + o["name"] if path else o["name"]
    for c in o.get("components", []):
        if c["type"] == "Slider" and any(ch["name"] == "Fill" for ch in o.get("children", [])):
            c["fill"] = here + "/Fill"
    for ch in o.get("children", []):
        link_fills(ch, here)


for root in doc["objects"]:
    link_fills(root, "")


def dump(v, depth=0):
    # Pretty at the top, one line per object further down: readable diffs, small file.
    flat = json.dumps(v, separators=(", ", ": "))
    if depth >= 16 or len(flat) < 400 or not isinstance(v, (dict, list)):
        return flat
    pad, inner = " " * depth, " " * (depth + 1)
    if isinstance(v, dict):
        items = [f"{inner}{json.dumps(k)}: {dump(x, depth + 1)}" for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    return "[\n" + ",\n".join(inner + dump(x, depth + 1) for x in v) + "\n" + pad + "]"


with open("content/scenes/menu.json", "w") as f:
    f.write(dump(doc) + "\n")


# The mission's settings panel (behind the HUD's and the pause panel's buttons)
# shows the same rows; the rest of the mission scene is left as it is.
MISSION_PANEL = "HUD/SettingsPanel"
hud = next(o for o in mission_doc["objects"] if o["name"] == "HUD")
at = next(i for i, o in enumerate(hud["children"]) if o["name"] == "SettingsPanel")
old = hud["children"][at]
close = next(o for o in old["children"] if o["name"] == "Close")
close["components"][0]["anchored_position"] = [0, -375]
hud["children"][at] = obj("SettingsPanel", [rt(size=(1240, 900)), image(PLATE),
                                            setting_fields(MISSION_PANEL + "/Options", "MissionMusic")], [
    label("Title", "SETTINGS", rt((0.5, 1), pos=(0, -70), size=(1000, 90)), 60, TEXT),
    setting_options(top=235, step=115, width=1120), close], active=False)
link_fills(hud["children"][at], "HUD")
with open("content/scenes/mission.json", "w") as f:
    f.write(json.dumps(mission_doc, indent=1))
