// Mesh graphs built from small meshes through the engine's Mesh API: one node per triangle with
// clockwise corners, merged vertices and links across shared edges at the integer distance of
// the centres; duplicated and degenerate triangles with their debug lines and error; the box tree
// and the nearest-node queries against a brute-force pass; region updates; placement changes;
// and paths over a floor whose costs are networkx's shortest paths.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace MeshGraphTests
{
    class RejectAll : NodeFilter
    {
        public override bool Accepts(PathNode node) { return false; }
    }

    class AcceptBelow : NodeFilter
    {
        public int height;
        public override bool Accepts(PathNode node) { return node.position.y < height; }
    }

    [TestFixture]
    public class MeshGraphTests
    {
        static Mesh MakeMesh(Vector3[] vertices, int[] triangles)
        {
            Mesh mesh = new Mesh();
            mesh.vertices = vertices;
            mesh.triangles = triangles;
            return mesh;
        }

        static MeshGraphType Build(Vector3[] vertices, int[] triangles)
        {
            MeshGraphType graph = new MeshGraphType();
            graph.SourceMesh = MakeMesh(vertices, triangles);
            graph.ScanGraph();
            return graph;
        }

        // Scans GRAPH again from another seeded soup of 200 triangles with the path processor taken
        // as running or not (a rebuild takes its old nodes back only while no search may walk them).
        static void RescanAnotherSoup(MeshGraphType graph, bool processorRunning)
        {
            bool was = PathFinder.processorRunning;
            PathFinder.processorRunning = processorRunning;
            try
            {
                graph.SourceMesh = SeededSoup(22, 200);
                graph.ScanGraph();
            }
            finally
            {
                PathFinder.processorRunning = was;
            }
        }

        static Vector3 V(float x, float y, float z) { return new Vector3(x, y, z); }

        static readonly Vector3[] kQuad = { V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(1, 0, 0) };
        static readonly int[] kQuadTriangles = { 0, 1, 2, 0, 2, 3 };

        static MeshGraphNode Node(MeshGraphType graph, int i) { return (MeshGraphNode)graph.nodeArray[i]; }

        // Every link has its way back at the same cost, the rounded integer distance of the centres.
        static int AssertSymmetricLinks(MeshGraphType graph)
        {
            int count = 0;
            foreach (PathNode node in graph.nodeArray)
                for (int i = 0; i < node.links.Length; i++)
                {
                    PathNode other = node.links[i];
                    int back = Array.IndexOf(other.links, node);
                    Assert.GreaterOrEqual(back, 0, "a link back");
                    Assert.AreEqual(node.linkCosts[i], other.linkCosts[back]);
                    Assert.AreEqual(Mathf.RoundToInt((node.position - other.position).Length), node.linkCosts[i]);
                    count++;
                }
            return count;
        }

        [Test]
        public void AQuadIsTwoClockwiseNodesLinkedBothWaysAtTheDistanceOfTheirCentres()
        {
            MeshGraphType graph = Build(kQuad, kQuadTriangles);
            Assert.AreEqual(2, graph.nodeArray.Length);
            Assert.AreEqual(new Int3(33, 0, 67), graph.nodeArray[0].position);
            Assert.AreEqual(new Int3(67, 0, 33), graph.nodeArray[1].position);
            Assert.AreEqual(new[] { graph.nodeArray[1] }, graph.nodeArray[0].links);
            Assert.AreEqual(new[] { 48 }, graph.nodeArray[0].linkCosts, "100 is one world unit");
            Assert.AreEqual(2, AssertSymmetricLinks(graph));
            Assert.IsTrue(graph.nodeArray[0].walkable && graph.nodeArray[1].walkable);
            Assert.AreEqual(new[] { 0, 1, 2 },
                            new[] { Node(graph, 0).Vertex0, Node(graph, 0).Vertex1, Node(graph, 0).Vertex2 });
            Assert.AreEqual(new Vector3(0f, 0f, 1f), graph.vertexPositions[1]);
            Assert.AreEqual(1f, new MeshGraphType().Scale);
            Assert.AreEqual(2, Node(graph, 1).GetVertexIndex(1));
            Assert.AreEqual(3, Node(graph, 1).GetVertexArrayIndex(2));
            Assert.Throws<ArgumentException>(() => Node(graph, 1).GetVertexIndex(3));
        }

        // Name, vertices, triangles, nodes, links in all, vertices after merging, red debug lines,
        // errors.
        public static readonly object[] kFixtures = {
            new object[] { "touching at one vertex",
                           new[] { V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(2, 0, 1), V(2, 0, 2) },
                           new[] { 0, 1, 2, 2, 4, 3 }, 2, 0, 5, 0, 0 },
            new object[] { "split vertices",
                           new[] { V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(0, 0, 0), V(1, 0, 1), V(1, 0, 0) },
                           new[] { 0, 1, 2, 3, 4, 5 }, 2, 2, 4, 0, 0 },
            new object[] { "fan of four", new[] { V(0, 0, 0), V(-1, 0, 0), V(0, 0, 1), V(1, 0, 0), V(0, 0, -1) },
                           new[] { 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1 }, 4, 8, 5, 0, 0 },
            new object[] { "stacked quads",
                           new[] { V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(1, 0, 0), V(0, 3, 0), V(0, 3, 1), V(1, 3, 1),
                                   V(1, 3, 0) },
                           new[] { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 }, 4, 4, 8, 0, 0 },
            new object[] { "L-shaped strip",
                           new[] { V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(1, 0, 0), V(2, 0, 1), V(2, 0, 0), V(0, 0, 2),
                                   V(1, 0, 2) },
                           new[] { 0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5, 1, 6, 7, 1, 7, 2 }, 6, 10, 8, 0, 0 },
            new object[] { "duplicated triangle", kQuad, new[] { 0, 1, 2, 0, 1, 2 }, 2, 0, 4, 6, 1 },
            new object[] { "one vertex", new[] { V(3, 0, 3) }, new[] { 0, 0, 0 }, 1, 0, 1, 3, 0 },
            new object[] { "colinear", new[] { V(0, 0, 0), V(1, 0, 0), V(2, 0, 0) }, new[] { 0, 1, 2 }, 1, 0, 3, 3, 0 },
        };

        [TestCaseSource("kFixtures")]
        public void SmallMeshesGiveTheirNodesLinksAndDiagnostics(string name, Vector3[] vertices, int[] triangles,
                                                                 int nodes, int links, int merged, int redLines,
                                                                 int errors)
        {
            EngineHost.ClearDebugLines();
            MeshGraphType graph;
            using (LogCapture log = new LogCapture())
            {
                graph = Build(vertices, (int[])triangles.Clone());
                Assert.AreEqual(errors, log.CountOf(LogType.Error), name);
                if (errors > 0)
                    Assert.AreEqual(GameLiterals.MeshDuplicateTrianglesStart + "2" +
                                        GameLiterals.MeshDuplicateTrianglesEnd,
                                    log.messages[0], "ordered pairs: one duplicate counts twice");
            }
            Assert.AreEqual(nodes, graph.nodeArray.Length, name);
            Assert.AreEqual(links, AssertSymmetricLinks(graph), name);
            Assert.AreEqual(merged, graph.vertices.Length, name);
            Assert.AreEqual(merged, graph.vertexPositions.Length, name);
            Assert.AreEqual(redLines, EngineHost.DebugLineCount(), name);
            for (int i = 0; i < EngineHost.DebugLineCount(); i++)
            {
                Vector3 from, to;
                Color color;
                float duration;
                bool depth;
                EngineHost.DebugLine(i, out from, out to, out color, out duration, out depth);
                Assert.AreEqual(Color.red, color);
            }
            foreach (PathNode n in graph.nodeArray)
            {
                MeshGraphNode node = (MeshGraphNode)n;
                long cross = MeshGraphType.Cross(graph.vertices[node.Vertex0], graph.vertices[node.Vertex1],
                                                 graph.vertices[node.Vertex2]);
                Assert.LessOrEqual(cross, 0, name + ": clockwise or degenerate");
            }
            Assert.IsNotNull(graph.boxTree);
            EngineHost.ClearDebugLines();
        }

        [Test]
        public void ACounterClockwiseTriangleSwapsItsFirstAndLastCornerAndEmptyMeshesGiveNoNodes()
        {
            MeshGraphType ccw = Build(new[] { V(0, 0, 0), V(1, 0, 0), V(0, 0, 1) }, new[] { 0, 1, 2 });
            MeshGraphNode node = Node(ccw, 0);
            Assert.AreEqual(new[] { 2, 1, 0 }, new[] { node.Vertex0, node.Vertex1, node.Vertex2 });
            MeshGraphType cw = Build(new[] { V(0, 0, 0), V(0, 0, 1), V(1, 0, 0) }, new[] { 0, 1, 2 });
            Assert.AreEqual(new[] { 0, 1, 2 }, new[] { Node(cw, 0).Vertex0, Node(cw, 0).Vertex1, Node(cw, 0).Vertex2 });

            MeshGraphType empty = Build(new Vector3[0], new int[0]);
            Assert.AreEqual(0, empty.nodeArray.Length);
            Assert.AreEqual(0, empty.vertices.Length);
            Assert.IsNull(empty.boxTree);
            MeshGraphType none = new MeshGraphType();
            none.ScanGraph();
            Assert.IsNull(none.nodeArray, "no source mesh: nothing happens");
            using (LogCapture log = new LogCapture())
            {
                NearestNodeResult r = none.NearestSuitableNode(Vector3.zero, NodeFilter.Standard, null);
                Assert.IsNull(r.node);
                Assert.AreEqual(new[] { GameLiterals.MeshGraphWithoutNodes }, log.messages.ToArray());
                Assert.IsNull(none.NearestNode(Vector3.zero, null, null).node);
                none.ApplyRegionUpdate(new GraphUpdateRequest());
                Assert.AreEqual(3, log.CountOf(LogType.Error));
            }
            Vector3[] positions;
            Int3[] verts;
            using (LogCapture log = new LogCapture())
            {
                PointGraphType notTriangles = new PointGraphType();
                MeshGraphType.GenerateNodes(notTriangles, kQuad, (int[])kQuadTriangles.Clone(), out positions,
                                            out verts);
                Assert.AreEqual(new[] { GameLiterals.MeshNotTriangleGraph }, log.messages.ToArray());
                Assert.AreEqual(0, notTriangles.nodeArray.Length);
            }
        }

        // Seeded triangle soups over a small lattice (so that corners meet and repeat, with
        // duplicated and degenerate triangles among them), against every pair of triangles: each
        // mesh vertex takes the index of its position's first vertex among the first ones, and a
        // triangle links, in triangle order, every other with which it shares two corner indices
        // of the nine pairs, at the rounded distance of their centres; more than two shared are a
        // duplicate, counted once per ordered pair. A larger build runs first, so this build
        // works in the arrays it leaves behind. The plain soups name three different positions in
        // every triangle but those that start at one corner of the lattice, which name it twice,
        // and repeat some triangles in another corner order.
        [TestCase(1, false)]
        [TestCase(2, false)]
        [TestCase(3, false)]
        [TestCase(4, true)]
        [TestCase(5, true)]
        public void BuildsMergeAndLinkAsEveryPairOfTrianglesSays(int seed, bool plain)
        {
            Soup(1201, seed);
            System.Random random = new System.Random(seed);
            Vector3[] v = new Vector3[120];
            for (int i = 0; i < v.Length; i++)
                v[i] = V(random.Next(6), random.Next(2) * 0.5f, random.Next(6));
            int[] t = new int[3 * 250];
            for (int i = 0; i < t.Length; i++)
                t[i] = random.Next(v.Length);
            for (int i = 0; plain && i < t.Length; i += 3)
            {
                if (i >= 30 && random.Next(8) == 0)
                {
                    int from = 3 * random.Next(i / 3), turn = random.Next(3);
                    for (int c = 0; c < 3; c++)
                        t[i + c] = t[from + (c + turn) % 3];
                    continue;
                }
                if (v[t[i]].x == 0f && v[t[i]].z == 0f)
                {
                    t[i + 1] = t[i];
                    continue;
                }
                while (Int3.FromVector3(v[t[i]]) == Int3.FromVector3(v[t[i + 1]]) ||
                       Int3.FromVector3(v[t[i]]) == Int3.FromVector3(v[t[i + 2]]) ||
                       Int3.FromVector3(v[t[i + 1]]) == Int3.FromVector3(v[t[i + 2]]))
                {
                    t[i + 1] = random.Next(v.Length);
                    t[i + 2] = random.Next(v.Length);
                }
            }
            MeshGraphType graph;
            using (LogCapture log = new LogCapture())
            {
                graph = Build(v, t);
                int[] expectedCorners = new int[t.Length];
                List<Int3> firsts = new List<Int3>();
                for (int k = 0; k < v.Length; k++)
                    if (!firsts.Contains(Int3.FromVector3(v[k])))
                        firsts.Add(Int3.FromVector3(v[k]));
                for (int i = 0; i < t.Length; i++)
                    expectedCorners[i] = firsts.IndexOf(Int3.FromVector3(v[t[i]]));
                CollectionAssert.AreEqual(expectedCorners, graph.triangles, "renumbered corners");
                Assert.AreEqual(firsts.ToArray(), graph.vertices);
                int duplicates = 0;
                PathNode[] nodes = graph.nodeArray;
                for (int n = 0; n < nodes.Length; n++)
                {
                    List<PathNode> links = new List<PathNode>();
                    List<int> costs = new List<int>();
                    for (int m = 0; m < nodes.Length; m++)
                    {
                        if (m == n)
                            continue;
                        int shared = 0;
                        for (int a = 0; a < 3; a++)
                            for (int b = 0; b < 3; b++)
                                if (graph.triangles[3 * m + a] == graph.triangles[3 * n + b])
                                    shared++;
                        if (shared > 2)
                            duplicates++;
                        else if (shared == 2)
                        {
                            links.Add(nodes[m]);
                            costs.Add(Mathf.RoundToInt((nodes[n].position - nodes[m].position).Length));
                        }
                    }
                    CollectionAssert.AreEqual(links, nodes[n].links, "links of node " + n);
                    CollectionAssert.AreEqual(costs, nodes[n].linkCosts, "costs of node " + n);
                }
                Assert.Greater(duplicates, 0, "the soup has duplicates");
                string counted = GameLiterals.MeshDuplicateTrianglesStart +
                                 duplicates.ToString(CultureInfo.InvariantCulture) +
                                 GameLiterals.MeshDuplicateTrianglesEnd;
                Assert.Contains(counted, log.messages);
            }
        }

        // Seeded soups of fractional vertices under seeded placements (offset, turn, scale), against
        // the vector helpers the build stands on: every vertex placed by Matrix4x4.MultiplyPoint
        // and Int3.FromVector3, merged to its position's first, each node at Mathf.RoundToInt of
        // its corners' mean with its first and last corner swapped unless they turn clockwise.
        [TestCase(11)]
        [TestCase(12)]
        [TestCase(13)]
        public void BuildsPlaceMergeAndCentreAsTheVectorHelpers(int seed)
        {
            System.Random random = new System.Random(seed);
            Vector3[] v = new Vector3[300];
            for (int i = 0; i < v.Length; i++)
                v[i] = V(random.Next(40) * 0.37f - 5f, random.Next(3) * 0.25f, random.Next(40) * 0.37f - 5f);
            int[] t = new int[3 * 400];
            for (int i = 0; i < t.Length; i++)
                t[i] = random.Next(v.Length);
            MeshGraphType graph = new MeshGraphType();
            graph.SourceMesh = MakeMesh(v, t);
            graph.Offset = V(random.Next(2000) * 0.013f, random.Next(100) * 0.01f, -random.Next(2000) * 0.017f);
            graph.Rotation = V(0, random.Next(360) + 0.5f, 0);
            graph.Scale = 0.5f + random.Next(100) * 0.031f;
            using (new LogCapture())
                graph.ScanGraph();
            Matrix4x4 matrix = Matrix4x4.TRS(graph.Offset, Quaternion.Euler(graph.Rotation),
                                             new Vector3(graph.Scale, graph.Scale, graph.Scale));
            List<Int3> firsts = new List<Int3>();
            int[] corners = new int[t.Length];
            for (int k = 0; k < v.Length; k++)
            {
                Int3 p = Int3.FromVector3(matrix.MultiplyPoint(v[k]));
                if (!firsts.Contains(p))
                    firsts.Add(p);
            }
            for (int i = 0; i < t.Length; i++)
                corners[i] = firsts.IndexOf(Int3.FromVector3(matrix.MultiplyPoint(v[t[i]])));
            CollectionAssert.AreEqual(firsts.ToArray(), graph.vertices, "placed and merged vertices");
            CollectionAssert.AreEqual(corners, graph.triangles, "renumbered corners");
            for (int i = 0; i < firsts.Count; i++)
                Assert.AreEqual(Int3.ToVector3(firsts[i]), graph.vertexPositions[i], "position of vertex " + i);
            for (int n = 0; n < graph.nodeArray.Length; n++)
            {
                Int3 a = firsts[corners[3 * n]], b = firsts[corners[3 * n + 1]], c = firsts[corners[3 * n + 2]];
                Int3 centre = new Int3(Mathf.RoundToInt((float)(((long)a.x + b.x + c.x) / 3.0)),
                                       Mathf.RoundToInt((float)(((long)a.y + b.y + c.y) / 3.0)),
                                       Mathf.RoundToInt((float)(((long)a.z + b.z + c.z) / 3.0)));
                bool clockwise = MeshGraphType.IsClockwise(a, b, c);
                int[] expected = { clockwise ? corners[3 * n] : corners[3 * n + 2], corners[3 * n + 1],
                                   clockwise ? corners[3 * n + 2] : corners[3 * n] };
                MeshGraphNode node = Node(graph, n);
                Assert.AreEqual(centre, node.position, "centre of node " + n);
                CollectionAssert.AreEqual(expected, new[] { node.Vertex0, node.Vertex1, node.Vertex2 },
                                          "corners of node " + n);
                Assert.IsTrue(node.walkable);
            }
        }

        static Mesh SeededSoup(int seed, int triangles)
        {
            System.Random random = new System.Random(seed);
            Vector3[] v = new Vector3[60];
            for (int i = 0; i < v.Length; i++)
                v[i] = V(random.Next(5), random.Next(2) * 0.5f, random.Next(5));
            int[] t = new int[3 * triangles];
            for (int i = 0; i < t.Length; i++)
                t[i] = random.Next(v.Length);
            return MakeMesh(v, t);
        }

        // A rebuild into as many triangles takes the graph's nodes back: every one must come out as
        // the node a new graph makes of the new mesh, whatever the last build and the searches and
        // updates since left in it (link arrays of the wrong length among them).
        [Test]
        public void ARebuildIntoAsManyTrianglesGivesBackNodesAsANewGraphMakesThem()
        {
            using (new LogCapture())
            {
                MeshGraphType graph = new MeshGraphType();
                graph.SourceMesh = SeededSoup(21, 200);
                graph.ScanGraph();
                PathNode[] before = graph.nodeArray;
                foreach (PathNode node in before)
                {
                    node.penalty = 70;
                    node.walkable = false;
                    node.area = 9;
                    node.graphIndex = 3;
                    node.targetMark = true;
                    node.searchId = 41;
                    node.g = 5;
                    node.h = 6;
                    node.entryCost = 7;
                    node.parent = before[0];
                }
                // No processor walks this graph (one may run for the scene's own graphs).
                RescanAnotherSoup(graph, false);
                MeshGraphType fresh = Build(graph.SourceMesh.vertices, graph.SourceMesh.triangles);
                Assert.AreSame(before, graph.nodeArray, "the nodes taken back");
                Assert.AreEqual(fresh.nodeArray.Length, graph.nodeArray.Length);
                CollectionAssert.AreEqual(fresh.vertices, graph.vertices);
                for (int n = 0; n < fresh.nodeArray.Length; n++)
                {
                    MeshGraphNode want = Node(fresh, n), got = Node(graph, n);
                    string at = " of node " + n;
                    Assert.AreEqual(want.flags, got.flags, "flags" + at);
                    Assert.AreEqual(new[] { want.penalty, want.searchId, want.g, want.h, want.entryCost },
                                    new[] { got.penalty, got.searchId, got.g, got.h, got.entryCost },
                                    "search fields" + at);
                    Assert.IsNull(got.parent, "parent" + at);
                    Assert.AreEqual(want.position, got.position, "centre" + at);
                    CollectionAssert.AreEqual(new[] { want.Vertex0, want.Vertex1, want.Vertex2 },
                                              new[] { got.Vertex0, got.Vertex1, got.Vertex2 }, "corners" + at);
                    int[] wantLinks = new int[want.links.Length], gotLinks = new int[got.links.Length];
                    for (int k = 0; k < wantLinks.Length; k++)
                        wantLinks[k] = Array.IndexOf(fresh.nodeArray, want.links[k]);
                    for (int k = 0; k < gotLinks.Length; k++)
                        gotLinks[k] = Array.IndexOf(graph.nodeArray, got.links[k]);
                    CollectionAssert.AreEqual(wantLinks, gotLinks, "links" + at);
                    CollectionAssert.AreEqual(want.linkCosts, got.linkCosts, "costs" + at);
                }
                CollectionAssert.AreEqual(NodeOrder(fresh.boxTree.root, fresh.nodeArray),
                                          NodeOrder(graph.boxTree.root, graph.nodeArray), "the box tree's leaves");
            }
        }

        // While a path processor runs, a search paused between frames may still be walking the
        // graph: a rebuild then leaves the old nodes as they are and makes new ones.
        [Test]
        public void ARebuildWhileAPathProcessorRunsLeavesTheOldNodesAlone()
        {
            using (new LogCapture())
            {
                MeshGraphType graph = new MeshGraphType();
                graph.SourceMesh = SeededSoup(21, 200);
                graph.ScanGraph();
                PathNode[] before = graph.nodeArray;
                PathNode[] links = before[0].links;
                before[0].penalty = 70;
                before[0].parent = before[1];
                RescanAnotherSoup(graph, true);
                Assert.AreNotSame(before, graph.nodeArray);
                CollectionAssert.DoesNotContain(graph.nodeArray, before[0]);
                Assert.AreEqual(70, before[0].penalty);
                Assert.AreSame(before[1], before[0].parent);
                Assert.AreSame(links, before[0].links);
            }
        }

        // The node indices of the tree's leaves, left to right.
        static List<int> NodeOrder(NodeBoxTreeEntry entry, PathNode[] nodes)
        {
            List<int> order = new List<int>();
            Stack<NodeBoxTreeEntry> open = new Stack<NodeBoxTreeEntry>();
            open.Push(entry);
            while (open.Count > 0)
            {
                NodeBoxTreeEntry e = open.Pop();
                if (e.IsLeaf)
                {
                    order.Add(Array.IndexOf(nodes, e.node));
                    continue;
                }
                open.Push(e.child2);
                open.Push(e.child1);
            }
            return order;
        }

        [Test]
        public void PlacementAppliesOnBuildAndMovingTheGraphAndBackRestoresEveryVertex()
        {
            MeshGraphType graph = new MeshGraphType();
            graph.SourceMesh = MakeMesh(kQuad, kQuadTriangles);
            graph.Offset = V(10, 1, 5);
            graph.Rotation = V(0, 90, 0);
            graph.Scale = 2f;
            graph.ScanGraph();
            Assert.AreEqual(new Int3(1000, 100, 500), graph.vertices[0]);
            Assert.AreEqual(new Int3(1200, 100, 500), graph.vertices[1], "z turns into x");
            Int3[] original = (Int3[])graph.vertices.Clone();
            Int3 centre = graph.nodeArray[0].position;

            graph.Offset = V(13, 1, 1);
            graph.DrawGizmos(true);
            for (int i = 0; i < original.Length; i++)
                Assert.AreEqual(original[i] + new Int3(300, 0, -400), graph.vertices[i], "moved once, vertex " + i);
            Assert.AreEqual(centre + new Int3(300, 0, -400), graph.nodeArray[0].position);
            graph.Rotation = V(0, 0, 0);
            graph.DrawGizmos(true);
            graph.Rotation = V(0, 90, 0);
            graph.Offset = V(10, 1, 5);
            graph.DrawGizmos(true);
            CollectionAssert.AreEqual(original, graph.vertices, "and back");
            Assert.AreEqual(centre, graph.nodeArray[0].position);
            AssertSymmetricLinks(graph);
        }

        [Test]
        public void OrientationAndInsideTestsHoldOnATwoKilometreFloor()
        {
            MeshGraphType graph =
                Build(new[] { V(0, 0, 0), V(0, 0, 2000), V(2000, 0, 2000), V(2000, 0, 0) }, kQuadTriangles);
            Assert.AreEqual(new[] { 0, 1, 2 },
                            new[] { Node(graph, 0).Vertex0, Node(graph, 0).Vertex1, Node(graph, 0).Vertex2 },
                            "clockwise already: the 32-bit product would have wrapped and swapped it");
            NearestNodeResult r = graph.NearestSuitableNode(V(1500, 0, 1000), null, null);
            Assert.AreSame(graph.nodeArray[1], r.node);
            Assert.AreEqual(1, r.code, "inside");
            Assert.AreSame(graph.nodeArray[0], graph.NearestSuitableNode(V(100, 0, 1900), null, null).node);
        }

        [Test]
        public void TheBoxTreeTakesNodesByLeastGrowthAndAnswersCirclesAndStackedPoints()
        {
            MeshGraphType graph = Build(kQuad, kQuadTriangles);
            NodeBoxTree tree = new NodeBoxTree(graph);
            tree.Insert(Node(graph, 0));
            Assert.IsTrue(tree.root.IsLeaf);
            Assert.AreEqual(Rect.FromMinMax(0f, 0f, 1f, 1f), tree.root.rect);
            tree.Insert(Node(graph, 1));
            Assert.IsFalse(tree.root.IsLeaf);
            Assert.AreSame(Node(graph, 1), tree.root.child1.node, "the new leaf is child1");
            Assert.AreSame(Node(graph, 0), tree.root.child2.node);

            Rect unit = Rect.FromMinMax(0f, 0f, 1f, 1f);
            Assert.IsTrue(NodeBoxTree.RectContains(unit, V(1, 0, 0.5f)), "the border is inside");
            Assert.IsFalse(NodeBoxTree.RectIntersectsCircle(unit, V(0.5f, 0, -1), 1f), "a tangent does not cross");
            Assert.IsTrue(NodeBoxTree.RectIntersectsCircle(unit, V(0.5f, 0, -1), 1.01f));
            Assert.IsFalse(NodeBoxTree.RectIntersectsCircle(unit, V(-1, 0, -1), 1.4f));
            Assert.IsTrue(NodeBoxTree.RectIntersectsCircle(unit, V(-1, 0, 0.5f), 1.2f));
            Assert.IsNull(tree.QueryClosest(V(5, 0, 5), 1f, null).node, "a radius that misses every triangle");
            Assert.AreEqual(NearestNodeResult.kFromNode,
                            new NodeBoxTree(graph).QueryClosest(Vector3.zero, 1f, null).code);

            MeshGraphType stacked = Build(new[] { V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(1, 0, 0),
                                                  V(0, 3, 0), V(0, 3, 1), V(1, 3, 1), V(1, 3, 0) },
                                          new[] { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 });
            AcceptBelow low = new AcceptBelow();
            low.height = 100;
            NearestNodeResult inside = stacked.boxTree.QueryInside(V(0.7f, 2.5f, 0.3f), low);
            Assert.AreSame(stacked.nodeArray[3], inside.node, "the upper triangle is nearer in height");
            Assert.AreSame(stacked.nodeArray[1], inside.acceptedNode, "the lower one for the filter");
            NearestNodeResult closest = stacked.boxTree.QueryClosest(V(0.7f, 2.5f, 0.3f), 0.5f, low);
            Assert.AreSame(stacked.nodeArray[3], closest.node);
            Assert.AreSame(stacked.nodeArray[1], closest.acceptedNode);
        }

        // Triangles over a lattice of 0.5-unit steps at three heights, corners drawn from the
        // lattice so that many share corners and edges (and so tie in distance), none repeated.
        // Triangles at seeded places of a 20 by 20 square from (-shift, -shift).
        static MeshGraphType Soup(int count, int seed, float shift = 0f)
        {
            System.Random random = new System.Random(seed);
            List<Vector3> vertices = new List<Vector3>();
            List<int> triangles = new List<int>();
            HashSet<string> seen = new HashSet<string>();
            float[] heights = { 0f, 2f, 5f };
            while (triangles.Count < 3 * count)
            {
                float y = heights[random.Next(3)];
                int x0 = random.Next(40), z0 = random.Next(40);
                Vector3 a = V(x0 * 0.5f - shift, y, z0 * 0.5f - shift);
                Vector3 b = V((x0 + 1 + random.Next(4)) * 0.5f - shift, y, (z0 + random.Next(3)) * 0.5f - shift);
                Vector3 c = V((x0 + random.Next(3)) * 0.5f - shift, y, (z0 + 1 + random.Next(4)) * 0.5f - shift);
                float area = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
                if (Mathf.Abs(area) < 0.01f || !seen.Add(a + " " + b + " " + c))
                    continue;
                foreach (Vector3 corner in new[] { a, b, c })
                {
                    triangles.Add(vertices.Count);
                    vertices.Add(corner);
                }
            }
            return Build(vertices.ToArray(), triangles.ToArray());
        }

        static int TreeDepth(NodeBoxTreeEntry entry)
        {
            return entry.IsLeaf ? 1 : 1 + Math.Max(TreeDepth(entry.child1), TreeDepth(entry.child2));
        }

        static void CollectLeaves(NodeBoxTreeEntry entry, List<MeshGraphNode> leaves)
        {
            if (entry.IsLeaf)
            {
                leaves.Add(entry.node);
                return;
            }
            CollectLeaves(entry.child1, leaves);
            CollectLeaves(entry.child2, leaves);
        }

        // The median splits as the build made them with Hoare's selection (middle pivot) on the
        // range's ids by (centre, node index), the extent found by a pass over the range: the
        // tree in preorder, the leaf's order (-1 for an inner entry) and its rectangle.
        static Rect SelectionSplit(NodeBoxTreeEntry[] leaves, float[] cx, float[] cz, int[] ids, int from, int to,
                                   List<string> preorder)
        {
            if (to - from == 1)
            {
                preorder.Add(leaves[ids[from]].order + " " + RectBits(leaves[ids[from]].rect));
                return leaves[ids[from]].rect;
            }
            float minX = float.PositiveInfinity, maxX = float.NegativeInfinity;
            float minZ = float.PositiveInfinity, maxZ = float.NegativeInfinity;
            for (int i = from; i < to; i++)
            {
                minX = Math.Min(minX, cx[ids[i]]);
                maxX = Math.Max(maxX, cx[ids[i]]);
                minZ = Math.Min(minZ, cz[ids[i]]);
                maxZ = Math.Max(maxZ, cz[ids[i]]);
            }
            float[] keys = maxX - minX >= maxZ - minZ ? cx : cz;
            int middle = from + (to - from) / 2;
            int lo = from, hi = to - 1;
            while (lo < hi)
            {
                int pivot = ids[lo + (hi - lo) / 2];
                int i = lo, j = hi;
                while (i <= j)
                {
                    while (keys[ids[i]] < keys[pivot] || (keys[ids[i]] == keys[pivot] && ids[i] < pivot))
                        i++;
                    while (keys[pivot] < keys[ids[j]] || (keys[pivot] == keys[ids[j]] && pivot < ids[j]))
                        j--;
                    if (i <= j)
                    {
                        int t = ids[i];
                        ids[i++] = ids[j];
                        ids[j--] = t;
                    }
                }
                if (middle <= j)
                    hi = j;
                else if (middle >= i)
                    lo = i;
                else
                    break;
            }
            int at = preorder.Count;
            preorder.Add(null);
            Rect first = SelectionSplit(leaves, cx, cz, ids, from, middle, preorder);
            Rect merged = NodeBoxTree.MergeRects(first, SelectionSplit(leaves, cx, cz, ids, middle, to, preorder));
            preorder[at] = "-1 " + RectBits(merged);
            return merged;
        }

        static string RectBits(Rect r)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(r.x), 0) + " " +
                   BitConverter.ToInt32(BitConverter.GetBytes(r.y), 0) + " " +
                   BitConverter.ToInt32(BitConverter.GetBytes(r.width), 0) + " " +
                   BitConverter.ToInt32(BitConverter.GetBytes(r.height), 0);
        }

        // A leaf whose node is not the graph's node of its order shows as such.
        static void Preorder(NodeBoxTreeEntry entry, PathNode[] nodes, List<string> preorder)
        {
            string order = !entry.IsLeaf                    ? "-1"
                           : entry.node == nodes[entry.order] ? entry.order.ToString()
                                                              : "another node";
            preorder.Add(order + " " + RectBits(entry.rect));
            if (entry.IsLeaf)
                return;
            Preorder(entry.child1, nodes, preorder);
            Preorder(entry.child2, nodes, preorder);
        }

        // The build's splits from its sorted axes against the selection it replaced, entry by
        // entry, on floors in mesh order (rows of equal centres), with holes, and triangle soups
        // with stacked and touching triangles, one of them about the origin (centres of either
        // sign); the root's rectangle merged in node order.
        [Test]
        public void TheBuiltBoxTreeIsTheTreeOfMedianSelection()
        {
            MeshGraphType[] graphs = { Floor(10, kHoles), Floor(31, new int[0]), Floor(2, new int[0]),
                                       Soup(1, 3), Soup(300, 7), Soup(1201, 8), Soup(700, 9, 10.25f) };
            foreach (MeshGraphType graph in graphs)
            {
                int n = graph.nodeArray.Length;
                NodeBoxTreeEntry[] leaves = new NodeBoxTreeEntry[n];
                float[] cx = new float[n], cz = new float[n];
                int[] ids = new int[n];
                for (int i = 0; i < n; i++)
                {
                    leaves[i] = new NodeBoxTreeEntry(graph.boxTree, (MeshGraphNode)graph.nodeArray[i]);
                    leaves[i].order = i;
                    cx[i] = leaves[i].rect.x + leaves[i].rect.width * 0.5f;
                    cz[i] = leaves[i].rect.y + leaves[i].rect.height * 0.5f;
                    ids[i] = i;
                }
                List<string> expected = new List<string>();
                SelectionSplit(leaves, cx, cz, ids, 0, n, expected);
                Rect whole = leaves[0].rect;
                for (int i = 1; i < n; i++)
                    whole = NodeBoxTree.MergeRects(whole, leaves[i].rect);
                expected[0] = (n == 1 ? "0 " : "-1 ") + RectBits(whole);
                List<string> got = new List<string>();
                Preorder(graph.boxTree.root, graph.nodeArray, got);
                CollectionAssert.AreEqual(expected, got, n + " nodes");
            }
        }

        // Every entry of the tree in preorder as Preorder gives it, with what else an entry holds
        // that a query may read: a leaf's children and an inner entry's node and order.
        static List<string> WholeEntries(NodeBoxTree tree, PathNode[] nodes)
        {
            List<string> got = new List<string>();
            Preorder(tree.root, nodes, got);
            Stack<NodeBoxTreeEntry> open = new Stack<NodeBoxTreeEntry>();
            open.Push(tree.root);
            while (open.Count > 0)
            {
                NodeBoxTreeEntry e = open.Pop();
                if (e.IsLeaf)
                {
                    got.Add("leaf children " + (e.child1 == null) + " " + (e.child2 == null));
                    continue;
                }
                got.Add("inner order " + e.order);
                open.Push(e.child2);
                open.Push(e.child1);
            }
            return got;
        }

        // A rebuild fills the entries of the graph's old tree: whatever that tree was (built at
        // once over as many, fewer or more nodes, or grown by inserting and so much deeper), the
        // new tree is the tree a build with no old entries makes, entry for entry, and the old
        // tree is left empty; while a path processor runs the old tree is kept as it was.
        [Test]
        public void ARebuildOverTheOldTreesEntriesMakesTheTreeANewBuildMakes()
        {
            MeshGraphType[] olds = { Soup(300, 7), Soup(300, 7), Soup(40, 8), Soup(1200, 9), Floor(10, kHoles) };
            MeshGraphType[] news = { Soup(300, 7), Soup(300, 11), Soup(300, 11), Soup(300, 11), Floor(10, kHoles) };
            bool was = PathFinder.processorRunning;
            for (int c = 0; c < olds.Length; c++)
            {
                MeshGraphType target = news[c];
                NodeBoxTree old = new NodeBoxTree(olds[c]);
                if (c == 4)
                    foreach (PathNode node in olds[c].nodeArray)
                        old.Insert((MeshGraphNode)node);
                else
                    old.Build(olds[c].nodeArray);
                old.graph = target; // as the graph's own tree of its last nodes
                NodeBoxTree fresh = new NodeBoxTree(target);
                fresh.Build(target.nodeArray);
                List<string> want = WholeEntries(fresh, target.nodeArray);

                target.boxTree = old;
                // No processor walks these graphs (one may run for the scene's own graphs).
                PathFinder.processorRunning = false;
                try
                {
                    MeshGraphType.RebuildBoxTree(target);
                }
                finally
                {
                    PathFinder.processorRunning = was;
                }
                Assert.AreNotSame(old, target.boxTree, "case " + c);
                CollectionAssert.AreEqual(want, WholeEntries(target.boxTree, target.nodeArray), "case " + c);
                Assert.IsNull(old.root, "case " + c + ": the old tree");
            }
            MeshGraphType graph = Soup(300, 7);
            NodeBoxTree kept = graph.boxTree;
            List<string> before = WholeEntries(kept, graph.nodeArray);
            PathFinder.processorRunning = true;
            try
            {
                MeshGraphType.RebuildBoxTree(graph);
            }
            finally
            {
                PathFinder.processorRunning = was;
            }
            CollectionAssert.AreEqual(before, WholeEntries(kept, graph.nodeArray), "the tree a search may walk");
            CollectionAssert.AreEqual(before, WholeEntries(graph.boxTree, graph.nodeArray));
            // A build that fails on its nodes leaves the tree it was to replace whole.
            PathNode[] mixed = new PathNode[graph.nodeArray.Length + 1];
            Array.Copy(graph.nodeArray, mixed, graph.nodeArray.Length);
            mixed[mixed.Length - 1] = new GridGraphNode();
            Assert.Throws<InvalidCastException>(() => new NodeBoxTree(graph).Build(mixed, kept));
            CollectionAssert.AreEqual(before, WholeEntries(kept, graph.nodeArray), "after a failed build");
        }

        // The tree built at once against the tree grown by inserting the nodes in order, as the
        // graphs were built before: over floors in mesh order and triangle soups with stacked and
        // touching triangles, every circle and containment query and every nearest-node search
        // (points inside, on corners and edges, beside and far off, with and without a filter)
        // finds the same nodes, and the root's rectangle, from which the search's radius comes, is
        // the same bit for bit. The built tree holds each node once and is about log2 n deep.
        [Test]
        public void TheBuiltBoxTreeAnswersEveryQueryAsTheInsertedTree()
        {
            MeshGraphType[] graphs = { Floor(10, kHoles), Floor(30, new int[0]), Soup(300, 7), Soup(1200, 8) };
            AcceptBelow low = new AcceptBelow();
            low.height = 300;
            int compared = 0;
            foreach (MeshGraphType graph in graphs)
            {
                NodeBoxTree built = graph.boxTree;
                NodeBoxTree inserted = new NodeBoxTree(graph);
                foreach (PathNode node in graph.nodeArray)
                    inserted.Insert((MeshGraphNode)node);
                Assert.AreEqual(inserted.root.rect, built.root.rect, "the root's rectangle");

                int n = graph.nodeArray.Length;
                List<MeshGraphNode> leaves = new List<MeshGraphNode>();
                CollectLeaves(built.root, leaves);
                Assert.AreEqual(n, leaves.Count);
                Assert.AreEqual(n, new HashSet<MeshGraphNode>(leaves).Count, "each node in one leaf");
                Assert.LessOrEqual(TreeDepth(built.root), (int)Math.Ceiling(Math.Log(n, 2)) + 1);

                Rect area = built.root.rect;
                float r0 = (area.width + area.height) * 0.5f * 0.019999999552965164f;
                System.Random random = new System.Random(n);
                List<Vector3> points = new List<Vector3>();
                for (int i = 0; i < 300; i++)
                    points.Add(V(area.x - area.width * 0.2f + (float)random.NextDouble() * area.width * 1.4f,
                                 (float)random.NextDouble() * 6f,
                                 area.y - area.height * 0.2f + (float)random.NextDouble() * area.height * 1.4f));
                for (int i = 0; i < 200; i++)
                {
                    Vector3 a = graph.vertexPositions[random.Next(graph.vertexPositions.Length)];
                    Vector3 b = graph.vertexPositions[random.Next(graph.vertexPositions.Length)];
                    points.Add(a);
                    points.Add((a + b) * 0.5f);
                }
                foreach (Vector3 p in points)
                {
                    foreach (float radius in new[] { r0, 4f * r0, 25f * r0 })
                        foreach (NodeFilter filter in new NodeFilter[] { null, low })
                        {
                            NearestNodeResult x = inserted.QueryClosest(p, radius, filter),
                                              y = built.QueryClosest(p, radius, filter);
                            Assert.AreSame(x.node, y.node, "closest to " + p + " within " + radius);
                            Assert.AreSame(x.acceptedNode, y.acceptedNode, "accepted closest to " + p);
                            PathNode every, everyAccepted;
                            EveryLeafClosest(graph, p, radius, filter, out every, out everyAccepted);
                            Assert.AreSame(every, y.node, "every leaf: closest to " + p + " within " + radius);
                            Assert.AreSame(everyAccepted, y.acceptedNode, "every leaf: accepted closest to " + p);
                            compared++;
                        }
                    foreach (NodeFilter filter in new NodeFilter[] { null, low })
                    {
                        NearestNodeResult x = inserted.QueryInside(p, filter), y = built.QueryInside(p, filter);
                        Assert.AreSame(x.node, y.node, "holding " + p);
                        Assert.AreSame(x.acceptedNode, y.acceptedNode, "accepted holding " + p);
                        graph.boxTree = inserted;
                        NearestNodeResult before = graph.NearestNode(p, filter, null);
                        graph.boxTree = built;
                        NearestNodeResult after = graph.NearestNode(p, filter, null);
                        Assert.AreSame(before.node, after.node, "nearest to " + p);
                        Assert.AreSame(before.acceptedNode, after.acceptedNode, "accepted nearest to " + p);
                        Assert.AreEqual(before.nearestPoint, after.nearestPoint);
                        Assert.AreEqual(before.acceptedPoint, after.acceptedPoint);
                    }
                }
            }
            Assert.Greater(compared, 10000);
        }

        // The tree's circle query as a walk over every node in node order, none skipped: a node
        // counts when its triangle holds p or an edge passes nearer than the radius, the nearest
        // point of its triangle decides, and of equally near ones the first.
        static void EveryLeafClosest(MeshGraphType graph, Vector3 p, float radius, NodeFilter filter,
                                     out PathNode nearest, out PathNode accepted)
        {
            nearest = accepted = null;
            float best = 0f, bestAccepted = 0f;
            foreach (PathNode n in graph.nodeArray)
            {
                MeshGraphNode node = (MeshGraphNode)n;
                Int3[] v = graph.vertices;
                Vector3 a = Int3.ToVector3(v[node.Vertex0]), b = Int3.ToVector3(v[node.Vertex1]),
                        c = Int3.ToVector3(v[node.Vertex2]);
                a.y = b.y = c.y = p.y;
                float r2 = radius * radius;
                bool reached = MeshGraphType.ContainsPoint(node, p, v) ||
                               PathGeometry.SegmentDistanceSqr(a, b, p) < r2 ||
                               PathGeometry.SegmentDistanceSqr(b, c, p) < r2 ||
                               PathGeometry.SegmentDistanceSqr(c, a, p) < r2;
                if (!reached)
                    continue;
                float d = (MeshGraphType.ClosestPointOnNode(node, v, p) - p).sqrMagnitude;
                if (nearest == null || d < best)
                {
                    nearest = node;
                    best = d;
                }
                if ((filter == null || filter.Accepts(node)) && (accepted == null || d < bestAccepted))
                {
                    accepted = node;
                    bestAccepted = d;
                }
            }
        }

        // A floor of n x n unit quads over x, z 0 - n with the listed quads left out.
        static MeshGraphType Floor(int n, ICollection<int> holes)
        {
            List<Vector3> vertices = new List<Vector3>();
            List<int> triangles = new List<int>();
            for (int z = 0; z < n; z++)
                for (int x = 0; x < n; x++)
                {
                    if (holes.Contains(z * n + x))
                        continue;
                    int at = vertices.Count;
                    vertices.Add(V(x, 0, z));
                    vertices.Add(V(x, 0, z + 1));
                    vertices.Add(V(x + 1, 0, z + 1));
                    vertices.Add(V(x + 1, 0, z));
                    triangles.AddRange(new[] { at, at + 1, at + 2, at, at + 2, at + 3 });
                }
            return Build(vertices.ToArray(), triangles.ToArray());
        }

        static readonly int[] kHoles = { 12, 13, 14, 22, 34, 45, 46, 47, 48, 67, 68, 77 };

        [Test]
        public void NearestNodesMatchABruteForcePassOnAndNearTheFloorAndFarPointsFindNone()
        {
            MeshGraphType graph = Floor(10, kHoles);
            Rect area = graph.boxTree.root.rect;
            float r0 = (area.width + area.height) * 0.5f * 0.019999999552965164f;
            System.Random random = new System.Random(101);
            int found = 0, none = 0;
            for (int q = 0; q < 400; q++)
            {
                float reach = q < 200 ? 0f : 80f * r0;
                Vector3 p = V((float)(random.NextDouble() * (10 + 2 * reach) - reach), 0f,
                              (float)(random.NextDouble() * (10 + 2 * reach) - reach));
                float best = float.PositiveInfinity;
                foreach (PathNode node in graph.nodeArray)
                    best = Mathf.Min(
                        best,
                        (MeshGraphType.ClosestPointOnNode((MeshGraphNode)node, graph.vertices, p) - p).sqrMagnitude);
                best = Mathf.Sqrt(best);
                NearestNodeResult r = graph.NearestNode(p, null, null);
                if (Mathf.Abs(best - 64f * r0) < 1e-3f)
                    continue;
                if (best > 64f * r0)
                {
                    Assert.IsNull(r.node, "beyond 64 r0: " + p);
                    none++;
                    continue;
                }
                Assert.IsNotNull(r.node, "point " + p);
                Assert.AreEqual(best, (r.nearestPoint - p).magnitude, 1e-4f, "point " + p);
                Assert.AreEqual(r.nearestPoint,
                                MeshGraphType.ClosestPointOnNode((MeshGraphNode)r.node, graph.vertices, p),
                                "refined on its triangle, also when a retry found it");
                Assert.AreEqual(0, r.code);
                found++;
            }
            Assert.Greater(found, 200);
            Assert.Greater(none, 20);

            // The last search's radius is 64 r0: a point just within it is found, one just beyond
            // it is not (the floor's corner triangle is nearest to both).
            Vector3 away = new Vector3(-1f, 0f, -1f).normalized;
            Assert.IsNotNull(graph.NearestNode(away * (63.5f * r0), null, null).node);
            Assert.IsNull(graph.NearestNode(away * (64.5f * r0), null, null).node);
            Assert.IsNotNull(graph.NearestNode(away * (0.9f * r0), null, null).node, "the first radius");

            // The exhaustive pass: inside strictly by the integer test, else the nearest centre.
            NearestNodeResult inside = graph.NearestSuitableNode(V(0.8f, 0f, 0.3f), null, null);
            Assert.AreEqual(1, inside.code);
            Assert.IsTrue(graph.ContainsPoint((MeshGraphNode)inside.node, V(0.8f, 0f, 0.3f)));
            NearestNodeResult onEdge = graph.NearestSuitableNode(V(0.5f, 0f, 0.5f), null, null);
            Assert.AreEqual(8, onEdge.code, "a point on a shared edge is inside neither");
            Assert.IsTrue(
                MeshGraphType.ContainsPoint((MeshGraphNode)graph.nodeArray[0], V(0.5f, 0f, 0.5f), graph.vertices),
                "but the inclusive test holds it");
            Assert.IsFalse(graph.ContainsPoint((MeshGraphNode)graph.nodeArray[0], V(0.5f, 0f, 0.5f)));
            NearestNodeResult far = graph.NearestSuitableNode(V(-5f, 0f, -5f), new RejectAll(), null);
            Assert.AreEqual(8, far.code);
            Assert.IsNotNull(far.node);
            Assert.IsNull(far.acceptedNode);
            Assert.AreEqual(Vector3.zero, far.acceptedPoint);
            Assert.AreEqual(V(0, 0, 0), far.nearestPoint, "the nearest point of the corner triangle");
            NearestNodeResult treeRejects = graph.NearestNode(V(3.3f, 0f, 3.6f), new RejectAll(), null);
            Assert.IsNotNull(treeRejects.node);
            Assert.IsNull(treeRejects.acceptedNode);
        }

        [Test]
        public void RegionUpdatesReachTheTrianglesTheBoxMeets()
        {
            MeshGraphType graph = Floor(4, new int[0]);
            GraphUpdateRequest block = new GraphUpdateRequest(new Bounds(V(1.5f, 0f, 1.5f), V(0.4f, 1f, 0.4f)));
            block.changeWalkability = true;
            graph.ApplyRegionUpdate(block);
            List<int> blocked = new List<int>();
            for (int i = 0; i < graph.nodeArray.Length; i++)
                if (!graph.nodeArray[i].walkable)
                    blocked.Add(i);
            CollectionAssert.AreEqual(new[] { 10, 11 }, blocked,
                                      "the two triangles of quad (1, 1), which hold the box");
            GraphUpdateRequest wide = new GraphUpdateRequest(new Bounds(V(2f, 0f, 0.5f), V(0.2f, 1f, 0.2f)));
            wide.penaltyDelta = 30;
            graph.ApplyRegionUpdate(wide);
            int touched = 0;
            foreach (PathNode node in graph.nodeArray)
                touched += node.penalty == 30 ? 1 : 0;
            Assert.AreEqual(2, touched, "a box over the edge between two quads: the triangle of each it overlaps");
            Assert.AreEqual(30, graph.nodeArray[3].penalty, "quad (1, 0), lower right half");
            Assert.AreEqual(30, graph.nodeArray[4].penalty, "quad (2, 0), upper left half");
            GraphUpdateRequest inner = new GraphUpdateRequest(new Bounds(V(3.3f, 0f, 3.4f), V(0.05f, 1f, 0.05f)));
            inner.penaltyDelta = 5;
            graph.ApplyRegionUpdate(inner);
            Assert.AreEqual(5, graph.nodeArray[30].penalty, "a box inside one triangle");
        }

        public const string kDijkstra = @"
import sys
import networkx as nx
lines = sys.stdin.read().split('\n')
n = int(lines[0])
g = nx.DiGraph()
for i in range(1, n + 1):
    parts = lines[i].split()
    for k in range(0, len(parts), 2):
        g.add_edge(i - 1, int(parts[k]), weight=int(parts[k + 1]))
for line in lines[n + 1:]:
    if line.strip():
        s, t = map(int, line.split())
        try:
            print(nx.dijkstra_path_length(g, s, t) if s != t else 0)
        except (nx.NetworkXNoPath, nx.NodeNotFound):
            print(-1)
";

        // Seeded pairs of nodes queued as paths on the active path finder: each costs networkx's
        // shortest path over the exported links. Returns how many pairs are joined.
        static int AssertPathsCostShortest(PathNode[] nodes, int count, int seed)
        {
            StringBuilder input = new StringBuilder();
            input.Append(nodes.Length).Append('\n');
            foreach (PathNode node in nodes)
            {
                for (int i = 0; i < node.links.Length; i++)
                    input.Append(Array.IndexOf(nodes, node.links[i])).Append(' ').Append(node.linkCosts[i]).Append(' ');
                input.Append('\n');
            }
            System.Random random = new System.Random(seed);
            List<int[]> pairs = new List<int[]>();
            for (int q = 0; q < count; q++)
            {
                int[] pair = { random.Next(nodes.Length), random.Next(nodes.Length) };
                pairs.Add(pair);
                input.Append(pair[0]).Append(' ').Append(pair[1]).Append('\n');
            }
            string[] expected = PythonOracle.Run(kDijkstra, input.ToString());
            Dictionary<Path, int> costs = new Dictionary<Path, int>();
            List<Path> paths = new List<Path>();
            foreach (int[] pair in pairs)
            {
                Path p = new Path(Int3.ToVector3(nodes[pair[0]].position), Int3.ToVector3(nodes[pair[1]].position),
                                  done => costs[done] = done.failed ? -1 : done.endNode.g);
                PathFinder.QueuePath(p);
                paths.Add(p);
            }
            for (int frame = 0; frame < 2000 && !paths.TrueForAll(p => p.delivered); frame++)
                EngineHost.StepFrames(1);
            int reached = 0;
            for (int i = 0; i < paths.Count; i++)
            {
                Assert.IsTrue(paths[i].delivered, "pair " + i);
                int want = int.Parse(expected[i], CultureInfo.InvariantCulture);
                Assert.AreEqual(want, costs[paths[i]], "pair " + i + ": " + paths[i].errorText);
                reached += want > 0 ? 1 : 0;
            }
            return reached;
        }

        [Test]
        public void PathsOverAFloorWithHolesCostNetworkxsShortestPaths()
        {
            GameObject holder = new GameObject("Mesh Path Finder");
            holder.active = false;
            PathFinder finder = holder.AddComponent<PathFinder>();
            finder.graphStore = new PathGraphStore();
            finder.logDetail = PathLogDetail.ErrorsOnly;
            finder.scanAtStart = false;
            finder.heuristicKind = (int)HeuristicKind.None;
            holder.active = true;
            try
            {
                MeshGraphType graph = (MeshGraphType)finder.graphStore.AddGraphOfType(typeof(MeshGraphType));
                graph.SourceMesh = Floor(10, kHoles).SourceMesh;
                finder.smallAreaLimit = 0;
                finder.ScanAllGraphs();
                Assert.Greater(AssertPathsCostShortest(graph.nodeArray, 60, 1101), 40);
            }
            finally
            {
                KorvaEngine.Object.Destroy(holder);
                EngineHost.StepFrames(1);
            }
        }

        // The level's floor mesh, written by korva-mkdata: 200 seeded paths over the probe's
        // mesh graph cost networkx's shortest paths. (Named to run before the tests that start
        // and stop path finders of their own.)
        [Test]
        public void ALevelsFloorMeshCarriesPathsThatCostNetworkxsShortestPaths()
        {
            if (!EngineHost.hasBundle)
                Assert.Ignore("the floor mesh is the bundle's");
            EngineHost.StepFrames(2);
            MeshGraphType graph = MeshFloorProbe.graph;
            Assert.IsNotNull(graph, "the probe made its graph");
            PathFinder finder = GameObject.Find("Path Finder").GetComponent<PathFinder>();
            Assert.AreSame(finder, PathFinder.current);
            finder.heuristicKind = (int)HeuristicKind.None;
            PathNode[] nodes = graph.nodeArray;
            Assert.AreEqual(200, nodes.Length, "the 10 x 10 plane");
            AssertSymmetricLinks(graph);
            AssertPathsCostShortest(nodes, 200, 200);
        }
    }
}
