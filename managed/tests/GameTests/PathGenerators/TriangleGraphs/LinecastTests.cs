// The line test over triangles: the cases of a two-quad strip (same triangle, leaving through a
// boundary edge, ending on a shared edge, an unwalkable neighbour, start at the end, a wrong
// hint, an unwalkable start, thick mode at a corner, a step back into the triangle just left),
// the walk drawn in the editor and not in the player, the 200-step limit with its diagnostics,
// and 1,000 seeded lines over a floor with holes whose answers and hit points shapely gives.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;
using static TriangleGraphTests.TriangleScene;

namespace TriangleGraphTests
{
    [TestFixture]
    public class LinecastTests
    {
        // The walk is drawn in the editor only: these tests run as the editor's play mode.
        [SetUp]
        public void AsEditor()
        {
            EngineHost.SetEditor(true, true);
        }

        [TearDown]
        public void AsPlayer()
        {
            EngineHost.SetEditor(false, true);
        }

        static void AssertNear(Vector3 want, Vector3 got, float tolerance, string what)
        {
            Assert.LessOrEqual((want - got).magnitude, tolerance, what + ": want " + want + ", got " + got);
        }

        // Start, end, the node made unwalkable (-1: none), blocked, the hit point (NaN x: not
        // checked), the node the walk ends on, the blocking edge's ends (NaN: none).
        public static readonly object[] kStripCases = {
            new object[] { "same triangle", 0.2f, 0.6f, 0.3f, 0.8f, -1, false, float.NaN, 0f, 0, float.NaN, 0f, 0f,
                           0f },
            new object[] { "boundary exit", 0.2f, 0.5f, 0.2f, -1f, -1, true, 0.2f, 0f, 1, 0f, 0f, 1f, 0f },
            new object[] { "ends on the shared edge", 0.2f, 0.6f, 0.5f, 0.5f, -1, false, float.NaN, 0f, 0, float.NaN,
                           0f, 0f, 0f },
            new object[] { "unwalkable neighbour", 0.2f, 0.5f, 0.6f, 0.3f, 1, true, 0.4f, 0.4f, 0, 0f, 0f, 1f, 1f },
            new object[] { "along the strip", 0.2f, 0.8f, 1.8f, 0.3f, -1, false, float.NaN, 0f, 3, float.NaN, 0f, 0f,
                           0f },
            new object[] { "out through the far end", 0.2f, 0.8f, 2.5f, 0.3f, -1, true, 2f, 0.4087f, 3, 2f, 0f, 2f,
                           1f },
        };

        [TestCaseSource("kStripCases")]
        public void StripCases(string name, float sx, float sz, float ex, float ez, int unwalkable, bool blocked,
                               float px, float pz, int endNode, float e0x, float e0z, float e1x, float e1z)
        {
            MeshGraphType graph = Strip();
            if (unwalkable >= 0)
                graph.nodeArray[unwalkable].walkable = false;
            Vector3 start = V(sx, sz), end = V(ex, ez);
            MeshGraphNode hint = NodeAt(graph, start);
            EngineHost.ClearDebugLines();
            GraphHitInfo hit;
            Assert.AreEqual(blocked, graph.TestLine(start, end, hint, out hit), name);
            Assert.AreSame(graph.nodeArray[endNode], hit.node, name + ": node");
            AssertNear(start, hit.origin, 1e-5f, name + ": origin");
            if (!float.IsNaN(px))
                AssertNear(V(px, pz), hit.point, 0.006f, name + ": point");
            if (!float.IsNaN(e0x))
            {
                Vector3 a = V(e0x, e0z), b = V(e1x, e1z);
                Vector3 from = hit.edgePoint, to = hit.edgePoint + hit.edgeVector;
                Assert.IsTrue(((from - a).magnitude < 1e-5f && (to - b).magnitude < 1e-5f) ||
                              ((from - b).magnitude < 1e-5f && (to - a).magnitude < 1e-5f),
                              name + ": edge " + from + " - " + to);
            }
            // Only the line below and the clear line: no step beyond the containment test.
            if (name == "same triangle")
                Assert.AreEqual(2, EngineHost.DebugLineCount());
            Assert.AreEqual(blocked, graph.TestLine(start, end), name + ": from the nearest node");
        }

        [Test]
        public void EarlyAnswersTouchOnlyTheirFields()
        {
            MeshGraphType graph = Strip();
            GraphHitInfo hit;
            EngineHost.ClearDebugLines();
            Assert.IsFalse(graph.TestLine(V(0.2f, 0.6f), V(0.2f, 0.6f), Node(graph, 2), out hit), "start at the end");
            Assert.AreSame(Node(graph, 2), hit.node);
            Assert.AreEqual(0, EngineHost.DebugLineCount(), "no walk");

            using (LogCapture log = new LogCapture())
            {
                Assert.IsTrue(graph.TestLine(V(0.2f, 0.6f), V(0.3f, 0.8f), new PathNode(), out hit), "not a triangle");
                Assert.IsTrue(graph.TestLine(V(0.2f, 0.6f), V(0.3f, 0.8f), null, out hit), "no hint");
                Assert.AreEqual(new[] { GameLiterals.LinecastHintNotTriangle, GameLiterals.LinecastHintNotTriangle },
                                log.messages.ToArray());
                Assert.AreEqual(2, log.CountOf(LogType.Error));
            }
            Assert.IsNull(hit.node);

            Node(graph, 0).walkable = false;
            Assert.IsTrue(graph.TestLine(V(0.2f, 0.6f), V(0.3f, 0.8f), Node(graph, 0), out hit), "unwalkable start");
            AssertNear(V(0.2f, 0.6f), hit.point, 1e-5f, "point");
            AssertNear(V(0.2f, 0.6f), hit.edgePoint, 1e-5f, "edge point");
            Assert.IsNull(hit.node);

            // A start outside the hint's triangle is moved onto it first.
            Node(graph, 0).walkable = true;
            Assert.IsFalse(graph.TestLine(V(-0.5f, 0.5f), V(0.1f, 0.9f), Node(graph, 0), out hit));
            AssertNear(V(0f, 0.5f), hit.origin, 1e-5f, "origin on the triangle");
        }

        [Test]
        public void ThePlayerDrawsNoWalk()
        {
            MeshGraphType graph = Strip();
            EngineHost.SetEditor(false, true);
            EngineHost.ClearDebugLines();
            GraphHitInfo hit;
            Assert.IsTrue(graph.TestLine(V(0.2f, 0.8f), V(2.5f, 0.3f), Node(graph, 0), out hit));
            Assert.AreEqual(0, EngineHost.DebugLineCount());
        }

        [Test]
        public void ThickLinesStopAtTheCornerTheyPassTooClosely()
        {
            MeshGraphType graph = Strip();
            GraphHitInfo hit;
            Vector3 start = V(0.05f, 0.3f), end = V(0.3f, 0.05f);
            EngineHost.ClearDebugLines();
            Assert.IsTrue(MeshGraphType.LinecastOnMesh(graph, start, end, NodeAt(graph, start), true, 0.3f, out hit));
            AssertNear(V(0f, 0f), hit.point, 1e-5f, "the corner");
            Vector3 from, to;
            Color color;
            float duration;
            bool depth;
            EngineHost.DebugLine(0, out from, out to, out color, out duration, out depth);
            EngineHost.DebugLine(1, out from, out to, out color, out duration, out depth);
            Assert.AreEqual(Color.black, color, "two side lines in thick mode");
            // Far enough from both corners, and a thickness of 0 is the normal mode.
            Assert.IsFalse(MeshGraphType.LinecastOnMesh(graph, start, end, NodeAt(graph, start), true, 0.1f, out hit));
            Assert.IsFalse(MeshGraphType.LinecastOnMesh(graph, start, end, NodeAt(graph, start), true, 0f, out hit));
        }

        // A walk whose next triangle is the one it just left stops clear. It happens where the
        // crossing point, rounded to the integer grid, lands back behind a nearly grazed edge:
        // this line of the seeded floor steps from a triangle's centre into its neighbour and back.
        [Test]
        public void AStepBackIntoTheTriangleJustLeftEndsClear()
        {
            MeshGraphType graph = JitteredFloor(24, 1330);
            Vector3 start = V(14.62f, 22.67f), end = V(11.46f, 23.77f);
            MeshGraphNode hint = (MeshGraphNode)graph.NearestNode(start, NodeFilter.AcceptAll, null).node;
            Assert.AreEqual(Int3.FromVector3(start), hint.position, "from the centre of a triangle");
            GraphHitInfo hit;
            Assert.IsFalse(graph.TestLine(start, end, hint, out hit));
            Assert.AreNotSame(hint, hit.node);
            Assert.Contains(hit.node, hint.links, "one step across");
            Assert.IsFalse(MeshGraphType.ContainsPoint((MeshGraphNode)hit.node, end, graph.vertices),
                           "the end is further on");
        }

        [Test]
        public void WalksPastTwoHundredStepsGiveUpWithDiagnostics()
        {
            const int quads = 110;
            List<Vector3> v = new List<Vector3>();
            List<int> t = new List<int>();
            for (int i = 0; i <= quads; i++)
            {
                v.Add(V(i, 0));
                v.Add(V(i, 1));
            }
            for (int i = 0; i < quads; i++)
                t.AddRange(new[] { 2 * i, 2 * i + 1, 2 * i + 3, 2 * i, 2 * i + 3, 2 * i + 2 });
            MeshGraphType graph = Build(v.ToArray(), t.ToArray());
            Vector3 start = V(0.1f, 0.5f), end = V(quads - 0.1f, 0.5f);
            EngineHost.ClearDebugLines();
            GraphHitInfo hit;
            using (LogCapture log = new LogCapture())
            {
                Assert.IsTrue(graph.TestLine(start, end, NodeAt(graph, start), out hit));
                Assert.AreEqual(1, log.CountOf(LogType.Error));
                Assert.AreEqual(GameLiterals.LinecastTooManySteps, log.messages[log.messages.Count - 1]);
                List<string> steps =
                    log.messages.FindAll(m => m.StartsWith(GameLiterals.LinecastStepStart, StringComparison.Ordinal));
                Assert.AreEqual(2, steps.Count);
                StringAssert.StartsWith(GameLiterals.LinecastStepStart + "70" + GameLiterals.LinecastStepAt, steps[0]);
                StringAssert.StartsWith(GameLiterals.LinecastStepStart + "71" + GameLiterals.LinecastStepAt, steps[1]);
                StringAssert.Contains(GameLiterals.LinecastStepSides, steps[0]);
            }
            int cyan = 0;
            for (int i = 0; i < EngineHost.DebugLineCount(); i++)
            {
                Vector3 from, to;
                Color color;
                float duration;
                bool depth;
                EngineHost.DebugLine(i, out from, out to, out color, out duration, out depth);
                if (color.Equals(Color.cyan))
                {
                    cyan++;
                    Assert.AreEqual(100f, (to - from).magnitude, 1e-3f);
                }
            }
            Assert.AreEqual(2, cyan);
            // Two hundred steps are enough for a line of 99 quads.
            Assert.IsFalse(graph.TestLine(start, V(99.5f, 0.5f), NodeAt(graph, start), out hit));
        }

        // --- Against the first form of the walk ---

        // The debug lines drawn since the last clearing, as text.
        static List<string> DrawnLines()
        {
            List<string> lines = new List<string>();
            for (int i = 0; i < EngineHost.DebugLineCount(); i++)
            {
                Vector3 from, to;
                Color color;
                float duration;
                bool depth;
                EngineHost.DebugLine(i, out from, out to, out color, out duration, out depth);
                lines.Add(Text3(from) + " " + Text3(to) + " " + color);
            }
            return lines;
        }

        delegate bool Linecaster(out GraphHitInfo hit);

        static string Text3(Vector3 p) { return F(p.x) + " " + F(p.y) + " " + F(p.z); }

        // What one walk answers: the result, every field of the hit, the messages and the lines
        // drawn.
        static string Walk(PathNode[] nodes, Linecaster walk)
        {
            EngineHost.ClearDebugLines();
            GraphHitInfo hit;
            StringBuilder text = new StringBuilder();
            using (LogCapture log = new LogCapture())
            {
                text.Append(walk(out hit)).Append('\n');
                foreach (string message in log.messages)
                    text.Append(message).Append('\n');
            }
            text.Append(Array.IndexOf(nodes, hit.node)).Append(' ').Append(hit.flag).Append('\n');
            foreach (Vector3 p in new[] { hit.origin, hit.point, hit.edgePoint, hit.edgeVector })
                text.Append(Text3(p)).Append('\n');
            foreach (string line in DrawnLines())
                text.Append(line).Append('\n');
            return text.ToString();
        }

        // Seeded floors (flat and hilly, at the origin and far from it, with holes and unwalkable
        // triangles) and lines from inside their triangles, from corners and from wrong hints, short
        // and long, thin and thick: the walk answers as its first form in every field of the hit,
        // and logs and draws the same. Two more: cells of 250 units, whose corners lie beyond the
        // reach of the walk's quick side test, and a plain lattice walked from its corners at
        // multiples of 45 degrees, where corners lie equally far along the walk.
        [TestCase(1, 0f, 0f, 1f, false)]
        [TestCase(2, 0.4f, 0f, 1f, false)]
        [TestCase(3, 0f, 3000f, 1f, false)]
        [TestCase(4, 1.5f, -2500f, 1f, false)]
        [TestCase(5, 0.4f, 0f, 250f, false)]
        [TestCase(6, 0f, 0f, 1f, true)]
        public void SeededWalksAnswerAsTheFirstForm(int seed, float hills, float away, float scale, bool lattice)
        {
            System.Random random = new System.Random(seed);
            MeshGraphType graph = JitteredFloor(24, 1330 + seed, !lattice);
            if (hills != 0f || away != 0f || scale != 1f)
            {
                Vector3[] v = graph.SourceMesh.vertices;
                for (int i = 0; i < v.Length; i++)
                    v[i] = new Vector3(v[i].x * scale + away, (float)random.NextDouble() * hills,
                                       v[i].z * scale - away * 0.5f);
                bool[] walkable = Array.ConvertAll(graph.nodeArray, n => n.walkable);
                graph = Build(v, graph.SourceMesh.triangles);
                for (int i = 0; i < walkable.Length; i++)
                    graph.nodeArray[i].walkable = walkable[i];
            }
            PathNode[] nodes = graph.nodeArray;
            int blocked = 0;
            const int count = 1500;
            for (int s = 0; s < count; s++)
            {
                MeshGraphNode node = (MeshGraphNode)nodes[random.Next(nodes.Length)];
                Vector3 a = Corner(graph, node, 0), b = Corner(graph, node, 1), c = Corner(graph, node, 2);
                float u = (float)random.NextDouble(), w = (float)random.NextDouble();
                if (u + w > 1f)
                {
                    u = 1f - u;
                    w = 1f - w;
                }
                Vector3 start = s % 7 == 0 || lattice ? a : a + (b - a) * u + (c - a) * w;
                double angle = lattice ? random.Next(8) * Math.PI / 4 : random.NextDouble() * 2 * Math.PI;
                float length = (s % 5 == 0 ? 10f + (float)random.NextDouble() * 25f
                                           : 0.2f + (float)random.NextDouble() * 6f) *
                               scale;
                float rise = lattice ? 0f : (float)random.NextDouble() - 0.5f;
                Vector3 end = start + new Vector3((float)Math.Cos(angle), rise, (float)Math.Sin(angle)) * length;
                PathNode hint = s % 11 == 0 ? nodes[random.Next(nodes.Length)] : node;
                bool thick = s % 4 == 0;
                float thickness = thick ? 0.02f + (float)random.NextDouble() * 0.3f : 0f;
                string expected = Walk(nodes, (out GraphHitInfo hit) =>
                                           LinecastModel.Linecast(graph, start, end, hint, thick, thickness, out hit));
                string got = Walk(nodes, (out GraphHitInfo hit) =>
                                      MeshGraphType.LinecastOnMesh(graph, start, end, hint, thick, thickness, out hit));
                Assert.AreEqual(expected, got, "walk " + s);
                blocked += got.StartsWith("True", StringComparison.Ordinal) ? 1 : 0;
            }
            Assert.Greater(blocked, count / 5, "blocked walks are compared, not only clear ones");
            Assert.Less(blocked, count * 4 / 5);
        }

        // --- Against shapely ---

        // side x side unit cells with jittered inner corners (unless jitter is false); about 8 %
        // of the cells are holes and 3 % of the remaining triangles unwalkable.
        static MeshGraphType JitteredFloor(int side, int seed, bool jitter = true)
        {
            System.Random random = new System.Random(seed);
            Vector3[] v = new Vector3[(side + 1) * (side + 1)];
            for (int z = 0; z <= side; z++)
                for (int x = 0; x <= side; x++)
                {
                    bool inner = jitter && x > 0 && z > 0 && x < side && z < side;
                    float jx = inner ? random.Next(-15, 16) * 0.01f : 0f,
                          jz = inner ? random.Next(-15, 16) * 0.01f : 0f;
                    v[z * (side + 1) + x] = V(x + jx, z + jz);
                }
            List<int> t = new List<int>();
            for (int z = 0; z < side; z++)
                for (int x = 0; x < side; x++)
                {
                    int a = z * (side + 1) + x, b = a + side + 1, c = b + 1, d = a + 1;
                    bool hole = random.Next(100) < 8;
                    bool flip = random.Next(2) == 0;
                    if (hole)
                        continue;
                    if (flip)
                        t.AddRange(new[] { a, b, d, b, c, d });
                    else
                        t.AddRange(new[] { a, b, c, a, c, d });
                }
            MeshGraphType graph = Build(v, t.ToArray());
            foreach (PathNode node in graph.nodeArray)
                if (random.Next(100) < 3)
                    node.walkable = false;
            return graph;
        }

        static string Text(Vector3 p) { return "(" + F(p.x) + ", " + F(p.z) + ")"; }

        [Test]
        public void SeededLinesOverAFloorWithHolesAgreeWithShapely()
        {
            MeshGraphType graph = JitteredFloor(24, 1330);
            List<MeshGraphNode> walkable = new List<MeshGraphNode>();
            StringBuilder input = new StringBuilder();
            foreach (PathNode n in graph.nodeArray)
                if (n.walkable)
                    walkable.Add((MeshGraphNode)n);
            input.Append("T ").Append(walkable.Count).Append('\n');
            foreach (MeshGraphNode node in walkable)
            {
                for (int i = 0; i < 3; i++)
                {
                    Vector3 c = Corner(graph, node, i);
                    input.Append(F(c.x)).Append(' ').Append(F(c.z)).Append(' ');
                }
                input.Append('\n');
            }
            System.Random random = new System.Random(1331);
            const int count = 1000;
            Vector3[] starts = new Vector3[count], ends = new Vector3[count];
            input.Append("S ").Append(count).Append('\n');
            for (int s = 0; s < count; s++)
            {
                MeshGraphNode node = walkable[random.Next(walkable.Count)];
                float u = (float)random.NextDouble(), w = (float)random.NextDouble();
                if (u + w > 1f)
                {
                    u = 1f - u;
                    w = 1f - w;
                }
                Vector3 a = Corner(graph, node, 0), b = Corner(graph, node, 1), c = Corner(graph, node, 2);
                Vector3 p = a + (b - a) * u + (c - a) * w;
                double angle = random.NextDouble() * 2 * Math.PI;
                float length = 0.3f + (float)random.NextDouble() * 9.7f;
                starts[s] = Int3.ToVector3(Int3.FromVector3(p));
                ends[s] = Int3.ToVector3(
                    Int3.FromVector3(p + new Vector3((float)Math.Cos(angle), 0f, (float)Math.Sin(angle)) * length));
                input.Append(F(starts[s].x))
                    .Append(' ')
                    .Append(F(starts[s].z))
                    .Append(' ')
                    .Append(F(ends[s].x))
                    .Append(' ')
                    .Append(F(ends[s].z))
                    .Append('\n');
            }
            string[] answers = Oracle("linecast", input.ToString());
            Assert.AreEqual(count, answers.Length);
            int skipped = 0, blockedCount = 0;
            List<string> wrong = new List<string>();
            for (int s = 0; s < count; s++)
            {
                if (answers[s] == "skip")
                {
                    skipped++;
                    continue;
                }
                PathNode hint = graph.NearestNode(starts[s], NodeFilter.AcceptAll, null).node;
                GraphHitInfo hit;
                bool blocked = graph.TestLine(starts[s], ends[s], hint, out hit);
                string[] parts = answers[s].Split(' ');
                bool want = parts[0] == "blocked";
                blockedCount += want ? 1 : 0;
                string line = "line " + s + " " + Text(starts[s]) + " -> " + Text(ends[s]) + ": ";
                if (want != blocked)
                {
                    wrong.Add(line + (want ? "shapely blocks it" : "shapely keeps it clear"));
                    continue;
                }
                if (!want)
                    continue;
                Vector3 p = V(float.Parse(parts[1], CultureInfo.InvariantCulture),
                              float.Parse(parts[2], CultureInfo.InvariantCulture));
                Vector3 got = hit.point;
                got.y = 0f;
                if ((got - p).magnitude > 0.02f)
                    wrong.Add(line + "hit " + Text(got) + ", shapely " + Text(p));
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
            Assert.Less(skipped, count / 4, "lines passing a centimetre from a corner are a minority");
            Assert.Greater(blockedCount, count / 5, "a fair share leaves the floor");
            Assert.Greater(count - skipped - blockedCount, count / 5, "and a fair share stays on it");
        }
    }
}
