#!/usr/bin/env python3
"""Serialized files of every readable version, and damaged ones, built with struct alone.

Written from the file format (header, metadata, object table, externals) and the layout of the
test class "SerializedProbe" (SInt32 m_Value, string m_Name), independently of the C++ reader
and writer. Each output line is "<case> <hex bytes>". Usage:
    make_serialized.py OUT        write the golden file
    make_serialized.py --check F  fail when F differs from what this script writes now
    make_serialized.py --equals CASE FILE  fail when FILE's bytes differ from the case
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "settings"))
from korva_struct import Stream, generator_main  # noqa: E402
import make_settings_golden as settings  # noqa: E402

PROBE_CLASS = 1200


def probe(value, name, endian="<"):
    s = Stream(endian)
    s.put("i", value)
    s.string(name)
    return bytes(s.data)


def link(value, strong, weak):
    """LinkProbe (class 1202): SInt32 m_Value, then two references as (file id, path id)."""
    return struct.pack("<iiiii", value, strong[0], strong[1], weak[0], weak[1])


def game_object(name, components, active=0):
    """GameObject v3: m_Component (class id, file id, path id), layer, name, tag, active."""
    s = Stream()
    s.put("i", len(components))
    for class_id, ref in components:
        s.put("iii", class_id, ref[0], ref[1])
    s.put("I", 0)
    s.string(name)
    s.put("HB", 0, active)
    return bytes(s.data)


def transform(game_object_ref, position, children, father):
    """Transform: m_GameObject, rotation, position, scale, m_Children, m_Father."""
    data = struct.pack("<ii", *game_object_ref)
    data += struct.pack("<4f", 0, 0, 0, 1) + struct.pack("<3f", *position)
    data += struct.pack("<3f", 1, 1, 1) + struct.pack("<i", len(children))
    for ref in children:
        data += struct.pack("<ii", *ref)
    return data + struct.pack("<ii", *father)


# The 17 default input axes: name, type, positive, negative, alt. positive, alt. negative
# buttons by key name ("" for none), axis, gravity, dead, sensitivity, snap, invert.
DEFAULT_AXES = [
    ("Horizontal", 0, "right", "left", "d", "a", 0, 3, 0.001, 3, True, False),
    ("Vertical", 0, "up", "down", "w", "s", 0, 3, 0.001, 3, True, False),
    ("Fire1", 0, "left ctrl", "", "mouse 0", "", 0, 1000, 0.001, 1000, False, False),
    ("Fire2", 0, "left alt", "", "mouse 1", "", 0, 1000, 0.001, 1000, False, False),
    ("Fire3", 0, "left cmd", "", "mouse 2", "", 0, 1000, 0.001, 1000, False, False),
    ("Jump", 0, "space", "", "", "", 0, 1000, 0.001, 1000, False, False),
    ("Mouse X", 1, "", "", "", "", 0, 0, 0, 0.1, False, False),
    ("Mouse Y", 1, "", "", "", "", 1, 0, 0, 0.1, False, False),
    ("Mouse ScrollWheel", 1, "", "", "", "", 2, 0, 0, 0.1, False, False),
    ("Window Shake X", 3, "", "", "", "", 0, 0, 0, 0.1, False, False),
    ("Window Shake Y", 3, "", "", "", "", 1, 0, 0, 0.1, False, False),
    ("Horizontal", 2, "", "", "", "", 0, 0, 0.19, 1, False, False),
    ("Vertical", 2, "", "", "", "", 1, 0, 0.19, 1, False, True),
    ("Fire1", 0, "joystick button 0", "", "", "", 0, 1000, 0.001, 1000, False, False),
    ("Fire2", 0, "joystick button 1", "", "", "", 0, 1000, 0.001, 1000, False, False),
    ("Fire3", 0, "joystick button 2", "", "", "", 0, 1000, 0.001, 1000, False, False),
    ("Jump", 0, "joystick button 3", "", "", "", 0, 1000, 0.001, 1000, False, False),
]


def input_manager(axes):
    """InputManager: m_Axes, each axis v3 with its buttons stored by key name."""
    s = Stream()
    s.put("i", len(axes))
    for name, kind, pos, neg, alt_pos, alt_neg, axis, gravity, dead, sensitivity, snap, invert in axes:
        s.string(name)
        s.string("")                    # descriptiveName
        s.string("")                    # descriptiveNegativeName
        for key in (neg, pos, alt_neg, alt_pos):
            s.string(key)
        s.put("3f", gravity, dead, sensitivity)
        s.put("??", snap, invert)
        s.align()
        s.put("3i", kind, axis, 0)      # type, axis, joyNum
    return bytes(s.data)


# The global managers at local ids 1 to 18 (class ids), and the level managers after them.
GLOBAL_MANAGER_CLASSES = [129, 13, 78, 11, 94, 116, 30, 5, 71, 98, 55, 141, 52, 47, 147, 149,
                          155, 126]
LEVEL_MANAGER_CLASSES = [29, 104, 127, 157, 196]


def navigation_layers():
    """NavMeshLayers at its defaults: 32 entries of name (aligned string), cost, edit type."""
    layers = [("Default", 1.0, 2), ("Not Walkable", 1.0, 0), ("Jump", 2.0, 2)]
    layers += [("", 1.0, 3)] * 29
    out = b""
    for name, cost, edit_type in layers:
        text = name.encode()
        out += struct.pack("<i", len(text)) + text + b"\0" * (-len(text) % 4)
        out += struct.pack("<fi", cost, edit_type)
    return out


def main_data(levels, scene_objects):
    """"mainData" as korva-mkdata writes it: the global managers at their defaults (BuildSettings
    naming the levels), the level managers, then each scene object (name, position) and its
    Transform, active. Managers whose classes store nothing are empty objects."""
    stored = {
        129: bytes(settings.player_settings(settings.PLAYER_DEFAULTS)),
        13: input_manager(DEFAULT_AXES),
        78: bytes(settings.tag_manager([""], settings.BUILTIN_LAYERS + [""] * 24)),
        5: struct.pack("<3f", 0.02, 1 / 3, 1.0),     # fixed timestep, max timestep, time scale
        11: struct.pack("<4fii", 1.0, 1.0, 347.0, 1.0, 2, 0),  # volume, roll-off scale, speed of
                                                      # sound, Doppler, speaker mode, DSP buffer
        141: bytes(settings.build_settings(levels, (0,) * 6, 1, 0, True, True, "1.6.0", "", ())),
        47: bytes(settings.quality_settings(3, settings.QUALITY_DEFAULTS, 0)),
        147: struct.pack("<ii", 0, 0),                # no container, no dependent assets
        149: struct.pack("<ifi", 0, 15.0, 0),         # network: debug level, send rate, no prefabs
        116: struct.pack("<ii", 0, 0),                # no scripts, no assembly names
        94: struct.pack("<i", 0),                     # the shader name map holds no shaders
        # LightmapSettings: no light probes, no lightmaps, mode 1, colour space 0, no dual maps
        157: struct.pack("<iiiii?3x", 0, 0, 0, 1, 0, False),
        # RenderSettings: fog off, fog colour, mode 3, density, linear start and end, ambient,
        # no skybox, halo and flare strength, no halo texture, no spot cookie
        104: struct.pack("<?3x4fi3f4f2i2f2i2i", False, 0.5, 0.5, 0.5, 1.0, 3, 0.01, 0.0, 300.0,
                         0.2, 0.2, 0.2, 1.0, 0, 0, 0.5, 1.0, 0, 0, 0, 0),
        126: navigation_layers(),
        196: struct.pack("<ii", 0, 0),               # navigation settings: no navigation mesh
        29: struct.pack("<iIii", 0, 1, 0, 0),         # scene: no PVS data, query mode 1, no PVS refs
        # physics: gravity, no default material, bounce threshold, sleep velocities, maximum
        # angular velocity, skin width, solver iterations, raycasts hit triggers, layer matrix
        55: struct.pack("<3f2i5fi?3xi", 0, -9.81, 0, 0, 0, 2.0, 0.15, 0.14, 7.0, 0.01, 6, True, 32)
        + b"\xff" * 128,
    }
    objects = []
    for local_id, class_id in enumerate(GLOBAL_MANAGER_CLASSES + LEVEL_MANAGER_CLASSES, 1):
        objects.append((local_id, class_id, stored.get(class_id, b"")))
    for name, position in scene_objects:
        local_id = len(objects) + 1
        objects.append((local_id, 1, game_object(name, [(4, (0, local_id + 1))], active=1)))
        objects.append((local_id + 1, 4, transform((0, local_id), position, [], (0, 0))))
    return serialized_file(9, objects=objects, externals=[])


def cstr(text):
    return text.encode() + b"\0"


def metadata(version, objects, externals, endian, platform, typetree, version_string, long_ids,
             user_info):
    e = endian
    out = b""
    if version >= 7:
        out += cstr(version_string)
    if version >= 8:
        out += struct.pack(e + "i", platform)
    out += struct.pack(e + "i", typetree)
    if version >= 7:
        out += struct.pack(e + "i", 1 if long_ids else 0)
    out += struct.pack(e + "i", len(objects))
    for local_id, start, size, class_id, destroyed in objects:
        if long_ids:
            out += struct.pack(e + "q", local_id)
        else:
            out += struct.pack(e + "i", local_id)
        out += struct.pack(e + "iiihH", start, size, class_id, class_id, destroyed)
    out += struct.pack(e + "i", len(externals))
    for asset_path, guid, kind, path in externals:
        if version >= 6:
            out += cstr(asset_path)
        if version >= 5:
            out += struct.pack(e + "4Ii", *guid, kind)
        out += cstr(path)
    if version >= 5:
        out += cstr(user_info)
    return out


def serialized_file(version=9, objects=None, externals=None, endian="<", platform=9, typetree=0,
                    version_string="3.5.1f2", long_ids=False, user_info="", destroyed=()):
    """objects: (local id, class id, data bytes); data placed at 16-byte aligned starts."""
    if objects is None:
        objects = [(1, PROBE_CLASS, probe(7, "first", endian)),
                   (2, PROBE_CLASS, probe(-3, "second object", endian))]
    if externals is None:
        externals = [("", (0, 0, 0, 0), 0, "sharedassets1.assets")]
    data = b""
    table = []
    for local_id, class_id, payload in objects:
        data += b"\0" * (-len(data) % 16)
        table.append((local_id, len(data), len(payload), class_id, 0))
        data += payload
    for local_id in destroyed:
        table.append((local_id, 0, 0, PROBE_CLASS, 1))
    table.sort(key=lambda row: row[0])
    byte_order = 0 if endian == "<" else 1
    if version >= 9:
        meta = metadata(version, table, externals, endian, platform, typetree, version_string,
                        long_ids, user_info)
        head = 20 + len(meta)
        data_offset = head + (-head % 16)
        size = data_offset + len(data)
        header = struct.pack(">IIIIB3x", len(meta), size, version, data_offset, byte_order)
        return header + meta + b"\0" * (data_offset - head) + data
    # Older versions: absolute byte starts, the metadata at the end after its endianness byte.
    base = 32
    table = [(l, s + base, n, c, d) for l, s, n, c, d in table]
    meta = bytes([byte_order]) + metadata(version, table, externals, endian, platform, typetree,
                                          version_string, long_ids, user_info)
    body = b"\0" * (base - 20) + data
    size = 20 + len(body) + len(meta)
    header = struct.pack(">III", len(meta), size, version) + b"\0" * 8
    return header + body + meta


def patched(data, offset, fmt, *values):
    out = bytearray(data)
    struct.pack_into(fmt, out, offset, *values)
    return bytes(out)


def cases():
    out = {}
    guid_external = ("assets/b.asset", (1, 2, 3, 4), 3, "b.assets")
    for version in (9, 8, 7, 6, 5, 4):
        out["v%d" % version] = serialized_file(version, externals=[
            ("", (0, 0, 0, 0), 0, "sharedassets1.assets"), guid_external],
            user_info="made by make_serialized.py", destroyed=(5,))
    # Where one object ends exactly at the data limit, and a copy whose entry claims a byte more.
    exact = serialized_file(9, objects=[(1, PROBE_CLASS, probe(1, "end"))])
    out["v9_exact_limit"] = exact
    meta_entry_size = 20 + 8 + 4 + 4 + 4 + 4  # header, string, platform, typetree, long ids, count
    size_field = meta_entry_size + 4 + 4     # local id, byte start
    (size,) = struct.unpack_from("<i", exact, size_field)
    out["v9_entry_past_limit"] = patched(exact, size_field, "<i", size + 1)

    out["v1"] = patched(serialized_file(9), 8, ">I", 1)
    out["v10"] = patched(serialized_file(9), 8, ">I", 10)
    out["short_19_bytes"] = serialized_file(9)[:19]
    full = serialized_file(9)
    out["v9_data_offset_past_size"] = patched(full, 12, ">I", len(full) + 1)
    out["v9_metadata_size_all_ones"] = patched(full, 0, ">I", 0xFFFFFFFF)
    out["v9_endianness_2"] = patched(full, 16, "B", 2)
    out["v9_big_endian"] = serialized_file(9, endian=">")
    out["v9_platform_8"] = serialized_file(9, platform=8)
    out["v9_typetree"] = serialized_file(9, typetree=1, version_string="something else")
    out["v9_version_line_feed_1"] = serialized_file(9, version_string="4.0.0f1\n1")
    out["v9_version_wrong"] = serialized_file(9, version_string="3.5.1f3")
    out["v9_empty_wrong_version"] = serialized_file(9, objects=[], version_string="0.0")
    out["v9_long_ids"] = serialized_file(9, objects=[((1 << 32) | 5, PROBE_CLASS, probe(9, "long"))],
                                         long_ids=True)
    # Class 1201 reads only m_Value of the probe's bytes; class 9999 is not registered.
    out["v9_short_reader"] = serialized_file(9, objects=[(1, 1201, probe(4, "abcdefgh"))])
    out["v9_unknown_class"] = serialized_file(9, objects=[(1, 9999, probe(4, "x"))])
    # What SerializedFileWriter must write for the same content: a LinkProbe whose strong
    # reference points into sharedassets1.assets (external 1) and whose weak one at local id 2.
    out["writer_v9"] = serialized_file(9, objects=[(1, 1202, link(5, (1, 3), (0, 2))),
                                                   (2, PROBE_CLASS, probe(-3, "second object"))],
                                       externals=[("", (0, 0, 0, 0), 0, "sharedassets1.assets")])
    out["v9_five"] = serialized_file(9, objects=[(i, PROBE_CLASS, probe(10 * i, "p%d" % i))
                                                 for i in range(1, 6)], externals=[])
    # Two scene objects, the second's transform a child of the first's: GameObject at odd local
    # ids, its Transform (class 4) at the next even one.
    out["scene_v9"] = serialized_file(9, objects=[
        (1, 1, game_object("GameObject 0", [(4, (0, 2))])),
        (2, 4, transform((0, 1), (0, 2, 3), [(0, 4)], (0, 0))),
        (3, 1, game_object("GameObject 1", [(4, (0, 4))])),
        (4, 4, transform((0, 3), (1, 2, 3), [], (0, 2))),
    ], externals=[])
    # The description two_levels.txt: two levels, one scene object in each.
    out["sample_mainData"] = main_data(["Assets/Level0.unity", "Assets/Level1.unity"],
                                       [("Level0 Object 0", (0, 0, 0))])
    # An object count that the metadata cannot hold.
    count_at = 20 + 8 + 4 + 4 + 4
    out["v9_count_too_large"] = patched(full, count_at, "<i", 0x10000000)
    return out


if __name__ == "__main__":
    sys.exit(generator_main(sys.argv, __doc__, cases, equals=True))
