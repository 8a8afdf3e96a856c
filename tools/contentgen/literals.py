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
      by tools/contentgen/soundgen.py from its description, as OUT_DIR/clips/<name>.wav (or .ogg); the title
      cards of pictures.txt (ImageMagick) as OUT_DIR/pictures/<name>.png; the art of art.txt
      in the look of style.txt (artgen.py) as OUT_DIR/art/<name>.png, with @BUTTON_STATES@ the
      push-button states of a stacked button picture of its own; the control states of the
      stacked pictures the filled files name as @STATES:<name>@ packed by korva-atlasgen (the
      --atlasgen tool) into OUT_DIR/art/atlas.png, @ART_ATLAS@ that file and each @STATES:<name>@
      the push-button states of the picture's frames in it; the map grids of
      maps.txt as OUT_DIR/maps/<name>.png;
      and a mission's row of missions.txt (or of the --missions table) as @OBJECTIVES@,
      @END_WITHOUT_EXTRACTION@, @FINISH_DELAY@, @WAVE_DELAYS@, @WAVE_SPAWNERS@, @WAVE_OBJECTS@
      (its spawners' lines), @MISSION_CONTENT@ (the enemies, targets and props of its content
      column) and its ground's layout (ground_layout) as @GROUND_LOOKS@ (the floor's looks),
      @MISSION_GROUND@ (roads, ponds, rocks and walls) and @BRIEFING_MAP@ (the map's picture);
      with --grid FILE (a mission grid's baked settings, bake-grid.sh) the
      file as OUT_DIR/mission-grid.settings and @GRID_DATA@ the path finder's field naming it
"""
import math
import os
import random
import re
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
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
    """The art of art.txt in the look of style.txt (artgen.py) as OUT_DIR/art/<name>.png."""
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
SOUNDGEN = os.path.dirname(os.path.abspath(__file__))
CONTENT_ROOT = os.path.join(SOUNDGEN, "..", "..", "content")


def write_clips(out_dir):
    """Every sound of the sound generator's description as OUT_DIR/clips/<name>.wav or .ogg."""
    status = subprocess.call([PYTHON, os.path.join(SOUNDGEN, "soundgen.py"),
                              os.path.join(CONTENT_ROOT, "sounds", "sounds.txt"), os.path.join(out_dir, "clips")])
    if status != 0:
        fail(os.path.join(CONTENT_ROOT, "sounds", "sounds.txt"), "the sounds could not be made")


OBJECTIVES = ("KillAllEnemies", "DestroyAllTargets", "ClearBothGroups", "KillAllSecondEnemies",
              "RescueHostages", "RescueHostagesB", "ClearThirdGroup", "SurviveWaves",
              "ReachExtraction", "DestroyMarkedTargets")


UNIT_CLIPS = os.path.join(CONTENT_ROOT, "survival", "survival.txt")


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
CONTENT = ("riflemen", "second", "targets", "marked", "structures", "third", "wave", "nests", "props")


def rifleman(name, x, z, tag, prefab=False):
    """A rifleman: it holds its post until it sees the squad (or is shot at), then closes in and
    fires; a tap on the zone over its head sets the squad on it and rings it. A prefab one is a
    wave's."""
    kind = "prefab" if prefab else "object"
    return [
        '%s "%s" %d 0 %d' % (kind, name, x, z),
        'rotate "%s" 0 -90 0' % name,
        'set "%s" tag=%s' % (name, tag),
        'unitmodel "%s" soldier "Mission Enemy Look" height=7.5' % name,
        'collider "%s" box size=1.6,2.4,1.6 center=0,1.2,0' % name,
        'rigidbody "%s" kinematic gravity=false' % name,
        'script "%s" UnitHealth Current=100 Maximum=100' % name,
        'script "%s" TargetMarker marker="Target Ring"' % name,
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
        'component "MuzzleFlash" EllipsoidParticleEmitter emit=false size=2.4,3.6 energy=0.05,0.09 emission=120,150 '
        'velocity=0,0,4 random=0.6,0.6,0.6 ellipsoid=0.15,0.15,0.15',
        'component "MuzzleFlash" ParticleRenderer material=MissionMuzzle',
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
    """A building the squad shoots down: its parts on the tap layer with its health, an enemy
    health bar and a wide ring when the squad is set on it, tagged for the objective that counts
    it, leaving rubble once destroyed."""
    lines = [
        'object "%s" %d 0 %d' % (name, x, z),
        'set "%s" tag=%s layer=TargetLayerA' % (name, tag),
        'collider "%s" box size=6,5,6 center=0,2.5,0' % name,
        'rigidbody "%s" kinematic gravity=false' % name,
        'script "%s" UnitHealth Current=150 Maximum=150' % name,
        'script "%s" %s%s wreckPrefab="Mission Rubble"' % (name, script, extra),
        'script "%s" TargetMarker marker="Target Ring" widthFactor=1.6' % name,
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


# An enemy emplacement's gun and its burst's bullets: a light machine gun that turns toward the
# nearest soldier within its reach and fires short, spread bursts that wound more than a rifle
# does; its nest's sandbags and the alarm it sounds while soldiers come near.
EMPLACEMENT_PARTS = [
    'picture "MissionSteelPalette" palette 0.35,0.37,0.33,1;0.25,0.27,0.25,1;0.8,0.6,0.45,1;0.1,0.1,0.1,1;'
    '0.45,0.42,0.3,1;0.3,0.3,0.3,1;0.9,0.2,0.1,1;0.6,0.6,0.62,1',
    'material "Mission Steel Look" "Sample/Lit Textured" _MainTex=MissionSteelPalette _Color=1,1,1,1',
    'audioclip "TurretBurst" ./clips/TurretBurst.wav 3d',
    'audioclip "TurretTurn" ./clips/TurretTurn.wav 3d',
    'audioclip "Alarm" ./clips/Alarm.wav 3d',
    'prefab "Nest Bullet" 0 0 0',
    'collider "Nest Bullet" sphere radius=0.3 trigger',
    'rigidbody "Nest Bullet" kinematic gravity=false',
    'prefab "Nest Hit Blood" 0 0 0 parent "Nest Bullet"',
    'component "Nest Hit Blood" EllipsoidParticleEmitter emit=false size=0.8,1.5 energy=0.2,0.35 emission=30,40 '
    'random=2,2,2 ellipsoid=0.2,0.2,0.2',
    'component "Nest Hit Blood" ParticleRenderer material=MissionBloodPuff',
    'prefab "Nest Hit Dust" 0 0 0 parent "Nest Bullet"',
    'component "Nest Hit Dust" EllipsoidParticleEmitter emit=false size=1,2 energy=0.3,0.5 emission=25,35 velocity=0,2,0 '
    'random=1.5,1,1.5 ellipsoid=0.2,0.1,0.2',
    'component "Nest Hit Dust" ParticleRenderer material=MissionDustPuff',
    'prefab "Nest Hit Sparks" 0 0 0 parent "Nest Bullet"',
    'component "Nest Hit Sparks" EllipsoidParticleEmitter emit=false size=0.4,0.8 energy=0.1,0.2 emission=40,60 '
    'random=5,5,5 ellipsoid=0.1,0.1,0.1',
    'component "Nest Hit Sparks" ParticleRenderer material=MissionFire',
    'script "Nest Bullet" Projectile damage=4 model="Nest Slug" impactClips=[ImpactHard] impactEffects=["Nest Hit Blood";'
    '"Nest Hit Dust";"Nest Hit Sparks";"Nest Hit Sparks";"Nest Hit Dust";"Nest Hit Dust";"Nest Hit Blood"]',
    'prefab "Nest Slug" 0 0 0 parent "Nest Bullet"',
    'scale "Nest Slug" 0.25 0.25 1.2',
    'meshrenderer "Nest Slug" "Mission Block" "Mission Marked Look"',
]


def nest(name, x, z, tag):
    """A machine-gun nest: a ring of sandbags the squad shoots down like a building, with an
    enemy gun inside that fires on soldiers within its reach. The nest carries the ring and the
    bar the squad's fire is set on; its mount, the emplacement (its tag), holds the gun, whose
    weapon tag lets the squad's deployment hand it its targets."""
    gun = "%s Gun" % name
    mount = "%s Mount" % name
    lines = [
        'object "%s" %d 0 %d' % (name, x, z),
        'set "%s" tag=StructureA layer=TargetLayerA' % name,
        'collider "%s" box size=5,3,5 center=0,1.5,0' % name,
        'rigidbody "%s" kinematic gravity=false' % name,
        'audiosource "%s" Alarm playonawake=false volume=0.5 mindistance=20' % name,
        'script "%s" UnitHealth Current=200 Maximum=200' % name,
        'script "%s" DestructibleStructureA statsKind=12 wreckPrefab="Mission Rubble"' % name,
        'script "%s" TargetMarker marker="Target Ring" widthFactor=1.3' % name,
    ]
    for k, (bx, bz, turn) in enumerate(((-2, 0, 90), (0, 2, 0), (0, -2, 0), (2, 0, 90))):
        bag = "%s Sandbags %d" % (name, k + 1)
        lines += ['object "%s" %g 0.55 %g parent "%s"' % (bag, bx, bz, name),
                  'rotate "%s" 0 %d 0' % (bag, turn),
                  'scale "%s" 4.4 1.1 0.9' % bag,
                  'meshrenderer "%s" "Mission Drum" "Mission Sandbag Look"' % bag]
    lines += [
        'object "%s" 0 0 0 parent "%s"' % (mount, name),
        'set "%s" tag=%s' % (mount, tag),
        'object "%s" 0 0.4 0 parent "%s"' % (gun, mount),
        'rotate "%s" 0 -90 0' % gun,
        'set "%s" tag=%s' % (gun, "WeaponA" if tag == "EmplacementA" else "WeaponB"),
        'unitmodel "%s" turret "Mission Steel Look" height=4' % gun,
        'audiosource "%s" TurretTurn playonawake=false volume=0.5 mindistance=20' % gun,
        'script "%s" MachineGunTurret projectilePrefab="Nest Bullet" fireClips=[TurretBurst] range=55 reloadTime=1'
        % gun,
        # The muzzle stands out of the nest's body, so that the gun's bullets leave it.
        'object "Muzzle" 0 1.2 3.2 parent "%s"' % gun,
        'audiosource "Muzzle" TurretBurst playonawake=false volume=0.6 mindistance=110',
        'object "MuzzleFlash" 0 0 0.5 parent "Muzzle"',
        'component "MuzzleFlash" EllipsoidParticleEmitter emit=false size=2,3 energy=0.05,0.09 emission=120,150 '
        'velocity=0,0,4 random=0.6,0.6,0.6 ellipsoid=0.15,0.15,0.15',
        'component "MuzzleFlash" ParticleRenderer material=MissionMuzzle',
        'object "HealthBar" 0 5 0 parent "%s"' % name,
        'script "HealthBar" HealthBar Fill="Enemy Bar Fill" Back="Bar Back" Frame="Bar Frame"',
    ]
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
    brings), nests (machine-gun emplacements in front of the post) and props (crates); and the
    wave spawners' lines."""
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
    if counts.get("nests"):
        lines.append("# The machine-gun nests before the post, the first of each pair on the north side.")
        lines += EMPLACEMENT_PARTS
        for i in range(counts["nests"]):
            lines += nest("Gun Nest %d" % (i + 1), x - 4 + 8 * (i // 2), z + 11 - 22 * (i % 2),
                          "EmplacementA" if i % 2 == 0 else "EmplacementB")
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
    return lines, waves, counts


# The missions' ground: the map's area is x 0..400, z -400..0; the squad deploys at (60, -60), the
# extraction zone stands at (200, -60) and each mission's post a little east of the middle
# (mission_post). Each level lays out its own roads, ponds, rock patches and sandbag walls round
# them, shown on the ground as flat sheets and low models without bodies (the path grid and the
# shots ignore them) and painted, the same layout, as the briefing's map picture.
MAP_SIZE = 400
DEPLOY = (60, -60)
ZONE = (200, -60)
# Where the squad and the enemies move and fight (boxes x0, z0, x1, z1): from the deploy spot to
# the post along the road, round the post, its waves' points and the zone; no pond or rock patch
# is laid inside.
BATTLE_AREAS = ((50, -80, 112, -40), (108, -95, 215, -20))
# What the battle camera shows round the deploy spot at the start on a phone: one pond or rock
# patch at least is laid there, so every mission opens on its own ground.
START_VIEW = (22, -100, 98, -8)
# How far the roads run on past the map's edge, over the fields round it.
BEYOND = 60
# The five stretches of the campaign (six levels each), by their ground: meadows, dry steppe,
# wetlands, stony hills, scorched badlands: the floor's picture and tint, ponds, rock patches.
REGIONS = [("MissionGrassFloor", "1,1,1,1", 2, 2), ("MissionDryFloor", "1,1,1,1", 1, 3),
           ("MissionGrassFloor", "0.62,0.8,0.76,1", 5, 1), ("MissionDryFloor", "0.85,0.85,0.82,1", 1, 5),
           ("MissionDryFloor", "1,0.86,0.76,1", 1, 3)]
ROAD_WIDTH, TRACK_WIDTH = 11, 7


def polyline_distance(x, z, points):
    best = float("inf")
    for (ax, az), (bx, bz) in zip(points, points[1:]):
        dx, dz = bx - ax, bz - az
        length = dx * dx + dz * dz
        t = 0 if length == 0 else max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / length))
        best = min(best, ((ax + t * dx - x) ** 2 + (az + t * dz - z) ** 2) ** 0.5)
    return best


def rounded(points, passes=2):
    """The polyline with its bends rounded off (each pass cuts every corner at a quarter of its
    pieces), its ends kept."""
    for _ in range(passes):
        cut = [points[0]]
        for (ax, az), (bx, bz) in zip(points, points[1:]):
            cut += [(0.75 * ax + 0.25 * bx, 0.75 * az + 0.25 * bz), (0.25 * ax + 0.75 * bx, 0.25 * az + 0.75 * bz)]
        points = cut[:1] + cut[2:-1] + [points[-1]]
    return [(round(x, 1), round(z, 1)) for x, z in points]


def ground_layout(level, objectives, counts):
    """A mission's layout: {"region", "roads": [(width, [(x, z)...])], "ponds": [(x, z, r)],
    "rocks": [(x, z, r)], "walls": [(x0, z0, x1, z1)], "marks": [(x, z, r, colour)]}, the same for
    the same level every build."""
    rng = random.Random(7919 * level + 17)
    px, pz = mission_post(level)
    extraction = "ReachExtraction" in objectives
    region = REGIONS[(level - 1) // 6 % len(REGIONS)]
    # The main road: in from the west, the south or the north, past the deploy spot, on by the
    # post and through the zone (or past it) and out at the east or a side edge.
    entry = level % 3
    dz = rng.choice((-6, -3, 3, 6))
    if entry == 0:
        start = [(-BEYOND, -60 + rng.randint(-50, 50)), (25, -60 + dz * 2)]
    elif entry == 1:
        start = [(rng.randint(20, 90), -MAP_SIZE - BEYOND), (45 + rng.randint(-10, 10), -150), (55, -85)]
    else:
        start = [(rng.randint(10, 100), BEYOND), (40, -30 + rng.randint(-6, 6))]
    # The road passes the post on its south or north side, clear of its buildings.
    side = 1 if level % 4 < 2 else -1
    middle = [(DEPLOY[0] + 4, -60 + dz), (95, -60 - dz + rng.randint(-4, 4)), (px - 10, pz + 24 * side)]
    if extraction:
        middle += [(ZONE[0] - 30, -60 + rng.randint(-8, 8)), ZONE]
    else:
        middle += [(ZONE[0] - 20, -60 + rng.randint(-25, 25))]
    exit_side = (level * 7) % 3
    if exit_side == 0:
        end = [(290, -60 + rng.randint(-40, 40)), (MAP_SIZE + BEYOND, -60 + rng.randint(-80, 80))]
    elif exit_side == 1:
        end = [(260, -120 - rng.randint(0, 40)), (300 + rng.randint(-30, 60), -MAP_SIZE - BEYOND)]
    else:
        end = [(250, -20 - rng.randint(0, 10)), (280 + rng.randint(-30, 60), BEYOND)]
    roads = [(ROAD_WIDTH, rounded(start + middle + end))]
    # A narrower track off the road, to the far north or south of the map.
    near = middle[1] if level % 2 else middle[2]
    fork = min(roads[0][1], key=lambda p: (p[0] - near[0]) ** 2 + (p[1] - near[1]) ** 2)
    north = rng.random() < 0.5
    far = (rng.randint(120, 340), BEYOND if north else -MAP_SIZE - BEYOND)
    bend = ((fork[0] + far[0]) / 2 + rng.randint(-30, 30), (fork[1] + far[1]) / 2)
    roads.append((TRACK_WIDTH, rounded([fork, bend, far])))
    # Sandbag walls: a low line in front of the post where enemies hold it, a ring round the
    # deploy spot facing the waves, a line before the targets and the buildings.
    walls = []
    if counts.get("riflemen") or counts.get("second"):
        walls += [(px - 9, pz - 10, px - 9, pz - 2), (px - 6, pz + 4, px - 8, pz + 12)]
    if counts.get("wave"):
        cx, cz = DEPLOY
        for a0, a1 in ((-10, 25), (35, 75), (85, 120), (130, 165)):
            walls.append((cx + 17 * math.cos(math.radians(a0)), cz + 17 * math.sin(math.radians(a0)),
                          cx + 17 * math.cos(math.radians(a1)), cz + 17 * math.sin(math.radians(a1))))
    if counts.get("targets") or counts.get("marked") or counts.get("structures") or counts.get("third"):
        walls.append((px - 6, pz + 16, px - 6, pz + 6 + rng.randint(0, 3)))
        walls.append((px - 6, pz - 4 - rng.randint(0, 3), px - 6, pz - 14))
    # No wall stands on a road.
    walls = [w for w in walls if all(polyline_distance(w[0] + (w[2] - w[0]) * t / 8, w[1] + (w[3] - w[1]) * t / 8,
                                                       points) > width / 2 + 1.5
                                     for t in range(9) for width, points in roads)]
    # Ponds and rock patches where nothing moves: off the battle area and the roads.
    features = []

    def free(x, z, r):
        for ax, az, bx, bz in BATTLE_AREAS:
            if ax - r < x < bx + r and az - r < z < bz + r:
                return False
        if not (r + 6 < x < MAP_SIZE - r - 6 and -MAP_SIZE + r + 6 < z < -r - 6):
            return False
        if any(polyline_distance(x, z, points) < r + width / 2 + 4 for width, points in roads):
            return False
        return all(((x - fx) ** 2 + (z - fz) ** 2) ** 0.5 > r + fr + 6 for fx, fz, fr, _ in features)

    def place(kind, radius, box=(0, -MAP_SIZE, MAP_SIZE, 0)):
        for _ in range(400):
            r = rng.uniform(*radius)
            x, z = rng.uniform(box[0], box[2]), rng.uniform(box[1], box[3])
            if free(x, z, r):
                features.append((x, z, r, kind))
                return True
        return False

    _, _, ponds, rocks = region
    first = "pond" if ponds >= rocks else "rocks"
    if not place(first, (6, 10) if first == "pond" else (5, 8), START_VIEW):
        place("rocks", (3, 5), START_VIEW)
    for _ in range(ponds - (first == "pond")):
        place("pond", (8, 22))
    for _ in range(rocks - (first == "rocks")):
        place("rocks", (6, 14))
    # The map's marks: targets red, the marked ones orange, buildings grey, the zone green.
    marks = []
    for x, z, kind in objective_spots(level, counts):
        marks.append((x, z, 6, {"target": "0.85,0.2,0.15", "marked": "1,0.55,0.1",
                                "building": "0.6,0.6,0.62"}[kind]))
    if extraction:
        marks.append((ZONE[0], ZONE[1], 8, "0.3,0.95,0.4"))
    return {"region": region, "roads": roads, "walls": walls, "marks": marks,
            "ponds": [f[:3] for f in features if f[3] == "pond"],
            "rocks": [f[:3] for f in features if f[3] == "rocks"]}


def objective_spots(level, counts):
    """Where the targets and buildings of a mission stand, as mission_content places them:
    (x, z, target|marked|building)."""
    x, z = mission_post(level)
    spots = [(x + 4 + 12 * (i % 2), z + 14 - 12 * (i // 2), "target") for i in range(counts.get("targets", 0))]
    spots += [(x + 24, z + 14 - 14 * i, "marked") for i in range(counts.get("marked", 0))]
    for i in range(counts.get("structures", 0)):
        spots += [(x + 12 * i, z + 14, "building"), (x + 12 * i, z - 14, "building")]
    spots += [(x + 12 * (i % 3), z + 12 - 12 * (i // 3), "building") for i in range(counts.get("third", 0))]
    return spots


def on_map(x, z):
    """A world point's place on the map's picture: u east, v north, 0..1."""
    return x / MAP_SIZE, (z + MAP_SIZE) / MAP_SIZE


def ground_looks(layout):
    """The looks of a mission's floor and of the ring round the map, a shade darker."""
    floor, tint = layout["region"][0], layout["region"][1]
    darker = ",".join("%g" % (0.88 * float(c)) for c in tint.split(",")[:3]) + ",1"
    return ['material "Mission Ground Look" "Sample/Ground" _MainTex=%s _Color=%s' % (floor, tint),
            'material "Mission Surround Look" "Sample/Ground" _MainTex=%s _Color=%s' % (floor, darker)]


def ground_lines(level, layout):
    """The scene lines of a mission's layout on the ground: roads as strips, ponds as sheets, rock
    patches of boulders and sandbag walls, none with a body."""
    rng = random.Random(104729 * level + 3)
    lines = []
    for i, (width, points) in enumerate(layout["roads"]):
        name = "Mission Road %d" % (i + 1)
        lines += ['mesh "%s" strip width=%g %s' % (name, width, ";".join("%g,%g" % p for p in points)),
                  'object "Road %d" 0 %g 0' % (i + 1, 0.04 + 0.01 * i),
                  'meshrenderer "Road %d" "%s" "Mission Road Look"' % (i + 1, name)]
    for i, (x, z, r) in enumerate(layout["ponds"]):
        name = "Pond %d" % (i + 1)
        lines += ['object "%s" %.1f 0.07 %.1f' % (name, x, z), 'rotate "%s" 0 %d 0' % (name, rng.randint(0, 359)),
                  'scale "%s" %.2f 1 %.2f' % (name, r / 5 * 1.08, r / 5 * 1.08),
                  'meshrenderer "%s" "Mission Ground Sheet" "Mission Pond Look %d"' % (name, 1 + i % 2)]
    for i, (x, z, r) in enumerate(layout["rocks"]):
        name = "Rocks %d" % (i + 1)
        lines.append('object "%s" %.1f 0 %.1f' % (name, x, z))
        for k in range(max(3, int(r * 0.8))):
            # Boulders packed round the patch's middle, the big ones inside, flattened, turned.
            d = r * 0.75 * rng.random() ** 0.7
            a = rng.uniform(0, 6.2832)
            size = max(1.2, (r * 0.45) * (1 - d / r) + rng.uniform(0.5, 1.5))
            boulder = "%s Boulder %d" % (name, k + 1)
            lines += ['object "%s" %.2f %.2f %.2f parent "%s"' % (boulder, d * math.cos(a), size * 0.25,
                                                                 d * math.sin(a), name),
                      'rotate "%s" %d %d %d' % (boulder, rng.randint(-15, 15), rng.randint(0, 359),
                                                rng.randint(-15, 15)),
                      'scale "%s" %.2f %.2f %.2f' % (boulder, size * rng.uniform(1, 1.5), size * rng.uniform(0.55, 0.8),
                                                    size * rng.uniform(0.9, 1.3)),
                      'meshrenderer "%s" "Mission Boulder" "Mission Rock Look"' % boulder]
    for i, (x0, z0, x1, z1) in enumerate(layout["walls"]):
        name = "Sandbag Wall %d" % (i + 1)
        length = math.hypot(x1 - x0, z1 - z0)
        turn = -math.degrees(math.atan2(z1 - z0, x1 - x0))
        lines += ['object "%s" %.2f 0.6 %.2f' % (name, (x0 + x1) / 2, (z0 + z1) / 2),
                  'rotate "%s" 0 %.1f 0' % (name, turn),
                  'scale "%s" %.2f 1.2 1.5' % (name, length),
                  'meshrenderer "%s" "Mission Block" "Mission Sandbag Look"' % name]
        # The top row of bags, a little apart.
        bags = max(2, int(length / 1.6))
        for k in range(bags):
            bag = "%s Bag %d" % (name, k + 1)
            lines += ['object "%s" %.3f 0.62 0 parent "%s"' % (bag, (k + 0.5) / bags - 0.5, name),
                      'scale "%s" %.3f 0.4 0.8' % (bag, 0.9 / bags),
                      'meshrenderer "%s" "Mission Drum" "Mission Sandbag Look"' % bag]
    return lines


def briefing_map_line(level, layout, size=256):
    """The picture line of a mission's briefing map: the layout painted small in a map's plain
    colours (grass without its sand patches and stones, the roads light), its marks on it."""
    def uv(x, z):
        return "%.4f,%.4f" % on_map(x, z)
    roads = ";".join("%s,%s,%.4f" % (uv(*a), uv(*b), width / MAP_SIZE)
                     for width, points in layout["roads"] for a, b in zip(points, points[1:]))
    water = ";".join("%s,%.4f" % (uv(x, z), r / MAP_SIZE) for x, z, r in layout["ponds"])
    rocks = ";".join("%s,%.4f" % (uv(x, z), r / MAP_SIZE) for x, z, r in layout["rocks"])
    walls = ";".join("%s,%s" % (uv(x0, z0), uv(x1, z1)) for x0, z0, x1, z1 in layout["walls"])
    marks = ";".join("%s,%.4f,%s" % (uv(x, z), r / MAP_SIZE, colour) for x, z, r, colour in layout["marks"])
    grass = {"MissionGrassFloor": "0.27,0.42,0.18", "MissionDryFloor": "0.42,0.42,0.22"}[layout["region"][0]]
    line = ('picture "BriefingMap%d" ground size=%d seed=%d stones=0 grass=%s sand=%s road=0.85,0.74,0.52 roads=%s'
            % (level, size, level, grass, grass, roads))
    for key, value in (("water", water), ("rocks", rocks), ("walls", walls), ("marks", marks)):
        if value:
            line += " %s=%s" % (key, value)
    return line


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
            content, objects, counts = mission_content(where, level, objectives, delays,
                                                       parts[5] if len(parts) > 5 else "-")
            layout = ground_layout(level, objectives, counts)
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
                "GROUND_LOOKS": "\n".join(ground_looks(layout)),
                "MISSION_GROUND": "\n".join(ground_lines(level, layout)),
                "BRIEFING_MAP": briefing_map_line(level, layout),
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
