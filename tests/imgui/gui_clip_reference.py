#!/usr/bin/python3
"""Which screen pixels a clip rectangle leaves visible under a GUI matrix that rotates about a
pivot: one row per screen row (y down), '1' visible, '0' clipped, '?' for pixels whose centre
lies within 0.05 px of the rectangle's edge (either answer is right there).

Usage: gui_clip_reference.py width height degrees pivot_x pivot_y x y w h
"""
import sys

import numpy

width, height = int(sys.argv[1]), int(sys.argv[2])
degrees, px, py, x, y, w, h = (float(v) for v in sys.argv[3:10])
a = numpy.radians(degrees)
to_pivot = numpy.array([[1, 0, 0, px], [0, 1, 0, py], [0, 0, 1, 0], [0, 0, 0, 1]])
rotate = numpy.array([[numpy.cos(a), -numpy.sin(a), 0, 0], [numpy.sin(a), numpy.cos(a), 0, 0],
                      [0, 0, 1, 0], [0, 0, 0, 1]])
from_pivot = numpy.array([[1, 0, 0, -px], [0, 1, 0, -py], [0, 0, 1, 0], [0, 0, 0, 1]])
inverse = numpy.linalg.inv(to_pivot @ rotate @ from_pivot)

cols, rows = numpy.meshgrid(numpy.arange(width) + 0.5, numpy.arange(height) + 0.5)
points = numpy.stack([cols.ravel(), rows.ravel(), numpy.zeros(cols.size), numpy.ones(cols.size)])
gui = inverse @ points
gx, gy = gui[0].reshape(height, width), gui[1].reshape(height, width)
inside = (gx >= x) & (gx < x + w) & (gy >= y) & (gy < y + h)
near_x = (gy > y - 0.05) & (gy < y + h + 0.05)
near_y = (gx > x - 0.05) & (gx < x + w + 0.05)
doubtful = ((numpy.abs(gx - x) < 0.05) | (numpy.abs(gx - x - w) < 0.05)) & near_x
doubtful |= ((numpy.abs(gy - y) < 0.05) | (numpy.abs(gy - y - h) < 0.05)) & near_y
for r in range(height):
    print("".join("?" if doubtful[r, c] else ("1" if inside[r, c] else "0")
                  for c in range(width)))
