// Texts for the fixtures: the bundle's fonts, a material of their atlas, and text objects with
// a mesh filter and renderer, started and given their font.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteTextTests
{
    public static class TextScene
    {
        // Vertex-coloured, alpha-blended, unlit: the texts' glyphs over what is behind them.
        public const string ShaderText =
            "Shader \"Tests/Text\" {\n" +
            "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
            "  SubShader {\n" +
            "    Tags { \"Queue\" = \"Transparent\" }\n" +
            "    Pass {\n" +
            "      Lighting Off Cull Off ZWrite Off\n" +
            "      Blend SrcAlpha OneMinusSrcAlpha\n" +
            "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }\n" +
            "      SetTexture [_MainTex] { combine texture * primary }\n" +
            "    }\n" +
            "  }\n" +
            "}\n";

        // The hand-made font: size 10, line height 12, base 8, a 64 x 64 atlas; space (advance 4),
        // A (6 x 8, offset (0, 2), advance 7), B (5 x 8, offset (1, 2), advance 6), C (6 x 8,
        // advance 7), W (10 x 8, advance 11), "." (2 x 2, offset (0, 8), advance 2), "*" (4 x 4,
        // advance 5); kerning A B -1, W A -2.
        public static TextAsset FixtureDefinition
        {
            get { return (TextAsset)Resources.Load("fonts/fixture"); }
        }

        public static BitmapFont FixtureFont
        {
            get { return BitmapFontRegistry.GetFont(FixtureDefinition); }
        }

        public static TextAsset DejaVuDefinition
        {
            get { return (TextAsset)Resources.Load("fonts/dejavu"); }
        }

        public static Material Material(Texture texture)
        {
            Material material = new Material(ShaderText);
            material.mainTexture = texture;
            return material;
        }

        static Material fixtureMaterial;

        // A material of a 64 x 64 texture, the fixture font's atlas size.
        public static Material FixtureMaterial
        {
            get
            {
                if (fixtureMaterial == null) fixtureMaterial = Material(new Texture2D(64, 64));
                return fixtureMaterial;
            }
        }

        public static GameObject Holder(string name)
        {
            GameObject holder = new GameObject(name);
            holder.AddComponent<MeshFilter>();
            holder.AddComponent<MeshRenderer>();
            return holder;
        }

        // A text of the fixture font at one local unit a texel (character size 10), laid out.
        public static T Text<T>(string name, string s) where T : SpriteText
        {
            T text = Holder(name).AddComponent<T>();
            text.text = "";
            text.characterSize = 10;
            text.SetFont(FixtureDefinition, FixtureMaterial);
            text.SetText(s);
            return text;
        }

        public static SpriteText Text(string name, string s)
        {
            return Text<SpriteText>(name, s);
        }

        public static Mesh MeshOf(SpriteText text)
        {
            return text.GetComponent<MeshFilter>().sharedMesh;
        }

        // The four corners of slot k on the uploaded mesh: top-left, bottom-left, bottom-right,
        // top-right.
        public static Vector3[] Quad(SpriteText text, int k)
        {
            Vector3[] all = MeshOf(text).vertices;
            return new Vector3[] { all[4 * k], all[4 * k + 1], all[4 * k + 2], all[4 * k + 3] };
        }

        public static bool Collapsed(SpriteText text, int k)
        {
            foreach (Vector3 v in Quad(text, k))
                if (v != Vector3.zero) return false;
            return true;
        }

        public static void AreNear(Vector3 want, Vector3 got, string what)
        {
            Assert.AreEqual(want.x, got.x, 1e-4f, what + " x");
            Assert.AreEqual(want.y, got.y, 1e-4f, what + " y");
            Assert.AreEqual(want.z, got.z, 1e-4f, what + " z");
        }

        public static void Destroy(params Component[] components)
        {
            foreach (Component c in components)
                if (c != null) Object.Destroy(c.gameObject);
            EngineHost.StepFrames(1);
        }
    }
}
