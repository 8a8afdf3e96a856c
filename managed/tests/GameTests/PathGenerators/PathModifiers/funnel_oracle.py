# The shortest way through a corridor of triangles, in Debian's Python: per case a line
# "P k sx sz ex ez" and k lines of triangles "x0 z0 x1 z1 x2 z2" in path order. A visibility
# graph over the corridor's corners, the start and the end (networkx), with an edge wherever the
# segment stays inside the union of the triangles (shapely); prints "length L" and the corners
# "x z ..." of the shortest way, or "skip" for corridors whose triangles also touch out of
# order along an edge (there the union is wider than the corridor).
import sys

import networkx as nx
from shapely.geometry import LineString, Polygon
from shapely.ops import unary_union


def solve(start, end, tris):
    keys = [frozenset(((t[0], t[1]), (t[2], t[3]), (t[4], t[5]))) for t in tris]
    for i in range(len(keys)):
        for j in range(i + 2, len(keys)):
            if len(keys[i] & keys[j]) >= 2:
                return 'skip\n-'
    union = unary_union([Polygon([(t[0], t[1]), (t[2], t[3]), (t[4], t[5])]) for t in tris]).buffer(1e-7)
    points = [start, end] + sorted({c for k in keys for c in k})
    g = nx.Graph()
    for i in range(len(points)):
        for j in range(i + 1, len(points)):
            a, b = points[i], points[j]
            if union.covers(LineString([a, b])):
                g.add_edge(i, j, weight=((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2) ** 0.5)
    way = nx.dijkstra_path(g, 0, 1)
    length = nx.dijkstra_path_length(g, 0, 1)
    corners = ' '.join('%r %r' % points[i] for i in way[1:-1])
    return 'length %r\n%s' % (length, corners if corners else '-')


def main():
    lines = [l.split() for l in sys.stdin.read().splitlines() if l.strip()]
    i = 0
    out = []
    while i < len(lines):
        head = lines[i]
        k = int(head[1])
        start, end = (float(head[2]), float(head[3])), (float(head[4]), float(head[5]))
        tris = [list(map(float, l)) for l in lines[i + 1:i + 1 + k]]
        out.append(solve(start, end, tris))
        i += 1 + k
    print('\n'.join(out))


main()
