#!/usr/bin/env python3
"""Fails when a folder of the project includes a header of a higher layer.

The layers, lowest first (docs/architecture.md, "Layers"):

    resources < platform < ephemeris < settings < installer, scene < shell < tools

A file may include headers of its own folder and of every lower layer.
`installer/` and `scene/` share a layer and include neither each other.
The one allowed upward include is the hack interface the shell offers the
scene it hosts (INTERFACE_HEADERS). tests/ and benchmarks/ sit above all
layers and are not checked; no layer may include them.

Usage: check-layers.py [ROOT]   (ROOT defaults to the checkout)
Prints one line per bad include and exits 1 when there is any.
"""

import os
import re
import sys

LAYERS = {
    "resources": 0,
    "platform": 1,
    "ephemeris": 2,
    "settings": 3,
    "installer": 4,
    "scene": 4,
    "shell": 5,
    "tools": 6,
}

# Folders above every layer: none of the layers may include them.
UNLAYERED = {"tests", "benchmarks"}

# Headers a lower layer may include from a higher one, with the reason.
INTERFACE_HEADERS = {
    # The hook interface between the saver shell and the hack it hosts (the
    # scene registers its init, frame, reshape and free hooks and asks for
    # the viewports); the headless host supplies the same calls without
    # the shell.
    ("scene", "shell/saver_api.h"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def source_files(root):
    for layer in sorted(LAYERS):
        top = os.path.join(root, layer)
        for folder, _, names in os.walk(top):
            for name in sorted(names):
                if name.endswith((".cpp", ".h", ".c")):
                    yield layer, os.path.join(folder, name)


def bad_includes(root):
    for layer, path in source_files(root):
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                header = match.group(1)
                folder = header.split("/", 1)[0]
                if folder == layer or (layer, header) in INTERFACE_HEADERS:
                    continue
                if folder in LAYERS and LAYERS[folder] < LAYERS[layer]:
                    continue
                if folder not in LAYERS and folder not in UNLAYERED:
                    continue  # not a project folder (a generated protocol header)
                where = os.path.relpath(path, root)
                yield f"{where}:{number}: {layer}/ includes {header}"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = list(bad_includes(root))
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(
            "check-layers: a lower layer includes a higher one "
            "(the order is in docs/architecture.md)",
            file=sys.stderr,
        )
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
