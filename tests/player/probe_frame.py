"""Checks pixels of a PNG frame the player captured.

usage: probe_frame.py FRAME.png X,Y=R,G,B[~TOLERANCE] ... [X,Y!=R,G,B ...]

X and Y count from the picture's top-left corner. "=" asks for the colour within the tolerance
(default 2 per channel); "!=" asks for a colour farther than that from it. Prints every probe
and exits 1 when one fails.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    if depth != 8 or colour not in (2, 6):
        raise ValueError(path + ": only 8-bit RGB or RGBA pictures are read")
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    width, height, bpp, rows = read_png(argv[1])
    failed = False
    for probe in argv[2:]:
        negate = "!=" in probe
        where, want = probe.split("!=" if negate else "=")
        tolerance = 2
        if "~" in want:
            want, tol = want.split("~")
            tolerance = int(tol)
        x, y = (int(v) for v in where.split(","))
        expected = [int(v) for v in want.split(",")]
        got = list(rows[y][x * bpp:x * bpp + 3])
        close = all(abs(g - e) <= tolerance for g, e in zip(got, expected))
        ok = close != negate
        failed |= not ok
        print("%s (%d, %d): %s, %s %s" % ("ok  " if ok else "FAIL", x, y, got,
                                          "not" if negate else "want", expected))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
