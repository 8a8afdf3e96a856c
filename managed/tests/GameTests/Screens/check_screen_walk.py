#!/usr/bin/python3
"""Reads a screen walk (walk.txt and its frames, ScreenWalk.cs) and fails on what a player would
see wrong: a control whose rectangle looks the same with it hidden (nothing of it is drawn), that
lies partly off the screen or over another control that takes taps (a control under a modal
pop-up's panel may be hidden by it, and takes no part), a text less than 10 pixels high, a text running past the screen or
past the panel it sits on or so near the screen's edge that it looks cut off, a modal pop-up's panel
lying partly off the screen, an immediate-mode GUI text larger than the control it was drawn in (so
cut off or spilling over it), a pixel of the missing-shader magenta, a material drawing the
checker texture or none.

  check_screen_walk.py WALK.txt
"""
import sys

import numpy
from PIL import Image

MAGENTA = (255, 0, 255)
# A control is drawn when this share of its rectangle's pixels changes with it hidden.
DRAWN_SHARE = 0.05
# The smallest readable text: a line of characters this many pixels high (a phone's 480 x 320
# points at scale 1 is the smallest screen walked).
SMALLEST_TEXT = 10
# A control with less than this share of its rectangle on the screen is parked there, not shown.
PARKED_SHARE = 0.25
# A control or a line of text less than this many pixels high or wide is scaled away (a hidden
# menu shrinks to nothing), not shown.
COLLAPSED = 4
SLACK = 1.5  # pixels a rectangle may pass an edge by (rounding of the projection)
# A text nearer than this many pixels to the screen's edge looks cut off by it (a tablet's
# briefing ran its objectives to 4 pixels from the right edge).
TEXT_MARGIN = 6


def pixels(path, turn=0):
    """A frame's pixels as the screen has them: a frame of a device's glass that shows the screen
    a quarter turned (1 clockwise, -1 the other way) is turned back."""
    image = numpy.asarray(Image.open(path).convert("RGB"), dtype=numpy.int16)
    return numpy.rot90(image, k=turn) if turn else image


def overlap(a, b):
    """The width and height two rectangles (x0, y0, x1, y1) share, 0 where they do not meet."""
    return (max(0.0, min(a[2], b[2]) - max(a[0], b[0])), max(0.0, min(a[3], b[3]) - max(a[1], b[1])))


def overlapping(controls):
    """The pairs of shown controls of one screen that lie over each other by more than the slack,
    leaving out a control nested in another (a list's entries, a button's parts)."""
    pairs = []
    for i, (name, rect, owners) in enumerate(controls):
        for other, theirs, _ in controls[i + 1:]:
            if other in owners or other == name:
                continue
            w, h = overlap(rect, theirs)
            if w > SLACK and h > SLACK:
                pairs.append((name, other, w, h))
    return pairs


def on_screen_share(x0, y0, x1, y1, width, height):
    """The share of a rectangle's area that lies on the screen."""
    area = max(0.0, x1 - x0) * max(0.0, y1 - y0)
    if area == 0:
        return 0.0
    inside = max(0.0, min(x1, width) - max(x0, 0)) * max(0.0, min(y1, height) - max(y0, 0))
    return inside / area


def region(image, x0, y0, x1, y1):
    """The pixels of a rectangle given from the bottom left, clipped to the image."""
    h, w = image.shape[:2]
    left, right = max(0, int(x0)), min(w, int(round(x1)))
    top, bottom = max(0, h - int(round(y1))), min(h, h - int(y0))
    return image[top:bottom, left:right]


def check(walk):
    faults = []
    screen = None
    base = None
    width = height = turn = 0
    controls = []  # the shown controls of the screen: name, rectangle, the controls nested with it
    rows = []  # the table: screen, controls, controls off the screen, pairs over each other

    def end_screen():
        if screen is None:
            return
        pairs = overlapping(controls)
        for name, other, w, h in pairs:
            faults.append("%s: the controls %s and %s lie over each other (%g x %g pixels)" % (screen, name, other, w, h))
        off = sum(1 for _, r, _ in controls
                  if r[0] < -SLACK or r[1] < -SLACK or r[2] > width + SLACK or r[3] > height + SLACK)
        rows.append((screen, width, height, turn, len(controls), off, len(pairs)))

    with open(walk, encoding="utf-8") as f:
        for line in f:
            kind, _, rest = line.rstrip("\n").partition(" ")
            if kind == "screen":
                end_screen()
                controls = []
                screen, w, h, t, path = rest.split(" ", 4)
                width, height, turn = int(w), int(h), int(t)
                base = pixels(path, turn)
                if base.shape[:2] != (height, width):
                    faults.append("%s: the frame is %d x %d, the screen %d x %d (glass turn %d)"
                                  % (screen, base.shape[1], base.shape[0], width, height, turn))
                    continue
                magenta = numpy.all(base == MAGENTA, axis=2)
                if magenta.any():
                    ys, xs = numpy.nonzero(magenta)
                    faults.append("%s: %d pixels of missing-shader magenta (first at %d, %d from the top left)"
                                  % (screen, int(magenta.sum()), xs[0], ys[0]))
            elif kind == "material":
                renderer, material, texture = rest.split("|")
                if texture == "-" or "checker" in texture.lower():
                    faults.append("%s: %s draws %s with %s" % (screen, renderer, material,
                                                               "no texture" if texture == "-" else "the checker " + texture))
            elif kind == "text":
                fields = rest.split(" ", 5)
                x0, y0, x1, y1, line = (float(v) for v in fields[:5])
                panel, name, text = fields[5].split("|", 2)
                if x1 <= 0 or y1 <= 0 or x0 >= width or y0 >= height:
                    continue  # parked off the screen: not shown here
                if line < COLLAPSED:
                    continue  # scaled away with a hidden menu
                if line < SMALLEST_TEXT:
                    faults.append("%s: the text %s (%r) is %.1f pixels high, less than %g"
                                  % (screen, name, text, line, SMALLEST_TEXT))
                room = min(x0, y0, width - x1, height - y1)
                if room < -SLACK:
                    faults.append("%s: the text %s (%r) runs past the screen: %g %g %g %g"
                                  % (screen, name, text, x0, y0, x1, y1))
                    continue
                if room < TEXT_MARGIN:
                    faults.append("%s: the text %s (%r) comes within %.1f pixels of the screen's edge: %g %g %g %g"
                                  % (screen, name, text, room, x0, y0, x1, y1))
                if panel != "-":
                    p0, q0, p1, q1 = (float(v) for v in panel.split())
                    if x0 < p0 - SLACK or y0 < q0 - SLACK or x1 > p1 + SLACK or y1 > q1 + SLACK:
                        faults.append("%s: the text %s (%r) runs past its panel" % (screen, name, text))
            elif kind == "panel":
                numbers, _, name = rest.partition("|")
                x0, y0, x1, y1 = (float(v) for v in numbers.split())
                if x0 < -SLACK or y0 < -SLACK or x1 > width + SLACK or y1 > height + SLACK:
                    faults.append("%s: the panel %s lies partly off the screen: %g %g %g %g"
                                  % (screen, name, x0, y0, x1, y1))
            elif kind == "guitext":
                numbers, _, text = rest.partition("|")
                x, y, w, h, bx, by, bw, bh, size = (float(v) for v in numbers.split())
                if size < SMALLEST_TEXT:
                    faults.append("%s: the GUI text %r is drawn %.1f pixels high, less than %g"
                                  % (screen, text, size, SMALLEST_TEXT))
                if w > bw + SLACK or h > bh + SLACK:
                    faults.append("%s: the GUI text %r (%g x %g) does not fit its control (%g x %g)"
                                  % (screen, text, w, h, bw, bh))
                if x < -SLACK or y < -SLACK or x + w > width + SLACK or y + h > height + SLACK:
                    faults.append("%s: the GUI text %r runs past the screen: %g %g %g %g"
                                  % (screen, text, x, y, x + w, y + h))
            elif kind in ("control", "covered"):
                numbers, rest = rest.split(" ", 4)[:4], rest.split(" ", 4)[4]
                x0, y0, x1, y1 = (float(v) for v in numbers)
                path, name, owners = rest.split("|", 2)
                if on_screen_share(x0, y0, x1, y1, width, height) < PARKED_SHARE or min(x1 - x0, y1 - y0) < COLLAPSED:
                    continue  # parked (nearly) off the screen or scaled away, as a hidden menu's parts are
                if kind == "control":
                    controls.append((name, (x0, y0, x1, y1), owners.split(";")))
                if x0 < -SLACK or y0 < -SLACK or x1 > width + SLACK or y1 > height + SLACK:
                    faults.append("%s: the control %s lies partly off the screen: %g %g %g %g" % (screen, name, x0, y0, x1, y1))
                shown, hidden = region(base, x0, y0, x1, y1), region(pixels(path, turn), x0, y0, x1, y1)
                changed = numpy.any(shown != hidden, axis=2)
                # A control under a modal pop-up's opaque panel is hidden by it.
                if kind == "control" and (changed.size == 0 or changed.mean() < DRAWN_SHARE):
                    faults.append("%s: the control %s draws nothing in %g %g %g %g" % (screen, name, x0, y0, x1, y1))
    end_screen()
    return faults, rows


def main(argv):
    faults, rows = check(argv[1])
    print("| screen | screen size | glass turn | controls | off the screen | over each other |")
    for screen, width, height, turn, count, off, pairs in rows:
        print("| %s | %d x %d | %d | %d | %d | %d |" % (screen, width, height, turn, count, off, pairs))
    for fault in faults:
        print(fault)
    print("%s: %d faults" % (argv[1], len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
