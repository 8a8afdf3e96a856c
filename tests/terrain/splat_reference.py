"""Reference of the terrain base-map blend, written from the algorithm's description with numpy's
32-bit floats, for the splat database test. Usage: splat_reference.py CONFIG.json OUT.raw"""
import json
import sys

import numpy as np

f32 = np.float32


def trunc_half(value):
    return int(value / 2) if value >= 0 else -int(-value / 2)


def main():
    cfg = json.load(open(sys.argv[1]))
    R, A = cfg["R"], cfg["A"]
    sx, sz = f32(cfg["sx"]), f32(cfg["sz"])
    layers = cfg["layers"]
    L = len(layers)
    weights = np.zeros((A * A, L), dtype=np.uint32)
    for t, path in enumerate(cfg["weights"]):
        n = min(4, L - 4 * t)
        if path is None or n <= 0:
            continue
        pixels = np.fromfile(path, dtype=np.uint8).reshape(A * A, 4)
        weights[:, 4 * t:4 * t + n] = pixels[:, :n]

    walkers = []
    for layer in layers:
        if layer is None:
            walkers.append(dict(pixels=np.full((1, 4), 255, np.uint32), xm=0, ym=0, xs=0, ys=0,
                                x0=0, y=0, stride=1))
            continue
        w, h, mips = layer["w"], layer["h"], layer["mips"]
        tx = sx / f32(layer["tile"][0])
        tz = sz / f32(layer["tile"][1])
        px = max(int(f32(R) / tx), 1)
        pz = max(int(f32(R) / tz), 1)
        e = (w * h) // (px * pz)
        m = 0 if e <= 1 else int(f32(0.5) * np.log2(f32(e)))
        m = min(max(m, 0), len(mips) - 1)
        mw, mh = max(w >> m, 1), max(h >> m, 1)
        pixels = np.fromfile(mips[m], dtype=np.uint8).reshape(mw * mh, 4).astype(np.uint32)
        xs = int(f32(mw) * tx / f32(R) * f32(65536))
        ys = int(f32(mh) * tz / f32(R) * f32(65536))
        off = layer["offset"]
        x0 = int(f32(off[0]) / sx * tx * f32(mw) * f32(65536))
        y0 = int(f32(off[1]) / sz * tz * f32(mh) * f32(65536))
        ym = (mh << 16) - 1
        walkers.append(dict(pixels=pixels, xm=(mw << 16) - 1, ym=ym, xs=xs, ys=ys, x0=x0,
                            y=(y0 + trunc_half(ys)) & ym, stride=mw))

    out = np.zeros(R * R, dtype=np.uint32)
    if L == 0:
        out[:] = 0xFFFFFFFF
    a = (A << 16) // R
    for r in range(R if L else 0):
        v = (r * a) >> 16
        xs = [(wk["x0"] + trunc_half(wk["xs"])) & wk["xm"] for wk in walkers]
        rows = [wk["stride"] * (wk["y"] >> 16) for wk in walkers]
        for c in range(R):
            u = (c * a) >> 16
            total = 0
            for j, wk in enumerate(walkers):
                t = wk["pixels"][(xs[j] >> 16) + rows[j]]
                wt = int(weights[v * A + u, j])
                total += ((int(t[0]) * wt) >> 8) | (((int(t[1]) * wt) >> 8) << 8) | \
                         (((int(t[2]) * wt) >> 8) << 16)
                xs[j] = (xs[j] + wk["xs"]) & wk["xm"]
            out[r * R + c] = total & 0xFFFFFFFF
        for wk in walkers:
            wk["y"] = (wk["y"] + wk["ys"]) & wk["ym"]
    out.astype("<u4").tofile(sys.argv[2])


if __name__ == "__main__":
    main()
