// The glyph quads of a plain SpriteText, written in one loop, against the quads a subclass builds
// one virtual BuildCharQuad call at a time: the same vertex, UV and colour bits for generated
// texts of every anchor and alignment, wrapped, tagged, clipped, with missing glyphs and kerning;
// and the mesh's triangles and bounds through texts that grow, shrink and empty.
using System;
using System.Text;
using KorvaEngine;
using NUnit.Framework;

namespace SpriteTextTests
{
    // Draws each glyph through the overridable quad call, as every text did before.
    public class QuadByQuadText : SpriteText
    {
        protected override void BuildCharQuad(int k, Vector3 p, BitmapFontChar g)
        {
            base.BuildCharQuad(k, p, g);
        }
    }

    [TestFixture]
    public class TextQuadTests
    {
        static int Bits(float f)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(f), 0);
        }

        // Glyphs of the fixture font with its kerning pairs, a character it lacks, spaces, line
        // feeds and now and then a colour tag.
        static string RandomText(System.Random random, int length)
        {
            const string letters = "AAABBWC.* z\n";
            StringBuilder b = new StringBuilder();
            while (b.Length < length)
            {
                if (random.Next(12) == 0) b.Append(random.Next(2) == 0 ? "[#FF8040]" : "#rgb(0.5,1,0.25,1)");
                b.Append(letters[random.Next(letters.Length)]);
            }
            return b.ToString();
        }

        static void Configure(SpriteText t, System.Random random, string s)
        {
            t.dropMissingGlyphs = random.Next(2) == 0;
            t.anchor = (TextMeshAnchor)random.Next(9);
            t.alignment = (TextMeshAlignment)random.Next(3);
            t.characterSpacing = random.Next(3) == 0 ? 1.25f : 1;
            t.maxWidth = random.Next(2) == 0 ? 0 : 20 + random.Next(60);
            t.multiline = random.Next(4) != 0;
            t.depthOffset = random.Next(2) == 0 ? 0 : -0.5f;
            t.color = random.Next(2) == 0 ? Color.white : new Color(0.25f, 0.5f, 1, 0.75f);
            if (random.Next(3) == 0)
                t.ClipArea = new Rect3D(new Rect(-20 + random.Next(30), -25 + random.Next(20), 40, 20));
            else
                t.Clipped = false;
            t.SetText(s);
        }

        static void AreSameBits(SpriteText want, SpriteText got, string what)
        {
            Mesh a = TextScene.MeshOf(want), b = TextScene.MeshOf(got);
            Vector3[] va = a.vertices, vb = b.vertices;
            Vector2[] ua = a.uv, ub = b.uv;
            Color[] ca = a.colors, cb = b.colors;
            Assert.AreEqual(va.Length, vb.Length, what + ": vertex count");
            for (int i = 0; i < va.Length; ++i)
            {
                if (Bits(va[i].x) != Bits(vb[i].x) || Bits(va[i].y) != Bits(vb[i].y) || Bits(va[i].z) != Bits(vb[i].z))
                    Assert.Fail(what + ": vertex " + i + " " + va[i] + " against " + vb[i]);
                if (Bits(ua[i].x) != Bits(ub[i].x) || Bits(ua[i].y) != Bits(ub[i].y))
                    Assert.Fail(what + ": uv " + i + " " + ua[i] + " against " + ub[i]);
                Assert.AreEqual(ca[i], cb[i], what + ": colour " + i);
            }
            CollectionAssert.AreEqual(a.triangles, b.triangles, what + ": triangles");
            Assert.AreEqual(a.bounds, b.bounds, what + ": bounds");
        }

        [Test]
        public void OneLoopBuildsTheBitsOfTheQuadByQuadPath()
        {
            SpriteText ours = TextScene.Text("one loop", "");
            SpriteText reference = TextScene.Text<QuadByQuadText>("quad by quad", "");
            System.Random random = new System.Random(200);
            for (int round = 0; round < 150; ++round)
            {
                string s = RandomText(random, random.Next(40));
                int seed = random.Next();
                Configure(ours, new System.Random(seed), s);
                Configure(reference, new System.Random(seed), s);
                AreSameBits(reference, ours, "round " + round + " \"" + s + "\"");
            }
            TextScene.Destroy(ours, reference);
        }

        [Test]
        public void TheMeshKeepsTheTrianglesAndBoundsOfEverySlotAsTextsGrowAndShrink()
        {
            SpriteText text = TextScene.Text("resized", "AB");
            string[] texts = { "ABCW", "A", "", "AB\nCW.*AB", "W", "ABABABABABAB", "C" };
            foreach (string s in texts)
            {
                text.SetText(s);
                Mesh mesh = TextScene.MeshOf(text);
                Vector3[] vertices = mesh.vertices;
                int[] triangles = mesh.triangles;
                Assert.AreEqual(vertices.Length / 4 * 6, triangles.Length, s);
                for (int k = 0; k < vertices.Length / 4; ++k)
                {
                    int v = 4 * k;
                    CollectionAssert.AreEqual(new[] { v, v + 3, v + 1, v + 3, v + 2, v + 1 },
                                              new ArraySegment<int>(triangles, 6 * k, 6), s + ": slot " + k);
                }
                Bounds bounds = new Bounds(vertices[0], Vector3.zero);
                foreach (Vector3 p in vertices) bounds.Encapsulate(p);
                Assert.AreEqual(bounds, mesh.bounds, s);
            }
            TextScene.Destroy(text);
        }
    }
}
