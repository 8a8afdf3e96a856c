// Curve smoothing: even spacing drops the points of short segments, the limit's lower bound is
// stored back, the unchanged case reports the unmodified kind too, Bezier points equal numpy's
// Bernstein evaluation of the same control points, and corner offsets double the bend points.
using System.Globalization;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace PathModifierTests
{
    [TestFixture]
    public class CurveSmoothingTests
    {
        GameObject holder;
        CurveSmoothingModifier modifier;

        [SetUp]
        public void MakeModifier()
        {
            holder = new GameObject("Curve Smoothing");
            modifier = holder.AddComponent<CurveSmoothingModifier>();
        }

        [TearDown]
        public void DropModifier()
        {
            KorvaEngine.Object.Destroy(holder);
        }

        static Vector3 V(float x, float z) { return new Vector3(x, 0f, z); }

        [Test]
        public void EvenSpacingSplitsLongSegmentsAndDropsShortOnes()
        {
            Vector3[] result = modifier.SmoothSimple(new[] { V(0, 0), V(10, 0), V(10, 1) });
            Assert.AreEqual(5 + 0 + 1, result.Length);
            Assert.AreEqual(V(10, 1), result[5], "the end");
            Assert.AreEqual(V(0, 0), result[0], "the start never moves");
            Assert.AreEqual(2f, result[1].x, 0.6f, "spaced by the limit, then relaxed");

            modifier.SegmentLengthLimit = 0f;
            modifier.PassCount = 0;
            result = modifier.SmoothSimple(new[] { V(0, 0), V(0.01f, 0), V(0.02f, 0) });
            Assert.AreEqual(0.004999999888241291f, modifier.SegmentLengthLimit, "raised and stored");
            Assert.AreEqual(2 + 2 + 1, result.Length);
        }

        [Test]
        public void WithoutSpacingLevelsOrPassesThePointsStayAndReportTheUnmodifiedKind()
        {
            Assert.AreEqual(PathDataKind.VectorPath, modifier.OutputKind);
            modifier.EvenSpacing = false;
            modifier.SubdivisionLevel = 0;
            modifier.PassCount = 0;
            Vector3[] input = { V(0, 0), V(3, 1), V(4, 5) };
            Path path = new Path();
            path.points = input;
            modifier.Apply(path, PathDataKind.VectorPath);
            Assert.AreEqual(input, path.points);
            Assert.AreEqual(PathDataKind.VectorPath | PathDataKind.VectorPathUnmodified, modifier.OutputKind);
            // Subdivision alone keeps the points on the polyline, eased by the smooth step.
            modifier.SubdivisionLevel = 1;
            Vector3[] halves = modifier.SmoothSimple(input);
            Assert.AreEqual(5, halves.Length);
            Assert.AreEqual(Vector3.Lerp(input[0], input[1], 0.5f), halves[1]);
            // A missing point array stays missing.
            path.points = null;
            modifier.Apply(path, PathDataKind.VectorPath);
            Assert.IsNull(path.points);
        }

        const string kBernstein = @"
import sys
import numpy as np
rows = [list(map(float, l.split())) for l in sys.stdin if l.strip()]
arm, k = rows[0][0], int(rows[0][1])
p = np.array(rows[1:], dtype=np.float32)
n = len(p)
out = []
for i in range(n - 1):
    t1 = p[i + 1] - (p[i - 1] if i > 0 else p[i])
    t2 = p[i] - (p[i + 2] if i < n - 2 else p[i + 1])
    ctrl = [p[i], p[i] + t1 * np.float32(arm), p[i + 1] + t2 * np.float32(arm), p[i + 1]]
    for j in range(k):
        t = j / k
        b = [(1 - t) ** 3, 3 * (1 - t) ** 2 * t, 3 * (1 - t) * t ** 2, t ** 3]
        out.append(sum(w * c.astype(np.float64) for w, c in zip(b, ctrl)))
out.append(p[-1].astype(np.float64))
for q in out:
    print(' '.join(repr(float(v)) for v in q))
";

        [Test]
        public void BezierPointsAreNumpysBernsteinEvaluation()
        {
            modifier.SmoothingMethod = CurveSmoothingKind.CubicBezier;
            Vector3[] input = { new Vector3(0f, 0f, 0f), new Vector3(4f, 1f, 2f), new Vector3(5f, 0f, 7f) };
            Path path = new Path();
            path.points = input;
            modifier.Apply(path, PathDataKind.All);
            Vector3[] result = path.points;
            Assert.AreEqual(9, result.Length);
            Assert.AreEqual(new[] { input[0], input[1], input[2] }, new[] { result[0], result[4], result[8] });
            StringBuilder data = new StringBuilder("0.4 4\n");
            foreach (Vector3 p in input)
                data.Append(p.x.ToString("R", CultureInfo.InvariantCulture)).Append(' ')
                    .Append(p.y.ToString("R", CultureInfo.InvariantCulture)).Append(' ')
                    .Append(p.z.ToString("R", CultureInfo.InvariantCulture)).Append('\n');
            string[] lines = PythonOracle.Run(kBernstein, data.ToString());
            Assert.AreEqual(9, lines.Length);
            for (int i = 0; i < 9; i++)
            {
                string[] c = lines[i].Split(' ');
                Vector3 want = new Vector3(float.Parse(c[0], CultureInfo.InvariantCulture),
                                           float.Parse(c[1], CultureInfo.InvariantCulture),
                                           float.Parse(c[2], CultureInfo.InvariantCulture));
                Assert.Less((want - result[i]).magnitude, 1e-5f, "point " + i + ": " + want + " / " + result[i]);
            }
            // A two-point path stays on its segment.
            Vector3[] straight = modifier.SmoothBezier(new[] { V(0, 0), V(4, 0) });
            Assert.AreEqual(5, straight.Length);
            foreach (Vector3 p in straight)
                Assert.AreEqual(0f, p.z, 1e-6f);
        }

        [Test]
        public void OffsetsPushEachBendPointOffItsTwoSegmentsAndLeaveCollinearOnes()
        {
            modifier.PassCount = 1;
            modifier.CornerOffset = 0.5f;
            Vector3[] result = modifier.SmoothOffset(new[] { V(0, 0), V(4, 0), V(4, 4) });
            Assert.AreEqual(4, result.Length);
            Assert.AreEqual(V(0, 0), result[0]);
            Assert.AreEqual(V(4, 4), result[3]);
            // Away from the neighbouring point: below the first segment, right of the second.
            Assert.AreEqual(V(4, -0.5f), result[1]);
            Assert.AreEqual(V(4.5f, 0), result[2]);

            Vector3[] line = modifier.SmoothOffset(new[] { V(0, 0), V(2, 0), V(4, 0) });
            Assert.AreEqual(new[] { V(0, 0), V(2, 0), V(2, 0), V(4, 0) }, line);

            modifier.PassCount = 3;
            Assert.AreEqual((5 - 2) * 8 + 2,
                            modifier.SmoothOffset(new[] { V(0, 0), V(4, 0), V(4, 4), V(8, 4), V(8, 9) }).Length);
        }
    }
}
