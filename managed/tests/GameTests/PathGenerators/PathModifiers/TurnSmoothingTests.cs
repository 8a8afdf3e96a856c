// Turn smoothing: short paths stay, a single corner gets its start and end arcs, arc samples lie
// on their circles 2 pi / 100 apart, every corner stays on the result, a path that doubles back
// within the radius gets no turn, an impossible inner tangent loses, a partial turn moves the
// circles of the corner's end turn, and each component smooths with its own radius.
using System;
using System.Collections.Generic;
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;

namespace PathModifierTests
{
    [TestFixture]
    public class TurnSmoothingTests
    {
        GameObject holder;
        AdvancedSmooth modifier;

        static Vector3 V(float x, float z) { return new Vector3(x, 0f, z); }

        [SetUp]
        public void MakeModifier()
        {
            holder = new GameObject("Turn Smoothing");
            modifier = holder.AddComponent<AdvancedSmooth>();
        }

        [TearDown]
        public void DropModifier()
        {
            KorvaEngine.Object.Destroy(holder);
        }

        Vector3[] Smooth(AdvancedSmooth with, params Vector3[] points)
        {
            Path path = new Path();
            path.points = points;
            with.Apply(path, PathDataKind.VectorPath);
            return path.points;
        }

        static int IndexNear(Vector3[] points, Vector3 p, int from)
        {
            for (int i = from; i < points.Length; i++)
                if ((points[i] - p).magnitude < 1e-4f)
                    return i;
            return -1;
        }

        // The samples between two indices lie on one circle of radius r, consecutive ones at most
        // the chord of 2 pi / 100 apart.
        static void AssertArc(Vector3[] points, int from, int to, Vector3 center, float r)
        {
            float chord = 2f * r * (float)Math.Sin(Math.PI / 100.0);
            for (int i = from; i <= to; i++)
            {
                Assert.AreEqual(r, (points[i] - center).magnitude, 1e-4f, "sample " + i);
                if (i > from)
                    Assert.LessOrEqual((points[i] - points[i - 1]).magnitude, chord + 1e-4f, "step to " + i);
            }
        }

        // Of the two circles beside the corner, the one the sample lies on.
        static Vector3 CircleOf(Vector3 sample, Vector3 corner, float r)
        {
            Vector3 plus = corner + TurnBuilderBase.Normal * r;
            return Mathf.Abs((sample - plus).magnitude - r) < 1e-3f ? plus : corner - TurnBuilderBase.Normal * r;
        }

        [Test]
        public void ASingleCornerGetsAStartArcAndAnEndArcThroughIt()
        {
            Vector3[] two = { V(0, 0), V(5, 0) };
            Assert.AreSame(two, Smooth(modifier, two));

            Vector3 a = V(0, 0), corner = V(6, 0), b = V(6, 6);
            Vector3[] result = Smooth(modifier, a, corner, b);
            Assert.AreEqual(a, result[0]);
            Assert.AreEqual(b, result[result.Length - 1]);
            int at = IndexNear(result, corner, 1);
            Assert.Greater(at, 1, "the start arc ends at the corner");
            Assert.AreEqual(at + 1, IndexNear(result, corner, at + 1), "and the end arc starts there: the point twice");
            // A left turn: both arcs on the circle to the corner's left, one radius from it.
            Vector3 center = CircleOf(result[1], corner, 1f);
            AssertArc(result, 1, at, center, 1f);
            AssertArc(result, at + 1, result.Length - 2, center, 1f);
            // The start arc leaves the straight line from a at a tangent point.
            Vector3 leave = result[1] - center;
            Assert.AreEqual(0f, Vector3.Dot(leave, result[1] - a), 1e-3f);
        }

        [Test]
        public void EveryCornerOfLongerPathsStaysOnTheResult()
        {
            System.Random random = new System.Random(1110);
            for (int round = 0; round < 30; round++)
            {
                Vector3[] points = new Vector3[3 + random.Next(5)];
                Vector3 p = V(0, 0);
                for (int i = 0; i < points.Length; i++)
                {
                    points[i] = p;
                    double angle = random.NextDouble() * 2 * Math.PI;
                    p += V((float)Math.Cos(angle), (float)Math.Sin(angle)) * (3f + 6f * (float)random.NextDouble());
                }
                Vector3[] result = Smooth(modifier, points);
                int at = 0;
                foreach (Vector3 corner in points)
                {
                    int found = IndexNear(result, corner, at);
                    Assert.GreaterOrEqual(found, 0, "round " + round + ": corner " + corner + " in order");
                    at = found;
                }
                foreach (Vector3 q in result)
                    Assert.IsFalse(float.IsNaN(q.x) || float.IsNaN(q.z), "round " + round);
            }
        }

        [Test]
        public void APathDoublingBackWithinTheRadiusGetsNoTurn()
        {
            Assert.AreEqual(new[] { V(0, 0), V(0.2f, 0) }, Smooth(modifier, V(0, 0), V(0.5f, 0), V(0.2f, 0)));
        }

        [Test]
        public void AnImpossibleInnerTangentCarriesThePenaltyAndLoses()
        {
            // Two corners 1 apart turning opposite ways: their inner circles overlap.
            Smooth(modifier, V(0, 0), V(5, 0), V(5.6f, 0.8f), V(10, 0.8f));
            double worst = Math.Max(modifier.FullTurns.lengthPlusMinus, modifier.FullTurns.lengthMinusPlus);
            double best = Math.Min(Math.Min(modifier.FullTurns.lengthPlusPlus, modifier.FullTurns.lengthMinusMinus),
                                   Math.Min(modifier.FullTurns.lengthPlusMinus, modifier.FullTurns.lengthMinusPlus));
            Assert.GreaterOrEqual(worst, 10000000.0);
            Assert.Less(best, 1000.0, "another candidate wins");
        }

        [Test]
        public void APartialTurnMovesTheCirclesOfTheCornersEndTurn()
        {
            bool seen = false;
            for (int k = 0; k < 40 && !seen; k++)
            {
                float bend = 0.2f + 0.1f * k;
                Smooth(modifier, V(0, 0), V(10, 0), V(20, bend), V(21, bend + 6f));
                if (!TurnBuilderBase.CornerChanged)
                    continue;
                seen = true;
                Vector3 expected = TurnBuilderBase.CurrentPoint + TurnBuilderBase.Normal * 1f;
                Assert.Less((modifier.FullTurns.plusCenter - expected).magnitude, 1e-5f,
                            "circles placed from the new heading");
                Assert.AreEqual(1f, TurnBuilderBase.Normal.magnitude, 1e-4f);
            }
            Assert.IsTrue(seen, "a partial turn won at the last corner of some bend");
        }

        [Test]
        public void EachComponentSmoothsWithItsOwnRadius()
        {
            AdvancedSmooth wide = holder.AddComponent<AdvancedSmooth>();
            wide.TurnRadius = 3f;
            foreach (AdvancedSmooth m in new[] { modifier, wide, modifier })
            {
                Vector3 corner = V(10, 0);
                Vector3[] result = Smooth(m, V(0, 0), corner, V(10, 10));
                Vector3 center = CircleOf(result[1], corner, m.TurnRadius);
                AssertArc(result, 1, result.Length - 2, center, m.TurnRadius);
            }
        }
    }
}
