#!/usr/bin/env python3
"""Golden byte images of the binary transfer layout, built with struct alone.

Each line of the output is "<case> <hex bytes>". The C++ tests write the same values through
the write pass and compare, and read these bytes back through the read pass. Usage:
    make_golden.py OUT        write the golden file
    make_golden.py --check F  fail when F differs from what this script writes now
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from korva_struct import Stream, generator_main  # noqa: E402


def single(fmt, *values):
    s = Stream()
    s.put(fmt, *values)
    return s.data


def cases():
    out = {}
    out["leaf_bool"] = single("?", True)
    out["leaf_char"] = single("c", b"A")
    out["leaf_uint8"] = single("B", 200)
    out["leaf_sint16"] = single("h", -2)
    out["leaf_uint16"] = single("H", 65000)
    out["leaf_sint32"] = single("i", -123456)
    out["leaf_uint32"] = single("I", 0xDEADBEEF)
    out["leaf_float"] = single("f", 1.5)
    out["leaf_double"] = single("d", -2.25)

    s = Stream(); s.string("abcde"); out["string_abcde"] = s.data
    s = Stream(); s.string(""); out["string_empty"] = s.data
    s = Stream(); s.put("i", 3); s.put("3i", 1, 2, 3); out["vector_sint32"] = s.data
    s = Stream(); s.put("i", 5); s.put("5B", 1, 2, 3, 4, 5); s.align(); out["vector_uint8"] = s.data
    s = Stream(); s.put("i", 2); s.put("if", 1, 0.5); s.put("if", 2, 1.5); out["map_sint32_float"] = s.data
    s = Stream(); s.put("i", 2); s.put("hh", 1, 3); out["set_sint16"] = s.data
    s = Stream(); s.put("B", 9); s.put("i", -1); out["pair_uint8_sint32"] = s.data
    s = Stream(); s.put("ii", 42, 0); out["pptr_instance"] = s.data
    s = Stream(); s.put("ii", 1, 7); out["pptr_file"] = s.data
    s = Stream(); s.typeless(bytes([9, 8, 7])); out["typeless_three"] = s.data
    s = Stream(); s.typeless(b""); out["typeless_empty"] = s.data

    # The composite fixture of the tests: math value types, padding only where it aligns.
    s = Stream()
    s.put("B", 7); s.align()                              # m_Flag, Align
    s.put("3f", 1.0, 2.0, 3.0)                            # m_Position (Vector3f)
    s.put("4f", 0.25, -0.5, 0.75, 1.0)                    # m_Rotation (Quaternionf)
    s.put("4f", 0.5, 0.25, 1.0, 0.125)                    # m_Color (ColorRGBAf)
    s.put("4B", 1, 2, 3, 4)                               # m_Tint (ColorRGBA32 "rgba")
    s.put("4f", 1.0, 2.0, 3.0, 4.0)                       # m_Rect (Rectf)
    # m_Matrix: memory element i holds i, column-major; stored row by row (e00 e01 ...).
    s.put("16f", *[float(row + column * 4) for row in range(4) for column in range(4)])
    s.string("abcde")                                     # m_Name
    s.put("?", True)                                      # m_Enabled
    s.put("H", 0x1234)                                    # m_Tag, unaligned on purpose
    s.align()
    s.put("i", 2); s.put("3f", 1, 0, 0); s.put("3f", 0, 1, 0)       # m_Points
    s.put("i", 5); s.put("5B", 1, 2, 3, 4, 5); s.align()           # m_Bytes
    s.put("i", 2); s.string("a"); s.put("i", 1); s.string("bc"); s.put("i", 2)  # m_Table
    s.put("i", 2); s.put("HH", 3, 5)                      # m_Ids (set, ascending)
    s.put("B", 9); s.put("i", -1)                         # m_Pair
    s.put("ii", 42, 0)                                    # m_Ref
    s.put("i", 2); s.put("ii", 40, 0); s.put("ii", 44, 0)  # m_Refs
    # m_Gradient ("GradientNEW"): 8 keys as UInt32 rgba, 8 + 8 UInt16 times, two counts, Align.
    for i in range(8):
        s.put("4B", i, 2 * i, 3 * i, 255 - i)
    s.put("8H", *[i * 1000 for i in range(8)])
    s.put("8H", *[65535 - i for i in range(8)])
    s.put("BB", 3, 2); s.align()
    s.put("d", -2.25)                                     # m_Double
    s.typeless(bytes([9, 8, 7]))                          # m_Blob
    out["fixture"] = s.data

    # A scene object: m_Component (class id, file id, path id) pairs, layer, name, tag, active.
    s = Stream()
    s.put("i", 2); s.put("iii", 4, 20, 0); s.put("iii", 23, 22, 0)
    s.put("I", 5); s.string("Hero"); s.put("H", 7); s.put("B", 1)
    out["gameobject"] = s.data
    s = Stream()  # the cloning passes leave the component list out
    s.put("I", 5); s.string("Hero"); s.put("H", 7); s.put("B", 1)
    out["gameobject_clone"] = s.data

    # A transform: m_GameObject, rotation, position, scale, m_Children, m_Father.
    s = Stream()
    s.put("ii", 30, 0)
    s.put("4f", 0.25, -0.5, 0.75, 1.0); s.put("3f", 1, 2, 3); s.put("3f", 2, 2, 2)
    s.put("i", 2); s.put("ii", 40, 0); s.put("ii", 42, 0)
    s.put("ii", 44, 0)
    out["transform"] = s.data
    s = Stream()  # cloning: the local values only
    s.put("4f", 0.25, -0.5, 0.75, 1.0); s.put("3f", 1, 2, 3); s.put("3f", 2, 2, 2)
    out["transform_clone"] = s.data
    return out


if __name__ == "__main__":
    sys.exit(generator_main(sys.argv, __doc__, cases))
