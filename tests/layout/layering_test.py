#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The encoder's folders form layers: core, encodation, symbol, font, then interface, in the
order an encode runs them (each stage's part of the encoder state sits on the part of the
stage before it). A file may include its own folder and the layers below it, never one above. Prints the include
graph by folder and fails on any include that breaks the order or forms a cycle.

Usage: layering_test.py SRC_DIR
"""

import pathlib
import re
import sys

# Layer of each folder under src/: a file may include its own folder and lower layers.
LAYERS = {"core": 0, "encodation": 1, "symbol": 2, "font": 3, "interface": 4}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    edges: dict[tuple[str, str], int] = {}
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in LAYERS:
            faults.append(f"{path.relative_to(src)}: folder {folder} has no layer")
            continue
        for target in INCLUDE.findall(path.read_text()):
            if target == folder:
                continue
            edges[(folder, target)] = edges.get((folder, target), 0) + 1
            if target not in LAYERS or LAYERS[target] >= LAYERS[folder]:
                faults.append(f"{path.relative_to(src)} includes {target}/")
    print("include graph by folder (from -> to: includes)")
    for (a, b), n in sorted(edges.items(), key=lambda e: (LAYERS[e[0][0]], e[0])):
        print(f"  {a:10} -> {b:10} {n}")
    for fault in faults:
        print("layering fault:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
