# The grid tests' independent answers, computed from the level description itself (not through
# the engine) and from the scanned walkability. Standard input: a mode line, then the mode's data.
#   geometry DESCRIPTION SCENE RADIUS SLOPE    then one "x z" world cell centre a line:
#       prints "height normal_y ground blocked ambiguous" per cell (ambiguous: a probe that
#       passes within the physics margin of an edge, where Bullet and exact geometry may differ)
#   links W H CLIMB EIGHT CUT                  then H lines of W "walkable:height" cells:
#       prints the eight link bits per cell (row by row), then the number of connected
#       components of walkable cells (networkx, undirected)
#   erode W H PASSES                           then H lines of W 0/1 walkability:
#       prints the walkability after that many erosion passes (straight links, no climb limit)
#   paths W H STRAIGHT DIAGONAL                then H lines of W "bits:penalty", then "s t" pairs:
#       prints the shortest cost from cell s to cell t over the link bits (-1 when unreachable)
#   heights section                            then the hex bytes of a grid's node data:
#   heights block GRAPH                        then the hex bytes of a whole graph data block,
#       whose anchor table locates graph GRAPH's node data: prints the height flag byte, then the
#       heights (1/100 units) separated by spaces
import math, shlex, struct, sys
import networkx as nx

STEP = [(0, -1), (1, 0), (0, 1), (-1, 0), (1, -1), (1, 1), (-1, 1), (-1, -1)]
MARGIN = 0.06


def euler(ex, ey, ez):
    # The engine's Euler rotation: z, then x, then y (R = Ry Rx Rz), angles in degrees.
    def rx(a):
        c, s = math.cos(a), math.sin(a)
        return [[1, 0, 0], [0, c, -s], [0, s, c]]
    def ry(a):
        c, s = math.cos(a), math.sin(a)
        return [[c, 0, s], [0, 1, 0], [-s, 0, c]]
    def rz(a):
        c, s = math.cos(a), math.sin(a)
        return [[c, -s, 0], [s, c, 0], [0, 0, 1]]
    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(ry(math.radians(ey)), mul(rx(math.radians(ex)), rz(math.radians(ez))))


def read_scene(path, scene):
    objects, order = {}, []
    current = None
    for line in open(path):
        t = shlex.split(line, comments=True)
        if not t:
            continue
        if t[0] == 'scene':
            current = t[1]
            continue
        if current != scene:
            continue
        if t[0] == 'object':
            objects[t[1]] = {'pos': list(map(float, t[2:5])), 'rot': euler(0, 0, 0), 'layer': 0}
            order.append(t[1])
        elif t[0] == 'rotate':
            objects[t[1]]['rot'] = euler(*map(float, t[2:5]))
        elif t[0] == 'set':
            for kv in t[2:]:
                if kv.startswith('layer='):
                    objects[t[1]]['layer'] = 8
        elif t[0] == 'collider':
            o = objects[t[1]]
            o['kind'] = t[2]
            for kv in t[3:]:
                k, v = kv.split('=')
                o[k] = list(map(float, v.split(','))) if ',' in v else float(v)
    return [objects[n] for n in order if 'kind' in objects[n]]


def ray_box(o, ox, oz, grow):
    # The downward ray from (ox, 100, oz) against the box grown by grow: (t, normal) or None.
    c, r = o['pos'], o['rot']
    e = [s * 0.5 + grow for s in o['size']]
    rel = [ox - c[0], 100.0 - c[1], oz - c[2]]
    lo = [sum(r[k][i] * rel[k] for k in range(3)) for i in range(3)]
    ld = [sum(r[k][i] * d for k, d in enumerate((0.0, -1.0, 0.0))) for i in range(3)]
    tmin, tmax, axis, sign = -1e30, 1e30, -1, 0
    for i in range(3):
        if abs(ld[i]) < 1e-12:
            if abs(lo[i]) > e[i]:
                return None
            continue
        t1, t2 = (-e[i] - lo[i]) / ld[i], (e[i] - lo[i]) / ld[i]
        s = -1 if t1 < t2 else 1
        if t1 > t2:
            t1, t2 = t2, t1
        if t1 > tmin:
            tmin, axis, sign = t1, i, s
        tmax = min(tmax, t2)
    if tmin > tmax or tmin < 0:
        return None
    n = [0.0, 0.0, 0.0]
    n[axis] = float(sign)
    world_n = [sum(r[i][k] * n[k] for k in range(3)) for i in range(3)]
    return tmin, world_n


def ground(boxes, x, z, grow):
    best = None
    for o in boxes:
        h = ray_box(o, x, z, grow)
        if h and (best is None or h[0] < best[0]):
            best = h
    return best


def blocked(obstacles, x, h, z, radius):
    # Distance of the obstacle to the capsule's axis from (x, h, z) to (x, h + 2, z).
    nearest = 1e30
    for o in obstacles:
        c = o['pos']
        if o['kind'] == 'box':
            e = [s * 0.5 for s in o['size']]
            dx = max(abs(x - c[0]) - e[0], 0.0)
            dz = max(abs(z - c[2]) - e[2], 0.0)
            dv = max(c[1] - e[1] - (h + 2.0), h - (c[1] + e[1]), 0.0)
            gap = math.sqrt(dx * dx + dz * dz + dv * dv) - radius
        else:
            half = 0.0 if o['kind'] == 'sphere' else max(o['height'] * 0.5 - o['radius'], 0.0)
            dh = math.hypot(x - c[0], z - c[2])
            dv = max(c[1] - half - (h + 2.0), h - (c[1] + half), 0.0)
            gap = math.hypot(dh, dv) - o['radius'] - radius
        nearest = min(nearest, gap)
    return nearest < 0, abs(nearest) < MARGIN


def geometry(args, lines):
    description, scene, radius = args[0], args[1], float(args[2])
    solids = read_scene(description, scene)
    boxes = [o for o in solids if o['layer'] == 0 and o['kind'] == 'box']
    obstacles = [o for o in solids if o['layer'] == 8]
    for line in lines:
        x, z = map(float, line.split())
        hit = ground(boxes, x, z, 0.0)
        ambiguous = (ground(boxes, x, z, MARGIN) is None) != (ground(boxes, x, z, -MARGIN) is None)
        if hit:
            grown = ground(boxes, x, z, -MARGIN)
            ambiguous |= grown is not None and abs((100.0 - grown[0]) - (100.0 - hit[0])) > MARGIN * 1.5
        h = 100.0 - hit[0] if hit else 0.0
        ny = hit[1][1] if hit else 0.0
        b, near = blocked(obstacles, x, h, z, radius)
        print('%.5f %.6f %d %d %d' % (h, ny, 1 if hit else 0, 1 if b else 0, 1 if (ambiguous or near) else 0))


def links(args, lines):
    w, h, climb, eight, cut = int(args[0]), int(args[1]), float(args[2]), args[3] == '1', args[4] == '1'
    cells = [[tuple(map(int, c.split(':'))) for c in lines[z].split()] for z in range(h)]
    def ok(ax, az, bx, bz):
        if not (0 <= bx < w and 0 <= bz < h):
            return False
        a, b = cells[az][ax], cells[bz][bx]
        if not a[0] or not b[0]:
            return False
        return climb == 0 or abs(a[1] - b[1]) <= climb * 100
    graph = nx.Graph()
    for z in range(h):
        row = []
        for x in range(w):
            if cells[z][x][0]:
                graph.add_node((x, z))
            bits = 0
            if cells[z][x][0]:
                straight = [ok(x, z, x + dx, z + dz) for dx, dz in STEP[:4]]
                for k in range(4):
                    if straight[k]:
                        bits |= 1 << k
                        graph.add_edge((x, z), (x + STEP[k][0], z + STEP[k][1]))
                if eight:
                    for k in range(4):
                        flank = straight[k] + straight[(k + 1) % 4]
                        dx, dz = STEP[k + 4]
                        if (flank >= 1 if cut else flank == 2) and ok(x, z, x + dx, z + dz):
                            bits |= 1 << (k + 4)
                            graph.add_edge((x, z), (x + dx, z + dz))
            row.append(str(bits))
        print(' '.join(row))
    print(nx.number_connected_components(graph))


def erode(args, lines):
    w, h, passes = int(args[0]), int(args[1]), int(args[2])
    walk = [[c == '1' for c in lines[z].split()] for z in range(h)]
    for _ in range(passes):
        g = nx.grid_2d_graph(w, h)
        inner = {n for n in g if walk[n[1]][n[0]] and
                 sum(1 for m in g[n] if walk[m[1]][m[0]]) == 4}
        walk = [[(x, z) in inner for x in range(w)] for z in range(h)]
    for z in range(h):
        print(' '.join('1' if c else '0' for c in walk[z]))


def paths(args, lines):
    w, h, straight, diagonal = map(int, args[:4])
    cells = [[tuple(map(int, c.split(':'))) for c in lines[z].split()] for z in range(h)]
    g = nx.DiGraph()
    for z in range(h):
        for x in range(w):
            bits = cells[z][x][0]
            for d in range(8):
                if bits >> d & 1:
                    nx_, nz = x + STEP[d][0], z + STEP[d][1]
                    cost = straight if d < 4 else diagonal
                    g.add_edge(z * w + x, nz * w + nx_, weight=cost + cells[nz][nx_][1])
    for line in lines[h:]:
        s, t = map(int, line.split())
        if s == t:
            print(0)
            continue
        try:
            print(nx.dijkstra_path_length(g, s, t) + cells[s // w][s % w][1])
        except (nx.NetworkXNoPath, nx.NodeNotFound):
            print(-1)


def read_string(d, p):
    n, shift = 0, 0
    while True:
        b = d[p]
        p += 1
        n |= (b & 0x7F) << shift
        shift += 7
        if not b & 0x80:
            break
    return d[p:p + n].decode('utf-8'), p + n


def heights(args, lines):
    d = bytes.fromhex(lines[0])
    if args[0] == 'block':
        table = struct.unpack_from('<i', d, 0)[0]
        count = struct.unpack_from('<i', d, table)[0]
        p, anchors = table + 4, {}
        for _ in range(count):
            name, p = read_string(d, p)
            anchors[name] = struct.unpack_from('<i', d, p)[0]
            p += 4
        d = d[anchors[args[1] + '_nodes:node_data']:anchors[args[1] + '_nodes:node_data_end']]
    flag = d[0]
    fmt, size = ('<i', 4) if flag else ('<h', 2)
    n = (len(d) - 1) // size
    if 1 + n * size != len(d):
        raise SystemExit('the node data is %d bytes, not a flag and whole heights' % len(d))
    print(flag)
    print(' '.join(str(struct.unpack_from(fmt, d, 1 + k * size)[0]) for k in range(n)))


def main():
    data = sys.stdin.read().split('\n')
    head = data[0].split()
    body = [l for l in data[1:] if l.strip()]
    {'geometry': geometry, 'links': links, 'erode': erode, 'paths': paths,
     'heights': heights}[head[0]](head[1:], body)


main()
