"""Writes the player-services theme archive the game ships.

usage: python3 tools/contentgen theme OUT.lantreltheme [ROOT]

The archive holds, under one root folder (ROOT, "korva" by default, always the first entry), the
skin descriptions of skins/ as they are (each checked to be a JSON object) and the pictures that
images.txt lists, each drawn at one and at two pixels a point (the path and its "@2x" variant).
Entries are sorted and dated 1 Jan 2020, so the same texts give the same bytes.
"""
import io
import json
import math
import os
import shlex
import zipfile

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
# The theme's texts: the skins and the pictures' list.
THEME = os.path.join(HERE, "..", "..", "content", "theme")
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# Shapes are drawn this many times larger and scaled down, which smooths their edges.
OVERSAMPLE = 4
DATE = (2020, 1, 1, 0, 0, 0)


def colour(text):
    """RRGGBB or RRGGBBAA as an RGBA tuple."""
    value = [int(text[i:i + 2], 16) for i in range(0, len(text), 2)]
    return tuple(value + [255] * (4 - len(value)))


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def lighter(c, amount):
    return mix(c, (255, 255, 255, c[3]), amount)


def darker(c, amount):
    return mix(c, (0, 0, 0, c[3]), amount)


class Canvas:
    """A picture of W x H points at SCALE pixels a point, drawn oversampled; coordinates and
    sizes given to its methods are points."""

    def __init__(self, w, h, scale):
        self.w, self.h, self.scale = w, h, scale
        # Screen-sized pictures are plain gradients and need no smoothing.
        self.k = scale * (OVERSAMPLE if w * h <= 320 * 340 else 1)
        self.image = Image.new("RGBA", (int(w * self.k), int(h * self.k)), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)

    def box(self, x0, y0, x1, y1):
        k = self.k
        return [x0 * k, y0 * k, x1 * k - 1, y1 * k - 1]

    def rounded(self, x0, y0, x1, y1, radius, fill, outline=None, width=1, square_bottom=False):
        """A rounded rectangle; SQUARE_BOTTOM keeps its lower corners square (drawn rounded
        past the lower edge and cut there)."""
        if not square_bottom:
            self.draw.rounded_rectangle(self.box(x0, y0, x1, y1), radius=radius * self.k,
                                        fill=fill, outline=outline, width=int(width * self.k))
            return
        k = self.k
        left, top = int(x0 * k), int(y0 * k)
        layer = Image.new("RGBA", (int(x1 * k) - left, int(y1 * k) - top), (0, 0, 0, 0))
        ImageDraw.Draw(layer).rounded_rectangle(
            [0, 0, layer.size[0] - 1, layer.size[1] - 1 + int(radius * k)], radius=radius * k,
            fill=fill, outline=outline, width=int(width * k))
        self.image.alpha_composite(layer, (left, top))

    def gradient(self, x0, y0, x1, y1, top, bottom):
        k = self.k
        for row in range(int(y0 * k), int(y1 * k)):
            t = (row - y0 * k) / max(1.0, (y1 - y0) * k - 1)
            self.draw.line([(x0 * k, row), (x1 * k - 1, row)], fill=mix(top, bottom, t))

    def polygon(self, points, fill):
        self.draw.polygon([(x * self.k, y * self.k) for x, y in points], fill=fill)

    def line(self, points, fill, width):
        self.draw.line([(x * self.k, y * self.k) for x, y in points], fill=fill,
                       width=int(width * self.k), joint="curve")

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1):
        self.draw.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                          width=int(width * self.k))

    def arc(self, x0, y0, x1, y1, start, end, fill, width):
        self.draw.arc(self.box(x0, y0, x1, y1), start, end, fill=fill, width=int(width * self.k))

    def text(self, label, cx, cy, size, fill, shadow=(0, 0, 0, 140), max_width=None):
        """LABEL centred on (cx, cy) in the bold face of SIZE points, made smaller until it fits
        MAX_WIDTH, over a one-point shadow."""
        if not label:
            return
        while True:
            font = ImageFont.truetype(BOLD, int(round(size * self.k)))
            left, top, right, bottom = self.draw.textbbox((0, 0), label, font=font)
            if max_width is None or right - left <= max_width * self.k or size <= 6:
                break
            size -= 0.5
        x = cx * self.k - (left + right) / 2
        y = cy * self.k - (top + bottom) / 2
        if shadow:
            self.draw.text((x, y + self.k), label, font=font, fill=shadow)
        self.draw.text((x, y), label, font=font, fill=fill)

    def png(self):
        out = self.image.resize((int(self.w * self.scale), int(self.h * self.scale)),
                                Image.LANCZOS)
        data = io.BytesIO()
        out.save(data, "PNG", optimize=True)
        return data.getvalue()


# The pictures' kinds: each draws onto a canvas of the line's size from the line's arguments.

def tab(c, fill, label):
    """A pull-tab handle: rounded at the top, a grip of three dots left of its label."""
    base = colour(fill)
    c.rounded(0, 0, c.w, c.h + 8, 9, fill=darker(base, 0.45), square_bottom=True)
    c.rounded(1, 1, c.w - 1, c.h + 8, 8, fill=base, square_bottom=True)
    c.gradient(3, 2, c.w - 3, c.h / 2, lighter(base, 0.35), base)
    for i in range(3):
        c.ellipse(9, 8 + i * 5, 13, 12 + i * 5, fill=(255, 255, 255, 200))
    c.text(label, c.w / 2 + 6, c.h / 2 + 1, 13, (255, 255, 255, 255), max_width=c.w - 24)


def back(c, fill, label):
    """A back button: an arrow-shaped left end and its label."""
    base = colour(fill)
    tip = c.h / 2
    outer = [(0, tip), (tip, 0), (c.w, 0), (c.w, c.h), (tip, c.h)]
    c.polygon(outer, darker(base, 0.4))
    inner = [(1.5, tip), (tip, 1.2), (c.w - 1.2, 1.2), (c.w - 1.2, c.h - 1.2), (tip, c.h - 1.2)]
    c.polygon(inner, base)
    c.gradient(tip, 1.5, c.w - 1.5, c.h / 2, lighter(base, 0.3), base)
    c.text(label, (c.w + tip / 2) / 2, c.h / 2, 12, (255, 255, 255, 255), max_width=c.w - tip)


def panel(c, strip, border, fill, edge):
    """The pull tab's panel: clear where the handles stand (the first STRIP points), then a
    rounded panel with a lit rim round the page."""
    top = float(strip)
    c.rounded(0, top, c.w, c.h, 10, fill=colour(fill), outline=colour(edge), width=2,
              square_bottom=True)
    c.gradient(2, top + 2, c.w - 2, top + float(border), lighter(colour(fill), 0.25),
               colour(fill))


def vgradient(c, top, bottom, rule):
    """A bar or row: a vertical gradient with a one-point rule along its lower edge."""
    c.gradient(0, 0, c.w, c.h, colour(top), colour(bottom))
    c.gradient(0, c.h - 1, c.w, c.h, colour(rule), colour(rule))
    c.gradient(0, 0, c.w, 1, lighter(colour(top), 0.15), lighter(colour(top), 0.15))


def placeholder(c, fill, label):
    """What a row shows until its picture is in: a panel with a frame of dashes."""
    base = colour(fill)
    c.rounded(0, 0, c.w, c.h, 4, fill=base)
    dash = lighter(base, 0.3)
    x = 3
    while x < c.w - 3:
        c.line([(x, 2), (min(x + 6, c.w - 3), 2)], dash, 1)
        c.line([(x, c.h - 2), (min(x + 6, c.w - 3), c.h - 2)], dash, 1)
        x += 10
    c.text(label, c.w / 2, c.h / 2, 12, lighter(base, 0.55), shadow=None, max_width=c.w - 8)


def button(c, fill, label):
    base = colour(fill)
    c.rounded(0, 0, c.w, c.h, 7, fill=darker(base, 0.4))
    c.rounded(1, 1, c.w - 1, c.h - 1, 6, fill=base)
    c.gradient(3, 2, c.w - 3, c.h / 2, lighter(base, 0.3), base)
    c.text(label, c.w / 2, c.h / 2, 12, (255, 255, 255, 255), max_width=c.w - 8)


def switch(c, fill, on):
    base = colour(fill)
    c.rounded(0, 0, c.w, c.h, c.h / 2, fill=base, outline=darker(base, 0.3), width=1)
    knob = c.w - c.h + 2 if on == "1" else 2
    c.ellipse(knob, 2, knob + c.h - 4, c.h - 2, fill=(250, 250, 250, 255),
              outline=(0, 0, 0, 80), width=1)
    c.text("ON" if on == "1" else "OFF", (c.w - c.h) / 2 + (0 if on == "1" else c.h - 2) + 2,
           c.h / 2, 10, (255, 255, 255, 255), shadow=None)


def field(c, fill, edge):
    c.rounded(0, 0, c.w, c.h, 5, fill=colour(fill), outline=colour(edge), width=1)


def chevron(c, fill, direction):
    points = [(2, 2), (c.w - 3, c.h / 2), (2, c.h - 2)]
    if direction == "left":
        points = [(c.w - x, y) for x, y in points]
    c.line(points, colour(fill), 2.5)


def draw_icon(c, name, cx, cy, r, fill):
    if name == "home":
        c.polygon([(cx - r, cy), (cx, cy - r), (cx + r, cy)], fill)
        c.rounded(cx - r * 0.7, cy - 1, cx + r * 0.7, cy + r * 0.8, 1, fill=fill)
    elif name == "gift":
        c.rounded(cx - r, cy - r * 0.4, cx + r, cy + r * 0.9, 2, fill=fill)
        c.rounded(cx - r * 1.1, cy - r * 0.75, cx + r * 1.1, cy - r * 0.3, 1, fill=fill)
        c.line([(cx, cy - r * 0.8), (cx, cy + r * 0.9)], (0, 0, 0, 120), 2)
    elif name == "trophy":
        c.rounded(cx - r * 0.8, cy - r, cx + r * 0.8, cy + r * 0.1, r * 0.6, fill=fill)
        c.rounded(cx - r * 0.15, cy, cx + r * 0.15, cy + r * 0.6, 0, fill=fill)
        c.rounded(cx - r * 0.6, cy + r * 0.6, cx + r * 0.6, cy + r * 0.9, 1, fill=fill)
    elif name == "person":
        c.ellipse(cx - r * 0.45, cy - r, cx + r * 0.45, cy - r * 0.1, fill=fill)
        c.rounded(cx - r * 0.85, cy, cx + r * 0.85, cy + r, r * 0.5, fill=fill,
                  square_bottom=True)
    elif name == "star":
        points = []
        for i in range(10):
            a = -math.pi / 2 + i * math.pi / 5
            rr = r if i % 2 == 0 else r * 0.45
            points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        c.polygon(points, fill)


def navtab(c, fill, icon, label):
    """A tab of a full-screen bar: an icon over its label."""
    base = colour(fill)
    r = min(c.w, c.h) * 0.22
    cy = c.h * 0.38 if c.h < 80 else c.h * 0.4
    draw_icon(c, icon, c.w / 2, cy, r, base)
    c.text(label, c.w / 2, c.h - min(9, c.h * 0.18) - (0 if c.h < 80 else 8), 10, base,
           max_width=c.w - 6)


def badge(c, fill):
    base = colour(fill)
    c.rounded(1, 1, c.w - 1, c.h - 1, (c.h - 2) / 2, fill=base, outline=(255, 255, 255, 255),
              width=1.5)


def spinner(c, fill):
    base = colour(fill)
    for i in range(12):
        a = i * math.pi / 6
        alpha = int(60 + 195 * i / 11)
        r0, r1 = c.w * 0.22, c.w * 0.45
        cx, cy = c.w / 2, c.h / 2
        c.line([(cx + r0 * math.cos(a), cy + r0 * math.sin(a)),
                (cx + r1 * math.cos(a), cy + r1 * math.sin(a))], base[:3] + (alpha,), 3)


def dialog(c, fill, edge):
    base, rim = colour(fill), colour(edge)
    c.rounded(0, 0, c.w, c.h, 12, fill=rim)
    c.rounded(2, 2, c.w - 2, c.h - 2, 10, fill=base)
    c.gradient(4, 3, c.w - 4, min(40, c.h / 2), lighter(base, 0.2), base)


def splash(c, fill, label, visible=None):
    """A splash screen or banner: a star over its label, both inside the first VISIBLE points
    (the whole height by default) where a bar covers the rest."""
    base = colour(fill)
    h = float(visible) if visible else c.h
    c.gradient(0, 0, c.w, c.h, lighter(base, 0.2), darker(base, 0.5))
    r = min(c.w, h) * 0.16
    draw_icon(c, "star", c.w / 2, h * 0.4, r, (240, 160, 48, 255))
    c.text(label, c.w / 2, h * 0.4 + r * 1.8, max(10, min(c.w, h) * 0.09), (255, 255, 255, 255),
           max_width=c.w - 8)


def welcome(c, fill, edge, title, body):
    """The splash dialog, whose element carries no text: its star, title and lines ("|" between
    them) are the picture's own."""
    dialog(c, fill, edge)
    draw_icon(c, "star", c.w / 2, 56, 26, colour(edge))
    c.text(title, c.w / 2, 104, 17, (255, 255, 255, 255), max_width=c.w - 24)
    for i, line in enumerate(body.split("|")):
        c.text(line, c.w / 2, 136 + i * 20, 12, (224, 230, 240, 255), max_width=c.w - 24)


def dot(c, fill):
    c.ellipse(1, 1, c.w - 1, c.h - 1, fill=colour(fill), outline=(0, 0, 0, 120), width=1)


def icon(c, fill, name):
    c.rounded(0, 0, c.w, c.h, 6, fill=(40, 52, 80, 255))
    draw_icon(c, name, c.w / 2, c.h / 2 + 1, c.w * 0.32, colour(fill))


KINDS = {f.__name__: f for f in (tab, back, panel, vgradient, placeholder, button, switch, field,
                                 chevron, navtab, badge, spinner, dialog, welcome, splash, dot,
                                 icon)}


def pictures(listing):
    """The entries (path, bytes) of the pictures the listing's lines describe."""
    for number, line in enumerate(listing.splitlines(), 1):
        words = shlex.split(line, comments=True)
        if not words:
            continue
        path, kind, w, h, args = words[0], words[1], float(words[2]), float(words[3]), words[4:]
        if kind not in KINDS:
            raise SystemExit("images.txt:%d: unknown kind %s" % (number, kind))
        stem, ext = os.path.splitext(path)
        for scale, name in ((1, path), (2, stem + "@2x" + ext)):
            canvas = Canvas(w, h, scale)
            KINDS[kind](canvas, *args)
            yield name, canvas.png()


def skins(folder):
    for top, _, files in os.walk(folder):
        for name in files:
            if not name.endswith(".ctd"):
                continue
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                data = f.read()
            try:
                parsed = json.loads(data)
            except ValueError as error:
                raise SystemExit("%s: %s" % (path, error))
            if not isinstance(parsed, dict):
                raise SystemExit("%s: a skin description is a JSON object" % path)
            yield os.path.relpath(path, folder).replace(os.sep, "/"), data


def main(argv):
    if len(argv) not in (2, 3):
        raise SystemExit(__doc__)
    out = argv[1]
    root = argv[2] if len(argv) == 3 else "korva"
    with open(os.path.join(THEME, "images.txt")) as f:
        entries = dict(pictures(f.read()))
    entries.update(skins(os.path.join(THEME, "skins")))
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    temporary = out + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as archive:
        folder = zipfile.ZipInfo(root + "/", DATE)
        folder.external_attr = 0o40755 << 16
        archive.writestr(folder, b"")
        for name in sorted(entries):
            info = zipfile.ZipInfo(root + "/" + name, DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o100644 << 16
            archive.writestr(info, entries[name])
    os.replace(temporary, out)
