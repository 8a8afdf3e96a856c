#!/usr/bin/python3
"""Golden vectors for the math library, computed independently with numpy float32.

Every function here transcribes the engine's formulas with numpy float32 scalars in the same
association order (each product rounded to float before it is added, no fused multiply-add), so
the C++ results must match bit for bit. Trigonometric functions are left out: their last bit is
the platform library's.

Lines of the output look like
    name  <input words in hex>  :  <output words in hex>
where floats are written as their IEEE bit patterns and integers as 32-bit two's complement.

Besides the bit patterns, the polynomial curve segments are cross-checked against scipy's
CubicHermiteSpline and the generator against a direct transcription of Marsaglia's xor128.

    generate_golden.py OUT        writes the vectors to OUT
    generate_golden.py --check F  fails unless F holds exactly what the generator writes now
"""

import sys

import numpy as np
from scipy.interpolate import CubicHermiteSpline

F = np.float32
np.seterr(all="ignore")

ZERO, ONE, TWO, HALF = F(0), F(1), F(2), F(0.5)
TOL = F(1e-5)


def bits(v):
    if isinstance(v, (bool, np.bool_)):
        return "%08x" % int(v)
    if isinstance(v, (int, np.integer)):
        return "%08x" % (int(v) & 0xFFFFFFFF)
    assert type(v) is np.float32, "a float64 leaked into a result: %r" % (v,)
    return "%08x" % int(np.array(v, dtype=np.float32).view(np.uint32))


class Writer:
    def __init__(self):
        self.lines = []

    def add(self, name, inputs, outputs):
        self.lines.append("%s %s : %s" % (name, " ".join(bits(v) for v in inputs), " ".join(bits(v) for v in outputs)))


# ---- vectors ---------------------------------------------------------------------------------

def dot3(a, b):
    return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def length3(v):
    return np.sqrt(dot3(v, v))


def perpendicular(v):
    if abs(v[2]) > F(0.70710677):
        k = ONE / np.sqrt(v[1] * v[1] + v[2] * v[2])
        return [ZERO, -(v[2] * k), v[1] * k]
    k = ONE / np.sqrt(v[0] * v[0] + v[1] * v[1])
    return [-(v[1] * k), v[0] * k, ZERO]


def ortho_normalize(n, t):
    n, t = list(n), list(t)
    length = length3(n)
    n = [c / length for c in n] if length > TOL else [ONE, ZERO, ZERO]
    d = dot3(n, t)
    t = [t[i] - n[i] * d for i in range(3)]
    tl = length3(t)
    t = perpendicular(n) if tl < TOL else [c / tl for c in t]
    return n + t


def normalize_robust(v):
    v = [ZERO if abs(c) < TOL else c for c in v]
    a = [abs(c) for c in v]
    if a[0] < a[1]:
        w = 2 if a[1] < a[2] else 1
    else:
        w = 2 if a[0] < a[2] else 0
    if not a[w] > ZERO:
        return [ZERO, ONE, ZERO], ZERO, ONE
    others = [i for i in range(3) if i != w]
    p, q = v[others[0]] / a[w], v[others[1]] / a[w]
    scale = ONE / np.sqrt((p * p + q * q) + ONE)
    out = [ZERO] * 3
    out[w] = -scale if v[w] < ZERO else scale
    out[others[0]] = p * scale
    out[others[1]] = q * scale
    return out, scale, a[w]


def deg2rad(d):
    h = d / F(360)
    return (h + h) * F(3.1415927)


# ---- quaternions -----------------------------------------------------------------------------

def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return [((aw * bx + ax * bw) + ay * bz) - az * by,
            ((aw * by + ay * bw) + az * bx) - ax * bz,
            ((aw * bz + az * bw) + ax * by) - ay * bx,
            ((aw * bw - ax * bx) - ay * by) - az * bz]


def qdot(a, b):
    return ((a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]) + a[3] * b[3]


def qnormalize(q):
    length = np.sqrt(qdot(q, q))
    return [c / length for c in q]


def qlerp(a, b, t):
    c = [-x for x in b] if qdot(a, b) < ZERO else list(b)
    return qnormalize([a[i] + (c[i] - a[i]) * t for i in range(4)])


def slerp_linear_branch(a, b, t):
    d = ((b[0] * a[0] + b[1] * a[1]) + b[2] * a[2]) + b[3] * a[3]
    c = list(b)
    if d < ZERO:
        c = [-x for x in b]
        d = -d
    assert not d < F(0.95)
    return qlerp(a, c, t)


def quat_to_rotation(q):
    """Column-major 3x3."""
    x, y, z, w = q
    x2, y2, z2 = x + x, y + y, z + z
    xx, yy, zz = x * x2, y * y2, z * z2
    xy, xz, yz = x * y2, x * z2, y * z2
    wx, wy, wz = w * x2, w * y2, w * z2
    return [ONE - (yy + zz), xy + wz, xz - wy,
            xy - wz, ONE - (xx + zz), yz + wx,
            xz + wy, yz - wx, ONE - (xx + yy)]


def quat_to_matrix4(q):
    r = quat_to_rotation(q)
    return [r[0], r[1], r[2], ZERO, r[3], r[4], r[5], ZERO, r[6], r[7], r[8], ZERO, ZERO, ZERO, ZERO, ONE]


def matrix_to_quat(m):
    def g(r, c):
        return m[r + 3 * c]
    trace = (g(0, 0) + g(1, 1)) + g(2, 2)
    if trace > ZERO:
        r = np.sqrt(trace + ONE)
        w = HALF * r
        r = HALF / r
        q = [(g(2, 1) - g(1, 2)) * r, (g(0, 2) - g(2, 0)) * r, (g(1, 0) - g(0, 1)) * r, w]
    else:
        nxt = [1, 2, 0]
        i = 1 if g(0, 0) < g(1, 1) else 0
        if g(2, 2) > g(i, i):
            i = 2
        j = nxt[i]
        k = nxt[j]
        r = np.sqrt(((g(i, i) - g(j, j)) - g(k, k)) + ONE)
        v = [None] * 3
        v[i] = HALF * r
        r = HALF / r
        w = (g(k, j) - g(j, k)) * r
        v[j] = (g(j, i) + g(i, j)) * r
        v[k] = (g(k, i) + g(i, k)) * r
        q = v + [w]
    return qnormalize(q)


def from_to_rotation(f, t):
    """Row-indexed mtx[r][c], flattened row by row."""
    e = (f[0] * t[0] + f[1] * t[1]) + f[2] * t[2]
    if float(e) > 0.999999:
        return [ONE if r == c else ZERO for r in range(3) for c in range(3)]
    if float(e) < -0.999999:
        left = [ZERO, f[2], -f[1]]
        if float((f[2] * f[2] + ZERO) + f[1] * f[1]) < 1e-6:
            left = [-f[2], ZERO, f[0]]
        inv = ONE / np.sqrt((left[0] * left[0] + left[1] * left[1]) + left[2] * left[2])
        left = [c * inv for c in left]
        up = cross(left, f)
        return [(up[r] * up[c] - f[r] * f[c]) - left[r] * left[c] for r in range(3) for c in range(3)]
    v = cross(f, t)
    h = (ONE - e) / ((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2])
    return [e + (h * v[0]) * v[0], (h * v[0]) * v[1] - v[2], (h * v[0]) * v[2] + v[1],
            (h * v[0]) * v[1] + v[2], e + (h * v[1]) * v[1], (h * v[1]) * v[2] - v[0],
            (h * v[0]) * v[2] - v[1], (h * v[1]) * v[2] + v[0], e + (h * v[2]) * v[2]]


def look_rotation(forward, up):
    length = length3(forward)
    if length < TOL:
        return False, [ZERO] * 9
    z = [c / length for c in forward]
    x = cross(up, z)
    xl = length3(x)
    if xl < TOL:
        return False, [ZERO] * 9
    x = [c / xl for c in x]
    y = cross(z, x)
    if not abs(dot3(y, y) - ONE) < F(1e-6):
        return False, [ZERO] * 9
    return True, x + y + z


# ---- matrices --------------------------------------------------------------------------------

def mul4(a, b):
    return [((a[r] * b[4 * c] + a[4 + r] * b[4 * c + 1]) + a[8 + r] * b[4 * c + 2]) + a[12 + r] * b[4 * c + 3]
            for c in range(4) for r in range(4)]


def mul_affine(a, b):
    def g(m, r, c):
        return m[r + 4 * c]
    out = [ZERO] * 16
    for i in range(3):
        for c in range(3):
            out[i + 4 * c] = (g(a, i, 0) * g(b, 0, c) + g(a, i, 1) * g(b, 1, c)) + g(a, i, 2) * g(b, 2, c)
        out[i + 12] = ((g(a, i, 0) * g(b, 0, 3) + g(a, i, 1) * g(b, 1, 3)) + g(a, i, 2) * g(b, 2, 3)) + g(a, i, 3)
    out[15] = ONE
    return out


def mul3(a, b):
    out = list(a)
    for r in range(3):
        v0, v1, v2 = a[r], a[r + 3], a[r + 6]
        for c in range(3):
            out[r + 3 * c] = (v0 * b[3 * c] + v1 * b[3 * c + 1]) + v2 * b[3 * c + 2]
    return out


def translate(m, v):
    m = list(m)
    for i in range(4):
        m[12 + i] = ((m[i] * v[0] + m[4 + i] * v[1]) + m[8 + i] * v[2]) + m[12 + i]
    return m


def set_trs(pos, q, s):
    m = quat_to_matrix4(q)
    for col in range(3):
        for r in range(3):
            m[4 * col + r] = m[4 * col + r] * s[col]
    m[12], m[13], m[14] = pos
    return m


def set_tr_inverse(pos, q):
    return translate(quat_to_matrix4([-q[0], -q[1], -q[2], q[3]]), [-c for c in pos])


def multiply_point3(m, p):
    return [((m[r] * p[0] + m[4 + r] * p[1]) + m[8 + r] * p[2]) + m[12 + r] for r in range(3)]


def invert4(m):
    rows = [[m[i + 4 * j] for j in range(4)] + [ONE if i == j else ZERO for j in range(4)] for i in range(4)]
    r0, r1, r2, r3 = rows
    fail = (False, [ZERO] * 16)
    if abs(r3[0]) > abs(r2[0]):
        r3, r2 = r2, r3
    if abs(r2[0]) > abs(r1[0]):
        r2, r1 = r1, r2
    if abs(r1[0]) > abs(r0[0]):
        r1, r0 = r0, r1
    if r0[0] == ZERO:
        return fail
    m1, m2, m3 = r1[0] / r0[0], r2[0] / r0[0], r3[0] / r0[0]
    for c in range(1, 8):
        s = r0[c]
        if c < 4 or s != ZERO:
            r1[c] -= m1 * s
            r2[c] -= m2 * s
            r3[c] -= m3 * s
    if abs(r3[1]) > abs(r2[1]):
        r3, r2 = r2, r3
    if abs(r2[1]) > abs(r1[1]):
        r2, r1 = r1, r2
    if r1[1] == ZERO:
        return fail
    m2, m3 = r2[1] / r1[1], r3[1] / r1[1]
    for c in range(2, 8):
        s = r1[c]
        if c < 4 or s != ZERO:
            r2[c] -= m2 * s
            r3[c] -= m3 * s
    if abs(r3[2]) > abs(r2[2]):
        r3, r2 = r2, r3
    if r2[2] == ZERO:
        return fail
    m3 = r3[2] / r2[2]
    for c in range(3, 8):
        r3[c] -= m3 * r2[c]
    if r3[3] == ZERO:
        return fail
    cols = range(4, 8)
    s = ONE / r3[3]
    for c in cols:
        r3[c] *= s
    m2, s = r2[3], ONE / r2[2]
    for c in cols:
        r2[c] = s * (r2[c] - r3[c] * m2)
    m1 = r1[3]
    for c in cols:
        r1[c] -= r3[c] * m1
    m0 = r0[3]
    for c in cols:
        r0[c] -= r3[c] * m0
    m1, s = r1[2], ONE / r1[1]
    for c in cols:
        r1[c] = s * (r1[c] - r2[c] * m1)
    m0 = r0[2]
    for c in cols:
        r0[c] -= r2[c] * m0
    m0, s = r0[1], ONE / r0[0]
    for c in cols:
        r0[c] = s * (r0[c] - r1[c] * m0)
    final = [r0, r1, r2, r3]
    out = [ZERO] * 16
    for i in range(4):
        for j in range(4):
            out[i + 4 * j] = final[i][4 + j]
    return True, out


def invert_affine(m):
    terms = [(m[0] * m[5]) * m[10], (m[1] * m[6]) * m[8], (m[2] * m[4]) * m[9],
             m[8] * (-(m[2] * m[5])), m[10] * (-(m[1] * m[4])), m[9] * (-(m[0] * m[6]))]
    pos, neg = ZERO, ZERO
    for t in terms:
        if t >= ZERO:
            pos = pos + t
        else:
            neg = neg + t
    det = pos + neg
    if float(det * det) < 1e-25:
        return False, [ZERO] * 16
    i = ONE / det
    o = [ZERO] * 16
    o[0] = (m[5] * m[10] - m[6] * m[9]) * i
    o[4] = -((m[4] * m[10] - m[6] * m[8]) * i)
    o[8] = (m[4] * m[9] - m[5] * m[8]) * i
    o[1] = -((m[1] * m[10] - m[2] * m[9]) * i)
    o[5] = (m[0] * m[10] - m[2] * m[8]) * i
    o[9] = -((m[0] * m[9] - m[1] * m[8]) * i)
    o[2] = (m[1] * m[6] - m[2] * m[5]) * i
    o[6] = -((m[0] * m[6] - m[2] * m[4]) * i)
    o[10] = (m[0] * m[5] - m[1] * m[4]) * i
    o[12] = -((m[12] * o[0] + m[13] * o[4]) + m[14] * o[8])
    o[13] = -((m[12] * o[1] + m[13] * o[5]) + m[14] * o[9])
    o[14] = -((m[12] * o[2] + m[13] * o[6]) + m[14] * o[10])
    o[15] = ONE
    return True, o


def set_ortho(l, r, b, t, n, f):
    m = [ONE if i % 5 == 0 else ZERO for i in range(16)]
    m[0] = TWO / (r - l)
    m[12] = -(r + l) / (r - l)
    m[5] = TWO / (t - b)
    m[13] = -(t + b) / (t - b)
    m[10] = F(-2) / (f - n)
    m[14] = -(f + n) / (f - n)
    return m


def set_perspective_cotan(cot, n, f):
    m = [ZERO] * 16
    m[0] = m[5] = cot
    m[10] = (f + n) / (n - f)
    m[11] = F(-1)
    m[14] = ((n + n) * f) / (n - f)
    return m


# ---- kernels ---------------------------------------------------------------------------------

SKIN_MEMBERS = [("normals", 2), ("normals", 4), ("positions", 2), ("positions", 4), ("tangents", 2), ("tangents", 4)]


def blend(palette, bones, weights):
    mats = [palette[b] for b in bones]
    if len(bones) == 1:
        return mats[0]
    if len(bones) == 2:
        return [mats[0][e] * weights[0] + mats[1][e] * weights[1] for e in range(16)]
    return [((mats[0][e] * weights[0] + mats[1][e] * weights[1]) + mats[2][e] * weights[2]) + mats[3][e] * weights[3]
            for e in range(16)]


def direction(m, v):
    return [(m[r] * v[0] + m[4 + r] * v[1]) + m[8 + r] * v[2] for r in range(3)]


def skin_vertex(b, vertex, channels, copied, translation_first):
    x, y, z = vertex[0:3]
    if translation_first:
        out = [(b[8 + r] * z + b[12 + r]) + (b[r] * x + b[4 + r] * y) for r in range(3)]
    else:
        out = [((b[r] * x + b[4 + r] * y) + b[8 + r] * z) + b[12 + r] for r in range(3)]
    at = 3
    if channels != "positions":
        out += direction(b, vertex[3:6])
        at = 6
    out += vertex[at:at + copied]
    at += copied
    if channels == "tangents":
        out += direction(b, vertex[at:at + 3]) + [vertex[at + 3]]
    return out


def transform_vertex(m, vertex, copied, group, tangent):
    x, y, z = vertex[0:3]
    out = [((m[12 + r] + m[r] * x) + m[4 + r] * y) + m[8 + r] * z for r in range(3)]
    if group >= 1:
        out += direction(m, vertex[3:6])
    out += copied
    if group == 2:
        out += direction(m, tangent) + [tangent[3]]
    return out


# ---- colours and gradients -------------------------------------------------------------------

def normalized_to_byte(v):
    if v < ZERO:
        v = ZERO
    if v > ONE:
        v = ONE
    return int(v * F(255) + HALF)


def quantize_time(t):
    t = min(max(t, ZERO), ONE)
    return int(t * F(65535) + HALF)


def inverse_lerp_clamped(a, b, v):
    d = min(max(v - a, ZERO), ONE)
    rng = b - a
    return d / (F(1e-4) if rng < F(1e-4) else rng)


def gradient_evaluate(keys, ctimes, atimes, ncolor, nalpha, t):
    def to_float(k):
        return [F(c) / F(255) for c in k]
    color = [ONE] * 4
    q = quantize_time(t)
    for i in range(ncolor):
        if q < ctimes[i]:
            p = max(i - 1, 0)
            f = inverse_lerp_clamped(F(ctimes[p]) / F(65535), F(ctimes[i]) / F(65535), t)
            c0, c1 = to_float(keys[p]), to_float(keys[i])
            color = [(ONE - f) * c0[j] + f * c1[j] for j in range(4)]
            break
        color = to_float(keys[i])
    alpha = ONE
    for i in range(nalpha):
        if q < atimes[i]:
            p = max(i - 1, 0)
            f = inverse_lerp_clamped(F(atimes[p]) / F(65535), F(atimes[i]) / F(65535), t)
            alpha = f * (F(keys[i][3]) / F(255)) + (ONE - f) * (F(keys[p][3]) / F(255))
            break
        alpha = F(keys[i][3]) / F(255)
    color[3] = alpha
    return [normalized_to_byte(c) for c in color]


def rect_intersect(r, o):
    x, y, w, h = r
    xmax, ymax = x + w, y + h
    oxmax, oymax = o[0] + o[2], o[1] + o[3]
    if x < o[0]:
        x = o[0]
    if xmax > oxmax:
        xmax = oxmax
    if y < o[1]:
        y = o[1]
    if ymax > oymax:
        ymax = oymax
    w, h = xmax - x, ymax - y
    return [x, y, ZERO if w < ZERO else w, ZERO if h < ZERO else h]


# ---- random numbers --------------------------------------------------------------------------

M32 = 0xFFFFFFFF
UNIT_SCALE = np.array([0x34000001], dtype=np.uint32).view(np.float32)[0]


class Xor128:
    """Marsaglia's xor128 (Xorshift RNGs, 2003), with the engine's seeding."""

    def __init__(self, seed):
        self.x = seed & M32
        self.y = (seed * 1812433253 + 1) & M32
        self.z = (seed * 88293849 + 1812433254) & M32
        self.w = (seed * 1790253981 + 1900727103) & M32

    def get(self):
        t = (self.x ^ (self.x << 11)) & M32
        self.x, self.y, self.z = self.y, self.z, self.w
        self.w = (self.w ^ (self.w >> 19)) ^ (t ^ (t >> 8))
        return self.w


def xor128_reference(seed, count):
    """The paper's loop written out once more, as a check on the class above."""
    x, y, z, w = seed, seed * 1812433253 + 1, seed * 88293849 + 1812433254, seed * 1790253981 + 1900727103
    x, y, z, w = x & M32, y & M32, z & M32, w & M32
    out = []
    for _ in range(count):
        t = x ^ ((x << 11) & M32)
        x, y, z = y, z, w
        w = w ^ (w >> 19) ^ (t ^ (t >> 8))
        out.append(w)
    return out


def unit_float(v):
    return F(v & 0x7FFFFF) * UNIT_SCALE


def ranged(rng, a, b):
    u = unit_float(rng.get())
    return a * u + b * (ONE - u)


def ranged_int(rng, lo, hi):
    if lo < hi:
        return lo + rng.get() % ((hi - lo) & M32)
    if lo > hi:
        return lo - rng.get() % ((lo - hi) & M32)
    return lo


# ---- polynomial curves -----------------------------------------------------------------------

INF = F(np.inf)


def hermite_segment(left, right):
    dx = right[0] - left[0]
    if dx < F(0.0001):
        dx = F(0.0001)
    dy = right[1] - left[1]
    m1, m2 = left[3], right[2]
    dx2 = dx * dx
    seg = [(((dx * m1 + dx * m2) - TWO * dy) / dx2) / dx, ((F(3) * dy - (TWO * dx) * m1) - dx * m2) / dx2, m1, left[1]]
    if m1 == INF or m2 == INF:
        seg = [ZERO, ZERO, ZERO, left[1]]
    return seg


def polynomial_valid(keys):
    n = len(keys)
    if n <= 1:
        return True
    if n > 3:
        return False
    return abs(keys[0][0]) < F(0.0001) and abs(keys[-1][0] - ONE) < F(0.0001)


def polynomial_build(keys, scale):
    s0, s1, split = [ZERO] * 4, [ZERO] * 4, ONE
    if len(keys) == 1:
        s0 = [ZERO, ZERO, ZERO, keys[0][1] * scale]
        return s0, list(s0), split
    if len(keys) >= 2:
        s0 = hermite_segment(keys[0], keys[1])
        if len(keys) == 3:
            s1 = hermite_segment(keys[1], keys[2])
            split = keys[1][0]
        else:
            s1 = list(s0)
        s0 = [c * scale for c in s0]
        s1 = [c * scale for c in s1]
    return s0, s1, split


def polynomial_evaluate(s0, s1, split, t):
    seg, u = (s1, t - split) if t > split else (s0, t)
    return ((seg[0] * u + seg[1]) * u + seg[2]) * u + seg[3]


def check_against_scipy(keys, scale, s0, s1, split):
    """The float32 segments must describe scipy's cubic Hermite spline through the same keys."""
    finite = all(np.isfinite(k[2]) and np.isfinite(k[3]) for k in keys)
    if len(keys) < 2 or not finite or keys[0][0] != ZERO or keys[-1][0] != ONE:
        return
    if any(float(keys[i + 1][0] - keys[i][0]) < 1e-3 for i in range(len(keys) - 1)):
        return
    x = [float(k[0]) for k in keys]
    y = [float(k[1]) * float(scale) for k in keys]
    # The curve's out-slope of each left key and in-slope of each right key; with one shared
    # slope per key, as scipy takes it, the two agree for the keys generated here.
    dydx = [float(k[3]) * float(scale) for k in keys]
    spline = CubicHermiteSpline(x, y, dydx)
    for t in np.linspace(0.0, 1.0, 11):
        ours = float(polynomial_evaluate(s0, s1, split, F(t)))
        expected = float(spline(min(max(t, x[0]), x[-1])))
        assert abs(ours - expected) <= 1e-4 * max(1.0, abs(expected)), (keys, t, ours, expected)


# ---- generation ------------------------------------------------------------------------------

def generate():
    rng = np.random.RandomState(20261215)
    w = Writer()

    def floats(n, lo=-4.0, hi=4.0):
        return [F(v) for v in rng.uniform(lo, hi, n)]

    def unit_vector():
        v = rng.normal(size=3)
        v /= np.linalg.norm(v)
        return [F(c) for c in v]

    def unit_quat():
        q = rng.normal(size=4)
        q /= np.linalg.norm(q)
        return [F(c) for c in q]

    def affine():
        return set_trs(floats(3, -10, 10), unit_quat(), floats(3, 0.2, 3.0))

    # Vectors.
    for _ in range(40):
        a, b = floats(3), floats(3)
        w.add("cross", a + b, cross(a, b))
        w.add("ortho_normalize", a + b, ortho_normalize(a, b))
        w.add("perpendicular", a, perpendicular(a))
    for v in [[F(1e-6), ZERO, ZERO], [F(3), F(4), ZERO], [F(-2), F(2), F(2)], [F(1e-6), F(-3e-6), F(5e-6)],
              [ZERO, F(-7), F(7)], [F(2e-5), F(-1e-30), F(3e9)]] + [floats(3, -100, 100) for _ in range(30)]:
        out, scale, largest = normalize_robust(v)
        w.add("normalize_robust", v, out + [scale, largest, scale / largest])
    for n, t in [([ZERO] * 3, [ZERO, ONE, ZERO]), ([ZERO, TWO, ZERO], [ZERO, F(5), ZERO]),
                 ([ZERO, ZERO, F(3)], [ONE, ZERO, ONE])]:
        w.add("ortho_normalize", n + t, ortho_normalize(n, t))
    for d in [F(0), F(90), F(-45), F(180), F(33.3), F(720)]:
        w.add("deg2rad", [d], [deg2rad(d)])

    # Quaternions.
    for _ in range(40):
        a, b = floats(4, -2, 2), floats(4, -2, 2)
        w.add("quat_mul", a + b, qmul(a, b))
        q = unit_quat()
        w.add("quat_to_matrix", q, quat_to_matrix4(q))
        w.add("matrix_to_quat", quat_to_rotation(q), matrix_to_quat(quat_to_rotation(q)))
        t = F(rng.uniform(-0.5, 1.5))
        a, b = unit_quat(), unit_quat()
        w.add("quat_lerp", a + b + [t], qlerp(a, b, t))
        # Nearly parallel pairs, on both sides, take the linear branch of Slerp.
        b = qnormalize([a[i] + F(rng.uniform(-0.05, 0.05)) for i in range(4)])
        if rng.uniform() < 0.5:
            b = [-c for c in b]
        w.add("slerp_linear", a + b + [t], slerp_linear_branch(a, b, t))
    for diag in [[ONE, F(-1), F(-1)], [F(-1), F(-1), ONE], [F(-1), ONE, F(-1)], [F(-1), F(-1), F(-1)],
                 [ZERO, ZERO, ZERO]]:
        m = [diag[0], ZERO, ZERO, ZERO, diag[1], ZERO, ZERO, ZERO, diag[2]]
        w.add("matrix_to_quat", m, matrix_to_quat(m))
    pairs = [(unit_vector(), unit_vector()) for _ in range(40)]
    axes = [[ONE, ZERO, ZERO], [ZERO, ONE, ZERO], [ZERO, ZERO, ONE]]
    for a in axes:
        pairs += [(a, a), (a, [-c for c in a])]
    for _ in range(10):
        a = unit_vector()
        pairs.append((a, [-c for c in a]))
        pairs.append((a, [c + F(1e-4) for c in a]))
    for f, t in pairs:
        w.add("from_to_rotation", f + t, from_to_rotation(f, t))
    looks = [(floats(3), floats(3)) for _ in range(30)]
    looks += [([ZERO, ZERO, ONE], [ZERO, ONE, ZERO]), ([ZERO, ONE, ZERO], [ZERO, ONE, ZERO]),
              ([ZERO, ZERO, F(1e-6)], [ZERO, ONE, ZERO]), ([ONE, ZERO, ZERO], [ZERO] * 3)]
    for f, u in looks:
        ok, m = look_rotation(f, u)
        w.add("look_rotation", f + u, [ok] + m)

    # Matrices.
    for _ in range(30):
        a, b, c = floats(16), floats(16), floats(16)
        w.add("mul4", a + b, mul4(a, b))
        w.add("mul4_base", a + b + c, mul4(a, mul4(b, c)))
        x, y = affine(), affine()
        w.add("mul_affine", x + y, mul_affine(x, y))
        v = floats(3)
        w.add("translate", a + v, translate(a, v))
        w.add("multiply_point3", a + v, multiply_point3(a, v))
        m3a, m3b = floats(9), floats(9)
        w.add("mul3", m3a + m3b, mul3(m3a, m3b))
        pos, q, s = floats(3), unit_quat(), floats(3, -3, 3)
        w.add("set_trs", pos + q + s, set_trs(pos, q, s))
        w.add("set_tr_inverse", pos + q, set_tr_inverse(pos, q))
    cases = [floats(16) for _ in range(30)] + [affine() for _ in range(20)]
    singular = floats(16)
    for c in range(4):
        singular[1 + 4 * c] = singular[0 + 4 * c]
    zero_corner = affine()
    zero_corner[0] = ZERO
    cases += [singular, zero_corner, [ZERO] * 16, [ONE if i % 5 == 0 else ZERO for i in range(16)]]
    small = [F(v) if i % 5 == 0 else ZERO for i, v in enumerate([1e-3] * 16)]
    cases.append(small)
    for m in cases:
        ok, inv = invert4(m)
        w.add("invert4", m, [ok] + inv)
    for m in [affine() for _ in range(30)] + [floats(16) for _ in range(10)]:
        ok, inv = invert_affine(m)
        w.add("invert_affine", m, [ok] + inv)
    for s in [1e-5, 1e-4, 3e-5, 7e-5]:
        m = [F(s) if i in (0, 5, 10) else (ONE if i == 15 else ZERO) for i in range(16)]
        ok, inv = invert_affine(m)
        w.add("invert_affine", m, [ok] + inv)
    for _ in range(20):
        l, b, n = floats(3, -10, 0)
        r, t, f = floats(3, 0.5, 10)
        w.add("set_ortho", [l, r, b, t, n, f], set_ortho(l, r, b, t, n, f))
        cot, n = floats(2, 0.1, 5)
        f = n + F(rng.uniform(1, 1000))
        w.add("set_perspective_cotan", [cot, n, f], set_perspective_cotan(cot, n, f))

    # Skinning: 18 members over a palette of four bones and three vertices.
    for slot, bones in enumerate([1, 2, 4]):
        for member, (channels, copied) in enumerate(SKIN_MEMBERS):
            for count in (1, 3):
                palette = [affine() for _ in range(4)]
                stride = 3 + (3 if channels != "positions" else 0) + copied + (4 if channels == "tangents" else 0)
                vertices = [floats(stride) for _ in range(count)]
                influences, out = [], []
                for v in vertices:
                    idx = list(rng.randint(0, 4, bones))
                    weights = [F(x) for x in rng.dirichlet(np.ones(bones))] if bones > 1 else []
                    influences.append(weights + idx if bones > 1 else idx)
                    b = blend(palette, idx, weights)
                    out += skin_vertex(b, v, channels, copied, bones == 1 and channels == "positions")
                flat_in = sum(palette, []) + sum(vertices, []) + sum(influences, [])
                w.add("skin", [slot * 6 + member, count] + flat_in, out)

    # Transform kernels: 18 table entries over a 64-byte interleaved vertex.
    for group in range(3):
        for copied in range(6):
            for count in (1, 3):
                m = affine()
                stride_floats = 16
                vertices = [floats(stride_floats) for _ in range(count)]
                out = []
                for v in vertices:
                    # Position at 0, normal at 3, copied floats at 6, tangent at 11.
                    out += transform_vertex(m, v, v[6:6 + copied], group, v[11:15])
                w.add("transform", [group * 6 + copied, count] + m + sum(vertices, []), out)

    # Colours, gradients and rectangles.
    for v in [F(-0.5), F(0.5), ONE, TWO, F(0.2), F(0.999), F(0.00196)] + floats(20, -0.2, 1.2):
        w.add("normalized_to_byte", [v], [normalized_to_byte(v)])
    for _ in range(40):
        ncolor, nalpha = rng.randint(0, 9), rng.randint(0, 9)
        keys = [list(rng.randint(0, 256, 4)) for _ in range(8)]
        ctimes = sorted(rng.randint(0, 65536, 8))
        atimes = sorted(rng.randint(0, 65536, 8))
        for t in floats(3, -0.2, 1.2) + [F(ctimes[min(ncolor, 7)]) / F(65535)]:
            packed = [k[0] | k[1] << 8 | k[2] << 16 | k[3] << 24 for k in keys]
            w.add("gradient", packed + list(ctimes) + list(atimes) + [ncolor, nalpha, t],
                  gradient_evaluate(keys, ctimes, atimes, ncolor, nalpha, t))
    for _ in range(20):
        a, b = floats(2, -5, 5) + floats(2, 0, 5), floats(2, -5, 5) + floats(2, 0, 5)
        w.add("rect_intersect", a + b, rect_intersect(a, b))

    # Random numbers.
    for seed in [0, 1, 2, 5, 42, 4920, 123456789, 0xFFFFFFFF, 0x80000000]:
        assert Xor128(seed).get() == xor128_reference(seed, 1)[0]
        r = Xor128(seed)
        state = [r.x, r.y, r.z, r.w]
        seq = [r.get() for _ in range(16)]
        assert seq == xor128_reference(seed, 16)
        w.add("rand_sequence", [seed], state + seq)
        r = Xor128(seed)
        w.add("rand_float", [seed], [unit_float(r.get()) for _ in range(8)])
        r = Xor128(seed)
        ranges = [(F(-3), F(7)), (F(5), F(5)), (ZERO, ONE), (ONE, ZERO)]
        w.add("rand_range", [seed], [ranged(r, a, b) for a, b in ranges])
        r = Xor128(seed)
        e = [F(1), F(2.5), F(0.25)]
        w.add("rand_cube", [seed], [ranged(r, -c, c) for c in e])
        r = Xor128(seed)
        int_ranges = [(0, 10), (-5, 5), (10, 0), (7, 7), (-2147483648, 2147483647), (2147483647, -2147483648)]
        w.add("rand_int", [seed], [ranged_int(r, lo, hi) for lo, hi in int_ranges])
    assert unit_float(0x7FFFFF) == ONE and unit_float(0x7FFFFE) < ONE

    # Polynomial curves: keys as (time, value, inSlope, outSlope).
    curves = []
    for _ in range(20):
        n = rng.randint(2, 4)
        times = [ZERO] + sorted(F(t) for t in rng.uniform(0.05, 0.95, n - 2)) + [ONE]
        curves.append([[times[i], F(rng.uniform(-3, 3)), s, s] for i, s in enumerate(floats(n))])
    curves += [
        [],
        [[F(0.3), F(3), ZERO, ZERO]],
        [[ZERO, ZERO, TWO, TWO], [ONE, TWO, TWO, TWO]],
        [[ZERO, ONE, ZERO, ZERO], [HALF, F(4), ONE, ONE], [ONE, ZERO, ZERO, ZERO]],
        [[ZERO, ONE, ZERO, INF], [ONE, F(5), ZERO, ZERO]],
        [[ZERO, ONE, ZERO, ZERO], [F(0.00005), F(2), INF, ZERO], [ONE, F(-1), ZERO, ZERO]],
        [[ZERO, ONE, ZERO, ZERO], [F(0.9), F(2), ZERO, ZERO]],
        [[F(5e-5), ONE, ZERO, ZERO], [F(0.99995), F(2), ZERO, ZERO]],
        [[ZERO, ONE, ZERO, ZERO], [F(0.2), F(2), ZERO, ZERO], [F(0.4), F(2), ZERO, ZERO], [ONE, F(2), ZERO, ZERO]],
        [[ZERO, ONE, F(-np.inf), F(-np.inf)], [ONE, F(5), ZERO, ZERO]],
    ]
    for keys in curves:
        scale = F(rng.uniform(0.5, 2))
        valid = polynomial_valid(keys)
        s0, s1, split = polynomial_build(keys, scale) if valid else ([ZERO] * 4, [ZERO] * 4, ZERO)
        if valid:
            check_against_scipy(keys, scale, s0, s1, split)
        evaluations = [polynomial_evaluate(s0, s1, split, t) for t in [ZERO, F(0.25), HALF, F(0.75), ONE]]
        w.add("polynomial", [len(keys), scale] + sum(keys, []), [valid] + s0 + s1 + [split] + evaluations)

    return "\n".join(w.lines) + "\n"


def main():
    text = generate()
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as f:
            if f.read() != text:
                print("%s differs from what generate_golden.py writes now; regenerate it" % sys.argv[2])
                return 1
        print("golden vectors are current (%d lines)" % text.count("\n"))
        return 0
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    with open(sys.argv[1], "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
