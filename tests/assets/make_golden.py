#!/usr/bin/env python3
"""Golden byte images of the stored text asset and asset bundle, built with struct alone.

Each line of the output is "<case> <hex bytes>": the object's fields as the binary passes store
them in this machine's (little-endian) order, references as (instance id, 0). The C++ tests
read these bytes into objects, check the fields, and write them back byte for byte. Usage:
    make_golden.py OUT        write the golden file
    make_golden.py --check F  fail when F differs from what this script writes now
"""
import struct
import sys


class Stream:
    def __init__(self):
        self.data = bytearray()

    def put(self, fmt, *values):
        self.data += struct.pack("<" + fmt, *values)

    def align(self):
        while len(self.data) % 4:
            self.data.append(0)

    def string(self, raw):
        if isinstance(raw, str):
            raw = raw.encode("utf-8")
        self.put("i", len(raw))
        self.data += raw
        self.align()

    def pptr(self, instance_id):
        self.put("ii", instance_id, 0)

    def asset_info(self, preload_index, preload_size, asset):
        self.put("ii", preload_index, preload_size)
        self.pptr(asset)


def text_asset(name, script, path):
    s = Stream()
    s.string(name)    # NamedObject m_Name
    s.string(script)  # m_Script before m_PathName
    s.string(path)
    return s.data


def asset_bundle(name, preload, container, main, scripts, classes):
    s = Stream()
    s.string(name)
    s.put("i", len(preload))
    for instance_id in preload:
        s.pptr(instance_id)
    s.put("i", len(container))
    for key, info in container:
        s.string(key)
        s.asset_info(*info)
    s.asset_info(*main)
    s.put("i", len(scripts))
    for class_name, name_space, assembly, hash_value in scripts:
        s.string(class_name)
        s.string(name_space)
        s.string(assembly)
        s.put("I", hash_value)
    s.put("i", len(classes))
    for class_id, version in classes:
        s.put("iI", class_id, version)
    return s.data


def cases():
    out = {}
    out["textasset_notes"] = text_asset("notes", b"line one\nline\xff", "Assets/notes.txt")
    out["textasset_empty"] = text_asset("", b"", "")
    out["assetbundle_empty"] = asset_bundle("", [], [], (0, 0, 0), [], [])
    out["assetbundle_duplicates"] = asset_bundle(
        "bundle",
        [12, 14, 16, 18],
        [("alpha", (3, 1, 18)), ("hero", (0, 2, 12)), ("hero", (2, 1, 16))],
        (0, 2, 12),
        [("Player", "Game", "Assembly-CSharp.dll", 0xA1B2C3D4)],
        [(1, 3), (4, 1), (114, 0xFFFFFFFF)],
    )
    return out


def render():
    return "".join(f"{name} {data.hex()}\n" for name, data in sorted(cases().items()))


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2]) as f:
            if f.read() != render():
                print(f"{argv[2]} is not what make_golden.py writes now", file=sys.stderr)
                return 1
        return 0
    if len(argv) == 2:
        with open(argv[1], "w") as f:
            f.write(render())
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
