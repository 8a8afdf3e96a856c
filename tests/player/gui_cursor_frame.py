"""Checks that a captured frame shows the text cursor and the selection the player logged.

usage: gui_cursor_frame.py LOG FRAME.png

LOG holds the lines "GUI selection: X0 Y X1 HEIGHT" and "GUI cursor: X Y HEIGHT" (GUI pixels from
the top left, as the frame counts them). The selection's box must be mostly the selection colour
(green; the text covers some of it) and the cursor's one-pixel column mostly the cursor colour
(red), while the pixels just beyond each hold neither: both are quads of the GUI's white texture,
tinted, so they show only when that texture exists in the player.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from probe_frame import read_png  # noqa: E402

GREEN, RED = (0, 255, 0), (255, 0, 0)


def near(pixel, colour):
    return all(abs(p - c) <= 8 for p, c in zip(pixel, colour))


def share(rows, bpp, xs, ys, colour):
    pixels = [rows[y][x * bpp:x * bpp + 3] for y in ys for x in xs]
    return sum(near(p, colour) for p in pixels) / max(1, len(pixels))


def main(log_path, frame_path):
    log = open(log_path, encoding="utf-8", errors="replace").read()
    number = r"(-?[0-9.]+)"
    selection = re.search(r"GUI selection: %s %s %s %s" % ((number,) * 4), log)
    cursor = re.search(r"GUI cursor: %s %s %s" % ((number,) * 3), log)
    if not selection or not cursor:
        print("the player logged no cursor or selection position")
        return 1
    x0, y, x1, height = (int(round(float(v))) for v in selection.groups())
    cx, cy, ch = (int(round(float(v))) for v in cursor.groups())
    _, _, bpp, rows = read_png(frame_path)
    checks = [
        ("selection box green", share(rows, bpp, range(x0 + 1, x1 - 1), range(y + 1, y + height - 1), GREEN) > 0.4),
        ("right of the selection not green", share(rows, bpp, range(x1 + 3, x1 + 6), range(y + 1, y + height - 1), GREEN) == 0),
        ("cursor column red", share(rows, bpp, [cx], range(cy + 1, cy + ch - 1), RED) > 0.8),
        ("beside the cursor not red", share(rows, bpp, [cx - 3, cx + 3], range(cy + 1, cy + ch - 1), RED) == 0),
    ]
    for name, ok in checks:
        print("%s %s" % ("ok  " if ok else "FAIL", name))
    return 0 if all(ok for _, ok in checks) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
