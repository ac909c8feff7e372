#!/usr/bin/env python3
"""Writes the mission scene's consumables into content/scenes/mission.json:
the HUD's health and ammunition buttons, the armour offer, the health,
ammunition and lack-of-cash windows, the notice stack at the upper right,
the buy and offer buttons of the pause and result panels, and the
ExtraItemADs component that drives them. Everything else in the scene is left
as it is; running it twice gives the same file.

Every offer button of the mission is listed once, in OFFERS, and each one
calls ExtraItemADs.offer with its reward type.

Run from the repository root: python3 tools/gen_mission_consumables.py
"""
import json

SCENE = "content/scenes/mission.json"

PLATE = [0.07, 0.075, 0.1, 1]
BUTTON = [0.2, 0.22, 0.27, 1]
HUD_BUTTON = [0.15, 0.15, 0.18, 0.9]
BUY = [0.16, 0.42, 0.2, 1]
WATCH = [0.55, 0.38, 0.08, 1]
NOTICE = [0.08, 0.09, 0.12, 0.88]
DIM = [0, 0, 0, 0.7]
TEXT = [1, 1, 1, 1]
MUTED = [0.72, 0.74, 0.78, 1]
GOLD = [1, 0.8, 0.3, 1]
RED = [1, 0.35, 0.3, 1]
GREEN = [0.5, 1, 0.55, 1]
BLUE = [0.55, 0.75, 1, 1]

ADS = "ExtraItemADs"


def rt(amin=(0.5, 0.5), amax=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchor_min": list(amin), "anchor_max": list(amax or amin),
            "pivot": list(pivot), "anchored_position": list(pos), "size": list(size)}


def stretch():
    return rt((0, 0), (1, 1), size=(0, 0))


def obj(name, comps=(), children=(), active=True):
    o = {"name": name, "components": list(comps)}
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    return o


def image(color):
    return {"type": "Image", "color": color}


def label(name, s, r, size=38, color=TEXT, align="MiddleCenter"):
    return obj(name, [r, {"type": "Text", "text": s, "font_size": size, "alignment": align, "color": color}])


def call(method, kind=None, value=None, comp=ADS):
    e = {"target": "GP_Manager", "component": comp, "method": method}
    if kind:
        e["arg_kind"] = kind
        e["arg_" + kind] = value
    return e


def button(name, caption, r, clicks, color=BUTTON, size=36, active=True):
    w, h = r["size"]
    return obj(name, [r, image(color), {"type": "Button", "on_click": clicks}],
               [label("Label", caption, rt(size=(w, h)), size)], active)


# Every offer button: (path from the scene root, reward type, caption, rect).
OFFERS = []


def offer(path, name, reward, caption, r, size=32):
    OFFERS.append((path + "/" + name, reward))
    return button(name, caption, r, [call("offer", "string", reward)], WATCH, size, active=False)


# ---------------------------------------------------------------------------
# The windows: a dimmed backdrop that takes every tap, a plate in the middle.

def window(name, title, rows):
    return obj(name, [stretch(), image(DIM), {"type": "ModalPanel"}, {"type": "UiAnimation", "direction": "bottom"}],
               [obj("Panel", [rt(size=(940, 660)), image(PLATE)],
                    [label("Title", title, rt(pos=(0, 260), size=(860, 90)), 56)] + rows)], active=False)


def balance_row(y):
    return label("Balance", "You have 0 $", rt(pos=(0, y), size=(860, 56)), 34, GOLD)


def close(method):
    return button("Close", "CLOSE", rt(pos=(0, -265), size=(300, 80)), [call(method)], BUTTON, 34)


health_window = window("health", "HEALTH", [
    label("Body", "+10 health for 100 $", rt(pos=(0, 175), size=(860, 60)), 40),
    balance_row(110),
    button("Buy", "BUY  +10 HEALTH   100 $", rt(pos=(0, -40), size=(560, 100)), [call("useButon_health")], BUY, 36),
    offer("HUD/health/Panel", "Watch", "Playmode_Health", "WATCH A VIDEO:  +10 HEALTH FREE",
          rt(pos=(0, -150), size=(560, 90))),
    close("healthAnimate_out")])

bullets_window = window("bullets", "AMMUNITION", [
    label("Body", "+6 cartridges for the gun in hand, 100 $", rt(pos=(0, 175), size=(860, 60)), 38),
    balance_row(110),
    label("Status", "", rt(pos=(0, 45), size=(860, 56)), 32, RED),
    button("Buy", "BUY  +6 CARTRIDGES   100 $", rt(pos=(0, -40), size=(560, 100)), [call("useButon_Bullet")], BUY, 34),
    offer("HUD/bullets/Panel", "Watch", "Playmode_Bullet", "WATCH A VIDEO:  +6 CARTRIDGES FREE",
          rt(pos=(0, -150), size=(560, 90)), 30),
    close("bulletAnimate_out")])


def lack_content(name, body, reward, caption):
    path = "HUD/Lackofcash/Panel/" + name
    return obj(name, [rt(size=(860, 360))], [
        label("Body", body, rt(pos=(0, 60), size=(860, 60)), 38),
        offer(path, "Watch", reward, caption, rt(pos=(0, -60), size=(600, 100)), 32)], active=False)


lackofcash_window = window("Lackofcash", "NOT ENOUGH DOLLARS", [
    balance_row(175),
    lack_content("LackoffCash_Health", "Health costs 100 $. Win missions for more.", "Playmode_Health",
                 "WATCH A VIDEO:  +10 HEALTH FREE"),
    lack_content("LackoffCash_Bullet", "Cartridges cost 100 $. Win missions for more.", "Playmode_Bullet",
                 "WATCH A VIDEO:  +6 CARTRIDGES FREE"),
    close("lackofcash_out")])

# ---------------------------------------------------------------------------
# Notices: one column at the upper right, below the task panel, right of the
# crosshair and clear of the right-hand controls and the grenade count;
# ExtraItemADs puts each notice's plate in the highest free place of the column.

NOTICE_W, NOTICE_H, PITCH, SLOTS = 270, 52, 58, 4


def notice(name, words, color=TEXT, count=False):
    plate_kids = []
    if count:
        plate_kids.append(label("Label", words, rt((0, 0.5), pos=(14, 0), size=(140, NOTICE_H), pivot=(0, 0.5)),
                                28, color, "MiddleLeft"))
        plate_kids.append(label("Count", "0/0", rt((1, 0.5), pos=(-12, 0), size=(96, NOTICE_H), pivot=(1, 0.5)),
                                28, TEXT, "MiddleRight"))
    else:
        plate_kids.append(label("Label", words, rt(size=(NOTICE_W - 20, NOTICE_H)), 28, color))
    plate = obj("Plate", [rt((0.5, 1), pos=(0, 0), size=(NOTICE_W, NOTICE_H), pivot=(0.5, 1)), image(NOTICE)],
                plate_kids)
    return obj(name, [stretch(), {"type": "UiAnimation", "direction": "right"}], [plate], active=False)


notices = obj("Notices", [rt((1, 1), pos=(-650, -345), size=(NOTICE_W, PITCH * SLOTS), pivot=(1, 1))], [
    notice("healthEquiped", "+10 HEALTH", GREEN),
    notice("healthFull", "HEALTH IS FULL", GREEN),
    notice("AmmoEquiped", "+6 AMMO", GOLD, count=True),
    notice("MagazineFull", "AMMO FULL", GOLD, count=True),
    notice("armorEquiped", "ARMOUR ON", BLUE),
    notice("HeadShoot", "HEADSHOT!", RED),
    notice("FreeGrenade", "+1 GRENADE", GREEN),
    notice("TextMinesNearby", "MINES NEARBY!", RED),
    notice("TextExtraWarning", "BOMBER NEAR!", RED),
])

# ---------------------------------------------------------------------------
# HUD buttons, the armour offer, the pause and result panels


def hud_buttons(menu_main):
    menu = next(c for c in menu_main["children"] if c["name"] == "Menu")
    menu["children"] = [c for c in menu["children"] if c["name"] not in ("HealthButton", "AmmoButton")] + [
        button("HealthButton", "+ HEALTH", rt((0, 0), pos=(650, 60), size=(190, 76)), [call("healthAnimate_in")],
               HUD_BUTTON, 28),
        button("AmmoButton", "+ AMMO", rt((1, 0), pos=(-200, 62), size=(210, 76)), [call("BulletAnimate_in")],
               HUD_BUTTON, 28)]
    at = next(i for i, c in enumerate(menu_main["children"]) if c["name"] == "ArmorAds")
    menu_main["children"][at] = offer("HUD/Menu_main", "ArmorAds", "Playmode_Armor", "WATCH: +1 ARMOUR",
                                      rt((0, 0), pos=(870, 160), size=(220, 84)), 24)
    OFFERS.pop()  # GP_manager shows the armour offer itself (only with no armour owned)


def pause_panel(pause):
    panel = next(c for c in pause["children"] if c["name"] == "Panel")
    bottom = next(c for c in panel["children"] if c["name"] == "BOTTOM")
    bottom["children"] = [c for c in bottom["children"] if c["name"] != "FreeGrenade"] + [
        offer("HUD/Pause/Panel/BOTTOM", "FreeGrenade", "Playmode_Grenade", "WATCH: +1 GRENADE",
              rt(pos=(465, -90), size=(290, 110)), 28)]


def result_panel(panel, path):
    mine = ("BuyGrenade", "BuyArmor", "FreeGrenade", "FreeArmor")
    kids = [c for c in panel["children"] if c["name"] not in mine]
    place = {"HintBox": (0, -15), "Hint": (0, -15), "tutorial": (0, -115), "Upgrade": (0, -375)}
    for c in kids:
        if c["name"] in place:
            c["components"][0]["anchored_position"] = list(place[c["name"]])
        if c["name"] == "Upgrade":
            c["components"][0]["size"] = [440, 100]
            c["children"][0]["components"][0]["size"] = [440, 100]
    panel["children"] = kids + [
        button("BuyGrenade", "BUY GRENADE  100 $", rt(pos=(-450, -375), size=(360, 100)), [call("useButon_bombs")],
               BUY, 30),
        button("BuyArmor", "BUY ARMOUR  100 $", rt(pos=(450, -375), size=(360, 100)), [call("useButon_armor")],
               BUY, 30),
        offer(path, "FreeGrenade", "Playmode_Grenade", "WATCH: +1", rt(pos=(105, 66), size=(196, 56)), 26),
        offer(path, "FreeArmor", "Playmode_Armor", "WATCH: +1", rt(pos=(315, 66), size=(196, 56)), 26)]


# ---------------------------------------------------------------------------

with open(SCENE) as f:
    doc = json.load(f)
hud = next(o for o in doc["objects"] if o["name"] == "HUD")
kids = {c["name"]: c for c in hud["children"]}
hud_buttons(kids["Menu_main"])
pause_panel(kids["Pause"])
result_panel(kids["Gamecompleted"], "HUD/Gamecompleted")
result_panel(kids["GameOver"], "HUD/GameOver")
mine = ("HeadShoot", "health", "bullets", "Lackofcash", "Notices")
hud["children"] = [c for c in hud["children"] if c["name"] not in mine] + [
    health_window, bullets_window, lackofcash_window, notices]

manager = next(o for o in doc["objects"] if o["name"] == "GP_Manager")
manager["children"] = [
    obj("Counting", [{"type": "AudioSource", "clip": "ui_count_tick", "loop": True, "play_on_awake": False,
                      "spatial_blend": 0, "ignore_listener_volume": True}]),
    obj("Swipe", [{"type": "AudioSource", "clip": "ui_swipe", "play_on_awake": False, "spatial_blend": 0}]),
    obj("HeadShotSound", [{"type": "AudioSource", "clip": "ui_headshot", "play_on_awake": False, "spatial_blend": 0}])]
N = "HUD/Notices/"
ads = {
    "type": ADS,
    "m_Canvas": "HUD",
    "health": "HUD/health",
    "Lackofcash": "HUD/Lackofcash",
    "bullets": "HUD/bullets",
    "AmmoEquiped": N + "AmmoEquiped",
    "armorEquiped": N + "armorEquiped",
    "healthEquiped": N + "healthEquiped",
    "healthFull": N + "healthFull",
    "HeadShoot": N + "HeadShoot",
    "MagazineFull": N + "MagazineFull",
    "FreeGrenade": N + "FreeGrenade",
    "EnjoyingWindow": "HUD/EnjoyingWindow",
    "RateusWindow": "HUD/RateusWindow",
    "TextMinesNearby": N + "TextMinesNearby",
    "TextExtraWarning": N + "TextExtraWarning",
    "TxtCash": "HUD/Menu_main/TxtCash",
    "counting": "GP_Manager/Counting",
    "AudioHeadShoot": "GP_Manager/HeadShotSound",
    "AudioSwipe": "GP_Manager/Swipe",
    "TxtAmo": N + "MagazineFull/Plate/Count",
    "LackoffCash_Health": "HUD/Lackofcash/Panel/LackoffCash_Health",
    "LackoffCash_Bullet": "HUD/Lackofcash/Panel/LackoffCash_Bullet",
    "modal_dim": "HUD/ModalDim",
    "ammo_pick_text": N + "AmmoEquiped/Plate/Count",
    "bullet_buttons": ["HUD/bullets/Panel/Buy", "HUD/bullets/Panel/Watch"],
    "bullet_status": "HUD/bullets/Panel/Status",
    "balance_texts": ["HUD/health/Panel/Balance", "HUD/bullets/Panel/Balance", "HUD/Lackofcash/Panel/Balance"],
    "offer_buttons": [p for p, _ in OFFERS],
    "refuse_sound": "ui_refuse",
    "notice_pitch": PITCH,
    "notice_slots": SLOTS,
}
comps = manager["components"]
at = next(i for i, c in enumerate(comps) if c["type"] == ADS)
comps[at] = ads

with open(SCENE, "w") as f:
    f.write(json.dumps(doc, indent=1))
