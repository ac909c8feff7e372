#!/usr/bin/env python3
"""Include-layering check: a source file may include project headers from its
own layer or a lower one, never from a layer above it.

Layers, lowest first. Folders on one line are peers and may include each
other; a folder not listed under engine/ is an error, so a new module has to
be placed here before it builds in CI.
"""
import pathlib
import re
import sys

LAYERS = [
    ["engine/base"],  # the log
    ["engine/math"],
    ["engine/core"],
    ["engine/scene", "engine/store", "engine/geometry"],
    ["engine/ui", "engine/particles", "engine/physics", "engine/animation", "engine/navigation"],
    ["engine/input", "engine/render"],
    ["engine/audio", "engine/platform"],
    ["engine/console"],
    ["engine/runtime"],  # the engine's registrations and subsystem list
    ["game"],
    ["app"],
]

# Checked trees; tests, benchmarks and tools may include anything.
CHECKED = ("engine", "game", "app")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """(layer index, folder) of a repository-relative path, or None."""
    for index, folders in enumerate(LAYERS):
        for folder in folders:
            if path == folder or path.startswith(folder + "/"):
                return index, folder
    return None


def check(root):
    problems = []
    for tree in CHECKED:
        for file in sorted((root / tree).rglob("*")):
            if file.suffix not in (".hpp", ".cpp", ".h", ".inl"):
                continue
            rel = file.relative_to(root).as_posix()
            own = layer_of(rel)
            if own is None:
                problems.append(f"{rel}: its folder has no layer (add it to tools/check_layers.py)")
                continue
            for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                if "/" not in target:
                    continue  # a file beside it: same folder, same layer
                if not (root / target).exists() and not target.startswith(("engine/", "game/", "app/", "tests/")):
                    continue  # a third-party header found through its own include path
                theirs = layer_of(target)
                if theirs is None:
                    problems.append(f"{rel}:{number}: includes {target}, which is outside every layer")
                elif theirs[0] > own[0]:
                    problems.append(
                        f"{rel}:{number}: {own[1]} (layer {own[0]}) includes {target} from {theirs[1]} (layer {theirs[0]})")
    return problems


def main(argv):
    root = pathlib.Path(argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) reach up a layer")
        return 1
    print("include layers: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
