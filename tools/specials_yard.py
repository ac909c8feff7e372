#!/usr/bin/env python3
"""Writes the specials yard's station of special enemies
(content/templates/specials/stations.json): a station per kind, each placed
well apart round the yard, clear of the hostage compound (north-west) and
the wave arena (north-east), and a "Markers" child holding one
view marker per station (a plain object whose forward is the view direction).

    python3 tools/specials_yard.py
"""
import json
import math
from pathlib import Path

OUT = Path("content/templates/specials/stations.json")
E = "templates/enemies/"


def at(x, z, yaw=0, y=0):
    return {"position": [x, y, z], "rotation": [0, yaw, 0]}


def point(name, x, z, yaw=0):
    return {"name": name, "transform": at(x, z, yaw)}


def placed(tpl, name, x, z, yaw=0, overrides=None, active=True):
    o = {"template": E + tpl, "name": name, "transform": at(x, z, yaw)}
    if overrides:
        o["overrides"] = overrides
    if not active:
        o["active"] = False
    return o


def view(name, eye, look):
    """A marker at `eye` looking at `look`."""
    dx, dy, dz = (look[i] - eye[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return {"name": name, "transform": {"position": eye, "rotation": [round(pitch, 2), round(yaw, 2), 0]}}


BASE = "$/"


def stations():
    s = []
    # Runners: three points 30 m north-west of the start; the spawner waits to
    # be switched on (set ... ZombieInstantiate enabled true) so the other
    # stations can be tried in peace.
    rs = "Runner Station"
    s.append({"name": rs, "transform": at(0, 40),
              "components": [{"type": "ZombieInstantiate", "enabled": False,
                              "Point": [f"{BASE}{rs}/Point {i}" for i in range(3)],
                              "Zombie": [E + "runner.json"], "timeinstantiate": 3.0}],
              "children": [point("Point 0", -6, 0, 180), point("Point 1", 0, 2, 180), point("Point 2", 6, 0, 180)]})
    # The bomber: at its post 54 m east, beside the lane, never on it.
    s.append({"name": "Bomber Station", "transform": at(50, -20),
              "children": [placed("bomber.json", "Bomber", 0, 0, 292)]})
    # The snowman and the sled that bursts it.
    ss = "Snowman Station"
    s.append({"name": ss, "transform": at(-40, -40),
              "children": [placed("snowman.json", "Snowman", 0, 0, 45),
                           {"name": "Sled Goal", "transform": at(0, 0)},
                           {"template": "templates/world/sled.json", "name": "Sled", "transform": at(0, 8, 180),
                            "overrides": {"": {"components": {"Sled": {"Goal": f"{BASE}{ss}/Sled Goal"}}}}}]})
    # The jump-scare: it lunges when the player comes within 4.5 m.
    s.append({"name": "Jump Scare Station", "transform": at(40, -40),
              "children": [placed("jumpscare.json", "Jump Scare", 0, 0, 315)]})
    # The zombie car: it sets off at once, crashes at P1, burns at P2.
    cs = "Car Station"
    s.append({"name": cs, "transform": at(0, -50),
              "children": [point("P1", -4, 0), point("P2", 2, 2),
                           placed("zombie_car.json", "Zombie Car", -24, 0, 90,
                                  {"": {"components": {"CarMovement": {"P1": f"{BASE}{cs}/P1",
                                                                       "P2": f"{BASE}{cs}/P2"}}}})]})
    # The laughing boss and the extras it sends away when it strikes.
    ls = "Laugher Station"
    s.append({"name": ls, "transform": at(-50, 5),
              "children": [{"name": "Extras", "children": [
                               placed("extra.json", "Extra 1", -2.5, 1, 100),
                               placed("extra_b.json", "Extra 2", 2.5, 1, 80)]},
                           placed("laughing_boss.json", "Laughing Boss", 0, 0, 90,
                                  {"": {"components": {"EvilLaughing3level": {"AllZombie": f"{BASE}{ls}/Extras"}}}})]})
    # The dog at its meal, its companion, and where it runs to bite.
    ds = "Dog Station"
    s.append({"name": ds, "transform": at(50, 0),
              "children": [point("Dog Target", -12, 0),
                           placed("dog_other.json", "Other Dog", 1.5, 2, 250, active=False),
                           placed("dog.json", "Dog", 0, 0, 270,
                                  {"": {"components": {"DogEating": {"Target": f"{BASE}{ds}/Dog Target",
                                                                     "OtherDog": f"{BASE}{ds}/Other Dog"}}}})]})
    # The survivor: calls, talks at 9 s, runs to its refuge at 11 s, gone at 30 s.
    vs = "Survivor Station"
    s.append({"name": vs, "transform": at(20, -25),
              "children": [point("Refuge", 14, 0),
                           placed("survivor.json", "Survivor", 0, 0, 90,
                                  {"": {"components": {"Helpme": {"Target": f"{BASE}{vs}/Refuge"}}}})]})
    return s


def markers():
    return [view("Runner View", [0, 1.7, 30], [0, 1, 40]),
            view("Bomber View", [45.5, 1.7, -18], [50, 1, -20]),
            view("Snowman View", [-34, 1.7, -34], [-40, 1, -40]),
            view("Jump Scare View", [35, 1.7, -35], [40, 1.2, -40]),
            view("Car View", [-4, 1.7, -40], [-2, 0.8, -49]),
            view("Laugher View", [-42, 2, 5], [-50, 2, 5]),
            view("Dog View", [46, 1.4, 3], [50, 0.6, 0]),
            view("Survivor View", [20, 1.7, -19], [20, 1.1, -25])]


def main():
    doc = {"root": {"name": "Stations", "children": stations() + [{"name": "Markers", "children": markers()}]}}
    OUT.write_text(json.dumps(doc, indent=1) + "\n")


if __name__ == "__main__":
    main()
