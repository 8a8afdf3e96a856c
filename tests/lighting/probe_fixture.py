"""Light-probe fixture: a Delaunay tetrahedralisation (qhull through scipy) of seeded random
probe positions, with query points inside the hull (their cell and barycentric weights as qhull
finds them) and outside it. Prints one record per line:
  P x y z              a probe position
  T i0 i1 i2 i3 n0 n1 n2 n3   a cell's probes and its neighbours (-1 across the hull)
  I x y z cell b0 b1 b2 b3    a query inside the hull
  O x y z                     a query outside the hull
"""
import sys

import numpy as np
from scipy.spatial import Delaunay

seed = int(sys.argv[1]) if len(sys.argv) > 1 else 7
rng = np.random.default_rng(seed)
points = rng.uniform(-5.0, 5.0, size=(14, 3))
tri = Delaunay(points)
for p in points:
    print("P %.9g %.9g %.9g" % tuple(p))
for s, n in zip(tri.simplices, tri.neighbors):
    print("T %d %d %d %d %d %d %d %d" % (tuple(s) + tuple(n)))
inside = 0
while inside < 40:
    q = rng.uniform(-5.0, 5.0, size=3)
    cell = int(tri.find_simplex(q))
    if cell < 0:
        continue
    t = tri.transform[cell]
    b = t[:3].dot(q - t[3])
    bary = list(b) + [1.0 - b.sum()]
    print("I %.9g %.9g %.9g %d %.9g %.9g %.9g %.9g" % (tuple(q) + (cell,) + tuple(bary)))
    inside += 1
outside = 0
while outside < 40:
    q = rng.uniform(-9.0, 9.0, size=3)
    if tri.find_simplex(q) >= 0:
        continue
    print("O %.9g %.9g %.9g" % tuple(q))
    outside += 1
