#!/usr/bin/env python3
"""Fails when the managed tree leaves the layout and the two routes (tap and scene) it promises.

- Test folders mirror the script folders: each folder right below managed/tests/<Dir>Tests/ is a
  folder of managed/<Dir>/ (a test of managed/Game/Units/Squad/X.cs lives under
  managed/tests/GameTests/Units/), save the few listed below that test a script directory as a
  whole. The folders deeper down are the mirrored folder's further assemblies and are free.
  The benchmark loops of a test assembly sit at its path under managed/bench/, which compiles
  them into it: a folder of loops there with no test folder behind it would be built into nothing.
- A scene change goes through SceneNavigator: no game or service script but the route's own
  files loads a level with Application.LoadLevel* or looks up the scene transition's tag.
- The game's content is text under content/ only: no scene template, effect shader definition,
  theme skin or picture list, sound description, touch script, mission table or other file of
  the game's content text lies under src/, tools/ or the script folders of managed/ (tests,
  benchmarks and samples keep their own fixtures beside them).
- The game's units sit in their role folders: managed/Game/Units/ holds those folders and no file
  of its own, and no other folder.
- A tap goes through TapRoute: the tap route's files are the Input folder, which holds them alone,
  and no other game script reads the touches (Input.touches, Input.GetTouch, Input.touchCount) but
  the few listed below, each of which reads something other than a finished tap in a level.
  The route's test, managed/tests/GameTests/Units/Squad/TapRouteTests.cs, stays in the squad's
  assembly although TapRoute.cs sits in Input/: it plays its taps on the squad's test level, and a
  GameTests/Input assembly of its own would write that bundle and boot a test host once more (about
  half a minute of the suite) for one fixture.
"""
import os
import re
import sys

WINGS = {
    "GameTests": "Game",
    "PlatformServicesTests": "PlatformServices",
    "EngineScriptsTests": "EngineScripts",
    "SpriteToolkitTests": "SpriteToolkit",
    "KorvaEngineTests": "KorvaEngine",
}
# Folders that test a whole script directory rather than one of its folders.
WHOLE = {
    "GameTests": {"WholeGame", "WindowGame"},
    "KorvaEngineTests": {"GUI", "EngineScene"},
}
SCENE_CHANGE_ROOTS = ("managed/Game", "managed/PlatformServices")
ROUTE_FILES = {
    "managed/Game/Screens/SceneNavigator.SceneChange.cs",
    "managed/Game/LevelFlow/SceneTransition.cs",
    "managed/Game/Screens/LevelLoadingScreen.cs",
}
UNIT_ROLES = {"Squad", "Enemies", "PickupsAndProps", "Effects", "Triggers", "Common"}
TAP_ROUTE_FILES = {
    "managed/Game/Input/TapRoute.cs",
    "managed/Game/Input/TouchCommandInput.cs",
    "managed/Game/Input/TouchInput.cs",
}
# Game scripts that read the touches themselves, and what they read instead of a finished tap.
TOUCH_READERS = {
    # the aim of an armed special weapon follows a held finger; its release goes through the route
    "managed/Game/Units/Squad/SquadController.cs",
    # the HUD's own buttons, pressed and released outside the play area the move input serves
    "managed/Game/Missions/HudButtons.cs",
    # a sprite toolkit control's drag, taken only while one finger is down
    "managed/Game/Missions/CommandTypeButton.cs",
    # any touch skips the story screen, outside a level
    "managed/Game/Screens/StoryScreen.cs",
    # a sideways swipe turns the level list's pages, outside a level
    "managed/Game/Screens/LevelPageSwipe.cs",
}
TOUCH = re.compile(r"\bInput\s*\.\s*(touches|GetTouch|touchCount)\b")
LOAD = re.compile(r"\bApplication\s*\.\s*LoadLevel")
TAG = re.compile(r"\bGameLiterals\s*\.\s*SceneTransitionTag\b")
# The loading screen loads the pending level by build index, nothing else.
LOADING_SCREEN_LOAD = "Application.LoadLevelAsync(PendingLevel.Index)"
# Where no content text may lie, the fixture folders below them aside, and what content text is:
# its files' suffixes and the names of the game's tables and lists.
CONTENT_FREE_ROOTS = ("src", "tools", "managed")
FIXTURE_FOLDERS = ("managed/tests", "managed/bench", "managed/samples", "tools/fuzz/fixtures",
                   "tools/contentgen/tests")
CONTENT_SUFFIXES = (".scene", ".shaders", ".ctd", ".touch", ".profile", ".tsv")
CONTENT_NAMES = {"literals.txt", "buildlist.txt", "missions.txt", "maps.txt", "pictures.txt", "icons.txt",
                 "art.txt", "style.txt", "sounds.txt", "images.txt", "survival.txt", "sample.txt"}


def mirror_problems(root):
    problems = []
    for wing, scripts in sorted(WINGS.items()):
        tests = os.path.join(root, "managed/tests", wing)
        if not os.path.isdir(tests):
            continue
        for entry in sorted(os.listdir(tests)):
            if not os.path.isdir(os.path.join(tests, entry)) or entry in WHOLE.get(wing, ()):
                continue
            if not os.path.isdir(os.path.join(root, "managed", scripts, entry)):
                problems.append(f"managed/tests/{wing}/{entry}/ mirrors no folder of managed/{scripts}/")
    for wing in sorted(WINGS):
        bench = os.path.join(root, "managed/bench", wing)
        for folder, _, files in sorted(os.walk(bench)):
            relative = os.path.relpath(folder, os.path.join(root, "managed/bench"))
            if any(f.endswith(".cs") for f in files) and \
                    not os.path.isdir(os.path.join(root, "managed/tests", relative)):
                problems.append(f"managed/bench/{relative}/ has no test folder managed/tests/{relative}/ to "
                                f"compile into")
    return problems


def code_lines(text):
    """The lines of a C# file with // comments cut off (strings are left alone: the names checked
    never sit in one)."""
    for number, line in enumerate(text.splitlines(), 1):
        yield number, line.split("//", 1)[0]


def route_problems(root):
    problems = []
    for top in SCENE_CHANGE_ROOTS:
        for folder, _, files in sorted(os.walk(os.path.join(root, top))):
            for name in sorted(files):
                if not name.endswith(".cs"):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    text = f.read()
                for number, code in code_lines(text):
                    if path == "managed/Game/Screens/LevelLoadingScreen.cs":
                        code = code.replace(LOADING_SCREEN_LOAD, "")
                    elif path in ROUTE_FILES:
                        continue
                    if LOAD.search(code):
                        problems.append(f"{path}:{number}: loads a level itself; use SceneNavigator.LoadScene "
                                        f"or SceneNavigator.LoadLevel")
                    if TAG.search(code):
                        problems.append(f"{path}:{number}: looks up the scene transition itself; use "
                                        f"SceneNavigator.LoadScene (name, depth) or FindTransition")
    return problems


def content_problems(root):
    problems = []
    for top in CONTENT_FREE_ROOTS:
        for folder, folders, files in os.walk(os.path.join(root, top)):
            relative = os.path.relpath(folder, root).replace(os.sep, "/")
            folders[:] = sorted(f for f in folders if f"{relative}/{f}" not in FIXTURE_FOLDERS)
            for name in sorted(files):
                if name.endswith(CONTENT_SUFFIXES) or name in CONTENT_NAMES:
                    problems.append(f"{relative}/{name}: content text lies outside content/; move it to the "
                                    f"folder of its kind there (docs/architecture.md, The content chain)")
    return problems


def units_problems(root):
    problems = []
    units = os.path.join(root, "managed/Game/Units")
    for entry in sorted(os.listdir(units)):
        if os.path.isdir(os.path.join(units, entry)):
            if entry not in UNIT_ROLES:
                problems.append(f"managed/Game/Units/{entry}/ is no role folder of the units "
                                f"({', '.join(sorted(UNIT_ROLES))})")
        elif entry.endswith(".cs"):
            problems.append(f"managed/Game/Units/{entry} lies in no role folder")
    return problems


def tap_route_problems(root):
    problems = []
    input_folder = os.path.join(root, "managed/Game/Input")
    present = {os.path.relpath(os.path.join(folder, name), root)
               for folder, _, files in os.walk(input_folder) for name in files if name.endswith(".cs")}
    for path in sorted(present - TAP_ROUTE_FILES):
        problems.append(f"{path}: the Input folder holds the tap route's files alone")
    for path in sorted(TAP_ROUTE_FILES - present):
        problems.append(f"{path}: a file of the tap route is missing")
    for folder, _, files in sorted(os.walk(os.path.join(root, "managed/Game"))):
        for name in sorted(files):
            path = os.path.relpath(os.path.join(folder, name), root)
            if not name.endswith(".cs") or path in TAP_ROUTE_FILES or path in TOUCH_READERS:
                continue
            with open(os.path.join(root, path), encoding="utf-8") as f:
                text = f.read()
            for number, code in code_lines(text):
                if TOUCH.search(code):
                    problems.append(f"{path}:{number}: reads the touches itself; take the tap from "
                                    f"TapRoute or read fingers through TouchInput")
    return problems


def main(root):
    problems = (mirror_problems(root) + route_problems(root) + content_problems(root) + units_problems(root)
                + tap_route_problems(root))
    for p in problems:
        print(p)
    print(f"managed layout: {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
