using System;
using System.Collections.Generic;
using KorvaEngine;
using Random = KorvaEngine.Random;
using NUnit.Framework;

namespace KorvaEngineTests
{
    [TestFixture]
    public class MathfTests
    {
        [Test]
        public void ApproximatelyScalesItsTolerance()
        {
            Assert.AreEqual(0x358637BD, Bits.Of(9.99999997e-07f));
            Assert.AreEqual(0x02000000, Bits.Of(9.40395481e-38f));
            Assert.IsTrue(Mathf.Approximately(1f, 1.0000001f));
            Assert.IsFalse(Mathf.Approximately(1f, 1.00001f));
            Assert.IsFalse(Mathf.Approximately(0f, 1e-37f));
            Assert.IsTrue(Mathf.Approximately(0f, 5e-38f));
            Assert.IsTrue(Mathf.Approximately(1e6f, 1e6f + 0.5f));
            Assert.IsFalse(Mathf.Approximately(float.NaN, float.NaN));
        }

        [TestCase(2.5f, 2f, 2, 2, 3)]
        [TestCase(3.5f, 4f, 4, 3, 4)]
        [TestCase(-0.5f, -0f, 0, -1, 0)]
        [TestCase(-1.5f, -2f, -2, -2, -1)]
        [TestCase(7f, 7f, 7, 7, 7)]
        public void RoundingHalvesGoToEven(float f, float round, int roundToInt, int floorToInt, int ceilToInt)
        {
            Assert.AreEqual(round, Mathf.Round(f));
            Assert.AreEqual(roundToInt, Mathf.RoundToInt(f));
            Assert.AreEqual(floorToInt, Mathf.FloorToInt(f));
            Assert.AreEqual(ceilToInt, Mathf.CeilToInt(f));
        }

        [Test]
        public void IntConversionsSaturateAndNaNGivesZero()
        {
            Assert.AreEqual(int.MaxValue, Mathf.RoundToInt(3e9f));
            Assert.AreEqual(int.MinValue, Mathf.FloorToInt(-3e9f));
            Assert.AreEqual(int.MaxValue, Mathf.CeilToInt(float.PositiveInfinity));
            Assert.AreEqual(0, Mathf.RoundToInt(float.NaN));
            Assert.AreEqual(0, Mathf.FloorToInt(float.NaN));
            Assert.AreEqual(0, Mathf.CeilToInt(float.NaN));
        }

        [Test]
        public void AnglesWrapIntoOneTurn()
        {
            Assert.AreEqual(-20f, Mathf.DeltaAngle(10f, 350f));
            Assert.AreEqual(180f, Mathf.DeltaAngle(0f, 180f));
            Assert.AreEqual(180f, Mathf.DeltaAngle(0f, -180f));
            Assert.AreEqual(360f, Mathf.LerpAngle(350f, 10f, 0.5f));
            Assert.AreEqual(1.5f, Mathf.Repeat(-0.5f, 2f));
            Assert.IsNaN(Mathf.Repeat(1f, 0f));
        }

        [Test]
        public void ClampsMinMaxSignAndAbs()
        {
            Assert.AreEqual(10f, Mathf.Clamp(5f, 10f, 0f), "min is tested first");
            Assert.AreEqual(10, Mathf.Clamp(5, 10, 0));
            Assert.IsNaN(Mathf.Clamp(float.NaN, 0f, 1f));
            Assert.AreEqual(0f, Mathf.Clamp01(-2f));
            Assert.AreEqual(1f, Mathf.Clamp01(2f));
            Assert.AreEqual(1f, Mathf.Sign(0f));
            Assert.AreEqual(1f, Mathf.Sign(-0f));
            Assert.AreEqual(-1f, Mathf.Sign(float.NaN));
            Assert.AreEqual(-1f, Mathf.Sign(-3f));
            Assert.AreEqual(2f, Mathf.Min(float.NaN, 2f));
            Assert.IsNaN(Mathf.Min(2f, float.NaN));
            Assert.IsNaN(Mathf.Max(2f, float.NaN));
            Assert.AreEqual(3, Mathf.Abs(-3));
            Assert.Throws<OverflowException>(() => Mathf.Abs(int.MinValue));
            Assert.AreEqual(0, Bits.Of(Mathf.Abs(-0f)));
            Assert.AreEqual(5f, Mathf.Lerp(0f, 10f, 0.5f));
            Assert.AreEqual(10f, Mathf.Lerp(0f, 10f, 3f));
            Assert.AreEqual(0.5f, Mathf.SmoothStep(0f, 1f, 0.5f));
            Assert.AreEqual(1f, Mathf.SmoothStep(0f, 1f, 7f));
        }

        [TestCase(0, true)]
        [TestCase(1, true)]
        [TestCase(6, false)]
        [TestCase(1024, true)]
        [TestCase(int.MinValue, true)]
        [TestCase(-4, false)]
        public void IsPowerOfTwoIsTheEnginesBitTest(int value, bool expected)
        {
            Assert.AreEqual(expected, Mathf.IsPowerOfTwo(value));
        }

        [Test]
        public void TheFourArgumentSmoothDampsRunUnlimitedOverTheFramesTime()
        {
            float dt = Time.deltaTime;
            var cases =
                new[] { new[] { 0f, 10f, 0f, 0.05f }, new[] { 3f, -2f, 1.5f, 0.3f }, new[] { 10f, 350f, 0f, 0.05f } };
            foreach (float[] c in cases)
            {
                float v4 = c[2], v6 = c[2];
                Assert.AreEqual(Mathf.SmoothDamp(c[0], c[1], ref v6, c[3], float.PositiveInfinity, dt),
                                Mathf.SmoothDamp(c[0], c[1], ref v4, c[3]));
                Assert.AreEqual(v6, v4);
                v4 = v6 = c[2];
                Assert.AreEqual(Mathf.SmoothDampAngle(c[0], c[1], ref v6, c[3], float.PositiveInfinity, dt),
                                Mathf.SmoothDampAngle(c[0], c[1], ref v4, c[3]));
                Assert.AreEqual(v6, v4);
            }
        }

        [Test]
        public void SmoothDampApproachesAndLandsExactly()
        {
            Assert.AreEqual(0x3EF5C28F, Bits.Of(0.479999989f));
            Assert.AreEqual(0x3E70A3D7, Bits.Of(0.234999999f));
            // Single-precision steps approach the target from below without passing it.
            float v = 0f;
            float x = 0f;
            for (int frame = 0; frame < 600; ++frame)
            {
                x = Mathf.SmoothDamp(x, 10f, ref v, 0.3f, float.PositiveInfinity, 1f / 60f);
                Assert.LessOrEqual(x, 10f);
            }
            Assert.AreEqual(10f, x, 1e-5f);
            // A step that would pass the target lands on it with velocity 0.
            v = 500f;
            Assert.AreEqual(10f, Mathf.SmoothDamp(9.9f, 10f, ref v, 0.3f, float.PositiveInfinity, 1f / 60f));
            Assert.AreEqual(0f, v);

            // The speed limit caps one step's change.
            v = 0f;
            float limited = Mathf.SmoothDamp(0f, 100f, ref v, 1f, 1f, 0.1f);
            Assert.Less(limited, 0.1f);
            // No time passed: current comes back, velocity kept, unless current is the target.
            v = 3f;
            Assert.AreEqual(2f, Mathf.SmoothDamp(2f, 5f, ref v, 0.3f, float.PositiveInfinity, 0f));
            Assert.AreEqual(3f, v);
            v = 3f;
            Assert.AreEqual(5f, Mathf.SmoothDamp(5f, 5f, ref v, 0.3f, float.PositiveInfinity, 0f));
            Assert.IsNaN(v);
            v = 0f;
            float angle = Mathf.SmoothDampAngle(350f, 10f, ref v, 0.3f, float.PositiveInfinity, 1f / 60f);
            Assert.Greater(angle, 350f, "the short way round goes up past 360");
        }
    }

    [TestFixture]
    public class RandomTests
    {
        // The generator's own steps, to check the internal calls draw from it as the engine does.
        sealed class Xorshift
        {
            uint s0, s1, s2, s3;

            public Xorshift(int seed)
            {
                uint s = unchecked((uint)seed);
                s0 = s;
                s1 = unchecked(s * 1812433253u + 1u);
                s2 = unchecked(s * 88293849u + 1812433254u);
                s3 = unchecked(s * 1790253981u + 1900727103u);
            }

            public uint Next()
            {
                uint t = s0 ^ (s0 << 11);
                s0 = s1;
                s1 = s2;
                s2 = s3;
                s3 = s3 ^ (s3 >> 19) ^ t ^ (t >> 8);
                return s3;
            }

            public float Unit()
            {
                return (float)(Next() & 0x7FFFFF) * 1.19209304e-07f;
            }
        }

        [Test]
        public void DrawsFollowTheSeededGenerator()
        {
            Assert.AreEqual(0x34000001, Bits.Of(1.19209304e-07f));
            Assert.AreEqual(1f, (float)0x7FFFFF * 1.19209304e-07f, "the largest draw is exactly 1");
            foreach (int seed in new int[] { 0, 42, -7 })
            {
                Xorshift reference = new Xorshift(seed);
                Random.seed = seed;
                for (int i = 0; i < 5; ++i)
                    Assert.AreEqual(reference.Unit(), Random.value);
                float u = reference.Unit();
                Assert.AreEqual(2f * u + 8f * (1f - u), Random.Range(2f, 8f));
                Assert.AreEqual(3 + (int)(reference.Next() % 7u), Random.Range(3, 10));
                Assert.AreEqual(10 - (int)(reference.Next() % 10u), Random.Range(10, 0));
                Assert.AreEqual(5, Random.Range(5, 5), "equal bounds take no draw");
                Assert.AreEqual(reference.Unit(), Random.value);
            }
        }

        [Test]
        public void IntegerRangesKeepTheirOpenEnd()
        {
            Random.seed = 1234;
            HashSet<int> up = new HashSet<int>();
            HashSet<int> down = new HashSet<int>();
            for (int i = 0; i < 2000; ++i)
            {
                up.Add(Random.Range(0, 10));
                down.Add(Random.Range(10, 0));
            }
            Assert.IsFalse(up.Contains(10));
            Assert.IsTrue(up.Contains(0) && up.Contains(9));
            Assert.IsFalse(down.Contains(0));
            Assert.IsTrue(down.Contains(10) && down.Contains(1));
            // The full int range does not overflow: the span is taken unsigned.
            int wide = Random.Range(int.MinValue, int.MaxValue);
            Assert.Less(wide, int.MaxValue);
        }

        [Test]
        public void OnUnitSphereUsesTwoDraws()
        {
            Random.seed = 99;
            Xorshift reference = new Xorshift(99);
            for (int i = 0; i < 20; ++i)
            {
                Vector3 p = Random.onUnitSphere;
                float e = reference.Unit();
                // The engine's generator computes 1 - 2e (one rounding).
                float z = 1f - 2f * e;
                float r = reference.Unit();
                Assert.AreEqual(z, p.z);
                Assert.AreEqual(1f, p.magnitude, 1e-5f);
                float angle = 0f * r + 6.28318548f * (1f - r);
                Assert.AreEqual(Math.Cos(angle) * Math.Sqrt(1f - z * z), p.x, 1e-5);
            }
            Assert.AreEqual(reference.Unit(), Random.value);
        }
    }
}
