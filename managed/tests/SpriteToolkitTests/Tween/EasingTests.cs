// The easing curves against numpy's single-precision evaluation of their formulas, the pinned
// identities, the selection of a curve, the angle interpolation and the punch curve.
using KorvaTestHost;
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KorvaEngine;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class EasingTests
    {
        // float32 arithmetic throughout; sin, cos, pow and sqrt as the engine's wrappers (the
        // double library call, rounded to float).
        const string kOracle = @"
import sys, math, struct
import numpy as np
F = np.float32
def bits(x): return struct.unpack('<I', struct.pack('<f', float(x)))[0]
def unbits(s): return F(struct.unpack('<f', struct.pack('<I', int(s, 16)))[0])
def sin(x): return F(math.sin(float(x)))
def cos(x): return F(math.cos(float(x)))
def pw(a, b): return F(math.pow(float(a), float(b)))
def sqrt(x):
    x = float(x)
    return F(math.sqrt(x)) if x >= 0 else F('nan')
def clamp(x, lo, hi): return lo if x < lo else (hi if x > hi else x)
one, two, half = F(1), F(2), F(0.5)
PI, HALF_PI, TWO_PI = F(3.1415927), F(1.5707964), F(6.2831855)
BACK, BOUNCE, SPAN, P = F(1.70158), F(7.5625), F(2.75), F(0.3)
S = P / F(4)
def bounce_out(s, e, t):
    c = e - s
    if t < one / SPAN: return c * (BOUNCE * t * t) + s
    if t < two / SPAN:
        w = t - F(1.5) / SPAN; return c * (BOUNCE * w * w + F(0.75)) + s
    if t < F(2.5) / SPAN:
        w = t - F(2.25) / SPAN; return c * (BOUNCE * w * w + F(0.9375)) + s
    w = t - F(2.625) / SPAN; return c * (BOUNCE * w * w + F(0.984375)) + s
def bounce_in(s, e, t):
    c = e - s; return c - bounce_out(F(0), c, one - t) + s
def ease(k, s, e, t):
    c = e - s; u = t / half
    if k == 0: return c * t * t + s
    if k == 1: return -c * t * (t - two) + s
    if k == 2:
        if u < one: return c / two * u * u + s
        w = u - one; return -c / two * (w * (w - two) - one) + s
    if k == 3: return c * t * t * t + s
    if k == 4:
        w = t - one; return c * (w * w * w + one) + s
    if k == 5:
        if u < one: return c / two * u * u * u + s
        w = u - two; return c / two * (w * w * w + two) + s
    if k == 6: return c * t * t * t * t + s
    if k == 7:
        w = t - one; return -c * (w * w * w * w - one) + s
    if k == 8:
        if u < one: return c / two * u * u * u * u + s
        w = u - two; return -c / two * (w * w * w * w - two) + s
    if k == 9: return c * t * t * t * t * t + s
    if k == 10:
        w = t - one; return c * (w * w * w * w * w + one) + s
    if k == 11:
        if u < one: return c / two * u * u * u * u * u + s
        w = u - two; return c / two * (w * w * w * w * w + two) + s
    if k == 12: return -c * cos(t * HALF_PI) + c + s
    if k == 13: return c * sin(t * HALF_PI) + s
    if k == 14: return -c / two * (cos(PI * t) - one) + s
    if k == 15: return c * pw(2, F(10) * (t - one)) + s
    if k == 16: return c * (one - pw(2, F(-10) * t)) + s
    if k == 17:
        if u < one: return c / two * pw(2, F(10) * (u - one)) + s
        w = u - one; return c / two * (two - pw(2, F(-10) * w)) + s
    if k == 18: return -c * (sqrt(one - t * t) - one) + s
    if k == 19:
        w = t - one; return c * sqrt(one - w * w) + s
    if k == 20:
        if u < one: return -c / two * (sqrt(one - u * u) - one) + s
        w = u - two; return c / two * (sqrt(one - w * w) + one) + s
    if k == 21: return s + c * clamp(t, F(0), one)
    if k == 22:
        p = clamp(t, F(0), one)
        q = (sin(p * PI * (F(0.2) + F(2.5) * p * p * p)) * pw(one - p, F(2.2)) + p) * (one + F(1.2) * (one - p))
        return s + c * q
    if k == 23: return bounce_in(s, e, t)
    if k == 24: return bounce_out(s, e, t)
    if k == 25:
        if t < half: return bounce_in(F(0), c, t * two) * half + s
        return bounce_out(F(0), c, t * two - one) * half + c * half + s
    if k == 26: return c * t * t * ((BACK + one) * t - BACK) + s
    if k == 27:
        w = t - one; return c * (w * w * ((BACK + one) * w + BACK) + one) + s
    if k == 28:
        b = BACK * F(1.525)
        if u < one: return c / two * (u * u * ((b + one) * u - b)) + s
        w = u - two; return c / two * (w * w * ((b + one) * w + b) + two) + s
    if k == 29:
        if t == 0: return s
        if t == 1: return s + c
        w = t - one; return -(c * pw(2, F(10) * w) * sin((w - S) * TWO_PI / P)) + s
    if k == 30:
        if t == 0: return s
        if t == 1: return s + c
        return c * pw(2, F(-10) * t) * sin((t - S) * TWO_PI / P) + c + s
    if k == 31:
        if t == 0: return s
        if u == two: return s + c
        w = u - one
        if u < one: return F(-0.5) * (c * pw(2, F(10) * w) * sin((w - S) * TWO_PI / P)) + s
        return c * pw(2, F(-10) * w) * sin((w - S) * TWO_PI / P) * half + c + s
np.seterr(all='ignore')
for line in sys.stdin:
    k, t, s, e = line.split()
    r = ease(int(k), unbits(s), unbits(e), unbits(t))
    assert type(r) == np.float32, (k, type(r))
    print('%08x' % bits(r))
";

        GameObject holder;
        Tween curves;

        [TestFixtureSetUp]
        public void AddAnInertTween()
        {
            TweenFixtures.Clear();
            holder = new GameObject("easing curves");
            curves = holder.AddComponent<Tween>();  // added without a table: inert
        }

        [TestFixtureTearDown]
        public void RemoveIt()
        {
            KorvaEngine.Object.Destroy(holder);
        }

        Tween.EasingDelegate Curve(int kind)
        {
            curves.easeFunc = null;
            curves.easing = (Tween.EasingKind)kind;
            curves.SelectEasing();
            return curves.easeFunc;
        }

        static uint Bits(float f) { return BitConverter.ToUInt32(BitConverter.GetBytes(f), 0); }
        static float FromBits(uint b) { return BitConverter.ToSingle(BitConverter.GetBytes(b), 0); }

        static long Ulps(uint a, uint b)
        {
            // Distance on the ordered line of floats (NaNs compared by their bits).
            return Math.Abs(Ordered(a) - Ordered(b));
        }

        static long Ordered(uint x) { return (x & 0x80000000u) != 0 ? -(long)(x & 0x7fffffffu) : (long)x; }

        // Kinds whose formula is plain float arithmetic in a fixed order: the bits must agree.
        static readonly HashSet<int> kExactKinds = new HashSet<int> {
            0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 23, 24, 25, 26, 27, 28 };

        [Test]
        public void EveryCurveMatchesNumpysSinglePrecisionFormula()
        {
            var cases = new List<float[]>();
            System.Random random = new System.Random(117);
            var pairs = new List<float[]> { new[] { 0f, 1f }, new[] { 1f, 0f }, new[] { -3f, 5f } };
            for (int i = 0; i < 6; ++i)
                pairs.Add(new[] { (float)(random.NextDouble() * 200 - 100), (float)(random.NextDouble() * 200 - 100) });
            for (int step = 0; step <= 80; ++step)
            {
                float t = -0.5f + step * 0.025f;
                foreach (float[] pair in pairs)
                    cases.Add(new[] { t, pair[0], pair[1] });
            }
            foreach (float t in new[] { 1 / 2.75f, 2 / 2.75f, 2.5f / 2.75f, 0.5f, 1f, 0f, 0.99999994f })
                cases.Add(new[] { t, 0f, 1f });

            StringBuilder input = new StringBuilder();
            var ours = new List<uint>();
            var labels = new List<string>();
            for (int kind = 0; kind < 32; ++kind)
            {
                Tween.EasingDelegate curve = Curve(kind);
                Assert.IsNotNull(curve, "kind " + kind);
                Assert.AreEqual(((Tween.EasingKind)kind).ToString(), curve.Method.Name);
                foreach (float[] c in cases)
                {
                    input.AppendFormat("{0} {1:x8} {2:x8} {3:x8}\n", kind, Bits(c[0]), Bits(c[1]), Bits(c[2]));
                    ours.Add(Bits(curve(c[1], c[2], c[0])));
                    labels.Add(string.Format(CultureInfo.InvariantCulture, "{0}({1}, {2}, t={3:R})",
                                             (Tween.EasingKind)kind, c[1], c[2], c[0]));
                }
            }
            string[] expected = PythonOracle.Run(kOracle, input.ToString());
            Assert.AreEqual(ours.Count, expected.Length);
            int inexact = 0;
            for (int i = 0; i < ours.Count; ++i)
            {
                uint theirs = uint.Parse(expected[i], NumberStyles.HexNumber);
                int kind = i / cases.Count;
                bool nan = float.IsNaN(FromBits(theirs));
                if (nan)
                {
                    Assert.IsTrue(float.IsNaN(FromBits(ours[i])), labels[i]);
                    continue;
                }
                long ulps = Ulps(ours[i], theirs);
                if (kExactKinds.Contains(kind))
                    Assert.AreEqual(theirs, ours[i], labels[i] + ": " + FromBits(ours[i]) + " vs " + FromBits(theirs));
                else
                    Assert.LessOrEqual(ulps, 2, labels[i] + ": " + FromBits(ours[i]) + " vs " + FromBits(theirs));
                if (ulps != 0) ++inexact;
            }
            Console.WriteLine("easing: {0} cases, {1} not bit-identical", ours.Count, inexact);
        }

        [Test]
        public void PinnedIdentitiesHoldExactly()
        {
            Assert.AreEqual(1f / 1024, Curve(15)(0, 1, 0));                 // ExponentialIn(0)
            Assert.AreEqual(1f - 1f / 1024, Curve(16)(0, 1, 1));            // ExponentialOut(1)
            Assert.AreEqual(1f / 2048, Curve(17)(0, 1, 0));                 // ExponentialInOut at both ends
            Assert.AreEqual(1f - 1f / 2048, Curve(17)(0, 1, 1));
            Assert.AreEqual(4f + 1f / 1024 * 8, Curve(15)(4, 12, 0));      // c/1024 with c = 8
            Assert.AreEqual(7f, Curve(21)(3, 7, 1.5f));                     // Linear clamps
            Assert.AreEqual(3f + 2.25f * 4, Curve(0)(3, 7, 1.5f));          // QuadraticIn does not
            Assert.AreEqual(1f, Curve(24)(0, 1, 1 / 2.75f));                // the first bounce touches the end
            Assert.AreEqual(1f, Curve(24)(0, 1, 1));
            Assert.AreEqual(2f + 4f / 2, Curve(31)(2, 6, 0.5f));            // ElasticInOut(0.5)
            Assert.IsNaN(Curve(18)(0, 1, 1.2f));                            // CircularIn beyond 1
            for (int kind = 0; kind < 32; ++kind)
            {
                if (kind >= 15 && kind <= 17) continue;
                Tween.EasingDelegate curve = Curve(kind);
                Assert.AreEqual(2f, curve(2, 6, 0), 1e-5f, ((Tween.EasingKind)kind) + " at 0");
                Assert.AreEqual(6f, curve(2, 6, 1), 1e-5f, ((Tween.EasingKind)kind) + " at 1");
            }
        }

        [Test]
        public void BackCurvesDipAndOvershoot()
        {
            Tween.EasingDelegate backIn = Curve(26);
            float lowest = float.MaxValue, at = 0;
            for (int i = 0; i <= 1000; ++i)
            {
                float v = backIn(0, 1, i / 1000f);
                if (v < lowest) { lowest = v; at = i / 1000f; }
            }
            Assert.Less(lowest, 0f);
            Assert.AreEqual(0.42f, at, 0.01f);
            Assert.Greater(Curve(27)(0, 1, 0.8f), 1f);
        }

        [Test]
        public void SelectEasingLeavesTheCurveUnsetForPunchAndOutOfRange()
        {
            foreach (int kind in new[] { 32, 33, -1, 1000 })
            {
                curves.easeFunc = null;
                curves.easing = (Tween.EasingKind)kind;
                curves.SelectEasing();
                Assert.IsNull(curves.easeFunc, "kind " + kind);
            }
            curves.easeFunc = curves.Linear;
            curves.easing = Tween.EasingKind.Punch;
            curves.SelectEasing();
            Assert.AreEqual("Linear", curves.easeFunc.Method.Name);  // left as it was
            Assert.AreSame(curves, curves.easeFunc.Target);
        }

        [Test]
        public void AngleLerpTakesTheShorterArcAndPunchCurveDecays()
        {
            Assert.AreEqual(360f, Tween.AngleLerp(350, 10, 0.5f));
            Assert.AreEqual(0f, Tween.AngleLerp(10, 350, 0.5f));
            Assert.AreEqual(90f, Tween.AngleLerp(0, 180, 0.5f));       // exactly 180: the plain case
            Assert.AreEqual(90f, Tween.AngleLerp(180, 0, 0.5f));
            Assert.AreEqual(370f, Tween.AngleLerp(350, 10, 1));
            Assert.AreEqual(-10f, Tween.AngleLerp(10, 350, 1));
            Assert.AreEqual((float)Math.Pow(2, -0.75), Tween.PunchCurve(1, 0.075f), 1e-6f);
            Assert.AreEqual(0f, Tween.PunchCurve(3, 0));
            Assert.AreEqual(0f, Tween.PunchCurve(3, 1));
            Assert.AreEqual(3 * Tween.PunchCurve(1, 0.3f), Tween.PunchCurve(3, 0.3f), 1e-6f);
        }

        [Test]
        public void EnumerationsAndDefaultsHoldTheirValues()
        {
            Assert.AreEqual(33, Enum.GetValues(typeof(Tween.EasingKind)).Length);
            Assert.AreEqual(16, (int)Tween.EasingKind.ExponentialOut);
            Assert.AreEqual(21, (int)Tween.EasingKind.Linear);
            Assert.AreEqual(22, (int)Tween.EasingKind.Spring);
            Assert.AreEqual(32, (int)Tween.EasingKind.Punch);
            Assert.AreEqual(new[] { 0, 1, 2 }, new[] { (int)Tween.RepeatMode.Once, (int)Tween.RepeatMode.Restart,
                                                     (int)Tween.RepeatMode.Alternate });
            Assert.AreEqual(1.0f, Tween.DefaultSettings.duration);
            Assert.AreEqual(0.0f, Tween.DefaultSettings.delay);
            Assert.AreEqual(0, (int)Tween.DefaultSettings.colorProperty);
            Assert.AreEqual(Tween.EasingKind.ExponentialOut, Tween.DefaultSettings.easing);
            Assert.IsFalse(Tween.DefaultSettings.useLocal);
            Assert.AreEqual(TransformSpace.Self, Tween.DefaultSettings.coordSpace);
            Assert.AreEqual(new Color(1, 1, 1, 1), Tween.DefaultSettings.drawColor);
            Assert.AreEqual(0.05f, Tween.DefaultSettings.immediateFraction);
            Assert.AreEqual(0.05f, Tween.DefaultSettings.immediateTime);
            Assert.AreEqual(999999, Tween.DefaultSettings.screenFadeDepth);
            Assert.AreEqual(0.05f, Tween.DefaultSettings.faceLead);
            Assert.IsFalse(Tween.DefaultSettings.realTimeDefault);
            Assert.AreEqual(new Vector3(0, 1, 0), Tween.DefaultSettings.upVector);
        }
    }
}
