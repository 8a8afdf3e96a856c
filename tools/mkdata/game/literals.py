#!/usr/bin/python3
"""The game's literals and scenes from checked-in text.

  literals.py cs LITERALS BUILDLIST OUT.cs
      the GameLiterals constants of every literal and the build index of every listed scene
  literals.py describe LITERALS BUILDLIST OUT_DIR [--assembly NAME]... [--append FILE]... [--first FILE]...
                       [--templates DIR] [--missions FILE] [--grid FILE] [--atlasgen PATH]
      OUT_DIR/game.txt, the korva-mkdata description of the build list (each scene's body from
      its template beside the build list, @Role@ filled with the literal's text, @SCENE@ with the
      scene's name, @LEVEL@ with a mission's level, @SOURCE@ with the templates' folder and @OUT@
      with the output folder, both relative to the output folder), the
      assemblies' lines after the game's own (the templates, texts.tsv, icons.txt and missions.txt
      are read beside the build list, or in the --templates folder; shared.scene's assets go into the
      first scene), the appended files' lines (filled the same way,
      @HERE@ with the file's folder) at the end and the --first files' lines in the first scene;
      a range "a-b:k" holds the mission levels from k on; the text tables of texts.tsv as
      OUT_DIR/lang_<code>.txt; the solid-colour textures of icons.txt as OUT_DIR/icons/<name>.png;
      a body "name:n" is the template name with @NUMBER@ = n; the game's sounds, synthesised
      by tools/soundgen from its description, as OUT_DIR/clips/<name>.wav (or .ogg); the title
      cards of pictures.txt (ImageMagick) as OUT_DIR/pictures/<name>.png; the art of art.txt
      in the look of style.txt (tools/artgen) as OUT_DIR/art/<name>.png, with @BUTTON_STATES@ the
      push-button states of a stacked button picture of its own; the control states of the
      stacked pictures the filled files name as @STATES:<name>@ packed by korva-atlasgen (the
      --atlasgen tool) into OUT_DIR/art/atlas.png, @ART_ATLAS@ that file and each @STATES:<name>@
      the push-button states of the picture's frames in it; the map grids of
      maps.txt as OUT_DIR/maps/<name>.png;
      and a mission's row of missions.txt (or of the --missions table) as @OBJECTIVES@,
      @END_WITHOUT_EXTRACTION@, @FINISH_DELAY@, @WAVE_DELAYS@, @WAVE_SPAWNERS@, @WAVE_OBJECTS@
      (its spawners' lines) and @MISSION_CONTENT@ (the enemies, targets and props of its content
      column); with --grid FILE (a mission grid's baked settings, bake-grid.sh) the
      file as OUT_DIR/mission-grid.settings and @GRID_DATA@ the path finder's field naming it
"""
import os
import re
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "artgen"))
import artgen  # noqa: E402  (the art tool beside this one)

KINDS = ("scene", "tag", "layer", "resource", "text")
LINE = re.compile(r'^(\w+)\s+(\w+)\s+"((?:[^"\\]|\\.)*)"\s*$')


def fail(where, reason):
    sys.stderr.write("%s: %s\n" % (where, reason))
    sys.exit(1)


def read_literals(path):
    literals = []
    seen = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            m = LINE.match(line)
            if not m:
                fail("%s:%d" % (path, number), "expected: kind Role \"text\"")
            kind, role, text = m.group(1), m.group(2), m.group(3)
            if kind not in KINDS:
                fail("%s:%d" % (path, number), "unknown kind " + kind)
            if role in seen:
                fail("%s:%d" % (path, number), "role %s already on line %d" % (role, seen[role]))
            seen[role] = number
            literals.append((kind, role, text.replace('\\"', '"').replace("\\\\", "\\")))
    return literals


def read_build_list(path, texts):
    """[(index, scene name, body template, level or None, role or None)] in index order."""
    scenes = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 3 or parts[1] not in texts:
                fail("%s:%d" % (path, number), "expected: index Role body, with a literal's role")
            span, role, body = parts
            if "-" in span:
                span, _, start = span.partition(":")  # "3-3:2": index 3 holds level 2
                first, last = (int(v) for v in span.split("-"))
                for index in range(first, last + 1):
                    level = index - first + (int(start) if start else 1)
                    scenes.append((index, "%s%02d" % (texts[role], level), body, level, None))
            else:
                scenes.append((int(span), texts[role], body, None, role))
    indices = [s[0] for s in scenes]
    if indices != list(range(len(scenes))):
        fail(path, "the indices must run from 0 without a gap")
    names = [s[1] for s in scenes]
    if len(set(names)) != len(names):
        fail(path, "a scene is listed twice")
    return scenes


def cs_text(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_cs(literals, scenes, out):
    lines = [
        "// Generated by tools/mkdata/game/literals.py from literals.txt and buildlist.txt: do not edit.",
        "public static partial class GameLiterals",
        "{",
    ]
    for kind, role, text in literals:
        lines.append("    public const string %s = %s;  // %s" % (role, cs_text(text), kind))
    lines.append("")
    lines.append("    // Build indices of the listed scenes.")
    for index, name, body, level, role in scenes:
        if role is not None and role.endswith("SceneName"):
            lines.append("    public const int %sIndex = %d;" % (role[: -len("Name")], index))
        elif level == 1:
            lines.append("    public const int FirstMissionSceneIndex = %d;" % index)
    lines.append("    public const int BuildListSceneCount = %d;" % len(scenes))
    lines.append("}")
    text = "\n".join(lines) + "\n"
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


def fill(text, texts, where, extra):
    def replace(m):
        key = m.group(1)
        if key in extra:
            return extra[key]
        if key not in texts:
            fail(where, "no literal " + key)
        return texts[key]
    return re.sub(r"@(\w+(?::\w+)?)@", replace, text)


def write_texts(table, out_dir):
    with open(table, encoding="utf-8") as f:
        rows = [l.rstrip("\n").split("\t") for l in f if l.strip() and not l.startswith("#")]
    header, rows = rows[0], rows[1:]
    for column, code in enumerate(header[1:], 1):
        with open(os.path.join(out_dir, "lang_%s.txt" % code), "w", encoding="utf-8", newline="\n") as f:
            for row in rows:
                if len(row) != len(header):
                    fail(table, "row %s has %d columns, not %d" % (row[0], len(row), len(header)))
                f.write(row[0] + "\n" + row[column] + "\n")


def write_png(path, size, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgba) * size for _ in range(size))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows)))
        f.write(chunk(b"IEND", b""))


def write_icons(table, out_dir):
    """Each line: name r g b (0-255), a square texture of that opaque colour."""
    folder = os.path.join(out_dir, "icons")
    os.makedirs(folder, exist_ok=True)
    with open(table, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 4 or not all(p.isdigit() and int(p) < 256 for p in parts[1:]):
                fail("%s:%d" % (table, number), "expected: name r g b")
            write_png(os.path.join(folder, parts[0] + ".png"), 8, [int(p) for p in parts[1:]] + [255])


CONVERT = "/usr/bin/convert"
CARD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def write_pictures(table, out_dir, folder="pictures", size="256x128", pointsize="36"):
    """Each line: name, background colour, caption: a card of the size with the caption in white
    on the colour, drawn by ImageMagick, as OUT_DIR/<folder>/<name>.png."""
    folder = os.path.join(out_dir, folder)
    os.makedirs(folder, exist_ok=True)
    with open(table, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):  # colours may start with "#": no end-of-line comments
                continue
            parts = line.split(None, 2)
            if len(parts) != 3:
                fail("%s:%d" % (table, number), "expected: name colour caption")
            out = os.path.join(folder, parts[0] + ".png")
            status = subprocess.call([CONVERT, "-size", size, "xc:" + parts[1], "-font", CARD_FONT,
                                      "-fill", "white", "-pointsize", pointsize, "-gravity", "center",
                                      "-annotate", "+0+0", parts[2], "PNG24:" + out])
            if status != 0:
                fail("%s:%d" % (table, number), "ImageMagick could not draw " + parts[0])


def write_art(source, out_dir):
    """The art of art.txt in the look of style.txt (tools/artgen) as OUT_DIR/art/<name>.png."""
    try:
        artgen.draw_all(os.path.join(source, "style.txt"), os.path.join(source, "art.txt"),
                        os.path.join(out_dir, "art"))
    except artgen.ArtError as e:
        fail(os.path.join(source, "art.txt"), str(e))


ATLAS_STATES = re.compile(r"@STATES:(\w+)@")


def write_art_atlas(source, out_dir, texts, atlasgen):
    """Packs the control states of the stacked art pictures the texts name (@STATES:<name>@)
    into OUT_DIR/art/atlas.png with korva-atlasgen; the push-button states of each picture's
    frames in the atlas, by "STATES:<name>"."""
    names = sorted({name for text in texts for name in ATLAS_STATES.findall(text)})
    if not names:
        return {}
    art = os.path.join(source, "art.txt")
    if not atlasgen:
        fail(art, "korva-atlasgen packs the art the scenes name: give it with --atlasgen PATH")
    cells = artgen.state_cells(art)
    folder = os.path.join(out_dir, "art")
    lines = ["# The control states of the screens' buttons (literals.py from art.txt).", "padding 4",
             "field stateAnimations"]
    for name in names:
        if name not in cells:
            fail(art, "@STATES:%s@ names no button, glyph-button or tile" % name)
        for state, x, y, w, h in cells[name]:
            lines.append("image %s.%s %s.png %d,%d,%d,%d" % (name, state, name, x, y, w, h))
    for name in names:
        lines.append("sprite " + name)
        lines += ["state %s frames=%s.%s" % (state, name, state) for state, *_ in cells[name]]
    description = os.path.join(folder, "atlas.txt")
    with open(description, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    fields = os.path.join(folder, "atlas-fields.txt")
    if subprocess.call([atlasgen, description, os.path.join(folder, "atlas.png"), fields]) != 0:
        fail(description, "korva-atlasgen could not pack the art")
    states = {}
    with open(fields, encoding="utf-8") as f:
        for line in f:
            name, _, values = line.strip().partition(" ")
            states["STATES:" + name] = values
    return states


def write_maps(table, out_dir, size=128, cell=16):
    """Each line: name, ground colour, caption: a grid of cells over the colour with the caption in
    its middle, drawn by ImageMagick, as OUT_DIR/maps/<name>.png."""
    folder = os.path.join(out_dir, "maps")
    os.makedirs(folder, exist_ok=True)
    grid = " ".join("line %d,0 %d,%d line 0,%d %d,%d" % (at, at, size - 1, at, size - 1, at)
                    for at in range(0, size, cell))
    with open(table, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(None, 2)
            if len(parts) != 3:
                fail("%s:%d" % (table, number), "expected: name colour caption")
            out = os.path.join(folder, parts[0] + ".png")
            status = subprocess.call([CONVERT, "-size", "%dx%d" % (size, size), "xc:" + parts[1],
                                      "-stroke", "#a0b0a0", "-draw", grid, "-stroke", "none",
                                      "-font", CARD_FONT, "-fill", "white", "-pointsize", "40",
                                      "-gravity", "center", "-annotate", "+0+0", parts[2], "PNG24:" + out])
            if status != 0:
                fail("%s:%d" % (table, number), "ImageMagick could not draw " + parts[0])


PYTHON = "/usr/bin/python3"  # the Debian one, with numpy
SOUNDGEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "soundgen")


def write_clips(out_dir):
    """Every sound of the sound generator's description as OUT_DIR/clips/<name>.wav or .ogg."""
    status = subprocess.call([PYTHON, os.path.join(SOUNDGEN, "soundgen.py"),
                              os.path.join(SOUNDGEN, "sounds.txt"), os.path.join(out_dir, "clips")])
    if status != 0:
        fail(os.path.join(SOUNDGEN, "sounds.txt"), "the sounds could not be made")


OBJECTIVES = ("KillAllEnemies", "DestroyAllTargets", "ClearBothGroups", "KillAllSecondEnemies",
              "RescueHostages", "RescueHostagesB", "ClearThirdGroup", "SurviveWaves",
              "ReachExtraction", "DestroyMarkedTargets")


UNIT_CLIPS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "survival", "survival.txt")


def unit_clips(path=UNIT_CLIPS):
    """The units' clips of the survival level's description (its block from "# The units' clips"
    to the next blank line), for the missions' models, which have the same bones."""
    block, inside = [], False
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("# The units' clips"):
                inside = True
            elif inside and not line.strip():
                break
            if inside:
                block.append(line)
    if not block:
        fail(path, "no block of the units' clips")
    return "\n".join(block)


# What a mission's content column may hold (kind:count), and the objectives each kind serves.
CONTENT = ("riflemen", "second", "targets", "marked", "structures", "third", "wave", "props")


def rifleman(name, x, z, tag, prefab=False):
    """A rifleman: it holds its post until it sees the squad (or is shot at), then closes in and
    fires; a tap on the zone over its head sets the squad on it. A prefab one is a wave's."""
    kind = "prefab" if prefab else "object"
    return [
        '%s "%s" %d 0 %d' % (kind, name, x, z),
        'rotate "%s" 0 -90 0' % name,
        'set "%s" tag=%s' % (name, tag),
        'unitmodel "%s" soldier "Mission Enemy Look" height=7.5' % name,
        'collider "%s" box size=1.6,2.4,1.6 center=0,1.2,0' % name,
        'rigidbody "%s" kinematic gravity=false' % name,
        'script "%s" UnitHealth Current=100 Maximum=100' % name,
        'script "%s" PathRequester' % name,
        'script "%s" EnemyHeavyUnit aiActive=true attackMode=0 canCharge=true rewardKind=5 bulletPrefab="Enemy Bullet" '
        'shotSounds=[RifleShot] attackSounds=[EnemyRifleShot] deathSounds=[SoldierDeath] '
        'screamSounds=[EnemyScream]' % name,
        'audiosource "%s" SoldierDeath playonawake=false mindistance=110' % name,
        'animation "%s" entrance;idle;run;walk;walk2;walkaim;aim;fire;hit;throw;death;dying;deadpose;attack1;attack2;arrive;roar '
        'play=false' % name,
        '%s "HealthBar" 0 8.4 0 parent "%s"' % (kind, name),
        'script "HealthBar" HealthBar Fill="Enemy Bar Fill" Back="Bar Back" Frame="Bar Frame"',
        '%s "Gun" 0 1.2 1.2 parent "%s"' % (kind, name),
        'audiosource "Gun" RifleShot playonawake=false volume=0.6 mindistance=110',
        '%s "MuzzleFlash" 0.45 3.87 1.98 parent "Gun"' % kind,
        'component "MuzzleFlash" EllipsoidParticleEmitter emit=false size=0.9,1.7 energy=0.04,0.08 emission=90,120 '
        'velocity=0,0,4 random=0.6,0.6,0.6 ellipsoid=0.15,0.15,0.15',
        'component "MuzzleFlash" ParticleRenderer material=MissionFire',
        '%s "%s Zone" 0 4 0 parent "%s"' % (kind, name, name),
        'collider "%s Zone" box size=3,3,3' % name,
        'set "%s Zone" tag=UnitHitZone layer=TargetLayerA' % name,
    ]


# The parts of each kind of building (by its look): name suffix, position, scale, rotation about
# z and look; the squad comes from the west (-x), so slits and doors face that way.
BUILDING_PARTS = {
    # A supply dump: a stack of covered crates, a crate on top and a fuel tank lying beside it.
    "Mission Target Look": [("Look", (0, 1.3, 1), (6, 2.6, 3.6), 0, None),
                            ("Top", (0.8, 3.3, 1.2), (3.2, 1.4, 2.6), 0, "Mission Crate Look"),
                            ("Tank", (0, 1, -1.9), (1.8, 2.8, 1.8), 90, "Mission Tank Look")],
    # A marked dump: the same in red, under a red flag.
    "Mission Marked Look": [("Look", (0, 1.3, 1), (6, 2.6, 3.6), 0, None),
                            ("Top", (0.8, 3.3, 1.2), (3.2, 1.4, 2.6), 0, "Mission Crate Look"),
                            ("Tank", (0, 1, -1.9), (1.8, 2.8, 1.8), 90, "Mission Tank Look"),
                            ("Pole", (2.6, 4, 2.6), (0.15, 2.5, 0.15), 0, "Mission Slit Look"),
                            ("Flag", (1.7, 5.8, 2.6), (1.8, 1.1, 0.1), 0, "Mission Flag Look")],
    # A bunker: thick walls under a wider slab, a firing slit and sandbags before it.
    "Mission Structure Look": [("Look", (0, 1.6, 0), (6, 3.2, 6), 0, None),
                               ("Roof", (0, 3.45, 0), (6.8, 0.5, 6.8), 0, "Mission Roof Look"),
                               ("Slit", (-3.02, 2.3, 0), (0.1, 0.5, 3.6), 0, "Mission Slit Look"),
                               ("Sandbags", (-4, 0.5, 0), (1, 1, 5), 0, "Mission Sandbag Look")],
    # A hut with a pitched roof and a door.
    "Mission Third Look": [("Look", (0, 1.5, 0), (5.5, 3, 5.5), 0, None),
                           ("Roof", (0, 3.2, 0), (4.1, 4.1, 6), 45, "Mission Roof Look"),
                           ("Door", (-2.77, 1, 0), (0.1, 2, 1.4), 0, "Mission Slit Look")],
}


def structure(name, x, z, tag, script, look, extra=""):
    """A building the squad shoots down: its parts on the tap layer with its health and an enemy
    health bar, tagged for the objective that counts it, leaving rubble once destroyed."""
    lines = [
        'object "%s" %d 0 %d' % (name, x, z),
        'set "%s" tag=%s layer=TargetLayerA' % (name, tag),
        'collider "%s" box size=6,5,6 center=0,2.5,0' % name,
        'rigidbody "%s" kinematic gravity=false' % name,
        'script "%s" UnitHealth Current=150 Maximum=150' % name,
        'script "%s" %s%s wreckPrefab="Mission Rubble"' % (name, script, extra),
    ]
    for part, at, size, turn, part_look in BUILDING_PARTS[look]:
        child = "%s %s" % (name, part)
        lines += ['object "%s" %g %g %g parent "%s"' % ((child,) + at + (name,)),
                  'scale "%s" %g %g %g' % ((child,) + size)]
        if turn:
            lines.append('rotate "%s" 0 0 %g' % (child, turn))
        mesh = "Mission Drum" if part == "Tank" or part == "Pole" else "Mission Block"
        lines.append('meshrenderer "%s" "%s" "%s"' % (child, mesh, part_look or look))
    lines += ['object "HealthBar" 0 7.5 0 parent "%s"' % name,
              'script "HealthBar" HealthBar Fill="Enemy Bar Fill" Back="Bar Back" Frame="Bar Frame"']
    return lines


def crate(name, x, z):
    """A wooden crate with dark bands round its middle and over its top."""
    return ['object "%s" %d 1 %d' % (name, x, z), 'scale "%s" 2 2 2' % name,
            'meshrenderer "%s" "Mission Block" "Mission Crate Look"' % name,
            'object "%s Band" 0 0 0 parent "%s"' % (name, name), 'scale "%s Band" 1.04 0.2 1.04' % name,
            'meshrenderer "%s Band" "Mission Block" "Mission Crate Band Look"' % name,
            'object "%s Strap" 0 0 0 parent "%s"' % (name, name), 'scale "%s Strap" 0.2 1.04 1.04' % name,
            'meshrenderer "%s Strap" "Mission Block" "Mission Crate Band Look"' % name]


def mission_post(level):
    """Where a mission's enemies and targets stand: east of the squad's deployment (60, -60),
    short of the extraction zone (200, -60), shifted a little from one level to the next."""
    return 118 + 6 * (level % 4), -60 + 6 * (level % 3 - 1)


def mission_content(where, level, objectives, delays, column):
    """The scene lines of a mission's content column (kind:count items or -): riflemen (every
    enemy), second (the second enemies), targets, marked (the marked targets among them),
    structures (pairs of the two groups), third (the third group), wave (riflemen each wave
    brings) and props (crates); and the wave spawners' lines."""
    counts = {}
    for item in ([] if column == "-" else column.split(",")):
        kind, _, count = item.partition(":")
        if kind not in CONTENT or not count.isdigit() or int(count) < 1:
            fail(where, "content is kind:count with a kind of %s" % ", ".join(CONTENT))
        counts[kind] = int(count)
    needs = {"KillAllEnemies": ("riflemen", "wave"), "KillAllSecondEnemies": ("second",),
             "DestroyAllTargets": ("targets", "marked"), "DestroyMarkedTargets": ("marked",),
             "ClearBothGroups": ("structures",), "ClearThirdGroup": ("third",), "SurviveWaves": ("wave",)}
    if column != "-":
        for objective in objectives:
            if objective in needs and not any(kind in counts for kind in needs[objective]):
                fail(where, "%s needs content of %s" % (objective, " or ".join(needs[objective])))
        if delays and "wave" not in counts:
            fail(where, "waves need wave:count")
    x, z = mission_post(level)
    lines = []
    if counts.get("riflemen"):
        lines.append("# The enemy post the squad must clear.")
        for i in range(counts["riflemen"]):
            lines += rifleman("Enemy %d" % (i + 1), x + 7 * (i % 3), z + 8 * (i // 3) - 3 * (i % 2), "EnemySoldier")
    if counts.get("second"):
        lines.append("# The second enemies, the group the squad must defeat.")
        for i in range(counts["second"]):
            lines += rifleman("Second Enemy %d" % (i + 1), x + 7 * (i % 3), z - 8 * (i // 3) + 3 * (i % 2), "EnemyAlt")
    if counts.get("targets"):
        lines.append("# The targets to destroy.")
        for i in range(counts["targets"]):
            lines += structure("Target %d" % (i + 1), x + 4 + 12 * (i % 2), z + 14 - 12 * (i // 2), "Objective",
                               "ObjectiveTarget", "Mission Target Look", " statKind=7")
    if counts.get("marked"):
        lines.append("# The marked targets.")
        for i in range(counts["marked"]):
            lines += structure("Marked Target %d" % (i + 1), x + 24, z + 14 - 14 * i, "Objective",
                               "ObjectiveTarget", "Mission Marked Look", " statKind=19")
    if counts.get("structures"):
        lines.append("# The two groups of buildings.")
        for i in range(counts["structures"]):
            lines += structure("Building A%d" % (i + 1), x + 12 * i, z + 14, "StructureA",
                               "DestructibleStructureA", "Mission Structure Look", " statsKind=12")
            lines += structure("Building B%d" % (i + 1), x + 12 * i, z - 14, "StructureB",
                               "DestructibleStructureB", "Mission Structure Look", " statsKind=12")
    if counts.get("third"):
        lines.append("# The third group: buildings that carry its mark.")
        for i in range(counts["third"]):
            name = "Group Building %d" % (i + 1)
            lines += structure(name, x + 12 * (i % 3), z + 12 - 12 * (i // 3), "StructureA",
                               "DestructibleStructureA", "Mission Third Look", " statsKind=10")
            lines += ['object "%s Mark" 0 6 0 parent "%s"' % (name, name), 'set "%s Mark" tag=GroupC' % name]
    if counts.get("props"):
        lines.append("# Crates round the post.")
        for i in range(counts["props"]):
            lines += crate("Crate %d" % (i + 1), x + 30 + 5 * (i % 2), z - 20 + 10 * i)
    # The waves come from points north-east of the post and go for the squad at once.
    waves = []
    for wave in range(len(delays)):
        name = "Wave%d" % (wave + 1)
        count = counts.get("wave", 0)
        points = ["%sPoint%d" % (name, k + 1) for k in range(max(count, 1))]
        waves += ['object "%s" %d 0 %d' % (name, x + 10 * wave, z + 30),
                  'script "%s" EffectTrigger spawners=[%s]' % (name, ";".join(points))]
        for k, point in enumerate(points):
            waves += ['object "%s" %d 0 %d' % (point, x + 10 * wave + 5 * k, z + 30 + 3 * (k % 2)),
                      'script "%s" EffectAtPosition prefab="Wave Enemy"%s' % (point, " makeAggressive=true" if count else "")]
    if counts.get("wave"):
        lines.append("# The riflemen each wave brings.")
        lines += rifleman("Wave Enemy", 0, 0, "EnemySoldier", prefab=True)
    else:
        lines += ['prefab "Wave Enemy" 0 0 0', 'set "Wave Enemy" tag=EnemySoldier']
    return lines, waves


def read_missions(table):
    """{level: values}: level, objectives (comma-separated names or -), end mode (direct or
    extraction), finish delay in seconds, wave delays (comma-separated seconds or -), one spawner
    per delay."""
    missions = {}
    with open(table, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            where = "%s:%d" % (table, number)
            parts = line.split()
            if len(parts) not in (5, 6) or not parts[0].isdigit() or parts[2] not in ("direct", "extraction"):
                fail(where, "expected: level objectives direct|extraction finish-delay wave-delays [content]")
            level = int(parts[0])
            objectives = [] if parts[1] == "-" else parts[1].split(",")
            for objective in objectives:
                if objective not in OBJECTIVES:
                    fail(where, "unknown objective " + objective)
            delays = [] if parts[4] == "-" else parts[4].split(",")
            try:
                float(parts[3])
                [float(d) for d in delays]
            except ValueError:
                fail(where, "delays are seconds")
            content, objects = mission_content(where, level, objectives, delays, parts[5] if len(parts) > 5 else "-")
            if level in missions:
                fail(where, "level %d listed twice" % level)
            missions[level] = {
                "OBJECTIVES": "[" + ";".join(objectives) + "]",
                "END_WITHOUT_EXTRACTION": "true" if parts[2] == "direct" else "false",
                "FINISH_DELAY": parts[3],
                "WAVE_DELAYS": "[" + ";".join(delays) + "]",
                "WAVE_SPAWNERS": "[" + ";".join("Wave%d" % (w + 1) for w in range(len(delays))) + "]",
                "WAVE_OBJECTS": "\n".join(objects),
                "MISSION_CONTENT": "\n".join(content),
            }
    return missions


def describe(literals, scenes, source, out_dir, assemblies, appended, first_scene=(), missions_table=None, grid=None,
             atlasgen=None):
    texts = {role: text for kind, role, text in literals}
    os.makedirs(out_dir, exist_ok=True)
    write_texts(os.path.join(source, "texts.tsv"), out_dir)
    write_icons(os.path.join(source, "icons.txt"), out_dir)
    write_pictures(os.path.join(source, "pictures.txt"), out_dir)
    write_clips(out_dir)
    write_maps(os.path.join(source, "maps.txt"), out_dir)
    write_art(source, out_dir)
    missions = read_missions(missions_table or os.path.join(source, "missions.txt"))
    extra = {"SOURCE": os.path.relpath(source, out_dir), "OUT": ".", "GRID_DATA": "",
             "BUTTON_STATES": artgen.button_states(), "UNIT_CLIPS": unit_clips(),
             "ART_ATLAS": os.path.join(".", "art", "atlas.png")}
    filled = [os.path.join(source, name + ".scene") for name in ("header", "shared")]
    filled += [os.path.join(source, body.partition(":")[0] + ".scene") for _, _, body, _, _ in scenes]
    extra.update(write_art_atlas(source, out_dir, [open(path, encoding="utf-8").read() for path in
                                                   list(first_scene) + list(appended) + filled
                                                   if os.path.exists(path)], atlasgen))
    if grid:
        with open(grid, "rb") as f:
            settings = f.read()
        with open(os.path.join(out_dir, "mission-grid.settings"), "wb") as f:
            f.write(settings)
        extra["GRID_DATA"] = " graphStore.savedData=@mission-grid.settings"
    header = open(os.path.join(source, "header.scene"), encoding="utf-8").read()
    lines = [fill(header, texts, "header.scene", extra).rstrip("\n")]
    lines += ["assembly %s" % a for a in assemblies]
    shared = open(os.path.join(source, "shared.scene"), encoding="utf-8").read()
    for index, name, body, level, role in scenes:
        body, _, number = body.partition(":")  # "story:3": the story template as story 3
        template = os.path.join(source, body + ".scene")
        if not os.path.exists(template):
            fail(template, "no such scene body")
        values = dict(extra, SCENE=name, LEVEL=str(level or 0), INDEX=str(index), NUMBER=number or "0")
        if level is not None:
            if level not in missions:
                fail(os.path.join(source, "missions.txt"), "no row for mission level %d" % level)
            values.update(missions[level])
        lines.append("# build index %d" % index)
        lines.append("level")
        lines.append("scene " + name)
        if index == scenes[0][0]:
            lines.append(fill(shared, texts, "shared.scene", extra).rstrip("\n"))
        lines.append(fill(open(template, encoding="utf-8").read(), texts, template, values).rstrip("\n"))
        if index == scenes[0][0]:
            for path in first_scene:
                here = dict(extra, HERE=os.path.relpath(os.path.dirname(os.path.abspath(path)), out_dir))
                lines.append(fill(open(path, encoding="utf-8").read(), texts, path, here).rstrip("\n"))
    for path in appended:
        values = dict(extra, HERE=os.path.relpath(os.path.dirname(os.path.abspath(path)), out_dir))
        lines.append(fill(open(path, encoding="utf-8").read(), texts, path, values).rstrip("\n"))
    with open(os.path.join(out_dir, "game.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main(argv):
    if len(argv) < 5 or argv[1] not in ("cs", "describe"):
        sys.stderr.write(__doc__)
        return 2
    literals = read_literals(argv[2])
    texts = {role: text for kind, role, text in literals}
    scenes = read_build_list(argv[3], texts)
    if argv[1] == "cs":
        write_cs(literals, scenes, argv[4])
        return 0
    assemblies, appended, first_scene = [], [], []
    missions_table = grid = atlasgen = None
    source = os.path.dirname(os.path.abspath(argv[3]))
    rest = argv[5:]
    while rest:
        if rest[0] == "--assembly" and len(rest) > 1:
            assemblies.append(rest[1])
        elif rest[0] == "--append" and len(rest) > 1:
            appended.append(rest[1])
        elif rest[0] == "--first" and len(rest) > 1:
            first_scene.append(rest[1])
        elif rest[0] == "--templates" and len(rest) > 1:
            source = os.path.abspath(rest[1])
        elif rest[0] == "--missions" and len(rest) > 1:
            missions_table = os.path.abspath(rest[1])
        elif rest[0] == "--grid" and len(rest) > 1:
            grid = os.path.abspath(rest[1])
        elif rest[0] == "--atlasgen" and len(rest) > 1:
            atlasgen = os.path.abspath(rest[1])
        else:
            sys.stderr.write(__doc__)
            return 2
        rest = rest[2:]
    describe(literals, scenes, source, argv[4], assemblies, appended, first_scene, missions_table, grid, atlasgen)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
