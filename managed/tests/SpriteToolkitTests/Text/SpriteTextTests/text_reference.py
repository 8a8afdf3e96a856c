#!/usr/bin/python3
# The picture a pixel-exact text should draw, composed with numpy from a bitmap font's atlas: the
# pen of every glyph is computed here from the descriptor (advances, offsets, kerning), its
# cut-out of the atlas blended over a black screen with its colour, as the 5-6-5 surface stores
# each result.
#
#     text_reference.py FONT.fnt ATLAS.png LAYOUT OUT.png WIDTH HEIGHT
#
# LAYOUT holds one line of text per shown line: "left top r g b a|r g b a|...<TAB>text", left and
# top the screen pixel (from the top left) of the line's top-left corner, one colour per
# character.
import struct
import sys
import zlib

import numpy as np

from bitmap_font import write_png  # copied beside this script with the fonts


def read_png(path):
    # our own atlases: 8-bit RGBA, every row unfiltered
    data = open(path, 'rb').read()
    at, idat, width, height = 8, b'', 0, 0
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height = struct.unpack('>II', body[:8])
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    rows = np.frombuffer(raw, dtype=np.uint8).reshape(height, 1 + 4 * width)
    assert (rows[:, 0] == 0).all()
    return rows[:, 1:].reshape(height, width, 4).astype(np.float64) / 255


def read_font(path):
    chars, kerning = {}, {}
    for line in open(path):
        parts = line.split()
        if not parts:
            continue
        values = dict(p.split('=', 1) for p in parts[1:] if '=' in p)
        if parts[0] == 'char':
            chars[int(values['id'])] = {k: int(values[k]) for k in
                                        ('x', 'y', 'width', 'height', 'xoffset', 'yoffset', 'xadvance')}
        elif parts[0] == 'kerning':
            kerning[(int(values['first']), int(values['second']))] = int(values['amount'])
    return chars, kerning


def quantize(values):
    # the surface keeps 5, 6 and 5 bits
    out = values.copy()
    for channel, bits in ((0, 5), (1, 6), (2, 5)):
        top = (1 << bits) - 1
        out[:, :, channel] = np.round(values[:, :, channel] * top) / top
    return out


def stored(values):
    out = np.zeros(values.shape[:2] + (4,), dtype=np.uint8)
    for channel, bits in ((0, 5), (1, 6), (2, 5)):
        q = np.round(values[:, :, channel] * ((1 << bits) - 1)).astype(np.int32)
        out[:, :, channel] = (q << (8 - bits)) | (q >> (2 * bits - 8))
    out[:, :, 3] = 255
    return out


def main():
    font_path, atlas_path, layout_path, out_path = sys.argv[1:5]
    width, height = int(sys.argv[5]), int(sys.argv[6])
    chars, kerning = read_font(font_path)
    atlas = read_png(atlas_path)
    screen = np.zeros((height, width, 3))
    for entry in open(layout_path, encoding='utf-8').read().split('\n'):
        if not entry:
            continue
        head, text = entry.split('\t', 1)
        fields = head.split(' ', 2)
        left, top = int(fields[0]), int(fields[1])
        colours = [tuple(float(v) for v in c.split()) for c in fields[2].split('|')] if len(fields) > 2 else []
        pen, previous = left, None
        for j, ch in enumerate(text):
            glyph = chars.get(ord(ch))
            if j > 0 and previous is not None:
                pen += previous['xadvance']
            if glyph is None:
                previous = None
                continue
            if j > 0:
                pen += kerning.get((ord(text[j - 1]), ord(ch)), 0)
            previous = glyph
            w, h = glyph['width'], glyph['height']
            if w == 0 or h == 0:
                continue
            x0, y0 = pen + glyph['xoffset'], top + glyph['yoffset']
            cut = atlas[glyph['y']:glyph['y'] + h, glyph['x']:glyph['x'] + w]
            r, g, b, a = colours[j]
            alpha = cut[:, :, 3:4] * a
            source = cut[:, :, :3] * np.array([r, g, b])
            region = screen[y0:y0 + h, x0:x0 + w]
            screen[y0:y0 + h, x0:x0 + w] = quantize(source * alpha + region * (1 - alpha))
    write_png(out_path, stored(screen))
    print('written')


if __name__ == '__main__':
    main()
