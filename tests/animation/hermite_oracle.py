# Cross-check of the curve's Hermite segments: reads keys (time value slope per line), a line
# "--", then query times, and prints the value of scipy's cubic Hermite spline at each time.
import sys

import numpy as np
from scipy.interpolate import CubicHermiteSpline

lines = sys.stdin.read().split("--")
keys = np.array([[float(v) for v in line.split()] for line in lines[0].strip().splitlines()])
times = [float(v) for v in lines[1].split()]
spline = CubicHermiteSpline(keys[:, 0], keys[:, 1], keys[:, 2])
for t in times:
    print(repr(float(spline(t))))
