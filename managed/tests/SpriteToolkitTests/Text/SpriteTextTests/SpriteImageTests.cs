// SpriteImage: the text's layout with every known character drawn as one square of the whole
// texture at the local origin, while extents and carets keep the text's geometry.
using KorvaEngine;
using NUnit.Framework;

namespace SpriteTextTests
{
    [TestFixture]
    public class SpriteImageTests
    {
        [Test]
        public void KnownCharactersDrawOneSquareWhateverTheAnchor()
        {
            SpriteImage image = TextScene.Text<SpriteImage>("image", "ABA");
            image.depthOffset = 3;
            image.SetCharacterSize(2);
            image.SetAnchor(TextMeshAnchor.MiddleCenter);
            Vector2[] uv = TextScene.MeshOf(image).uv;
            Vector3[] corners = { new Vector3(0, 2, 0), Vector3.zero, new Vector3(2, 0, 0), new Vector3(2, 2, 0) };
            Vector2[] uvCorners = { new Vector2(0, 1), Vector2.zero, new Vector2(1, 0), new Vector2(1, 1) };
            for (int k = 0; k < 3; ++k)
            {
                Vector3[] q = TextScene.Quad(image, k);
                for (int c = 0; c < 4; ++c)
                {
                    TextScene.AreNear(corners[c], q[c], "slot " + k + " corner " + c);
                    Assert.AreEqual(uvCorners[c], uv[4 * k + c], "slot " + k + " UV " + c);
                }
            }
            // the extents are the text's (A B A at size 2: 0.2 x (7 + 6 - 1 + 7) wide, 2 high), centred
            float w = 0.2f * 19;
            TextScene.AreNear(new Vector3(-0.5f * w, 1, 3), image.TopLeft, "top-left");
            Assert.AreEqual(0.5f * w, image.BottomRight.x, 1e-4f);
            Assert.AreEqual(-1f, image.BottomRight.y, 1e-4f);
            Assert.AreEqual(w, image.TotalWidth, 1e-4f);
            // characters the font lacks draw nothing new
            image.dropMissingGlyphs = false;
            image.SetText("xyz");
            for (int k = 0; k < 3; ++k) Assert.IsTrue(TextScene.Collapsed(image, k), "unknown character " + k);
            TextScene.Destroy(image);
        }

        [Test]
        public void ClipsTagsAndLineBreaks()
        {
            SpriteImage image = TextScene.Text<SpriteImage>("clipped image", "A");
            image.SetCharacterSize(2);
            image.ClipArea = new Rect3D(new Rect(-10, -10, 11, 20));  // right edge at x = 1
            Vector3[] q = TextScene.Quad(image, 0);
            Assert.AreEqual(0f, q[0].x, 1e-5f);
            Assert.AreEqual(1f, q[2].x, 1e-5f);
            Assert.AreEqual(1f, q[3].x, 1e-5f);
            Assert.AreEqual(0.5f, TextScene.MeshOf(image).uv[2].x, 1e-6f, "UV x = edge / s");
            image.Unclip();
            // a red tag tints the square, times the base colour
            image.dropMissingGlyphs = false;
            image.SetColor(new Color(1, 1, 1, 0.5f));
            image.SetText("#rgb(1,0,0,1)A");
            Color tint = TextScene.MeshOf(image).colors[0];
            Assert.AreEqual(1f, tint.r, 1e-6f);
            Assert.AreEqual(0f, tint.g + tint.b, 1e-6f);
            Assert.AreEqual(0.5f, tint.a, 1f / 255);
            // only untagged texts count line breaks
            image.maxWidth = 100;
            image.ResetLineBreakCount();
            image.SetText("\n\n");
            Assert.AreEqual(2, image.LineBreakCount);
            image.SetText("[#FF0000]\n\n");
            Assert.AreEqual(2, image.LineBreakCount, "a tagged text leaves the count");
            TextScene.Destroy(image);
        }

        [Test]
        public void TheNearestCaretReadsTheSquares()
        {
            SpriteImage image = TextScene.Text<SpriteImage>("caret image", "AB");
            image.SetCharacterSize(2);
            Assert.AreEqual(0, image.NearestCaretIndex(new Vector3(0.9f, 0, 0)), "left of the square's centre");
            Assert.AreEqual(2, image.NearestCaretIndex(new Vector3(1.1f, 0, 0)), "right of it: after the line");
            SpriteImage copy = TextScene.Holder("image copy").AddComponent<SpriteImage>();
            copy.Copy(image);
            Assert.AreEqual(2f, copy.characterSize);
            Assert.AreEqual("AB", copy.DisplayText);
            TextScene.Destroy(image, copy);
        }
    }
}
