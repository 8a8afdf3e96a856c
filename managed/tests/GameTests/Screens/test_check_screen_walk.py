#!/usr/bin/python3
"""The screen walk's checker on small walks it writes itself: two controls over each other are a
fault, a list and its entry are not, and a frame of a glass that shows the screen turned a quarter
is turned back before the controls' rectangles are looked at; a pop-up's panel past the screen's
edge and a text that comes near the edge are faults, a panel and a text clear of it are not.

  test_check_screen_walk.py
"""
import os
import sys
import tempfile

import numpy
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_screen_walk  # noqa: E402

WIDTH, HEIGHT = 40, 20  # the screen, landscape


def frame(path, boxes, turn):
    """A black frame of the screen with boxes (x0, y0, x1, y1 from the bottom left), each a grey of
    its own, turned onto the glass as the device shows it (1: a quarter clockwise)."""
    image = numpy.zeros((HEIGHT, WIDTH, 3), dtype=numpy.uint8)
    for x0, y0, x1, y1 in boxes:
        image[HEIGHT - y1:HEIGHT - y0, x0:x1] = 60 + 3 * (x0 + y0)
    Image.fromarray(numpy.rot90(image, k=-turn).copy()).save(path)


def walk(folder, turn):
    a, b, c, d = (2, 2, 12, 8), (10, 4, 20, 10), (24, 2, 38, 18), (26, 4, 30, 8)
    shown = os.path.join(folder, "shown.png")
    frame(shown, [a, b, c, d], turn)
    lines = ["screen Menu %d %d %d %s" % (WIDTH, HEIGHT, turn, shown)]
    for name, box, owners in (("A", a, "-"), ("B", b, "-"), ("List", c, "Entry"), ("Entry", d, "List")):
        without = os.path.join(folder, "without-%s.png" % name)
        frame(without, [x for x in (a, b, c, d) if x != box], turn)
        lines.append("control %g %g %g %g %s|%s|%s" % (box + (without, name, owners)))
    path = os.path.join(folder, "walk-%d.txt" % turn)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return path


def edges(folder):
    """A briefing on a 200 x 100 screen: a panel past the right edge and one inside, a text 3 pixels
    from the right edge and one well clear of the edges."""
    shown = os.path.join(folder, "edges.png")
    Image.fromarray(numpy.zeros((100, 200, 3), dtype=numpy.uint8)).save(shown)
    lines = ["screen Briefing 200 100 0 %s" % shown,
             "panel 20 10 210 90|Back",
             "panel 50 20 150 80|Notice",
             "text 10 20 197 40 12 -|Row|Reach the zone",
             "text 10 50 180 70 12 -|Title|1 - Border Post"]
    path = os.path.join(folder, "edges.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return path


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for turn in (0, 1, -1):
            faults, rows = check_screen_walk.check(walk(folder, turn))
            expected = ["Menu: the controls A and B lie over each other (2 x 4 pixels)"]
            if faults != expected or rows != [("Menu", WIDTH, HEIGHT, turn, 4, 0, 1)]:
                print("glass turn %d: %r %r" % (turn, faults, rows))
                failures += 1
        faults, _ = check_screen_walk.check(edges(folder))
        expected = ["Briefing: the panel Back lies partly off the screen: 20 10 210 90",
                    "Briefing: the text Row ('Reach the zone') comes within 3.0 pixels of the screen's edge: "
                    "10 20 197 40"]
        if faults != expected:
            print("edges: %r" % faults)
            failures += 1
    print("%d of 4 walks checked wrongly" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
