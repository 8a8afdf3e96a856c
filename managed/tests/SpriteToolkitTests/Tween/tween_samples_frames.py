#!/usr/bin/python3
"""The tween samples on korva-player's captured frames: the cube MoveBySample moves stands at
x = 1 before the move and at x = 3 after it, its orange edges along the middle row where the
camera of tween-samples.txt (at z = -10, a vertical field of view of 60 degrees) projects them;
the cube RotateBySample turns shows a taller outline while it turns and its resting outline
again after a quarter turn.

Usage: tween_samples_frames.py BEFORE.png DURING.png AFTER.png
"""
import subprocess
import sys

import numpy


def load(path):
    ppm = subprocess.run(["pngtopnm", path], check=True, capture_output=True).stdout
    fields = ppm.split(maxsplit=4)
    w, h = int(fields[1]), int(fields[2])
    return numpy.frombuffer(fields[4][-w * h * 3:], dtype=numpy.uint8).reshape(h, w, 3)


def orange(frame):
    r, g, b = (frame[:, :, k].astype(int) for k in range(3))
    return (r > 200) & (g > 90) & (g < 170) & (b < 60)


def predicted_edges(x, width, height):
    # Screen columns of the cube's outline on the middle row: its near right edge and its far
    # left edge (the cube lies right of the camera's axis), pixel centres inside the outline.
    focal = (height / 2) / numpy.tan(numpy.radians(30))
    left = width / 2 + focal * (x - 0.5) / 10.5
    right = width / 2 + focal * (x + 0.5) / 9.5
    return int(numpy.ceil(left - 0.5)), int(numpy.ceil(right - 0.5)) - 1


def edges(mask, row, from_column):
    columns = numpy.nonzero(mask[row, from_column:])[0] + from_column
    return (int(columns.min()), int(columns.max())) if columns.size else None


def rows_tall(mask, to_column):
    rows = numpy.nonzero(mask[:, :to_column].any(axis=1))[0]
    return int(rows.max() - rows.min() + 1)


before, during, after = (orange(load(p)) for p in sys.argv[1:4])
height, width = before.shape
middle = height // 2
failures = []
for name, mask, x in (("before", before, 1.0), ("after", after, 3.0)):
    got, want = edges(mask, middle, width // 2), predicted_edges(x, width, height)
    print("%s the move: edges %s, predicted %s" % (name, got, want))
    if got is None or abs(got[0] - want[0]) > 1 or abs(got[1] - want[1]) > 1:
        failures.append(name + " the move")
rest, turning, turned = (rows_tall(m, width // 2) for m in (before, during, after))
print("turning cube: %d rows at rest, %d while turning, %d after" % (rest, turning, turned))
if turning < rest * 1.15 or abs(turned - rest) > 2:
    failures.append("the turn")
if failures:
    print("wrong: " + ", ".join(failures))
    sys.exit(1)
