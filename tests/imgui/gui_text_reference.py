#!/usr/bin/python3
"""What a line of GUI text must look like on screen, composed with numpy from the font's atlas:
each glyph's texels placed at its pen, the pens summed from the font's advances (a glyph's rounded to
whole pixels) and pair kerning, blended white over black in text order; compared with the screen read
back from the device. The pens are cross-checked with hb-shape on the face the font was baked
from, at the same size: every pen, with and without kerning, within one pixel of HarfBuzz's.

Usage: gui_text_reference.py INPUT, INPUT holding lines of
  face PATH SIZE
  screen W H           then H lines of W red values, top row first
  atlas W H            then H lines of W alpha values, texture row 0 first
  text CODE...
  origin X Y           the anchor point of the text on screen (upper left)
  glyph CODE LEFT TOP WIDTH HEIGHT TEXEL_X TEXEL_Y ADVANCE   (one per character of the text)
  kern LEFT RIGHT OFFSET                                     (the font's pairs in the text)
Prints: the largest difference and where, the number of lit pixels, then the largest pen
difference to hb-shape without and with kerning.
"""
import json
import subprocess
import sys

import numpy

lines = open(sys.argv[1]).read().split("\n")
pos = 0


def take():
    global pos
    pos += 1
    return lines[pos - 1].split()


face, size = None, 0
glyphs, kerning = {}, {}
while pos < len(lines):
    fields = take()
    if not fields:
        continue
    key = fields[0]
    if key == "face":
        face, size = fields[1], int(fields[2])
    elif key in ("screen", "atlas"):
        w, h = int(fields[1]), int(fields[2])
        rows = [[int(v) for v in take()] for _ in range(h)]
        array = numpy.array(rows, dtype=numpy.float64).reshape(h, w)
        if key == "screen":
            screen = array
        else:
            atlas = array / 255.0
    elif key == "text":
        text = [int(v) for v in fields[1:]]
    elif key == "origin":
        ox, oy = int(fields[1]), int(fields[2])
    elif key == "glyph":
        code = int(fields[1])
        left, top, width, height, tx, ty, advance = (float(v) for v in fields[2:9])
        glyphs[code] = (left, top, int(width), int(height), int(tx), int(ty), advance)
    elif key == "kern":
        kerning[(int(fields[1]), int(fields[2]))] = float(fields[3])


def snap(v):
    return numpy.floor(v + 0.5)


def advance(code):
    # A glyph advances by whole pixels; a space by the font's own advance.
    return glyphs[code][6] if code == 32 else snap(glyphs[code][6])


# Pens from the font's own tables.
pens, x = [], 0.0
for i, code in enumerate(text):
    if i > 0 and code != 32:
        x += kerning.get((text[i - 1], code), 0.0)
    pens.append(x)
    x += advance(code)

# Composition: the glyph quad spans (pen + left, y - top) by (width, height), one texel per
# pixel; its top screen row samples the glyph's last atlas row (the atlas holds glyphs bottom
# row first). Kerning leaves pens between pixels: every pixel whose centre the quad covers takes
# the atlas bilinearly at that centre, as the font texture is filtered.
def bilinear(s, t):
    """The atlas at texel-space points (s, t): texel i covers [i, i + 1), edges clamped."""
    s, t = s - 0.5, t - 0.5
    i0, j0 = numpy.floor(s).astype(int), numpy.floor(t).astype(int)
    fs, ft = s - i0, t - j0
    h, w = atlas.shape

    def at(i, j):
        return atlas[numpy.clip(j, 0, h - 1), numpy.clip(i, 0, w - 1)]

    return ((1 - fs) * (1 - ft) * at(i0, j0) + fs * (1 - ft) * at(i0 + 1, j0)
            + (1 - fs) * ft * at(i0, j0 + 1) + fs * ft * at(i0 + 1, j0 + 1))


want = numpy.zeros_like(screen)
for code, pen in zip(text, pens):
    left, top, width, height, tx, ty, _ = glyphs[code]
    qx, qy = ox + pen + snap(left), oy - snap(top)
    cols = numpy.arange(int(numpy.ceil(qx - 0.5)), int(numpy.ceil(qx + width - 0.5)))
    rows = numpy.arange(int(qy), int(qy) + height)
    c, r = numpy.meshgrid(cols, rows)
    alpha = bilinear(tx + (c + 0.5 - qx), ty + height - (r + 0.5 - qy))
    want[r, c] = alpha * 255.0 + want[r, c] * (1.0 - alpha)
diff = numpy.abs(screen - want)
at = numpy.unravel_index(numpy.argmax(diff), diff.shape)
print("%d at %d,%d got %d want %d" % (diff.max(), at[1], at[0], screen[at], want[at]))
print(int((want > 127).sum()))


# HarfBuzz's pens on the same face and size.
def shaped_pens(kern):
    features = "-liga" + ("" if kern else ",-kern")
    out = subprocess.run(["hb-shape", face, "--font-size=%d" % size, "--no-glyph-names",
                          "--features=" + features, "--output-format=json",
                          "--unicodes=" + ",".join("U+%04X" % c for c in text)],
                         check=True, capture_output=True, text=True).stdout
    result, pen = [], 0
    for glyph in json.loads(out):
        result.append(pen)
        pen += glyph["ax"]
    return numpy.array(result, dtype=numpy.float64)


plain, x = [], 0.0
for code in text:
    plain.append(x)
    x += advance(code)
print("%g" % numpy.abs(shaped_pens(False) - numpy.array(plain)).max())
print("%g" % numpy.abs(shaped_pens(True) - numpy.array(pens)).max())
