// Clipping a SpriteText's quads against a world rectangle: at most one horizontal and one
// vertical edge a glyph, proportionally cut UVs, glyphs wholly outside collapsed at their edge,
// the extents clamped, and the clip state's setters.
using KorvaEngine;
using NUnit.Framework;

namespace SpriteTextTests
{
    [TestFixture]
    public class TextClipTests
    {
        SpriteText text;

        [SetUp]
        public void Open()
        {
            // A: x 0..6, y -10..-2, UV x 0..6/64, y 56/64..1
            text = TextScene.Text("clipped", "A");
        }

        [TearDown]
        public void Close()
        {
            TextScene.Destroy(text);
        }

        static Rect3D Clip(float left, float bottom, float right, float top)
        {
            return new Rect3D(new Rect(left, bottom, right - left, top - bottom));
        }

        Vector2[] UVs()
        {
            Vector2[] all = TextScene.MeshOf(text).uv;
            return new Vector2[] { all[0], all[1], all[2], all[3] };
        }

        [Test]
        public void AGlyphLeftOfTheRectangleCollapsesAtItsRightEdge()
        {
            text.ClipArea = Clip(10, -100, 100, 100);
            foreach (Vector3 v in TextScene.Quad(text, 0)) Assert.AreEqual(6f, v.x, 1e-5f);
            text.ClipArea = Clip(-100, -100, -5, 100);  // wholly right of the rectangle: at its left edge
            foreach (Vector3 v in TextScene.Quad(text, 0)) Assert.AreEqual(0f, v.x, 1e-5f);
        }

        [Test]
        public void AGlyphCrossingTheTopKeepsThePartBelowIt()
        {
            // top edge at -4: a quarter of the glyph's height is cut; the bottom edge (-8) also
            // crosses the glyph but is not tested once the top was
            text.ClipArea = Clip(-100, -8, 100, -4);
            Vector3[] q = TextScene.Quad(text, 0);
            Assert.AreEqual(-4f, q[0].y, 1e-5f, "top-left");
            Assert.AreEqual(-4f, q[3].y, 1e-5f, "top-right");
            Assert.AreEqual(-10f, q[1].y, 1e-5f, "the bottom stays");
            Vector2[] uv = UVs();
            Assert.AreEqual(1 - 0.25f * 8 / 64f, uv[0].y, 1e-6f, "top UV cut by the same quarter");
            Assert.AreEqual(1 - 0.25f * 8 / 64f, uv[3].y, 1e-6f);
            Assert.AreEqual(56 / 64f, uv[1].y, 1e-6f);
            // the extents clamp to the rectangle; the full ones do not
            Assert.AreEqual(-4f, text.TopLeft.y, 1e-5f);
            Assert.AreEqual(-8f, text.BottomRight.y, 1e-5f);
            Assert.AreEqual(0f, text.FullTopLeft.y, 1e-5f);
            Assert.AreEqual(-10f, text.FullBottomRight.y, 1e-5f);
        }

        [Test]
        public void OneHorizontalAndOneVerticalEdgeAtMost()
        {
            // left at 1.5 and right at 3 both cross the glyph: only the left one cuts; the
            // bottom at -9 cuts as well
            text.ClipArea = Clip(1.5f, -9, 3, 100);
            Vector3[] q = TextScene.Quad(text, 0);
            Assert.AreEqual(1.5f, q[0].x, 1e-5f);
            Assert.AreEqual(1.5f, q[1].x, 1e-5f);
            Assert.AreEqual(6f, q[2].x, 1e-5f, "the right edge is not applied");
            Assert.AreEqual(-9f, q[1].y, 1e-5f);
            Assert.AreEqual(-9f, q[2].y, 1e-5f);
            Vector2[] uv = UVs();
            Assert.AreEqual(0.25f * 6 / 64f, uv[0].x, 1e-6f, "a quarter of the width cut");
            Assert.AreEqual(56 / 64f + 1 / 8f * 8 / 64f, uv[1].y, 1e-6f, "an eighth of the height cut");
            Assert.AreEqual(1.5f, text.TopLeft.x, 1e-5f);
            Assert.AreEqual(3f, text.BottomRight.x, 1e-5f, "the extents clamp to the rectangle");
            Assert.AreEqual(-9f, text.BottomRight.y, 1e-5f);
        }

        [Test]
        public void ClipSettersAndTheExemption()
        {
            text.transform.position = new Vector3(100, 0, 0);  // the rectangle is in world space
            text.ClipArea = Clip(103, -100, 200, 100);
            Assert.IsTrue(text.Clipped);
            Assert.AreEqual(3f, TextScene.Quad(text, 0)[0].x, 1e-4f);
            text.Unclip();
            Assert.IsFalse(text.Clipped);
            Assert.AreEqual(0f, TextScene.Quad(text, 0)[0].x, 1e-4f);
            text.Clipped = true;  // the stored rectangle again
            Assert.AreEqual(3f, TextScene.Quad(text, 0)[0].x, 1e-4f);
            text.Clipped = false;
            text.clipExempt = true;
            text.ClipArea = Clip(103, -100, 200, 100);
            text.Clipped = true;
            Assert.IsFalse(text.Clipped, "an exempt text ignores the clip setters");
            Assert.AreEqual(0f, TextScene.Quad(text, 0)[0].x, 1e-4f);
        }
    }
}
