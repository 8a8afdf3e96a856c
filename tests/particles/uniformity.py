"""Statistical checks of particle shape sampling.

Usage: uniformity.py KIND FILE [ARGS]. FILE holds one sample per line (numbers separated by
spaces). Prints the smallest p-value of the tests for KIND:
  ball R      : points in a ball of radius R (x y z)
  shell R     : points on a sphere of radius R (x y z)
  disc R      : points in a disc of radius R (x y)
  direction   : unit vectors (x y z), uniform on the sphere
  triangles A0 A1 ... : triangle indices (one per line), expected in proportion to the areas
"""
import sys

import numpy as np
from scipy import stats


def main():
    kind, path = sys.argv[1], sys.argv[2]
    data = np.loadtxt(path, ndmin=2)
    p = []
    if kind in ("ball", "shell", "direction"):
        radius = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
        r = np.linalg.norm(data, axis=1)
        unit = data / r[:, None]
        # On a uniform sphere z is uniform on [-1, 1] and the azimuth on [-pi, pi].
        p.append(stats.kstest(unit[:, 2], stats.uniform(loc=-1, scale=2).cdf).pvalue)
        azimuth = np.arctan2(unit[:, 1], unit[:, 0])
        p.append(stats.kstest(azimuth, stats.uniform(loc=-np.pi, scale=2 * np.pi).cdf).pvalue)
        if kind == "ball":
            p.append(stats.kstest((r / radius) ** 3, "uniform").pvalue)
        elif kind == "shell":
            p.append(1.0 if np.allclose(r, radius, rtol=1e-4) else 0.0)
    elif kind == "disc":
        radius = float(sys.argv[3])
        r = np.hypot(data[:, 0], data[:, 1])
        p.append(stats.kstest((r / radius) ** 2, "uniform").pvalue)
        angle = np.arctan2(data[:, 1], data[:, 0])
        p.append(stats.kstest(angle, stats.uniform(loc=-np.pi, scale=2 * np.pi).cdf).pvalue)
    elif kind == "triangles":
        areas = np.array([float(a) for a in sys.argv[3:]])
        counts = np.bincount(data[:, 0].astype(int), minlength=len(areas))
        expected = areas / areas.sum() * counts.sum()
        p.append(stats.chisquare(counts, expected).pvalue)
    else:
        raise SystemExit("unknown kind " + kind)
    print("%.12g" % min(p))


if __name__ == "__main__":
    main()
