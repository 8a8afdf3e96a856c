// Scripts that make 2D textures, read and write their pixels and upload them through the
// Texture and Texture2D API; each returns what it saw as text for the native test to compare.
using System;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class TextureApi
    {
        static string B(float channel) { return ((int)Math.Round(channel * 255)).ToString(); }
        static string C(Color c) { return B(c.r) + "," + B(c.g) + "," + B(c.b) + "," + B(c.a); }

        static string Raised(Action action)
        {
            try { action(); return "none"; }
            catch (KorvaException e) { return e.Message; }
        }

        public static Texture2D Make(int width, int height, int format, bool mipmap)
        {
            return new Texture2D(width, height, (TextureFormat)format, mipmap);
        }

        public static string Invalid()
        {
            return Raised(() => new Texture2D(10001, 4)) + " | " +
                   Raised(() => new Texture2D(4, 4, (TextureFormat)99, false));
        }

        public static string Sampling(Texture2D texture)
        {
            texture.filterMode = FilterMode.Point;
            texture.anisoLevel = 3;
            texture.wrapMode = TextureWrapMode.Clamp;
            Vector2 texel = texture.texelSize;
            return texture.width + "x" + texture.height + " " + texel.x + " " + texel.y;
        }

        // One pixel through SetPixel, a 2 x 1 block through SetPixels, read back as a block.
        public static string RoundTrip(Texture2D texture)
        {
            texture.SetPixel(0, 0, new Color(0.2f, 0.4f, 0.6f, 0.8f));
            texture.SetPixels(1, 0, 2, 1, new Color[] { new Color(2, -1, 0.5f, 1), new Color(0, 0, 0, 0) }, 0);
            Color[] read = texture.GetPixels(0, 0, 3, 1, 0);
            return C(read[0]) + " " + C(read[1]) + " " + C(read[2]);
        }

        // Coordinates outside the image wrap under repeat and clamp otherwise.
        public static string Wrapped(Texture2D texture, int wrap)
        {
            texture.wrapMode = (TextureWrapMode)wrap;
            texture.SetPixels(new Color[16]);
            texture.SetPixel(-1, 5, Color.white);
            Color[] all = texture.GetPixels();
            for (int i = 0; i < all.Length; ++i)
                if (all[i].r > 0.5f) return (i % 4) + "," + (i / 4);
            return "none";
        }

        public static string Sizes(Texture2D texture)
        {
            Color[] overflow = texture.GetPixels(0, 0, 65536, 65536, 0);
            Color[] negative = texture.GetPixels(0, 0, -1, 5, 0);
            Color32[] all = texture.GetPixels32();
            bool zero = true;
            foreach (Color32 c in all) zero &= c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0;
            return (overflow == null) + " " + negative.Length + " " + texture.GetPixels32(40).Length + " " +
                   all.Length + " " + texture.GetPixels(1).Length + " " + zero;
        }

        // R for a reddish, B for a blueish texel, in array order.
        public static string Pixels32(Texture2D texture, int mip)
        {
            string text = "";
            foreach (Color32 c in texture.GetPixels32(mip)) text += c.r > c.b ? "R" : "B";
            return text;
        }

        // Level 0 made red, the smallest blue: applied with mip maps, the smallest is red as well.
        public static string MipsAndReadability(Texture2D texture)
        {
            Color[] red = new Color[16];
            for (int i = 0; i < red.Length; ++i) red[i] = Color.red;
            texture.SetPixels(red);
            texture.SetPixels(new Color[] { Color.blue }, 2);
            string before = C(texture.GetPixels(2)[0]);
            texture.Apply();
            string after = C(texture.GetPixels(2)[0]);
            texture.Apply(false, true);
            return before + " " + after + " | " + Raised(() => texture.GetPixels()) + " | " +
                   Raised(() => texture.SetPixel(0, 0, Color.red)) + " | " + Raised(() => texture.Apply());
        }

        public static string Destroyed(Texture2D texture)
        {
            try { texture.GetPixels(); return "none"; }
            catch (NullReferenceException) { return "NullReferenceException"; }
        }
    }
}

namespace KorvaBehaviourFixtures
{
    // What the texture and material benchmarks run from managed code.
    public static class TextureLoops
    {
        public static int Read(Texture2D texture) { return texture.GetPixels().Length; }

        public static void Write(Texture2D texture, Color[] colors) { texture.SetPixels(colors); }

        public static void Upload(Texture2D texture) { texture.Apply(); }

        public static void SetFloats(Material material, string name, int count)
        {
            for (int i = 0; i < count; ++i) material.SetFloat(name, i);
        }
    }
}
