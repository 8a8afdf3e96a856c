"""A bundle of the whole game, made in one step: the missions' path grid baked when asked, the
game's build list described from content/game with a copy's own assemblies and scenes, its art
packed, and korva-mkdata writing the bundle's Data folder. The build's game
bundle, the benchmarks' and the tests' copies of it and the whole-game runs are all made here,
so that none of them lists the game's own inputs again."""
import os
import shutil
import subprocess
import sys

from .common import CONTENT_ROOT

USAGE = """usage: python3 tools/contentgen game BUNDLE --bin DIR --managed DIR [--src DIR] [--log FILE]
           [--grid FILE] [--buildlist FILE] [--assembly NAME]... [--first FILE]... [--append FILE]...
           [--templates DIR] [--missions FILE]
  BUNDLE/Data, written by DIR/korva-mkdata from the description of the build list (content/game's
  own, or --buildlist FILE) made in the --src folder (BUNDLE-src by default), its art packed by
  DIR/korva-atlasgen; with --grid FILE the missions' grid, baked first into FILE by bake-grid.sh
  (with DIR/korva-testhost). korva-mkdata's output goes to the --log file
  (BUNDLE-mkdata.log by default), shown when it fails. The other options are describe's.
"""
HERE = os.path.dirname(os.path.abspath(__file__))
# describe's options a copy of the game passes through, each with one value.
DESCRIBE_OPTIONS = ("--assembly", "--first", "--append", "--templates", "--missions")


def run_logged(command, log):
    with open(log, "w") as out:
        status = subprocess.call(command, stdout=out, stderr=subprocess.STDOUT)
    if status != 0:
        with open(log, errors="replace") as f:
            sys.stderr.write(f.read())
        sys.stderr.write("%s failed (%s)\n" % (os.path.basename(command[0 if command[0] != "sh" else 1]), log))
    return status


def game_main(argv):
    from .cli import literals_main  # the describe step, run as its command runs it
    if len(argv) < 2 or argv[1].startswith("--"):
        sys.stderr.write(USAGE)
        return 2
    bundle = os.path.abspath(argv[1])
    values = {"--src": bundle + "-src", "--log": bundle + "-mkdata.log", "--grid": None, "--bin": None,
              "--managed": None, "--buildlist": os.path.join(CONTENT_ROOT, "game", "buildlist.txt")}
    passed = []
    rest = argv[2:]
    while rest:
        if len(rest) < 2 or (rest[0] not in values and rest[0] not in DESCRIBE_OPTIONS):
            sys.stderr.write(USAGE)
            return 2
        if rest[0] in values:
            values[rest[0]] = rest[1]
        else:
            passed += rest[:2]
        rest = rest[2:]
    if not values["--bin"] or not values["--managed"]:
        sys.stderr.write(USAGE)
        return 2
    tool = lambda name: os.path.join(values["--bin"], name)  # noqa: E731
    shutil.rmtree(bundle, ignore_errors=True)
    shutil.rmtree(values["--src"], ignore_errors=True)
    os.makedirs(os.path.dirname(os.path.abspath(values["--log"])), exist_ok=True)
    grid = values["--grid"]
    if grid:
        passed += ["--grid", grid]
        os.makedirs(os.path.dirname(os.path.abspath(grid)), exist_ok=True)
        status = subprocess.call(["sh", os.path.join(HERE, "bake-grid.sh"), tool("korva-mkdata"),
                                  values["--managed"], tool("korva-testhost"), grid])
        if status != 0:
            return status
    status = literals_main(["describe", "describe", os.path.join(CONTENT_ROOT, "game", "literals.txt"),
                            values["--buildlist"], values["--src"]] + passed + ["--atlasgen", tool("korva-atlasgen")])
    if status != 0:
        return status
    return run_logged([tool("korva-mkdata"), "--managed", values["--managed"],
                       os.path.join(values["--src"], "game.txt"), os.path.join(bundle, "Data")], values["--log"])
