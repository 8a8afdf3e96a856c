#!/usr/bin/python3
"""Reference skinning in numpy float32, one operation at a time in the engine's order.

stdin: int32 bones, vertex count, bone count; the palette (column-major 4x4 float32); the
vertices (position, normal, 2 copied floats, tangent); the influences (int32 index, or
{2 float32 weights, 2 int32 indices}, or {4 weights, 4 indices}). stdout: the skinned vertices.
"""
import sys

import numpy as np

raw = sys.stdin.buffer.read()
bones, count, bone_count = np.frombuffer(raw[:12], dtype=np.int32)
at = 12
palette = np.frombuffer(raw[at:at + 64 * bone_count], dtype=np.float32).reshape(bone_count, 16)
at += 64 * bone_count
floats = 12
vertices = np.frombuffer(raw[at:at + 4 * floats * count], dtype=np.float32).reshape(count, floats)
at += 4 * floats * count
rest = raw[at:]
out = vertices.copy()
f32 = np.float32
for v in range(count):
    if bones == 1:
        m = palette[np.frombuffer(rest[4 * v:4 * v + 4], dtype=np.int32)[0]].copy()
    elif bones == 2:
        rec = rest[16 * v:16 * v + 16]
        w = np.frombuffer(rec[:8], dtype=np.float32)
        i = np.frombuffer(rec[8:], dtype=np.int32)
        m = palette[i[0]] * w[0] + palette[i[1]] * w[1]
    else:
        rec = rest[32 * v:32 * v + 32]
        w = np.frombuffer(rec[:16], dtype=np.float32)
        i = np.frombuffer(rec[16:], dtype=np.int32)
        m = ((palette[i[0]] * w[0] + palette[i[1]] * w[1]) + palette[i[2]] * w[2]) + palette[i[3]] * w[3]
    m = m.astype(np.float32)
    p = vertices[v]
    for r in range(3):
        out[v, r] = f32(f32(f32(m[r] * p[0]) + f32(m[4 + r] * p[1])) + f32(m[8 + r] * p[2])) + m[12 + r]
        out[v, 3 + r] = f32(f32(m[r] * p[3]) + f32(m[4 + r] * p[4])) + f32(m[8 + r] * p[5])
        out[v, 8 + r] = f32(f32(m[r] * p[8]) + f32(m[4 + r] * p[9])) + f32(m[8 + r] * p[10])
sys.stdout.buffer.write(out.astype(np.float32).tobytes())
