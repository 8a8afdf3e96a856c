// Number, vector and curve helpers, each rule as a table.
using KorvaTestHost;
using System.Globalization;
using System.Text;
using KorvaEngine;
using NUnit.Framework;
using Random = System.Random;

namespace PathSearchTests
{
    [TestFixture]
    public class PathGeometryTests
    {
        static readonly float NaN = float.NaN;

        [Test]
        public void AbsMinMaxSign()
        {
            Assert.AreEqual(2f, PathGeometry.Abs(-2f));
            Assert.AreEqual(-0f, PathGeometry.Abs(-0f));
            Assert.IsTrue(float.IsNegativeInfinity(1f / PathGeometry.Abs(-0f)), "-0.0 comes back unchanged");
            Assert.IsNaN(PathGeometry.Abs(NaN));
            Assert.AreEqual(3, PathGeometry.Abs(-3));
            Assert.AreEqual(2f, PathGeometry.Min(NaN, 2f));
            Assert.IsNaN(PathGeometry.Min(2f, NaN));
            Assert.AreEqual(-4, PathGeometry.Min(-4, 3));
            Assert.AreEqual(3u, PathGeometry.Min(3u, 4000000000u));
            Assert.AreEqual(2f, PathGeometry.Max(NaN, 2f));
            Assert.IsNaN(PathGeometry.Max(2f, NaN));
            Assert.AreEqual(3, PathGeometry.Max(-4, 3));
            Assert.AreEqual(4000000000u, PathGeometry.Max(3u, 4000000000u));
            Assert.AreEqual((ushort)60000, PathGeometry.Max((ushort)60000, (ushort)7));
            Assert.AreEqual(1f, PathGeometry.Sign(0f));
            Assert.AreEqual(1f, PathGeometry.Sign(-0f));
            Assert.AreEqual(1f, PathGeometry.Sign(NaN));
            Assert.AreEqual(-1f, PathGeometry.Sign(-0.1f));
            Assert.AreEqual(1, PathGeometry.Sign(0));
            Assert.AreEqual(-1, PathGeometry.Sign(-9));
        }

        [TestCase(5f, 0f, 3f, 3f)]
        [TestCase(-1f, 0f, 3f, 0f)]
        [TestCase(1f, 4f, 2f, 4f)] // below min after passing the max test
        [TestCase(9f, 4f, 2f, 2f)]
        [TestCase(2f, 0f, 3f, 2f)]
        public void ClampTestsMaxFirst(float value, float min, float max, float expected)
        {
            Assert.AreEqual(expected, PathGeometry.Clamp(value, min, max));
            Assert.AreEqual((int)expected, PathGeometry.Clamp((int)value, (int)min, (int)max));
        }

        [Test]
        public void ClampsAndInterpolation()
        {
            Assert.IsNaN(PathGeometry.Clamp(NaN, 0f, 1f));
            Assert.IsNaN(PathGeometry.Clamp01(NaN));
            Assert.AreEqual(1f, PathGeometry.Clamp01(7f));
            Assert.AreEqual(0, PathGeometry.Clamp01(-7));
            Assert.AreEqual(1, PathGeometry.Clamp01(7));
            Assert.AreEqual(15f, PathGeometry.Lerp(10f, 20f, 0.5f));
            Assert.AreEqual(20f, PathGeometry.Lerp(10f, 20f, 3f));
            Assert.AreEqual(40f, PathGeometry.LerpUnclamped(10f, 20f, 3f));
            Assert.AreEqual(0.25f, PathGeometry.InverseLerp(10f, 20f, 12.5f));
            Assert.AreEqual(1f, PathGeometry.InverseLerp(10f, 20f, 40f));
            Assert.AreEqual(150f, PathGeometry.RemapRange(0f, 10f, 100f, 200f, 5f));
            Assert.AreEqual(100f, PathGeometry.RemapRange(0f, 10f, 100f, 200f, -5f));
            Assert.AreEqual(0f, PathGeometry.Hermite(0f, 10f, 2f)); // weight -4 clamped to 0
            Assert.AreEqual(5f, PathGeometry.Hermite(0f, 10f, 0.5f));
            Assert.AreEqual(10f, PathGeometry.Hermite(0f, 10f, 1f));
        }

        // Halves round up: floor(x + 0.5).
        [TestCase(2.5, 3)]
        [TestCase(-2.5, -2)]
        [TestCase(-1.5, -1)]
        [TestCase(1.5, 2)]
        [TestCase(-0.7, -1)]
        [TestCase(-1.6, -2)]
        [TestCase(0.49, 0)]
        [TestCase(-0.5, 0)]
        [TestCase(1e12, int.MaxValue)]
        public void RoundToInt(double value, int expected)
        {
            Assert.AreEqual(expected, PathGeometry.RoundToInt(value));
            Assert.AreEqual(expected, PathGeometry.RoundToInt((float)value));
        }

        [TestCase(7, 3, 1)]
        [TestCase(2, 3, 2)]
        [TestCase(-5, 3, -5)] // negative values are not raised
        [TestCase(6, 3, 0)]
        [TestCase(5, 0, 5)]   // a b of 0 or below used to loop forever
        [TestCase(5, -2, 5)]
        [TestCase(int.MaxValue, 1, 0)]
        public void WrapBelow(int a, int b, int expected)
        {
            Assert.AreEqual(expected, PathGeometry.WrapBelow(a, b));
        }

        [Test]
        public void BitsHashesAndColours()
        {
            Assert.AreEqual(1, PathGeometry.BitAt(4, 2));
            Assert.AreEqual(0, PathGeometry.BitAt(4, 1));
            Assert.AreEqual(1, PathGeometry.BitAt(4, 34)); // index mod 32
            Assert.AreEqual(1, PathGeometry.BitAt(int.MinValue, 31));
            Assert.AreEqual(0, PathGeometry.VertexHash(0, 0, 0));
            Assert.AreEqual(0x0DA6B343, PathGeometry.VertexHash(1, 0, 0));
            Assert.AreEqual(new Color(0.25f, 0.25f, 0.25f, 1f), PathGeometry.IndexColor(0, 1f));
            Assert.AreEqual(new Color(1f, 1f, 1f, 0.5f), PathGeometry.IndexColor(63, 0.5f));
            Assert.AreEqual(new Color(0.5f, 0.25f, 0.25f, 1f), PathGeometry.IndexColor(2, 1f));
            Assert.AreEqual(new Color(0.25f, 0.25f, 0.75f, 1f), PathGeometry.IndexColor(32, 1f));
            Assert.AreEqual(new Color(0.25f, 0.75f, 0.5f, 1f), PathGeometry.IndexColor(17, 1f));
        }

        const string kHashOracle = @"
import sys
for line in sys.stdin:
    x, y, z = (int(t) for t in line.split())
    print(((x * 0x8DA6B343 + y * 0xD8163841 + z * 0xCB1AB31F) % 2**32) & 0x3FFFFFFF)
";

        [Test]
        public void VertexHashMatchesThePythonOracle()
        {
            Random random = new Random(5);
            StringBuilder input = new StringBuilder();
            int[] hashes = new int[2000];
            for (int i = 0; i < hashes.Length; i++)
            {
                int x = random.Next(int.MinValue, int.MaxValue), y = random.Next(-100000, 100000), z = random.Next();
                hashes[i] = PathGeometry.VertexHash(x, y, z);
                input.AppendFormat(CultureInfo.InvariantCulture, "{0} {1} {2}\n", x, y, z);
            }
            string[] expected = PythonOracle.Run(kHashOracle, input.ToString());
            for (int i = 0; i < hashes.Length; i++)
                Assert.AreEqual(expected[i], hashes[i].ToString(CultureInfo.InvariantCulture));
        }

        [TestCase(0, "0" + GameLiterals.ByteCountBytes)]
        [TestCase(999, "999" + GameLiterals.ByteCountBytes)]
        [TestCase(-999, "-999" + GameLiterals.ByteCountBytes)]
        [TestCase(1000, "1" + GameLiterals.ByteCountKilo)]
        [TestCase(-2500, "-2.5" + GameLiterals.ByteCountKilo)]
        [TestCase(1500000, "1.5" + GameLiterals.ByteCountMega)]
        [TestCase(int.MinValue, "-2.15" + GameLiterals.ByteCountGiga)]
        public void FormatByteCount(int count, string expected)
        {
            Assert.AreEqual(expected, PathGeometry.FormatByteCount(count));
        }

        [TestCase(1023, "1023" + GameLiterals.ByteCountBytes)]
        [TestCase(1024, "1" + GameLiterals.ByteCountKilo)]
        [TestCase(1048576, "1" + GameLiterals.ByteCountMega)]
        [TestCase(-1536, "-1.5" + GameLiterals.ByteCountKilo)]
        [TestCase(1073741824, "1" + GameLiterals.ByteCountGiga)]
        public void FormatByteCountBinary(int count, string expected)
        {
            Assert.AreEqual(expected, PathGeometry.FormatByteCountBinary(count));
        }

        [Test]
        public void NearestPointsOnLinesAndSegments()
        {
            Vector3 a = new Vector3(0f, 0f, 0f), b = new Vector3(2f, 0f, 0f), beyond = new Vector3(5f, 1f, 0f);
            Assert.AreEqual(b, PathGeometry.NearestPointOnSegment(a, b, beyond));
            Assert.AreEqual(new Vector3(5f, 0f, 0f), PathGeometry.NearestPointOnLine(a, b, beyond));
            Assert.AreEqual(a, PathGeometry.NearestPointOnSegment(a, b, new Vector3(-3f, 0f, 0f)));
            Assert.AreEqual(new Vector3(1f, 0f, 0f), PathGeometry.NearestPointOnSegment(a, b, new Vector3(1f, 4f, 0f)));
            Assert.AreEqual(2.5f, PathGeometry.ProjectionFactor(a, b, beyond));
            Assert.AreEqual(-0.5f, PathGeometry.ProjectionFactor(a, b, new Vector3(-1f, 7f, 7f)));
            Assert.AreEqual(1f + 9f, PathGeometry.SegmentDistanceSqr(a, b, new Vector3(3f, 3f, 0f)));
            // A zero-length line uses the engine's zero normalisation: the nearest point is a.
            Assert.AreEqual(a, PathGeometry.NearestPointOnLine(a, a, beyond));

            Vector3 low = new Vector3(0f, 0f, 0f), high = new Vector3(10f, 10f, 0f);
            Vector3 onXZ = PathGeometry.NearestPointOnSegmentXZ(low, high, new Vector3(4f, 3f, 2f));
            Assert.AreEqual(new Vector3(4f, 3f, 0f), onXZ);
        }

        [Test]
        public void GroundPlaneDistances()
        {
            // Degenerate segment: the squared planar distance to its point.
            Assert.AreEqual(25f, PathGeometry.SegmentDistanceSqrXZ(3, 4, 0, 0, 0, 0));
            Assert.AreEqual(4f, PathGeometry.SegmentDistanceSqrXZ(5, 2, 0, 0, 10, 0));
            Assert.AreEqual(9f + 4f, PathGeometry.SegmentDistanceSqrXZ(13, 2, 0, 0, 10, 0));
            Assert.AreEqual(1f, PathGeometry.SegmentDistanceSqrXZ(-1, 0, 0, 0, 10, 0));

            Assert.AreEqual(3f, PathGeometry.LineDistanceXZ(new Vector3(0f, 0f, 0f), new Vector3(1f, 5f, 0f),
                                                            new Vector3(40f, 9f, 3f)));
            // a = b: the 3D distance including the height difference.
            Assert.AreEqual(13f, PathGeometry.LineDistanceXZ(new Vector3(1f, 1f, 1f), new Vector3(1f, 9f, 1f),
                                                             new Vector3(4f, 13f, 5f)));
            Assert.AreEqual(3f, PathGeometry.LineDistanceXZ(40, 3, 0, 0, 1, 0));
            Assert.AreEqual(5f, PathGeometry.DistanceXZ(new Vector3(0f, 100f, 0f), new Vector3(3f, -7f, 4f)));
            Assert.AreEqual(25f, PathGeometry.SqrDistanceXZ(new Vector3(0f, 100f, 0f), new Vector3(3f, -7f, 4f)));
        }

        [Test]
        public void Curves()
        {
            Vector3 p0 = new Vector3(0f, 0f, 0f), p1 = new Vector3(1f, 2f, 0f), p2 = new Vector3(3f, 2f, 1f),
                    p3 = new Vector3(4f, 0f, 5f);
            Assert.AreEqual(p1, PathSpline.CatmullRom(p0, p1, p2, p3, 0f));
            Assert.AreEqual(p2, PathSpline.CatmullRom(p0, p1, p2, p3, 1f));
            // Midpoint: (-p0 + 9 p1 + 9 p2 - p3) / 16.
            Assert.AreEqual(new Vector3(2f, 2.25f, 0.25f), PathSpline.CatmullRom(p0, p1, p2, p3, 0.5f));
            Assert.AreEqual(p3, PathGeometry.CubicBezier(p0, p1, p2, p3, 2f));
            Assert.AreEqual(p0, PathGeometry.CubicBezier(p0, p1, p2, p3, -1f));
            // t = 0.5: (p0 + 3 p1 + 3 p2 + p3) / 8.
            Assert.AreEqual(new Vector3(2f, 1.5f, 1f), PathGeometry.CubicBezier(p0, p1, p2, p3, 0.5f));
        }
    }
}
