// numpy models of the scene effects' shaders, as independent references for their pixels: each
// model runs the effect's passes on the staged image (bilinear taps clamped at the edges, every
// render target rounded to 8 bits) and answers RGBA bytes with rows from the bottom.
using System.Globalization;
using System.Text;
using KorvaTestHost;

namespace GameTests.SceneEffects
{
    public static class NumpyModels
    {
        const string kScript = @"
import sys
import numpy as np
lines = sys.stdin.read().split('\n')
w, h = map(int, lines[0].split())
words = lines[1].split()
name, p = words[0], [float(x) for x in words[1:]]
def image(text, width, height):
    return np.frombuffer(bytes.fromhex(text), np.uint8).reshape(height, width, 4).astype(np.float64) / 255.0
src = image(lines[2], w, h)
extra = [l for l in lines[3:] if l.strip()]
def q(x):
    return np.floor(np.clip(x, 0.0, 1.0) * 255.0 + 0.5) / 255.0
def sample(img, u, v):
    # bilinear at texture coordinates u, v (arrays), clamped to the edge texels
    ih, iw = img.shape[:2]
    x = np.asarray(u) * iw - 0.5
    y = np.asarray(v) * ih - 0.5
    x0 = np.floor(x); y0 = np.floor(y)
    fx = (x - x0)[..., None]; fy = (y - y0)[..., None]
    def at(xx, yy):
        return img[np.clip(yy, 0, ih - 1).astype(int), np.clip(xx, 0, iw - 1).astype(int)]
    return ((at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
            (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy)
def centres(width, height):
    u, v = np.meshgrid((np.arange(width) + 0.5) / width, (np.arange(height) + 0.5) / height)
    return u, v
def taps(img, width, height, offsets, texel):
    # the mean of bilinear taps at offsets (in texels of img) from each target pixel's centre
    u, v = centres(width, height)
    ih, iw = img.shape[:2]
    total = 0
    for ox, oy in offsets:
        total = total + sample(img, u + ox * texel / iw, v + oy * texel / ih)
    return total
def lum(c):
    return c[..., 0] * 0.299 + c[..., 1] * 0.587 + c[..., 2] * 0.114
def copy(img, width, height):
    u, v = centres(width, height)
    return q(sample(img, u, v))
corners = [(-1, -1), (-1, 1), (1, 1), (1, -1)]
out = None
if name == 'identity':
    out = src
elif name == 'plain':
    out = src.copy(); out[..., :3] = 1 - src[..., :3]
elif name == 'ramp' or name == 'rampoffset':
    ramp = image(extra[0], 256, 1)[0]
    shift = p[0] if name == 'rampoffset' else 0.0
    out = src.copy()
    for ch in range(3):
        u = np.clip(src[..., ch] + shift, 0, 1) * (255.0 / 256.0) + 0.5 / 256.0
        x = u * 256 - 0.5
        x0 = np.floor(x); f = x - x0
        a = ramp[np.clip(x0, 0, 255).astype(int), ch]; b = ramp[np.clip(x0 + 1, 0, 255).astype(int), ch]
        out[..., ch] = a * (1 - f) + b * f
elif name == 'edge':
    L = lum(src)
    pad = np.pad(L, 1, mode='edge')
    gx = pad[1:-1, 2:] - pad[1:-1, :-2]
    gy = pad[2:, 1:-1] - pad[:-2, 1:-1]
    edge = np.clip((gx * gx + gy * gy - p[0]) * 8.0, 0, 1)
    out = src.copy(); out[..., :3] = src[..., :3] * (1 - edge)[..., None]
elif name == 'contrast':
    # p: the kept value before the frame, then rate, minimum, maximum per frame; one image a frame
    kept = p[0]
    frames = [src] + [image(e, w, h) for e in extra]
    for k, frame in enumerate(frames):
        rate, lo, hi = p[1 + 3 * k:4 + 3 * k]
        l = q(np.repeat(lum(frame)[..., None], 4, axis=2)); l[..., 3] = 1
        while l.shape[0] > 1 or l.shape[1] > 1:
            nh, nw = max(1, l.shape[0] // 2), max(1, l.shape[1] // 2)
            l = q(taps(l, nw, nh, corners, 0.5) * 0.25)
        kept = float(q(np.clip(kept + (l[0, 0, 0] - kept) * rate, lo, hi)))
        out = frame.copy(); out[..., :3] = np.clip((frame[..., :3] - kept) * 1.5 + 0.5, 0, 1)
elif name == 'cone' or name == 'bloom':
    # cone: iterations, spread; bloom: iterations, spread, intensity, tint r, g, b, a
    iterations, spread = int(p[0]), p[1]
    qw, qh = w // 4, h // 4
    if name == 'cone':
        a = q(taps(src, qw, qh, corners, 1.0) * 0.25); weight = 0.25
    else:
        intensity, tint = p[2], np.array(p[3:7])
        a = taps(src, qw, qh, corners, 1.0) * 0.25
        a[..., :3] = a[..., :3] * tint[:3]; a[..., 3] = tint[3] / 4
        a = q(a)
        weight = 0.25 + np.clip((intensity - 1) / 4, 0, 1)
    for i in range(iterations):
        o = 0.5 + i * spread
        a = q(taps(a, qw, qh, [(-o, -o), (-o, o), (o, o), (o, -o)], 1.0) * weight)
    up = sample(a, *centres(w, h))
    if name == 'cone':
        out = up
    else:
        out = src.copy(); out[..., :3] = src[..., :3] + up[..., :3] * np.clip(intensity, 0, 1)
elif name == 'accumulation':
    # the blend per frame after the first, one image a frame; the kept image starts as the first
    kept = src
    for k, e in enumerate(extra):
        frame = image(e, w, h)
        kept = q(frame * p[k] + kept * (1 - p[k]))
    out = kept
elif name == 'twirl' or name == 'vortex':
    # centre x, y, radius x, y, angle in radians
    cx, cy, rx, ry, angle = p[:5]
    u, v = centres(w, h)
    dx, dy = u - cx, v - cy
    fade = np.maximum(0, 1 - np.sqrt((dx / rx) ** 2 + (dy / ry) ** 2))
    if name == 'twirl':
        t = angle * fade * fade
        su, sv = cx + np.cos(t) * dx - np.sin(t) * dy, cy + np.sin(t) * dx + np.cos(t) * dy
    else:
        tx, ty = np.cos(angle) * dx - np.sin(angle) * dy, np.sin(angle) * dx + np.cos(angle) * dy
        su, sv = cx + dx + (tx - dx) * fade, cy + dy + (ty - dy) * fade
    out = sample(src, su, sv)
else:
    sys.exit('no model ' + name)
print((q(out) * 255).round().astype(np.uint8).tobytes().hex())
";

        static string Hex(byte[] bytes)
        {
            StringBuilder hex = new StringBuilder(bytes.Length * 2);
            foreach (byte b in bytes)
                hex.Append(b.ToString("x2"));
            return hex.ToString();
        }

        // The model's image for the staged image(s) of width × height and the model's parameters.
        public static byte[] Run(string model, float[] parameters, int width, int height, params byte[][] images)
        {
            StringBuilder input = new StringBuilder();
            input.Append(width).Append(' ').Append(height).Append('\n').Append(model);
            foreach (float value in parameters)
                input.Append(' ').Append(value.ToString("R", CultureInfo.InvariantCulture));
            input.Append('\n');
            foreach (byte[] image in images)
                input.Append(Hex(image)).Append('\n');
            string text = PythonOracle.Run(kScript, input.ToString())[0];
            byte[] rgba = new byte[text.Length / 2];
            for (int i = 0; i < rgba.Length; i++)
                rgba[i] = System.Convert.ToByte(text.Substring(i * 2, 2), 16);
            return rgba;
        }

        // The largest colour-channel difference of two RGBA images (alpha left out), and where.
        public static int MaxDifference(byte[] actual, byte[] model, int width, out string where)
        {
            int worst = 0;
            where = "";
            for (int p = 0; p < model.Length / 4; p++)
                for (int c = 0; c < 3; c++)
                {
                    int d = System.Math.Abs(actual[p * 4 + c] - model[p * 4 + c]);
                    if (d > worst)
                    {
                        worst = d;
                        where = "pixel " + (p % width) + ", " + (p / width) + " channel " + c + ": " +
                                actual[p * 4 + c] + " against " + model[p * 4 + c];
                    }
                }
            return worst;
        }
    }
}
