#!/usr/bin/env python3
"""Fails when a managed assembly references one it may not.

Reads the build's managed graph ("<assembly> <folder>: <assemblies of ours it references>").
The script directories reference each other only downward: KorvaEngine nothing of ours; the
sprite toolkit and the engine-language scripts only KorvaEngine; the game (with the platform
services, which compile into it) those three. No script directory and no sample references an
assembly of the test, fixture or benchmark wings (managed/tests/, managed/bench/).
"""
import sys

LAYERS = {
    "managed/KorvaEngine": 0,
    "managed/SpriteToolkit": 1,
    "managed/EngineScripts": 1,
    "managed/PlatformServices": 2,
    "managed/Game": 2,
}
WINGS = ("managed/tests/", "managed/bench/")


def script_directory(folder):
    for root in LAYERS:
        if folder == root or folder.startswith(root + "/"):
            return root
    return None


def main(graph_path):
    folders = {}
    references = {}
    with open(graph_path) as f:
        for line in f:
            if ":" not in line:
                continue
            head, refs = line.split(":", 1)
            name, folder = head.split()
            folders[name] = folder
            references[name] = refs.split()
    problems = []
    for name in sorted(folders):
        folder = folders[name]
        own = script_directory(folder)
        production = own is not None or folder.startswith("managed/samples/")
        for ref in references[name]:
            target = folders.get(ref)
            if target is None:
                problems.append(f"{name} ({folder}) references {ref}, which the build does not declare")
                continue
            if production and target.startswith(WINGS):
                problems.append(f"{name} ({folder}) references {ref} of {target}: a test, fixture or "
                                f"benchmark assembly")
            their = script_directory(target)
            if own is not None and (their is None or LAYERS[their] >= LAYERS[own]):
                problems.append(f"{name} ({folder}) references {ref} of {target}: script directories "
                                f"reference only the ones below them")
    for p in problems:
        print(p)
    print(f"managed references: {len(folders)} assemblies, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
