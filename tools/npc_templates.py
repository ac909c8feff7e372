#!/usr/bin/env python3
"""Writes the NPC templates that are variations of the zombie.

The zombie (content/templates/npcs/zombie.json) is authored by hand; the boss,
the gunman, the ally, their death models and the spawner variants share its
body and are derived from it here, so a change to the zombie's body reaches
them all. Run from the repository root after editing zombie.json:

    python3 tools/npc_templates.py
"""
import copy
import json
from pathlib import Path

NPCS = Path("content/templates/npcs")
PICKUPS = Path("content/templates/pickups")

HAND = "Model/Hips/Spine/Chest/UpperArm.R/LowerArm.R"


def load(path):
    return json.loads(Path(path).read_text())


def save(path, doc):
    Path(path).write_text(json.dumps(doc, indent=1) + "\n")


def comp(obj, type_name):
    for c in obj.get("components", []):
        if c["type"] == type_name:
            return c
    raise KeyError(f"{obj['name']} has no {type_name}")


def child(obj, path):
    for name in path.split("/"):
        obj = next(c for c in obj["children"] if c["name"] == name)
    return obj


def walk(obj):
    yield obj
    for c in obj.get("children", []):
        yield from walk(c)


def body_model(zombie, material):
    model = copy.deepcopy(child(zombie["root"], "Model"))
    comp(model, "SkinnedMeshRenderer")["material"] = material
    return model


def ragdoll(zombie, name, material):
    """A dead replacement: the zombie's bones as dynamic bodies held by joints."""
    model = body_model(zombie, material)
    model["components"] = [comp(model, "SkinnedMeshRenderer")]
    for part in walk(model):
        part["components"] = [c for c in part.get("components", []) if c["type"] != "LocationDamage"]
        for c in part["components"]:
            if c["type"] == "Rigidbody":
                c["is_kinematic"] = False
    return {"root": {"name": name, "layer": 13, "tag": "Flesh",
                     "components": [{"type": "RemoveBody", "enabled": False, "bodyStayTime": 15}],
                     "children": [model]}}


def death_model(name, material, scale=1.0):
    """A death model that falls by animation ("Die forward" or "Die backwards")."""
    root = {"name": name, "layer": 13, "tag": "Flesh",
            "components": [{"type": "EnemyDeath"}, {"type": "RemoveBody", "enabled": False, "bodyStayTime": 15}],
            "children": [{"name": "Model", "layer": 13, "tag": "Flesh", "components": [
                {"type": "SkinnedMeshRenderer", "model": "models/zombie_skinned.json", "material": material},
                {"type": "Animator", "controller": "animations/zombie_death.controller.json"}]}]}
    if scale != 1.0:
        root["transform"] = {"scale": [scale, scale, scale]}
    return {"root": root}


def arm_with_gun(npc, muzzle_z=0.62):
    hand = child(npc["root"], HAND)
    hand["children"] = hand.get("children", []) + [{
        "name": "Gun", "layer": 13,
        "transform": {"position": [0, -0.32, 0.12], "rotation": [0, 0, 0]},
        "components": [{"type": "ComposedModel", "model": "models/weapons/ak47.json"}],
        "children": [{"name": "MuzzleFlash", "active": True,
                      "transform": {"position": [0, 0.01, muzzle_z]},
                      "components": [{"type": "ComposedModel", "model": "models/npc_muzzle_flash.json"}]}]}]
    return "$/" + HAND + "/Gun"


def health_bar(npc, height):
    """The "powerbar"/"redbar" pair FacingtoCanera turns to the camera."""
    npc["root"]["children"].append({
        "name": "powerbar", "transform": {"position": [0, height, 0]},
        "children": [
            {"name": "redbar", "components": [
                {"type": "ComposedModel", "model": "models/health_bar.json"},
                {"type": "FacingtoCanera", "TextPower": "$/powerbar/Text"}]},
            {"name": "Text", "transform": {"position": [0, 0.22, 0]},
             "components": [{"type": "TextMesh", "character_size": 0.22, "color": [1, 1, 1, 1]}]}]})


def spawned(path, name):
    """A spawner's variant: started by its spawner, never dropped by the spawn chance."""
    # Template paths are relative to content/.
    return {"root": {"template": path.relative_to("content").as_posix(), "name": name, "overrides": {"": {"components": {
        "AI": {"spawned": True, "randomSpawnChance": 1}}}}}}


def ranged(npc, damage, firesnd):
    gun = arm_with_gun(npc)
    attack = comp(npc["root"], "NPCAttack")
    attack.update({"damage": damage, "fireRate": 0.15, "burstShots": 2, "isMeleeAttack": False, "inaccuracy": 0.5,
                   "firesnd": firesnd, "muzzleFlash": gun + "/MuzzleFlash"})
    return gun


def main():
    zombie = load(NPCS / "zombie.json")

    boss = copy.deepcopy(zombie)
    boss["root"]["name"] = "FinalZombie"
    boss["root"]["transform"] = {"scale": [1.5, 1.5, 1.5]}
    comp(child(boss["root"], "Model"), "SkinnedMeshRenderer")["material"] = "boss"
    comp(boss["root"], "AI").update({"huntPlayer": True, "runSpeed": 4, "walkSpeed": 1.5, "shootRange": 2.5,
                                     "eyeHeight": 2.4})
    comp(boss["root"], "NPCAttack").update({"damage": 25, "fireRate": 1.2})
    damage = comp(boss["root"], "CharacterDamage")
    damage.pop("IsUseRandomAnimation", None)
    damage.update({"hitPoints": 1000, "DoNotUsetRegdoll": True, "deadReplacement": "templates/npcs/boss_death.json"})
    health_bar(boss, 2.25)
    save(NPCS / "boss.json", boss)
    save(NPCS / "boss_death.json", death_model("FinalZombie Death", "boss", 1.5))

    gunman = copy.deepcopy(zombie)
    gunman["root"]["name"] = "Gunman"
    comp(child(gunman["root"], "Model"), "SkinnedMeshRenderer")["material"] = "gunman"
    ai = comp(gunman["root"], "AI")
    ai.update({"runSpeed": 6, "walkSpeed": 1, "shootRange": 15, "attackRange": 30, "shootAngle": 5,
               "delayShootTime": 0.1, "tauntSnds": [], "alertSnds": []})
    gun = ranged(gunman, 5, "gunshot_rifle")
    damage = comp(gunman["root"], "CharacterDamage")
    damage.pop("IsUseRandomAnimation", None)
    damage.update({"DoNotUsetRegdoll": False, "gunItem": "templates/pickups/gunman_gun.json", "gunObj": gun})
    save(NPCS / "gunman.json", gunman)

    ally = copy.deepcopy(zombie)
    ally["root"]["name"] = "Ally"
    comp(child(ally["root"], "Model"), "SkinnedMeshRenderer")["material"] = "ally"
    ai = comp(ally["root"], "AI")
    ai.update({"factionNum": 1, "runSpeed": 6, "walkSpeed": 1, "shootRange": 15, "attackRange": 30,
               "shootAngle": 5, "delayShootTime": 0.1, "followOnUse": True, "tauntSnds": [], "alertSnds": [],
               "stayFx1": "ally_stay_1", "stayFx2": "ally_stay_2", "followFx1": "ally_follow_1",
               "followFx2": "ally_follow_2", "moveToFx1": "ally_move_1", "moveToFx2": "ally_move_2"})
    ranged(ally, 8, "gunshot_rifle")
    comp(child(ally["root"], "MapIcon"), "MinimapMarker")["color"] = [0.2, 0.5, 1, 1]
    damage = comp(ally["root"], "CharacterDamage")
    damage.pop("IsUseRandomAnimation", None)
    damage.update({"hitPoints": 150, "DoNotUsetRegdoll": True, "deadReplacement": "templates/npcs/ally_ragdoll.json"})
    save(NPCS / "ally.json", ally)

    save(NPCS / "zombie_ragdoll.json", ragdoll(zombie, "Zombie Ragdoll", "flesh"))
    save(NPCS / "ally_ragdoll.json", ragdoll(zombie, "Ally Ragdoll", "ally"))
    save(NPCS / "zombie_death.json", death_model("Zombie Death", "flesh"))

    save(NPCS / "gunman_spawned.json", spawned(NPCS / "gunman.json", "Gunman"))

    save(PICKUPS / "gunman_gun.json", {"root": {
        "name": "AK47 Pickup", "tag": "Usable",
        "components": [{"type": "Rigidbody", "mass": 3},
                       {"type": "BoxCollider", "size": [0.07, 0.2, 0.9], "center": [0, 0, 0.2]}],
        "children": [{"name": "Model", "components": [{"type": "ComposedModel", "model": "models/weapons/ak47.json"}]}]}})


if __name__ == "__main__":
    main()
