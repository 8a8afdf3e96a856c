// The JPEG encoder's files, checked by Debian's JPEG tools: the header bytes and segment order,
// the quantisation tables against cjpeg's for the same quality (as Pillow reads both), the
// Huffman tables against cjpeg's defaults, clean decodes by djpeg, jpeginfo and Pillow, and the
// quality of the decoded image against cjpeg's own float-DCT encoding of the same pixels.
using System;
using System.Globalization;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.PlatformServices
{
    [TestFixture]
    public class JpegEncoderTests
    {
        // Generated images: numpy's gradients, checkerboards, noise and a text-like pattern.
        const string kImages = @"
import numpy, sys
kind, w, h = sys.stdin.read().split()
w, h = int(w), int(h)
y, x = numpy.mgrid[0:h, 0:w]
if kind == 'gradient':
    img = numpy.stack([x * 255 // max(w - 1, 1), y * 255 // max(h - 1, 1), (x + y) * 255 // max(w + h - 2, 1)], -1)
elif kind == 'checker':
    c = ((x // 4 + y // 4) % 2) * 255
    img = numpy.stack([c, 255 - c, c // 2], -1)
elif kind == 'noise':
    img = numpy.random.default_rng(7).integers(0, 256, (h, w, 3))
elif kind == 'photo':
    img = numpy.stack([128 + 100 * numpy.sin(x / 13.0) * numpy.cos(y / 17.0), 128 + 90 * numpy.sin((x + y) / 23.0),
                       128 + 80 * numpy.cos(x / 31.0 - y / 19.0)], -1)
else:
    img = numpy.full((h, w, 3), 255)
    img[(y % 12 < 8) & (x % 7 < 4) & ((x * 3 + y) % 5 < 3)] = (20, 20, 60)
print(numpy.clip(img, 0, 255).astype(numpy.uint8).tobytes().hex())
";

        // Checks a file against the tools: prints jpeginfo's and djpeg's verdict, Pillow's size,
        // the PSNR of the decode against the source pixels, and the same for cjpeg's file.
        internal const string kCheck = @"
import io, math, os, subprocess, sys, tempfile
import numpy
from PIL import Image
lines = sys.stdin.read().split()
w, h, quality = int(lines[0]), int(lines[1]), int(lines[2])
ours = bytes.fromhex(lines[3]); source = numpy.frombuffer(bytes.fromhex(lines[4]), numpy.uint8).reshape(h, w, 3)
def psnr(data):
    img = numpy.asarray(Image.open(io.BytesIO(data)).convert('RGB'), numpy.float64)
    mse = ((img - source) ** 2).mean()
    return 99.0 if mse == 0 else 10 * math.log10(255.0 ** 2 / mse)
with tempfile.TemporaryDirectory() as d:
    path = os.path.join(d, 'ours.jpg')
    open(path, 'wb').write(ours)
    info = subprocess.run(['jpeginfo', '-c', path], capture_output=True, text=True)
    print('jpeginfo', 'OK' if info.returncode == 0 and info.stdout.split()[-1:] == ['OK'] else info.stdout.strip().replace(' ', '_'))
    dj = subprocess.run(['djpeg', '-ppm', path], capture_output=True)
    print('djpeg', 'clean' if dj.returncode == 0 and not dj.stderr else dj.stderr.decode().strip().replace(' ', '_') or 'failed')
    tran = subprocess.run(['jpegtran', '-copy', 'none', path], capture_output=True)
    print('jpegtran', 'clean' if tran.returncode == 0 and not tran.stderr else 'failed')
    print('size', *Image.open(io.BytesIO(ours)).size)
    ppm = os.path.join(d, 'source.ppm')
    open(ppm, 'wb').write(b'P6 %d %d 255\n' % (w, h) + source.tobytes())
    theirs = subprocess.run(['cjpeg', '-baseline', '-quality', str(quality), '-dct', 'float', '-sample', '1x1,1x1,1x1', ppm],
                            capture_output=True, check=True).stdout
    print('psnr', '%.3f' % psnr(ours), '%.3f' % psnr(theirs))
    q1, q2 = Image.open(io.BytesIO(ours)).quantization, Image.open(io.BytesIO(theirs)).quantization
    print('quantisation', 'equal' if {k: list(v) for k, v in q1.items()} == {k: list(v) for k, v in q2.items()} else 'different')
    def huffman(data):
        tables, at = {}, 2
        while at < len(data) and data[at] == 0xFF and data[at + 1] != 0xDA:
            marker, length = data[at + 1], data[at + 2] * 256 + data[at + 3]
            if marker == 0xC4:
                p, end = at + 4, at + 2 + length
                while p < end:
                    tc = data[p]; counts = list(data[p + 1:p + 17]); n = sum(counts)
                    tables[tc] = (counts, list(data[p + 17:p + 17 + n])); p += 17 + n
            at += 2 + length
        return tables
    print('huffman', 'equal' if huffman(ours) == huffman(theirs) else 'different')
    top = numpy.asarray(Image.open(io.BytesIO(ours)).convert('RGB'))[0, 0]
    print('topleft', *top)
";

        // The segments before the entropy data: marker and length each, then where the scan starts.
        const string kWalk = @"
import sys
data = bytes.fromhex(sys.stdin.read().strip())
at, out = 2, ['FFD8']
while True:
    marker, length = data[at + 1], data[at + 2] * 256 + data[at + 3]
    out.append('%02X%02X:%d' % (data[at], marker, length))
    at += 2 + length
    if marker == 0xDA:
        break
print(' '.join(out)); print(at)
";

        internal static string Hex(byte[] bytes)
        {
            StringBuilder text = new StringBuilder(bytes.Length * 2);
            foreach (byte b in bytes)
                text.Append(b.ToString("x2"));
            return text.ToString();
        }

        static byte[] FromHex(string hex)
        {
            byte[] bytes = new byte[hex.Length / 2];
            for (int i = 0; i < bytes.Length; i++)
                bytes[i] = Convert.ToByte(hex.Substring(i * 2, 2), 16);
            return bytes;
        }

        // The RGB bytes of a generated image, rows from the top.
        internal static byte[] Image(string kind, int width, int height)
        {
            return FromHex(PythonOracle.Run(kImages, kind + " " + width + " " + height)[0]);
        }

        // A texture of those pixels (its rows from the bottom).
        internal static Texture2D Texture(byte[] rgb, int width, int height)
        {
            Texture2D texture = new Texture2D(width, height, TextureFormat.ARGB32, false);
            Color[] colors = new Color[width * height];
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++)
                {
                    int i = ((height - 1 - y) * width + x) * 3;
                    colors[y * width + x] = new Color(rgb[i] / 255f, rgb[i + 1] / 255f, rgb[i + 2] / 255f, 1);
                }
            texture.SetPixels(colors);
            texture.Apply();
            return texture;
        }

        static byte[] Encode(Texture2D texture, float quality)
        {
            JpegEncoder encoder = new JpegEncoder(texture, quality);
            encoder.Encode();
            Assert.IsTrue(encoder.IsDone);
            return encoder.GetBytes();
        }

        [Test]
        public void TheHeadersAreTheSixSegmentsOf607Bytes()
        {
            Texture2D texture = Texture(Image("gradient", 16, 8), 16, 8);
            byte[] file = Encode(texture, 75);
            string[] walk = PythonOracle.Run(kWalk, Hex(file));
            Assert.AreEqual("FFD8 FFE0:16 FFDB:132 FFC0:17 FFC4:418 FFDA:12", walk[0]);
            Assert.AreEqual("607", walk[1]);
            byte[] app0 = { 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00,
                            0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00 };
            for (int i = 0; i < app0.Length; i++)
                Assert.AreEqual(app0[i], file[2 + i], "APP0 byte " + i);
            // SOF0: 8 bits, height 8, width 16, three components 1x1 on tables 0, 1, 1.
            byte[] sof = { 0xFF, 0xC0, 0, 17, 8, 0, 8, 0, 16, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1 };
            for (int i = 0; i < sof.Length; i++)
                Assert.AreEqual(sof[i], file[2 + 18 + 134 + i], "SOF0 byte " + i);
            Assert.AreEqual(0xFF, file[file.Length - 2]);
            Assert.AreEqual(0xD9, file[file.Length - 1]);
            Drop(texture);
        }

        [TestCase(0f, 5000)]
        [TestCase(-5f, 5000)]
        [TestCase(1f, 5000)]
        [TestCase(10f, 500)]
        [TestCase(49.5f, 101)]
        [TestCase(50f, 100)]
        [TestCase(75f, 50)]
        [TestCase(100f, 0)]
        [TestCase(150f, 0)]
        public void QualityGivesTheTablesScale(float quality, int scale)
        {
            Texture2D texture = new Texture2D(1, 1);
            Assert.AreEqual(scale, new JpegEncoder(texture, quality).QualityScale);
            Drop(texture);
        }

        [Test]
        public void QualityHundredQuantisesByOneAndFiftyByTheBaseTables()
        {
            Texture2D texture = Texture(Image("gradient", 8, 8), 8, 8);
            byte[] best = Encode(texture, 100), middle = Encode(texture, 50);
            int dqt = 2 + 18 + 4;
            for (int i = 0; i < 64; i++)
            {
                Assert.AreEqual(1, best[dqt + 1 + i]);
                Assert.AreEqual(1, best[dqt + 66 + i]);
            }
            Assert.AreEqual(16, middle[dqt + 1]);
            Assert.AreEqual(17, middle[dqt + 66]);
            Drop(texture);
        }

        // (image, width, height, quality)
        [TestCase("gradient", 1, 1, 75)]
        [TestCase("checker", 10, 7, 50)]
        [TestCase("noise", 16, 8, 90)]
        [TestCase("text", 480, 320, 75)]
        [TestCase("photo", 480, 320, 90)]
        [TestCase("photo", 64, 48, 10)]
        [TestCase("gradient", 33, 17, 1)]
        [TestCase("noise", 40, 24, 25)]
        [TestCase("checker", 24, 24, 100)]
        public void DebiansToolsReadTheFilesAndCjpegAgreesOnTheTables(string kind, int width, int height, int quality)
        {
            AssertToolsAgree(Image(kind, width, height), width, height, quality, kind == "photo" && quality == 90);
        }

        // A frame the engine rendered (a lit cube before the camera's clear colour), read back
        // from its target.
        [Test]
        public void AFrameRenderedByTheEngineEncodesLikeCjpeg()
        {
            const int width = 96, height = 64;
            GameObject cube = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            cube.transform.position = new Vector3(0, 0, 200);
            cube.transform.eulerAngles = new Vector3(20, 35, 0);
            cube.renderer.material.mainTexture = (Texture2D)Resources.Load("korva-testhost/White", typeof(Texture2D));
            GameObject eye = new GameObject("Frame Camera");
            eye.transform.position = new Vector3(0, 0, 197);
            Camera camera = (Camera)eye.AddComponent(typeof(Camera));
            camera.enabled = false;
            camera.backgroundColor = new Color(0.2f, 0.4f, 0.7f, 1);
            RenderTexture target = new RenderTexture(width, height, 24);
            camera.targetTexture = target;
            camera.Render();
            byte[] rgba = EngineHost.TargetPixels(target);
            byte[] rgb = new byte[width * height * 3];
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++)
                    for (int c = 0; c < 3; c++)
                        rgb[(y * width + x) * 3 + c] = rgba[((height - 1 - y) * width + x) * 4 + c];
            camera.targetTexture = null;
            KorvaEngine.Object.DestroyImmediate(target);
            KorvaEngine.Object.DestroyImmediate(eye);
            KorvaEngine.Object.DestroyImmediate(cube);
            AssertToolsAgree(rgb, width, height, 75, false);
        }

        static void AssertToolsAgree(byte[] rgb, int width, int height, int quality, bool photoAtNinety)
        {
            Texture2D texture = Texture(rgb, width, height);
            byte[] file = Encode(texture, quality);
            string input = width + " " + height + " " + quality + "\n" + Hex(file) + "\n" + Hex(rgb) + "\n";
            string[] report = PythonOracle.Run(kCheck, input);
            Assert.AreEqual("jpeginfo OK", report[0]);
            Assert.AreEqual("djpeg clean", report[1]);
            Assert.AreEqual("jpegtran clean", report[2]);
            Assert.AreEqual("size " + width + " " + height, report[3]);
            string[] psnr = report[4].Split(' ');
            double ours = double.Parse(psnr[1], CultureInfo.InvariantCulture);
            double theirs = double.Parse(psnr[2], CultureInfo.InvariantCulture);
            Assert.GreaterOrEqual(ours, theirs - 0.5, "PSNR against cjpeg -dct float -sample 1x1");
            if (photoAtNinety)
                Assert.GreaterOrEqual(ours, 35.0);
            Assert.AreEqual("quantisation equal", report[5]);
            Assert.AreEqual("huffman equal", report[6]);
            Drop(texture);
        }

        [Test]
        public void ARedTopRowDecodesRed()
        {
            byte[] rgb = new byte[16 * 16 * 3];
            for (int i = 0; i < rgb.Length; i++)
                rgb[i] = (byte)(i / 3 < 16 * 8 && i % 3 != 0 ? 0 : 255);
            Texture2D texture = Texture(rgb, 16, 16);
            byte[] file = Encode(texture, 90);
            string[] report = PythonOracle.Run(kCheck, "16 16 90\n" + Hex(file) + "\n" + Hex(rgb) + "\n");
            string[] top = report[7].Split(' ');
            Assert.Greater(int.Parse(top[1]), 200, report[7]);
            Assert.Less(int.Parse(top[2]), 60, report[7]);
            Assert.Less(int.Parse(top[3]), 60, report[7]);
            Drop(texture);
        }

        // A width of 10 repeats column 9 in columns 10 to 15: the scan is that of a 16-wide image
        // whose last six columns copy column 9.
        [Test]
        public void BlocksPastTheEdgeRepeatTheEdgePixels()
        {
            byte[] narrow = Image("noise", 10, 8);
            byte[] wide = new byte[16 * 8 * 3];
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 16; x++)
                    for (int c = 0; c < 3; c++)
                        wide[(y * 16 + x) * 3 + c] = narrow[(y * 10 + Math.Min(x, 9)) * 3 + c];
            Texture2D a = Texture(narrow, 10, 8), b = Texture(wide, 16, 8);
            byte[] first = Encode(a, 75), second = Encode(b, 75);
            Assert.AreEqual(first.Length, second.Length);
            for (int i = 607; i < first.Length; i++)
                Assert.AreEqual(second[i], first[i], "scan byte " + i);
            Drop(a);
            Drop(b);
        }

        [Test]
        public void BytesBeforeEncodingAreAnErrorAndOneZeroByte()
        {
            Texture2D texture = new Texture2D(2, 2);
            JpegEncoder encoder = new JpegEncoder(texture, 75);
            EngineHost.ClearLog();
            Assert.AreEqual(new byte[] { 0 }, encoder.GetBytes());
            StringAssert.Contains(JpegEncoder.NotEncodedText, EngineHost.ReadLog());
            Drop(texture);
        }

        [Test]
        public void ASecondEncodeKeepsTheFirstFile()
        {
            Texture2D texture = Texture(Image("checker", 8, 8), 8, 8);
            JpegEncoder encoder = new JpegEncoder(texture, 75);
            encoder.Encode();
            byte[] first = encoder.GetBytes();
            EngineHost.ClearLog();
            encoder.Encode();
            StringAssert.Contains(JpegEncoder.EncodedTwiceText, EngineHost.ReadLog());
            Assert.IsTrue(encoder.IsDone);
            Assert.AreEqual(first, encoder.GetBytes());
            Drop(texture);
        }

        [Test]
        public void TheEncoderReadsThePixelsOnceWhenMade()
        {
            Texture2D texture = Texture(Image("gradient", 8, 8), 8, 8);
            JpegEncoder encoder = new JpegEncoder(texture, 75);
            byte[] before = Encode(texture, 75);
            texture.SetPixels(new Color[64]);
            texture.Apply();
            encoder.Encode();
            Assert.AreEqual(before, encoder.GetBytes());
            Drop(texture);
        }

        // Pixels from a fixed generator: "noise" (every channel random, the most and longest
        // codes and many 0xFF bytes to stuff), "bands" (sharp stripes) and "flat" (one colour).
        static Texture2D Generated(string kind, int width, int height)
        {
            byte[] rgb = new byte[width * height * 3];
            uint state = 2463534242;
            for (int i = 0; i < rgb.Length; i++)
            {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                int pixel = i / 3, x = pixel % width, y = pixel / width;
                if (kind == "noise")
                    rgb[i] = (byte)state;
                else if (kind == "bands")
                    rgb[i] = (byte)(((x / 3 + y / 5 + i % 3) % 2) * 255);
                else
                    rgb[i] = (byte)(90 + 40 * (i % 3));
            }
            return Texture(rgb, width, height);
        }

        // Files of generated images keep the bytes the encoder wrote when its bit writer put out
        // one bit at a time (their MD5 digests, taken then).
        [TestCase("noise", 1, 1, 75, "b665025ab50ab8ba61a750331e04f289")]
        [TestCase("noise", 10, 7, 50, "032f4a80ad43fd5f3da36ea4d762bd56")]
        [TestCase("noise", 64, 48, 100, "d9b80c1611e090440650c0fefbc55163")]
        [TestCase("noise", 200, 120, 25, "33c99650cf9663b2d4f9ec4b53d4267b")]
        [TestCase("bands", 33, 17, 90, "6ef7ebadf04ff3d0d8d75ba58ad2d43f")]
        [TestCase("bands", 96, 64, 100, "04a00703c95866dd4414a3ba281a465e")]
        [TestCase("flat", 40, 24, 1, "fafc17918fe5020536457569b40241a4")]
        public void FilesOfGeneratedImagesKeepTheirBytes(string kind, int width, int height, int quality, string md5)
        {
            Texture2D texture = Generated(kind, width, height);
            byte[] digest = System.Security.Cryptography.MD5.Create().ComputeHash(Encode(texture, quality));
            Assert.AreEqual(md5, Hex(digest));
            Drop(texture);
        }

        // The writer writes the plain writer's files, byte for byte: sizes around the block edge
        // (partial blocks to the right and below), qualities from the coarsest to the finest
        // tables, and pixels of every byte value, of any float in [0, 1] and of runs of zeros
        // long enough for the 16-zero codes.
        [TestCase(1, 1)]
        [TestCase(8, 8)]
        [TestCase(9, 7)]
        [TestCase(17, 33)]
        [TestCase(100, 3)]
        [TestCase(130, 66)]
        public void TheWriterWritesThePlainWritersFiles(int width, int height)
        {
            System.Random random = new System.Random(width * 1000 + height);
            for (int kind = 0; kind < 3; kind++)
            {
                Color[] pixels = new Color[width * height];
                for (int i = 0; i < pixels.Length; i++)
                {
                    if (kind == 0)
                        pixels[i] = new Color(random.Next(256) / 255f, random.Next(256) / 255f,
                                              random.Next(256) / 255f, 1);
                    else if (kind == 1)
                        pixels[i] = new Color((float)random.NextDouble(), (float)random.NextDouble(),
                                              (float)random.NextDouble(), 1);
                    else
                        pixels[i] = (i % width) % 16 == 0 && random.Next(4) == 0 ? new Color(1, 0.5f, 0, 1)
                                                                                : new Color(0.2f, 0.2f, 0.2f, 1);
                }
                foreach (int scale in new[] { 1, 10, 50, 100, 200, 5000 })
                {
                    EncoderByteSink plain = new EncoderByteSink(), ours = new EncoderByteSink();
                    PlainJpegFileWriter.Write(plain, pixels, width, height, scale);
                    JpegFileWriter.Write(ours, pixels, width, height, scale);
                    Assert.AreEqual(plain.GetAllBytes(), ours.GetAllBytes(), "kind " + kind + ", scale " + scale);
                }
            }
        }

        internal static void Drop(KorvaEngine.Object o)
        {
            KorvaEngine.Object.DestroyImmediate(o);
        }
    }
}
