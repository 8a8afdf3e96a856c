#!/usr/bin/python3
# Writes levels.txt, the korva-mkdata description of the grid graph tests' levels, from a seed:
#   level 0 "GridShell": the texture rules' pictures as resources (tests add their own path
#     finder and fixtures): "grid/tint" of grid.png, made by
#     convert -size 4x4 xc:'rgb(201,0,255)' -depth 8 $PLAIN PNG24:grid.png
#     and "grid/ramp" of ramp.png, red from 255 down to 0 over 8 x 1 pixels, made by
#     convert -size 1x8 gradient:'rgb(255,0,0)-rgb(0,0,0)' -rotate -90 -depth 8 $PLAIN PNG24:ramp.png
#     with PLAIN='-define png:exclude-chunks=gAMA,cHRM,bKGD,tIME,tEXt,date': without a gamma chunk
#     the engine reads the bytes as they are (it corrects pictures that carry one)
#   "GridTerrain": a ground of 4 x 4 box tiles at three heights with one hole, a gentle and a
#     steep ramp of rotated boxes, and obstacles (boxes, spheres, capsules) on layer "Obstacles";
#   "GridField": a 128 x 128 ground with about 20 % of its cells under obstacle boxes.
# Obstacles are placed so that every cell centre lies clearly inside or outside the obstacle
# test's capsule (radius 0.3 at cell size 1), so that Bullet's margins cannot flip a cell.
# Usage: make_levels.py [seed] > levels.txt
import math, random, sys

PROBE_RADIUS = 0.3     # the tests' obstacle capsule: diameter 0.6 at cell size 1
CLEAR = 0.08           # smallest gap between a cell's capsule and an obstacle's surface


def terrain(rng, out):
    out.append('level')
    out.append('scene GridTerrain')
    heights = {}
    hole = (rng.randrange(1, 7), rng.randrange(1, 5))
    for i in range(8):
        for j in range(6):
            if (i, j) == hole:
                continue
            top = rng.choice([0.0, 0.0, 0.0, 0.3, 0.6]) if 2 <= i <= 5 and j <= 1 else 0.0
            heights[(i, j)] = top
            name = 'Tile %d %d' % (i, j)
            out.append('object "%s" %g %g %g' % (name, 4 * i + 2, top - 0.5, 4 * j + 2))
            out.append('collider "%s" box size=4,1,4' % name)
    # Ramps over the last row of tiles: rotated about x, rising toward +z.
    for name, x, angle in (('Gentle Ramp', 6.0, 20.0), ('Steep Ramp', 26.0, 40.0)):
        length = 5.0
        a = math.radians(angle)
        cy = math.sin(a) * length * 0.5 - 0.1 * math.cos(a) + 0.02
        out.append('object "%s" %g %g %g' % (name, x, cy, 21.0))
        out.append('rotate "%s" %g 0 0' % (name, -angle))
        out.append('collider "%s" box size=4,0.2,%g' % (name, length))
    # Obstacles on the flat tiles of rows 0-3, away from the hole and the ramps.
    taken = set()
    count = 0
    while count < 14:
        kind = rng.choice(['box', 'box', 'sphere', 'capsule'])
        cx = rng.randrange(1, 31)
        cz = rng.randrange(1, 15)
        if (cx // 4, cz // 4) == hole or heights.get((cx // 4, cz // 4), 1) != 0.0:
            continue
        name = 'Obstacle %d' % count
        if kind == 'box':
            w, d = rng.randrange(1, 4), rng.randrange(1, 3)
            cells = {(x, z) for x in range(cx, cx + w) for z in range(cz, cz + d)}
            if any(c in taken for c in cells) or cx + w > 31 or cz + d > 15:
                continue
            if any(heights.get((x // 4, z // 4), 1) != 0.0 for x, z in cells):
                continue
            taken |= cells
            out.append('object "%s" %g 1 %g' % (name, cx + w / 2.0, cz + d / 2.0))
            out.append('collider "%s" box size=%d,2,%d' % (name, w, d))
        else:
            radius = rng.choice([0.45, 0.7, 0.9])
            px = cx + rng.choice([0.0, 0.25, 0.5])
            pz = cz + rng.choice([0.0, 0.25, 0.5])
            if not clear_of_cells(px, pz, radius):
                continue
            near = {(x, z) for x in range(int(px) - 2, int(px) + 3) for z in range(int(pz) - 2, int(pz) + 3)}
            if any(c in taken for c in near):
                continue
            if any(heights.get((x // 4, z // 4), 1) != 0.0 for x, z in near):
                continue
            taken |= near
            if kind == 'sphere':
                out.append('object "%s" %g %g %g' % (name, px, radius, pz))
                out.append('collider "%s" sphere radius=%g' % (name, radius))
            else:
                out.append('object "%s" %g 1 %g' % (name, px, pz))
                out.append('collider "%s" capsule radius=%g height=2 direction=1' % (name, radius))
        out.append('set "%s" layer=Obstacles' % name)
        count += 1


# A round obstacle at (px, pz) is clear of every cell centre's capsule boundary.
def clear_of_cells(px, pz, radius):
    for x in range(int(px) - 3, int(px) + 4):
        for z in range(int(pz) - 3, int(pz) + 4):
            d = math.hypot(x + 0.5 - px, z + 0.5 - pz)
            if abs(d - (radius + PROBE_RADIUS)) < CLEAR:
                return False
    return True


def field(rng, out, size=128, share=0.2):
    out.append('level')
    out.append('scene GridField')
    out.append('object "Field Ground" %d -0.5 %d' % (size // 2, size // 2))
    out.append('collider "Field Ground" box size=%d,1,%d' % (size, size))
    covered = set()
    count = 0
    while len(covered) < share * size * size:
        w, d = rng.randrange(1, 5), rng.randrange(1, 5)
        x, z = rng.randrange(0, size - w + 1), rng.randrange(0, size - d + 1)
        name = 'Block %d' % count
        out.append('object "%s" %g 1 %g' % (name, x + w / 2.0, z + d / 2.0))
        out.append('collider "%s" box size=%d,2,%d' % (name, w, d))
        out.append('set "%s" layer=Obstacles' % name)
        covered |= {(a, b) for a in range(x, x + w) for b in range(z, z + d)}
        count += 1


def main():
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    rng = random.Random(seed)
    out = ['# Written by make_levels.py %d: the grid graph tests\' levels (do not edit by hand).' % seed,
           '# The primitive meshes and default material that scripts make shapes with.',
           'builtin-resources',
           'assembly Assembly-CSharp.dll',
           'assembly GameTests.PathSearch.dll',
           'assembly GameTests.GridGraphs.dll',
           'layer 8 Obstacles',
           'level',
           'scene GridShell',
           'texture "GridTint" grid.png',
           'resource "grid/tint" GridTint',
           'texture "GridRamp" ramp.png',
           'resource "grid/ramp" GridRamp']
    terrain(rng, out)
    field(rng, out)
    sys.stdout.write('\n'.join(out) + '\n')


main()
