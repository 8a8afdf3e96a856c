// Catmull-Rom paths against scipy's cubic Hermite spline with the same tangents, curve lengths
// against scipy's integral of the same spline, placement, and drawing counted through the test
// host's gizmo recorder.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class PathTests
    {
        [TearDown]
        public void Clear()
        {
            EngineHost.ClearGizmoLines();
            TweenFixtures.Clear();
        }

        static Vector3 V(float x, float y, float z) { return new Vector3(x, y, z); }

        static void AssertExactly(Vector3 expected, Vector3 actual, string what)
        {
            Assert.IsTrue(expected.x == actual.x && expected.y == actual.y && expected.z == actual.z,
                          what + ": " + expected + " vs " + actual);
        }

        [Test]
        public void ControlPointsMirrorOpenEndsAndWrapClosedOnes()
        {
            Vector3[] line = { V(0, 0, 0), V(1, 0, 0) };
            Vector3[] k = Tween.BuildControlPoints(line);
            Assert.AreEqual(new[] { V(-1, 0, 0), V(0, 0, 0), V(1, 0, 0), V(2, 0, 0) }, k);
            AssertExactly(V(0.5f, 0, 0), Tween.CurvePoint(k, 0.5f), "middle of a line");
            AssertExactly(V(0, 0, 0), line[0], "the path unchanged");

            Vector3[] corner = { V(0, 0, 0), V(1, 0, 0), V(1, 1, 0) };
            k = Tween.BuildControlPoints(corner);
            AssertExactly(V(1, 0, 0), Tween.CurvePoint(k, 0.5f), "the joint");
            Vector3 quarter = Tween.CurvePoint(k, 0.25f);
            Assert.Greater(quarter.x, 0f);
            Assert.Less(quarter.x, 1f);

            Vector3[] loop = { V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0), V(0, 0, 0) };
            k = Tween.BuildControlPoints(loop);
            AssertExactly(loop[3], k[0], "before the joint");
            AssertExactly(loop[1], k[6], "after the joint");

            Vector3[] copied = { V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(3, 0, 0) };
            Tween.CatmullRomPath path = new Tween.CatmullRomPath(copied);
            Assert.AreNotSame(copied, path.controlPoints);
            copied[1] = V(9, 9, 9);
            AssertExactly(V(1.5f, 0, 0), path.PointAt(0.5f), "its own copy");
        }

        // The curve point as first written, with the vector operators.
        static Vector3 CurvePointByVectors(Vector3[] controlPoints, float t)
        {
            int sections = controlPoints.Length - 3;
            int i = Mathf.Min(Mathf.FloorToInt(t * sections), sections - 1);
            float u = t * sections - i;
            Vector3 a = controlPoints[i], b = controlPoints[i + 1], c = controlPoints[i + 2], d = controlPoints[i + 3];
            return 0.5f * ((-a + 3f * b - 3f * c + d) * (u * u * u) + (2f * a - 5f * b + 4f * c - d) * (u * u) +
                           (-a + c) * u + 2f * b);
        }

        [Test]
        public void CurvePointsOfSeededPathsAreThoseOfTheVectorForm()
        {
            System.Random random = new System.Random(77);
            for (int path = 0; path < 200; ++path)
            {
                Vector3[] points = new Vector3[2 + random.Next(40)];
                float scale = (float)Math.Pow(10, random.Next(-3, 5));
                for (int p = 0; p < points.Length; ++p)
                    points[p] = V((float)(random.NextDouble() - 0.5) * scale,
                                  (float)(random.NextDouble() - 0.5) * scale,
                                  (float)(random.NextDouble() - 0.5) * scale);
                Vector3[] k = Tween.BuildControlPoints(points);
                for (int step = 0; step <= 50; ++step)
                {
                    float t = step == 50 ? 1f : step % 10 == 0 ? step / 50f : (float)random.NextDouble();
                    AssertExactly(CurvePointByVectors(k, t), Tween.CurvePoint(k, t), "path " + path + " at " + t);
                }
            }
        }

        const string kSplineOracle = @"
import sys
import numpy as np
from scipy.interpolate import CubicHermiteSpline
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    n = int(v[0]); m = int(v[1])
    k = np.array(v[2:2 + 3 * (n + 2)]).reshape(n + 2, 3)
    ts = v[2 + 3 * (n + 2):]
    tangents = (k[2:] - k[:-2]) / 2
    spline = CubicHermiteSpline(np.arange(n), k[1:n + 1], tangents, extrapolate=True)
    for t in ts:
        p = spline(t * (n - 1))
        print('%.9g %.9g %.9g' % tuple(p))
";

        static List<Vector3[]> RandomPaths(int seed)
        {
            System.Random random = new System.Random(seed);
            var paths = new List<Vector3[]>();
            foreach (int n in new[] { 2, 3, 5, 12, 50 })
            {
                foreach (bool closed in new[] { false, true })
                {
                    if (closed && n < 3) continue;
                    Vector3[] path = new Vector3[n];
                    for (int i = 0; i < n; ++i)
                        path[i] = V((float)(random.NextDouble() * 20 - 10), (float)(random.NextDouble() * 20 - 10),
                                    (float)(random.NextDouble() * 20 - 10));
                    if (closed) path[n - 1] = path[0];
                    paths.Add(path);
                }
            }
            return paths;
        }

        static void AppendVectors(StringBuilder input, Vector3[] points)
        {
            foreach (Vector3 p in points)
                input.AppendFormat(CultureInfo.InvariantCulture, " {0:R} {1:R} {2:R}", p.x, p.y, p.z);
        }

        [Test]
        public void CurvePointsMatchScipysHermiteSplineOnRandomPaths()
        {
            float[] ts = { 0, 0.013f, 0.25f, 1 / 3f, 0.5f, 0.61f, 0.999f, 1, 1.2f };
            StringBuilder input = new StringBuilder();
            var ours = new List<Vector3>();
            foreach (Vector3[] path in RandomPaths(118))
            {
                Vector3[] k = Tween.BuildControlPoints(path);
                input.Append(path.Length).Append(' ').Append(ts.Length);
                AppendVectors(input, k);
                foreach (float t in ts)
                {
                    input.Append(' ').Append(t.ToString("R", CultureInfo.InvariantCulture));
                    ours.Add(Tween.PointOnCurve(path, t));
                }
                input.Append('\n');
            }
            string[] expected = PythonOracle.Run(kSplineOracle, input.ToString());
            Assert.AreEqual(ours.Count, expected.Length);
            for (int i = 0; i < ours.Count; ++i)
            {
                string[] parts = expected[i].Split(' ');
                for (int c = 0; c < 3; ++c)
                {
                    double theirs = double.Parse(parts[c], CultureInfo.InvariantCulture);
                    // relative to the paths' scale (coordinates up to 10)
                    Assert.AreEqual(theirs, ours[i][c], 1e-5 * Math.Max(10, Math.Abs(theirs)),
                                    "point " + i + " axis " + c);
                }
            }
        }

        const string kLengthOracle = @"
import sys
import numpy as np
from scipy.interpolate import CubicHermiteSpline
from scipy.integrate import quad
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    n = int(v[0])
    k = np.array(v[1:1 + 3 * (n + 2)]).reshape(n + 2, 3)
    spline = CubicHermiteSpline(np.arange(n), k[1:n + 1], (k[2:] - k[:-2]) / 2)
    speed = spline.derivative()
    total = sum(quad(lambda x: np.linalg.norm(speed(x)), i, i + 1, limit=200)[0] for i in range(n - 1))
    print('%.12g' % total)
";

        // 20 chords per given point: the chord sum never exceeds the arc and stays within this.
        const double kLengthRelativeError = 2e-3;

        // The length as it was summed: a CurvePoint and a distance per chord.
        static float ChordSumByPoints(Vector3[] path)
        {
            Vector3[] k = Tween.BuildControlPoints(path);
            int steps = 20 * path.Length;
            Vector3 previous = Tween.CurvePoint(k, 0);
            float length = 0;
            for (int i = 1; i <= steps; ++i)
            {
                Vector3 point = Tween.CurvePoint(k, (float)i / steps);
                length += Vector3.Distance(previous, point);
                previous = point;
            }
            return length;
        }

        [Test]
        public void CurveLengthIsTheSumOfItsCurvePointsChordsBitForBit()
        {
            for (int seed = 1; seed <= 30; ++seed)
            {
                foreach (Vector3[] path in RandomPaths(seed))
                {
                    float expected = ChordSumByPoints(path);
                    Assert.AreEqual(BitConverter.ToInt32(BitConverter.GetBytes(expected), 0),
                                    BitConverter.ToInt32(BitConverter.GetBytes(Tween.CurveLength(path)), 0),
                                    "seed " + seed + ", " + path.Length + " points");
                }
            }
            // a long path, whose parameters fall near the segment joints in every way
            System.Random random = new System.Random(7);
            Vector3[] longPath = new Vector3[1000];
            for (int i = 0; i < longPath.Length; ++i)
                longPath[i] = V(i * 0.5f, (float)random.NextDouble() * 4, (float)Math.Sin(i * 0.1) * 3);
            Assert.AreEqual(ChordSumByPoints(longPath), Tween.CurveLength(longPath));
        }

        [Test]
        public void CurveLengthIsTheChordSumBelowAndCloseToTheTrueArcLength()
        {
            Assert.AreEqual(1f, Tween.CurveLength(new[] { V(0, 0, 0), V(1, 0, 0) }), 1e-6f);
            StringBuilder input = new StringBuilder();
            var ours = new List<float>();
            foreach (Vector3[] path in RandomPaths(1180))
            {
                input.Append(path.Length);
                AppendVectors(input, Tween.BuildControlPoints(path));
                input.Append('\n');
                ours.Add(Tween.CurveLength(path));
            }
            string[] expected = PythonOracle.Run(kLengthOracle, input.ToString());
            double worst = 0;
            for (int i = 0; i < ours.Count; ++i)
            {
                double arc = double.Parse(expected[i], CultureInfo.InvariantCulture);
                Assert.LessOrEqual(ours[i], arc * (1 + 1e-6), "path " + i);
                double error = (arc - ours[i]) / arc;
                Assert.Less(error, kLengthRelativeError, "path " + i);
                worst = Math.Max(worst, error);
            }
            Console.WriteLine("curve length: worst relative shortfall {0:G3}", worst);

            GameObject a = new GameObject("length a"), b = new GameObject("length b");
            GameObject parent = new GameObject("length parent");
            parent.transform.position = V(0, 3, 0);
            b.transform.parent = parent.transform;
            b.transform.localPosition = V(4, 0, 0);  // world (4, 3, 0): 5 from the origin
            Assert.AreEqual(5f, Tween.CurveLength(new[] { a.transform, b.transform }), 1e-5f);
            AssertExactly(Tween.PointOnCurve(new[] { V(0, 0, 0), V(4, 3, 0) }, 0.3f),
                          Tween.PointOnCurve(new[] { a.transform, b.transform }, 0.3f), "transform points");
        }

        [Test]
        public void PlaceOnCurvePutsTheObjectAtTheFractionInEveryOverload()
        {
            Vector3[] points = { V(1, 2, 3), V(4, 0, 0), V(-2, 5, 1) };
            Transform[] marks = new Transform[points.Length];
            for (int i = 0; i < points.Length; ++i)
            {
                marks[i] = new GameObject("mark " + i).transform;
                marks[i].position = points[i];
            }
            GameObject target = new GameObject("placed");
            var placers = new Action<float>[] {
                f => Tween.PlaceOnCurve(target, points, f),
                f => Tween.PlaceOnCurve(target.transform, points, f),
                f => Tween.PlaceOnCurve(target, marks, f),
                f => Tween.PlaceOnCurve(target.transform, marks, f),
            };
            for (int form = 0; form < placers.Length; ++form)
            {
                placers[form](0);
                AssertExactly(points[0], target.transform.position, "first, form " + form);
                placers[form](1);
                AssertExactly(points[2], target.transform.position, "last, form " + form);
                placers[form](0.7f);
                AssertExactly(Tween.PointOnCurve(points, 0.7f), target.transform.position, "0.7, form " + form);
            }
        }

        static int LinesDrawnBy(Action draw, out Color color)
        {
            EngineHost.ClearGizmoLines();
            draw();
            int count = EngineHost.GizmoLineCount();
            color = new Color(0, 0, 0, 0);
            if (count > 0)
            {
                Vector3 from, to;
                EngineHost.GizmoLine(count - 1, out from, out to, out color);
            }
            return count;
        }

        [Test]
        public void DrawingCountsItsLinesInTheDefaultOrTheGivenColour()
        {
            Vector3[] points = { V(0, 0, 0), V(1, 0, 0), V(1, 1, 0) };
            Transform[] marks = new Transform[points.Length];
            for (int i = 0; i < points.Length; ++i)
            {
                marks[i] = new GameObject("draw " + i).transform;
                marks[i].position = points[i];
            }
            Color red = new Color(1, 0, 0, 1);
            var cases = new[] {
                new { name = "DrawPolyline", lines = 2, color = Color.white,
                      draw = (Action)(() => Tween.DrawPolyline(points)) },
                new { name = "DrawPolyline colour", lines = 2, color = red,
                      draw = (Action)(() => Tween.DrawPolyline(points, red)) },
                new { name = "DrawPolyline transforms", lines = 2, color = Color.white,
                      draw = (Action)(() => Tween.DrawPolyline(marks)) },
                new { name = "DrawPolylineGizmos", lines = 2, color = red,
                      draw = (Action)(() => Tween.DrawPolylineGizmos(marks, red)) },
                new { name = "DrawCurve", lines = 60, color = Color.white,
                      draw = (Action)(() => Tween.DrawCurve(points)) },
                new { name = "DrawCurve colour", lines = 60, color = red,
                      draw = (Action)(() => Tween.DrawCurve(points, red)) },
                new { name = "DrawCurveGizmos transforms", lines = 60, color = Color.white,
                      draw = (Action)(() => Tween.DrawCurveGizmos(marks)) },
                new { name = "DrawCurveGizmos colour", lines = 60, color = red,
                      draw = (Action)(() => Tween.DrawCurveGizmos(points, red)) },
            };
            foreach (var c in cases)
            {
                Color color;
                Assert.AreEqual(c.lines, LinesDrawnBy(c.draw, out color), c.name);
                Assert.AreEqual(c.color, color, c.name);
            }
            // the polyline joins the points; the curve runs from its end back to its start
            Vector3 from, to;
            Color ignored;
            LinesDrawnBy(() => Tween.DrawPolyline(points), out ignored);
            EngineHost.GizmoLine(1, out from, out to, out ignored);
            AssertExactly(points[1], from, "polyline from");
            AssertExactly(points[2], to, "polyline to");
            LinesDrawnBy(() => Tween.DrawCurve(points), out ignored);
            EngineHost.GizmoLine(59, out from, out to, out ignored);
            Assert.IsTrue(from == points[2], "the curve's last line ends on the last point: " + from);
            EngineHost.GizmoLine(0, out from, out to, out ignored);
            AssertExactly(points[0], to, "the curve's first line starts on the first point");
        }

        [Test]
        public void EmptyArraysDrawNothingAndHandleFormsOnlyLogErrors()
        {
            Vector3[] points = { V(0, 0, 0), V(1, 0, 0), V(1, 1, 0) };
            var empties = new Action[] {
                () => Tween.DrawPolyline(new Vector3[0]), () => Tween.DrawCurve(new Transform[0], Color.red),
                () => Tween.DrawPolylineGizmos(new Vector3[0]), () => Tween.DrawCurveGizmos(new Vector3[0]),
                () => Tween.DrawPolylineHandles(new Vector3[0]), () => Tween.DrawCurveHandles(new Transform[0]),
            };
            EngineHost.ClearLog();
            Color ignored;
            foreach (Action draw in empties) Assert.AreEqual(0, LinesDrawnBy(draw, out ignored));
            Assert.AreEqual("", EngineHost.ReadLog());

            Assert.AreEqual(0, LinesDrawnBy(() => Tween.DrawPolylineHandles(points), out ignored));
            Assert.AreEqual(2, Occurrences(EngineHost.ReadLog(), Tween.Messages.PolylineHandlesUnavailable));
            EngineHost.ClearLog();
            Assert.AreEqual(0, LinesDrawnBy(() => Tween.DrawCurveHandles(points, Color.red), out ignored));
            Assert.AreEqual(60, Occurrences(EngineHost.ReadLog(), Tween.Messages.CurveHandlesUnavailable));
        }

        static int Occurrences(string text, string part)
        {
            int count = 0;
            for (int at = text.IndexOf(part); at >= 0; at = text.IndexOf(part, at + part.Length)) ++count;
            return count;
        }
    }
}
