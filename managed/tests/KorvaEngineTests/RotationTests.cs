using System;
using KorvaEngine;
using NUnit.Framework;

namespace KorvaEngineTests
{
    [TestFixture]
    public class QuaternionTests
    {
        const float kTolerance = 1e-5f;

        static void AssertNear(Vector3 expected, Vector3 actual, float tolerance)
        {
            Assert.AreEqual(expected.x, actual.x, tolerance, "x of " + actual);
            Assert.AreEqual(expected.y, actual.y, tolerance, "y of " + actual);
            Assert.AreEqual(expected.z, actual.z, tolerance, "z of " + actual);
        }

        static void AssertNear(Quaternion expected, Quaternion actual)
        {
            Assert.AreEqual(expected.x, actual.x, kTolerance, "x of " + actual);
            Assert.AreEqual(expected.y, actual.y, kTolerance, "y of " + actual);
            Assert.AreEqual(expected.z, actual.z, kTolerance, "z of " + actual);
            Assert.AreEqual(expected.w, actual.w, kTolerance, "w of " + actual);
        }

        [SetUp]
        public void ClearLog()
        {
            NativeProbe.ClearLog();
        }

        [Test]
        public void ConstantsHaveTheirBitPatterns()
        {
            Assert.AreEqual(0x3C8EFA35, Bits.Of(0.0174532924f));
            Assert.AreEqual(0x3F7FFFEF, Bits.Of(0.99999899f));
            Assert.AreEqual(0x3F7FFFEF, Bits.Of((float)0.999999));
        }

        [Test]
        public void EulerRotatesZFirstThenXThenY()
        {
            AssertNear(new Vector3(1f, 0f, 0f), Quaternion.Euler(0f, 90f, 0f) * Vector3.forward, kTolerance);
            AssertNear(new Vector3(0f, -1f, 0f), Quaternion.Euler(90f, 0f, 0f) * Vector3.forward, kTolerance);
            // z then x: right turns to up about z, then up turns to forward about x.
            AssertNear(new Vector3(0f, 0f, 1f), Quaternion.Euler(90f, 0f, 90f) * Vector3.right, kTolerance);
            Quaternion composed =
                Quaternion.Euler(0f, 30f, 0f) * Quaternion.Euler(20f, 0f, 0f) * Quaternion.Euler(0f, 0f, 10f);
            AssertNear(composed, Quaternion.Euler(20f, 30f, 10f));
            AssertNear(Quaternion.Euler(new Vector3(20f, 30f, 10f)), Quaternion.Euler(20f, 30f, 10f));
        }

        [Test]
        public void EulerAnglesComeBackInTheFirstTurn()
        {
            AssertNear(new Vector3(10f, 20f, 30f), Quaternion.Euler(10f, 20f, 30f).eulerAngles, 1e-3f);
            Assert.AreEqual(350f, Quaternion.Euler(-10f, 0f, 0f).eulerAngles.x, 1e-3f);
            Vector3 singular = Quaternion.Euler(90f, 0f, 0f).eulerAngles;
            Assert.AreEqual(90f, singular.x, 1e-3f);
            Assert.AreEqual(0f, singular.z);
            // A near-zero quaternion normalises to the identity.
            Assert.IsTrue(Vector3.zero.Equals(new Quaternion(0f, 0f, 0f, 1e-7f).eulerAngles));
            // Scaling does not change the angles.
            Quaternion q = Quaternion.Euler(10f, 20f, 30f);
            AssertNear(q.eulerAngles, new Quaternion(q.x * 3f, q.y * 3f, q.z * 3f, q.w * 3f).eulerAngles, 1e-3f);
        }

        [Test]
        public void AngleAxisScalesByTheAxisLength()
        {
            AssertNear(Quaternion.AngleAxis(90f, new Vector3(0f, 0f, 1f)),
                       Quaternion.AngleAxis(90f, new Vector3(0f, 0f, 2f)));
            AssertNear(new Quaternion(0f, 0f, 0.70710677f, 0.70710677f), Quaternion.AngleAxis(90f, Vector3.forward));
            Assert.IsTrue(Quaternion.identity.Equals(Quaternion.AngleAxis(90f, Vector3.zero)));
            Assert.IsTrue(Quaternion.identity.Equals(Quaternion.AngleAxis(90f, new Vector3(5e-7f, 0f, 0f))));
        }

        [Test]
        public void FromToAndLookRotation()
        {
            AssertNear(Vector3.up, Quaternion.FromToRotation(Vector3.right, new Vector3(0f, 3f, 0f)) * Vector3.right,
                       kTolerance);
            Assert.IsTrue(Quaternion.identity.Equals(Quaternion.FromToRotation(Vector3.zero, Vector3.up)));
            Assert.IsTrue(
                Quaternion.identity.Equals(Quaternion.FromToRotation(Vector3.up, new Vector3(0f, 1e-6f, 0f))));

            AssertNear(Quaternion.Euler(0f, 90f, 0f), Quaternion.LookRotation(new Vector3(2f, 0f, 0f)));
            // Forward along the fixed up vector falls back to the from-to rotation, silently.
            Quaternion alongUp = Quaternion.LookRotation(Vector3.up);
            AssertNear(Quaternion.FromToRotation(Vector3.forward, Vector3.up), alongUp);
            Assert.AreEqual(0, NativeProbe.LogCount());

            Assert.IsTrue(Quaternion.identity.Equals(Quaternion.LookRotation(Vector3.zero)));
            Assert.AreEqual(1, NativeProbe.LogCount());
            Assert.AreEqual("Look rotation viewing vector is zero", NativeProbe.LastLogMessage());
            Assert.AreEqual("Runtime/ExportGenerated/iPhonePlayer-armv7/Math", NativeProbe.LastLogFile());
            Assert.AreEqual(4, NativeProbe.LastLogMode());
        }

        [Test]
        public void SlerpClampsAndTakesTheShortArc()
        {
            Quaternion a = Quaternion.Euler(0f, 10f, 0f);
            Quaternion b = Quaternion.Euler(0f, 100f, 0f);
            Assert.IsTrue(Quaternion.Slerp(a, b, 1f).Equals(Quaternion.Slerp(a, b, 1.5f)));
            Assert.IsTrue(Quaternion.Slerp(a, b, 0f).Equals(Quaternion.Slerp(a, b, -3f)));
            AssertNear(Quaternion.Euler(0f, 55f, 0f), Quaternion.Slerp(a, b, 0.5f));
            Quaternion minusA = new Quaternion(-a.x, -a.y, -a.z, -a.w);
            foreach (float t in new float[] { 0f, 0.3f, 1f })
                AssertNear(a, Quaternion.Slerp(a, minusA, t));
        }

        [Test]
        public void AngleDotAndInequality()
        {
            Quaternion q = Quaternion.Euler(10f, 20f, 30f);
            Quaternion minusQ = new Quaternion(-q.x, -q.y, -q.z, -q.w);
            Assert.AreEqual(0f, Quaternion.Angle(q, minusQ), 1e-2f);
            Assert.IsTrue(q != minusQ);
            Quaternion same = q;
            Assert.IsFalse(q != same);
            Assert.AreEqual(90f, Quaternion.Angle(Quaternion.identity, Quaternion.Euler(0f, 90f, 0f)), 1e-3f);
            Quaternion n = new Quaternion(float.NaN, 0f, 0f, 1f);
            Assert.IsFalse(n != Quaternion.identity);
            Assert.IsTrue(n.Equals(n));
            Assert.IsFalse(q.Equals(new Quaternion(q.x, q.y, q.z, q.w + 1e-7f)));
        }

        [Test]
        public void InverseIsTheConjugate()
        {
            Assert.IsTrue(new Quaternion(0f, 0f, 0f, 2f).Equals(Quaternion.Inverse(new Quaternion(0f, 0f, 0f, 2f))));
            Assert.IsTrue(new Quaternion(-1f, 2f, -3f, 4f).Equals(Quaternion.Inverse(new Quaternion(1f, -2f, 3f, 4f))));
            Assert.AreEqual(unchecked((int)0x80000000), Bits.Of(Quaternion.Inverse(new Quaternion(0f, 0f, 0f, 1f)).x));
        }

        [Test]
        public void ProductsFollowTheHamiltonRule()
        {
            Quaternion i = new Quaternion(1f, 0f, 0f, 0f);
            Quaternion j = new Quaternion(0f, 1f, 0f, 0f);
            Assert.IsTrue(new Quaternion(0f, 0f, 1f, 0f).Equals(i * j));
            Assert.IsTrue(new Quaternion(0f, 0f, -1f, 0f).Equals(j * i));
            // A non-unit quaternion scales and shears as it rotates.
            Vector3 sheared = new Quaternion(1f, 0f, 0f, 1f) * Vector3.up;
            AssertNear(new Vector3(0f, -1f, 2f), sheared, 0f);
        }
    }

    [TestFixture]
    public class Matrix4x4Tests
    {
        static Matrix4x4 Numbered()
        {
            Matrix4x4 m = new Matrix4x4();
            for (int i = 0; i < 16; ++i)
                m[i] = i + 1;
            return m;
        }

        [Test]
        public void ElementsAreColumnMajor()
        {
            Matrix4x4 m = Numbered();
            Assert.AreEqual(10f, m[1, 2], "row 1 column 2 is index 9");
            Assert.AreEqual(10f, m.m12);
            Assert.AreEqual(5f, m[4, 0], "only the combined index is checked");
            Assert.AreEqual(13f, m.m03);
            Assert.Throws<IndexOutOfRangeException>(() => { float f = m[16]; });
            Assert.Throws<IndexOutOfRangeException>(() => { float f = m[-1]; });
            Assert.Throws<IndexOutOfRangeException>(() => { float f = m[0, 4]; });
            Assert.Throws<IndexOutOfRangeException>(() => m.GetColumn(4));
            Assert.IsTrue(new Vector4(5f, 6f, 7f, 8f).Equals(m.GetColumn(1)));
        }

        [Test]
        public void SetRowOutOfRangeWritesThreeElementsThenRaises()
        {
            Matrix4x4 m = Matrix4x4.zero;
            Assert.Throws<IndexOutOfRangeException>(() => m.SetRow(4, new Vector4(1f, 2f, 3f, 4f)));
            Assert.AreEqual(1f, m[4]);
            Assert.AreEqual(2f, m[8]);
            Assert.AreEqual(3f, m[12]);
            Matrix4x4 r = Matrix4x4.zero;
            r.SetRow(1, new Vector4(1f, 2f, 3f, 4f));
            Assert.AreEqual(4f, r.m13);
            Assert.AreEqual(2f, r[5]);
        }

        [Test]
        public void ProductsAndTransforms()
        {
            Matrix4x4 m = Numbered();
            Vector4 v = new Vector4(1f, -2f, 3f, 0.5f);
            Assert.IsTrue(v.Equals(Matrix4x4.identity * v));
            Assert.IsTrue(m.Equals(Matrix4x4.identity * m));
            Assert.IsTrue(m.Equals(m * Matrix4x4.identity));
            Matrix4x4 t = Matrix4x4.TRS(new Vector3(1f, 2f, 3f), Quaternion.identity, Vector3.one);
            Matrix4x4 s = Matrix4x4.TRS(Vector3.zero, Quaternion.identity, new Vector3(2f, 2f, 2f));
            // t * s scales first: (1, 1, 1) goes to (3, 4, 5).
            Assert.IsTrue(new Vector3(3f, 4f, 5f).Equals((t * s).MultiplyPoint3x4(Vector3.one)));
            Assert.IsTrue(new Vector3(2f, 2f, 2f).Equals((t * s).MultiplyVector(Vector3.one)));
            Assert.IsTrue(new Vector3(1f, 2f, 3f).Equals(Matrix4x4.identity.MultiplyPoint(new Vector3(1f, 2f, 3f))));

            Matrix4x4 p = Matrix4x4.identity;
            p.m32 = 1f;
            p.m33 = 0f;
            Vector3 projected = p.MultiplyPoint(new Vector3(2f, 4f, 2f));
            Assert.IsTrue(new Vector3(1f, 2f, 1f).Equals(projected), projected.ToString());
            Assert.IsTrue(new Vector3(2f, 4f, 2f).Equals(p.MultiplyPoint3x4(new Vector3(2f, 4f, 2f))));
        }

        [Test]
        public void InverseTransposeAndTRSCallTheEngine()
        {
            Assert.IsTrue(Matrix4x4.zero.Equals(Matrix4x4.Inverse(Matrix4x4.zero)));
            Assert.IsTrue(Matrix4x4.zero.Equals(Numbered().inverse), "a singular matrix inverts to zero");
            Matrix4x4 trs = Matrix4x4.TRS(new Vector3(1f, 2f, 3f), Quaternion.identity, new Vector3(2f, 2f, 2f));
            Matrix4x4 expected = Matrix4x4.identity;
            expected.m00 = 0.5f;
            expected.m11 = 0.5f;
            expected.m22 = 0.5f;
            expected.m03 = -0.5f;
            expected.m13 = -1f;
            expected.m23 = -1.5f;
            Assert.IsTrue(expected.Equals(trs.inverse), trs.inverse.ToString());
            Matrix4x4 n = Numbered();
            Matrix4x4 nt = n.transpose;
            Assert.AreEqual(n[1, 2], nt[2, 1]);
            Assert.IsTrue(n.Equals(Matrix4x4.Transpose(nt)));

            Matrix4x4 rotated = Matrix4x4.TRS(Vector3.zero, new Quaternion(1f, 0f, 0f, 1f), Vector3.one);
            Assert.AreEqual(-1f, rotated.m11, "the rotation is not normalised");
            Assert.AreEqual(2f, rotated.m21);
            Assert.AreEqual(1f, rotated.m33);
            Assert.AreEqual(0f, rotated.m30);
            Matrix4x4 set = Matrix4x4.zero;
            set.SetTRS(new Vector3(1f, 2f, 3f), Quaternion.Euler(0f, 90f, 0f), new Vector3(2f, 3f, 4f));
            Assert.IsTrue(set.Equals(
                Matrix4x4.TRS(new Vector3(1f, 2f, 3f), Quaternion.Euler(0f, 90f, 0f), new Vector3(2f, 3f, 4f))));
            Assert.AreEqual(-2f, set.m20, 1e-6f);
        }

        [Test]
        public void OperatorsToleranceEqualsExact()
        {
            Matrix4x4 a = Numbered();
            Matrix4x4 b = a;
            b[6] += 1e-6f;
            Assert.IsTrue(a == b);
            Assert.IsFalse(a != b);
            Assert.IsFalse(a.Equals(b));
            b[15] += 1f;
            Assert.IsTrue(a != b);
            Assert.IsFalse(a.Equals(null));
            Assert.AreEqual(a.GetHashCode(), Numbered().GetHashCode());
            StringAssert.Contains("16.0", a.ToString());
        }
    }
}
