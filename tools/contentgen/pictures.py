"""The game's plain pictures: the solid-colour icons, the title cards and the map grids."""
import math
import os
import struct
import subprocess
import zlib

from .common import content_lines, fail


def write_png(path, size, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgba) * size for _ in range(size))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows)))
        f.write(chunk(b"IEND", b""))


def write_png_pixels(path, size, pixels):
    """A size x size RGBA picture from its rows of (r, g, b, a) pixels, top row first."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows)))
        f.write(chunk(b"IEND", b""))


# The marker shapes of the tactical map's icons, each a test of a point (x right, y up, both -1 to
# 1): a player tells the markers apart by shape as well as by colour.
def _ring(x, y):
    r = math.hypot(x, y)
    return 0.55 < r < 0.85 and min(abs(x), abs(y)) > 0.12  # four notches show it turning


def _house(x, y):
    return (abs(x) < 0.65 and -0.8 < y <= 0.1) or (0.1 < y < 0.85 and abs(x) < 0.85 * (0.85 - y) / 0.75)


def _flag(x, y):
    pole = abs(x + 0.6) < 0.1 and -0.9 < y < 0.9
    cloth = -0.5 < x < 0.85 and 0.05 < y < 0.85 and (x + 0.5) < 1.35 * (1 - abs(y - 0.45) / 0.4)
    return pole or cloth


ICON_SHAPES = {
    "square": lambda x, y: abs(x) < 0.8 and abs(y) < 0.8,
    "circle": lambda x, y: math.hypot(x, y) < 0.8,
    "ring": _ring,
    "diamond": lambda x, y: abs(x) + abs(y) < 0.85,
    "house": _house,
    "target": lambda x, y: math.hypot(x, y) < 0.3 or 0.5 < math.hypot(x, y) < 0.8,
    "flag": _flag,
    "triangle": lambda x, y: -0.7 < y < 0.8 and abs(x) < (0.8 - y) * 0.55,
}


def shaped_icon(size, rgba, shape):
    """The icon's rows: the shape in its colour, a dark rim round it, clear elsewhere."""
    inside = ICON_SHAPES[shape]

    def at(i, j):
        return inside((2 * i + 1) / size - 1, 1 - (2 * j + 1) / size)

    rim = max(1, size // 16)
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            if at(i, j):
                row.append(rgba)
            elif any(at(i + di, j + dj) for di in range(-rim, rim + 1) for dj in range(-rim, rim + 1)
                     if 0 <= i + di < size and 0 <= j + dj < size):
                row.append((20, 20, 20, 255))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def write_icons(table, out_dir):
    """Each line: name r g b (0-255) and, for a marker, its shape: a square texture of that opaque
    colour, or a 32 x 32 picture of the shape in the colour with a dark rim on a clear ground."""
    folder = os.path.join(out_dir, "icons")
    os.makedirs(folder, exist_ok=True)
    for number, line in content_lines(table, trailing_comments=True):
        parts = line.split()
        if (len(parts) not in (4, 5) or not all(p.isdigit() and int(p) < 256 for p in parts[1:4]) or
                (len(parts) == 5 and parts[4] not in ICON_SHAPES)):
            fail("%s:%d" % (table, number), "expected: name r g b [%s]" % "|".join(sorted(ICON_SHAPES)))
        colour = [int(p) for p in parts[1:4]] + [255]
        path = os.path.join(folder, parts[0] + ".png")
        if len(parts) == 5:
            write_png_pixels(path, 32, shaped_icon(32, tuple(colour), parts[4]))
        else:
            write_png(path, 8, colour)


CONVERT = "/usr/bin/convert"


CARD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def write_pictures(table, out_dir, folder="pictures", size="256x128", pointsize="36"):
    """Each line: name, background colour, caption: a card of the size with the caption in white
    on the colour, drawn by ImageMagick, as OUT_DIR/<folder>/<name>.png."""
    folder = os.path.join(out_dir, folder)
    os.makedirs(folder, exist_ok=True)
    for number, line in content_lines(table):  # colours may start with "#": no end-of-line comments
        parts = line.split(None, 2)
        if len(parts) != 3:
            fail("%s:%d" % (table, number), "expected: name colour caption")
        out = os.path.join(folder, parts[0] + ".png")
        status = subprocess.call([CONVERT, "-size", size, "xc:" + parts[1], "-font", CARD_FONT,
                                  "-fill", "white", "-pointsize", pointsize, "-gravity", "center",
                                  "-annotate", "+0+0", parts[2], "PNG24:" + out])
        if status != 0:
            fail("%s:%d" % (table, number), "ImageMagick could not draw " + parts[0])


def write_maps(table, out_dir, size=128, cell=16):
    """Each line: name, ground colour, caption: a grid of cells over the colour with the caption in
    its middle, drawn by ImageMagick, as OUT_DIR/maps/<name>.png."""
    folder = os.path.join(out_dir, "maps")
    os.makedirs(folder, exist_ok=True)
    grid = " ".join("line %d,0 %d,%d line 0,%d %d,%d" % (at, at, size - 1, at, size - 1, at)
                    for at in range(0, size, cell))
    for number, line in content_lines(table):
        parts = line.split(None, 2)
        if len(parts) != 3:
            fail("%s:%d" % (table, number), "expected: name colour caption")
        out = os.path.join(folder, parts[0] + ".png")
        status = subprocess.call([CONVERT, "-size", "%dx%d" % (size, size), "xc:" + parts[1],
                                  "-stroke", "#a0b0a0", "-draw", grid, "-stroke", "none",
                                  "-font", CARD_FONT, "-fill", "white", "-pointsize", "40",
                                  "-gravity", "center", "-annotate", "+0+0", parts[2], "PNG24:" + out])
        if status != 0:
            fail("%s:%d" % (table, number), "ImageMagick could not draw " + parts[0])
