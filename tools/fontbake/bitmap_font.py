#!/usr/bin/python3
# Writes the engine's baked font (the C++ source korva-fontbake makes from a TrueType face) as a
# bitmap font for the sprite toolkit's texts: a descriptor in the BMFont text form and its atlas
# as an RGBA PNG, white with the glyphs' coverage as alpha. Advances and kerning are rounded to
# whole texels, as the descriptor form stores them; the base is the face's ascender (the space
# glyph's top lies on it).
#
#     bitmap_font.py BakedFontData.inc OUT.fnt OUT.png [face name]
import re
import struct
import sys
import zlib

import numpy as np


def read_baked(path):
    text = open(path).read()
    number = lambda name: float(re.search(name + r'\s*=\s*([-0-9.]+)', text).group(1))
    size = int(number('kBakedFontSize'))
    line_spacing = number('kBakedLineSpacing')
    width = int(number('kBakedAtlasWidth'))
    height = int(number('kBakedAtlasHeight'))

    def table(name):
        body = re.search(name + r'\[\] = \{(.*?)\};', text, re.S).group(1)
        return body

    glyphs = [tuple(float(v.rstrip('f')) for v in row.split(','))
              for row in re.findall(r'\{([^{}]*)\}', table('kBakedGlyphs'))]
    advances = [float(v.rstrip('f')) for v in re.findall(r'[-0-9.]+f', table('kBakedAdvances'))]
    kerning = [tuple(float(v.rstrip('f')) for v in row.split(','))
               for row in re.findall(r'\{([^{}]*)\}', table('kBakedKerning'))]
    atlas = np.array([int(v) for v in re.findall(r'\d+', table('kBakedAtlas'))], dtype=np.uint8)
    atlas = atlas.reshape(height, width)  # row 0 is the atlas's bottom
    return size, line_spacing, width, height, glyphs, advances, kerning, atlas


def write_png(path, rgba):
    height, width = rgba.shape[:2]
    raw = b''.join(b'\x00' + rgba[y].tobytes() for y in range(height))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit('usage: bitmap_font.py BakedFontData.inc OUT.fnt OUT.png [face name]')
    size, line_spacing, width, height, glyphs, advances, kerning, atlas = read_baked(sys.argv[1])
    face = sys.argv[4] if len(sys.argv) == 5 else 'Baked'
    space = [g for g in glyphs if int(g[0]) == 32]
    ascender = -space[0][6] if space else size
    lines = ['info face="%s" size=%d bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
             'padding=0,0,0,0 spacing=1,1' % (face, size),
             'common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0' %
             (round(line_spacing), round(ascender), width, height),
             'page id=0 file="%s"' % sys.argv[3].split('/')[-1],
             'chars count=%d' % len(glyphs)]
    for (code, x, y, w, h, left, top), advance in zip(glyphs, advances):
        image_top = height - (int(y) + int(h))  # the descriptor counts rows from the image's top
        lines.append('char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15' %
                     (code, x, image_top, w, h, left, round(-top), round(advance)))
    pairs = [(int(a), int(b), round(amount)) for a, b, amount in kerning if round(amount) != 0]
    lines.append('kernings count=%d' % len(pairs))
    for a, b, amount in pairs:
        lines.append('kerning first=%d second=%d amount=%d' % (a, b, amount))
    with open(sys.argv[2], 'w') as f:
        f.write('\n'.join(lines) + '\n')
    rgba = np.full((height, width, 4), 255, dtype=np.uint8)
    rgba[:, :, 3] = atlas[::-1]
    write_png(sys.argv[3], rgba)


if __name__ == '__main__':
    main()
