"""The game's 2D art, drawn with Pillow and FreeType from a text list in the look of one style sheet.

  python3 tools/contentgen art STYLE ART OUT_DIR

STYLE holds "name value" lines (colours #rrggbb[aa], sizes in pixels, the fonts' files); ART holds
one picture a line, each written as OUT_DIR/<name>.png:

  button NAME W H [family] "Label"    four control states of a W x H button stacked in one
                                      picture, Normal at the top, then Over, Active, Disabled
                                      (the frame rectangles of BUTTON_STATES); family is
                                      plain (default), quiet or accent
  glyph-button NAME W H family glyph   a button's four states with an icon's glyph for a label
  tile NAME W H best                  a level tile's four states (as a button), with 0-3 marks of
                                      its best mission; its Disabled state carries the lock
  number NAME W H "text"              a tile's number on a transparent ground
  panel NAME W H                      a rounded panel with its rim
  bar NAME W H colour                 a flat bar of a colour (a style name or #rrggbb)
  icon NAME W H glyph ["caption"]     an icon: pause, map, command, support, specialists, plus,
                                      help, forward, coin, point, medic, airstrike, ammo, soldier,
                                      gear, training, unit, lock, star, check (with a caption under
                                      the glyph when given)
  pressed-icon NAME W H glyph [...]   the same icon held down
  glyph NAME W H glyph colour         an icon's glyph alone on a transparent ground, filling the
                                      picture whatever its shape (colour: a style name or #rrggbb)
  insignia NAME W H rank              a rank insignia, rank 0 (recruit) to 8
  banner NAME W H colour "Text"       a wide banner with its text
  backdrop NAME W H "Title"           a screen background with a title (empty: none)
  label NAME W H size "Text"          a text on a transparent ground (size: a style name or pixels)
  item NAME W H colour glyph "caption" a shop item: a glyph over a short caption on the item's
                                      colour (dark ink on light colours)
  face NAME W H index                 a soldier's face (skin tone, eyes, hair, helmet or cap by
                                      the index) where the head of an icon's soldier glyph is, on
                                      a transparent ground: drawn over the standing figure
  uniform NAME W H colour index       a camouflage pattern of the colour (its blotches placed by
                                      the index) where the body of the soldier glyph is

Text is drawn at the style's size and shrunk (to label-min-size at least) until it fits its picture.
"""
import math
import os
import re
import shlex
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

from .common import content_lines, fail

# The frame rectangles (x, y, width, height in UV units, y up) of the four stacked states.
STATE_NAMES = ("Normal", "Over", "Active", "Disabled")


def button_states(field="stateAnimations"):
    """The script-field values that give a push button the four stacked states of a button sheet."""
    parts = []
    for i, name in enumerate(STATE_NAMES):
        parts.append("%s[%d].name=%s" % (field, i, name))
        parts.append("%s[%d].frames[0].frameUV=0,%g,1,0.25" % (field, i, 0.75 - 0.25 * i))
    return " ".join(parts)


class ArtError(Exception):
    pass


def read_style(path):
    style = {}
    for number, line in content_lines(path, comment="# "):
        name, _, value = line.partition(" ")
        if not value:
            raise ArtError("%s:%d: expected: name value" % (path, number))
        style[name] = value.strip()
    return style


def colour(style, value):
    value = style.get(value, value)
    if not value.startswith("#") or len(value) not in (7, 9):
        raise ArtError("not a colour: " + value)
    rgba = [int(value[i:i + 2], 16) for i in range(1, len(value), 2)]
    return tuple(rgba + [255] * (4 - len(rgba)))


def number(style, name):
    return int(style[name])


def font(style, size, plain=False):
    return ImageFont.truetype(style["plain-font" if plain else "font"], size)


def fit_text(draw, style, text, width, height, size, plain=False):
    """The largest font of at most size pixels (never under label-min-size) whose text fits."""
    least = number(style, "label-min-size")
    while True:
        f = font(style, size, plain)
        left, top, right, bottom = draw.textbbox((0, 0), text, font=f)
        if (right - left <= width and bottom - top <= height) or size <= least:
            return f
        size -= 1


def centred_text(draw, style, box, text, fill, size, plain=False):
    x0, y0, x1, y1 = box
    f = fit_text(draw, style, text, x1 - x0, y1 - y0, size, plain)
    draw.text(((x0 + x1) / 2, (y0 + y1) / 2), text, font=f, fill=fill, anchor="mm")


def face(draw, style, box, fill, rim, radius, rim_width):
    draw.rounded_rectangle(box, radius=radius, fill=fill, outline=rim, width=rim_width)


FAMILIES = {
    "plain": ("button-normal", "button-over"),
    "quiet": ("quiet-normal", "quiet-over"),
    "accent": ("accent-normal", "accent-over"),
}


def draw_button(style, w, h, family, label, marks=None, locked_glyph=False, sign=None):
    image = Image.new("RGBA", (w, 4 * h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    normal, over = FAMILIES[family]
    radius = number(style, "button-radius")
    rim_width = number(style, "button-rim-width")
    looks = (
        (colour(style, normal), colour(style, "button-rim"), colour(style, "button-label")),
        (colour(style, over), colour(style, "button-rim"), colour(style, "button-label")),
        (colour(style, "button-active"), colour(style, "button-rim"), colour(style, "button-label-active")),
        (colour(style, "button-disabled"), colour(style, "button-rim-disabled"), colour(style, "button-label-disabled")),
    )
    for state, (fill, rim, ink) in enumerate(looks):
        top = state * h
        face(draw, style, (1, top + 1, w - 2, top + h - 2), fill, rim, radius, rim_width)
        text_box = (rim_width + 4, top + rim_width + 2, w - rim_width - 4, top + h - rim_width - 2)
        if marks is not None:
            text_box = (text_box[0], text_box[1], text_box[2], top + int(h * 0.68))
            draw_marks(draw, style, (0, top + int(h * 0.66), w, top + h - rim_width - 3), marks)
        if sign is not None:
            glyph(draw, style, sign, (w / 2 - h * 0.36, top + h * 0.14, w / 2 + h * 0.36, top + h * 0.86), ink)
        elif locked_glyph and state == 3:
            # In the top right corner: the level list draws the tile's number over its middle.
            glyph(draw, style, "lock", (w * 0.62, top + h * 0.04, w * 0.98, top + h * 0.40), colour(style, "lock"))
        elif label:
            centred_text(draw, style, text_box, label, ink, number(style, "label-size"))
    return image


def draw_marks(draw, style, box, best):
    """Three stars, the first `best` of them lit: the level's best mission."""
    x0, y0, x1, y1 = box
    size = min((x1 - x0) / 4.0, (y1 - y0))
    cy = (y0 + y1) / 2
    for i in range(3):
        cx = (x0 + x1) / 2 + (i - 1) * size * 1.15
        star(draw, cx, cy, size / 2, colour(style, "mark-best" if i < best else "mark-empty"))


def star(draw, cx, cy, r, fill):
    points = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.45
        points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    draw.polygon(points, fill=fill)


def chevron(draw, cx, cy, w, h, fill, width):
    draw.line([(cx - w / 2, cy + h / 2), (cx, cy - h / 2), (cx + w / 2, cy + h / 2)], fill=fill,
              width=width, joint="curve")


def glyph(draw, style, kind, box, fill):
    """A simple pictogram inside box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    s = min(w, h)
    line = max(2, int(s / 8))
    if kind == "pause":
        for dx in (-s * 0.18, s * 0.18):
            draw.rectangle((cx + dx - s * 0.1, cy - s * 0.35, cx + dx + s * 0.1, cy + s * 0.35), fill=fill)
    elif kind == "map":
        xs = [cx - s * 0.4, cx - s * 0.13, cx + s * 0.13, cx + s * 0.4]
        for i in range(3):
            dy = s * 0.06 if i % 2 else -s * 0.06
            draw.polygon([(xs[i], cy - s * 0.3 + dy), (xs[i + 1], cy - s * 0.3 - dy),
                          (xs[i + 1], cy + s * 0.3 - dy), (xs[i], cy + s * 0.3 + dy)],
                         outline=fill, width=line)
    elif kind == "command":
        chevron(draw, cx, cy - s * 0.08, s * 0.6, s * 0.3, fill, line)
        chevron(draw, cx, cy + s * 0.2, s * 0.6, s * 0.3, fill, line)
    elif kind in ("support", "plus", "medic"):
        t = s * 0.14
        draw.rectangle((cx - t, cy - s * 0.36, cx + t, cy + s * 0.36), fill=fill)
        draw.rectangle((cx - s * 0.36, cy - t, cx + s * 0.36, cy + t), fill=fill)
    elif kind == "specialists":
        star(draw, cx, cy, s * 0.4, fill)
    elif kind == "star":
        star(draw, cx, cy, s * 0.42, fill)
    elif kind == "help":
        f = font(style, int(s * 0.8))
        draw.text((cx, cy), "?", font=f, fill=fill, anchor="mm")
    elif kind == "forward":
        for dx in (-s * 0.2, s * 0.12):
            draw.polygon([(cx + dx - s * 0.15, cy - s * 0.3), (cx + dx + s * 0.2, cy),
                          (cx + dx - s * 0.15, cy + s * 0.3)], fill=fill)
    elif kind == "coin":  # a disc with a sunk ring inside its rim (a "$" at HUD size reads as a 5)
        r = s * 0.38
        draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=fill)
        ring = r * 0.68
        draw.ellipse((cx - ring, cy - ring, cx + ring, cy + ring), outline=shade(fill, 0.55), width=max(2, int(r / 5)))
    elif kind == "point":
        r = s * 0.38
        draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=fill)
        f = font(style, int(s * 0.5))
        draw.text((cx, cy), "P", font=f, fill=(40, 40, 40, 255), anchor="mm")
    elif kind == "airstrike":
        draw.polygon([(cx, cy - s * 0.4), (cx + s * 0.08, cy - s * 0.05), (cx + s * 0.4, cy + s * 0.1),
                      (cx + s * 0.08, cy + s * 0.08), (cx + s * 0.05, cy + s * 0.3), (cx + s * 0.16, cy + s * 0.4),
                      (cx - s * 0.16, cy + s * 0.4), (cx - s * 0.05, cy + s * 0.3), (cx - s * 0.08, cy + s * 0.08),
                      (cx - s * 0.4, cy + s * 0.1), (cx - s * 0.08, cy - s * 0.05)], fill=fill)
    elif kind == "ammo":
        for dx in (-s * 0.2, 0, s * 0.2):
            draw.rounded_rectangle((cx + dx - s * 0.07, cy - s * 0.3, cx + dx + s * 0.07, cy + s * 0.35),
                                   radius=s * 0.07, fill=fill)
    elif kind in ("soldier", "unit"):
        head, body = soldier_parts(box)
        draw.ellipse(head, fill=fill)
        draw.rounded_rectangle(body, radius=s * 0.12, fill=fill)
        if kind == "unit":
            star(draw, cx, cy + s * 0.18, s * 0.12, (40, 40, 40, 255))
    elif kind == "gear":
        r = s * 0.3
        for k in range(8):
            a = k * math.pi / 4
            draw.line([(cx, cy), (cx + r * 1.25 * math.cos(a), cy + r * 1.25 * math.sin(a))], fill=fill, width=line * 2)
        draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=fill)
        r2 = r * 0.4
        draw.ellipse((cx - r2, cy - r2, cx + r2, cy + r2), fill=(40, 40, 40, 255))
    elif kind == "training":
        for i in range(3):
            chevron(draw, cx, cy - s * 0.2 + i * s * 0.2, s * 0.6, s * 0.22, fill, line)
    elif kind == "lock":
        draw.arc((cx - s * 0.22, cy - s * 0.42, cx + s * 0.22, cy + s * 0.02), 180, 360, fill=fill, width=line)
        draw.line([(cx - s * 0.22, cy - s * 0.2), (cx - s * 0.22, cy - s * 0.05)], fill=fill, width=line)
        draw.line([(cx + s * 0.22, cy - s * 0.2), (cx + s * 0.22, cy - s * 0.05)], fill=fill, width=line)
        draw.rounded_rectangle((cx - s * 0.32, cy - s * 0.06, cx + s * 0.32, cy + s * 0.4), radius=s * 0.06, fill=fill)
    elif kind == "check":
        draw.line([(cx - s * 0.3, cy), (cx - s * 0.08, cy + s * 0.25), (cx + s * 0.32, cy - s * 0.28)],
                  fill=fill, width=line * 2, joint="curve")
    else:
        raise ArtError("no glyph " + kind)


def soldier_parts(box):
    """The soldier glyph's head (a circle's box) and body (a rectangle) inside box."""
    x0, y0, x1, y1 = box
    cx, cy, s = (x0 + x1) / 2, (y0 + y1) / 2, min(x1 - x0, y1 - y0)
    r = s * 0.16
    return ((cx - r, cy - s * 0.38, cx + r, cy - s * 0.38 + 2 * r),
            (cx - s * 0.28, cy - s * 0.02, cx + s * 0.28, cy + s * 0.4))


def icon_glyph_box(w, h):
    """Where an icon without a caption draws its glyph."""
    return (w * 0.12, h * 0.12, w * 0.88, h * 0.88)


def shade(rgba, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in rgba[:3]) + (rgba[3],)


def ink_on(rgba):
    """Dark ink on a light colour, white on a dark one."""
    light = 0.299 * rgba[0] + 0.587 * rgba[1] + 0.114 * rgba[2] > 150
    return (27, 27, 27, 255) if light else (255, 255, 255, 255)


def draw_item(style, w, h, fill, kind, caption):
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    back = colour(style, fill)
    ink = ink_on(back)
    draw.rounded_rectangle((1, 1, w - 2, h - 2), radius=min(w, h) // 8, fill=back, outline=shade(back, 0.6),
                           width=max(2, min(w, h) // 24))
    glyph(draw, style, kind, (w * 0.18, h * 0.06, w * 0.82, h * 0.56), ink)
    centred_text(draw, style, (4, h * 0.56, w - 4, h - 4), caption, ink, int(h * 0.4))
    return image


# Skin tones, hair colours and the headgear of the faces, chosen in turn by a face's index.
SKIN_TONES = ((241, 204, 170), (224, 172, 125), (198, 134, 88), (141, 85, 54), (92, 58, 38))
HAIR = ((35, 28, 22), (96, 62, 32), (190, 150, 80), (120, 40, 20), (60, 60, 60))
HELMET = (86, 98, 60)


def draw_face(style, w, h, index):
    """Face index (1-31): the tone, the hair and the eyes' colour step through their lists at
    different rates so that neighbouring faces differ; every third wears a cap, the rest helmets."""
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    (hx0, hy0, hx1, hy1), _ = soldier_parts(icon_glyph_box(w, h))
    cx, cy, r = (hx0 + hx1) / 2, (hy0 + hy1) / 2, (hx1 - hx0) / 2 * 1.2
    tone = SKIN_TONES[index % len(SKIN_TONES)] + (255,)
    hair = HAIR[(index // 2) % len(HAIR)] + (255,)
    line = max(1, int(r / 6))
    draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=tone, outline=shade(tone, 0.6), width=line)
    if index % 3 == 0:  # a cap: hair at the sides, a peak over the brow
        draw.pieslice((cx - r, cy - r, cx + r, cy + r), 180, 360, fill=hair)
        draw.chord((cx - r * 0.95, cy - r * 1.05, cx + r * 0.95, cy + r * 0.2), 180, 360, fill=HELMET + (255,))
        draw.rectangle((cx - r * 1.1, cy - r * 0.25, cx + r * 0.6, cy - r * 0.05), fill=shade(HELMET + (255,), 0.7))
    else:  # a helmet with its rim, hair showing under it
        draw.rectangle((cx - r * 0.95, cy - r * 0.3, cx - r * 0.7, cy + r * 0.2), fill=hair)
        draw.rectangle((cx + r * 0.7, cy - r * 0.3, cx + r * 0.95, cy + r * 0.2), fill=hair)
        draw.chord((cx - r * 1.15, cy - r * 1.25, cx + r * 1.15, cy + r * 0.15), 180, 360, fill=HELMET + (255,))
        draw.rectangle((cx - r * 1.2, cy - r * 0.6, cx + r * 1.2, cy - r * 0.4), fill=shade(HELMET + (255,), 0.7))
    eye = max(1.0, r * 0.11)
    eyes = ((40, 40, 40), (60, 90, 160), (70, 120, 60))[(index // 5) % 3] + (255,)
    for dx in (-r * 0.36, r * 0.36):
        draw.ellipse((cx + dx - eye * 1.3, cy + r * 0.02, cx + dx + eye * 1.3, cy + r * 0.02 + eye * 2.2),
                     fill=(250, 250, 250, 255))
        draw.ellipse((cx + dx - eye * 0.8, cy + r * 0.08, cx + dx + eye * 0.8, cy + r * 0.08 + eye * 1.6), fill=eyes)
    draw.line([(cx - r * 0.3, cy + r * 0.55), (cx + r * 0.3, cy + r * 0.55)], fill=shade(tone, 0.55), width=line)
    return image


def draw_uniform(style, w, h, fill, index):
    """A camouflage of the colour over the soldier glyph's body: the colour, with darker and lighter
    blotches placed by a small generator seeded with the index, and a belt."""
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    _, (bx0, by0, bx1, by1) = soldier_parts(icon_glyph_box(w, h))
    base = colour(style, fill)
    body = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    pattern = ImageDraw.Draw(body)
    pattern.rectangle((bx0, by0, bx1, by1), fill=base)
    seed = index * 2654435761 % 4294967296
    for k in range(14):
        seed = (seed * 1103515245 + 12345) % 2147483648
        x = bx0 + (seed % 1000) / 1000.0 * (bx1 - bx0)
        seed = (seed * 1103515245 + 12345) % 2147483648
        y = by0 + (seed % 1000) / 1000.0 * (by1 - by0)
        r = (bx1 - bx0) * (0.08 + (seed % 7) / 60.0)
        pattern.ellipse((x - r * 1.4, y - r, x + r * 1.4, y + r), fill=shade(base, 0.62 if k % 2 else 1.25))
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle((bx0, by0, bx1, by1), radius=(bx1 - bx0) * 0.2, fill=255)
    image.paste(body, (0, 0), mask)
    belt = by0 + (by1 - by0) * 0.55
    draw.rectangle((bx0 + 1, belt, bx1 - 1, belt + max(2, (by1 - by0) * 0.08)), fill=(50, 40, 30, 255))
    return image


def draw_icon(style, w, h, kind, caption, pressed=False):
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    back, ink = colour(style, "icon-back"), colour(style, "icon-fill")
    if pressed:
        back, ink = colour(style, "button-active"), colour(style, "button-label-active")
    draw.rounded_rectangle((1, 1, w - 2, h - 2), radius=min(w, h) // 6, fill=back,
                           outline=ink, width=max(2, min(w, h) // 24))
    if caption:
        glyph(draw, style, kind, (w * 0.15, h * 0.08, w * 0.85, h * 0.66), ink)
        centred_text(draw, style, (4, h * 0.66, w - 4, h - 4), caption, ink, max(12, h // 5))
    else:
        glyph(draw, style, kind, icon_glyph_box(w, h), ink)
    return image


def draw_insignia(style, w, h, rank):
    """Rank 0: a plain bar; 1-3: one to three chevrons; 4-6: chevrons under one to three rockers'
    worth of bars; 7-8: one or two stars."""
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((1, 1, w - 2, h - 2), radius=min(w, h) // 5, fill=colour(style, "insignia-back"),
                           outline=colour(style, "insignia-silver"), width=max(2, w // 20))
    gold, silver = colour(style, "insignia-gold"), colour(style, "insignia-silver")
    cx, s = w / 2, min(w, h)
    line = max(3, int(s / 10))
    if rank == 0:
        draw.rectangle((cx - s * 0.25, h / 2 - s * 0.05, cx + s * 0.25, h / 2 + s * 0.05), fill=silver)
    elif rank <= 3:
        for i in range(rank):
            chevron(draw, cx, h * 0.3 + i * s * 0.2, s * 0.6, s * 0.2, gold, line)
    elif rank <= 6:
        for i in range(3):
            chevron(draw, cx, h * 0.22 + i * s * 0.16, s * 0.6, s * 0.16, gold, line)
        for i in range(rank - 3):
            draw.rectangle((cx - s * 0.3, h * 0.66 + i * s * 0.1, cx + s * 0.3, h * 0.66 + i * s * 0.1 + line * 0.8), fill=silver)
    else:
        count = rank - 6
        for i in range(count):
            star(draw, cx + (i - (count - 1) / 2) * s * 0.42, h / 2, s * 0.22, gold)
    return image


def draw_panel(style, w, h):
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((1, 1, w - 2, h - 2), radius=number(style, "panel-radius"),
                           fill=colour(style, "panel-fill"), outline=colour(style, "panel-rim"), width=3)
    return image


def draw_banner(style, w, h, fill, text):
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    c = colour(style, fill)
    draw.polygon([(0, 0), (w, 0), (w - h * 0.3, h / 2), (w, h), (0, h), (h * 0.3, h / 2)], fill=c)
    draw.line([(h * 0.3, 4), (w - h * 0.3, 4)], fill=colour(style, "banner-text"), width=2)
    draw.line([(h * 0.3, h - 5), (w - h * 0.3, h - 5)], fill=colour(style, "banner-text"), width=2)
    centred_text(draw, style, (h * 0.4, 6, w - h * 0.4, h - 6), text, colour(style, "banner-text"),
                 number(style, "banner-size"))
    return image


def draw_backdrop(style, w, h, title):
    image = Image.new("RGBA", (w, h), colour(style, "backdrop-top"))
    draw = ImageDraw.Draw(image)
    top, bottom = colour(style, "backdrop-top"), colour(style, "backdrop-bottom")
    for y in range(h):
        t = y / max(1, h - 1)
        draw.line([(0, y), (w, y)], fill=tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,))
    grid = colour(style, "backdrop-line")
    for x in range(0, w, max(8, w // 16)):
        draw.line([(x, h * 0.55), (w / 2 + (x - w / 2) * 2.2, h)], fill=grid, width=1)
    for k in range(6):
        y = h * 0.55 + (h * 0.45) * (k / 6.0) ** 1.6
        draw.line([(0, y), (w, y)], fill=grid, width=1)
    if title:
        centred_text(draw, style, (w * 0.08, h * 0.1, w * 0.92, h * 0.42), title,
                     colour(style, "banner-text"), number(style, "title-size"))
    return image


def draw_label(style, w, h, size, text):
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    size = number(style, size) if size in style else int(size)
    centred_text(draw, style, (2, 2, w - 2, h - 2), text, colour(style, "banner-text"), size)
    return image


def draw_number(style, w, h, text):
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    f = fit_text(draw, style, text, w - 4, h - 4, number(style, "tile-number-size"))
    draw.text((w / 2, h / 2), text, font=f, fill=colour(style, "tile-number"), anchor="mm",
              stroke_width=2, stroke_fill=(0, 0, 0, 200))
    return image


def size_of(words, where):
    try:
        w, h = int(words[2]), int(words[3])
    except (IndexError, ValueError):
        raise ArtError(where + ": expected a width and a height")
    if not (1 <= w <= 2048 and 1 <= h <= 2048):
        raise ArtError(where + ": a size from 1 to 2048")
    return w, h


def draw_kind(style, words, where):
    kind = words[0]
    w, h = size_of(words, where)
    rest = words[4:]
    if kind == "button":
        family = rest[0] if len(rest) == 2 else "plain"
        if family not in FAMILIES or len(rest) not in (1, 2):
            raise ArtError(where + ': expected button NAME W H [plain|quiet|accent] "Label"')
        return draw_button(style, w, h, family, rest[-1])
    if kind == "glyph-button":
        if len(rest) != 2 or rest[0] not in FAMILIES:
            raise ArtError(where + ": expected glyph-button NAME W H plain|quiet|accent glyph")
        return draw_button(style, w, h, rest[0], "", sign=rest[1])
    if kind == "tile":
        best = int(rest[0])
        image = draw_button(style, w, h, "plain", "", marks=best, locked_glyph=True)
        return image
    if kind == "number":
        return draw_number(style, w, h, rest[0])
    if kind == "panel":
        return draw_panel(style, w, h)
    if kind == "bar":
        return Image.new("RGBA", (w, h), colour(style, rest[0]))
    if kind == "glyph":
        if len(rest) != 2:
            raise ArtError(where + ": expected glyph NAME W H glyph colour")
        image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        # The glyphs keep within about 0.7 of their box's smaller side: the box is widened so that
        # the glyph spans the picture's.
        side = 1.4 * (min(w, h) - 4)
        box = (w / 2 - side / 2, h / 2 - side / 2, w / 2 + side / 2, h / 2 + side / 2)
        glyph(ImageDraw.Draw(image), style, rest[0], box, colour(style, rest[1]))
        return image
    if kind in ("icon", "pressed-icon"):
        return draw_icon(style, w, h, rest[0], rest[1] if len(rest) > 1 else "", kind == "pressed-icon")
    if kind == "insignia":
        rank = int(rest[0])
        if not 0 <= rank <= 8:
            raise ArtError(where + ": a rank from 0 to 8")
        return draw_insignia(style, w, h, rank)
    if kind == "banner":
        return draw_banner(style, w, h, rest[0], rest[1])
    if kind == "backdrop":
        return draw_backdrop(style, w, h, rest[0] if rest else "")
    if kind == "label":
        return draw_label(style, w, h, rest[0], rest[1])
    if kind == "item":
        if len(rest) != 3:
            raise ArtError(where + ': expected item NAME W H colour glyph "caption"')
        return draw_item(style, w, h, rest[0], rest[1], rest[2])
    if kind in ("face", "uniform"):
        try:
            index = int(rest[-1])
        except (IndexError, ValueError):
            raise ArtError(where + ": expected the index last")
        if kind == "face":
            return draw_face(style, w, h, index)
        return draw_uniform(style, w, h, rest[0], index)
    raise ArtError(where + ": unknown kind " + kind)


def read_art(art_path):
    """The pictures of ART as (where, words), one a line."""
    seen = set()
    with open(art_path, encoding="utf-8") as f:
        for number_, line in enumerate(f, 1):
            where = "%s:%d" % (art_path, number_)
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            try:
                words = shlex.split(line)
            except ValueError as e:
                raise ArtError(where + ": " + str(e))
            if len(words) < 4:
                raise ArtError(where + ": expected kind NAME W H ...")
            if words[1] in seen:
                raise ArtError(where + ": " + words[1] + " twice")
            seen.add(words[1])
            yield where, words


# The kinds drawn as the four control states stacked in one picture.
STACKED_KINDS = ("button", "glyph-button", "tile")


def state_cells(art_path):
    """Each stacked picture of ART by name: its control states as (state, x, y, width, height),
    the state's rectangle in the picture in pixels, y from the top."""
    cells = {}
    for where, words in read_art(art_path):
        if words[0] in STACKED_KINDS:
            w, h = size_of(words, where)
            cells[words[1]] = [(state, 0, i * h, w, h) for i, state in enumerate(STATE_NAMES)]
    return cells


def draw_all(style_path, art_path, out_dir):
    style = read_style(style_path)
    os.makedirs(out_dir, exist_ok=True)
    for where, words in read_art(art_path):
        image = draw_kind(style, words, where)
        image.save(os.path.join(out_dir, words[1] + ".png"))


def write_art(source, out_dir):
    """The art of art.txt in the look of style.txt (draw_all) as OUT_DIR/art/<name>.png."""
    try:
        draw_all(os.path.join(source, "style.txt"), os.path.join(source, "art.txt"),
                        os.path.join(out_dir, "art"))
    except ArtError as e:
        fail(os.path.join(source, "art.txt"), str(e))


ATLAS_STATES = re.compile(r"@STATES:(\w+)@")


def write_art_atlas(source, out_dir, texts, atlasgen):
    """Packs the control states of the stacked art pictures the texts name (@STATES:<name>@)
    into OUT_DIR/art/atlas.png with korva-atlasgen; the push-button states of each picture's
    frames in the atlas, by "STATES:<name>"."""
    names = sorted({name for text in texts for name in ATLAS_STATES.findall(text)})
    if not names:
        return {}
    art = os.path.join(source, "art.txt")
    if not atlasgen:
        fail(art, "korva-atlasgen packs the art the scenes name: give it with --atlasgen PATH")
    cells = state_cells(art)
    folder = os.path.join(out_dir, "art")
    lines = ["# The control states of the screens' buttons (literals.py from art.txt).", "padding 4",
             "field stateAnimations"]
    for name in names:
        if name not in cells:
            fail(art, "@STATES:%s@ names no button, glyph-button or tile" % name)
        for state, x, y, w, h in cells[name]:
            lines.append("image %s.%s %s.png %d,%d,%d,%d" % (name, state, name, x, y, w, h))
    for name in names:
        lines.append("sprite " + name)
        lines += ["state %s frames=%s.%s" % (state, name, state) for state, *_ in cells[name]]
    description = os.path.join(folder, "atlas.txt")
    with open(description, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    fields = os.path.join(folder, "atlas-fields.txt")
    if subprocess.call([atlasgen, description, os.path.join(folder, "atlas.png"), fields]) != 0:
        fail(description, "korva-atlasgen could not pack the art")
    states = {}
    with open(fields, encoding="utf-8") as f:
        for line in f:
            name, _, values = line.strip().partition(" ")
            states["STATES:" + name] = values
    return states


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: python3 tools/contentgen art STYLE ART OUT_DIR\n")
        return 2
    try:
        draw_all(argv[1], argv[2], argv[3])
    except (ArtError, OSError, KeyError) as e:
        sys.stderr.write("artgen: %s\n" % e)
        return 1
    return 0
