// The voxel helpers: palette and bit colours, Min4/Max4 tie rules, areas, plane intersections,
// the stopwatch segments, and the four clipping walks on random convex polygons against
// shapely's half-plane intersection.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KorvaEngine;
using NUnit.Framework;
using KorvaTestHost;
using PathSearchTests;
using Random = System.Random;

namespace PathUtilityTests
{
    [TestFixture]
    public class VoxelTimerTests
    {
        static void AssertColour(float r, float g, float b, float a, Color c, string what)
        {
            Assert.AreEqual(new[] { r, g, b, a }, new[] { c.r, c.g, c.b, c.a }, what);
        }

        [Test]
        public void ColoursWrapThePaletteAndSpreadSixBits()
        {
            Color[] palette = { Color.green, Color.blue,  Color.red,  Color.yellow,
                                Color.cyan,  Color.white, Color.black };
            Assert.AreEqual(palette, VoxelTimer.Colours);
            Assert.AreEqual(Color.green, VoxelTimer.IntToColor(7));
            Assert.AreEqual(Color.black, VoxelTimer.IntToColor(-1));
            Assert.AreEqual(Color.black, VoxelTimer.IntToColor(13));
            Assert.AreEqual(Color.red, VoxelTimer.IntToColor(-12));
            AssertColour(0.25f, 0.25f, 0.25f, 1f, VoxelTimer.IntToColor(0, 1f), "0");
            AssertColour(1f, 1f, 1f, 0.5f, VoxelTimer.IntToColor(63, 0.5f), "63");
            AssertColour(0.25f, 0.25f, 0.5f, 1f, VoxelTimer.IntToColor(1, 1f), "1");
            AssertColour(0.5f, 0.25f, 0.25f, 1f, VoxelTimer.IntToColor(2, 1f), "2");
            AssertColour(0.25f, 0.5f, 0.25f, 1f, VoxelTimer.IntToColor(4, 1f), "4");
            AssertColour(0.75f, 0.75f, 0.75f, 1f, VoxelTimer.IntToColor(8 + 16 + 32, 1f), "56");
            Assert.AreEqual(1, VoxelTimer.Bit(6, 2));
            Assert.AreEqual(0, VoxelTimer.Bit(6, 0));
        }

        [Test]
        public void MinMaxAreasAndPlaneIntersections()
        {
            Assert.AreEqual(9, VoxelTimer.Max4(3, 9, -2, 9));
            Assert.AreEqual(-2, VoxelTimer.Min4(3, 9, -2, 9));
            // Floats: ties and unordered values take the later argument.
            // Equal values: the later argument wins, seen on the sign of zero.
            Assert.AreEqual(float.NegativeInfinity, 1f / VoxelTimer.Max4(0f, -0f, -1f, -2f));
            Assert.AreEqual(float.PositiveInfinity, 1f / VoxelTimer.Min4(-0f, 0f, 1f, 2f));
            Assert.IsTrue(float.IsNaN(VoxelTimer.Max4(5f, 1f, 2f, float.NaN)));
            Assert.AreEqual(2f, VoxelTimer.Max4(float.NaN, 1f, 2f, 0f));
            Assert.AreEqual(3f, VoxelTimer.Min4(-5f, 1f, float.NaN, 3f));
            Assert.AreEqual(-1f, VoxelTimer.Min4(2f, -1f, 4f, 7f));
            Assert.AreEqual(1f, VoxelTimer.Min3(3f, 1f, 2f));
            Assert.AreEqual(3f, VoxelTimer.Max3(3f, 1f, 2f));

            Vector3 o = new Vector3(0f, 5f, 0f), x = new Vector3(1f, -2f, 0f), z = new Vector3(0f, 7f, 1f);
            Assert.AreEqual(1f, VoxelTimer.TriangleArea2(o, x, z));
            Assert.AreEqual(1f, VoxelTimer.TriangleArea2(o, z, x));
            Assert.AreEqual(1f, VoxelTimer.SignedArea2(o, x, z));
            Assert.AreEqual(-1f, VoxelTimer.SignedArea2(o, z, x));

            Vector3 p;
            Assert.IsTrue(VoxelTimer.IntersectPlaneX(out p, Vector3.zero, new Vector3(2f, 0f, 0f), 5f));
            Assert.AreEqual(new Vector3(2f, 0f, 0f), p);
            Assert.IsFalse(VoxelTimer.IntersectPlaneX(out p, new Vector3(1f, 1f, 1f), new Vector3(0f, 0f, 1f), 5f));
            Assert.AreEqual(Vector3.zero, p);
            Assert.IsTrue(VoxelTimer.IntersectPlaneX(out p, new Vector3(1f, 0f, 0f), new Vector3(4f, 2f, 0f), 2f));
            Assert.AreEqual(new Vector3(2f, 0.5f, 0f), p);
            Assert.IsTrue(VoxelTimer.IntersectPlaneX(out p, new Vector3(1f, 0f, 0f), new Vector3(4f, 2f, 0f), -3f));
            Assert.AreEqual(new Vector3(1f, 0f, 0f), p, "t clamped to 0");
            Assert.IsTrue(VoxelTimer.IntersectPlaneZ(out p, new Vector3(0f, 0f, 1f), new Vector3(0f, 4f, -2f), 0f));
            Assert.AreEqual(new Vector3(0f, 2f, 0f), p);
            Assert.IsFalse(VoxelTimer.IntersectPlaneZ(out p, Vector3.zero, new Vector3(1f, 1f, 0f), 1f));
        }

        [Test]
        public void SegmentsAccumulateWithAndWithoutLogging()
        {
            using (LogCapture log = new LogCapture())
            {
                VoxelTimer.StartSegment(true);
                float before = VoxelTimer.segmentStart;
                EngineHost.StepFrames(2);
                VoxelTimer.EndSegment("quiet", false);
                Assert.AreEqual(0, log.messages.Count);
                Assert.Greater(VoxelTimer.accumulated, 0f);
                Assert.Greater(VoxelTimer.segmentStart, before);
                float first = VoxelTimer.accumulated;
                VoxelTimer.EndSegment("loud", true);
                Assert.GreaterOrEqual(VoxelTimer.accumulated, first);
                StringAssert.StartsWith("loud" + GameLiterals.VoxelTimerTook, log.messages[0]);
                StringAssert.EndsWith(GameLiterals.VoxelTimerMs, log.messages[0]);
                VoxelTimer.StartSegment(true);
                Assert.AreEqual(0f, VoxelTimer.accumulated);
                VoxelTimer.StartTimer();
                VoxelTimer.EndTimer("whole");
                StringAssert.StartsWith("whole" + GameLiterals.VoxelTimerTook, log.messages[1]);
                Assert.AreEqual("1500.00", VoxelTimer.FormatMs(1.5f));
            }
        }

        // A convex polygon of n corners in the xz plane, y a linear function of x and z.
        static float[] ConvexPolygon(Random random, int n)
        {
            List<double> angles = new List<double>();
            for (int i = 0; i < n; i++)
                angles.Add(random.NextDouble() * 2 * Math.PI);
            angles.Sort();
            double cx = random.NextDouble() * 2 - 1, cz = random.NextDouble() * 2 - 1,
                   r = 0.5 + random.NextDouble() * 1.5;
            float[] p = new float[3 * n];
            for (int i = 0; i < n; i++)
            {
                p[3 * i] = (float)(cx + r * Math.Cos(angles[i]));
                p[3 * i + 2] = (float)(cz + r * Math.Sin(angles[i]));
                p[3 * i + 1] = 0.3f * p[3 * i] - 0.7f * p[3 * i + 2] + 1f;
            }
            return p;
        }

        static double Area(float[] p, int n)
        {
            double sum = 0;
            for (int i = 0, j = n - 1; i < n; j = i++)
                sum += (double)p[3 * j] * p[3 * i + 2] - (double)p[3 * i] * p[3 * j + 2];
            return Math.Abs(sum) / 2;
        }

        static string F(double v)
        {
            return v.ToString("R", CultureInfo.InvariantCulture);
        }

        [Test]
        public void ClippingAgreesWithShapely()
        {
            Random random = new Random(133);
            const int cases = 120;
            List<float[]> polygons = new List<float[]>();
            List<float[]> planes = new List<float[]>(); // a, b, c of a * x + b * z + c >= 0
            StringBuilder input = new StringBuilder();
            for (int k = 0; k < cases; k++)
            {
                float[] poly = ConvexPolygon(random, 12);
                float[] plane;
                int kind = k % 3; // the walks on x, on z, and on any line
                float at = (float)(random.NextDouble() * 2 - 1), sign = random.Next(2) == 0 ? 1f : -1f;
                if (kind == 0)
                    plane = new[] { sign, 0f, -sign * at };
                else if (kind == 1)
                    plane = new[] { 0f, sign, -sign * at };
                else
                    plane = new[] { (float)(random.NextDouble() * 2 - 1), (float)(random.NextDouble() * 2 - 1), at };
                polygons.Add(poly);
                planes.Add(plane);
                for (int i = 0; i < 12; i++)
                    input.Append(F(poly[3 * i])).Append(' ').Append(F(poly[3 * i + 2])).Append(' ');
                input.Append("| ")
                    .Append(F(plane[0]))
                    .Append(' ')
                    .Append(F(plane[1]))
                    .Append(' ')
                    .Append(F(plane[2]))
                    .Append('\n');
            }
            string[] answers = UtilityOracle.Run("clip", input.ToString());
            Assert.AreEqual(cases, answers.Length);
            for (int k = 0; k < cases; k++)
            {
                float[] poly = polygons[k], plane = planes[k];
                float[] output = new float[3 * 24];
                int m = VoxelTimer.ClipPolygonXZ(poly, 12, output, plane[0], plane[1], plane[2]);
                CheckAgainst(answers[k], output, m, "xz case " + k);
                CheckYOnTheSurface(output, m, "xz case " + k);
                int axis = k % 3 == 0 ? 0 : 2;
                if (k % 3 == 2)
                    continue;
                float pn = axis == 0 ? plane[0] : plane[1], pd = plane[2];
                float[] viaFloats = new float[3 * 24];
                int mf = VoxelTimer.ClipPolygon(poly, 12, viaFloats, pn, pd, axis);
                CheckAgainst(answers[k], viaFloats, mf, "float case " + k);
                Vector3[] vin = new Vector3[12], vout = new Vector3[24];
                for (int i = 0; i < 12; i++)
                    vin[i] = new Vector3(poly[3 * i], poly[3 * i + 1], poly[3 * i + 2]);
                int mv = VoxelTimer.ClipPolygon(vin, 12, vout, pn, pd, axis);
                Assert.AreEqual(mf, mv, "vector case " + k);
                for (int i = 0; i < mv; i++)
                    Assert.Less(
                        (vout[i] - new Vector3(viaFloats[3 * i], viaFloats[3 * i + 1], viaFloats[3 * i + 2])).magnitude,
                        1e-5f);
                // The y-only walk writes the same y values and leaves x and z as they were.
                float[] yOnly = new float[3 * 24];
                for (int i = 0; i < yOnly.Length; i++)
                    yOnly[i] = -77f;
                int my = VoxelTimer.ClipPolygonY(poly, 12, yOnly, pn, pd, axis);
                Assert.AreEqual(mf, my);
                for (int i = 0; i < my; i++)
                {
                    Assert.AreEqual(viaFloats[3 * i + 1], yOnly[3 * i + 1], 1e-6f);
                    Assert.AreEqual(-77f, yOnly[3 * i]);
                    Assert.AreEqual(-77f, yOnly[3 * i + 2]);
                }
            }
        }

        static void CheckAgainst(string answer, float[] output, int m, string what)
        {
            string[] parts = answer.Split(' ');
            double area = double.Parse(parts[0], CultureInfo.InvariantCulture);
            int vertices = (parts.Length - 1) / 2;
            Assert.AreEqual(area, m >= 3 ? Area(output, m) : 0.0, 1e-5, what + ": area");
            Assert.AreEqual(vertices, m, what + ": vertex count");
            for (int i = 0; i < m; i++)
            {
                double best = double.MaxValue;
                for (int j = 0; j < vertices; j++)
                {
                    double dx = output[3 * i] - double.Parse(parts[1 + 2 * j], CultureInfo.InvariantCulture);
                    double dz = output[3 * i + 2] - double.Parse(parts[2 + 2 * j], CultureInfo.InvariantCulture);
                    best = Math.Min(best, Math.Sqrt(dx * dx + dz * dz));
                }
                Assert.Less(best, 1e-5, what + ": vertex " + i);
            }
        }

        static void CheckYOnTheSurface(float[] output, int m, string what)
        {
            for (int i = 0; i < m; i++)
                Assert.AreEqual(0.3f * output[3 * i] - 0.7f * output[3 * i + 2] + 1f, output[3 * i + 1], 1e-5f,
                                what + ": y");
        }
    }
}
