// ImageMagick's version of an image operation, as an independent reference for an effect's
// pixels: the image goes to `convert` as a PPM (rows from the top), comes back the same way.
using System;
using System.Text;
using KorvaTestHost;

namespace GameTests.ImageEffects
{
    public static class MagickReference
    {
        const string kScript = @"
import subprocess, sys, tempfile, os
lines = sys.stdin.read().split('\n')
w, h = map(int, lines[0].split())
ops = lines[1].split('\t')
rgba = bytes.fromhex(lines[2])
rows = [rgba[y * w * 4:(y + 1) * w * 4] for y in range(h)]
rgb = b''.join(bytes(r[i] for i in range(len(r)) if i % 4 != 3) for r in reversed(rows))
with tempfile.TemporaryDirectory() as d:
    src, out = os.path.join(d, 'in.ppm'), os.path.join(d, 'out.ppm')
    with open(src, 'wb') as f:
        f.write(b'P6 %d %d 255\n' % (w, h) + rgb)
    subprocess.run(['convert', src] + ops + ['-depth', '8', out], check=True)
    data = open(out, 'rb').read()
    # header: P6, width, height, maxval, one whitespace byte
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    pixels = data[at + 1:]
    top = [pixels[y * w * 3:(y + 1) * w * 3] for y in range(h)]
    print(b''.join(reversed(top)).hex())
";

        // The RGB bytes (rows from the bottom) of convert's result for the RGBA image (rows from
        // the bottom) and the options between input and output.
        public static byte[] Convert(byte[] rgba, int width, int height, params string[] options)
        {
            StringBuilder hex = new StringBuilder(rgba.Length * 2);
            foreach (byte b in rgba)
                hex.Append(b.ToString("x2"));
            string input = width + " " + height + "\n" + string.Join("\t", options) + "\n" + hex + "\n";
            string[] answer = PythonOracle.Run(kScript, input);
            string text = answer[0];
            byte[] rgb = new byte[text.Length / 2];
            for (int i = 0; i < rgb.Length; i++)
                rgb[i] = System.Convert.ToByte(text.Substring(i * 2, 2), 16);
            return rgb;
        }

        // The largest channel difference between an RGBA image and an RGB one, and where.
        public static int MaxDifference(byte[] rgba, byte[] rgb, int width, out string where)
        {
            int worst = 0;
            where = "";
            for (int p = 0; p < rgb.Length / 3; p++)
                for (int c = 0; c < 3; c++)
                {
                    int d = Math.Abs(rgba[p * 4 + c] - rgb[p * 3 + c]);
                    if (d > worst)
                    {
                        worst = d;
                        where = "pixel " + (p % width) + ", " + (p / width) + " channel " + c + ": " +
                                rgba[p * 4 + c] + " against " + rgb[p * 3 + c];
                    }
                }
            return worst;
        }
    }
}
