using System;
using System.Runtime.InteropServices;
using KorvaEngine;
using NUnit.Framework;

namespace KorvaEngineTests
{
    // Float literals of the value types pinned by their bit patterns, and helpers shared by the
    // value-type tests.
    static class Bits
    {
        public static int Of(float f)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(f), 0);
        }

        public static float Float(int bits)
        {
            return BitConverter.ToSingle(BitConverter.GetBytes(bits), 0);
        }
    }

    [TestFixture]
    public class VectorTests
    {
        [Test]
        public void LayoutsAreThePackedNativeOnes()
        {
            Assert.AreEqual(8, Marshal.SizeOf(typeof(Vector2)));
            Assert.AreEqual(12, Marshal.SizeOf(typeof(Vector3)));
            Assert.AreEqual(16, Marshal.SizeOf(typeof(Vector4)));
            Assert.AreEqual(16, Marshal.SizeOf(typeof(Quaternion)));
            Assert.AreEqual(64, Marshal.SizeOf(typeof(Matrix4x4)));
            Assert.AreEqual(16, Marshal.SizeOf(typeof(Color)));
            Assert.AreEqual(4, Marshal.SizeOf(typeof(Color32)));
            Assert.AreEqual(16, Marshal.SizeOf(typeof(Rect)));
            Assert.AreEqual(24, Marshal.SizeOf(typeof(Bounds)));
            Assert.AreEqual(16, Marshal.SizeOf(typeof(Plane)));
            Assert.AreEqual(24, Marshal.SizeOf(typeof(Ray)));
            Assert.AreEqual(32, Marshal.SizeOf(typeof(BoneWeight)));
            Assert.AreEqual(16, Marshal.SizeOf(typeof(Resolution)));
            Assert.AreEqual(12, (int)Marshal.OffsetOf(typeof(Matrix4x4), "m03") / 4);
        }

        [Test]
        public void ThresholdsHaveTheirBitPatterns()
        {
            // The literals the operators compare against, as the compiler stores them.
            Assert.AreEqual(0x2EDBE6FE, Bits.Of(9.99999944e-11f));
            Assert.AreEqual(0x3727C5AC, Bits.Of(9.99999975e-06f));
            Assert.AreEqual(0x00800000, Bits.Of(1.17549435e-38f));
            Assert.AreEqual(0x42652EE1, Bits.Of(57.2957802f));
            // Just inside and just outside the == tolerance along one axis (squared 1e-10).
            Assert.IsTrue(new Vector3(0f, 0f, 0f) == new Vector3(9.9e-6f, 0f, 0f));
            Assert.IsFalse(new Vector3(0f, 0f, 0f) == new Vector3(1.01e-5f, 0f, 0f));
        }

        [Test]
        public void OperatorsUseToleranceAndEqualsIsExact()
        {
            Vector3 a = new Vector3(1f, 2f, 3f);
            Vector3 b = new Vector3(1f, 2f, 3.000001f);
            Assert.IsTrue(a == b);
            Assert.IsFalse(a != b);
            Assert.IsFalse(a.Equals(b));
            Assert.IsTrue(a.Equals(new Vector3(1f, 2f, 3f)));
            Assert.IsFalse(a.Equals(null));
            Assert.IsFalse(a.Equals(new Vector4(1f, 2f, 3f, 0f)));
            Assert.IsTrue(new Vector2(1f, 2f) == new Vector2(1f, 2.000001f));
            Assert.IsFalse(new Vector2(1f, 2f).Equals(new Vector2(1f, 2.000001f)));
            Assert.IsTrue(new Vector4(1f, 2f, 3f, 4f) == new Vector4(1f, 2f, 3f, 4.000001f));
        }

        [Test]
        public void NaNMakesBothOperatorsFalseButEqualsItsCopy()
        {
            Vector3 n = new Vector3(float.NaN, 0f, 0f);
            Assert.IsFalse(n == Vector3.zero);
            Assert.IsFalse(n != Vector3.zero);
            Vector3 copy = n;
            Assert.IsFalse(n == copy);
            Assert.IsTrue(n.Equals(copy));
            Vector2 n2 = new Vector2(0f, float.NaN);
            Vector2 copy2 = n2;
            Assert.IsFalse(n2 == copy2);
            Assert.IsFalse(n2 != Vector2.zero);
            Assert.IsTrue(n2.Equals(n2));
        }

        [TestCase(1e-6f, 0f)]
        [TestCase(2e-5f, 1f)]
        [TestCase(9.99999975e-06f, 0f)]
        [TestCase(float.NaN, 0f)]
        [TestCase(-3f, -1f)]
        public void NormalizeBelowTheThresholdGivesZero(float x, float expected)
        {
            Vector3 v = new Vector3(x, 0f, 0f);
            Assert.AreEqual(expected, Vector3.Normalize(v).x);
            Assert.AreEqual(expected, v.normalized.x);
            Assert.AreEqual(x, v.x, "normalized leaves the vector alone");
            v.Normalize();
            Assert.AreEqual(expected, v.x);
        }

        [Test]
        public void ProjectAngleLerpAndFriends()
        {
            Assert.AreEqual(Vector3.zero, Vector3.Project(new Vector3(1f, 1f, 0f), Vector3.zero));
            Assert.AreEqual(Vector3.zero, Vector3.Project(new Vector3(1f, 1f, 0f), new Vector3(1e-20f, 0f, 0f)));
            Assert.IsTrue(
                new Vector3(1f, 0f, 0f).Equals(Vector3.Project(new Vector3(1f, 1f, 0f), new Vector3(2f, 0f, 0f))));
            Vector3 r = new Vector3(0.3f, 0.3f, 0.3f);
            Assert.AreEqual(0f, Vector3.Angle(r, r), "the clamp absorbs a dot product rounded above 1");
            Assert.AreEqual(90f, Vector3.Angle(Vector3.zero, Vector3.right), 1e-4f);
            Assert.AreEqual(180f, Vector3.Angle(Vector3.left, Vector3.right), 1e-4f);
            Vector3 a = new Vector3(1f, 2f, 3f);
            Vector3 b = new Vector3(5f, -2f, 0f);
            Assert.IsTrue(b.Equals(Vector3.Lerp(a, b, 2f)));
            Assert.IsTrue(a.Equals(Vector3.Lerp(a, b, -1f)));
            Assert.IsTrue(new Vector3(3f, 0f, 1.5f).Equals(Vector3.Lerp(a, b, 0.5f)));
            Assert.IsTrue(
                new Vector3(-3f, 6f, -3f).Equals(Vector3.Cross(new Vector3(1f, 2f, 3f), new Vector3(4f, 5f, 6f))));
            Assert.AreEqual(5f, Vector3.Distance(new Vector3(3f, 0f, 0f), new Vector3(0f, 4f, 0f)));
            Assert.IsTrue(new Vector3(1f, -2f, 0f).Equals(Vector3.Min(a, b)));
            Assert.IsTrue(new Vector3(5f, 2f, 3f).Equals(Vector3.Max(a, b)));
            Assert.IsTrue(new Vector3(5f, -4f, 0f).Equals(Vector3.Scale(a, b)));
            Assert.IsTrue(new Vector3(1f, 2f, 0f).Equals((Vector3)new Vector2(1f, 2f)));
            Assert.IsTrue(new Vector2(1f, 2f).Equals((Vector2)a));
            Assert.IsTrue(new Vector4(1f, 2f, 3f, 0f).Equals((Vector4)a));
            Assert.IsTrue(a.Equals((Vector3)new Vector4(1f, 2f, 3f, 9f)));
        }

        [Test]
        public void IndexersCheckTheirRange()
        {
            Vector3 v = new Vector3(1f, 2f, 3f);
            v[2] = 7f;
            Assert.AreEqual(7f, v.z);
            Assert.AreEqual(2f, v[1]);
            Assert.Throws<IndexOutOfRangeException>(() => { float f = v[3]; });
            Assert.Throws<IndexOutOfRangeException>(() => { v[-1] = 5f; });
            Assert.IsTrue(new Vector3(1f, 2f, 7f).Equals(v));
            Vector4 w = new Vector4(1f, 2f, 3f, 4f);
            Assert.AreEqual(4f, w[3]);
            Assert.Throws<IndexOutOfRangeException>(() => { float f = w[4]; });
            Assert.Throws<IndexOutOfRangeException>(() => { float f = w[-1]; });
        }

        [Test]
        public void HashesUseTheRawBits()
        {
            Assert.AreEqual(0x3F800000, new Vector2(1f, 0f).GetHashCode());
            Assert.AreEqual(unchecked((int)0xFE000000), new Vector2(0f, 1f).GetHashCode());
            // -0 keeps its sign bit, which the class library's float hash would drop.
            Assert.AreEqual(unchecked((int)0x80000000), new Vector2(-0f, 0f).GetHashCode());
            // Arithmetic shifts of z (Vector3) and w (Vector4) copy the sign bit.
            Assert.AreEqual(unchecked((int)0xEFE00000), new Vector3(0f, 0f, -1f).GetHashCode());
            Assert.AreEqual(unchecked((int)0xDFC00000), new Vector4(0f, 0f, 0f, -1f).GetHashCode());
        }

        [Test]
        public void ToStringFormatsEveryComponent()
        {
            StringAssert.Contains("1.0", new Vector3(1f, 2f, 3f).ToString());
            StringAssert.Contains("3.0", new Vector3(1f, 2f, 3f).ToString());
            StringAssert.Contains("4.0", new Vector4(1f, 2f, 3f, 4f).ToString());
            StringAssert.Contains("2.0", new Vector2(1f, 2f).ToString());
        }
    }
}
