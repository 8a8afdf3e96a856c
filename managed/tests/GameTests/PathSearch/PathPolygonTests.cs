// Side tests, containment, crossings, the segment-box test, the nearest point of a triangle and
// polyline subdivision in the ground plane. NearestByTheHelpers repeats the nearest point as it
// was first formed through the vector helpers, on purpose, as the model of the written-out one.
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;

namespace PathSearchTests
{
    [TestFixture]
    public class PathPolygonTests
    {
        static Vector3 V(float x, float y, float z) { return new Vector3(x, y, z); }

        [Test]
        public void SideTests()
        {
            Vector3 a = V(0f, 0f, 0f), b = V(0f, 0f, 1f), c = V(1f, 0f, 0f);
            Assert.AreEqual(-1f, PathPolygon.Area2(a, b, c));
            Assert.IsTrue(PathPolygon.IsRight(a, b, c));
            Assert.IsFalse(PathPolygon.IsCollinear(a, b, c));
            Int3 ia = new Int3(0, 0, 0), ib = new Int3(0, 5, 100), ic = new Int3(100, -5, 0);
            Assert.AreEqual(-10000, PathPolygon.Area2(ia, ib, ic));
            Assert.IsTrue(PathPolygon.IsRight(ia, ib, ic));
            Assert.IsFalse(PathPolygon.IsRight(ia, ic, ib));
            Assert.IsFalse(PathPolygon.IsCollinear(ia, ib, ic));
            Assert.AreEqual(unchecked(70000 * 70000),
                            PathPolygon.Area2(ia, new Int3(70000, 0, 0), new Int3(0, 0, 70000)), "integer areas wrap");

            Vector3 on = V(0f, 3f, 2f);
            Assert.IsTrue(PathPolygon.IsRightOrOn(a, b, on));
            Assert.IsFalse(PathPolygon.IsRight(a, b, on));
            Assert.IsTrue(PathPolygon.IsCollinear(a, b, on));
            Assert.IsTrue(PathPolygon.IsCollinear(ia, new Int3(0, 0, 10), new Int3(0, 9, 20)));
            Assert.IsTrue(PathPolygon.IsRightOrOn(ia, new Int3(0, 0, 10), new Int3(0, 9, 20)));
            Assert.IsFalse(PathPolygon.IsRightOrOn(a, b, V(float.NaN, 0f, 0f)));
            Assert.IsFalse(PathPolygon.IsRight(a, b, V(float.NaN, 0f, 0f)));

            // The tolerant test counts an area of the smallest positive float as on the line.
            Vector3 tiny = V(-1.401298e-45f, 0f, 0f); // area2 = 2^-149
            Assert.IsFalse(PathPolygon.IsRightOrOn(a, b, tiny));
            Assert.IsTrue(PathPolygon.IsRightOrOnTolerant(a, b, tiny));
            Assert.IsFalse(PathPolygon.IsRightOrOnTolerant(a, b, V(-1e-40f, 0f, 0f)));
            Assert.IsFalse(PathPolygon.IsRightOrOnTolerant(a, b, V(float.NaN, 0f, 0f)));

            Assert.IsTrue(PathPolygon.OnOppositeSides(a, b, c, V(-1f, 0f, 0f)));
            Assert.IsFalse(PathPolygon.OnOppositeSides(a, b, c, on), "on the line counts as right");
            Assert.AreEqual(32f, PathPolygon.Dot(V(1f, 2f, 3f), V(4f, 5f, 6f)));
        }

        [Test]
        public void Containment()
        {
            Vector3 a = V(0f, 0f, 0f), b = V(0f, 0f, 1f), c = V(1f, 0f, 0f);
            Assert.IsTrue(PathPolygon.TriangleContains(a, b, c, V(0.2f, 5f, 0.2f)));
            Assert.IsTrue(PathPolygon.TriangleContains(a, b, c, a));
            Assert.IsFalse(PathPolygon.TriangleContains(a, b, c, V(0.8f, 0f, 0.8f)));
            Assert.IsFalse(PathPolygon.TriangleContains(a, c, b, V(0.2f, 0f, 0.2f)), "counter-clockwise");

            Vector2[] square = { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(1f, 1f), new Vector2(0f, 1f) };
            Assert.IsTrue(PathPolygon.PolygonContains(square, new Vector2(0.5f, 0.5f)));
            Assert.IsTrue(PathPolygon.PolygonContains(square, new Vector2(0f, 0.5f)), "left border in");
            Assert.IsFalse(PathPolygon.PolygonContains(square, new Vector2(1f, 0.5f)), "right border out");
            Assert.IsTrue(PathPolygon.PolygonContains(square, new Vector2(0.5f, 0f)), "bottom border in");
            Assert.IsFalse(PathPolygon.PolygonContains(square, new Vector2(0.5f, 1f)), "top border out");
            Assert.IsFalse(PathPolygon.PolygonContains(square, new Vector2(1.5f, 0.5f)));
            Vector2[] notch = { new Vector2(0f, 0f), new Vector2(4f, 0f), new Vector2(4f, 4f), new Vector2(2f, 1f),
                                new Vector2(0f, 4f) };
            Assert.IsFalse(PathPolygon.PolygonContains(notch, new Vector2(2f, 3f)));
            Assert.IsTrue(PathPolygon.PolygonContains(notch, new Vector2(3.5f, 3f)));
        }

        [Test]
        public void Crossings()
        {
            Vector3 s1 = V(0f, 0f, 0f), e1 = V(2f, 0f, 0f), s2 = V(1f, 5f, -1f), e2 = V(1f, 5f, 1f);
            float u, v;
            Assert.IsTrue(PathPolygon.SegmentsIntersectXZ(s1, e1, s2, e2));
            Assert.AreEqual(0.5f, PathPolygon.SegmentIntersectionFactor(s1, e1, s2, e2));
            Assert.IsTrue(PathPolygon.SegmentIntersectionFactors(s1, e1, s2, e2, out u, out v));
            Assert.AreEqual(0.5f, u);
            Assert.AreEqual(0.5f, v);
            bool crossed;
            Assert.AreEqual(V(1f, 0f, 0f), PathPolygon.SegmentCrossingPoint(s1, e1, s2, e2, out crossed));
            Assert.IsTrue(crossed);

            // Touching at an end point counts.
            Vector3 touch = V(2f, 0f, 3f);
            Assert.IsTrue(PathPolygon.SegmentsIntersectXZ(s1, e1, e1, touch));
            Assert.AreEqual(1f, PathPolygon.SegmentIntersectionFactor(s1, e1, e1, touch));

            // Parallel segments.
            Vector3 p1 = V(0f, 0f, 1f), p2 = V(2f, 0f, 1f);
            Assert.IsFalse(PathPolygon.SegmentsIntersectXZ(s1, e1, p1, p2));
            Assert.AreEqual(-1f, PathPolygon.SegmentIntersectionFactor(s1, e1, p1, p2));
            u = v = 7f;
            Assert.IsFalse(PathPolygon.SegmentIntersectionFactors(s1, e1, p1, p2, out u, out v));
            Assert.AreEqual(0f, u);
            Assert.AreEqual(0f, v);
            Assert.AreEqual(s1, PathPolygon.LineCrossingPoint(s1, e1, p1, p2, out crossed));
            Assert.IsFalse(crossed);
            Assert.AreEqual(s1, PathPolygon.RayIntersectionXZ(s1, e1 - s1, p1, p2 - p1, out crossed));
            Assert.IsFalse(crossed);

            // Lines that cross beyond the first segment's end.
            Vector3 far1 = V(5f, 0f, -1f), far2 = V(5f, 0f, 1f);
            Assert.AreEqual(s1, PathPolygon.SegmentCrossingPoint(s1, e1, far1, far2, out crossed));
            Assert.IsFalse(crossed);
            Assert.AreEqual(V(5f, 0f, 0f), PathPolygon.LineCrossingPoint(s1, e1, far1, far2, out crossed));
            Assert.IsTrue(crossed);
            Assert.AreEqual(V(5f, 0f, 0f), PathPolygon.LineCrossingPoint(s1, e1, far1, far2));
            Assert.AreEqual(2.5f, PathPolygon.SegmentIntersectionFactor(s1, e1, far1, far2));
            Assert.AreEqual(V(5f, 0f, 0f), PathPolygon.RayIntersectionXZ(s1, V(1f, 0f, 0f), far1, V(0f, 0f, 1f)));
        }

        [Test]
        public void SegmentAgainstBox()
        {
            Bounds box = new Bounds(Vector3.zero, V(1f, 1f, 1f));
            Assert.IsTrue(PathPolygon.SegmentIntersectsBox(box, V(-2f, 0f, 0f), V(2f, 0f, 0f)));
            Assert.IsFalse(PathPolygon.SegmentIntersectsBox(box, V(-2f, 0.6f, 0f), V(2f, 0.6f, 0f)));
            Assert.IsTrue(PathPolygon.SegmentIntersectsBox(box, V(0.1f, 0.1f, 0.1f), V(0.2f, 0.2f, 0.2f)), "inside");
            // Separated only by a cross-product axis: the diagonal passes the corner.
            Assert.IsFalse(PathPolygon.SegmentIntersectsBox(box, V(0f, 2f, 0f), V(2f, 0f, 0f)));
            Assert.IsTrue(PathPolygon.SegmentIntersectsBox(box, V(0f, 1f, 0f), V(1f, 0f, 0f)), "touches the edge");
        }

        [TestCase(0.2f, 0f, 0.2f, 0.2f, 0f, 0.2f)]  // inside: itself
        [TestCase(0.5f, 0f, -1f, 0.5f, 0f, 0f)]    // foot on edge a-b
        [TestCase(2f, 0f, -0.5f, 1f, 0f, 0f)]      // corner b
        [TestCase(0.5f, 3f, 0.5f, 0.5f, 0f, 0.5f)] // middle of edge b-c
        [TestCase(-1f, 0f, -1f, 0f, 0f, 0f)]       // corner a
        [TestCase(-1f, 0f, 0.5f, 0f, 0f, 0.5f)]    // foot on edge a-c
        [TestCase(-1f, 0f, 3f, 0f, 0f, 1f)]        // corner c
        public void NearestPointOnTriangle(float px, float py, float pz, float ex, float ey, float ez)
        {
            Vector3 a = V(0f, 0f, 0f), b = V(1f, 0f, 0f), c = V(0f, 0f, 1f);
            Assert.AreEqual(V(ex, ey, ez), PathPolygon.NearestPointOnTriangle(a, b, c, V(px, py, pz)));
            Assert.AreEqual(V(ex, ey, ez), PathPolygon.NearestPointOnTriangle(new[] { a, b, c }, V(px, py, pz)));
        }

        // The nearest point as the vector helpers formed it, step by step.
        static Vector3 NearestByTheHelpers(Vector3 a, Vector3 b, Vector3 c, Vector3 p)
        {
            Vector3 e0 = b - a, e1 = c - a, w = a - p;
            float A = Vector3.Dot(e0, e0), B = Vector3.Dot(e0, e1), C = Vector3.Dot(e1, e1);
            float D = Vector3.Dot(e0, w), E = Vector3.Dot(e1, w);
            float det = A * C - B * B, s = B * E - C * D, t = B * D - A * E;
            if (s + t < det)
            {
                if (s < 0f)
                {
                    if (t < 0f && D < 0f)
                    {
                        s = PathGeometry.Clamp01(-D / A);
                        t = 0f;
                    }
                    else
                    {
                        s = 0f;
                        t = PathGeometry.Clamp01(-E / C);
                    }
                }
                else if (t < 0f)
                {
                    s = PathGeometry.Clamp01(-D / A);
                    t = 0f;
                }
                else
                {
                    s /= det;
                    t /= det;
                }
            }
            else if (s < 0f)
            {
                float t0 = B + D, t1 = C + E;
                if (t1 > t0)
                {
                    s = PathGeometry.Clamp01((t1 - t0) / (A - 2f * B + C));
                    t = 1f - s;
                }
                else
                {
                    s = 0f;
                    t = PathGeometry.Clamp01(-E / C);
                }
            }
            else if (t < 0f && !(A + D > B + E))
            {
                s = PathGeometry.Clamp01(-D / A);
                t = 0f;
            }
            else
            {
                s = PathGeometry.Clamp01((C + E - B - D) / (A - 2f * B + C));
                t = 1f - s;
            }
            return a + s * e0 + t * e1;
        }

        static int Bits(float f) { return System.BitConverter.ToInt32(System.BitConverter.GetBytes(f), 0); }

        // Seeded triangles (scattered, thin, collinear, with shared and equal corners, far from
        // the origin, at centimetre steps as graph corners are) and points around them: the
        // written-out nearest point is the helpers' to the bit, NaN included.
        [Test]
        public void NearestPointOnTriangleIsTheHelpersToTheBit()
        {
            System.Random random = new System.Random(4242);
            float[] scales = { 0.01f, 1f, 37.5f, 5000f };
            for (int i = 0; i < 20000; i++)
            {
                float scale = scales[i % scales.Length], offset = (i & 8) != 0 ? 12345.67f : 0f;
                System.Func<float> r = () => offset + (float)(random.NextDouble() * 2.0 - 1.0) * scale;
                System.Func<float> cm = () => offset + random.Next(-2000, 2000) * 0.01f;
                bool lattice = (i & 16) != 0;
                Vector3 a = lattice ? V(cm(), cm(), cm()) : V(r(), r(), r());
                Vector3 b = lattice ? V(cm(), cm(), cm()) : V(r(), r(), r());
                Vector3 c = lattice ? V(cm(), cm(), cm()) : V(r(), r(), r());
                switch (i % 7)
                {
                case 1:
                    b = a; // two corners the same
                    break;
                case 2:
                    c = a + (b - a) * 0.5f; // collinear
                    break;
                case 3:
                    b = a;
                    c = a; // a point
                    break;
                case 4:
                    c = b + V(1e-4f, 0f, 0f); // thin
                    break;
                }
                Vector3 p = (i % 11) == 0 ? V(float.NaN, 0f, 0f) : V(r(), r(), r());
                Vector3 want = NearestByTheHelpers(a, b, c, p), got = PathPolygon.NearestPointOnTriangle(a, b, c, p);
                string label = "case " + i + ": " + a + " " + b + " " + c + " " + p;
                Assert.AreEqual(Bits(want.x), Bits(got.x), label);
                Assert.AreEqual(Bits(want.y), Bits(got.y), label);
                Assert.AreEqual(Bits(want.z), Bits(got.z), label);
            }
        }

        [Test]
        public void SubdividePath()
        {
            Vector3[] line = { V(0f, 0f, 0f), V(1f, 0f, 0f) };
            Assert.AreSame(line, PathPolygon.SubdividePath(line, 0));
            Assert.AreSame(line, PathPolygon.SubdividePath(line, -3));
            CollectionAssert.AreEqual(new[] { V(0f, 0f, 0f), V(0.5f, 0f, 0f), V(1f, 0f, 0f) },
                                      PathPolygon.SubdividePath(line, 1));
            Vector3[] two = PathPolygon.SubdividePath(line, 2);
            Assert.AreEqual(5, two.Length);
            Assert.AreEqual(0.15625f, two[1].x); // 3(0.25)^2 - 2(0.25)^3
            Assert.AreEqual(0.84375f, two[3].x);
            Vector3[] bent = PathPolygon.SubdividePath(new[] { V(0f, 0f, 0f), V(1f, 0f, 0f), V(1f, 0f, 2f) }, 1);
            CollectionAssert.AreEqual(
                new[] { V(0f, 0f, 0f), V(0.5f, 0f, 0f), V(1f, 0f, 0f), V(1f, 0f, 1f), V(1f, 0f, 2f) }, bent);
        }
    }
}
