// Texts on screen: pixel-exact DejaVu Sans (one texel a pixel, point-filtered atlas, an
// orthographic camera) of a kerned line, a wrapped paragraph and a colour-tagged line draws what
// numpy composes from the atlas at the pens it computes from the descriptor; and a text's size
// in screen pixels is the extent its glyphs cover.
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteTextTests
{
    [TestFixture]
    public class TextPixelTests
    {
        Camera camera;
        Material atlas;
        string folder;
        string fixtures;

        [TestFixtureSetUp]
        public void Open()
        {
            fixtures = System.Environment.GetEnvironmentVariable("KORVA_TEXT_FIXTURES");
            Assert.IsNotNull(fixtures, "KORVA_TEXT_FIXTURES names the folder of the fonts and the reference script");
            camera = new GameObject("Text Camera").AddComponent<Camera>();
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = Screen.height / 2f;  // one unit a pixel
            camera.clearFlags = 2;
            camera.backgroundColor = new Color(0, 0, 0, 1);
            Texture2D texture = (Texture2D)Resources.Load("fonts/dejavu-atlas");
            texture.filterMode = FilterMode.Point;
            atlas = TextScene.Material(texture);
            folder = Path.Combine(Path.GetTempPath(), "korva-text-pixels-" + System.Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
        }

        [TestFixtureTearDown]
        public void Close()
        {
            Object.Destroy(camera.gameObject);
            EngineHost.StepFrames(1);
            Directory.Delete(folder, true);
        }

        // A pixel-exact text whose block's top-left corner is at screen pixel (left, top) from
        // the screen's top left.
        SpriteText PixelText(string name, string s, int left, int top)
        {
            GameObject holder = TextScene.Holder(name);
            float unitsPerPixel = 2 * camera.orthographicSize / Screen.height;
            holder.transform.position =
                new Vector3(left - Screen.width / 2f, Screen.height / 2f - top, 0) * unitsPerPixel;
            SpriteText text = holder.AddComponent<SpriteText>();
            text.text = "";
            text.viewCamera = camera;
            text.pixelExact = true;
            text.lineSpacing = 1;  // whole-pixel lines: 19 texels apart
            text.SetFont(TextScene.DejaVuDefinition, atlas);
            text.SetText(s);
            return text;
        }

        string Capture(string name)
        {
            EngineHost.StepFrames(2);
            string path = Path.Combine(folder, name + ".png");
            Assert.IsTrue(EngineHost.CaptureFrame(path));
            return path;
        }

        // The reference script's layout lines of a left-aligned, upper-left anchored text.
        static void Describe(StringBuilder layout, SpriteText text, int left, int top)
        {
            Color[] colours = TextScene.MeshOf(text).colors;
            string[] lines = text.DisplayText.Split('\n');
            int index = 0;
            for (int i = 0; i < lines.Length; ++i)
            {
                layout.Append(left).Append(' ').Append(top + 19 * i).Append(' ');
                for (int j = 0; j < lines[i].Length; ++j)
                {
                    Color c = colours[4 * (index + j)];
                    if (j > 0) layout.Append('|');
                    layout.Append(string.Format(CultureInfo.InvariantCulture, "{0} {1} {2} {3}", c.r, c.g, c.b, c.a));
                }
                layout.Append('\t').Append(lines[i]).Append('\n');
                index += lines[i].Length + 1;
            }
        }

        static string Run(string program, string arguments)
        {
            ProcessStartInfo start = new ProcessStartInfo(program, arguments);
            start.UseShellExecute = false;
            start.RedirectStandardOutput = true;
            start.RedirectStandardError = true;
            using (Process process = Process.Start(start))
            {
                string output = process.StandardOutput.ReadToEnd();
                string errors = process.StandardError.ReadToEnd();
                process.WaitForExit();
                return output + errors;
            }
        }

        static int DifferingPixels(string a, string b, int fuzzPercent)
        {
            string said =
                Run("/usr/bin/compare", "-metric AE -fuzz " + fuzzPercent + "% \"" + a + "\" \"" + b + "\" null:")
                    .Trim();
            return (int)double.Parse(said.Split(' ')[0], CultureInfo.InvariantCulture);
        }

        [Test]
        public void AScreenShareSetsTheWrapWidthAtEveryLayout()
        {
            SpriteText text = PixelText("share", "", 20, 600);
            text.transform.localScale = new Vector3(2, 2, 2);
            text.maxWidthScreenShare = 25;  // a quarter of the 640-unit view, in the text's scaled space
            text.SetText("AV");
            Assert.AreEqual(Screen.width * 0.25f / 2, text.maxWidth, 1e-3f);
            text.maxWidthScreenShare = 50;
            text.Refresh();
            Assert.AreEqual(Screen.width * 0.5f / 2, text.maxWidth, 1e-3f);
            TextScene.Destroy(text);
        }

        [Test]
        public void KernedWrappedAndTaggedTextDrawsWhatNumpyComposes()
        {
            const string kerned = "AVATAR. Type 'Wave' To Yvonne";
            const string paragraph =
                "The quick brown fox jumps over the lazy dog, again and again, until the light fades.";
            const string tagged = "[#FF8000]Orange #rgb(0.25,1,0.5,1)green [#4080FFC0]blue";
            SpriteText first = PixelText("kerned", kerned, 20, 100);
            SpriteText second = PixelText("wrapped", "", 20, 200);
            second.maxWidth = 300;
            second.SetText(paragraph);
            SpriteText third = PixelText("tagged", tagged, 20, 400);
            Assert.AreEqual(1f, first.characterSize / 16, 1e-5f, "one texel a pixel");
            Assert.Greater(second.GetLineCount(), 2, "the paragraph wraps");
            Assert.AreEqual("Orange green blue", third.DisplayText);
            StringBuilder layout = new StringBuilder();
            Describe(layout, first, 20, 100);
            Describe(layout, second, 20, 200);
            Describe(layout, third, 20, 400);
            string layoutPath = Path.Combine(folder, "layout.txt");
            File.WriteAllText(layoutPath, layout.ToString());
            string reference = Path.Combine(folder, "reference.png");
            string said = Run(
                "/usr/bin/python3",
                string.Format("\"{0}/text_reference.py\" \"{0}/dejavu.fnt\" \"{0}/dejavu.png\" \"{1}\" \"{2}\" {3} {4}",
                              fixtures, layoutPath, reference, Screen.width, Screen.height));
            Assert.IsTrue(said.Contains("written"), "the reference did not draw: " + said);
            string captured = Capture("texts");
            Assert.AreEqual(0, DifferingPixels(captured, reference, 4),
                            "against numpy's picture, one step of blending apart");
            Assert.Greater(DifferingPixels(captured, BlackPicture(), 4), 2000, "the texts drew something");
            TextScene.Destroy(first, second, third);
        }

        string BlackPicture()
        {
            string path = Path.Combine(folder, "black.png");
            if (!File.Exists(path))
                Run("/usr/local/bin/convert",
                    "-size " + Screen.width + "x" + Screen.height + " xc:black \"" + path + "\"");
            return path;
        }

        // The glyphs' bounding box on the captured screen: width, height.
        static int[] InkExtent(string png)
        {
            string said = Run("/usr/local/bin/convert", "\"" + png + "\" -trim -format %w,%h info:").Trim();
            string[] parts = said.Split('\n')[0].Split(',');
            Assert.AreEqual(2, parts.Length, "convert said " + said);
            int width = 0, height = 0;
            Assert.IsTrue(int.TryParse(parts[0], NumberStyles.Integer, CultureInfo.InvariantCulture, out width) &&
                              int.TryParse(parts[1], NumberStyles.Integer, CultureInfo.InvariantCulture, out height),
                          "convert said " + said);
            return new int[] { width, height };
        }

        [Test]
        public void TheScreenSizeIsTheExtentInPixels()
        {
            camera.orthographicSize = Screen.height / 4f;  // two pixels a unit
            SpriteText text = PixelText("sized", "HHH", 100, 300);
            Vector2 size = text.GetScreenSize();
            int[] ink = InkExtent(Capture("sized"));
            // three H of advance 12 each; their ink leaves out the outer side bearings (2 + 2)
            Assert.AreEqual(36f, size.x, 1e-3f);
            Assert.AreEqual(16f, size.y, 1e-3f, "the font's size");
            Assert.AreEqual(size.x, ink[0], 5, "the extent the glyphs cover");
            Assert.AreEqual(size.y, ink[1], 5);
            Assert.AreEqual(size.x, text.TotalWidthInPixels, 1e-3f);
            Assert.AreEqual(8f, text.characterSize, 1e-4f, "16 pixels are 8 units");
            camera.orthographicSize = Screen.height / 2f;
            TextScene.Destroy(text);
        }
    }
}
