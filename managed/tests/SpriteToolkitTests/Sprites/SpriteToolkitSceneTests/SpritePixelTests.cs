// Sprites on screen: an orthographic camera with one world unit per screen pixel and a
// point-filtered atlas of distinct colour cells. A pixel-exact sprite of a 64-texel frame covers
// 64 pixels, trims and clips end at the predicted columns, a counter-clockwise sprite is drawn
// mirrored about its origin, and 100 batched sprites draw exactly what 100 standalone ones
// draw and numpy predicts (ImageMagick's compare counts no differing pixel).
using System.Diagnostics;
using System.IO;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitSceneTests
{
    [TestFixture]
    public class SpritePixelTests
    {
        const string kCullingShader =
            "Shader \"Tests/Culled Sprite\" {\n" +
            "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
            "  SubShader {\n" +
            "    Pass {\n" +
            "      Lighting Off ZWrite Off\n" +
            "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }\n" +
            "      SetTexture [_MainTex] { combine texture * primary }\n" +
            "    }\n" +
            "  }\n" +
            "}\n";
        const int kCell = 64;

        Camera camera;
        Camera[] others;
        Material atlas;
        string folder;

        // Cell (cx, cy) from the texture's top left: red and green from its column and row.
        static Color CellColor(int cx, int cy)
        {
            return new Color(cx / 3f, cy / 3f, 1, 1);
        }

        [TestFixtureSetUp]
        public void Open()
        {
            camera = SpriteScene.OrthoCamera("Pixel Camera");
            camera.orthographicSize = Screen.height / 2f;  // one unit a pixel
            others = SpriteScene.Solo(camera);
            Texture2D texture = new Texture2D(256, 256);
            Color[] texels = new Color[256 * 256];
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) texels[y * 256 + x] = CellColor(x / kCell, (255 - y) / kCell);
            texture.SetPixels(texels);
            texture.filterMode = FilterMode.Point;
            texture.Apply();
            atlas = new Material(kCullingShader);
            atlas.mainTexture = texture;
            folder = Path.Combine(Path.GetTempPath(), "korva-sprite-pixels-" + System.Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            GameObject stored = GameObject.Find("Batch");
            if (stored != null) stored.renderer.enabled = false;
        }

        [TestFixtureTearDown]
        public void Close()
        {
            SpriteScene.Destroy(camera);
            SpriteScene.Restore(others);
            GameObject stored = GameObject.Find("Batch");
            if (stored != null) stored.renderer.enabled = true;
            Directory.Delete(folder, true);
        }

        string Capture(string name)
        {
            EngineHost.StepFrames(2);
            string path = Path.Combine(folder, name + ".png");
            Assert.IsTrue(EngineHost.CaptureFrame(path));
            return path;
        }

        // A pixel-exact sprite showing the cell (cx, cy), its top-left corner at a screen pixel.
        SingleFrameSprite Cell(string name, int cx, int cy, int texels, int left, int top, SpriteBatchManager manager)
        {
            Vector3 at = new Vector3(left - Screen.width / 2f, top - Screen.height / 2f, 0);
            SingleFrameSprite sprite = SingleFrameSprite.Create(name, at);
            sprite.anchor = QuadAnchor.UpperLeft;
            sprite.pixelExact = true;
            sprite.viewCamera = camera;
            if (manager != null)
            {
                sprite.IsManaged = true;
                sprite.batchManager = manager;
                manager.AttachSprite(sprite);
            }
            else
            {
                sprite.AssignMaterial(atlas);
            }
            EngineHost.StepFrames(1);
            sprite.SetUVArea(
                new Rect(cx * kCell / 256f, 1 - (cy * kCell + texels) / 256f, texels / 256f, texels / 256f));
            return sprite;
        }

        static bool IsCell(string png, int x, int y, int cx, int cy)
        {
            Color32 seen = EngineHost.PixelOfPng(png, x, y);
            Color want = CellColor(cx, cy);
            return System.Math.Abs(seen.r - want.r * 255) <= 8 && System.Math.Abs(seen.g - want.g * 255) <= 8 &&
                   seen.b >= 247;
        }

        [Test]
        public void PixelExactTrimmedClippedAndMirroredSpritesEndWherePredicted()
        {
            // (screen y from the bottom of each sprite's middle row)
            SingleFrameSprite exact = Cell("exact", 1, 1, 64, 100, 900, null);
            SingleFrameSprite trimmed = Cell("trimmed", 2, 0, 64, 100, 800, null);
            trimmed.TrimRight(0.25f);
            SingleFrameSprite clipped = Cell("clipped", 3, 2, 64, 100, 700, null);
            float clipLeft = 120 - Screen.width / 2f;
            clipped.ClipArea = new Rect3D(new Rect(clipLeft, -Screen.height, 1000, 2 * Screen.height));
            SingleFrameSprite mirrored = Cell("mirrored", 0, 3, 64, 100, 600, null);
            Material unculled = new Material(SpriteScene.ShaderText);  // sprites draw both faces
            unculled.mainTexture = atlas.mainTexture;
            mirrored.AssignMaterial(unculled);
            mirrored.winding = QuadWinding.CounterClockwise;
            mirrored.Resize(mirrored.width, mirrored.height);
            string png = Capture("shapes");
            Assert.AreEqual(64f, exact.width, 1e-3f);
            // exact: columns 100..163
            Assert.IsTrue(IsCell(png, 100, 870, 1, 1), "exact, first column");
            Assert.IsTrue(IsCell(png, 163, 870, 1, 1), "exact, last column");
            Assert.IsFalse(IsCell(png, 99, 870, 1, 1));
            Assert.IsFalse(IsCell(png, 164, 870, 1, 1));
            // trimmed to a quarter: columns 100..115
            Assert.IsTrue(IsCell(png, 115, 770, 2, 0), "trimmed, last column");
            Assert.IsFalse(IsCell(png, 116, 770, 2, 0), "trimmed away");
            // clipped at screen x 120: columns 120..163
            Assert.IsFalse(IsCell(png, 119, 670, 3, 2), "clipped away");
            Assert.IsTrue(IsCell(png, 120, 670, 3, 2), "clipped, first column");
            Assert.IsTrue(IsCell(png, 163, 670, 3, 2), "clipped, last column");
            // counter-clockwise: mirrored about the object's origin, columns 36..99, still drawn
            // (its triangles face the other way: a culling shader would drop it)
            Assert.IsTrue(IsCell(png, 36, 570, 0, 3), "mirrored, first column");
            Assert.IsTrue(IsCell(png, 99, 570, 0, 3), "mirrored, last column");
            Assert.IsFalse(IsCell(png, 100, 570, 0, 3));
            SpriteScene.Destroy(exact, trimmed, clipped, mirrored);
        }

        // numpy's picture of the hundred sprites: 32-pixel squares of their cells' colours on
        // black, as the 5-6-5 surface stores them.
        const string kReference = @"
import sys, zlib, struct
import numpy as np
path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def stored(v, bits):
    q = int(round(v * ((1 << bits) - 1)))
    return (q << (8 - bits)) | (q >> (2 * bits - 8))
image = np.zeros((height, width, 4), dtype=np.uint8)
image[:, :, 3] = 255
for i in range(100):
    row, column = i // 10, i % 10
    cx, cy = column % 4, row % 4
    top = height - (900 - 60 * row)
    left = 20 + 60 * column
    image[top:top + 32, left:left + 32, 0] = stored(round(cx / 3 * 255) / 255, 5)
    image[top:top + 32, left:left + 32, 1] = stored(round(cy / 3 * 255) / 255, 6)
    image[top:top + 32, left:left + 32, 2] = stored(1.0, 5)
raw = b''.join(b'\x00' + image[y].tobytes() for y in range(height))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
with open(path, 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
print('written')
";

        static string Reference(string folder)
        {
            string script = Path.Combine(folder, "reference.py");
            string path = Path.Combine(folder, "reference.png");
            File.WriteAllText(script, kReference);
            ProcessStartInfo start = new ProcessStartInfo("/usr/bin/python3", "\"" + script + "\" \"" + path + "\" " +
                                                          Screen.width + " " + Screen.height);
            start.UseShellExecute = false;
            start.RedirectStandardOutput = true;
            start.RedirectStandardError = true;
            using (Process process = Process.Start(start))
            {
                string errors = process.StandardError.ReadToEnd();
                process.WaitForExit();
                Assert.AreEqual(0, process.ExitCode, "the reference did not draw: " + errors);
            }
            return path;
        }

        static int DifferingPixels(string a, string b)
        {
            ProcessStartInfo start =
                new ProcessStartInfo("/usr/bin/compare", "-metric AE \"" + a + "\" \"" + b + "\" null:");
            start.UseShellExecute = false;
            start.RedirectStandardError = true;
            start.RedirectStandardOutput = true;
            using (Process process = Process.Start(start))
            {
                string said = process.StandardError.ReadToEnd().Trim();
                process.WaitForExit();
                return (int)double.Parse(said.Split(' ')[0], System.Globalization.CultureInfo.InvariantCulture);
            }
        }

        [Test]
        public void AHundredBatchedSpritesDrawWhatAHundredStandaloneOnesDraw()
        {
            SpriteBatchManager manager = SpriteScene.Manager("pixel batch", atlas, 16);
            string[] captures = new string[2];
            for (int pass = 0; pass < 2; ++pass)
            {
                SingleFrameSprite[] sprites = new SingleFrameSprite[100];
                for (int i = 0; i < 100; ++i)
                {
                    int row = i / 10, column = i % 10;
                    sprites[i] = Cell((pass == 0 ? "own " : "batched ") + i, column % 4, row % 4, 32,
                                      20 + 60 * column, 900 - 60 * row, pass == 0 ? null : manager);
                    sprites[i].Tint = new Color(1, 1, 1, 1);
                }
                captures[pass] = Capture(pass == 0 ? "standalone" : "batched");
                Assert.IsTrue(IsCell(captures[pass], 20 + 60 * 3 + 16, 900 - 60 * 2 - 16, 3, 2),
                              "sprite 23 shows its cell");
                foreach (SingleFrameSprite s in sprites) Object.Destroy(s.gameObject);
                EngineHost.StepFrames(1);
            }
            Assert.AreEqual(0, DifferingPixels(captures[0], captures[1]));
            Assert.AreEqual(0, DifferingPixels(captures[1], Reference(folder)), "against numpy's picture");
            SpriteScene.Destroy(manager);
        }
    }
}
