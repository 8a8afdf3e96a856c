#!/usr/bin/env python3
"""Seeded mutation test of the player's load path.

Writes valid Data folders with korva-mkdata, makes mutants of their files from a fixed seed (bit
flips, edge values in the header, metadata, object table and object data, references turned to
other objects, truncation, overlapping object ranges, class ids swapped between entries,
entries marked destroyed), adds hand-made cases and the packed regression fixtures, and runs the
player on each with a time limit. A run passes when the player exits 0, or 1 with the clean
start-up failure; a crash, a sanitizer report, a hang or any other exit fails the test, and the
failing folder is kept (packed) under WORK/failures for the fuzz target and for replay.

    mutate_data_folders.py --player P --mkdata M --work DIR [--seed N] [--count N] [--jobs N]
                           [--timeout S] [--class-id N [--skip-known]] DESCRIPTION...
                           [--fixtures DIR]
"""
import argparse
import concurrent.futures
import math
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "tools", "fuzz"))
import pack_data_folder  # noqa: E402

CLEAN_STARTUP_FAILURE = "   engine intialization failed"
GAME_OBJECT, TRANSFORM, TIME_MANAGER = 1, 4, 5
MATERIAL, TEXTURE_2D, MESH, SHADER, CUBEMAP, PARTICLE_SYSTEM = 21, 28, 43, 48, 89, 198
FONT, AUDIO_CLIP, ANIMATION_CLIP, MESH_COLLIDER, NAV_MESH_SETTINGS = 128, 83, 74, 64, 196
TERRAIN_DATA = 156
# The classes whose readers came after the base classes: their object data is mutated on its
# own too (the object table and the base classes are the other mutations' targets). Besides the
# assets: mesh renderers, lights, lightmap settings, particle renderers, the animation, text,
# audio source and physics components (readers.txt holds them).
READER_CLASSES = (MATERIAL, TEXTURE_2D, MESH, SHADER, CUBEMAP, PARTICLE_SYSTEM, FONT, AUDIO_CLIP,
                  ANIMATION_CLIP, MESH_COLLIDER, NAV_MESH_SETTINGS, TERRAIN_DATA, 23, 108, 157, 199, 111, 132,
                  102, 82, 54, 143)
# The rest of the files are read at start-up; the level files when the description's level flow
# loads level 1 (the sample's at frame 100 and again at 200), so a run plays ten frames past the
# flow's last load. Without a level flow in the description, as long as the sample's.
LEVEL_FRAMES, START_FRAMES = 210, 30
LEVEL_FILES = ("level0", "sharedassets1.assets")


def level_frames(description):
    with open(description, encoding="utf-8") as f:
        frames = [int(n) for n in re.findall(r"\b(?:loadFrame|addFrame)=(\d+)", f.read())]
    return max(frames) + 10 if frames else LEVEL_FRAMES

INT_EDGES = [0, 1, -1, 2, 0x7FFFFFFF, -0x80000000, 0x7FFFFFFE, 0xFFFF, 0x10000, 255, 256,
             0x40000000, -2]
FLOAT_EDGES = [math.nan, math.inf, -math.inf, 0.0, -0.0, 1e-45, 1e-40, 1e30, -1e30, -1.0,
               3.4e38]


class SerializedLayout:
    """Field offsets of a version-9 little-endian serialized file, as written by korva-mkdata."""

    def __init__(self, data):
        self.ok = False
        self.header = [0, 4, 8, 12]
        self.meta = []
        self.entries = []  # (entry offset, local id, start, size, class id, destroyed)
        try:
            meta_size, _, version, self.data_offset = struct.unpack_from(">IIII", data, 0)
            if version != 9:
                return
            at = data.index(b"\0", 20) + 1
            self.meta += [at, at + 4, at + 8]  # platform, type tree flag, long ids
            at += 12
            self.meta.append(at)
            (count,) = struct.unpack_from("<i", data, at)
            at += 4
            for _ in range(count):
                local, start, size, class_id, _, destroyed = struct.unpack_from("<iiiihH", data, at)
                self.entries.append((at, local, start, size, class_id, destroyed))
                at += 20
            self.meta.append(at)  # external count
            self.ok = True
        except (struct.error, ValueError):
            pass

    def objects(self, class_id=None):
        return [e for e in self.entries if class_id is None or e[4] == class_id]

    def data_range(self, entry):
        return self.data_offset + entry[2], entry[3]


def put(data, offset, fmt, value):
    if 0 <= offset and offset + struct.calcsize(fmt) <= len(data):
        struct.pack_into(fmt, data, offset, value)


def random_mutation(rng, data, layout):
    """Mutates data (a bytearray) in place; returns what was done."""
    kinds = ["bitflip", "truncate"]
    if layout.ok:
        kinds += ["header", "meta", "table", "data-int", "data-float", "reference", "overlap",
                  "swap-class", "destroyed"]
        if any(e[4] in READER_CLASSES for e in layout.entries):
            kinds += ["reader-data"] * 4
    kind = rng.choice(kinds)
    if kind == "reader-data":
        return reader_data_mutation(rng, data, layout)
    if kind == "bitflip":
        flips = []
        for _ in range(rng.randint(1, 3)):
            at = rng.randrange(len(data))
            bit = rng.randrange(8)
            data[at] ^= 1 << bit
            flips.append("%d.%d" % (at, bit))
        return "bit flip " + " ".join(flips)
    if kind == "truncate":
        cut = rng.randrange(len(data))
        del data[cut:]
        return "truncated to %d" % cut
    if kind == "header":
        at, value = rng.choice(layout.header), rng.choice(INT_EDGES)
        put(data, at, ">I", value & 0xFFFFFFFF)
        return "header %d = %d" % (at, value)
    if kind == "meta":
        at, value = rng.choice(layout.meta), rng.choice(INT_EDGES)
        put(data, at, "<i", value if value < 0x80000000 else value - 0x100000000)
        return "metadata %d = %d" % (at, value)
    if not layout.entries:
        return "nothing"
    entry = rng.choice(layout.entries)
    if kind == "table":
        field = rng.randrange(6)
        if field < 4:
            value = rng.choice(INT_EDGES)
            put(data, entry[0] + 4 * field, "<I", value & 0xFFFFFFFF)
        else:
            value = rng.choice([0, 1, 0xFFFF, 0x7FFF, 0x8000, 2])
            put(data, entry[0] + 16 + 2 * (field - 4), "<H", value)
        return "entry %d field %d = %d" % (entry[1], field, value)
    if kind in ("data-int", "data-float", "reference"):
        start, size = layout.data_range(entry)
        if size < 4:
            return "nothing"
        at = start + 4 * rng.randrange(size // 4)
        if kind == "data-int":
            value = rng.choice(INT_EDGES)
            put(data, at, "<I", value & 0xFFFFFFFF)
        elif kind == "data-float":
            value = rng.choice(FLOAT_EDGES)
            put(data, at, "<f", value)
        else:
            value = rng.choice(layout.entries)[1]
            put(data, at, "<i", value)
        return "%s in object %d at %d = %r" % (kind, entry[1], at, value)
    other = rng.choice(layout.entries)
    if kind == "overlap":
        # Another object's data, or a range starting inside it.
        start = other[2] + rng.choice([0, 0, 4, 8, 12])
        put(data, entry[0] + 4, "<i", start)
        put(data, entry[0] + 8, "<i", max(entry[3], other[3]))
        return "object %d reads from object %d + %d" % (entry[1], other[1], start - other[2])
    if kind == "swap-class":
        put(data, entry[0] + 12, "<i", other[4])
        put(data, entry[0] + 16, "<h", other[4])
        put(data, other[0] + 12, "<i", entry[4])
        put(data, other[0] + 16, "<h", entry[4])
        return "class ids of %d and %d swapped" % (entry[1], other[1])
    put(data, entry[0] + 18, "<H", 1)
    return "object %d marked destroyed" % entry[1]


def reader_data_mutation(rng, data, layout, classes=READER_CLASSES):
    """Edge values, bit flips or a shorter size in the object data of one object of a reader
    class (textures, meshes, shaders, materials, particle systems, renderers)."""
    entries = [e for e in layout.entries if e[4] in classes]
    if not entries:
        return "nothing"
    entry = rng.choice(entries)
    start, size = layout.data_range(entry)
    if size < 4:
        return "nothing"
    what = rng.choice(["int", "float", "flips", "shorter"])
    if what == "shorter":
        cut = rng.randrange(size)
        put(data, entry[0] + 8, "<i", cut)
        return "object %d (class %d) cut to %d bytes" % (entry[1], entry[4], cut)
    if what == "flips":
        flips = []
        for _ in range(rng.randint(1, 4)):
            at = start + rng.randrange(size)
            if at < len(data):
                data[at] ^= 1 << rng.randrange(8)
                flips.append(str(at - start))
        return "object %d (class %d) bits flipped at %s" % (entry[1], entry[4], " ".join(flips))
    at = start + 4 * rng.randrange(size // 4)
    if what == "int":
        value = rng.choice(INT_EDGES)
        put(data, at, "<I", value & 0xFFFFFFFF)
    else:
        value = rng.choice(FLOAT_EDGES + [4.3e9, 2.9e9, 2.1e9])
        put(data, at, "<f", value)
    return "object %d (class %d) %s at %d = %r" % (entry[1], entry[4], what, at - start, value)


def replace_object_data(data, layout, entry, object_data):
    """Points entry at object_data, appended to the file (data, a bytearray, grows)."""
    while len(data) % 8:
        data.append(0)
    start = len(data) - layout.data_offset
    data.extend(object_data)
    put(data, entry[0] + 4, "<i", start)
    put(data, entry[0] + 8, "<i", len(object_data))
    put(data, 4, ">I", len(data))


def string_end(blob, at):
    """The offset after a stored string at offset at (length, bytes, aligned to 4)."""
    (length,) = struct.unpack_from("<i", blob, at)
    end = at + 4 + length
    return end + (-end % 4)


def stored_string(text):
    blob = struct.pack("<i", len(text)) + text
    return blob + b"\0" * (-len(blob) % 4)


def find_floats(blob, values):
    needle = struct.pack("<%df" % len(values), *values)
    return blob.find(needle)


def known_reader_cases():
    """Hand-made mutants of the reader faults found by the fuzz targets: (name, file, mutate)."""
    cases = []

    def texture_format(texture_format, width, height, image_size):
        def mutate(data, layout):
            for entry in layout.objects(TEXTURE_2D):
                start, size = layout.data_range(entry)
                blob = bytes(data[start:start + size])
                fields = string_end(blob, 0)
                old_image = struct.unpack_from("<i", blob, fields + 8)[0]
                old_count = struct.unpack_from("<i", blob, fields + 20)[0]
                tail = size - old_image * old_count
                settings = blob[fields + 28:tail - 4]
                # Not mip mapped, readable.
                new = (blob[:fields] + struct.pack("<iiii", width, height, image_size,
                                                   texture_format) + b"\0\1\1\0"
                       + struct.pack("<ii", 1, 2) + settings + struct.pack("<i", image_size)
                       + bytes((i * 37) & 0xFF for i in range(image_size)))
                replace_object_data(data, layout, entry, new)
        return mutate

    # PVRTC sizes that are not powers of two, and ETC1 sides that are not multiples of four,
    # need more blocks than the format's size holds.
    for name, fmt, w, h, image in [("PVRTC 4 bpp 12 x 12", 32, 12, 12, 72),
                                   ("PVRTC 2 bpp 24 x 12", 30, 24, 12, 72),
                                   ("ETC1 6 x 6", 34, 6, 6, 18),
                                   ("DXT5 5 x 5", 12, 5, 5, 64)]:
        cases.append(("texture " + name, "sharedassets0.assets", texture_format(fmt, w, h, image)))

    def texture_as_cubemap(data, layout):
        for entry in layout.objects(TEXTURE_2D):
            put(data, entry[0] + 12, "<i", CUBEMAP)
            put(data, entry[0] + 16, "<h", CUBEMAP)
    cases.append(("texture stored as a cubemap of one image", "sharedassets0.assets",
                  texture_as_cubemap))

    def material_colour(value):
        def mutate(data, layout):
            for entry in layout.objects(MATERIAL):
                start, size = layout.data_range(entry)
                blob = bytes(data[start:start + size])
                for colour in ((1.0, 0.5, 0.0, 1.0), (1.0, 1.0, 1.0, 1.0)):
                    at = find_floats(blob, colour)
                    if at >= 0:
                        for k in range(4):
                            put(data, start + at + 4 * k, "<f", value)
        return mutate
    cases.append(("material colours NaN", "sharedassets0.assets", material_colour(math.nan)))
    cases.append(("material colours infinite", "sharedassets0.assets",
                  material_colour(math.inf)))

    def shader_text_end(ending):
        def mutate(data, layout):
            for entry in layout.objects(SHADER):
                start, size = layout.data_range(entry)
                blob = bytes(data[start:start + size])
                script_at = string_end(blob, 0)
                script_end = string_end(blob, script_at)
                (length,) = struct.unpack_from("<i", blob, script_at)
                text = blob[script_at + 4:script_at + 4 + length] + ending
                new = blob[:script_at] + stored_string(text) + blob[script_end:]
                replace_object_data(data, layout, entry, new)
        return mutate
    for ending in (b"\n#warning last line\n", b"\n#error last line\n", b"\n#LINE 5"):
        cases.append(("shader text ending in %r" % ending, "sharedassets0.assets",
                      shader_text_end(ending)))

    def particle_state(values):
        def mutate(data, layout):
            for entry in layout.objects(PARTICLE_SYSTEM):
                start, size = layout.data_range(entry)
                at = find_floats(bytes(data[start:start + size]), (5.0, 0.0, 1.0))
                if at >= 0:
                    for k, value in enumerate(values):
                        put(data, start + at + 4 * k, "<f", value)
        return mutate
    for values in ((5.0, 0.0, 4.3e9), (math.nan, math.inf, math.nan), (5.0, 0.0, -1.0)):
        cases.append(("particle length, delay and speed %r" % (values,), "mainData",
                      particle_state(values)))
    return cases


def transform_fields(data, layout, entry):
    """Offsets in a Transform's data: children count, first child path id, father path id."""
    start, _ = layout.data_range(entry)
    count_at = start + 8 + 16 + 12 + 12
    (count,) = struct.unpack_from("<i", data, count_at)
    return count_at, count_at + 8, count_at + 4 + 8 * count + 4


def game_object_active(data, layout, entry):
    start, size = layout.data_range(entry)
    return start + size - 1


def known_cases(base):
    """Hand-made mutants of the failures these checks were built for: (name, file, mutate)."""
    cases = []

    def time_manager(field, value):
        def mutate(data, layout):
            entry = layout.objects(TIME_MANAGER)[0]
            put(data, layout.data_range(entry)[0] + 4 * field, "<f", value)
        return mutate

    names = ["fixed timestep", "maximum timestep", "time scale"]
    for field, value in [(0, 0.0), (0, -0.02), (0, math.nan), (0, 1e-42), (1, math.nan),
                         (2, 1e30), (2, math.inf), (2, math.nan)]:
        cases.append(("%s %r" % (names[field], value), "mainData", time_manager(field, value)))

    def on_transform(level_file, mutate_entry):
        def mutate(data, layout):
            transforms = layout.objects(TRANSFORM)
            games = layout.objects(GAME_OBJECT)
            mutate_entry(data, layout, transforms, games)
        return level_file, mutate

    def destroyed_transform(data, layout, transforms, games):
        put(data, transforms[0][0] + 18, "<H", 1)

    def transform_as_game_object(data, layout, transforms, games):
        put(data, transforms[0][0] + 12, "<i", GAME_OBJECT)
        put(data, transforms[0][0] + 16, "<h", GAME_OBJECT)

    def child_is_game_object(data, layout, transforms, games):
        for entry in transforms:
            count_at, child_at, _ = transform_fields(data, layout, entry)
            if struct.unpack_from("<i", data, count_at)[0] > 0:
                put(data, child_at, "<i", games[0][1])
                return

    def destroyed_and_inactive(data, layout, transforms, games):
        for entry in transforms:
            put(data, entry[0] + 18, "<H", 1)
        for entry in games:
            put(data, game_object_active(data, layout, entry), "<B", 0)

    def parent_over_child(data, layout, transforms, games):
        # Every Transform reads its first one's data: each lists the children of the first.
        for entry in transforms[1:]:
            put(data, entry[0] + 4, "<i", transforms[0][2])
            put(data, entry[0] + 8, "<i", transforms[0][3])

    def child_over_parent(data, layout, transforms, games):
        for entry in transforms:
            count_at, _, _ = transform_fields(data, layout, entry)
            if struct.unpack_from("<i", data, count_at)[0] > 0:
                for other in transforms:
                    if other is not entry:
                        put(data, other[0] + 4, "<i", entry[2])
                        put(data, other[0] + 8, "<i", entry[3])
                return

    def self_child(data, layout, transforms, games):
        for entry in transforms:
            count_at, child_at, father_at = transform_fields(data, layout, entry)
            if struct.unpack_from("<i", data, count_at)[0] > 0:
                put(data, child_at, "<i", entry[1])
                put(data, father_at, "<i", entry[1])
                return

    for name, fn in [("destroyed Transform", destroyed_transform),
                     ("Transform entry of class GameObject", transform_as_game_object),
                     ("child reference to a GameObject", child_is_game_object),
                     ("destroyed components, inactive objects", destroyed_and_inactive),
                     ("Transforms over their parent's data", parent_over_child),
                     ("Transforms over a child's data", child_over_parent),
                     ("Transform its own child and father", self_child)]:
        for level_file in ("mainData", "level0"):
            cases.append((name + " in " + level_file, *on_transform(level_file, fn)))
    return cases + known_reader_cases()


def run_player(player, bundle, frames, timeout):
    env = dict(os.environ)
    # Runs at once never share preferences or documents, nor leave them in the caller's home.
    env["KORVA_HOME"] = os.path.join(bundle, "home")
    # A sanitizer report must not pass for the clean failure's exit status 1.
    env["ASAN_OPTIONS"] = "allow_user_segv_handler=0:detect_leaks=0:exitcode=86:" + env.get(
        "ASAN_OPTIONS", "")
    env["UBSAN_OPTIONS"] = "halt_on_error=1:exitcode=87:" + env.get("UBSAN_OPTIONS", "")
    started = time.monotonic()
    try:
        result = subprocess.run([player, "--headless", "--bundle", bundle, "--frames", str(frames), "--virtual-time"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        return "hang (no exit within %g s)" % timeout, ""
    output = result.stdout.decode("utf-8", "replace")
    elapsed = time.monotonic() - started
    if "ERROR: AddressSanitizer" in output or "runtime error:" in output:
        return "sanitizer report", output
    if result.returncode == 0:
        return None, elapsed
    if result.returncode == 1 and CLEAN_STARTUP_FAILURE in output:
        return None, elapsed
    if result.returncode < 0:
        return "killed by signal %d" % -result.returncode, output
    return "exit status %d" % result.returncode, output


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--player", required=True)
    parser.add_argument("--mkdata", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--seed", type=int, default=29)
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--fixtures")
    # Only mutants of the object data of this class (a stress run per reader class).
    parser.add_argument("--class-id", type=int)
    # Only the seeded mutants (the hand-made cases already ran in an earlier round).
    parser.add_argument("--skip-known", action="store_true")
    parser.add_argument("descriptions", nargs="+")
    args = parser.parse_args(argv[1:])

    shutil.rmtree(args.work, ignore_errors=True)
    bases = []
    frames_of = {}  # base name: frames of a run whose mutant is in a level file
    for description in args.descriptions:
        name = os.path.splitext(os.path.basename(description))[0]
        folder = os.path.join(args.work, "base", name, "Data")
        subprocess.run([args.mkdata, description, folder], check=True, stdout=subprocess.DEVNULL)
        bases.append((name, pack_data_folder.read_folder(folder)))
        frames_of[name] = level_frames(description)

    rng = random.Random(args.seed)
    runs = []  # (label, files, frames)
    for name, files in bases:
        runs.append(("%s unchanged" % name, files, frames_of[name]))
    for case, file_name, mutate in ([] if args.skip_known else known_cases(bases)):
        for name, files in bases:
            mutated = []
            for file, data in files:
                if file == file_name:
                    data = bytearray(data)
                    mutate(data, SerializedLayout(bytes(data)))
                    data = bytes(data)
                mutated.append((file, data))
            runs.append(("%s: %s" % (name, case), mutated,
                         frames_of[name] if file_name in LEVEL_FILES else START_FRAMES))
    holding = bases
    if args.class_id is not None:
        # Only the folders that hold an object of the class, so that every run mutates one.
        holding = [(name, files) for name, files in bases
                   if any(SerializedLayout(d).objects(args.class_id) for _, d in files)]
        if not holding:
            print("mutation test: no folder holds an object of class %d" % args.class_id)
            return 1
    for i in range(args.count):
        name, files = rng.choice(holding)
        if args.class_id is not None:
            holders = [k for k, (_, d) in enumerate(files)
                       if SerializedLayout(d).objects(args.class_id)]
            if not holders:
                continue
            index = rng.choice(holders)
        else:
            index = rng.randrange(len(files))
        file, data = files[index]
        data = bytearray(data)
        if args.class_id is not None:
            what = reader_data_mutation(rng, data, SerializedLayout(bytes(data)), (args.class_id,))
        else:
            what = random_mutation(rng, data, SerializedLayout(bytes(files[index][1])))
        mutated = list(files)
        mutated[index] = (file, bytes(data))
        frames = frames_of[name] if file in LEVEL_FILES else START_FRAMES
        runs.append(("mutant %d of %s/%s: %s" % (i, name, file, what), mutated, frames))
    if args.fixtures and os.path.isdir(args.fixtures) and not args.skip_known:
        for fixture in sorted(os.listdir(args.fixtures)):
            with open(os.path.join(args.fixtures, fixture), "rb") as f:
                runs.append(("fixture " + fixture, pack_data_folder.unpack(f.read()), LEVEL_FRAMES))

    def run(index):
        label, files, frames = runs[index]
        bundle = os.path.join(args.work, "run", str(index))
        pack_data_folder.write_folder(files, os.path.join(bundle, "Data"))
        failure, detail = run_player(args.player, bundle, frames, args.timeout)
        if failure is None:
            shutil.rmtree(bundle, ignore_errors=True)
        else:
            os.makedirs(os.path.join(args.work, "failures"), exist_ok=True)
            with open(os.path.join(args.work, "failures", "%d.packed" % index), "wb") as f:
                f.write(pack_data_folder.pack(files))
        return label, failure, detail

    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for label, failure, detail in pool.map(run, range(len(runs))):
            if failure is not None:
                failures += 1
                print("FAILED %s: %s" % (label, failure))
                print("\n".join(detail.splitlines()[-25:]))
    print("mutation test: seed %d, %d runs, %d of them failing" % (args.seed, len(runs), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
