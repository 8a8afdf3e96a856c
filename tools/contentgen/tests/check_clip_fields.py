"""Walks every scene and prefab of the game's and the survival level's descriptions and lists each
audio clip field of each script on them, with its value; fails when a field the scripts play is
left empty, unless it is one of the fields below that are empty on purpose (with the reason).

  check_clip_fields.py MANAGED_SOURCE_DIR DESCRIPTION...

The audio clip fields of a script class are the public AudioClip and AudioClip[] fields of the
class and of the classes it derives from, read from the managed sources."""
import os
import re
import shlex
import sys

# Fields left empty on purpose, with the reason: (class, field) for the scripts of that class and
# of the classes derived from it, or (class that declares the field, field, object) for one
# object's script.
STAT_TEMPLATES = ("Power Soldier", "Power Special A", "Power Special B", "Power Special C", "Power Special D",
                  "Power Special E", "Power Shot")
EMPTY_ON_PURPOSE = {
    ("UnitBase", "heavyHitSounds"): "played only on the hit effect of a heavy's strike-mode blow; no "
                                    "level's heavy fights in that mode",
    ("EnemyHeavyUnit", "voiceSounds"): "played on a heavy's voice child, which no level's heavy has",
    ("EnemyUnit", "hitSounds"): "a hit sound is played for a squad member only",
    ("SquadSoldier", "screamSounds"): "only an enemy is left dying and screams",
    ("SquadController", "acknowledgeClips"): "played on the squad's voice, which no level gives the squad yet: "
                                             "its acknowledgement's chance would draw from the play's random numbers",
}
for name in STAT_TEMPLATES:
    for field in ("shotSounds", "deathSounds", "hitSounds", "screamSounds", "impactClips"):
        EMPTY_ON_PURPOSE[("UnitBase" if field != "impactClips" else "Projectile", field, name)] = \
            "a template the barracks' power panel reads numbers from; it never plays"
for field in ("shotSounds", "deathSounds", "hitSounds", "screamSounds"):
    EMPTY_ON_PURPOSE[("UnitBase", field, "Soldier Figure")] = "the results' figure only stands in a pose"

CLASS = re.compile(r"\bclass\s+(\w+)\s*(?::\s*([\w.]+))?")
FIELD = re.compile(r"^\s*public\s+AudioClip(\[\])?\s+(\w+)\s*[;=]", re.M)


def read_classes(root):
    """{class: (base or None, [clip fields])} of every C# file under root."""
    classes = {}
    for folder, _, files in os.walk(root):
        for name in files:
            if not name.endswith(".cs"):
                continue
            text = open(os.path.join(folder, name), encoding="utf-8", errors="replace").read()
            # A file's fields belong to the last class declared above them (one class a file,
            # partial classes split over files).
            marks = [(m.start(), m.group(1), m.group(2)) for m in CLASS.finditer(text)]
            for start, cls, base in marks:
                entry = classes.setdefault(cls, [None, []])
                if base and entry[0] is None:
                    entry[0] = base.split(".")[-1]
            for m in FIELD.finditer(text):
                owner = [cls for start, cls, _ in marks if start < m.start()]
                if owner:
                    fields = classes[owner[-1]][1]
                    if m.group(2) not in fields:
                        fields.append(m.group(2))
    return classes


def chain(classes, cls):
    """cls and the classes it derives from, nearest first."""
    out = []
    while cls in classes and cls not in out:
        out.append(cls)
        cls = classes[cls][0]
    return out


def clip_fields(classes, cls):
    """[(declaring class, field)] of cls and its bases."""
    return [(c, f) for c in chain(classes, cls) for f in classes[c][1]]


def walk(path):
    """[(scene, object, kind, class, {field: value})] of every script line of the description."""
    found, scene, kinds = [], "(first)", {}
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        try:
            words = shlex.split(line, posix=True)
        except ValueError:
            continue
        if words[0] == "scene" and len(words) > 1:
            scene = words[1]
        elif words[0] in ("object", "prefab") and len(words) > 1:
            kinds[words[1]] = words[0]
        elif words[0] == "script" and len(words) > 2:
            values = {}
            for w in words[3:]:
                key, eq, value = w.partition("=")
                if eq:
                    values[key] = value
            found.append((scene, words[1], kinds.get(words[1], "object"), words[2].split(".")[-1], values))
    return found


def main(argv):
    classes = read_classes(argv[1])
    missing, listed = [], 0
    for description in argv[2:]:
        print("%s:" % description)
        for scene, obj, kind, cls, values in walk(description):
            for owner, field in clip_fields(classes, cls):
                listed += 1
                value = values.get(field, "")
                reasons = [EMPTY_ON_PURPOSE.get((c, field)) for c in chain(classes, cls)]
                reason = next((r for r in reasons if r), None) or EMPTY_ON_PURPOSE.get((owner, field, obj))
                if value and value != "[]":
                    state = value
                elif reason:
                    state = "empty: " + reason
                else:
                    state = "EMPTY"
                    missing.append("%s: %s %s %s.%s" % (scene, kind, obj, cls, field))
                print("  %s | %s %s | %s.%s = %s" % (scene, kind, obj, cls, field, state))
    assert listed, "no audio clip field found"
    assert not missing, "audio clip fields left empty:\n  " + "\n  ".join(missing)


if __name__ == "__main__":
    main(sys.argv)
