#!/usr/bin/python3
"""Stored meshes written with struct alone, independently of the C++ passes.

Usage: mesh_fixtures.py CASE  prints the bytes of one Mesh object (its fields as the binary read
pass sees them) as hex. Cases: the well-formed quad, compressed forms, and damaged variants that
must load as an empty mesh.
"""
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from korva_struct import Stream  # noqa: E402

POSITION, NORMAL, COLOR, UV, UV2, TANGENT = 1, 2, 4, 8, 16, 32
SIZES = {POSITION: 12, NORMAL: 12, COLOR: 4, UV: 8, UV2: 8, TANGENT: 16}

QUAD = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0), (0.0, 1.0, 0.0)]
QUAD_UV = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
QUAD_INDICES = [0, 1, 2, 0, 2, 3]


def bits_pack(values, bits):
    """Items of `bits` bits, least significant bit first across bytes."""
    out = bytearray((len(values) * bits + 7) // 8)
    at = 0
    for v in values:
        for b in range(bits):
            if (v >> b) & 1:
                out[at // 8] |= 1 << (at % 8)
            at += 1
    return bytes(out)


def float_vector(s, values=(), bits=0, bit_size=None, data=None, items=None):
    """A float PackedBitVector: numItems, range, start, data, bitSize (numpy float32 maths)."""
    v = np.array(values, dtype=np.float32)
    if len(v):
        lo, hi = np.float32(v.min()), np.float32(v.max())
        rng = np.float32(hi - lo)
        inv = np.float32(1) / rng if rng != 0 else np.float32(np.inf)
        mask = np.float32((1 << bits) - 1)
        with np.errstate(invalid="ignore"):
            t = np.clip(inv * (v - lo), np.float32(0), np.float32(1))
        t = np.nan_to_num(t, nan=0.0).astype(np.float32)
        codes = [int(np.float32(x) * mask) for x in t]
        packed = bits_pack(codes, bits)
    else:
        lo = rng = np.float32(0)
        packed = b""
    s.put("I", len(v) if items is None else items)
    s.put("ff", float(rng), float(lo))
    raw = packed if data is None else data
    s.put("i", len(raw))
    s.data += raw
    s.align()
    s.put("B", bits if bit_size is None else bit_size)
    s.align()


def int_vector(s, values=()):
    largest = max(values) if values else 0
    bits = largest.bit_length()
    raw = bits_pack(list(values), bits)
    s.put("I", len(values))
    s.put("i", len(raw))
    s.data += raw
    s.align()
    s.put("B", bits)
    s.align()


def empty_compressed(s):
    for kind in "fffffiiiiii":
        (float_vector if kind == "f" else int_vector)(s)


def vertex_data(s, channels, rows, count=None, data_size=None, stored_mask=None):
    """One interleaved stream of the channels (values per vertex in channel order)."""
    stride = sum(size for bit, size in SIZES.items() if channels & bit)
    raw = bytearray()
    for row in rows:
        for value in row:
            raw += struct.pack("<f", value)
    n = len(rows) if count is None else count
    s.put("II", channels if stored_mask is None else stored_mask, n)
    s.put("IIII", channels, 0, stride, 16)
    for _ in range(3):
        s.put("IIII", 0, 0, 0, 16)
    size = len(raw) if data_size is None else data_size
    s.put("i", size)
    if size:
        s.data += bytes(raw[:size]).ljust(size, b"\0")
        s.align()


def submeshes(s, records):
    s.put("i", len(records))
    for first, count, strip, tris, first_vertex, vertex_count in records:
        s.put("IIIIII", first, count, strip, tris, first_vertex, vertex_count)
        s.put("ffffff", 0.5, 0.5, 0, 0.5, 0.5, 0)


def index_buffer(s, indices):
    raw = struct.pack("<%dH" % len(indices), *indices)
    s.put("i", len(raw))
    s.data += raw
    s.align()


def mesh(name="quad", indices=QUAD_INDICES, skin=(), poses=(), vertices=None, compression=0,
         compressed=empty_compressed, subs=None):
    s = Stream("<")
    s.string(name)
    submeshes(s, subs if subs is not None else [(0, len(indices), 0, len(indices) // 3, 0, 4)])
    s.put("B", compression)
    s.align()
    index_buffer(s, indices)
    s.put("i", len(skin))
    for weights, bones in skin:
        s.put("4f", *weights)
        s.put("4i", *bones)
    s.put("i", len(poses))
    for pose in poses:
        s.put("16f", *pose)  # row by row
    if vertices is None:
        rows = [p + (0.0, 0.0, 1.0) + uv for p, uv in zip(QUAD, QUAD_UV)]
        vertex_data(s, POSITION | NORMAL | UV, rows)
    else:
        vertices(s)
    compressed(s)
    s.put("6f", 0.5, 0.5, 0, 0.5, 0.5, 0)
    s.put("i", 0)
    return bytes(s.data)


TRANSLATE_123 = (1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1)
ONE_BONE = [((1.0, 0, 0, 0), (0, 0, 0, 0))] * 4


def compressed_quad(s, vertex_bits=20, vertex_data_bytes=None):
    positions = [c for p in QUAD for c in p]
    packed = None
    if vertex_data_bytes is not None:
        packed = bytes(vertex_data_bytes)
    float_vector(s, positions, 20, bit_size=vertex_bits, data=packed)  # m_Vertices
    float_vector(s, [c for uv in QUAD_UV for c in uv], 16)  # m_UV (range 1: 16 bits)
    float_vector(s)  # m_BindPoses
    float_vector(s)  # m_Normals
    float_vector(s)  # m_Tangents
    int_vector(s, [31] * 4)  # m_Weights
    int_vector(s)  # m_NormalSigns
    int_vector(s)  # m_TangentSigns
    int_vector(s, [2, 2, 2, 2])  # m_BoneIndices
    int_vector(s, QUAD_INDICES)  # m_Triangles
    int_vector(s)  # m_Colors


def empty_vertices(s):
    vertex_data(s, 0, [])


CASES = {
    "quad": lambda: mesh(skin=ONE_BONE, poses=[TRANSLATE_123]),
    "index_past_vertices": lambda: mesh(indices=[0, 1, 4, 0, 2, 3]),
    "submesh_past_indices": lambda: mesh(subs=[(0, 9, 0, 3, 0, 4)]),
    "short_vertex_data": lambda: mesh(vertices=lambda s: vertex_data(
        s, POSITION | NORMAL | UV, [p + (0.0, 0.0, 1.0) + uv for p, uv in zip(QUAD, QUAD_UV)],
        data_size=64)),
    "stream_mask_only": lambda: mesh(vertices=lambda s: vertex_data(
        s, POSITION | UV, [p + uv for p, uv in zip(QUAD, QUAD_UV)], stored_mask=0)),
    # A vertex count over no channel, or only over channel bits the engine does not know.
    "count_without_channels": lambda: mesh(vertices=lambda s: vertex_data(
        s, 0, [], count=637534209, data_size=0)),
    "count_over_unknown_channels": lambda: mesh(vertices=lambda s: vertex_data(
        s, 0xb00, [], count=637534209, data_size=0)),
    "skin_not_per_vertex": lambda: mesh(skin=ONE_BONE[:3]),
    "negative_bone_index": lambda: mesh(skin=[((1.0, 0, 0, 0), (-7, 0, 0, 0))] * 4),
    # The on-disk index buffer and vertex data of a compressed mesh are ignored.
    "compressed": lambda: mesh(indices=[9, 9, 9], compression=2, vertices=empty_vertices,
                               compressed=compressed_quad, subs=[(0, 6, 0, 2, 0, 4)]),
    "compressed_short_data": lambda: mesh(indices=[], compression=2, vertices=empty_vertices,
                                          compressed=lambda s: compressed_quad(
                                              s, vertex_data_bytes=[0] * 7),
                                          subs=[(0, 6, 0, 2, 0, 4)]),
    "compressed_bit_size_40": lambda: mesh(indices=[], compression=2, vertices=empty_vertices,
                                           compressed=lambda s: compressed_quad(s, vertex_bits=40),
                                           subs=[(0, 6, 0, 2, 0, 4)]),
}

if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in CASES:
        sys.stderr.write("usage: mesh_fixtures.py CASE (%s)\n" % ", ".join(sorted(CASES)))
        sys.exit(2)
    sys.stdout.write(CASES[sys.argv[1]]().hex())
