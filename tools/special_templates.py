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


# ---------------------------------------------------------------------------
# Set pieces


def renamed_skeleton(zombie, name, skinned, ctl, layer=0):
    obj = skeleton(zombie, layer)
    obj["name"] = name
    obj["components"] = [{"type": "SkinnedMeshRenderer", "model": skinned}]
    if ctl:
        obj["components"].append({"type": "Animator", "controller": ctl})
    return obj


def jumpscare(zombie):
    skinned = recolour_zombie_model("jumpscare", [0.3, 0.34, 0.3], head=[0.55, 0.6, 0.5])
    idle = clip("jumpscare_idle", 1.6, [
        ("Hips/Spine", "euler.x", [[0, 15], [0.8, 20], [1.6, 15]]),
        ("Hips/Spine/Chest/UpperArm.L", "euler.x", [[0, -20], [1.6, -20]]),
        ("Hips/Spine/Chest/UpperArm.R", "euler.x", [[0, -20], [1.6, -20]]),
        ("Hips/Spine/Chest/Head", "euler.x", [[0, 20], [1.6, 20]]),
    ])
    lunge = clip("jumpscare_lunge", 0.5, [
        ("Hips", "position.z", [[0, 0], [0.3, 1.4], [0.5, 1.6]]),
        ("Hips", "position.y", [[0, 0.95], [0.2, 1.25], [0.5, 1.0]]),
        ("Hips/Spine", "euler.x", [[0, 15], [0.2, -20], [0.5, 10]]),
        ("Hips/Spine/Chest/Head", "euler.x", [[0, 20], [0.2, -30], [0.5, -10]]),
        ("Hips/Spine/Chest/UpperArm.L", "euler.x", [[0, -20], [0.15, -175], [0.5, -150]]),
        ("Hips/Spine/Chest/UpperArm.R", "euler.x", [[0, -20], [0.15, -175], [0.5, -150]]),
        ("Hips/Spine/Chest/UpperArm.L", "euler.z", [[0, 0], [0.15, -45], [0.5, -35]]),
        ("Hips/Spine/Chest/UpperArm.R", "euler.z", [[0, 0], [0.15, 45], [0.5, 35]]),
    ])
    ctl = controller("jumpscare", [{
        "name": "Base", "weight": 1, "default": "Idle",
        "states": [state("Idle", idle), state("Lunge", lunge, loop=False)],
        "transitions": [{"from": "Idle", "to": "Lunge", "duration": 0.05,
                         "conditions": [{"param": "action", "value": True}]}]}], {"action": False})
    save(ENEMIES / "jumpscare.json", {"root": {
        "name": "Jump Scare",
        "components": [
            {"type": "NavMeshAgent", "speed": 6, "radius": 0.4, "height": 1.8},
            {"type": "AttackonCamera", "Zombie": "$/Model", "sound_scream": "$/Scream"}],
        "children": [renamed_skeleton(zombie, "Model", skinned, ctl), source("Scream", "jumpscare_scream", volume=1.0)]}})


def zombie_car(zombie):
    paint, dark, glass, rust = [0.32, 0.38, 0.3], [0.08, 0.08, 0.08], [0.25, 0.35, 0.4], [0.45, 0.25, 0.12]
    body = model("zombie_car", [
        ("Chassis", "Box", [1.9, 0.6, 4.2], [0, 0.6, 0], None, paint),
        ("Cabin", "Box", [1.7, 0.55, 2.1], [0, 1.17, -0.2], [0, 0, 3], paint),
        ("Windscreen", "Box", [1.6, 0.5, 0.05], [0, 1.17, 0.86], [-25, 0, 3], glass),
        ("Rear Window", "Box", [1.6, 0.45, 0.05], [0, 1.17, -1.26], [20, 0, 3], glass),
        ("Dent", "Box", [0.9, 0.25, 0.8], [-0.45, 0.86, 1.55], [12, 0, -10], rust),
        ("Bumper F", "Box", [2.0, 0.2, 0.15], [0, 0.38, 2.12], [0, 0, -6], dark),
        ("Bumper R", "Box", [2.0, 0.2, 0.15], [0, 0.38, -2.12], None, dark),
        ("Wheel FL", "Cylinder", [0.64, 0.25, 0.64], [-0.95, 0.32, 1.35], [0, 0, 90], dark),
        ("Wheel FR", "Cylinder", [0.64, 0.25, 0.64], [0.95, 0.32, 1.35], [0, 0, 90], dark),
        ("Wheel RL", "Cylinder", [0.64, 0.25, 0.64], [-0.95, 0.32, -1.35], [0, 0, 90], dark),
        ("Wheel RR", "Cylinder", [0.64, 0.25, 0.64], [0.95, 0.32, -1.35], [0, 0, 90], dark),
        ("Lamp L", "Box", [0.3, 0.15, 0.05], [-0.65, 0.72, 2.11], None, [1, 0.95, 0.7]),
        ("Lamp R", "Box", [0.3, 0.15, 0.05], [0.65, 0.72, 2.11], None, [0.3, 0.3, 0.25]),
    ])
    rider_skin = recolour_zombie_model("car_rider", [0.4, 0.3, 0.25], head=[0.5, 0.55, 0.42])
    attack = clip("car_rider_attack", 0.8, [
        ("Hips/Spine", "euler.x", [[0, 10], [0.4, 30], [0.8, 10]]),
        ("Hips/Spine/Chest/UpperArm.L", "euler.x", [[0, -90], [0.2, -160], [0.4, -90], [0.6, -160], [0.8, -90]]),
        ("Hips/Spine/Chest/UpperArm.R", "euler.x", [[0, -160], [0.2, -90], [0.4, -160], [0.6, -90], [0.8, -160]]),
        ("Hips/UpperLeg.L", "euler.x", [[0, -90], [0.8, -90]]),
        ("Hips/UpperLeg.R", "euler.x", [[0, -90], [0.8, -90]]),
        ("Hips/UpperLeg.L/LowerLeg.L", "euler.x", [[0, 90], [0.8, 90]]),
        ("Hips/UpperLeg.R/LowerLeg.R", "euler.x", [[0, 90], [0.8, 90]]),
    ])
    ctl = controller("car_rider", [{"name": "Base", "weight": 1, "default": "carattack",
                                    "states": [state("carattack", attack)]}])
    riders = []
    for i, x in ((1, -0.45), (2, 0.45)):
        riders.append({"name": f"Rider {i}", "transform": {"position": [x, 0.45, -0.3 - 0.5 * (i - 1)]},
                       "children": [renamed_skeleton(zombie, "Zombie", rider_skin, ctl)]})
    flames = {"name": "Fire", "active": False, "transform": {"position": [0, 1.0, 1.3]},
              "components": [{"type": "ParticleSystem", "emission_rate": 60, "start_speed": 2.5, "start_speed_random": 0.5,
                              "start_lifetime": 0.9, "start_size": 0.7, "start_colour": [1, 0.5, 0.1, 0.9],
                              "gravity_modifier": -0.6, "shape": "Sphere", "shape_radius": 0.7, "max_particles": 80},
                             {"type": "Light", "light_type": "Point", "color": [1, 0.55, 0.2, 1], "intensity": 3,
                              "range": 8}],
              "children": [{"name": "Smoke", "transform": {"position": [0, 0.8, 0]},
                            "components": [{"type": "ParticleSystem", "emission_rate": 15, "start_speed": 1.5,
                                            "start_lifetime": 3, "start_size": 1.4,
                                            "start_colour": [0.15, 0.14, 0.13, 0.7], "gravity_modifier": -0.2,
                                            "shape": "Sphere", "shape_radius": 0.5, "max_particles": 50}]}]}
    save(ENEMIES / "zombie_car.json", {"root": {
        "name": "Zombie Car",
        "components": [
            {"type": "NavMeshAgent", "speed": 9, "acceleration": 12, "angular_speed": 180, "radius": 1.0,
             "height": 1.6, "stopping_distance": 0},
            {"type": "NavMeshObstacle", "enabled": False, "size": [2.0, 1.6, 4.3], "center": [0, 0.8, 0]},
            {"type": "Rigidbody", "is_kinematic": True, "mass": 1200},
            {"type": "CarMovement", "Fire": "$/Fire", "Zombie": ["$/Rider 1", "$/Rider 2"],
             "sound_CarCrash": "$/Crash", "sound_engine": "$/Engine", "sound_Monster": "$/Monster"}],
        "children": [
            {"name": "colSuspension", "transform": {"position": [0, 0.7, 0]},
             "components": [{"type": "BoxCollider", "size": [1.9, 0.9, 4.2]}]},
            {"name": "Body", "components": [{"type": "ComposedModel", "model": body}]},
            *riders, flames,
            source("Engine", "car_engine", loop=True, max_distance=60),
            source("Monster", "car_monster", loop=True, awake=True, max_distance=40),
            source("Crash", "car_crash", max_distance=80)]}})


def laughing_boss():
    robe, skull, dark = [0.12, 0.1, 0.14], [0.9, 0.87, 0.78], [0.05, 0.02, 0.02]
    body = model("laughing_boss", [
        ("Robe", "Cylinder", [0.9, 2.2, 0.8], [0, 1.1, 0], None, robe),
        ("Shoulders", "Box", [1.3, 0.35, 0.6], [0, 2.15, 0], None, robe),
        ("Hood", "Sphere", [1.15, 1.2, 1.1], [0, 2.75, -0.1], None, robe),
        ("Skull", "Sphere", [0.95, 1.0, 0.9], [0, 2.75, 0.12], None, skull),
        ("Jaw", "Box", [0.55, 0.25, 0.5], [0, 2.28, 0.28], None, skull),
        ("Eye L", "Sphere", [0.22, 0.26, 0.1], [-0.2, 2.85, 0.55], None, dark),
        ("Eye R", "Sphere", [0.22, 0.26, 0.1], [0.2, 2.85, 0.55], None, dark),
        ("Glow L", "Sphere", [0.07, 0.07, 0.05], [-0.2, 2.85, 0.6], None, [1, 0.2, 0.1]),
        ("Glow R", "Sphere", [0.07, 0.07, 0.05], [0.2, 2.85, 0.6], None, [1, 0.2, 0.1]),
        ("Nose", "Box", [0.1, 0.14, 0.06], [0, 2.62, 0.57], None, dark),
        ("Arm L", "Cylinder", [0.22, 1.3, 0.22], [-0.75, 1.6, 0.1], [0, 0, -12], robe),
        ("Arm R", "Cylinder", [0.22, 1.3, 0.22], [0.75, 1.6, 0.1], [0, 0, 12], robe),
        ("Claw L", "Box", [0.18, 0.3, 0.1], [-0.88, 0.88, 0.15], None, skull),
        ("Claw R", "Box", [0.18, 0.3, 0.1], [0.88, 0.88, 0.15], None, skull),
    ])
    idle = clip("laugher_idle", 2.0, [
        ("Body/Jaw", "position.y", [[0, 2.28], [0.15, 2.18], [0.3, 2.28], [0.45, 2.18], [0.6, 2.28], [2.0, 2.28]]),
        ("Body/Hood", "euler.z", [[0, -4], [1.0, 4], [2.0, -4]]),
        ("Body/Skull", "euler.z", [[0, -4], [1.0, 4], [2.0, -4]]),
    ])
    attack = clip("laugher_attack", 1.2, [
        ("Body/Arm L", "euler.x", [[0, 0], [0.3, -150], [0.6, -40], [1.2, 0]]),
        ("Body/Arm R", "euler.x", [[0, 0], [0.35, -150], [0.65, -40], [1.2, 0]]),
        ("Body/Skull", "position.z", [[0, 0.12], [0.4, 0.6], [1.2, 0.12]]),
        ("Body/Hood", "position.z", [[0, -0.1], [0.4, 0.38], [1.2, -0.1]]),
        ("Body/Jaw", "position.y", [[0, 2.28], [0.4, 2.05], [1.2, 2.28]]),
    ])
    ctl = controller("laughing_boss", [{
        "name": "Base", "weight": 1, "default": "Idle",
        "states": [state("Idle", idle), state("attack", attack, loop=False)],
        "transitions": [{"from": "attack", "to": "Idle", "exit_time": 1, "duration": 0.2}]}])
    save(ENEMIES / "laughing_boss.json", {"root": {
        "name": "Laughing Boss",
        "components": [
            {"type": "EvilLaughing3level", "asEvilLaughing": "$/Laugh", "asIWillKillYou": "$/Threat",
             "asAttack": "$/Roar"},
            {"type": "Animator", "controller": ctl}],
        "children": [{"name": "Body", "components": [{"type": "ComposedModel", "model": body}]},
                     source("Laugh", "evil_laugh", max_distance=80), source("Threat", "boss_threat", max_distance=60),
                     source("Roar", "boss_roar", max_distance=80)]}})


def dog():
    fur, dark, pink = [0.42, 0.3, 0.2], [0.2, 0.14, 0.1], [0.8, 0.4, 0.4]
    body = model("dog", [
        ("Torso", "Box", [0.38, 0.36, 1.0], [0, 0.62, 0], None, fur),
        ("Neck", "Box", [0.2, 0.32, 0.22], [0, 0.8, 0.55], [-35, 0, 0], fur),
        ("Head", "Box", [0.26, 0.24, 0.3], [0, 0.95, 0.72], None, fur),
        ("Snout", "Box", [0.15, 0.13, 0.34], [0, 0.9, 0.98], None, dark),
        ("Nose", "Sphere", [0.07, 0.06, 0.05], [0, 0.94, 1.15], None, [0.05, 0.05, 0.05]),
        ("Ear L", "Wedge", [0.08, 0.16, 0.06], [-0.1, 1.13, 0.68], None, dark),
        ("Ear R", "Wedge", [0.08, 0.16, 0.06], [0.1, 1.13, 0.68], None, dark),
        ("Tongue", "Box", [0.06, 0.02, 0.1], [0, 0.83, 1.04], None, pink),
        ("Leg FL", "Box", [0.1, 0.48, 0.1], [-0.13, 0.24, 0.38], None, fur),
        ("Leg FR", "Box", [0.1, 0.48, 0.1], [0.13, 0.24, 0.38], None, fur),
        ("Leg BL", "Box", [0.1, 0.48, 0.1], [-0.13, 0.24, -0.38], None, fur),
        ("Leg BR", "Box", [0.1, 0.48, 0.1], [0.13, 0.24, -0.38], None, fur),
        ("Tail", "Box", [0.06, 0.06, 0.4], [0, 0.8, -0.62], [-30, 0, 0], fur),
    ])
    head = [("Body/Head", "Body/Snout", "Body/Nose", "Body/Tongue", "Body/Ear L", "Body/Ear R")]
    def head_y(keys):
        base = {"Body/Head": 0.95, "Body/Snout": 0.9, "Body/Nose": 0.94, "Body/Tongue": 0.83, "Body/Ear L": 1.13,
                "Body/Ear R": 1.13}
        return [(p, "position.y", [[t, base[p] + dy] for t, dy in keys]) for p in head[0]]
    eat = clip("dog_eat", 0.8, head_y([[0, -0.5], [0.4, -0.42], [0.8, -0.5]]) +
               [("Body/Neck", "euler.x", [[0, 30], [0.8, 30]]), ("Body/Tail", "euler.y", [[0, -20], [0.4, 20], [0.8, -20]])])
    bark = clip("dog_bark", 0.35, head_y([[0, 0], [0.12, 0.08], [0.35, 0]]) +
                [("Body/Tail", "euler.x", [[0, -60], [0.35, -60]])])
    legs = lambda phase: [(f"Body/Leg {n}", "euler.x", [[0, a], [0.2, -a], [0.4, a]])
                          for n, a in (("FL", 35 * phase), ("BR", 35 * phase), ("FR", -35 * phase), ("BL", -35 * phase))]
    run = clip("dog_run", 0.4, legs(1) + [("Body/Torso", "position.y", [[0, 0.62], [0.1, 0.7], [0.2, 0.62], [0.3, 0.7], [0.4, 0.62]])])
    bite = clip("dog_bite", 1.5, head_y([[0, 0], [0.15, 0.25], [0.3, 0.1], [0.45, 0.25], [0.6, 0.1], [1.5, 0.1]]) +
                [("Body/Torso", "position.z", [[0, 0], [0.15, 0.4], [1.5, 0.4]])], events=[(1.5, "finalstep")])
    ctl = controller("dog", [{"name": "Base", "weight": 1, "default": "Eat",
                              "states": [state("Eat", eat), state("Bark", bark), state("Run", run),
                                         state("Bite", bite, loop=False)]}])
    save(ENEMIES / "dog.json", {"root": {
        "name": "Dog",
        "components": [
            {"type": "NavMeshAgent", "speed": 7, "acceleration": 25, "angular_speed": 540, "radius": 0.35,
             "height": 1.0, "stopping_distance": 1.0},
            {"type": "DogEating", "Dog_eatingSound": "$/Eating", "Dog_Barking": "$/Bark", "Dog_Bite": "$/Bite",
             "timestop": 1.0},
            {"type": "Animator", "controller": ctl}],
        "children": [{"name": "Body", "components": [{"type": "ComposedModel", "model": body}]},
                     source("Eating", "dog_eating", loop=True), source("Bark", "dog_bark", loop=True),
                     source("Bite", "dog_bite")]}})
    # Its companion at the meal: the same dog, barking where it stands.
    save(ENEMIES / "dog_other.json", {"root": {
        "name": "Other Dog",
        "components": [{"type": "ZombieController", "animationName": "Bark"}, {"type": "Animator", "controller": ctl}],
        "children": [{"name": "Body", "components": [{"type": "ComposedModel", "model": body}]},
                     source("Bark", "dog_bark", loop=True, awake=True, volume=0.6)]}})


def survivor():
    jacket, skin, jeans, hair = [0.95, 0.45, 0.08], [0.85, 0.66, 0.52], [0.16, 0.22, 0.4], [0.2, 0.13, 0.08]
    body = model("survivor", [
        ("Leg L", "Box", [0.16, 0.9, 0.16], [-0.11, 0.45, 0], None, jeans),
        ("Leg R", "Box", [0.16, 0.9, 0.16], [0.11, 0.45, 0], None, jeans),
        ("Jacket", "Box", [0.48, 0.62, 0.28], [0, 1.22, 0], None, jacket),
        ("Collar", "Box", [0.3, 0.08, 0.3], [0, 1.55, 0], None, jacket),
        ("Head", "Box", [0.22, 0.26, 0.22], [0, 1.72, 0], None, skin),
        ("Hair", "Box", [0.24, 0.08, 0.24], [0, 1.87, -0.01], None, hair),
        ("Arm L", "Box", [0.13, 0.6, 0.13], [-0.31, 1.22, 0], None, jacket),
        ("Arm R", "Box", [0.13, 0.6, 0.13], [0.31, 1.22, 0], None, jacket),
        ("Stripe", "Box", [0.49, 0.05, 0.29], [0, 1.05, 0], None, [0.9, 0.9, 0.85]),
    ])
    wave = lambda t: [[0, 0], [t / 2, -160], [t, 0]]
    idle = clip("survivor_idle", 1.5, [("Body/Jacket", "position.y", [[0, 1.22], [0.75, 1.24], [1.5, 1.22]])])
    talk = clip("survivor_talk", 1.0, [("Body/Arm R", "euler.x", [[0, 0], [0.25, -150], [0.5, -120], [0.75, -150], [1.0, 0]]),
                                       ("Body/Arm L", "euler.x", [[0, 0], [0.5, -150], [1.0, 0]]),
                                       ("Body/Head", "euler.z", [[0, -8], [0.5, 8], [1.0, -8]])])
    run = clip("survivor_run", 0.5, [("Body/Leg L", "euler.x", [[0, -40], [0.25, 40], [0.5, -40]]),
                                     ("Body/Leg R", "euler.x", [[0, 40], [0.25, -40], [0.5, 40]]),
                                     ("Body/Arm L", "euler.x", [[0, 40], [0.25, -40], [0.5, 40]]),
                                     ("Body/Arm R", "euler.x", [[0, -40], [0.25, 40], [0.5, -40]])])
    attack = clip("survivor_attack", 0.8, [("Body/Arm R", "euler.x", wave(0.8)), ("Body/Arm L", "euler.x", wave(0.8))])
    ctl = controller("survivor", [{
        "name": "Base", "weight": 1, "default": "Idle",
        "states": [state("Idle", idle), state("Talk", talk), state("Run", run), state("attack", attack, loop=False)],
        "transitions": [{"from": "attack", "to": "Idle", "exit_time": 1, "duration": 0.1}]}])
    save(ENEMIES / "survivor.json", {"root": {
        "name": "Survivor",
        "components": [
            {"type": "NavMeshAgent", "speed": 4, "radius": 0.35, "height": 1.8, "stopping_distance": 0.5},
            {"type": "Helpme", "IsFirstPerson": True, "asFlycamera": "$/Call", "asPleaseHelpme": "$/Help"},
            {"type": "Animator", "controller": ctl}],
        "children": [{"name": "Body", "components": [{"type": "ComposedModel", "model": body}]},
                     source("Call", "survivor_call", max_distance=80), source("Help", "survivor_help", max_distance=80)]}})


def extras(zombie):
    for name, torso, legs in (("extra", [0.28, 0.34, 0.45], [0.2, 0.2, 0.22]),
                              ("extra_b", [0.5, 0.44, 0.3], [0.3, 0.25, 0.2])):
        skinned = recolour_zombie_model(name, torso, legs=legs)
        save(ENEMIES / f"{name}.json", {"root": {
            "name": "Extra",
            "components": [{"type": "ZombieController", "animationName": "Idle"}],
            "children": [renamed_skeleton(zombie, "Model", skinned, "animations/zombie.controller.json")]}})


def main():
    zombie = json.loads(ZOMBIE.read_text())
    runner(zombie)
    bomber(zombie)
    snowman()
    jumpscare(zombie)
    zombie_car(zombie)
    laughing_boss()
    dog()
    survivor()
    extras(zombie)


if __name__ == "__main__":
    main()
