// Ear clipping: the documented small cases, convex polygons, and 200 random simple polygons
// whose triangles shapely checks: they cover the polygon exactly and do not overlap, unless the
// step budget ran out and the partial list came back.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KorvaEngine;
using NUnit.Framework;
using Random = System.Random;

namespace PathUtilityTests
{
    [TestFixture]
    public class TriangulatorTests
    {
        static int[] Triangulate(params float[] xy)
        {
            Vector2[] points = new Vector2[xy.Length / 2];
            for (int i = 0; i < points.Length; i++)
                points[i] = new Vector2(xy[2 * i], xy[2 * i + 1]);
            return new PolygonTriangulator(points).Triangulate();
        }

        [Test]
        public void SmallCases()
        {
            Assert.AreEqual(new[] { 1, 0, 2 }, Triangulate(0, 0, 1, 0, 0, 1));
            Assert.AreEqual(new[] { 1, 2, 0 }, Triangulate(0, 0, 0, 1, 1, 0));
            Assert.AreEqual(new int[0], Triangulate());
            Assert.AreEqual(new int[0], Triangulate(0, 0, 1, 1));
            Assert.AreEqual(new int[0], Triangulate(0, 0, 1, 1, 2, 2));
            PolygonTriangulator t =
                new PolygonTriangulator(new[] { new Vector2(0, 0), new Vector2(2, 0), new Vector2(0, 2) });
            Assert.AreEqual(2f, t.SignedArea());
            Assert.IsTrue(t.PointInTriangle(new Vector2(0, 0), new Vector2(2, 0), new Vector2(0, 2), new Vector2(0, 0)),
                          "a corner");
            Assert.IsTrue(t.PointInTriangle(new Vector2(0, 0), new Vector2(2, 0), new Vector2(0, 2), new Vector2(1, 1)),
                          "an edge");
            Assert.IsFalse(
                t.PointInTriangle(new Vector2(0, 0), new Vector2(2, 0), new Vector2(0, 2), new Vector2(1.1f, 1)));
        }

        [TestCase(4)]
        [TestCase(7)]
        [TestCase(32)]
        public void AConvexPolygonGivesNMinusTwoTriangles(int n)
        {
            foreach (float direction in new[] { 1f, -1f })
            {
                float[] xy = new float[2 * n];
                for (int i = 0; i < n; i++)
                {
                    double a = direction * 2 * Math.PI * i / n;
                    xy[2 * i] = (float)Math.Cos(a);
                    xy[2 * i + 1] = (float)Math.Sin(a);
                }
                int[] triangles = Triangulate(xy);
                Assert.AreEqual(3 * (n - 2), triangles.Length);
            }
        }

        // A star-shaped polygon: jittered angles about a centre with gaps below half a turn, and
        // random radii, so it is simple.
        static Vector2[] StarPolygon(Random random)
        {
            int n = 4 + random.Next(20);
            List<double> angles = new List<double>();
            for (int i = 0; i < n; i++)
                angles.Add(2 * Math.PI * (i + 0.8 * random.NextDouble()) / n);
            Vector2[] points = new Vector2[n];
            bool clockwise = random.Next(2) == 0;
            for (int i = 0; i < n; i++)
            {
                double a = clockwise ? -angles[i] : angles[i], r = 0.3 + random.NextDouble() * 2;
                points[i] = new Vector2((float)Math.Round(r * Math.Cos(a), 3), (float)Math.Round(r * Math.Sin(a), 3));
            }
            return points;
        }

        [Test]
        public void RandomSimplePolygonsAreCoveredExactly()
        {
            Random random = new Random(1723);
            List<int[]> results = new List<int[]>();
            List<Vector2[]> polygons = new List<Vector2[]>();
            StringBuilder input = new StringBuilder();
            for (int k = 0; k < 200; k++)
            {
                Vector2[] points = StarPolygon(random);
                int[] triangles = new PolygonTriangulator(points).Triangulate();
                polygons.Add(points);
                results.Add(triangles);
                foreach (Vector2 p in points)
                    input.Append(p.x.ToString("R", CultureInfo.InvariantCulture)).Append(' ')
                         .Append(p.y.ToString("R", CultureInfo.InvariantCulture)).Append(' ');
                input.Append('|');
                foreach (int i in triangles)
                    input.Append(' ').Append(i);
                input.Append('\n');
            }
            string[] answers = UtilityOracle.Run("cover", input.ToString());
            Assert.AreEqual(200, answers.Length);
            int complete = 0;
            for (int k = 0; k < 200; k++)
            {
                string[] a = answers[k].Split(' ');
                double area = double.Parse(a[0], CultureInfo.InvariantCulture), union
                = double.Parse(a[1], CultureInfo.InvariantCulture);
                double overlap = double.Parse(a[2], CultureInfo.InvariantCulture);
                int n = polygons[k].Length;
                Assert.AreEqual("1", a[3],
                                "case " + k + ": triangles outside the polygon: " + answers[k] + " " +
                                    results[k].Length + " of " + 3 * (n - 2));
                Assert.Less(overlap, 1e-6, "case " + k + ": overlapping triangles");
                if (results[k].Length == 3 * (n - 2))
                {
                    complete++;
                    Assert.AreEqual(area, union, 1e-5 * Math.Max(1, area), "case " + k + ": union area");
                }
                else
                    Assert.Less(results[k].Length, 3 * (n - 2), "case " + k + ": a partial list is shorter");
            }
            Assert.Greater(complete, 150);
        }
    }
}
