// The built-in game skin drawn on the real device: a button stretched far beyond its picture
// keeps the picture's frame texels at their size (nine-patch), and the disabled look is the
// same picture at half alpha over what lies below. The expected pixels come from numpy,
// computed from the texture's own texels.
using System;
using System.IO;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GUITests
{
    [TestFixture]
    public class GUISkinPixelTests
    {
        // Input: the capture's path; picture size, border; the two boxes (x y w h); the texels.
        // Output: the largest channel difference of the button and of the disabled one, each with
        // where it is.
        const string kNinePatch = @"
import subprocess, sys
import numpy as np
lines = sys.stdin.read().split('\n')
path = lines[0]
size, border = (int(v) for v in lines[1].split())
boxes = [[int(v) for v in lines[i].split()] for i in (2, 3)]
tex = np.array([int(v) for v in lines[4].split()], dtype=np.int64).reshape(size, size, 4)
# texel rows arrive bottom row first; the GUI draws the picture's top row at the box top
tex = tex[::-1]
ppm = subprocess.run(['pngtopnm', path], check=True, capture_output=True).stdout
fields = ppm.split(maxsplit=4)
w, h = int(fields[1]), int(fields[2])
screen = np.frombuffer(fields[4][-w * h * 3:], dtype=np.uint8).reshape(h, w, 3).astype(np.int64)
def source(i, n):
    # destination pixel i of n -> texel along one axis: the frame keeps its texels, the
    # middle samples the middle texels stretched (nearest)
    if i < border:
        return i
    if i >= n - border:
        return size - (n - i)
    t = (i - border + 0.5) / (n - 2 * border)
    return min(size - border - 1, border + int(np.floor(t * (size - 2 * border))))
results = []
for k, (x, y, bw, bh) in enumerate(boxes):
    rows = np.array([source(j, bh) for j in range(bh)])
    cols = np.array([source(i, bw) for i in range(bw)])
    want = tex[rows][:, cols][:, :, :3]
    if k == 1:
        below = screen[y - 20, x - 20]
        want = (want + below) // 2
    got = screen[y:y + bh, x:x + bw]
    diff = np.abs(got - want).max(axis=2)
    at = np.unravel_index(np.argmax(diff), diff.shape)
    results.append('%d at %d,%d got %s want %s' % (diff.max(), at[1], at[0], got[at].tolist(), want[at].tolist()))
print(results[0])
print(results[1])
";

        [Test]
        public void AStretchedButtonKeepsItsFrameTexelsAndDisabledDrawsAtHalfAlpha()
        {
            GameObject holder = new GameObject("skin pixel probe");
            GUIProbe probe = holder.AddComponent<GUIProbe>();
            Rect box = new Rect(40, 100, 200, 50);
            Rect disabledBox = new Rect(40, 300, 200, 50);
            GUISkin skin = null;
            probe.draw = () =>
            {
                skin = GUI.skin;
                GUI.Button(box, "");
                GUI.enabled = false;
                GUI.Button(disabledBox, "");
                GUI.enabled = true;
            };
            // The new behaviour's GUI joins from the next frame on; the second frame shows it.
            EngineHost.StepFrames(2);
            string path = Path.Combine(Path.GetTempPath(), "korva-gui-skin-" + Guid.NewGuid().ToString("N") + ".png");
            Assert.IsTrue(EngineHost.CaptureFrame(path));
            DestroyNow(holder);
            try
            {
                Assert.AreSame(GUIUtility.BuiltInSkin(0), skin, "OnGUI draws with the built-in skin by default");

                Texture2D picture = (Texture2D)skin.button.normal.background;
                StringBuilder input = new StringBuilder();
                input.Append(path).Append('\n');
                input.Append(picture.width).Append(' ').Append(skin.button.border.left).Append('\n');
                foreach (Rect r in new[] { box, disabledBox })
                    input.AppendFormat("{0} {1} {2} {3}\n", (int)r.x, (int)r.y, (int)r.width, (int)r.height);
                foreach (Color32 texel in picture.GetPixels32())
                    input.Append(texel.r)
                        .Append(' ')
                        .Append(texel.g)
                        .Append(' ')
                        .Append(texel.b)
                        .Append(' ')
                        .Append(texel.a)
                        .Append(' ');
                input.Append('\n');
                string[] worst = PythonOracle.Run(kNinePatch, input.ToString());
                // The capture is 5-6-5: up to 8 per channel of quantisation.
                Assert.LessOrEqual(int.Parse(worst[0].Split(' ')[0]), 8,
                                   "the stretched button against the nine-patch reference: " + worst[0]);
                Assert.LessOrEqual(int.Parse(worst[1].Split(' ')[0]), 9,
                                   "the disabled button at half alpha: " + worst[1]);
            }
            finally
            {
                File.Delete(path);
            }
        }

        static void DestroyNow(GameObject holder)
        {
            KorvaEngine.Object.DestroyImmediate(holder);
        }

        static int Difference(Color32 got, int r, int g, int b)
        {
            return Math.Max(Math.Abs(got.r - r), Math.Max(Math.Abs(got.g - g), Math.Abs(got.b - b)));
        }
    }
}
