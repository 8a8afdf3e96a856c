// The game's JPEG writer: the same file as the platform services' encoder for the same pixels,
// the pixels copied when it is made, no bytes before encoding, and a 10 x 10 texture whose
// file states 10 x 10 and decodes with its edges repeated.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.PlatformServices
{
    [TestFixture]
    public class ImageEncoderTests
    {
        [TestCase(-5f, 5000)]
        [TestCase(0f, 5000)]
        [TestCase(75f, 50)]
        [TestCase(100f, 0)]
        [TestCase(150f, 0)]
        public void WritesTheSameFileAsTheServicesEncoder(float quality, int scale)
        {
            Texture2D texture = JpegEncoderTests.Texture(JpegEncoderTests.Image("photo", 24, 16), 24, 16);
            ImageEncoder ours = new ImageEncoder(texture, quality);
            Assert.AreEqual(scale, ours.ScaleFactor);
            ours.Encode();
            JpegEncoder theirs = new JpegEncoder(texture, quality);
            theirs.Encode();
            byte[] file = ours.GetBytes();
            Assert.AreEqual(theirs.GetBytes(), file);
            Assert.AreEqual(new byte[] { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10 },
                            new[] { file[0], file[1], file[2], file[3], file[4], file[5] });
            JpegEncoderTests.Drop(texture);
        }

        [Test]
        public void ThePixelsAreCopiedWhenTheEncoderIsMade()
        {
            Texture2D texture = JpegEncoderTests.Texture(JpegEncoderTests.Image("checker", 8, 8), 8, 8);
            ImageEncoder early = new ImageEncoder(texture, 75);
            texture.SetPixels(new Color[64]);
            texture.Apply();
            ImageEncoder late = new ImageEncoder(texture, 75);
            early.Encode();
            late.Encode();
            Assert.AreNotEqual(late.GetBytes(), early.GetBytes());
            JpegEncoderTests.Drop(texture);
        }

        [Test]
        public void BeforeEncodingThereAreNoBytes()
        {
            Texture2D texture = new Texture2D(2, 2);
            ImageEncoder encoder = new ImageEncoder(texture, 75);
            EngineHost.ClearLog();
            Assert.AreEqual(0, encoder.GetBytes().Length);
            StringAssert.Contains(ImageEncoder.NotEncodedText, EngineHost.ReadLog());
            JpegEncoderTests.Drop(texture);
        }

        // Its top row red, the rest white; the file states 10 x 10 and decodes cleanly.
        [Test]
        public void ATenByTenTextureStatesItsSizeAndKeepsItsRedTopRow()
        {
            byte[] rgb = new byte[10 * 10 * 3];
            for (int i = 0; i < rgb.Length; i++)
                rgb[i] = (byte)(i / 3 < 10 && i % 3 != 0 ? 0 : 255);
            Texture2D texture = JpegEncoderTests.Texture(rgb, 10, 10);
            ImageEncoder encoder = new ImageEncoder(texture, 90);
            encoder.Encode();
            byte[] file = encoder.GetBytes();
            string[] report = PythonOracle.Run(JpegEncoderTests.kCheck, "10 10 90\n" + JpegEncoderTests.Hex(file) +
                                                                            "\n" + JpegEncoderTests.Hex(rgb) + "\n");
            Assert.AreEqual("jpeginfo OK", report[0]);
            Assert.AreEqual("djpeg clean", report[1]);
            Assert.AreEqual("size 10 10", report[3]);
            string[] top = report[7].Split(' ');
            Assert.Greater(int.Parse(top[1]), 200, report[7]);
            Assert.Less(int.Parse(top[2]), 80, report[7]);
            JpegEncoderTests.Drop(texture);
        }
    }
}
