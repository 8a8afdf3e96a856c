// The generator's debug text on screen: two captured frames, with the text and with none, differ
// only inside the label's rectangle from (5, 5), 200 wide and the screen's height tall; the words
// wrap inside that width.
using System;
using System.IO;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace VoxelGeneratorTests
{
    public class DebugTextProbe : MonoBehaviour
    {
        [NonSerialized] public VoxelGenerator generator;

        void OnGUI()
        {
            if (generator != null)
                generator.DrawDebugText();
        }
    }

    [TestFixture]
    public class DebugTextTests
    {
        // Prints the bounding box (left, top, right, bottom, from the top left, inclusive) of the
        // pixels where the two captures differ, and how many differ.
        const string kDifference = @"
import subprocess, sys
import numpy as np
def load(path):
    ppm = subprocess.run(['pngtopnm', path], check=True, capture_output=True).stdout
    fields = ppm.split(maxsplit=4)
    w, h = int(fields[1]), int(fields[2])
    return np.frombuffer(fields[4][-w * h * 3:], dtype=np.uint8).reshape(h, w, 3)
a, b = (load(p) for p in sys.stdin.read().split())
ys, xs = np.nonzero((a != b).any(axis=2))
if len(xs) == 0:
    print('0 0 0 0 0')
else:
    print(xs.min(), ys.min(), xs.max(), ys.max(), len(xs))
";

        static string Capture()
        {
            string path = Path.Combine(Path.GetTempPath(), "korva-voxel-text-" + Guid.NewGuid().ToString("N") + ".png");
            Assert.IsTrue(EngineHost.CaptureFrame(path));
            return path;
        }

        [Test]
        public void TheLabelFillsItsColumnAtTheTopLeft()
        {
            VoxelGenerator generator = VoxelFixtures.Generator(10f);
            StringBuilder text = new StringBuilder();
            for (int line = 0; line < 40; line++)
                text.Append("Stage ").Append(line).Append(" took 12.5 ms with many words to wrap\n");
            GameObject holder = new GameObject("voxel text probe");
            string with = null, without = null;
            try
            {
                holder.AddComponent<DebugTextProbe>().generator = generator;
                generator.debugText = text.ToString();
                // A new behaviour's GUI joins from the next frame; the second frame shows it.
                EngineHost.StepFrames(2);
                with = Capture();
                generator.debugText = "";
                EngineHost.StepFrames(2);
                without = Capture();
                string[] box = PythonOracle.Run(kDifference, with + "\n" + without + "\n")[0].Split(' ');
                int left = int.Parse(box[0]), top = int.Parse(box[1]), right = int.Parse(box[2]),
                    bottom = int.Parse(box[3]);
                Assert.Greater(int.Parse(box[4]), 0, "the text drew nothing");
                Assert.GreaterOrEqual(left, 5);
                Assert.GreaterOrEqual(top, 5);
                Assert.Less(right, 205, "the words wrap inside the 200-pixel column");
                Assert.Greater(right, 150);
                Assert.Greater(bottom, 400, "forty lines reach far down the screen-high rectangle");
            }
            finally
            {
                KorvaEngine.Object.DestroyImmediate(holder);
                foreach (string path in new[] { with, without })
                    if (path != null)
                        File.Delete(path);
            }
        }
    }
}
