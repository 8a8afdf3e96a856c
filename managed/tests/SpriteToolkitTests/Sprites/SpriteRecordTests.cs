// The records sprites share: frames (value and stored forms) and the clipping rectangle in 3D.
using KorvaEngine;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class SpriteRecordTests
    {
        [Test]
        public void FramesStartAtTheirDefaultsAndCopyAllTenFloats()
        {
            SPRITE_FRAME frame = new SPRITE_FRAME(0);
            Assert.AreEqual(new Rect(0, 0, 1, 1), frame.frameUV);
            Assert.AreEqual(new Vector2(0.5f, 0.5f), frame.extentScale);
            Assert.AreEqual(new Vector2(-1, 1), frame.topLeftFactor);
            Assert.AreEqual(new Vector2(1, -1), frame.bottomRightFactor);
            StoredFrame stored = new StoredFrame();
            Assert.AreEqual(new Rect(0, 0, 0, 0), stored.frameUV);  // the stored form starts empty
            Assert.AreEqual(new Vector2(0.5f, 0.5f), stored.extentScale);
            frame.frameUV = new Rect(0.25f, 0.5f, 0.125f, 0.0625f);
            frame.extentScale = new Vector2(0.4f, 0.3f);
            frame.topLeftFactor = new Vector2(-0.5f, 2);
            frame.bottomRightFactor = new Vector2(1.5f, -0.25f);
            stored.Copy(frame);
            SPRITE_FRAME back = new StoredFrame(new StoredFrame(stored)).ToStruct();
            Assert.AreEqual(frame, back);
            Assert.AreEqual(frame, new SPRITE_FRAME(new StoredFrame(frame)));
        }

        [Test]
        public void ARectangleDerivesItsFourthCornerAndCachesItsSides()
        {
            Rect3D r = new Rect3D(new Rect(0, 0, 2, 1));
            Assert.AreEqual(new Vector3(0, 1, 0), r.TopLeft);
            Assert.AreEqual(new Vector3(2, 1, 0), r.TopRight);
            Assert.AreEqual(new Vector3(0, 0, 0), r.BottomLeft);
            Assert.AreEqual(new Vector3(2, 0, 0), r.BottomRight);
            Assert.IsNaN(r.CachedWidth);  // computed on first use
            Assert.AreEqual(2f, r.width);
            Assert.AreEqual(1f, r.height);
            Assert.AreEqual(2f, r.CachedWidth);
            Assert.AreEqual(new Rect(0, 0, 2, 1), r.GetRect());
            // transformed in place: every corner moves and the sides go stale
            Matrix4x4 m = Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.Euler(0, 0, 90), new Vector3(2, 2, 2));
            Rect3D moved = r;
            moved.MultFast(m);
            Assert.IsNaN(moved.CachedWidth);
            Assert.IsNaN(moved.CachedHeight);
            Assert.AreEqual(4f, moved.width, 1e-5f);
            Assert.AreEqual(2f, moved.height, 1e-5f);
            Assert.Less(Vector3.Distance(m.MultiplyPoint3x4(new Vector3(2, 0, 0)), moved.BottomRight), 1e-5f);
            // Multiply makes a new rectangle of the three transformed corners
            Rect3D copy = Rect3D.Multiply(r, m);
            Assert.Less(Vector3.Distance(moved.BottomRight, copy.BottomRight), 1e-5f);
            Assert.IsNaN(copy.CachedHeight);
            Assert.AreEqual(2f, r.CachedWidth);  // the original is untouched
        }
    }
}
