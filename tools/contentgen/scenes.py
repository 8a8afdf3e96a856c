"""The korva-mkdata description of the game's build list: each scene's template filled with the
literals, the mission's values and the generated files' names, and the files it names written
beside it."""
import os
import re

from .common import CONTENT_ROOT, fail
from . import art
from .art import write_art, write_art_atlas
from .missions import read_missions
from .pictures import write_icons, write_maps, write_pictures
from . import music
from .sounds import write_clips
from .training import training_content


def fill(text, texts, where, extra):
    def replace(m):
        key = m.group(1)
        if key in extra:
            return extra[key]
        if key not in texts:
            fail(where, "no literal " + key)
        return texts[key]
    return re.sub(r"@(\w+(?::\w+)?)@", replace, text)


INCLUDE = re.compile(r"^@INCLUDE:(\w+):(\w+)@$", re.M)


def read_template(path):
    """A template's text, each "@INCLUDE:file:section@" line replaced by that section of file.scene
    beside it: its lines from "## section NAME" up to the next section mark."""
    def section(m):
        source = os.path.join(os.path.dirname(path), m.group(1) + ".scene")
        if not os.path.exists(source):
            fail(path, "no such scene body " + m.group(1))
        parts = re.split(r"^## section (\w+)\n", open(source, encoding="utf-8").read(), flags=re.M)
        found = dict(zip(parts[1::2], parts[2::2]))
        if m.group(2) not in found:
            fail(source, "no section " + m.group(2))
        return found[m.group(2)].rstrip("\n")
    return INCLUDE.sub(section, open(path, encoding="utf-8").read())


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


def describe(literals, scenes, source, out_dir, assemblies, appended, first_scene=(), missions_table=None, grid=None,
             atlasgen=None):
    texts = {role: text for kind, role, text in literals}
    os.makedirs(out_dir, exist_ok=True)
    write_texts(os.path.join(source, "texts.tsv"), out_dir)
    write_icons(os.path.join(source, "icons.txt"), out_dir)
    write_pictures(os.path.join(source, "pictures.txt"), out_dir)
    write_clips(out_dir)
    music.write_clips(out_dir)
    write_maps(os.path.join(source, "maps.txt"), out_dir)
    write_art(source, out_dir)
    missions = read_missions(missions_table or os.path.join(source, "missions.txt"))
    extra = {"SOURCE": os.path.relpath(source, out_dir), "OUT": ".", "GRID_DATA": "",
             "BUTTON_STATES": art.button_states(), "UNIT_CLIPS": unit_clips(),
             "ART_ATLAS": os.path.join(".", "art", "atlas.png"),
             "TRAINING_CONTENT": "\n".join(training_content(texts))}
    filled = [os.path.join(source, name + ".scene") for name in ("header", "shared")]
    filled += [os.path.join(source, body.partition(":")[0] + ".scene") for _, _, body, _, _ in scenes]
    extra.update(write_art_atlas(source, out_dir, [read_template(path) for path in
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
        lines.append(fill(read_template(template), texts, template, values).rstrip("\n"))
        if index == scenes[0][0]:
            for path in first_scene:
                here = dict(extra, HERE=os.path.relpath(os.path.dirname(os.path.abspath(path)), out_dir))
                lines.append(fill(open(path, encoding="utf-8").read(), texts, path, here).rstrip("\n"))
    for path in appended:
        values = dict(extra, HERE=os.path.relpath(os.path.dirname(os.path.abspath(path)), out_dir))
        lines.append(fill(open(path, encoding="utf-8").read(), texts, path, values).rstrip("\n"))
    with open(os.path.join(out_dir, "game.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
