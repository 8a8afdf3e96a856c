// The screen-sized solid texture and the screen-fade object, read back from the texture and
// from frames the renderer drew on the headless context.
using System;
using System.IO;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class ScreenFadeTests
    {
        GameObject eye;

        [SetUp]
        public void MakeCamera()
        {
            eye = new GameObject("fade camera");
            Camera camera = eye.AddComponent<Camera>();
            camera.backgroundColor = new Color(0.1f, 0.3f, 0.2f, 1);
            eye.AddComponent<GUILayer>();
        }

        [TearDown]
        public void Clear()
        {
            Tween.ScreenFadeDestroy();
            KorvaEngine.Object.Destroy(eye);
            TweenFixtures.Clear();
        }

        // A new object is in the presented frame only a frame or two after it was made.
        const int kSettleFrames = 3;

        static byte[] CaptureBytes()
        {
            EngineHost.StepFrames(kSettleFrames);
            string path = Path.GetTempFileName();
            try
            {
                Assert.IsTrue(EngineHost.CaptureFrame(path));
                return File.ReadAllBytes(path);
            }
            finally
            {
                File.Delete(path);
            }
        }

        static long Allocated()
        {
            return (long)typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread").Invoke(null, null);
        }

        [Test]
        public void TheSolidTextureIsScreenSizedInOneColourWithoutAColourPerPixel()
        {
            Color color = new Color(0.8f, 0.4f, 0.2f, 1);
            Allocated();
            long before = Allocated();
            Texture2D texture = Tween.MakeSolidTexture(color);
            long allocated = Allocated() - before;
            Assert.AreEqual(Screen.width, texture.width);
            Assert.AreEqual(Screen.height, texture.height);
            if (Environment.GetEnvironmentVariable("KORVA_DEVICE_PROFILE") != null)
                Assert.AreEqual(new[] { 480, 320 }, new[] { texture.width, texture.height },
                                "the small screen's profile");
            // a row of colours, not one per screen pixel (16 bytes each)
            Assert.Less(allocated, (long)Screen.width * Screen.height, "bytes allocated");
            Color[] pixels = texture.GetPixels();
            Assert.AreEqual(Screen.width * Screen.height, pixels.Length);
            for (int i = 0; i < pixels.Length; ++i)
                if (Mathf.Abs(pixels[i].r - color.r) > 0.003f || Mathf.Abs(pixels[i].g - color.g) > 0.003f ||
                    Mathf.Abs(pixels[i].b - color.b) > 0.003f || pixels[i].a != 1)
                    Assert.Fail("pixel " + i + " is " + pixels[i]);

            // uploaded: drawn across the screen through a GUI texture, grey 0.5 leaving it as it is
            GameObject shown = new GameObject("solid shown");
            shown.transform.position = new Vector3(0.5f, 0.5f, 0);
            GUITexture gui = shown.AddComponent<GUITexture>();
            gui.texture = texture;
            gui.color = new Color(0.5f, 0.5f, 0.5f, 1);
            EngineHost.StepFrames(kSettleFrames);
            string path = Path.GetTempFileName();
            try
            {
                Assert.IsTrue(EngineHost.CaptureFrame(path));
                foreach (int[] at in new[] { new[] { 1, 1 }, new[] { Screen.width / 2, Screen.height / 3 },
                                             new[] { Screen.width - 2, Screen.height - 2 } })
                {
                    Color32 pixel = EngineHost.PixelOfPng(path, at[0], at[1]);
                    Assert.AreEqual(204, pixel.r, 2, "red at " + at[0] + "," + at[1]);
                    Assert.AreEqual(102, pixel.g, 2, "green at " + at[0] + "," + at[1]);
                    Assert.AreEqual(51, pixel.b, 2, "blue at " + at[0] + "," + at[1]);
                }
            }
            finally
            {
                File.Delete(path);
                KorvaEngine.Object.Destroy(shown);
            }
        }

        [Test]
        public void OneFadeObjectAtATimeInTheMiddleInFrontAndTransparent()
        {
            byte[] without = CaptureBytes();
            int guiTextures = KorvaEngine.Object.FindObjectsOfType(typeof(GUITexture)).Length;
            GameObject fade = Tween.ScreenFadeCreate();
            Assert.IsNotNull(fade);
            Assert.AreSame(fade, Tween.screenFadeObject);
            Assert.AreEqual(Tween.ScreenFadeObjectName, fade.name);
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 999999), fade.transform.position);
            GUITexture gui = fade.GetComponent<GUITexture>();
            Assert.IsNotNull(gui);
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 0), gui.color);
            Assert.AreEqual(Screen.width, gui.texture.width);
            Assert.AreEqual(without, CaptureBytes(), "the transparent fade changes nothing on the screen");

            Texture2D other = new Texture2D(4, 4);
            Assert.IsNull(Tween.ScreenFadeCreate(other, 5));
            Assert.IsNull(Tween.ScreenFadeCreate());
            Assert.AreEqual(guiTextures + 1, KorvaEngine.Object.FindObjectsOfType(typeof(GUITexture)).Length);
            Tween.ScreenFadeSetTexture(other);
            Assert.AreSame(other, gui.texture);
            Tween.ScreenFadeSetDepth(7);
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 7), fade.transform.position);

            Tween.ScreenFadeDestroy();
            EngineHost.StepFrames(1);
            Assert.IsFalse(Tween.screenFadeObject);  // the stale field counts as absent
            Tween.ScreenFadeSetTexture(other);       // nothing there to change: no error
            Tween.ScreenFadeSetDepth(3);
            GameObject again = Tween.ScreenFadeCreate(other, 12);
            Assert.IsNotNull(again);
            Assert.AreNotSame(fade, again);
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 12), again.transform.position);
            Assert.AreSame(other, again.GetComponent<GUITexture>().texture);
        }
    }
}
