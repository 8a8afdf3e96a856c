// The corridor and the funnel against their plain forms (the corner search through
// GetVertexIndex, the portals through Int3.ToVector3, the funnel's areas through
// PathPolygon.Area2Precise and its apex tests through Vector3's !=) on generated input: corners
// drawn from a few indices so that triangles share one, two or three of them or repeat one, and
// portals on a coarse lattice so that areas are often exactly zero and points often the same.
using System.Collections.Generic;
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;

namespace PathModifierTests
{
    [TestFixture]
    public class FunnelAgreementTests
    {
        uint state = 88172645u;

        uint Next()
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        }

        static void PlainCorridor(Int3[] verts, PathNode[] path, int start, int end, List<Vector3> left,
                                  List<Vector3> right)
        {
            int lastLeft = -1, lastRight = -1;
            for (int i = start; i < end; i++)
            {
                MeshGraphNode a = path[i] as MeshGraphNode;
                MeshGraphNode b = path[i + 1] as MeshGraphNode;
                int first = -1, second = -1;
                bool found = false;
                for (int x = 0; a != null && b != null && x < 3; x++)
                {
                    int va = a.GetVertexIndex(x);
                    for (int y = 0; y < 3; y++)
                    {
                        if (va != b.GetVertexIndex(y))
                            continue;
                        if (found)
                        {
                            second = va;
                            break;
                        }
                        found = true;
                        first = va;
                    }
                }
                int l = first, r = second;
                if (first == -1 || second == -1)
                {
                    Vector3 pa = Int3.ToVector3(path[i].position), pb = Int3.ToVector3(path[i + 1].position);
                    left.Add(pa);
                    right.Add(pa);
                    left.Add(pb);
                    right.Add(pb);
                    lastLeft = first;
                    lastRight = second;
                    continue;
                }
                if (first != lastLeft && (first == lastRight || second == lastLeft))
                {
                    l = second;
                    r = first;
                }
                left.Add(Int3.ToVector3(verts[l]));
                right.Add(Int3.ToVector3(verts[r]));
                lastLeft = l;
                lastRight = r;
            }
        }

        static bool PlainFunnel(List<Vector3> left, List<Vector3> right, List<Vector3> output)
        {
            if (left.Count <= 3)
                return false;
            while (left[1] == left[2] && right[1] == right[2])
            {
                left.RemoveAt(1);
                right.RemoveAt(1);
                if (left.Count <= 3)
                    return false;
            }
            while (left.Count > 3)
            {
                Vector3 p = left[2] == left[1] ? right[2] : left[2];
                if (!PathPolygon.IsCollinear(left[0], left[1], right[1]) &&
                    PathPolygon.IsRightOrOn(left[1], right[1], p) !=
                        PathPolygon.IsRightOrOn(left[1], right[1], left[0]))
                {
                    if (!PathPolygon.IsRight(left[0], left[1], right[1]) &&
                        !PathPolygon.IsCollinear(left[0], left[1], right[1]))
                    {
                        List<Vector3> swap = new List<Vector3>(left);
                        left.Clear();
                        left.AddRange(right);
                        right.Clear();
                        right.AddRange(swap);
                    }
                    output.Add(left[0]);
                    Vector3 apex = left[0], portalLeft = left[1], portalRight = right[1];
                    int apexIndex = 0, leftIndex = 1, rightIndex = 1;
                    for (int i = 2; i < left.Count; i++)
                    {
                        if (output.Count > 200)
                            break;
                        Vector3 pl = left[i], pr = right[i];
                        if (PathPolygon.Area2Precise(apex, portalRight, pr) >= 0f)
                        {
                            float a = PathPolygon.Area2Precise(apex, portalLeft, pr);
                            if (apex != portalRight && (a > 0f || float.IsNaN(a)))
                            {
                                output.Add(portalLeft);
                                apex = portalLeft;
                                apexIndex = leftIndex;
                                portalLeft = portalRight = apex;
                                leftIndex = rightIndex = i = apexIndex;
                                continue;
                            }
                            portalRight = pr;
                            rightIndex = i;
                        }
                        float b = PathPolygon.Area2Precise(apex, portalLeft, pl);
                        if (b > 0f || float.IsNaN(b))
                            continue;
                        float c = PathPolygon.Area2Precise(apex, portalRight, pl);
                        if (apex != portalLeft && (c < 0f || float.IsNaN(c)))
                        {
                            output.Add(portalRight);
                            apex = portalRight;
                            apexIndex = rightIndex;
                            portalLeft = portalRight = apex;
                            leftIndex = rightIndex = i = apexIndex;
                            continue;
                        }
                        portalLeft = pl;
                        leftIndex = i;
                    }
                    output.Add(left[left.Count - 1]);
                    return true;
                }
                left.RemoveAt(1);
                right.RemoveAt(1);
            }
            return false;
        }

        static void AssertSame(List<Vector3> want, List<Vector3> got, string what)
        {
            Assert.AreEqual(want.Count, got.Count, what + ": count");
            for (int i = 0; i < want.Count; i++)
            {
                // Bit for bit: Vector3's == has a tolerance.
                Assert.IsTrue(want[i].x.Equals(got[i].x) && want[i].y.Equals(got[i].y) && want[i].z.Equals(got[i].z),
                              what + " " + i + ": " + want[i] + " against " + got[i]);
            }
        }

        [Test]
        public void CorridorsAreThoseOfThePlainCornerSearch()
        {
            Int3[] verts = new Int3[6];
            for (int v = 0; v < verts.Length; v++)
                verts[v] = new Int3((int)(Next() % 100000u) - 50000, (int)(Next() % 300u), (int)(Next() % 100000u));
            MeshGraphType graph = new MeshGraphType();
            graph.Vertices = verts;
            for (int round = 0; round < 400; round++)
            {
                PathNode[] path = new PathNode[2 + (int)(Next() % 8u)];
                for (int i = 0; i < path.Length; i++)
                {
                    // Now and then a node of another type, which has no corners.
                    if (Next() % 16u == 0)
                    {
                        path[i] = new PathNode();
                    }
                    else
                    {
                        MeshGraphNode node = new MeshGraphNode();
                        node.Vertex0 = (int)(Next() % 6u);
                        node.Vertex1 = (int)(Next() % 6u);
                        node.Vertex2 = (int)(Next() % 6u);
                        path[i] = node;
                    }
                    path[i].position = new Int3((int)(Next() % 1000u), 0, (int)(Next() % 1000u));
                }
                List<Vector3> wantLeft = new List<Vector3>(), wantRight = new List<Vector3>();
                List<Vector3> gotLeft = new List<Vector3>(), gotRight = new List<Vector3>();
                PlainCorridor(verts, path, 0, path.Length - 1, wantLeft, wantRight);
                MeshGraphType.BuildCorridor(graph, path, 0, path.Length - 1, gotLeft, gotRight);
                AssertSame(wantLeft, gotLeft, "round " + round + " left");
                AssertSame(wantRight, gotRight, "round " + round + " right");
            }
        }

        [Test]
        public void FunnelsAreThoseOfThePlainAreasAndApexTests()
        {
            for (int round = 0; round < 600; round++)
            {
                List<Vector3> left = new List<Vector3>(), right = new List<Vector3>();
                int portals = 2 + (int)(Next() % 30u);
                Vector3 start = new Vector3(0f, 0f, 0f);
                left.Add(start);
                right.Add(start);
                for (int i = 1; i <= portals; i++)
                {
                    // A lattice of quarter units, with a point now and then repeated or NaN.
                    float z = ((int)(Next() % 9u) - 4) * 0.25f, w = (Next() % 5u) * 0.25f;
                    Vector3 l = new Vector3(i * 0.5f + ((int)(Next() % 3u) - 1) * 0.25f, 0f, z + w);
                    Vector3 r = new Vector3(i * 0.5f + ((int)(Next() % 3u) - 1) * 0.25f, 0f, z - w);
                    uint pick = Next() % 32u;
                    if (pick == 0 && i > 1)
                        l = left[i - 1];
                    else if (pick == 1 && i > 1)
                        r = right[i - 1];
                    else if (pick == 2 && round % 7 == 0)
                        l.z = float.NaN;
                    left.Add(l);
                    right.Add(r);
                }
                Vector3 end = new Vector3(portals * 0.5f + 0.5f, 0f, ((int)(Next() % 9u) - 4) * 0.25f);
                left.Add(end);
                right.Add(end);
                List<Vector3> wantLeft = new List<Vector3>(left), wantRight = new List<Vector3>(right);
                List<Vector3> want = new List<Vector3>(), got = new List<Vector3>();
                bool wantMade = PlainFunnel(wantLeft, wantRight, want);
                bool gotMade = NavMeshPathModifier.RunFunnel(left, right, got);
                string where = "round " + round;
                Assert.AreEqual(wantMade, gotMade, where);
                AssertSame(want, got, where + " points");
                AssertSame(wantLeft, left, where + " left");
                AssertSame(wantRight, right, where + " right");
            }
        }
    }
}
