"""The game's plain pictures: the solid-colour icons, the title cards and the map grids."""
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


def write_icons(table, out_dir):
    """Each line: name r g b (0-255), a square texture of that opaque colour."""
    folder = os.path.join(out_dir, "icons")
    os.makedirs(folder, exist_ok=True)
    for number, line in content_lines(table, trailing_comments=True):
        parts = line.split()
        if len(parts) != 4 or not all(p.isdigit() and int(p) < 256 for p in parts[1:]):
            fail("%s:%d" % (table, number), "expected: name r g b")
        write_png(os.path.join(folder, parts[0] + ".png"), 8, [int(p) for p in parts[1:]] + [255])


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
