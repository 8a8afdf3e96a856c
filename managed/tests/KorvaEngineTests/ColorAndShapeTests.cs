using System;
using System.Runtime.InteropServices;
using KorvaEngine;
using NUnit.Framework;

namespace KorvaEngineTests
{
    [TestFixture]
    public class ColorTests
    {
        [Test]
        public void ConstructorsAndNamedColours()
        {
            Assert.AreEqual(1f, new Color(1f, 0.5f, 0f).a);
            Assert.AreEqual(0f, new Color().a);
            Assert.AreEqual(0x3F6BEBEC, Bits.Of(Color.yellow.g));
            Assert.AreEqual(0x3C808081, Bits.Of(Color.yellow.b));
            Assert.IsTrue(new Color(0.5f, 0.5f, 0.5f, 1f).Equals(Color.gray));
            Assert.IsTrue(new Color(1f, 0f, 1f, 1f).Equals(Color.magenta));
            Assert.IsTrue(new Color(0f, 0f, 0f, 1f).Equals(Color.black));
        }

        [TestCase(1f, 0.5f, 0.25f, 1.5f, 255, 127, 63, 255)]
        [TestCase(-1f, 0.004f, 0.0039f, 1f, 0, 1, 0, 255)]
        [TestCase(0.999f, float.NaN, 0f, 0.5f, 254, 0, 0, 127)]
        public void Color32TruncatesTowardZero(float r, float g, float b, float a, int r8, int g8, int b8, int a8)
        {
            Color32 c = new Color(r, g, b, a);
            Assert.AreEqual(new byte[] { (byte)r8, (byte)g8, (byte)b8, (byte)a8 }, new byte[] { c.r, c.g, c.b, c.a });
        }

        [Test]
        public void ArithmeticIncludesAlphaAndNeverClamps()
        {
            Assert.IsTrue(Color.white.Equals(Color.Lerp(Color.black, Color.white, 2f)));
            Assert.AreEqual(0.5f, Color.Lerp(new Color(0f, 0f, 0f, 0f), Color.white, 0.5f).a);
            Assert.IsTrue(new Color(2f, 2f, 2f, 2f).Equals(Color.white + Color.white));
            Assert.IsTrue(
                new Color(0.5f, 0f, 0f, 0.25f).Equals(new Color(1f, 1f, 0f, 0.5f) * new Color(0.5f, 0f, 1f, 0.5f)));
            Assert.IsFalse(Color.white.Equals(new Color(1f, 1f, 1f - 1e-7f, 1f)));
            Assert.IsTrue(new Vector4(1f, 2f, 3f, 4f).Equals((Vector4)new Color(1f, 2f, 3f, 4f)));
            Assert.AreEqual(new Vector4(1f, 2f, 3f, 4f).GetHashCode(), new Color(1f, 2f, 3f, 4f).GetHashCode());
            StringAssert.Contains("255", new Color32(255, 1, 2, 3).ToString());
        }
    }

    [TestFixture]
    public class ShapeTests
    {
        [Test]
        public void RectContainsIsHalfOpen()
        {
            Rect r = new Rect(0f, 0f, 10f, 10f);
            Assert.IsTrue(r.Contains(new Vector2(0f, 0f)));
            Assert.IsTrue(r.Contains(new Vector2(9.99f, 5f)));
            Assert.IsFalse(r.Contains(new Vector2(10f, 5f)));
            Assert.IsFalse(r.Contains(new Vector2(5f, 10f)));
            Assert.IsTrue(r.Contains(new Vector3(5f, 5f, 1000f)));
            Assert.IsFalse(r.Contains(new Vector2(float.NaN, 5f)));
            Assert.IsFalse(new Rect(10f, 10f, -5f, -5f).Contains(new Vector2(7f, 7f)));
        }

        [Test]
        public void RectEdgesKeepTheOtherSide()
        {
            Rect r = new Rect(0f, 0f, 10f, 10f);
            r.xMin = 2f;
            Assert.IsTrue(new Rect(2f, 0f, 8f, 10f).Equals(r));
            r.xMax = 4f;
            Assert.IsTrue(new Rect(2f, 0f, 2f, 10f).Equals(r));
            r.yMin = 3f;
            r.yMax = 5f;
            Assert.IsTrue(new Rect(2f, 3f, 2f, 2f).Equals(r));
            Assert.IsTrue(new Rect(1f, 2f, 3f, 4f).Equals(Rect.FromMinMax(1f, 2f, 4f, 6f)));
            r.Set(1f, 2f, 3f, 4f);
            Assert.AreEqual(4f, r.xMax);
            Assert.AreEqual(6f, r.yMax);
            Rect n = new Rect(float.NaN, 0f, 1f, 1f);
            Rect sameN = n;
            Assert.IsTrue(n != sameN);
            Assert.IsTrue(n.Equals(n));
            Assert.IsFalse(r != new Rect(1f, 2f, 3f, 4f));
            int expected = Bits.Of(1f) ^ (Bits.Of(3f) << 2) ^ (Bits.Of(2f) >> 2) ^ (Bits.Of(4f) >> 1);
            Assert.AreEqual(expected, r.GetHashCode());
        }

        [Test]
        public void BoundsCornersTouchingAndContains()
        {
            Bounds b = new Bounds(Vector3.zero, new Vector3(2f, 2f, 2f));
            Assert.IsTrue(b.Contains(new Vector3(1f, 1f, 1f)), "the faces are inside");
            Assert.IsFalse(b.Contains(new Vector3(1.01f, 0f, 0f)));
            Assert.IsTrue(b.Contains(new Vector3(float.NaN, 0f, 0f)), "the engine's box test lets NaN in");
            Assert.IsTrue(b.Intersects(new Bounds(new Vector3(2f, 0f, 0f), new Vector3(2f, 2f, 2f))));
            Assert.IsFalse(b.Intersects(new Bounds(new Vector3(2.1f, 0f, 0f), new Vector3(2f, 2f, 2f))));
            Assert.IsFalse(b.Intersects(new Bounds(new Vector3(float.NaN, 0f, 0f), Vector3.one)));

            Bounds c = b;
            c.Encapsulate(new Vector3(0.5f, 0.5f, 0.5f));
            Assert.IsTrue(b.Equals(c));
            c.Encapsulate(new Vector3(3f, 0f, 0f));
            Assert.IsTrue(new Vector3(-1f, -1f, -1f).Equals(c.min));
            Assert.IsTrue(new Vector3(3f, 1f, 1f).Equals(c.max));
            Bounds d = new Bounds(new Vector3(10f, 0f, 0f), Vector3.zero);
            d.Encapsulate(b);
            Assert.IsTrue(new Vector3(-1f, -1f, -1f).Equals(d.min));
            Assert.IsTrue(new Vector3(10f, 1f, 1f).Equals(d.max));
            b.Expand(2f);
            Assert.IsTrue(new Vector3(4f, 4f, 4f).Equals(b.size));
            b.size = new Vector3(1f, 1f, 1f);
            Assert.IsTrue(new Vector3(0.5f, 0.5f, 0.5f).Equals(b.extents));
            Assert.AreEqual(b.center.GetHashCode() ^ (b.extents.GetHashCode() << 2), b.GetHashCode());
            StringAssert.Contains("0.5", b.ToString());
        }

        [Test]
        public void PlaneDistancesAndRaycasts()
        {
            Plane p = new Plane(new Vector3(0f, 2f, 0f), new Vector3(0f, 5f, 0f));
            Assert.IsTrue(Vector3.up.Equals(p.normal));
            Assert.AreEqual(-5f, p.distance);
            Assert.AreEqual(0f, p.GetDistanceToPoint(new Vector3(0f, 5f, 0f)));
            Assert.AreEqual(-5f, p.GetDistanceToPoint(Vector3.zero));
            float enter;
            Assert.IsTrue(p.Raycast(new Ray(Vector3.zero, Vector3.up), out enter));
            Assert.AreEqual(5f, enter);
            Assert.IsFalse(p.Raycast(new Ray(new Vector3(0f, 10f, 0f), Vector3.up), out enter));
            Assert.AreEqual(-5f, enter);
            Assert.IsFalse(p.Raycast(new Ray(Vector3.zero, Vector3.right), out enter));
            Assert.AreEqual(0f, enter);
            Plane flat = new Plane(Vector3.zero, Vector3.one);
            Assert.IsTrue(Vector3.zero.Equals(flat.normal));
            Assert.AreEqual(0f, flat.distance);
            Assert.IsFalse(flat.Raycast(new Ray(Vector3.zero, Vector3.up), out enter));
            flat.SetNormalAndPosition(new Vector3(0f, 0f, -3f), new Vector3(0f, 0f, 2f));
            Assert.AreEqual(2f, flat.distance);
        }

        [Test]
        public void RayNormalisesItsDirection()
        {
            Ray r = new Ray(new Vector3(1f, 0f, 0f), new Vector3(0f, 0f, 10f));
            Assert.IsTrue(Vector3.forward.Equals(r.direction));
            Assert.IsTrue(new Vector3(1f, 0f, 3f).Equals(r.GetPoint(3f)));
            Ray z = new Ray(Vector3.one, Vector3.zero);
            Assert.IsTrue(Vector3.one.Equals(z.GetPoint(5f)));
        }

        static BoneWeight MakeBoneWeight(float w, int i0, int i1, int i2, int i3)
        {
            // Built through its layout, as the engine's mesh data fills it.
            IntPtr memory = Marshal.AllocHGlobal(32);
            try
            {
                for (int k = 0; k < 4; ++k)
                    Marshal.WriteInt32(memory, 4 * k, Bits.Of(w));
                int[] indices = { i0, i1, i2, i3 };
                for (int k = 0; k < 4; ++k)
                    Marshal.WriteInt32(memory, 16 + 4 * k, indices[k]);
                return (BoneWeight)Marshal.PtrToStructure(memory, typeof(BoneWeight));
            }
            finally
            {
                Marshal.FreeHGlobal(memory);
            }
        }

        [Test]
        public void BoneWeightsCompareIndicesThenWeights()
        {
            BoneWeight a = MakeBoneWeight(0.25f, 1, 2, 3, 4);
            Assert.AreEqual(4, a.boneIndex3);
            Assert.AreEqual(0.25f, a.weight2);
            Assert.IsFalse(a.Equals(MakeBoneWeight(0.25f, 1, 2, 3, 5)));
            Assert.IsTrue(a.Equals(MakeBoneWeight(0.25f, 1, 2, 3, 4)));
            Assert.IsFalse(a.Equals(MakeBoneWeight(0.5f, 1, 2, 3, 4)));
            Assert.IsTrue(MakeBoneWeight(float.NaN, 0, 0, 0, 0).Equals(MakeBoneWeight(float.NaN, 0, 0, 0, 0)));
            Assert.IsFalse(a.Equals(null));
            object boxed = a;
            Assert.AreEqual(a.GetHashCode(), boxed.GetHashCode());
            Assert.AreEqual(1, MakeBoneWeight(0f, 1, 0, 0, 0).GetHashCode());
            Assert.AreEqual(4, MakeBoneWeight(0f, 0, 1, 0, 0).GetHashCode());
            BoneWeight s = new BoneWeight();
            s.weight0 = 1f;
            s.boneIndex0 = 7;
            Assert.AreEqual(7 ^ (Bits.Of(1f) << 5), s.GetHashCode());
        }
    }
}
