# The mesh graph tests' independent answers, from the same arrays the graph was built from.
# Standard input: a mode line, then the mode's data.
#   links            "V T", V lines "x y z" (mesh vertices in world units), T lines "a b c":
#       rounds the vertices to integer units (x 100), merges equal ones, links the triangles
#       that share an edge (an edge hash) and prints per triangle "j:cost" of its neighbours in
#       increasing j, the cost the rounded distance of the rounded centres
#   nearest          "V T P", V lines of integer vertices, T lines "a b c" (corner indices,
#       clockwise), T lines of integer centres, P lines "px py pz ix iy iz" (the point in world
#       units and in integer units): the exhaustive pass in 64-bit integers, printing per point
#       "node kind distance cx cy cz" (the squared centre distance, or the height difference
#       inside; the closest point of the node's triangle in world units)
#   contains         "T P", T lines of three world corners "x z x z x z", P lines "x z": prints
#       per point and triangle shapely's contains and covers as two digits, triangles separated
#       by spaces
import sys
import numpy as np


def closest_on_triangle(p, a, b, c):
    # Ericson's closest point on a triangle, in 3D and double precision.
    ab, ac, ap = b - a, c - a, p - a
    d1, d2 = ab @ ap, ac @ ap
    if d1 <= 0 and d2 <= 0:
        return a
    bp = p - b
    d3, d4 = ab @ bp, ac @ bp
    if d3 >= 0 and d4 <= d3:
        return b
    vc = d1 * d4 - d3 * d2
    if vc <= 0 and d1 >= 0 and d3 <= 0:
        return a + ab * (d1 / (d1 - d3))
    cp = p - c
    d5, d6 = ab @ cp, ac @ cp
    if d6 >= 0 and d5 <= d6:
        return c
    vb = d5 * d2 - d1 * d6
    if vb <= 0 and d2 >= 0 and d6 <= 0:
        return a + ac * (d2 / (d2 - d6))
    va = d3 * d6 - d5 * d4
    if va <= 0 and d4 - d3 >= 0 and d5 - d6 >= 0:
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))
    denom = 1.0 / (va + vb + vc)
    return a + ab * (vb * denom) + ac * (vc * denom)


def links(lines):
    v, t = map(int, lines[0].split())
    raw = [tuple(int(round(float(c) * 100)) for c in l.split()) for l in lines[1:1 + v]]
    tris = [list(map(int, l.split())) for l in lines[1 + v:1 + v + t]]
    index, merged = {}, []
    for p in raw:
        if p not in index:
            index[p] = len(merged)
            merged.append(p)
    tris = [[index[raw[k]] for k in tri] for tri in tris]
    centre = [tuple(int(round(sum(merged[k][a] for k in tri) / 3.0)) for a in range(3)) for tri in tris]
    edges = {}
    for i, tri in enumerate(tris):
        for a, b in ((0, 1), (1, 2), (2, 0)):
            edges.setdefault(tuple(sorted((tri[a], tri[b]))), []).append(i)
    out = [set() for _ in tris]
    for owners in edges.values():
        for i in owners:
            for j in owners:
                if i != j:
                    out[i].add(j)
    for i in range(len(tris)):
        parts = []
        for j in sorted(out[i]):
            d = np.array(centre[i], dtype=np.int64) - np.array(centre[j], dtype=np.int64)
            parts.append('%d:%d' % (j, int(np.floor(np.sqrt(float(d @ d)) + 0.5))))
        print(' '.join(parts) if parts else '-')


def cross(a, b, c):
    return (b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2])


def nearest(lines):
    v, t, n = map(int, lines[0].split())
    verts = np.array([list(map(int, l.split())) for l in lines[1:1 + v]], dtype=np.int64)
    tris = [list(map(int, l.split())) for l in lines[1 + v:1 + v + t]]
    centres = np.array([list(map(int, l.split())) for l in lines[1 + v + t:1 + v + 2 * t]], dtype=np.int64)
    for l in lines[1 + v + 2 * t:1 + v + 2 * t + n]:
        f = l.split()
        world = np.array(list(map(float, f[:3])))
        p = np.array(list(map(int, f[3:])), dtype=np.int64)
        best, kind, value = -1, 8, None
        for i, (a, b, c) in enumerate(tris):
            A, B, C = verts[a], verts[b], verts[c]
            if cross(A, B, p) < 0 and cross(B, C, p) < 0 and cross(C, A, p) < 0:
                h = abs(int(centres[i][1] - p[1]))
                if kind == 8 or h < value:
                    best, kind, value = i, 1, h
        if kind == 8:
            d = ((centres - p).astype(np.float64) ** 2).sum(axis=1)
            best = int(np.argmin(d))
            value = float(d[best])
        a, b, c = (verts[k].astype(np.float64) * 0.01 for k in tris[best])
        q = closest_on_triangle(world, a, b, c)
        print('%d %d %r %r %r %r' % (best, kind, value, q[0], q[1], q[2]))


def contains(lines):
    from shapely.geometry import Point, Polygon
    t, n = map(int, lines[0].split())
    polys = []
    for l in lines[1:1 + t]:
        c = list(map(float, l.split()))
        polys.append(Polygon([(c[0], c[1]), (c[2], c[3]), (c[4], c[5])]))
    for l in lines[1 + t:1 + t + n]:
        x, z = map(float, l.split())
        pt = Point(x, z)
        print(' '.join('%d%d' % (poly.contains(pt), poly.covers(pt)) for poly in polys))


def main():
    data = sys.stdin.read().split('\n')
    mode = data[0].strip()
    body = [l for l in data[1:] if l.strip()]
    {'links': links, 'nearest': nearest, 'contains': contains}[mode](body)


main()
