#!/usr/bin/env python3
"""Golden byte images of the stored text asset and asset bundle, built with struct alone.

Each line of the output is "<case> <hex bytes>": the object's fields as the binary passes store
them in this machine's (little-endian) order, references as (instance id, 0). The C++ tests
read these bytes into objects, check the fields, and write them back byte for byte. Usage:
    make_golden.py OUT        write the golden file
    make_golden.py --check F  fail when F differs from what this script writes now
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from korva_struct import Stream, generator_main  # noqa: E402


def asset_info(s, preload_index, preload_size, asset):
    """AssetInfo: preload index, preload size, then the asset reference."""
    s.put("ii", preload_index, preload_size)
    s.pptr(asset)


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
        asset_info(s, *info)
    asset_info(s, *main)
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


if __name__ == "__main__":
    sys.exit(generator_main(sys.argv, __doc__, cases, ordered=True))
