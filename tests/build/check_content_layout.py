"""The layout check's content rule on small trees: content text under src/, tools/ or a script
folder of managed/ is reported with its path, the same text under content/ or in a test's,
benchmark's or sample's folder is not, and code files named like content are left alone.

  check_content_layout.py SOURCE_ROOT"""
import importlib.util
import os
import sys
import tempfile


def load_check(source):
    spec = importlib.util.spec_from_file_location("check_managed_layout",
                                                  os.path.join(source, "scripts", "check-managed-layout.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# (file written into the tree, reported?)
CASES = [
    ("content/game/mission.scene", False),
    ("content/sounds/sounds.txt", False),
    ("content/shaders/water.shaders", False),
    ("tools/contentgen/mission.scene", True),
    ("tools/mkdata/game/missions.txt", True),
    ("tools/contentgen/sounds.txt", True),
    ("src/imgui/skins/korva.ctd", True),
    ("managed/Game/Shaders/water.shaders", True),
    ("managed/EngineScripts/ImageEffects/art.txt", True),
    ("managed/Game/Units/battle.touch", True),
    ("managed/tests/GameTests/Missions/results-probe.scene", False),
    ("managed/bench/GameTests/Missions/probe.scene", False),
    ("managed/samples/ButtonSample/tap.touch", False),
    ("tools/contentgen/tests/fixture.scene", False),
    ("tools/contentgen/sounds.py", False),
    ("src/imgui/shaders/Internal-GUITextureBlit.shader", False),
]


def main(source):
    check = load_check(source)
    failures = []
    with tempfile.TemporaryDirectory() as root:
        for path, _ in CASES:
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write("# fixture\n")
        problems = check.content_problems(root)
        reported = {p.split(":", 1)[0] for p in problems}
        for path, expected in CASES:
            if (path in reported) != expected:
                failures.append("%s: %s" % (path, "not reported" if expected else "reported"))
        for problem in problems:
            if "content/" not in problem:
                failures.append("the problem names no place to move to: " + problem)
    for failure in failures:
        print(failure)
    print("content layout: %d cases, %d failures" % (len(CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
