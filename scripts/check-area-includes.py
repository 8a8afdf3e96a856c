#!/usr/bin/env python3
"""Fails when a source file of an area includes a header of an area it does not link.

The allowed areas come from the build's area graph ("<area>: <itself> <dependencies...>"). An
area's folder is src/<area>, or the folder the build's area-folders.txt beside the graph names
for it ("<area> <folder relative to src>", e.g. the SDK's areas under src/sdk/).
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/')


def main(src, graph_path):
    allowed = {}
    with open(graph_path) as f:
        for line in f:
            if ":" in line:
                area, deps = line.split(":", 1)
                allowed[area.strip()] = set(deps.split())
    areas = set(allowed)
    folders = {area: area for area in areas}
    folders_path = os.path.join(os.path.dirname(graph_path), "area-folders.txt")
    if os.path.exists(folders_path):
        with open(folders_path) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 2:
                    folders[parts[0]] = parts[1]
    problems = []
    for area in sorted(areas):
        root = os.path.join(src, folders[area])
        if not os.path.isdir(root):
            continue
        for folder, _, files in os.walk(root):
            for name in files:
                if not name.endswith((".h", ".cpp", ".inl")):
                    continue
                path = os.path.join(folder, name)
                with open(path, errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if m and m.group(1) in areas and m.group(1) not in allowed[area]:
                            problems.append(f"{path}:{number}: {area} includes {m.group(1)}, "
                                            f"which it does not link")
    for p in problems:
        print(p)
    print(f"{len(problems)} include problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
