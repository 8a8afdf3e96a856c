// Integer positions: rounding, conversions, wrapping arithmetic, lengths, hash and text form.
using KorvaTestHost;
using System;
using System.Globalization;
using System.Text;
using KorvaEngine;
using NUnit.Framework;
using Random = System.Random;
using Pathfinding;

namespace PathSearchTests
{
    [TestFixture]
    public class Int3Tests
    {
        static float Bits(uint bits) { return BitConverter.ToSingle(BitConverter.GetBytes(bits), 0); }
        static uint Bits(float value) { return BitConverter.ToUInt32(BitConverter.GetBytes(value), 0); }

        [TestCase(0.125f, -0.125f, 0.375f, 12, -12, 38)] // exact halves go to the even neighbour
        [TestCase(0.015f, 0.025f, 0.035f, 1, 3, 4)]      // the float inputs are not ties
        [TestCase(1.005f, -1.005f, 0f, 100, -100, 0)]
        [TestCase(0.045f, 0.055f, -0.035f, 5, 5, -4)]    // 4.5000002, 5.4999998, -3.5000002
        public void FromVector3RoundsInDoubleWithTiesToEven(float x, float y, float z, int ex, int ey, int ez)
        {
            Int3 p = Int3.FromVector3(new Vector3(x, y, z));
            Assert.AreEqual(new Int3(ex, ey, ez), p);
            Assert.AreEqual(p, new Int3(new Vector3(x, y, z)));
            Assert.AreEqual(p, (Int3)new Vector3(x, y, z));
        }

        [Test]
        public void FromVector3SaturatesOutsideTheRepresentableRange()
        {
            Int3 p = Int3.FromVector3(new Vector3(3e7f, -3e7f, float.NaN));
            Assert.AreEqual(new Int3(int.MaxValue, int.MinValue, 0), p);
        }

        [TestCase(1, 0.009999999776482582)]
        [TestCase(100, 1.0)]
        [TestCase(-100, -1.0)]
        [TestCase(12345, 123.44999694824219)]
        [TestCase(16777217, 167772.15625)] // the integer is first rounded to single precision
        public void ToVector3ScalesBySinglePrecisionHundredth(int c, double expected)
        {
            Vector3 v = Int3.ToVector3(new Int3(c, c, c));
            Assert.AreEqual(expected, (double)v.x);
            Assert.AreEqual(expected, (double)v.z);
        }

        [Test]
        public void ArithmeticWraps()
        {
            Int3 big = new Int3(int.MaxValue, int.MinValue, 7);
            Assert.AreEqual(new Int3(int.MinValue, int.MaxValue, 8), big + new Int3(1, -1, 1));
            Assert.AreEqual(new Int3(int.MaxValue, int.MinValue, 7), (big + new Int3(1, -1, 1)) - new Int3(1, -1, 1));
            Assert.AreEqual(new Int3(-2, 0, 14), big * 2);
            Assert.AreEqual(unchecked(int.MaxValue * 2 + 0 + 7 * 3), Int3.Dot(big, new Int3(2, 0, 3)));
        }

        [Test]
        public void FloatScalingRoundsHalvesToEven()
        {
            Assert.AreEqual(new Int3(2, 4, -2), Int3.ScaleFloat(new Int3(5, 7, -5), 0.5f)); // 2.5, 3.5, -2.5
            Assert.AreEqual(new Int3(2, 21, 4), Int3.ScalePerAxis(new Int3(5, 7, 9), new Vector3(0.5f, 3f, 0.5f)));
            Assert.AreEqual(new Int3(2, 4, -2), Int3.DivideFloat(new Int3(5, 7, -5), 2f));
        }

        [Test]
        public void LengthFamily()
        {
            Assert.AreEqual(5, new Int3(3, 4, 0).CostLength);
            Assert.AreEqual(1, new Int3(1, 1, 0).CostLength); // 1.414 rounds down
            Assert.AreEqual(5f, new Int3(3, 4, 0).Length);
            Assert.AreEqual((float)(5.0 * 0.01f), new Int3(3, 4, 0).WorldLength);
            Assert.AreEqual(25f, new Int3(3, 4, 0).LengthSquared);
            Assert.AreEqual(25, new Int3(3, 4, 0).LengthSquaredInt);
            Assert.AreEqual(unchecked(26755 * 26755 * 2 + 26756 * 26756),
                            new Int3(26755, 26755, 26756).LengthSquaredInt);
            Assert.Less(new Int3(26755, 26755, 26756).LengthSquaredInt, 0, "the integer square wraps");
            float w = (float)(100.0 * 0.01f);
            Assert.AreEqual((float)(3.0 * w * w), new Int3(100, -100, 100).WorldLengthSquared);
        }

        [Test]
        public void ScaleToLength()
        {
            Int3 a = new Int3(3, 4, 0);
            Assert.AreEqual(new Int3(6, 8, 0), a.ScaleToLength(10));
            Assert.AreEqual(new Int3(6, 8, 0), a, "scaled in place");
            Int3 zero = new Int3(0, 0, 0);
            Assert.AreEqual(new Int3(0, 0, 0), zero.ScaleToLength(10));
        }

        [Test]
        public void ComponentHashEqualityAndText()
        {
            Int3 p = new Int3(4, 5, 6);
            Assert.AreEqual(new[] { 4, 5, 6, 6 },
                            new[] { p.Component(0), p.Component(1), p.Component(2), p.Component(5) });
            Assert.AreEqual(9, new Int3(1, 0, 0).GetHashCode());
            Assert.AreEqual(10, new Int3(0, 1, 0).GetHashCode());
            Assert.AreEqual(11, new Int3(0, 0, 1).GetHashCode());
            Assert.AreEqual(new Int3(10, 0, 0).GetHashCode(), new Int3(0, 9, 0).GetHashCode());
            Assert.IsFalse(new Int3(10, 0, 0) == new Int3(0, 9, 0));
            Assert.IsTrue(new Int3(10, 0, 0) != new Int3(0, 9, 0));
            Assert.IsFalse(p.Equals(null));
            Assert.IsFalse(p.Equals("(4, 5, 6)"));
            Assert.IsTrue(p.Equals((object)new Int3(4, 5, 6)));
            Assert.AreEqual(GameLiterals.Int3TextOpen + "4" + GameLiterals.Int3TextSeparator + "-5" +
                            GameLiterals.Int3TextSeparator + "6" + GameLiterals.Int3TextClose,
                            new Int3(4, -5, 6).ToString());
            Assert.AreEqual(GameLiterals.Int3TextClose, GameLiterals.HeapFullEnd);
        }

        // Mono's JIT keeps float arithmetic in single precision by default; the rounding rules
        // above depend on it.
        [Test]
        public void FloatArithmeticStaysSinglePrecision()
        {
            float f = 0.03f;
            int n = 100000;
            Assert.AreEqual(3000, (int)(n * f));
        }

        const string kConversionOracle = @"
import math, struct, sys
f32 = lambda d: struct.unpack('<f', struct.pack('<f', d))[0]
bits = lambda d: struct.unpack('<I', struct.pack('<f', d))[0]
hundredth = f32(0.01)
out = []
for line in sys.stdin.read().splitlines():
    kind, a, b, c = line.split()
    if kind == 'v':
        vals = struct.unpack('<3f', struct.pack('<3I', int(a, 16), int(b, 16), int(c, 16)))
        out.append(' '.join(str(round(v * 100)) for v in vals))
    elif kind == 'c':
        x, y, z = int(a), int(b), int(c)
        length = f32(math.sqrt(float(x * x + y * y + z * z)))
        out.append('%d %08x' % (round(length), bits(length)))
    else:
        out.append(' '.join('%08x' % bits(f32(f32(int(t)) * hundredth)) for t in (a, b, c)))
sys.stdout.write('\n'.join(out) + '\n')
";

        // FromVector3, CostLength and ToVector3 over 10^5 random values each, against Python's
        // round (IEEE double, ties to even) and struct's single-precision rounding.
        [Test]
        public void ConversionsMatchThePythonOracle()
        {
            Random random = new Random(96);
            const int kCases = 100000;
            StringBuilder input = new StringBuilder();
            Vector3[] vectors = new Vector3[kCases];
            Int3[] offsets = new Int3[kCases];
            Int3[] positions = new Int3[kCases];
            for (int i = 0; i < kCases; i++)
            {
                // Finite values up to about 2e7: half are small multiples of 1/8 (exact ties).
                float[] v = new float[3];
                for (int k = 0; k < 3; k++)
                {
                    if (i % 2 == 0)
                        v[k] = random.Next(-80000, 80000) / 8f;
                    else
                        v[k] = (float)((random.NextDouble() * 2 - 1) * Math.Pow(10, random.Next(-3, 8)));
                }
                vectors[i] = new Vector3(v[0], v[1], v[2]);
                input.Append("v ").Append(Bits(v[0]).ToString("x")).Append(' ').Append(Bits(v[1]).ToString("x"))
                    .Append(' ').Append(Bits(v[2]).ToString("x")).Append('\n');
                offsets[i] = new Int3(random.Next(-30000000, 30000000), random.Next(-30000000, 30000000),
                                      i % 3 == 0 ? 0 : random.Next(-3000, 3000));
                input.AppendFormat(CultureInfo.InvariantCulture, "c {0} {1} {2}\n", offsets[i].x, offsets[i].y,
                                   offsets[i].z);
                positions[i] = new Int3(random.Next(), -random.Next(), random.Next(-20000000, 20000000));
                input.AppendFormat(CultureInfo.InvariantCulture, "t {0} {1} {2}\n", positions[i].x, positions[i].y,
                                   positions[i].z);
            }
            string[] answers = PythonOracle.Run(kConversionOracle, input.ToString());
            Assert.AreEqual(3 * kCases, answers.Length);
            for (int i = 0; i < kCases; i++)
            {
                Int3 p = Int3.FromVector3(vectors[i]);
                string got = p.x + " " + p.y + " " + p.z;
                if (got != answers[3 * i])
                    Assert.AreEqual(answers[3 * i], got, "FromVector3 of " + vectors[i].x.ToString("R"));
                got = offsets[i].CostLength + " " + Bits(offsets[i].Length).ToString("x8");
                if (got != answers[3 * i + 1])
                    Assert.AreEqual(answers[3 * i + 1], got, "CostLength of " + offsets[i]);
                Vector3 w = Int3.ToVector3(positions[i]);
                got = Bits(w.x).ToString("x8") + " " + Bits(w.y).ToString("x8") + " " + Bits(w.z).ToString("x8");
                if (got != answers[3 * i + 2])
                    Assert.AreEqual(answers[3 * i + 2], got, "ToVector3 of " + positions[i]);
            }
        }
    }
}
