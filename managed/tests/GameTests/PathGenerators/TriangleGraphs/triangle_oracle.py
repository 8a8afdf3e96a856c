# Independent answers for the triangle graph tests, in Debian's Python: the first input line
# names the mode, the rest is its data.
#   linecast: "T n" then n lines of walkable triangles "x0 z0 x1 z1 x2 z2", "S m" then m lines
#     of segments "x0 z0 x1 z1"; prints per segment "skip" (passing within 0.01, the graph's
#     integer unit, of a corner, or ending that close to an edge: there the rounded walk cannot
#     decide), "clear", or "blocked x z" with the first point
#     where the segment leaves the union of the triangles (shapely/GEOS).
#   struct: "V" and "T" lines of floats and ints, "N" and "I" lines of node corners and integer
#     vertices; prints the hex of the settings geometry and of the node block, written with
#     struct alone.
import struct
import sys

from shapely.geometry import LineString, Point, Polygon
from shapely.ops import unary_union

EPS = 1e-2


def linecast(lines):
    it = iter(lines)
    n = int(next(it).split()[1])
    tris = [list(map(float, next(it).split())) for _ in range(n)]
    m = int(next(it).split()[1])
    segs = [list(map(float, next(it).split())) for _ in range(m)]
    polys = [Polygon([(t[0], t[1]), (t[2], t[3]), (t[4], t[5])]) for t in tris]
    union = unary_union(polys)
    boundary = union.boundary
    corners = unary_union([Point(t[i], t[i + 1]) for t in tris for i in (0, 2, 4)])
    edges = unary_union([p.exterior for p in polys])
    out = []
    for s in segs:
        a, b = (s[0], s[1]), (s[2], s[3])
        seg = LineString([a, b])
        near = (seg.distance(corners) < EPS or Point(a).distance(edges) < EPS or Point(b).distance(edges) < EPS)
        if near:
            out.append('skip')
            continue
        if union.covers(seg):
            out.append('clear')
            continue
        outside = seg.difference(union)
        parts = getattr(outside, 'geoms', [outside])
        first = min(seg.project(Point(c)) for part in parts for c in part.coords)
        p = seg.interpolate(first)
        # a segment that only grazes the boundary within the tolerance decides nothing
        if outside.length < EPS or p.distance(boundary) > EPS:
            out.append('skip')
            continue
        out.append('blocked %r %r' % (p.x, p.y))
    print('\n'.join(out))


def blocks(lines):
    data = {}
    for line in lines:
        key, _, rest = line.partition(' ')
        data[key] = rest.split()
    settings = struct.pack('<ii', len(data['V']) // 3, len(data['T']))
    settings += b''.join(struct.pack('<f', float(v)) for v in data['V'])
    settings += b''.join(struct.pack('<i', int(t)) for t in data['T'])
    nodes = b''.join(struct.pack('<i', int(c)) for c in data['N'])
    nodes += struct.pack('<i', len(data['I']) // 3)
    nodes += b''.join(struct.pack('<i', int(c)) for c in data['I'])
    print(settings.hex())
    print(nodes.hex())


def main():
    lines = [l.strip() for l in sys.stdin.read().splitlines() if l.strip()]
    mode = lines[0]
    if mode == 'linecast':
        linecast(lines[1:])
    elif mode == 'struct':
        blocks(lines[1:])
    else:
        raise SystemExit('unknown mode ' + mode)


main()
