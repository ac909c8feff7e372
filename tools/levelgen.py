#!/usr/bin/env python3
"""Expands the compact level layouts (content/layouts/*.json) into the level
templates the game loads (content/templates/levels/<name>.json).

A layout names a kit (content/kits/<kit>.json): the kit's pieces are lists of
parts (solid primitives with a collider and a place in the navmesh, or decor
meshes and lights) sized by the piece's parameters and coloured by the kit's
palette. A layout places pieces, the player's start, NPCs, objectives and the
intro; the tool writes every object out in the engine's template format.

  tools/levelgen.py           write every template
  tools/levelgen.py --check   fail (exit 1) when a template differs from its layout
"""
import json
import math
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"


class LayoutError(Exception):
    pass


def evaluate(value, params, where):
    """A number, or an arithmetic expression over the piece's parameters."""
    if isinstance(value, (int, float)):
        return value
    if isinstance(value, str):
        try:
            return eval(value, {"__builtins__": {}}, dict(params))  # noqa: S307 - our own content
        except Exception as e:  # pragma: no cover - reported with the place
            raise LayoutError(f"{where}: cannot evaluate '{value}': {e}")
    raise LayoutError(f"{where}: expected a number or an expression, got {value!r}")


def vec(values, params, where):
    return [round(float(evaluate(v, params, where)), 4) for v in values]


def load_kit(name, seen=()):
    path = CONTENT / "kits" / f"{name}.json"
    if name in seen:
        raise LayoutError(f"{path}: kit includes itself")
    kit = json.loads(path.read_text())
    pieces, palette, tags = {}, {}, {}
    if "base" in kit:
        base = load_kit(kit["base"], seen + (name,))
        pieces.update(base["pieces"])
        palette.update(base["palette"])
        tags.update(base["tags"])
    pieces.update(kit.get("pieces", {}))
    palette.update(kit.get("palette", {}))
    tags.update(kit.get("tags", {}))
    return {"pieces": pieces, "palette": palette, "tags": tags, "environment": kit.get("environment", 0),
            "path": str(path)}


def rotate_y(p, yaw):
    a = math.radians(yaw)
    c, s = math.cos(a), math.sin(a)
    return [p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c]


def part_object(part, params, kit, where, index):
    """One part of a piece as a template object, relative to the piece."""
    name = part.get("name", f"Part {index}")
    obj = {"name": name, "transform": {"position": vec(part.get("at", [0, 0, 0]), params, where)}}
    if "rot" in part:
        obj["transform"]["rotation"] = vec(part["rot"], params, where)
    kind = part.get("kind", "solid")
    if kind == "light":
        light = {"type": "Light", "light_type": "Point", "color": part.get("color", [1, 0.9, 0.7, 1]),
                 "intensity": part.get("intensity", 1.2), "range": part.get("range", 12)}
        obj["components"] = [light]
        return obj
    role = part.get("material")
    if role is None or role not in kit["palette"]:
        raise LayoutError(f"{where}: part '{name}' names material '{role}', which the kit's palette lacks")
    material = kit["palette"][role]
    size = vec(part["size"], params, where)
    if kind == "decor":
        # Seen, not collided with and not walked on: a unit mesh scaled to size.
        obj["transform"]["scale"] = size
        obj["components"] = [{"type": "MeshRenderer", "mesh": part.get("shape", "Box"), "material": material}]
        return obj
    obj["layer"] = 0
    tag = part.get("tag", "Stone")
    # "@ground": the surface the kit gives that role (snow and grass are dirt to a bullet).
    if tag.startswith("@"):
        tag = kit["tags"].get(tag[1:], "Stone")
    obj["tag"] = tag
    prim = {"type": "Primitive", "shape": part.get("shape", "Box"), "size": size}
    if part.get("walkable", True) is False:
        prim["walkable"] = False
    obj["components"] = [prim, {"type": "MeshRenderer", "material": material}]
    return obj


def piece_object(kind, name, x, z, yaw, args, kit, where, y=0):
    if kind not in kit["pieces"]:
        raise LayoutError(f"{where}: the kit has no piece '{kind}'")
    piece = kit["pieces"][kind]
    params = dict(piece.get("params", {}))
    for key, value in args.items():
        if key not in params:
            raise LayoutError(f"{where}: piece '{kind}' has no parameter '{key}'")
        params[key] = value
    obj = {"name": name, "transform": {"position": [x, y, z]}}
    if yaw:
        obj["transform"]["rotation"] = [0, yaw, 0]
    obj["children"] = [part_object(p, params, kit, f"{where}: {kind}", i + 1) for i, p in enumerate(piece["parts"])]
    if "model" in piece:
        obj["children"].append({"name": "Model", "components": [{"type": "ComposedModel", "model": piece["model"]}]})
    return obj


def placed(entry, where):
    """[kind, x, z] with optional yaw and parameters: ["wall", 0, 10, 90, {"l": 20}]."""
    if not isinstance(entry, list) or len(entry) < 3:
        raise LayoutError(f"{where}: a placement is [piece, x, z, (yaw), ({{params}})]")
    kind, x, z = entry[0], entry[1], entry[2]
    yaw, args = 0, {}
    for extra in entry[3:]:
        if isinstance(extra, dict):
            args = extra
        else:
            yaw = extra
    return kind, x, z, yaw, args


def npc_object(npc, name, where):
    """{"at": [x, z], "yaw": 0, "template": ..., "ai": {...}, "active": false, "guards": "Hostage"}"""
    x, z = npc["at"]
    obj = {"template": npc.get("template", "templates/npcs/zombie.json"), "name": name,
           "transform": {"position": [x, npc.get("y", 0), z], "rotation": [0, npc.get("yaw", 0), 0]}}
    ai = dict(npc.get("ai", {}))
    if "route" in npc:
        ai["waypointGroup"] = "$/Routes/" + npc["route"]
        ai.setdefault("firstWaypoint", 1)
    elif "walkOnPatrol" not in ai and not ai.get("huntPlayer"):
        # Without a route a placed enemy keeps watch where it stands.
        ai.setdefault("standWatch", True)
    overrides = {}
    components = {}
    if ai:
        components["AI"] = ai
    if "guards" in npc:
        # A guard frees one step of its hostage when it dies.
        components["CharacterDamage"] = {"Hostage": "$/Hostages/" + npc["guards"]}
    if components:
        overrides[""] = {"components": components}
    if overrides:
        obj["overrides"] = overrides
    if npc.get("active", True) is False:
        obj["active"] = False
    return obj


def bomb_object(i, bomb):
    x, z = bomb["at"]
    base = f"$/Bombs/Bomb {i}"
    return {
        "name": f"Bomb {i}",
        "transform": {"position": [x, 0, z], "rotation": [0, bomb.get("yaw", 0), 0]},
        "components": [{"type": "TimeBomb", "TxtTimeBump": f"{base}/Clock", "Bar": f"{base}/Bar",
                        "AsBombDifuse": f"{base}/Defused", "aSource": f"{base}", "SparkEffect": f"{base}/Spark",
                        "TxtDiffuse": f"{base}/Done", "MMIcon": f"{base}/Marker"},
                       {"type": "AudioSource", "clip": "bomb_tick", "loop": True, "play_on_awake": True,
                        "spatial_blend": 1, "max_distance": 20, "volume": 0.6}],
        "children": [
            {"name": "Case", "layer": 13, "tag": "timeBomb", "transform": {"position": [0, 0.45, 0]},
             "components": [{"type": "BoxCollider", "size": [0.9, 0.9, 0.6]}],
             "children": [{"name": "Body", "transform": {"scale": [0.9, 0.9, 0.6]},
                           "components": [{"type": "MeshRenderer", "mesh": "Box", "material": "bomb_case"}]}]},
            {"name": "Clock", "transform": {"position": [0, 1.15, 0]},
             "components": [{"type": "TextMesh", "text": "00:00", "color": [1, 0.2, 0.15, 1], "character_size": 0.3}]},
            {"name": "Bar", "transform": {"position": [0, 0.95, 0]},
             "components": [{"type": "TextMesh", "text": "", "color": [0.3, 1, 0.3, 1], "character_size": 0.3}]},
            {"name": "Defused", "components": [{"type": "AudioSource", "clip": "bomb_defused", "spatial_blend": 1}]},
            {"name": "Spark", "active": False, "transform": {"position": [0, 1, 0]},
             "components": [{"type": "Light", "light_type": "Point", "color": [0.5, 0.8, 1, 1], "intensity": 2, "range": 5}]},
            {"name": "Done", "active": False, "transform": {"position": [0, 1.5, 0]},
             "components": [{"type": "TextMesh", "text": "DEFUSED", "color": [0.4, 1, 0.4, 1], "character_size": 0.3}]},
            {"name": "Marker", "components": [{"type": "MinimapMarker", "color": [1, 0.3, 0.2, 1]}]},
        ]}


def computer_object(i, comp):
    x, z = comp["at"]
    base = f"$/Computers/Computer {i}"
    return {
        "name": f"Computer {i}", "layer": 13, "tag": "Metal",
        "transform": {"position": [x, 0, z], "rotation": [0, comp.get("yaw", 0), 0]},
        "components": [{"type": "ComputerDestroy", "lcd": f"{base}/Screen", "MMIcon": f"{base}/Marker"},
                       {"type": "BoxCollider", "size": [1.2, 1.0, 0.5], "center": [0, 1.3, 0]}],
        "children": [
            {"name": "Stand", "transform": {"position": [0, 0.4, 0], "scale": [0.6, 0.8, 0.4]},
             "components": [{"type": "MeshRenderer", "mesh": "Box", "material": "computer_case"}]},
            {"name": "Case", "transform": {"position": [0, 1.3, 0], "scale": [1.2, 1.0, 0.5]},
             "components": [{"type": "MeshRenderer", "mesh": "Box", "material": "computer_case"}]},
            {"name": "Screen", "transform": {"position": [0, 1.3, -0.26], "scale": [1.0, 0.8, 0.02]},
             "components": [{"type": "MeshRenderer", "mesh": "Box", "material": "computer_screen"}]},
            {"name": "Marker", "components": [{"type": "MinimapMarker", "color": [0.3, 0.7, 1, 1]}]},
        ]}


WAVE_TYPES = {"zombie": "templates/npcs/zombie_spawned.json", "gunman": "templates/npcs/gunman_spawned.json"}


def hostage_objects(hostage, where):
    """{"name": "Hostage", "at": [x, z], "yaw": 180, "safe": [x, z]}: the hostage and its safe point."""
    name = hostage.get("name", "Hostage")
    x, z = hostage["at"]
    sx, sz = hostage["safe"]
    if math.hypot(sx - x, sz - z) < 8:
        raise LayoutError(f"{where}: hostages: {name}'s safe point is closer than 8 m")
    safe = f"{name} Safe Point"
    return [{"template": "templates/enemies/hostage.json", "name": name,
             "transform": {"position": [x, 0, z], "rotation": [0, hostage.get("yaw", 0), 0]},
             "overrides": {"": {"components": {"Hostage": {"Target": f"$/Hostages/{safe}"}}}}},
            {"template": "templates/enemies/hostage_safe_point.json", "name": safe,
             "transform": {"position": [sx, 0, sz]}}]


def wave_objects(waves, where):
    """The wave manager (asleep until the mission starts) and its spawners; and one cycle's total."""
    spawners = waves["spawners"]
    n = len(spawners)
    lists = []
    total = 0
    for w, wave in enumerate(waves["list"]):
        for key in ("counts", "loads", "delays", "types"):
            if len(wave[key]) != n:
                raise LayoutError(f"{where}: waves.list[{w}].{key} has {len(wave[key])} entries for {n} spawners")
        total += sum(wave["counts"])
        lists.append({"NpcCounts": wave["counts"], "NpcLoads": wave["loads"], "NpcDelay": wave["delays"],
                      "NpcTypes": [WAVE_TYPES.get(t, t) for t in wave["types"]]})
    mx, mz = waves.get("manager", [0, 0])
    children = [{"name": "Wave Manager", "active": False, "transform": {"position": [mx, 0, mz]},
                 "components": [{"type": "WaveManager", "warmupTime": waves.get("warmupTime", 30),
                                 "NpcSpawners": [f"$/Waves/{sp['name']}" for sp in spawners],
                                 "waveStartFx": "wave_start", "waveEndFx": "wave_end", "waves": lists}]}]
    for sp in spawners:
        x, z = sp["at"]
        children.append({"template": "templates/spawners/zombie_spawner.json", "name": sp["name"],
                         "transform": {"position": [x, 0, z], "rotation": [0, sp.get("yaw", 0), 0]},
                         "overrides": {"": {"components": {"NPCSpawner": {
                             "pauseSpawning": True, "unlimitedSpawning": False, "huntPlayer": True, "NpcsToSpawn": 0,
                             "WaveManager": "$/Waves/Wave Manager"}}}}})
    return {"name": "Waves", "children": children}, total


def special_object(spec, where):
    """A special enemy or its gear: {"name", "at": [x, z], "y", "yaw", "template",
    "components", "children", "overrides", "active"}; positions are relative
    to the parent, references to the level start with "$/"."""
    x, z = spec["at"] if "at" in spec else (0, 0)
    obj = {}
    if "template" in spec:
        obj["template"] = spec["template"]
    obj["name"] = spec["name"]
    obj["transform"] = {"position": [x, spec.get("y", 0), z], "rotation": [0, spec.get("yaw", 0), 0]}
    for key in ("components", "overrides"):
        if key in spec:
            obj[key] = spec[key]
    if spec.get("active", True) is False:
        obj["active"] = False
    if "children" in spec:
        obj["children"] = [special_object(c, f"{where}/{c['name']}") for c in spec["children"]]
    return obj


def build(layout_path):
    layout = json.loads(layout_path.read_text())
    where = str(layout_path.relative_to(ROOT))
    kit = load_kit(layout["kit"])
    children = []

    sx, sz, yaw = layout["start"]
    children.append({"name": "PlayerPosition", "transform": {"position": [sx, 1, sz], "rotation": [0, yaw, 0]},
                     "components": [{"type": "PlayerAngle", "PlayerLookRation": [0, yaw, 0]}]})

    # The ground and the walls round it come with every level.
    w, d = layout["size"]
    kit_children = [piece_object("ground", "Ground", 0, 0, 0, {"w": w, "d": d}, kit, where)]
    h = layout.get("wall_height", 5)
    for name, x, z, yw, length in (("Wall North", 0, d / 2, 0, w), ("Wall South", 0, -d / 2, 0, w),
                                   ("Wall East", w / 2, 0, 90, d), ("Wall West", -w / 2, 0, 90, d)):
        kit_children.append(piece_object("perimeter", name, x, z, yw, {"l": length + 1, "h": h}, kit, where))
    counts = {}
    for i, entry in enumerate(layout.get("place", [])):
        kind, x, z, yw, args = placed(entry, f"{where}: place[{i}]")
        counts[kind] = counts.get(kind, 0) + 1
        label = kind.replace("_", " ").title()
        kit_children.append(piece_object(kind, f"{label} {counts[kind]}", x, z, yw, args, kit, f"{where}: place[{i}]"))
    children.append({"name": "Kit", "children": kit_children})

    routes = layout.get("routes", {})
    if routes:
        children.append({"name": "Routes", "children": [
            {"name": rname, "components": [{"type": "WaypointGroup"}],
             "children": [{"name": f"Waypoint {j + 1}", "transform": {"position": [p[0], 0, p[1]]}}
                          for j, p in enumerate(points)]} for rname, points in routes.items()]})

    npcs = [npc_object(n, n.get("name", f"Zombie {i + 1}"), where) for i, n in enumerate(layout.get("npcs", []))]
    if npcs:
        children.append({"name": "Enemies", "children": npcs})
    hostages = layout.get("hostages", [])
    if hostages:
        children.append({"name": "Hostages", "children": [o for h in hostages for o in hostage_objects(h, where)]})
    # The kills on offer: placed enemies and one cycle of the waves.
    supply = len(layout.get("npcs", [])) + sum(len(a) for a in layout.get("areas", [])) + \
        sum(len(a["npcs"]) for a in layout.get("ambushes", [])) + (1 if layout.get("boss") else 0)
    if "waves" in layout:
        waves_obj, wave_total = wave_objects(layout["waves"], where)
        children.append(waves_obj)
        supply += wave_total
        layout["wavemanager"] = "Waves/Wave Manager"
    if supply < layout["editor"].get("TotalEnemies", 10):
        raise LayoutError(f"{where}: {supply} enemies on offer for {layout['editor'].get('TotalEnemies', 10)} kills")

    editor = dict(layout["editor"])
    editor["type"] = "leveleditor"
    editor["environmentvalue"] = kit["environment"]
    areas = layout.get("areas")
    if areas:
        area_objs, area_refs = [], []
        for a, area in enumerate(areas):
            group = f"Area {a + 1}"
            members = [npc_object(n, n.get("name", f"Zombie {a + 1}.{j + 1}"), where) for j, n in enumerate(area)]
            for m in members:
                if a > 0:
                    m["active"] = False
            area_objs.append({"name": group, "children": members})
            area_refs.append({"Enemyies": [f"$/Areas/{group}/{m['name']}" for m in members]})
        children.append({"name": "Areas", "children": area_objs})
        editor["GPTargetArea"] = area_refs

    bombs = layout.get("bombs", [])
    if bombs:
        children.append({"name": "Bombs", "children": [bomb_object(i + 1, b) for i, b in enumerate(bombs)]})
    computers = layout.get("computers", [])
    if computers:
        children.append({"name": "Computers", "children": [computer_object(i + 1, c) for i, c in enumerate(computers)]})

    for i, amb in enumerate(layout.get("ambushes", [])):
        members = [npc_object(dict(n, active=False), n.get("name", f"Ambusher {i + 1}.{j + 1}"), where)
                   for j, n in enumerate(amb["npcs"])]
        group = f"Ambush {i + 1}"
        refs = [f"$/{group}/{m['name']}" for m in members]
        if amb.get("item"):
            ix, iz = amb["item"]
            members.append({"name": "Trapped Item", "tag": "Usable", "layer": 0,
                            "transform": {"position": [ix, 0.4, iz]},
                            "components": [{"type": "MonsterItemTrap", "npcsToTrigger": refs},
                                           {"type": "BoxCollider", "size": [0.8, 0.8, 0.8]}],
                            "children": [{"name": "Body", "transform": {"scale": [0.8, 0.8, 0.8]},
                                          "components": [{"type": "MeshRenderer", "mesh": "Box", "material": "trap_item"}]}]})
        else:
            tx, tz, tw, td = amb["trigger"]
            members.append({"name": "Trigger", "layer": 2, "transform": {"position": [tx, 1.5, tz]},
                            "components": [{"type": "BoxCollider", "is_trigger": True, "size": [tw, 3, td]},
                                           {"type": "MonsterTrigger", "npcsToTrigger": refs}]})
        children.append({"name": group, "children": members})

    if layout.get("boss"):
        boss = layout["boss"]
        obj = npc_object(dict(boss, active=False), "FinalZombie", where)
        obj["name"] = "FinalZombie"
        children.append(obj)
    if "intro" in layout:
        intro = layout["intro"]
        rig = "$/FlyingCamera"
        children.append({
            "name": "FlyingCamera", "active": False,
            "children": [
                {"name": "Camera", "transform": {"position": [intro["path"][0][0], intro["path"][0][1], intro["path"][0][2]]},
                 "components": [{"type": "Camera", "fov": 60, "depth": 5, "far_clip": 400},
                                {"type": "FlythroughCameraController",
                                 "movePath": [f"{rig}/Path/Point {j + 1}" for j in range(len(intro["path"]))],
                                 "lookPath": [f"{rig}/Look/Point {j + 1}" for j in range(len(intro["look"]))],
                                 "lookTarget": f"{rig}/LookTarget", "WaveManger": "", "FlayingCamera": rig,
                                 "staytimeflycamera": intro.get("hold", 1.5), "cameraFarplan": 1000}]},
                {"name": "Path", "children": [{"name": f"Point {j + 1}", "transform": {"position": p}}
                                              for j, p in enumerate(intro["path"])]},
                {"name": "Look", "children": [{"name": f"Point {j + 1}", "transform": {"position": p}}
                                              for j, p in enumerate(intro["look"])]},
                {"name": "LookTarget"},
            ]})
        children.append({"name": "otherobject", "components": [{"type": "Skip", "objects": [], "SkipSound": []}]})
        # The spawner waits for the intro's end when there is one.
        fly = children[-2]["children"][0]["components"][1]
        if "wavemanager" in layout:
            fly["WaveManger"] = "$/" + layout["wavemanager"]
        else:
            del fly["WaveManger"]
    if "wavemanager" in layout:
        editor["wavemanager"] = "$/" + layout["wavemanager"]

    # The special enemies and set pieces (runners, bombers, snowmen, ...).
    specials = layout.get("specials", [])
    if specials:
        children.append({"name": "Specials", "children": [
            special_object(sp, f"{where}: specials/{sp['name']}") for sp in specials]})

    # Places kept for content that later work brings (runners, set pieces, hostages, waves, mines).
    later = layout.get("later", [])
    if later:
        children.append({"name": "Later", "children": [
            {"name": spot["name"], "transform": {"position": [spot["at"][0], 0, spot["at"][1]]}} for spot in later]})

    return {"root": {"name": layout["name"], "components": [editor], "children": children}}, layout["template"]


def main(argv):
    check = "--check" in argv
    stale = []
    for layout_path in sorted((CONTENT / "layouts").glob("*.json")):
        try:
            doc, template = build(layout_path)
        except (LayoutError, KeyError, ValueError) as e:
            print(f"{layout_path.relative_to(ROOT)}: {e}", file=sys.stderr)
            return 2
        text = json.dumps(doc, indent=1) + "\n"
        out = CONTENT / "templates" / "levels" / f"{template}.json"
        if check:
            if not out.exists() or out.read_text() != text:
                stale.append(str(out.relative_to(ROOT)))
        else:
            out.write_text(text)
    if stale:
        print("out of date with their layouts (run tools/levelgen.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
