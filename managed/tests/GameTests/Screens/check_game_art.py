#!/usr/bin/python3
"""Reads the game's whole description (tools/contentgen describe: every scene of the build list with
the prefabs it instantiates) and fails on art a player would see missing or as a stand-in: a
texture read from the sample checker picture, a material of a shown renderer or a GUI texture
naming no texture (or one the description never makes), a renderer with no material, a
material that does not exist (drawn with the missing-shader magenta), or a drawn object or prefab
(it or a child has a renderer or a unit model) with a health (UnitHealth) but no health bar child
(a "HealthBar" child with its HealthBar script). Creatures are left out of the last rule: their
behaviours never show a bar. The survival level's description is read the same way.

  check_game_art.py GAME.txt
"""
import re
import shlex
import sys

CHECKER = re.compile(r"checker", re.IGNORECASE)
# The creature family's behaviours, which keep a health but show no bar over it.
BARLESS = {"CreatureChaser", "CreatureRoamer", "CreatureIdle"}


def words(line):
    try:
        return shlex.split(line, posix=True)
    except ValueError:
        return line.split()


def check(path):
    faults = []
    textures = {}   # name -> source file, per level (names may repeat in other levels)
    materials = {}  # name -> (texture name or None, line number)
    used = []       # (kind, object, material, line number)
    healths = {}    # (level, object) -> line number of its UnitHealth
    bars = set()    # (level, parent) of each health bar child with its script
    barless = set() # (level, object) of each creature
    parents = {}    # object name -> its parent's, as last declared
    drawn = set()   # (level, object) of everything that draws, and of their parents
    level = 0
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            w = words(line)
            kind = w[0]
            if kind == "level":
                level += 1
            elif kind in ("object", "prefab") and len(w) >= 2:
                parents[w[1]] = w[w.index("parent") + 1] if "parent" in w[:-1] else None
            if kind in ("meshrenderer", "skinnedmeshrenderer", "unitmodel") and len(w) >= 2:
                name, seen = w[1], set()
                while name is not None and name not in seen:
                    seen.add(name)
                    drawn.add((level, name))
                    name = parents.get(name)
            if kind == "script" and len(w) >= 3 and w[2] == "UnitHealth":
                healths[(level, w[1])] = number
            elif kind == "script" and len(w) >= 3 and w[2] in BARLESS:
                barless.add((level, w[1]))
            elif kind == "script" and len(w) >= 3 and w[1] == "HealthBar" and w[2] == "HealthBar":
                bars.add((level, parents.get("HealthBar")))
            elif kind in ("texture", "cubemap") and len(w) >= 3:
                textures[w[1]] = w[2]
                if CHECKER.search(w[2]):
                    faults.append("%d: the texture %s is the checker picture %s" % (number, w[1], w[2]))
            elif kind == "picture" and len(w) >= 2:
                textures[w[1]] = "(painted)"
            elif kind == "material" and len(w) >= 3:
                texture = None
                for setting in w[3:]:
                    if setting.startswith("_MainTex="):
                        texture = setting.split("=", 1)[1]
                materials[w[1]] = (texture, number)
                if texture is None:
                    faults.append("%d: the material %s names no texture" % (number, w[1]))
                elif texture not in textures:
                    faults.append("%d: the material %s names the texture %s, which no line before makes"
                                  % (number, w[1], texture))
            elif kind in ("meshrenderer",) and len(w) >= 3:
                if len(w) < 4:
                    faults.append("%d: the renderer of %s has no material" % (number, w[1]))
                for material in w[3:]:
                    used.append((kind, w[1], material, number))
            elif kind == "skinnedmeshrenderer" and len(w) >= 3:
                used.append((kind, w[1], w[2], number))
            elif kind == "particles" and len(w) >= 3:
                used.append((kind, w[1], w[2], number))
            elif kind == "guitexture" and len(w) >= 3:
                if w[2] not in textures:
                    faults.append("%d: the GUI texture of %s names the texture %s, which no line before makes"
                                  % (number, w[1], w[2]))
                elif CHECKER.search(textures[w[2]]):
                    faults.append("%d: the GUI texture of %s draws the checker" % (number, w[1]))
    for (at, unit), number in sorted(healths.items(), key=lambda item: item[1]):
        if (at, unit) in drawn and (at, unit) not in bars and (at, unit) not in barless:
            faults.append("%d: %s has a health but no health bar" % (number, unit))
    for kind, obj, material, number in used:
        if material not in materials:
            faults.append("%d: %s draws the material %s, which the description never makes (magenta)"
                          % (number, obj, material))
        else:
            texture = materials[material][0]
            if texture is not None and CHECKER.search(textures.get(texture, "")):
                faults.append("%d: %s draws the checker through %s" % (number, obj, material))
    return faults


def main(argv):
    faults = check(argv[1])
    for fault in faults:
        print("%s:%s" % (argv[1], fault))
    print("%s: %d faults" % (argv[1], len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
