// What the effect tests share: the scene camera rendering into a target of a chosen size through
// a stage that shows a generated image, the effects added after it, the target's pixels read
// back, the render-texture pool between frames, and generated images.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.SceneEffects
{
    public class EffectRig
    {
        public readonly Camera camera;
        public RenderTexture target;
        public readonly EffectShelf shelf;
        readonly ImageStage stage;
        readonly List<Object> made = new List<Object>();

        public EffectRig(int width, int height)
        {
            shelf = EffectShelf.Find();
            camera = GameObject.Find("Effects Camera").camera;
            camera.depthTextureMode = 0;
            stage = (ImageStage)camera.gameObject.AddComponent(typeof(ImageStage));
            made.Add(stage);
            Resize(width, height);
        }

        public void Resize(int width, int height)
        {
            if (target)
                Object.DestroyImmediate(target);
            target = new RenderTexture(width, height, 24);
            camera.targetTexture = target;
        }

        public T Add<T>() where T : Component
        {
            T effect = (T)camera.gameObject.AddComponent(typeof(T));
            made.Add(effect);
            return effect;
        }

        // The image the stage shows from now on (RGBA bytes, rows from the bottom).
        public void Show(byte[] rgba, int width, int height)
        {
            stage.image = Texture(rgba, width, height);
        }

        public Texture2D Texture(byte[] rgba, int width, int height)
        {
            Texture2D texture = new Texture2D(width, height, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Bilinear;
            texture.wrapMode = TextureWrapMode.Clamp;
            Color[] colors = new Color[width * height];
            for (int i = 0; i < colors.Length; i++)
                colors[i] = new Color(rgba[i * 4] / 255f, rgba[i * 4 + 1] / 255f, rgba[i * 4 + 2] / 255f,
                                      rgba[i * 4 + 3] / 255f);
            texture.SetPixels(colors);
            texture.Apply();
            made.Add(texture);
            return texture;
        }

        public void Frame()
        {
            EngineHost.StepFrames(1);
        }

        public byte[] Pixels()
        {
            byte[] pixels = EngineHost.TargetPixels(target);
            Assert.IsNotNull(pixels, "the target could not be read");
            return pixels;
        }

        public void AssertMatches(string model, float[] parameters, int tolerance, params byte[][] images)
        {
            byte[] expected = NumpyModels.Run(model, parameters, target.width, target.height, images);
            string where;
            byte[] actual = Pixels();
            int worst = NumpyModels.MaxDifference(actual, expected, target.width, out where);
            if (worst > tolerance)
            {
                int bad = 0;
                for (int i = 0; i < actual.Length; i++)
                    if (i % 4 != 3 && System.Math.Abs(actual[i] - expected[i]) > tolerance)
                        bad++;
                where += " (" + bad + " channel values off)";
            }
            Assert.LessOrEqual(worst, tolerance, model + " at " + where);
        }

        public static void AssertPoolBalanced()
        {
            Assert.AreEqual(0, EngineHost.TemporaryPool()[0], "temporaries still taken after the frame");
        }

        public void Dispose()
        {
            foreach (Object o in made)
                if (o)
                    Object.DestroyImmediate(o);
            made.Clear();
            camera.targetTexture = null;
            camera.depthTextureMode = 0;
            Object.DestroyImmediate(target);
            EngineHost.StepFrames(1);
        }

        // Generated images, RGBA bytes with rows from the bottom.
        public static byte[] Checkerboard(int width, int height, int square)
        {
            byte[] rgba = new byte[width * height * 4];
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++)
                {
                    bool white = ((x / square) + (y / square)) % 2 == 0;
                    int i = (y * width + x) * 4;
                    rgba[i] = rgba[i + 1] = rgba[i + 2] = (byte)(white ? 255 : 0);
                    rgba[i + 3] = 255;
                }
            return rgba;
        }

        public static byte[] Gradient(int width, int height)
        {
            byte[] rgba = new byte[width * height * 4];
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++)
                {
                    int i = (y * width + x) * 4;
                    rgba[i] = (byte)(x * 255 / (width - 1));
                    rgba[i + 1] = (byte)(y * 255 / (height - 1));
                    rgba[i + 2] = (byte)((x + y) * 255 / (width + height - 2));
                    rgba[i + 3] = 255;
                }
            return rgba;
        }

        // A gradient with a bright square and a dark bar: edges of several strengths.
        public static byte[] Shapes(int width, int height)
        {
            byte[] rgba = Gradient(width, height);
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++)
                {
                    int i = (y * width + x) * 4;
                    if (x >= width / 4 && x < width / 2 && y >= height / 4 && y < height / 2)
                        rgba[i] = rgba[i + 1] = rgba[i + 2] = 240;
                    else if (x >= width * 5 / 8 && x < width * 3 / 4)
                        rgba[i] = rgba[i + 1] = rgba[i + 2] = 20;
                }
            return rgba;
        }

        public static byte[] SingleWhitePixel(int width, int height, int px, int py)
        {
            byte[] rgba = new byte[width * height * 4];
            for (int i = 3; i < rgba.Length; i += 4)
                rgba[i] = 255;
            int at = (py * width + px) * 4;
            rgba[at] = rgba[at + 1] = rgba[at + 2] = 255;
            return rgba;
        }

        public static byte[] Uniform(int width, int height, byte r, byte g, byte b)
        {
            byte[] rgba = new byte[width * height * 4];
            for (int i = 0; i < rgba.Length; i += 4)
            {
                rgba[i] = r;
                rgba[i + 1] = g;
                rgba[i + 2] = b;
                rgba[i + 3] = 255;
            }
            return rgba;
        }
    }
}
