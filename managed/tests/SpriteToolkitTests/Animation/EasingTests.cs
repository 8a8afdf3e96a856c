// The 42 easing curves against numpy: an independent evaluation of their formulas in float64 on
// float32 inputs, with the float32 constants and the normalised time rounded to float32 where it
// is kept, rounded to float32 at the end. Every difference is listed; at most one ulp is allowed.
// Then the pinned identities, the lookup and the explicit elastic and back forms.
using KorvaTestHost;
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using NUnit.Framework;
using SpriteToolkitTests;
using EASE = EZAnimation.EASING_KIND;

namespace SpriteAnimationTests
{
    [TestFixture]
    public class EasingTests
    {
        const string kOracle = @"
import sys, math, struct
import numpy as np
F = np.float32
def f(x): return float(F(x))
def unbits(s): return f(struct.unpack('<f', struct.pack('<I', int(s, 16)))[0])
def bits(x): return struct.unpack('<I', struct.pack('<f', float(F(x))))[0]
S = f(1.70158); S2 = f(1.525); B = f(7.5625)
T1, T2, T3 = f(0.36363637), f(0.72727275), f(0.90909094)
O1, O2, O3 = f(0.54545456), f(0.8181818), f(0.95454544)
P03, P15 = f(0.3), f(1.5)
HALF_PI, PI, TWO_PI = f(1.5707964), f(3.1415927), f(6.2831855)
def back_in(t, b, c, d, s=S):
    u = f(t / d); return c * u * u * ((s + 1) * u - s) + b
def back_out(t, b, c, d, s=S):
    u = f(t / d - 1); return c * (u * u * ((s + 1) * u + s) + 1) + b
def back_inout(t, b, c, d, s=S):
    s = s * S2; u = f(t / (d / 2))
    if u < 1: return c / 2 * (u * u * ((s + 1) * u - s)) + b
    u = f(u - 2); return c / 2 * (u * u * ((s + 1) * u + s) + 2) + b
def bounce_out(t, b, c, d):
    u = f(t / d)
    if u < T1: return c * (B * u * u) + b
    if u < T2:
        u = f(u - O1); return c * (B * u * u + 0.75) + b
    if u < T3:
        u = f(u - O2); return c * (B * u * u + 0.9375) + b
    u = f(u - O3); return c * (B * u * u + 0.984375) + b
def bounce_in(t, b, c, d): return c - f(bounce_out(f(d - t), 0.0, c, d)) + b
def bounce_inout(t, b, c, d):
    if t < f(d / 2): return f(bounce_in(f(t * 2), 0.0, c, d)) * 0.5 + b
    return f(bounce_out(f(t * 2 - d), 0.0, c, d)) * 0.5 + c * 0.5 + b
def circ_in(t, b, c, d):
    u = f(t / d); return -c * (math.sqrt(1 - u * u) - 1) + b
def circ_out(t, b, c, d):
    u = f(t / d - 1); return c * math.sqrt(1 - u * u) + b
def circ_inout(t, b, c, d):
    u = f(t / (d / 2))
    if u < 1: return -c / 2 * (math.sqrt(1 - u * u) - 1) + b
    u = f(u - 2); return c / 2 * (math.sqrt(1 - u * u) + 1) + b
def power_in(n):
    def g(t, b, c, d):
        u = f(t / d); return c * u ** n + b
    return g
def power_out(n):
    sign = -1 if n % 2 == 0 else 1
    def g(t, b, c, d):
        u = f(t / d - 1)
        return (-c * (u ** n - 1) + b) if sign < 0 else (c * (u ** n + 1) + b)
    return g
def power_inout(n):
    def g(t, b, c, d):
        u = f(t / (d / 2))
        if u < 1: return c / 2 * u ** n + b
        u = f(u - 2)
        return (-c / 2 * (u ** n - 2) + b) if n % 2 == 0 else (c / 2 * (u ** n + 2) + b)
    return g
def quad_out(t, b, c, d):
    u = f(t / d); return -c * u * (u - 2) + b
def quad_inout(t, b, c, d):
    u = f(t / (d / 2))
    if u < 1: return c / 2 * u * u + b
    u = f(u - 1); return -c / 2 * (u * (u - 2) - 1) + b
def shape(c, a, p):
    if a < abs(c): return c, p / 4
    return a, p / TWO_PI * math.asin(c / a)
def elastic_in(t, b, c, d, a=None, p=None):
    if a is None: a, p = 0.0, f(d * P03)
    if t == 0 or c == 0: return b
    u = f(t / d)
    if u == 1: return b + c
    a, s = shape(c, a, p)
    return -(a * 2 ** (10 * (u - 1)) * math.sin(((u - 1) * d - s) * TWO_PI / p)) + b
def elastic_out(t, b, c, d, a=None, p=None):
    if a is None: a, p = 0.0, f(d * P03)
    if t == 0 or c == 0: return b
    u = f(t / d)
    if u == 1: return b + c
    a, s = shape(c, a, p)
    return a * 2 ** (-10 * u) * math.sin((u * d - s) * TWO_PI / p) + c + b
def elastic_inout(t, b, c, d, a=None, p=None):
    if a is None: a, p = 0.0, f(d * f(P03 * P15))
    if t == 0 or c == 0: return b
    u = f(t / (d / 2))
    if u == 2: return b + c
    a, s = shape(c, a, p)
    w = math.sin(((u - 1) * d - s) * TWO_PI / p)
    if u < 1: return -0.5 * (a * 2 ** (10 * (u - 1)) * w) + b
    return a * 2 ** (-10 * (u - 1)) * w * 0.5 + c + b
def expo_in(t, b, c, d): return c * 2 ** (10 * (t / d - 1)) + b
def expo_out(t, b, c, d): return c * (1 - 2 ** (-10 * t / d)) + b
def expo_inout(t, b, c, d):
    u = f(t / (d / 2))
    if u < 1: return c / 2 * 2 ** (10 * (u - 1)) + b
    u = f(u - 1); return c / 2 * (2 - 2 ** (-10 * u)) + b
def sine_in(t, b, c, d): return -c * math.cos(t / d * HALF_PI) + c + b
def sine_out(t, b, c, d): return c * math.sin(t / d * HALF_PI) + b
def sine_inout(t, b, c, d): return -c / 2 * (math.cos(PI * t / d) - 1) + b
def spring(t, b, c, d):
    u = min(max(t / d, 0.0), 1.0); u = f(u)
    u = f((math.sin(u * PI * (f(0.2) + f(2.5) * u * u * u)) * (1 - u) ** f(2.2) + u) * (1 + f(1.2) * (1 - u)))
    return b + c * u
def linear(t, b, c, d): return c * t / d + b
def out_in(o, i):
    def g(t, b, c, d, *extra):
        half = f(c / 2)
        if t < f(d / 2): return o(f(t * 2), b, half, d, *extra)
        return i(f(t * 2 - d), f(b + half), half, d, *extra)
    return g
R = lambda g: (lambda *x: f(g(*x)))
curves = [linear, back_in, back_out, back_inout, None, bounce_in, bounce_out, bounce_inout, None,
          circ_in, circ_out, circ_inout, None, power_in(3), power_out(3), power_inout(3), None,
          elastic_in, elastic_out, elastic_inout, None, expo_in, expo_out, expo_inout, None,
          power_in(2), quad_out, quad_inout, None, power_in(4), power_out(4), power_inout(4), None,
          power_in(5), power_out(5), power_inout(5), None, sine_in, sine_out, sine_inout, None, spring]
curves = [R(g) if g else None for g in curves]
for k in range(4, 41, 4): curves[k] = out_in(curves[k - 2], curves[k - 3])
for line in sys.stdin:
    p = line.split()
    k = int(p[0]); x = [unbits(v) for v in p[1:]]
    if k < 42: y = curves[k](*x)
    elif k == 42: y = out_in(R(elastic_out), R(elastic_in))(*x)
    else: y = R([back_in, back_out, back_inout][k - 43])(*x) if k < 46 else out_in(R(back_out), R(back_in))(*x)
    print('%08x' % bits(y))
";

        static string Hex(float v)
        {
            return BitConverter.ToUInt32(BitConverter.GetBytes(v), 0).ToString("x8");
        }

        static float FromHex(string s)
        {
            return BitConverter.ToSingle(BitConverter.GetBytes(uint.Parse(s, NumberStyles.HexNumber)), 0);
        }

        static int Ulps(float a, float b)
        {
            if (a == b) return 0;
            int x = BitConverter.ToInt32(BitConverter.GetBytes(a), 0);
            int y = BitConverter.ToInt32(BitConverter.GetBytes(b), 0);
            if ((x < 0) != (y < 0)) return int.MaxValue;
            return Math.Abs(x - y);
        }

        [Test]
        public void AllCurvesOnAGridEqualNumpyWithinOneUlp()
        {
            float[] ds = { 1, 0.7f, 2.3f };
            float[] bs = { 0, -2.5f };
            float[] cs = { 1, 3.7f, -2 };
            float[] fractions = { 0, 0.05f, 0.13f, 0.25f, 0.36f, 0.5f, 0.5001f, 0.62f, 0.75f, 0.8f, 0.91f, 0.97f, 1 };
            var cases = new List<float[]>();
            var kinds = new List<int>();
            var results = new List<float>();
            StringBuilder input = new StringBuilder();
            foreach (float d in ds)
                foreach (float b in bs)
                    foreach (float c in cs)
                        foreach (float fraction in fractions)
                        {
                            float t = fraction * d;
                            for (int k = 0; k < 42; ++k)
                            {
                                kinds.Add(k);
                                cases.Add(new[] { t, b, c, d });
                                results.Add(EZAnimation.GetInterpolator((EASE)k)(t, b, c, d));
                            }
                            // The explicit forms: elastic out-in with a and p, the back forms with s.
                            float[] ap = { t, b, c, d, 2.5f, 0.45f * d };
                            kinds.Add(42);
                            cases.Add(ap);
                            results.Add(EZAnimation.ElasticOutIn(t, b, c, d, 2.5f, 0.45f * d));
                            for (int k = 0; k < 4; ++k)
                            {
                                kinds.Add(43 + k);
                                cases.Add(new[] { t, b, c, d, 2.2f });
                                float s = 2.2f;
                                results.Add(k == 0   ? EZAnimation.BackIn(t, b, c, d, s)
                                            : k == 1 ? EZAnimation.BackOut(t, b, c, d, s)
                                            : k == 2 ? EZAnimation.BackInOut(t, b, c, d, s)
                                                     : EZAnimation.BackOutIn(t, b, c, d, s));
                            }
                        }
            for (int i = 0; i < cases.Count; ++i)
            {
                input.Append(kinds[i]);
                foreach (float v in cases[i]) input.Append(' ').Append(Hex(v));
                input.Append('\n');
            }
            string[] answers = PythonOracle.Run(kOracle, input.ToString());
            Assert.AreEqual(cases.Count, answers.Length);
            var differences = new List<string>();
            int worst = 0;
            for (int i = 0; i < answers.Length; ++i)
            {
                float expected = FromHex(answers[i]);
                int ulps = Ulps(expected, results[i]);
                if (ulps == 0) continue;
                worst = Math.Max(worst, ulps);
                differences.Add(string.Format(
                    CultureInfo.InvariantCulture, "curve {0} at ({1}): ours {2:R}, numpy {3:R}, {4} ulp", kinds[i],
                    string.Join(", ", Array.ConvertAll(cases[i], v => v.ToString("R", CultureInfo.InvariantCulture))),
                    results[i], expected, ulps));
            }
            Console.WriteLine("easing: " + answers.Length + " values, " + differences.Count + " differ");
            foreach (string line in differences) Console.WriteLine("  " + line);
            Assert.LessOrEqual(worst, 1, string.Join("\n", differences.ToArray()));
        }

        [Test]
        public void PinnedValuesAndTheLookup()
        {
            Assert.AreEqual(1f / 1024, EZAnimation.ExpoIn(0, 0, 1, 1));
            Assert.AreEqual(7.5f, EZAnimation.BounceOut(1.3f, 2.5f, 5, 1.3f));
            foreach (float d in new[] { 1, 0.7f, 3 })
            {
                float half = d / 2;
                Assert.AreEqual(EZAnimation.QuadInOut(half, 1, 4, d), 3f, 1e-6f, "the midpoint at d = " + d);
                Assert.AreEqual(EZAnimation.QuadInOut(half * 0.9999f, 1, 4, d),
                                EZAnimation.QuadInOut(half * 1.0001f, 1, 4, d), 1e-3f);
            }
            Assert.AreEqual(0f, EZAnimation.Punch(5, 0));
            Assert.AreEqual(0f, EZAnimation.Punch(5, 1));
            Assert.AreNotEqual(0f, EZAnimation.Punch(5, 0.1f));
            foreach (int outside in new[] { 42, -1 })
            {
                EasingFunction f = EZAnimation.GetInterpolator((EASE)outside);
                Assert.AreEqual(EZAnimation.Linear(0.3f, 1, 2, 1), f(0.3f, 1, 2, 1));
                Assert.AreEqual(EZAnimation.Linear(0.8f, 0, 1, 2), f(0.8f, 0, 1, 2));
            }
            Assert.AreNotSame(EZAnimation.GetInterpolator(EASE.QuadIn), EZAnimation.GetInterpolator(EASE.QuadIn),
                              "a new function each time");
            // The explicit amplitude and period, and the overshoot, change the curves.
            Assert.AreNotEqual(EZAnimation.ElasticIn(0.7f, 0, 1, 1), EZAnimation.ElasticIn(0.7f, 0, 1, 1, 3, 0.5f));
            Assert.AreNotEqual(EZAnimation.BackOut(0.7f, 0, 1, 1), EZAnimation.BackOut(0.7f, 0, 1, 1, 3));
        }

        [Test]
        public void DefaultOvershootFormsEqualTheGeneralFormsBitForBit()
        {
            System.Random random = new System.Random(3);
            for (int i = 0; i < 5000; ++i)
            {
                float d = (float)random.NextDouble() * 4 + 1e-3f;
                float t = (float)(random.NextDouble() * 1.4 - 0.2) * d;
                float b = (float)(random.NextDouble() * 20 - 10), c = (float)(random.NextDouble() * 20 - 10);
                Assert.AreEqual(Bits(EZAnimation.BackIn(t, b, c, d, 1.70158f)), Bits(EZAnimation.BackIn(t, b, c, d)));
                Assert.AreEqual(Bits(EZAnimation.BackOut(t, b, c, d, 1.70158f)), Bits(EZAnimation.BackOut(t, b, c, d)));
                Assert.AreEqual(Bits(EZAnimation.BackIn(t, b, c, d, 1.70158f)),
                                Bits(EZAnimation.GetInterpolator(EASE.BackIn)(t, b, c, d)));
            }
        }

        // The cubic and quintic out curves as they were written, with the rounded time in a float.
        static float FloatLocalCubicOut(float t, float b, float c, float d)
        {
            float u = (float)((double)t / d - 1);
            return (float)((double)c * ((double)u * u * u + 1) + b);
        }

        static float FloatLocalQuintOut(float t, float b, float c, float d)
        {
            float u = (float)((double)t / d - 1);
            return (float)((double)c * ((double)u * u * u * u * u + 1) + b);
        }

        [Test]
        public void OutCurvesHoldingTheTimeAsADoubleEqualTheirFloatFormsBitForBit()
        {
            System.Random random = new System.Random(5);
            EasingFunction cubic = EZAnimation.GetInterpolator(EASE.CubicOut);
            EasingFunction quint = EZAnimation.GetInterpolator(EASE.QuintOut);
            EasingFunction cubicOutIn = EZAnimation.GetInterpolator(EASE.CubicOutIn);
            for (int i = 0; i < 20000; ++i)
            {
                float d = i % 97 == 0 ? 0 : (float)random.NextDouble() * 4 + 1e-3f;
                float t = i % 89 == 0 ? d : (float)(random.NextDouble() * 1.4 - 0.2) * Math.Max(d, 1);
                float b = (float)(random.NextDouble() * 20 - 10), c = (float)(random.NextDouble() * 2e4 - 1e4);
                string at = t + " " + b + " " + c + " " + d;
                Assert.AreEqual(Bits(FloatLocalCubicOut(t, b, c, d)), Bits(cubic(t, b, c, d)), at);
                Assert.AreEqual(Bits(FloatLocalQuintOut(t, b, c, d)), Bits(quint(t, b, c, d)), at);
                if (t < d / 2)
                    Assert.AreEqual(Bits(FloatLocalCubicOut(t * 2, b, c / 2, d)), Bits(cubicOutIn(t, b, c, d)), at);
            }
        }

        // The sine out curve as it was written, on Math.Sin alone.
        static float MathSinSineOut(float t, float b, float c, float d)
        {
            return (float)((double)c * Math.Sin((double)t / d * 1.5707964f) + b);
        }

        [Test]
        public void SineOutByItsSeriesEqualsItsMathSinFormBitForBit()
        {
            EasingFunction sineOut = EZAnimation.GetInterpolator(EASE.SineOut);
            EasingFunction sineOutIn = EZAnimation.GetInterpolator(EASE.SineOutIn);
            float[] odd = { 0, -0f, 1e-30f, -1e-30f, 1.4e-45f, 3e38f, -3e38f, float.NaN,
                            float.PositiveInfinity, float.NegativeInfinity };
            System.Random random = new System.Random(11);
            for (int i = 0; i < 200000; ++i)
            {
                float d = i % 101 == 0 ? odd[i / 101 % odd.Length] : (float)random.NextDouble() * 4 + 1e-3f;
                // Mostly inside the curve, some just past it and past where the series is used.
                float t = i % 89 == 0 ? d : (float)(random.NextDouble() * 2.4 - 1.2) * d;
                if (i % 103 == 0) t = odd[i / 103 % odd.Length];
                float c = i % 7 == 0 ? (float)Math.Pow(10, random.Next(-40, 39))
                                     : (float)(random.NextDouble() * 2e4 - 1e4);
                if (i % 107 == 0) c = odd[i / 107 % odd.Length];
                // Every third b nearly cancels the product, so the result lies far below the margin
                // and the series alone would be wrong in its low bits.
                float b = i % 3 == 0 ? -(float)((double)c * Math.Sin((double)t / d * 1.5707964f))
                                     : (float)(random.NextDouble() * 20 - 10);
                if (i % 109 == 0) b = odd[i / 109 % odd.Length];
                string at = t + " " + b + " " + c + " " + d;
                Assert.AreEqual(Bits(MathSinSineOut(t, b, c, d)), Bits(sineOut(t, b, c, d)), at);
                if (t < d / 2)
                    Assert.AreEqual(Bits(MathSinSineOut(t * 2, b, c / 2, d)), Bits(sineOutIn(t, b, c, d)), at);
            }
        }

        static int Bits(float f) { return BitConverter.ToInt32(BitConverter.GetBytes(f), 0); }
    }
}
