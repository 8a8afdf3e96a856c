"""The content generator's one entry point: every step that makes the game's content from the text
of content/, by command.

  python3 tools/contentgen cs LITERALS BUILDLIST OUT.cs
      the GameLiterals constants of every literal and the build index of every listed scene
  python3 tools/contentgen describe LITERALS BUILDLIST OUT_DIR [--assembly NAME]... [--append FILE]...
                       [--first FILE]... [--templates DIR] [--missions FILE] [--grid FILE] [--atlasgen PATH]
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
      from content/sounds (sounds.py), and its music, from content/music (music.py), as
      OUT_DIR/clips/<name>.wav (or .ogg); the title
      cards of pictures.txt (ImageMagick) as OUT_DIR/pictures/<name>.png; the art of art.txt
      in the look of style.txt (art.py) as OUT_DIR/art/<name>.png, with @BUTTON_STATES@ the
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
      file as OUT_DIR/mission-grid.settings and @GRID_DATA@ the path finder's field naming it;
      @TRAINING_CONTENT@ the scripted first level's way (training_content); a template line
      "@INCLUDE:file:section@" takes that section of file.scene beside it (read_template)
  python3 tools/contentgen game BUNDLE --bin DIR --managed DIR [--src DIR] [--log FILE] [--grid FILE]
                       [--buildlist FILE] [describe's --assembly, --first, --append, --templates, --missions]
      the whole game's bundle (or a copy with its own assemblies and scenes) in one step: the
      missions' grid baked when asked, the description made from content/game, BUNDLE/Data
      written by korva-mkdata (bundles.py)
  python3 tools/contentgen sounds DESCRIPTION OUT_DIR [NAME...]
      the sounds of a description (all, or the named ones) as OUT_DIR/<name>.wav or .ogg
  python3 tools/contentgen music DESCRIPTION OUT_DIR [NAME...]
      the music tracks of a description (all, or the named ones) as OUT_DIR/<name>.ogg or .wav
  python3 tools/contentgen art STYLE ART OUT_DIR
      the 2D art of ART in the look of STYLE as OUT_DIR/<name>.png
  python3 tools/contentgen theme OUT.lantreltheme [ROOT]
      the player-services theme drawn and zipped from content/theme
  python3 tools/contentgen shaders DEFINITIONS OUTPUT_DIR [STAMP]
      the effect shaders' files of a definitions text, every program checked first
"""
import os
import sys

from . import art, bundles, music, shaders, sounds, theme
from .literals import read_build_list, read_literals, write_cs
from .scenes import describe


def literals_main(argv):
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


# Each command's step, given the command's arguments after its name (argv[0] the command).
COMMANDS = {"cs": literals_main, "describe": literals_main, "game": bundles.game_main, "sounds": sounds.main,
            "music": music.main, "art": art.main, "theme": theme.main, "shaders": shaders.main}


def main(argv):
    if len(argv) < 2 or argv[1] not in COMMANDS:
        sys.stderr.write(__doc__)
        return 2
    command = COMMANDS[argv[1]]
    if command is literals_main:
        return literals_main(argv)
    return command(argv[1:]) or 0
