#!/usr/bin/env python3
"""Writes the special enemies: their templates (content/templates/enemies/),
models (content/models/specials/), animation controllers and clips
(content/animations/specials/).

The runner, the bomber and the extras are zombie variants and take the
zombie's skeleton from content/templates/npcs/zombie.json and its skinned
model; the set pieces are composed low-poly models whose parts are child
objects, so their clips move them like bones. Run from the repository root:

    python3 tools/special_templates.py
"""
import copy
import json
from pathlib import Path

ENEMIES = Path("content/templates/enemies")
MODELS = Path("content/models/specials")
ANIMS = Path("content/animations/specials")
ZOMBIE = Path("content/templates/npcs/zombie.json")
ZOMBIE_MODEL = Path("content/models/zombie_skinned.json")

RED_SHIRT = [0.7, 0.08, 0.06]


def save(path, doc):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(doc, indent=1) + "\n")


def anim_path(name):
    return f"animations/specials/{name}.json"


def clip(name, length, curves, events=()):
    doc = {"length": length, "curves": [{"path": p, "property": prop, "keys": keys} for p, prop, keys in curves]}
    if events:
        doc["events"] = [{"time": t, "name": n} for t, n in events]
    save(ANIMS / f"{name}.json", doc)
    return anim_path(name)


def controller(name, layers, parameters=None):
    doc = {"parameters": parameters or {}, "layers": layers}
    save(ANIMS / f"{name}.controller.json", doc)
    return f"animations/specials/{name}.controller.json"


def state(name, clip_path, loop=True, speed=1):
    return {"name": name, "clip": clip_path, "speed": speed, "loop": loop}


def source(name, clip_name, loop=False, awake=False, volume=1.0, max_distance=40):
    return {"name": name, "components": [{"type": "AudioSource", "clip": clip_name, "loop": loop,
                                          "play_on_awake": awake, "spatial_blend": 1, "volume": volume,
                                          "min_distance": 2, "max_distance": max_distance}]}


def model(name, parts):
    """A composed model: parts are (name, shape, size, position, rotation, colour, parent)."""
    out = []
    for p in parts:
        n, shape, size, pos, rot, color = p[:6]
        part = {"name": n, "shape": shape, "size": size, "position": pos, "color": color}
        if rot:
            part["rotation"] = rot
        if len(p) > 6 and p[6]:
            part["parent"] = p[6]
        out.append(part)
    save(MODELS / f"{name}.json", {"parts": out})
    return f"models/specials/{name}.json"


def walk(obj):
    yield obj
    for c in obj.get("children", []):
        yield from walk(c)


def skeleton(zombie, layer, keep_head=False):
    """The zombie's bones with their colliders and damage parts taken off."""
    model_obj = copy.deepcopy(zombie["root"]["children"][0])
    for part in walk(model_obj):
        part["layer"] = layer
        if part is model_obj:
            continue
        comps = []
        if keep_head and part["name"] == "Head":
            comps = [{"type": "SphereCollider", "radius": 0.14, "center": [0, 0.13, 0]},
                     {"type": "HeadShoot"}, {"type": "Sample"}]
        part["components"] = comps
        if not comps:
            del part["components"]
    return model_obj


def recolour_zombie_model(name, torso, legs=None, arms=None, head=None):
    doc = json.loads(ZOMBIE_MODEL.read_text())
    for part in doc["parts"]:
        bones = part["bones"]
        if bones == ["Spine", "Chest"]:
            part["color"] = torso
        elif head and bones == ["Head"]:
            part["color"] = head
        elif arms and part["shape"] == "Box" and bones[0].startswith("UpperArm"):
            part["color"] = arms
        elif legs and bones[0].startswith("UpperLeg"):
            part["color"] = legs
    path = MODELS / f"{name}_skinned.json"
    save(path, doc)
    return str(path.relative_to("content"))


# ---------------------------------------------------------------------------
# Runner


def runner(zombie):
    skinned = recolour_zombie_model("runner", RED_SHIRT, legs=[0.18, 0.2, 0.24], head=[0.5, 0.56, 0.42])
    lean = 32
    run = clip("runner_run", 0.5, [
        ("Hips", "position.y", [[0, 0.9], [0.125, 0.86], [0.25, 0.9], [0.375, 0.86], [0.5, 0.9]]),
        ("Hips/Spine", "euler.x", [[0, lean], [0.25, lean + 6], [0.5, lean]]),
        ("Hips/Spine/Chest/Head", "euler.x", [[0, -25], [0.25, -20], [0.5, -25]]),
        ("Hips/Spine/Chest/UpperArm.L", "euler.x", [[0, -120], [0.25, -40], [0.5, -120]]),
        ("Hips/Spine/Chest/UpperArm.R", "euler.x", [[0, -40], [0.25, -120], [0.5, -40]]),
        ("Hips/UpperLeg.L", "euler.x", [[0, -45], [0.25, 35], [0.5, -45]]),
        ("Hips/UpperLeg.R", "euler.x", [[0, 35], [0.25, -45], [0.5, 35]]),
        ("Hips/UpperLeg.L/LowerLeg.L", "euler.x", [[0, 50], [0.25, 10], [0.5, 50]]),
        ("Hips/UpperLeg.R/LowerLeg.R", "euler.x", [[0, 10], [0.25, 50], [0.5, 10]]),
    ])
    hit = clip("runner_hit", 0.35, [
        ("Hips/Spine", "euler.x", [[0, lean], [0.08, -12], [0.35, lean]]),
        ("Hips/Spine/Chest/Head", "euler.x", [[0, -25], [0.08, -45], [0.35, -25]]),
        ("Hips/Spine/Chest/UpperArm.L", "euler.x", [[0, -100], [0.08, -10], [0.35, -100]]),
        ("Hips/Spine/Chest/UpperArm.R", "euler.x", [[0, -60], [0.08, -10], [0.35, -60]]),
    ])
    death1 = clip("runner_death1", 0.7, [
        ("Hips", "position.y", [[0, 0.9], [0.4, 0.5], [0.7, 0.15]]),
        ("Hips", "euler.x", [[0, 10], [0.4, 45], [0.7, 88]]),
        ("Hips/Spine/Chest/UpperArm.L", "euler.x", [[0, -100], [0.7, -170]]),
        ("Hips/Spine/Chest/UpperArm.R", "euler.x", [[0, -60], [0.7, -160]]),
    ])
    death2 = clip("runner_death2", 0.8, [
        ("Hips", "position.y", [[0, 0.9], [0.5, 0.45], [0.8, 0.15]]),
        ("Hips", "euler.x", [[0, 0], [0.5, -40], [0.8, -86]]),
        ("Hips", "euler.z", [[0, 0], [0.8, 20]]),
        ("Hips/Spine/Chest/UpperArm.L", "euler.z", [[0, 0], [0.8, -70]]),
        ("Hips/Spine/Chest/UpperArm.R", "euler.z", [[0, 0], [0.8, 70]]),
    ])
    ctl = controller("runner", [{
        "name": "Base", "weight": 1, "default": "Run",
        "states": [state("Run", run), state("hit", hit, loop=False), state("death1", death1, loop=False),
                   state("death2", death2, loop=False)],
        "transitions": [{"from": "hit", "to": "Run", "exit_time": 1, "duration": 0.05}]}])
    model_obj = skeleton(zombie, 13, keep_head=True)
    model_obj["components"] = [{"type": "SkinnedMeshRenderer", "model": skinned}, {"type": "Animator", "controller": ctl}]
    save(ENEMIES / "runner.json", {"root": {
        "name": "Runner", "layer": 13, "tag": "Flesh",
        "components": [
            {"type": "NavMeshAgent", "speed": 5.5, "acceleration": 30, "angular_speed": 720, "radius": 0.35,
             "height": 1.7, "stopping_distance": 0},
            {"type": "Rigidbody", "is_kinematic": True, "mass": 60},
            {"type": "CapsuleCollider", "radius": 0.35, "height": 1.7, "center": [0, 0.85, 0]},
            {"type": "AI_For_Zombie", "Zombie_power": 100, "acHurt": "runner_yelp", "acDeath": "runner_gurgle"},
            {"type": "Sample"},
            {"type": "AudioSource", "spatial_blend": 1, "min_distance": 2, "max_distance": 40}],
        "children": [model_obj, {"name": "MapIcon", "components": [{"type": "MinimapMarker", "color": [1, 0.35, 0.1, 1]}]}]}})


# ---------------------------------------------------------------------------
# Bomber


def bomber(zombie):
    skinned = recolour_zombie_model("bomber", [0.3, 0.3, 0.22], legs=[0.22, 0.22, 0.2])
    vest = model("bomber_vest", [
        ("Vest", "Box", [0.5, 0.4, 0.3], [0, 0.05, 0], None, [0.2, 0.2, 0.18]),
        ("Canister 1", "Cylinder", [0.09, 0.34, 0.09], [-0.17, 0.05, 0.17], None, [0.8, 0.08, 0.05], "Vest"),
        ("Canister 2", "Cylinder", [0.09, 0.34, 0.09], [-0.06, 0.05, 0.18], None, [0.8, 0.08, 0.05], "Vest"),
        ("Canister 3", "Cylinder", [0.09, 0.34, 0.09], [0.06, 0.05, 0.18], None, [0.8, 0.08, 0.05], "Vest"),
        ("Canister 4", "Cylinder", [0.09, 0.34, 0.09], [0.17, 0.05, 0.17], None, [0.8, 0.08, 0.05], "Vest"),
        ("Canister 5", "Cylinder", [0.09, 0.34, 0.09], [-0.17, 0.05, -0.17], None, [0.8, 0.08, 0.05], "Vest"),
        ("Canister 6", "Cylinder", [0.09, 0.34, 0.09], [0.17, 0.05, -0.17], None, [0.8, 0.08, 0.05], "Vest"),
        ("Wires", "Box", [0.44, 0.03, 0.02], [0, 0.2, 0.2], None, [0.9, 0.8, 0.1], "Vest"),
    ])
    light = model("bomber_light", [("Bulb", "Sphere", [0.09, 0.09, 0.09], [0, 0, 0], None, [1, 0.15, 0.1])])
    idle = clip("bomber_idle", 1.0, [
        ("Model/Hips/Spine", "euler.x", [[0, 4], [0.5, 8], [1.0, 4]]),
        ("Model/Hips/Spine/Chest/Light", "scale.x", [[0, 1], [0.49, 1], [0.5, 0.01], [1.0, 0.01]]),
        ("Model/Hips/Spine/Chest/Light", "scale.y", [[0, 1], [0.49, 1], [0.5, 0.01], [1.0, 0.01]]),
        ("Model/Hips/Spine/Chest/Light", "scale.z", [[0, 1], [0.49, 1], [0.5, 0.01], [1.0, 0.01]]),
        ("Model/Hips/Spine/Chest/UpperArm.L", "euler.x", [[0, -10], [1.0, -10]]),
        ("Model/Hips/Spine/Chest/UpperArm.R", "euler.x", [[0, -10], [1.0, -10]]),
    ])
    arms_up = clip("bomber_arms_up", 0.6, [
        ("Model/Hips/Spine/Chest/UpperArm.L", "euler.x", [[0, -175], [0.3, -165], [0.6, -175]]),
        ("Model/Hips/Spine/Chest/UpperArm.R", "euler.x", [[0, -175], [0.3, -185], [0.6, -175]]),
        ("Model/Hips/Spine/Chest/UpperArm.L", "euler.z", [[0, -20], [0.6, -20]]),
        ("Model/Hips/Spine/Chest/UpperArm.R", "euler.z", [[0, 20], [0.6, 20]]),
    ])
    ctl = controller("bomber", [
        {"name": "Base", "weight": 1, "default": "Idle", "states": [state("Idle", idle)]},
        {"name": "Arms", "weight": 0, "default": "ArmsUp", "states": [state("ArmsUp", arms_up)]}])
    model_obj = skeleton(zombie, 23)
    model_obj["components"] = [{"type": "SkinnedMeshRenderer", "model": skinned}]
    chest = model_obj["children"][0]["children"][0]["children"][0]
    chest["children"].append({"name": "Vest", "layer": 23, "components": [{"type": "ComposedModel", "model": vest}]})
    chest["children"].append({"name": "Light", "layer": 23, "transform": {"position": [0, 0.28, 0.2]},
                              "components": [{"type": "ComposedModel", "model": light}]})
    save(ENEMIES / "bomber.json", {"root": {
        "name": "Bomber", "layer": 23,
        "components": [
            {"type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
            {"type": "Suicide"},
            {"type": "Animator", "controller": ctl},
            {"type": "AudioSource", "clip": "bomber_beep", "loop": True, "play_on_awake": True, "spatial_blend": 1,
             "volume": 0.7, "min_distance": 2, "max_distance": 30}],
        "children": [model_obj, {"name": "MapIcon", "components": [{"type": "MinimapMarker", "color": [1, 0.85, 0.1, 1]}]}]}})


# ---------------------------------------------------------------------------
# Snowman


def snowman():
    white = [0.93, 0.95, 0.98]
    body = model("snowman", [
        ("Base", "Sphere", [1.0, 0.9, 1.0], [0, 0.45, 0], None, white),
        ("Middle", "Sphere", [0.72, 0.68, 0.72], [0, 1.15, 0], None, white),
        ("Head", "Sphere", [0.5, 0.5, 0.5], [0, 1.7, 0], None, white),
        ("Nose", "Cylinder", [0.07, 0.3, 0.07], [0, 1.7, 0.3], [90, 0, 0], [0.95, 0.45, 0.05]),
        ("Eye L", "Sphere", [0.06, 0.06, 0.06], [-0.09, 1.8, 0.22], None, [0.05, 0.05, 0.05]),
        ("Eye R", "Sphere", [0.06, 0.06, 0.06], [0.09, 1.8, 0.22], None, [0.05, 0.05, 0.05]),
        ("Arm L", "Cylinder", [0.04, 0.7, 0.04], [-0.55, 1.3, 0], [0, 0, 60], [0.35, 0.22, 0.1]),
        ("Arm R", "Cylinder", [0.04, 0.7, 0.04], [0.55, 1.3, 0], [0, 0, -60], [0.35, 0.22, 0.1]),
        ("Button 1", "Sphere", [0.06, 0.06, 0.06], [0, 1.25, 0.35], None, [0.05, 0.05, 0.05]),
        ("Button 2", "Sphere", [0.06, 0.06, 0.06], [0, 1.05, 0.36], None, [0.05, 0.05, 0.05]),
    ])
    mound = model("snow_mound", [("Mound", "Sphere", [1.6, 0.5, 1.6], [0, 0.05, 0], None, [0.88, 0.9, 0.95])])
    sink = clip("snowman_sink", 0.6, [("Body", "position.y", [[0, 0], [0.6, -1.9]])])
    rise = clip("snowman_rise", 0.5, [("Body", "position.y", [[0, -1.9], [0.35, 0.15], [0.5, 0]])])
    hidden_pose = clip("snowman_hidden", 0.1, [("Body", "position.y", [[0, -1.9], [0.1, -1.9]])])
    ctl = controller("snowman", [{
        "name": "Base", "weight": 1, "default": "Hidden",
        "states": [state("Hidden", hidden_pose), state("Sink", sink, loop=False), state("Rise", rise, loop=False)],
        "transitions": [
            {"from": "Hidden", "to": "Rise", "duration": 0, "conditions": [{"param": "hidden", "value": False}]},
            {"from": "Rise", "to": "Sink", "duration": 0, "conditions": [{"param": "hidden", "value": True}]},
            {"from": "Sink", "to": "Rise", "duration": 0, "conditions": [{"param": "hidden", "value": False}]}]}],
        {"hidden": True})
    save(ENEMIES / "snowman.json", {"root": {
        "name": "Snowman",
        "components": [
            {"type": "Rigidbody", "is_kinematic": True, "mass": 50},
            {"type": "snowman", "seeDistance": 60, "exploderObj": "templates/enemies/snow_burst.json"},
            {"type": "Animator", "controller": ctl},
            {"type": "AudioSource", "clip": "snow_crunch", "spatial_blend": 1, "max_distance": 30}],
        "children": [
            {"name": "Body", "components": [{"type": "ComposedModel", "model": body}]},
            {"name": "Mound", "components": [{"type": "ComposedModel", "model": mound}]},
            {"name": "Trigger", "layer": 2, "transform": {"position": [0, 0.9, 0]},
             "components": [{"type": "SphereCollider", "is_trigger": True, "radius": 0.9}]}]}})
    # The burst that replaces it: snow flung out round a flash, the explosion's
    # sound, all gone after 2.5 s. Each emitter fills its cap at once and its
    # particles outlive the object, so each bursts exactly once.
    def burst(name, colour, speed, size, count, gravity):
        return {"name": name, "transform": {"position": [0, 1, 0]},
                "components": [{"type": "ParticleSystem", "emission_rate": 2000, "auto_emit": True,
                                "start_speed": speed, "start_speed_random": 0.6, "start_lifetime": 2.6,
                                "start_size": size, "start_colour": colour, "gravity_modifier": gravity,
                                "shape": "Sphere", "shape_radius": 0.6, "max_particles": count}]}
    save(ENEMIES / "snow_burst.json", {"root": {
        "name": "Snow Burst",
        "components": [{"type": "AudioSource", "clip": "explosion", "play_on_awake": True, "spatial_blend": 1,
                        "max_distance": 80},
                       {"type": "RemoveBody", "bodyStayTime": 2.5}],
        "children": [burst("Snow", [0.95, 0.97, 1, 1], 8, 0.3, 80, 1.2),
                     burst("Flash", [1, 0.55, 0.15, 0.9], 3, 1.2, 16, -0.2)]}})


def main():
    zombie = json.loads(ZOMBIE.read_text())
    runner(zombie)
    bomber(zombie)
    snowman()


if __name__ == "__main__":
    main()
