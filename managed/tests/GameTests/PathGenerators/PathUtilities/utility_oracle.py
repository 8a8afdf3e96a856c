# Independent answers for the path utilities' tests, in Debian's Python: the first input line
# names the mode, the rest is its data.
#   huffman: one line of "symbol count" pairs; prints the optimal total of coded bits that a
#     Huffman code built with heapq gives.
#   clip: lines "x0 z0 x1 z1 ... | a b c" (a convex polygon and the half-plane a*x + b*z + c >= 0);
#     prints per line the area of the intersection and its vertices (shapely).
#   cover: lines "x0 y0 x1 y1 ... | t0 t1 t2 ..." (a polygon and triangle corner indices); prints
#     per line "area union overlap" (polygon area, area of the triangles' union, summed area of
#     pairwise overlaps) and whether the union lies inside the polygon.
#   export: a folder; writes generated meshes as PLY, converts them with `assimp export` to OBJ
#     there and prints the OBJ paths.
#   tinyobj: a path; prints "faces F" and then one line "x y z" per face vertex (faces in order,
#     untriangulated), read by tinyobjloader.
import heapq
import os
import subprocess
import sys


def huffman(lines):
    vals = list(map(int, lines[0].split()))
    counts = [vals[i + 1] for i in range(0, len(vals), 2) if vals[i + 1] > 0]
    if len(counts) <= 1:
        return [str(sum(counts))]
    heap = list(counts)
    heapq.heapify(heap)
    total = 0
    while len(heap) > 1:
        a = heapq.heappop(heap)
        b = heapq.heappop(heap)
        total += a + b
        heapq.heappush(heap, a + b)
    return [str(total)]


def clip(lines):
    from shapely.geometry import Polygon, box
    from shapely.geometry.polygon import orient
    out = []
    for line in lines:
        poly_part, plane_part = line.split('|')
        v = list(map(float, poly_part.split()))
        a, b, c = map(float, plane_part.split())
        poly = Polygon([(v[i], v[i + 1]) for i in range(0, len(v), 2)])
        # The half-plane as a large polygon: corners far outside the polygon's reach.
        big = 1e4
        norm = (a * a + b * b) ** 0.5
        nx, nz = a / norm, b / norm
        # A point on the line, the line's direction, and the inside direction.
        px, pz = -c * nx / norm, -c * nz / norm
        dx, dz = -nz, nx
        half = Polygon([(px + dx * big, pz + dz * big), (px - dx * big, pz - dz * big),
                        (px - dx * big + nx * big, pz - dz * big + nz * big),
                        (px + dx * big + nx * big, pz + dz * big + nz * big)])
        inter = poly.intersection(half)
        coords = []
        if not inter.is_empty and inter.geom_type == 'Polygon':
            coords = list(inter.exterior.coords)[:-1]
        out.append('%.9f %s' % (inter.area, ' '.join('%.9f %.9f' % p for p in coords)))
    return out


def cover(lines):
    from shapely.geometry import Polygon
    from shapely.ops import unary_union
    out = []
    for line in lines:
        poly_part, tri_part = line.split('|')
        v = list(map(float, poly_part.split()))
        pts = [(v[i], v[i + 1]) for i in range(0, len(v), 2)]
        idx = list(map(int, tri_part.split()))
        poly = Polygon(pts)
        tris = [Polygon([pts[idx[i]], pts[idx[i + 1]], pts[idx[i + 2]]]) for i in range(0, len(idx), 3)]
        union = unary_union(tris) if tris else Polygon()
        overlap = 0.0
        for i in range(len(tris)):
            for j in range(i + 1, len(tris)):
                if tris[i].bounds[0] <= tris[j].bounds[2] and tris[j].bounds[0] <= tris[i].bounds[2]:
                    overlap += tris[i].intersection(tris[j]).area
        inside = union.difference(poly.buffer(1e-6)).area < 1e-6
        out.append('%.9f %.9f %.9f %d' % (poly.area, union.area, overlap, 1 if inside else 0))
    return out


def write_ply(path, verts, faces, normals=None):
    with open(path, 'w') as f:
        f.write('ply\nformat ascii 1.0\nelement vertex %d\n' % len(verts))
        f.write('property float x\nproperty float y\nproperty float z\n')
        if normals:
            f.write('property float nx\nproperty float ny\nproperty float nz\n')
        f.write('element face %d\nproperty list uchar int vertex_indices\nend_header\n' % len(faces))
        for i, v in enumerate(verts):
            extra = ' %g %g %g' % normals[i] if normals else ''
            f.write('%g %g %g%s\n' % (v[0], v[1], v[2], extra))
        for face in faces:
            f.write('%d %s\n' % (len(face), ' '.join(map(str, face))))


def export(lines):
    folder = lines[0].strip()
    meshes = {}
    # A box of six quads with per-vertex normals.
    bv = [(x, y, z) for x in (0, 1.5) for y in (0, 2) for z in (0, 0.75)]
    meshes['box'] = (bv, [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)],
                     [tuple(c * 0.577 for c in (x and 1 or -1, y and 1 or -1, z and 1 or -1)) for x, y, z in bv])
    # A wavy grid of triangles.
    n = 12
    gv = [(x * 0.5, 0.1 * ((x * 7 + z * 3) % 5), z * 0.5) for z in range(n) for x in range(n)]
    gf = []
    for z in range(n - 1):
        for x in range(n - 1):
            a = z * n + x
            gf.append((a, a + 1, a + n + 1))
            gf.append((a, a + n + 1, a + n))
    meshes['grid'] = (gv, gf, None)
    # A fan of pentagons and hexagons.
    pv, pf = [], []
    for k in range(6):
        sides = 5 + k % 2
        base = len(pv)
        for s in range(sides):
            import math
            ang = 2 * math.pi * s / sides
            pv.append((k * 3 + math.cos(ang), 0.25 * k, math.sin(ang)))
        pf.append(tuple(range(base, base + sides)))
    meshes['polygons'] = (pv, pf, None)
    out = []
    for name, (v, f, nrm) in meshes.items():
        ply = os.path.join(folder, name + '.ply')
        obj = os.path.join(folder, name + '.obj')
        write_ply(ply, v, f, nrm)
        subprocess.run(['assimp', 'export', ply, obj], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        out.append(obj)
    return out


def tinyobj(lines):
    import tinyobjloader
    reader = tinyobjloader.ObjReader()
    config = tinyobjloader.ObjReaderConfig()
    config.triangulate = False
    if not reader.ParseFromFile(lines[0].strip(), config):
        raise SystemExit('tinyobjloader: ' + reader.Error())
    attrib = reader.GetAttrib()
    verts = attrib.vertices
    out = []
    faces = 0
    for shape in reader.GetShapes():
        faces += len(shape.mesh.num_face_vertices)
        for index in shape.mesh.indices:
            i = index.vertex_index
            out.append('%.6f %.6f %.6f' % (verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]))
    return ['faces %d' % faces] + out


def main():
    lines = sys.stdin.read().split('\n')
    mode = lines[0].strip()
    data = [l for l in lines[1:] if l.strip()]
    out = {'huffman': huffman, 'clip': clip, 'cover': cover, 'export': export, 'tinyobj': tinyobj}[mode](data)
    sys.stdout.write('\n'.join(out) + '\n')


main()
