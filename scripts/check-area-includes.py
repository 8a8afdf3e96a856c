#!/usr/bin/env python3
"""Fails when a source file of src/<area> includes a header of an area it does not link.

The allowed areas come from the build's area graph ("<area>: <itself> <dependencies...>").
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
    problems = []
    for area in sorted(os.listdir(src)):
        root = os.path.join(src, area)
        if not os.path.isdir(root) or area not in allowed:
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
