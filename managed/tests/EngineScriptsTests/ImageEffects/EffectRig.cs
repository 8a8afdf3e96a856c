// What the effect tests share: the scene's cameras rendering into a target of a chosen size, an
// effect added with its shaders, the target's pixels read back, and the render-texture pool
// between frames.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.ImageEffects
{
    public class EffectRig
    {
        public readonly Camera camera;
        public readonly RenderTexture target;
        public readonly ShaderShelf shelf;
        readonly List<Component> added = new List<Component>();

        // The camera that sees nothing renders black (0, 0, 0, 0); the effects camera sees the scene.
        public EffectRig(string cameraName, int width, int height)
        {
            shelf = ShaderShelf.Find();
            camera = GameObject.Find(cameraName).camera;
            target = new RenderTexture(width, height, 24);
            camera.targetTexture = target;
            camera.depthTextureMode = 0;
        }

        public static EffectRig Marks(int width, int height)
        {
            return new EffectRig("Mark Camera", width, height);
        }

        public static EffectRig Scene(int width, int height)
        {
            return new EffectRig("Effects Camera", width, height);
        }

        public T Add<T>() where T : Component
        {
            return (T)Add<Component>(typeof(T));
        }

        public T Add<T>(System.Type type) where T : Component
        {
            T effect = (T)camera.gameObject.AddComponent(type);
            added.Add(effect);
            return effect;
        }

        // One frame: Start of what was just added, then the camera's render through its filters.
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

        // The middle pixel in units of 1/255: red, green, blue, alpha.
        public int[] Middle()
        {
            return PixelAt(target.width / 2, target.height / 2);
        }

        public int[] PixelAt(int x, int y)
        {
            byte[] pixels = Pixels();
            int i = (y * target.width + x) * 4;
            return new int[] { pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3] };
        }

        public static void AssertPoolBalanced()
        {
            Assert.AreEqual(0, EngineHost.TemporaryPool()[0], "temporaries still taken after the frame");
        }

        // The sizes of the free temporaries, as "w x h" texts.
        public static List<string> FreeSizes()
        {
            int[] pool = EngineHost.TemporaryPool();
            List<string> sizes = new List<string>();
            for (int i = 2; i + 1 < pool.Length; i += 2)
                sizes.Add(pool[i] + "x" + pool[i + 1]);
            return sizes;
        }

        public void Dispose()
        {
            foreach (Component effect in added)
                if (effect)
                    Object.DestroyImmediate(effect);
            added.Clear();
            camera.targetTexture = null;
            camera.depthTextureMode = 0;
            Object.DestroyImmediate(target);
            EngineHost.StepFrames(1);
        }
    }
}
