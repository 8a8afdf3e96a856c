"""A mission's ground: its roads, ponds, rock patches and sandbag walls, laid out the same for the
same level every build, as scene lines and as the briefing map's picture."""
import math
import random

from .placement import mission_post, objective_spots


# The missions' ground: the map's area is x 0..400, z -400..0; the squad deploys at (60, -60), the
# extraction zone stands at (200, -60) and each mission's post a little east of the middle
# (mission_post). Each level lays out its own roads, ponds, rock patches and sandbag walls round
# them, shown on the ground as flat sheets and low models without bodies (the path grid and the
# shots ignore them) and painted, the same layout, as the briefing's map picture.
MAP_SIZE = 400


DEPLOY = (60, -60)


ZONE = (200, -60)


# Where the squad and the enemies move and fight (boxes x0, z0, x1, z1): from the deploy spot to
# the post along the road, round the post, its waves' points and the zone; no pond or rock patch
# is laid inside.
BATTLE_AREAS = ((50, -80, 125, -24), (108, -95, 215, -20))


# What the battle camera shows round the deploy spot at the start on a phone: one pond or rock
# patch at least is laid there, so every mission opens on its own ground.
START_VIEW = (22, -100, 98, -8)


# Where a frozen lake's middle lies (x0, z0, x1, z1): west of the battle area, in the first frame
# over the deployed squad on a phone and a tablet alike (their frames' lower edge crosses the
# ground at about z -80, and a tablet's left edge about x 20 at the lake's depth), and on the
# briefing map.
LAKE_VIEW = (36, -64, 40, -52)
LAKE_RADIUS = (10, 12)
# A lake under ice, as the map paints it: the pale blue of the ice sheet on the ground.
ICE_COLOUR = "0.78,0.88,0.95"


# How far the roads run on past the map's edge, over the fields round it.
BEYOND = 60


# The five stretches of the campaign (six levels each), by their ground: meadows, dry steppe,
# wetlands, stony hills, scorched badlands: the floor's picture and tint, ponds, rock patches.
REGIONS = [("MissionGrassFloor", "1,1,1,1", 2, 2), ("MissionDryFloor", "1,1,1,1", 1, 3),
           ("MissionGrassFloor", "0.62,0.8,0.76,1", 5, 1), ("MissionDryFloor", "0.85,0.85,0.82,1", 1, 5),
           ("MissionDryFloor", "1,0.86,0.76,1", 1, 3)]


ROAD_WIDTH, TRACK_WIDTH = 11, 7


# The missions named for their water: a river across the map from north to south between the
# deploy spot and the post, crossed where the road meets it by a timber bridge, or by a ford of
# gravel and stepping stones with the broken bridge upstream of it; and a lake under ice.
RIVERS = {3: "bridge", 8: "ford"}
RIVER_WIDTH = 14
# The crossing's width across the squad's way (z): the squad of three walks four units apart.
CROSSING_WIDTH = 16
FROZEN = (17,)


def polyline_distance(x, z, points):
    best = float("inf")
    for (ax, az), (bx, bz) in zip(points, points[1:]):
        dx, dz = bx - ax, bz - az
        length = dx * dx + dz * dz
        t = 0 if length == 0 else max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / length))
        best = min(best, ((ax + t * dx - x) ** 2 + (az + t * dz - z) ** 2) ** 0.5)
    return best


def rounded(points, passes=2):
    """The polyline with its bends rounded off (each pass cuts every corner at a quarter of its
    pieces), its ends kept."""
    for _ in range(passes):
        cut = [points[0]]
        for (ax, az), (bx, bz) in zip(points, points[1:]):
            cut += [(0.75 * ax + 0.25 * bx, 0.75 * az + 0.25 * bz), (0.25 * ax + 0.75 * bx, 0.25 * az + 0.75 * bz)]
        points = cut[:1] + cut[2:-1] + [points[-1]]
    return [(round(x, 1), round(z, 1)) for x, z in points]


def road_z(points, x):
    """Where the polyline first passes the line of the given x, going east: its z there."""
    for (ax, az), (bx, bz) in zip(points, points[1:]):
        if ax <= x <= bx and bx > ax:
            return az + (bz - az) * (x - ax) / (bx - ax)
    return None


def river_course(rng, road, crossing_x):
    """A river's course from the north edge to the south one: straight north and south through
    the road's crossing for a stretch either side of it (so that the crossing is square to the
    road's way east), wandering further off, and clear of the road but at the crossing.
    (points, crossing z)."""
    zc = road_z(road, crossing_x)
    course = None
    for _ in range(200):
        north = [(crossing_x + rng.randint(-25, 45), BEYOND), (crossing_x + rng.randint(-15, 30), -10)]
        south = [(crossing_x + rng.randint(-20, 30), zc - 80), (crossing_x + rng.randint(-40, 60), -220),
                 (crossing_x + rng.randint(-60, 80), -MAP_SIZE - BEYOND)]
        course = rounded(north + [(crossing_x, zc + 22), (crossing_x, zc + 8), (crossing_x, zc - 8),
                                  (crossing_x, zc - 22)] + south, passes=1)
        clear = all(abs(z - zc) < 16 or polyline_distance(x, z, course) > (RIVER_WIDTH + ROAD_WIDTH) / 2 + 4
                    for x, z in road if -MAP_SIZE < z < 0 and 0 < x < MAP_SIZE)
        if clear:
            break
    return course, zc


def ground_layout(level, objectives, counts):
    """A mission's layout: {"region", "roads": [(width, [(x, z)...])], "ponds": [(x, z, r)],
    "rocks": [(x, z, r)], "walls": [(x0, z0, x1, z1)], "marks": [(x, z, r, colour)], "rivers":
    [(width, [(x, z)...], (x, z, bridge|ford))], "frozen"}, the same for the same level every
    build."""
    rng = random.Random(7919 * level + 17)
    px, pz = mission_post(level)
    extraction = "ReachExtraction" in objectives
    region = REGIONS[(level - 1) // 6 % len(REGIONS)]
    # The main road: in from the west, the south or the north, past the deploy spot, on by the
    # post and through the zone (or past it) and out at the east or a side edge.
    entry = level % 3
    dz = rng.choice((-6, -3, 3, 6))
    if entry == 0:
        start = [(-BEYOND, -60 + rng.randint(-50, 50)), (25, -60 + dz * 2)]
    elif entry == 1:
        start = [(rng.randint(20, 90), -MAP_SIZE - BEYOND), (45 + rng.randint(-10, 10), -150), (55, -85)]
    else:
        start = [(rng.randint(10, 100), BEYOND), (40, -30 + rng.randint(-6, 6))]
    # The road passes the post on its south or north side, clear of its buildings.
    side = 1 if level % 4 < 2 else -1
    # The post stands within the rifles' reach north-east of the deploy spot, so the road bends to
    # its side straight from there instead of running on east through it.
    middle = [(DEPLOY[0] + 4, -60 + dz), (px - 16, pz + 12 * side + rng.randint(-2, 2)), (px - 10, pz + 24 * side)]
    if extraction:
        middle += [(ZONE[0] - 30, -60 + rng.randint(-8, 8)), ZONE]
    else:
        middle += [(ZONE[0] - 20, -60 + rng.randint(-25, 25))]
    exit_side = (level * 7) % 3
    if exit_side == 0:
        end = [(290, -60 + rng.randint(-40, 40)), (MAP_SIZE + BEYOND, -60 + rng.randint(-80, 80))]
    elif exit_side == 1:
        end = [(260, -120 - rng.randint(0, 40)), (300 + rng.randint(-30, 60), -MAP_SIZE - BEYOND)]
    else:
        end = [(250, -20 - rng.randint(0, 10)), (280 + rng.randint(-30, 60), BEYOND)]
    roads = [(ROAD_WIDTH, rounded(start + middle + end))]
    # A narrower track off the road, to the far north or south of the map.
    near = middle[1] if level % 2 else middle[2]
    fork = min(roads[0][1], key=lambda p: (p[0] - near[0]) ** 2 + (p[1] - near[1]) ** 2)
    north = rng.random() < 0.5
    far = (rng.randint(120, 340), BEYOND if north else -MAP_SIZE - BEYOND)
    bend = ((fork[0] + far[0]) / 2 + rng.randint(-30, 30), (fork[1] + far[1]) / 2)
    roads.append((TRACK_WIDTH, rounded([fork, bend, far])))
    # A river named in the mission's name, across the road between the deploy spot and the post:
    # the squad's way east crosses it there.
    rivers = []
    if level in RIVERS:
        # Midway between the deployed squad and the post's front, clear of both (the post stands
        # within the rifles' reach of the deploy spot).
        crossing_x = (DEPLOY[0] + px) // 2 + 2
        course, zc = river_course(rng, roads[0][1], crossing_x)
        rivers.append((RIVER_WIDTH, course, (crossing_x, round(zc, 1), RIVERS[level])))
    # Sandbag walls: a low line in front of the post where enemies hold it, a ring round the
    # deploy spot facing the waves, a line before the targets and the buildings.
    walls = []
    if counts.get("riflemen") or counts.get("second"):
        walls += [(px - 9, pz - 10, px - 9, pz - 2), (px - 6, pz + 4, px - 8, pz + 12)]
    if counts.get("wave"):
        cx, cz = DEPLOY
        for a0, a1 in ((-10, 25), (35, 75), (85, 120), (130, 165)):
            walls.append((cx + 17 * math.cos(math.radians(a0)), cz + 17 * math.sin(math.radians(a0)),
                          cx + 17 * math.cos(math.radians(a1)), cz + 17 * math.sin(math.radians(a1))))
    if counts.get("targets") or counts.get("marked") or counts.get("structures") or counts.get("third"):
        walls.append((px - 6, pz + 16, px - 6, pz + 6 + rng.randint(0, 3)))
        walls.append((px - 6, pz - 4 - rng.randint(0, 3), px - 6, pz - 14))
    # No wall stands on a road or in a river.
    walls = [w for w in walls if all(polyline_distance(w[0] + (w[2] - w[0]) * t / 8, w[1] + (w[3] - w[1]) * t / 8,
                                                       points) > width / 2 + 1.5
                                     for t in range(9) for width, points, *_ in roads + rivers)]
    # Ponds and rock patches where nothing moves: off the battle area and the roads.
    features = []

    def free(x, z, r):
        for ax, az, bx, bz in BATTLE_AREAS:
            if ax - r < x < bx + r and az - r < z < bz + r:
                return False
        if not (r + 6 < x < MAP_SIZE - r - 6 and -MAP_SIZE + r + 6 < z < -r - 6):
            return False
        if any(polyline_distance(x, z, points) < r + width / 2 + 4 for width, points, *_ in roads + rivers):
            return False
        return all(((x - fx) ** 2 + (z - fz) ** 2) ** 0.5 > r + fr + 6 for fx, fz, fr, _ in features)

    def place(kind, radius, box=(0, -MAP_SIZE, MAP_SIZE, 0)):
        for _ in range(400):
            r = rng.uniform(*radius)
            x, z = rng.uniform(box[0], box[2]), rng.uniform(box[1], box[3])
            if free(x, z, r):
                features.append((x, z, r, kind))
                return True
        return False

    _, _, ponds, rocks = region
    first = "pond" if ponds >= rocks else "rocks"
    if level in FROZEN:
        # A frozen lake is the first thing the camera shows, and a lake, not a pond.
        if first != "pond" or not place("pond", LAKE_RADIUS, LAKE_VIEW):
            raise ValueError("level %d: no room for its frozen lake in the first frame" % level)
    elif not place(first, (6, 10) if first == "pond" else (5, 8), START_VIEW):
        place("rocks", (3, 5), START_VIEW)
    for _ in range(ponds - (first == "pond")):
        place("pond", (8, 22))
    for _ in range(rocks - (first == "rocks")):
        place("rocks", (6, 14))
    # The map's marks: targets red, the marked ones orange, buildings grey, the zone green.
    marks = []
    for x, z, kind in objective_spots(level, counts):
        marks.append((x, z, 6, {"target": "0.85,0.2,0.15", "marked": "1,0.55,0.1",
                                "building": "0.6,0.6,0.62"}[kind]))
    if extraction:
        marks.append((ZONE[0], ZONE[1], 8, "0.3,0.95,0.4"))
    return {"region": region, "roads": roads, "walls": walls, "marks": marks, "rivers": rivers,
            "frozen": level in FROZEN,
            "ponds": [f[:3] for f in features if f[3] == "pond"],
            "rocks": [f[:3] for f in features if f[3] == "rocks"]}


def on_map(x, z):
    """A world point's place on the map's picture: u east, v north, 0..1."""
    return x / MAP_SIZE, (z + MAP_SIZE) / MAP_SIZE


def ground_looks(layout):
    """The looks of a mission's floor and of the ring round the map: the same floor in the same
    shade, so the map's edge shows no step across the field."""
    floor, tint = layout["region"][0], layout["region"][1]
    return ['material "Mission Ground Look" "Sample/Ground" _MainTex=%s _Color=%s' % (floor, tint),
            'material "Mission Surround Look" "Sample/Ground" _MainTex=%s _Color=%s' % (floor, tint)]


def block(name, parent, at, size, look, turn=None, mesh="Mission Block"):
    """A part of a built thing on the ground: a block (or drum) at its place under its parent."""
    lines = ['object "%s" %g %g %g parent "%s"' % ((name,) + at + (parent,)), 'scale "%s" %g %g %g' % ((name,) + size)]
    if turn:
        lines.append('rotate "%s" %g %g %g' % ((name,) + turn))
    return lines + ['meshrenderer "%s" "%s" "%s"' % (name, mesh, look)]


def bridge_lines(name, x, z, length, broken=False):
    """A timber bridge over a river running north and south, its deck of planks across the way
    east, a rail on posts along either side. A broken one has lost its middle: the west
    half stands, the east half's end has dropped into the water and its rails are gone."""
    half = CROSSING_WIDTH / 2
    lines = ['object "%s" %g 0 %g' % (name, x, z)]
    spans = [(-length / 4 - 1.5, length / 2 - 3, None)] + [(length / 4 + 1.5, length / 2 - 3, (0, 0, 9))] \
        if broken else [(0, length, None)]
    for k, (middle, span, turn) in enumerate(spans):
        part = "%s Span %d" % (name, k + 1)
        lines += ['object "%s" %g %g 0 parent "%s"' % (part, middle, -0.45 if turn else 0, name)]
        if turn:
            lines.append('rotate "%s" %g %g %g' % ((part,) + turn))
        # The deck draws over the water laid on the ground under it (a later queue than the
        # ground's sheets), its planks in its picture.
        lines += block(part + " Deck", part, (0, 0.12, 0), (span, 0.24, CROSSING_WIDTH), "Mission Deck Look")
        if turn:
            continue
        for r, rz in enumerate((-half + 0.3, half - 0.3)):
            lines += block("%s Rail %d" % (part, r + 1), part, (0, 1.3, rz), (span, 0.18, 0.22), "Mission Crate Look")
            for p in range(int(span / 4) + 1):
                lines += block("%s Post %d %d" % (part, r + 1, p + 1), part,
                               (-span / 2 + p * span / int(span / 4), 0.7, rz), (0.3, 1.3, 0.3),
                               "Mission Crate Band Look")
    return lines


def river_lines(index, width, points, crossing):
    """A river: its water between sandy banks as one strip over the floor and the roads (a road
    meets the river and goes on beyond it), and its crossing on the squad's way: a bridge the
    road runs onto, over the water, or a ford of gravel shallows between stepping stones, the
    water's strip broken off either side of it, with the broken bridge upstream."""
    name = "River %d" % index
    x, z, kind = crossing
    length = width + 8
    half = CROSSING_WIDTH / 2
    if kind == "bridge":
        pieces = [points]
    else:
        north = [p for p in points if p[1] > z + half]
        south = [p for p in points if p[1] < z - half]
        pieces = [north + [(x, z + half)], [(x, z - half)] + south]
    lines = []
    for k, piece in enumerate(pieces):
        strip = "%s Water %d" % (name, k + 1)
        lines += ['mesh "Mission %s" strip width=%g %s' % (strip, width + 5, ";".join("%g,%g" % p for p in piece)),
                  'object "%s" 0 0.06 0' % strip,
                  'meshrenderer "%s" "Mission %s" "Mission River Look"' % (strip, strip)]
    # Where the squad's way crosses the river, its extent along the way (x) and across it (z).
    lines += ['object "%s Crossing" %g 0 %g' % (name, x, z), 'scale "%s Crossing" %g 1 %g' % (name, length, CROSSING_WIDTH)]
    if kind == "bridge":
        return lines + bridge_lines("%s Bridge" % name, x, z, length)
    rng = random.Random(int(x * 31 + z))
    ford = "%s Ford" % name
    lines += ['mesh "Mission %s" strip width=%g %g,%g;%g,%g' % (ford, width + 5, x, z + half, x, z - half),
              'object "%s" 0 0.06 0' % ford,
              'meshrenderer "%s" "Mission %s" "Mission Ford Look"' % (ford, ford)]
    for k in range(10):
        stone = "%s Stone %d" % (ford, k + 1)
        side = 1 if k % 2 else -1
        lines += ['object "%s" %.2f 0.1 %.2f' % (stone, x - width / 2 + 1 + k * (width - 2) / 9,
                                                 z + side * (half - 0.5) + rng.uniform(-0.6, 0.6)),
                  'rotate "%s" 0 %d 0' % (stone, rng.randint(0, 359)),
                  'scale "%s" %.2f 0.35 %.2f' % (stone, rng.uniform(1, 1.6), rng.uniform(0.8, 1.3)),
                  'meshrenderer "%s" "Mission Boulder" "Mission Rock Look"' % stone]
    return lines + bridge_lines("%s Broken Bridge" % name, x, z + CROSSING_WIDTH + 8, length, broken=True)


def ground_lines(level, layout):
    """The scene lines of a mission's layout on the ground: roads as strips, ponds as sheets, rock
    patches of boulders and sandbag walls, none with a body."""
    rng = random.Random(104729 * level + 3)
    lines = []
    for i, (width, points) in enumerate(layout["roads"]):
        name = "Mission Road %d" % (i + 1)
        lines += ['mesh "%s" strip width=%g %s' % (name, width, ";".join("%g,%g" % p for p in points)),
                  'object "Road %d" 0 %g 0' % (i + 1, 0.04 + 0.01 * i),
                  'meshrenderer "Road %d" "%s" "Mission Road Look"' % (i + 1, name)]
    for i, (width, points, crossing) in enumerate(layout["rivers"]):
        lines += river_lines(i + 1, width, points, crossing)
    for i, (x, z, r) in enumerate(layout["ponds"]):
        name = "Pond %d" % (i + 1)
        look = "Mission Ice Look" if layout["frozen"] else "Mission Pond Look %d" % (1 + i % 2)
        lines += ['object "%s" %.1f 0.07 %.1f' % (name, x, z), 'rotate "%s" 0 %d 0' % (name, rng.randint(0, 359)),
                  'scale "%s" %.2f 1 %.2f' % (name, r / 5 * 1.08, r / 5 * 1.08),
                  'meshrenderer "%s" "Mission Ground Sheet" "%s"' % (name, look)]
    for i, (x, z, r) in enumerate(layout["rocks"]):
        name = "Rocks %d" % (i + 1)
        lines.append('object "%s" %.1f 0 %.1f' % (name, x, z))
        for k in range(max(3, int(r * 0.8))):
            # Boulders packed round the patch's middle, the big ones inside, flattened, turned.
            d = r * 0.75 * rng.random() ** 0.7
            a = rng.uniform(0, 6.2832)
            size = max(1.2, (r * 0.45) * (1 - d / r) + rng.uniform(0.5, 1.5))
            boulder = "%s Boulder %d" % (name, k + 1)
            lines += ['object "%s" %.2f %.2f %.2f parent "%s"' % (boulder, d * math.cos(a), size * 0.25,
                                                                 d * math.sin(a), name),
                      'rotate "%s" %d %d %d' % (boulder, rng.randint(-15, 15), rng.randint(0, 359),
                                                rng.randint(-15, 15)),
                      'scale "%s" %.2f %.2f %.2f' % (boulder, size * rng.uniform(1, 1.5), size * rng.uniform(0.55, 0.8),
                                                    size * rng.uniform(0.9, 1.3)),
                      'meshrenderer "%s" "Mission Boulder" "Mission Rock Look"' % boulder]
    for i, (x0, z0, x1, z1) in enumerate(layout["walls"]):
        name = "Sandbag Wall %d" % (i + 1)
        length = math.hypot(x1 - x0, z1 - z0)
        turn = -math.degrees(math.atan2(z1 - z0, x1 - x0))
        lines += ['object "%s" %.2f 0.6 %.2f' % (name, (x0 + x1) / 2, (z0 + z1) / 2),
                  'rotate "%s" 0 %.1f 0' % (name, turn),
                  'scale "%s" %.2f 1.2 1.5' % (name, length),
                  'meshrenderer "%s" "Mission Block" "Mission Sandbag Look"' % name]
        # The top row of bags, a little apart.
        bags = max(2, int(length / 1.6))
        for k in range(bags):
            bag = "%s Bag %d" % (name, k + 1)
            lines += ['object "%s" %.3f 0.62 0 parent "%s"' % (bag, (k + 0.5) / bags - 0.5, name),
                      'scale "%s" %.3f 0.4 0.8' % (bag, 0.9 / bags),
                      'meshrenderer "%s" "Mission Drum" "Mission Sandbag Look"' % bag]
    return lines


def briefing_map_line(level, layout, size=256):
    """The picture line of a mission's briefing map: the layout painted small in a map's plain
    colours (grass without its sand patches and stones, the roads light), its marks on it."""
    def uv(x, z):
        return "%.4f,%.4f" % on_map(x, z)
    roads = ";".join("%s,%s,%.4f" % (uv(*a), uv(*b), width / MAP_SIZE)
                     for width, points in layout["roads"] for a, b in zip(points, points[1:]))
    rocks = ";".join("%s,%.4f" % (uv(x, z), r / MAP_SIZE) for x, z, r in layout["rocks"])
    # A river as a chain of pools along its course, broken off where the road crosses it (the
    # road drawn on across its bridge or ford), a broken bridge as two lines with a gap.
    pools = [(x, z, r) for x, z, r in layout["ponds"]]
    lines = list(layout["walls"])
    for width, points, (cx, cz, kind) in layout["rivers"]:
        for (ax, az), (bx, bz) in zip(points, points[1:]):
            steps = max(1, int(math.hypot(bx - ax, bz - az) / (width * 0.4)))
            pools += [(ax + (bx - ax) * t / steps, az + (bz - az) * t / steps, width / 2) for t in range(steps)
                      if abs(az + (bz - az) * t / steps - cz) > ROAD_WIDTH / 2 + width / 2 * 1.2
                      or abs(ax + (bx - ax) * t / steps - cx) > width]
        if kind == "ford":
            bz = cz + CROSSING_WIDTH + 8
            lines += [(cx - width / 2 - 4, bz, cx - 3, bz), (cx + 3, bz, cx + width / 2 + 4, bz)]
    water = ";".join("%s,%.4f" % (uv(x, z), r / MAP_SIZE) for x, z, r in pools)
    walls = ";".join("%s,%s" % (uv(x0, z0), uv(x1, z1)) for x0, z0, x1, z1 in lines)
    marks = ";".join("%s,%.4f,%s" % (uv(x, z), r / MAP_SIZE, colour) for x, z, r, colour in layout["marks"])
    grass = {"MissionGrassFloor": "0.27,0.42,0.18", "MissionDryFloor": "0.42,0.42,0.22"}[layout["region"][0]]
    line = ('picture "BriefingMap%d" ground size=%d seed=%d stones=0 grass=%s sand=%s road=0.85,0.74,0.52 roads=%s'
            % (level, size, level, grass, grass, roads))
    if layout["frozen"]:
        line += " pool=" + ICE_COLOUR
    for key, value in (("water", water), ("rocks", rocks), ("walls", walls), ("marks", marks)):
        if value:
            line += " %s=%s" % (key, value)
    return line
