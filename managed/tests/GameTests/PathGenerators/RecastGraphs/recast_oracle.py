# Independent answers for the recast graph tests, in Debian's Python (shapely and networkx). The
# input holds lines:
#   "R x0 z0 x1 z1" a rectangle of the expected walkable area, "H x0 z0 x1 z1" one cut out of it,
#   "A x0 z0 x1 z1" one added after the cuts,
#   "B w" the band allowed along borders, "T ax az bx bz cx cz" a triangle of the graph,
#   "N n" the node count, "L i j" a link between nodes i and j, and "Q ax az bx bz cx cz" a
#   triangle of Recast's mesh of the same scene.
# Prints one line: "union expected outside missing overlap components": the triangles' union
# area, the expected area, the union's area outside the expected area grown by the band, the
# expected area shrunk by the band that the union misses, the summed pairwise overlap of the
# triangles, and the number of connected components of the links (networkx); with Q lines, then
# "reference outside missing parts" of Recast's triangles: their union area, its outside and
# missing areas as above, and the number of separate pieces of that union.
import sys
import warnings

import networkx as nx
from shapely.geometry import Polygon, box
from shapely.ops import unary_union
from shapely.strtree import STRtree


def main():
    warnings.filterwarnings("ignore")
    keep, cut, add, tris, ref = [], [], [], [], []
    band = 0.5
    graph = nx.Graph()
    for line in sys.stdin.read().split('\n'):
        p = line.split()
        if not p:
            continue
        if p[0] == 'R':
            keep.append(box(*map(float, p[1:5])))
        elif p[0] == 'A':
            add.append(box(*map(float, p[1:5])))
        elif p[0] == 'H':
            cut.append(box(*map(float, p[1:5])))
        elif p[0] == 'B':
            band = float(p[1])
        elif p[0] == 'T':
            v = list(map(float, p[1:7]))
            tris.append(Polygon([(v[0], v[1]), (v[2], v[3]), (v[4], v[5])]))
        elif p[0] == 'Q':
            v = list(map(float, p[1:7]))
            ref.append(Polygon([(v[0], v[1]), (v[2], v[3]), (v[4], v[5])]))
        elif p[0] == 'N':
            graph.add_nodes_from(range(int(p[1])))
        elif p[0] == 'L':
            graph.add_edge(int(p[1]), int(p[2]))
    expected = unary_union(keep)
    if cut:
        expected = expected.difference(unary_union(cut))
    if add:
        expected = unary_union([expected] + add)
    union = unary_union(tris) if tris else Polygon()
    outside = union.difference(expected.buffer(band, join_style=2)).area
    missing = expected.buffer(-band, join_style=2).difference(union).area
    tree = STRtree(tris)
    index = {id(t): i for i, t in enumerate(tris)}
    overlap = 0.0
    for i, t in enumerate(tris):
        for other in tree.query(t):
            j = index.get(id(other), int(other) if not hasattr(other, 'area') else -1)
            if j > i:
                overlap += t.intersection(tris[j]).area
    components = nx.number_connected_components(graph) if graph.number_of_nodes() else 0
    line = '%.6f %.6f %.6f %.6f %.6f %d' % (union.area, expected.area, outside, missing, overlap, components)
    if ref:
        # Recast's polygons meet at shared edges; a hair of growth joins them into pieces.
        theirs = unary_union([t.buffer(1e-4, join_style=2) for t in ref])
        parts = len(theirs.geoms) if hasattr(theirs, 'geoms') else 1
        line += ' %.6f %.6f %.6f %d' % (
            theirs.area, theirs.difference(expected.buffer(band, join_style=2)).area,
            expected.buffer(-band, join_style=2).difference(theirs).area, parts)
    print(line)


main()
