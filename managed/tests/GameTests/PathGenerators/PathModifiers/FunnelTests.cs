// The funnel modifier over mesh graphs: 200 seeded paths over a floor with holes pulled tight
// to the shortest way through their corridors (networkx over shapely's visibility), straight
// corridors, short stretches, mismatched arrays, a path that goes on into another graph, the
// 200-point cap and an unusable first portal; GetNextTarget's first corner, narrowed portals and
// the cases it declines.
using System;
using System.Collections.Generic;
using System.Globalization;
using File = System.IO.File;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace PathModifierTests
{
    [TestFixture]
    public class FunnelTests
    {
        PathFinder finder;
        MeshGraphType floor;
        GameObject holder;
        NavMeshPathModifier modifier;

        static Vector3 V(float x, float z) { return new Vector3(x, 0f, z); }
        static string F(float v) { return v.ToString("R", CultureInfo.InvariantCulture); }

        [TestFixtureSetUp]
        public void StartFinder()
        {
            holder = new GameObject("Funnel Path Finder");
            holder.active = false;
            finder = holder.AddComponent<PathFinder>();
            finder.graphStore = new PathGraphStore();
            finder.logDetail = PathLogDetail.ErrorsOnly;
            finder.scanAtStart = false;
            finder.smallAreaLimit = 0;
            holder.active = true;
            modifier = holder.AddComponent<NavMeshPathModifier>();
        }

        [TestFixtureTearDown]
        public void StopFinder()
        {
            KorvaEngine.Object.Destroy(holder);
            EngineHost.StepFrames(1);
        }

        [TearDown]
        public void DropGraphs()
        {
            finder.graphStore.graphs = null;
        }

        MeshGraphType AddMesh(Vector3[] vertices, int[] triangles)
        {
            MeshGraphType graph = (MeshGraphType)finder.graphStore.AddGraphOfType(typeof(MeshGraphType));
            Mesh mesh = new Mesh();
            mesh.vertices = vertices;
            mesh.triangles = triangles;
            graph.SourceMesh = mesh;
            return graph;
        }

        // side x side cells with jittered inner corners and about 12 % holes.
        MeshGraphType AddFloor(int side, int seed)
        {
            System.Random random = new System.Random(seed);
            Vector3[] v = new Vector3[(side + 1) * (side + 1)];
            for (int z = 0; z <= side; z++)
                for (int x = 0; x <= side; x++)
                {
                    bool inner = x > 0 && z > 0 && x < side && z < side;
                    v[z * (side + 1) + x] = V(x + (inner ? random.Next(-15, 16) * 0.01f : 0f),
                                              z + (inner ? random.Next(-15, 16) * 0.01f : 0f));
                }
            List<int> t = new List<int>();
            for (int z = 0; z < side; z++)
                for (int x = 0; x < side; x++)
                {
                    int a = z * (side + 1) + x, b = a + side + 1, c = b + 1, d = a + 1;
                    bool hole = random.Next(100) < 12;
                    bool flip = random.Next(2) == 0;
                    if (hole)
                        continue;
                    t.AddRange(flip ? new[] { a, b, d, b, c, d } : new[] { a, b, c, a, c, d });
                }
            return AddMesh(v, t.ToArray());
        }

        // Cells (x, z) of unit size, each as two triangles.
        MeshGraphType AddCells(params int[] cells)
        {
            List<Vector3> v = new List<Vector3>();
            List<int> t = new List<int>();
            for (int i = 0; i < cells.Length; i += 2)
            {
                int x = cells[i], z = cells[i + 1], at = v.Count;
                v.AddRange(new[] { V(x, z), V(x, z + 1), V(x + 1, z + 1), V(x + 1, z) });
                t.AddRange(new[] { at, at + 1, at + 2, at, at + 2, at + 3 });
            }
            return AddMesh(v.ToArray(), t.ToArray());
        }

        List<Path> Search(List<Vector3[]> pairs)
        {
            List<Path> paths = new List<Path>();
            foreach (Vector3[] pair in pairs)
            {
                Path p = new Path(pair[0], pair[1], null);
                PathFinder.QueuePath(p);
                paths.Add(p);
            }
            for (int frame = 0; frame < 2000 && !paths.TrueForAll(p => p.delivered); frame++)
                EngineHost.StepFrames(1);
            return paths;
        }

        Path SearchOne(Vector3 from, Vector3 to)
        {
            Path p = Search(new List<Vector3[]> { new[] { from, to } })[0];
            Assert.IsFalse(p.failed, p.errorText);
            return p;
        }

        Vector3[] Funnel(Path path)
        {
            Path copy = new Path();
            copy.nodes = path.nodes;
            copy.points = (Vector3[])path.points.Clone();
            modifier.Apply(copy, PathDataKind.VectorPathUnmodified);
            return copy.points;
        }

        static float LengthXZ(Vector3[] points)
        {
            double length = 0;
            for (int i = 0; i + 1 < points.Length; i++)
                length += PathGeometry.DistanceXZ(points[i], points[i + 1]);
            return (float)length;
        }

        // A path handed back through the next-frame return reaches its caller once, a frame
        // after it was handed over and not inside the call.
        [Test]
        public void ANextFrameReturnAnswersOnceOneFrameLater()
        {
            int answers = 0;
            Path p = new Path(Vector3.zero, Vector3.one, delegate { answers++; });
            finder.StartCoroutine(finder.ReturnPathNextFrame(p));
            Assert.AreEqual(0, answers, "not inside the call");
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, answers);
            EngineHost.StepFrames(2);
            Assert.AreEqual(1, answers, "once");
        }

        [Test]
        public void SeededPathsArePulledToTheShortestWayThroughTheirCorridors()
        {
            floor = AddFloor(20, 1120);
            finder.ScanAllGraphs();
            System.Random random = new System.Random(1121);
            List<Vector3[]> pairs = new List<Vector3[]>();
            PathNode[] nodes = floor.nodeArray;
            while (pairs.Count < 200)
            {
                PathNode a = nodes[random.Next(nodes.Length)], b = nodes[random.Next(nodes.Length)];
                if (a.area == b.area && a != b)
                    pairs.Add(new[] { Int3.ToVector3(a.position), Int3.ToVector3(b.position) });
            }
            List<Path> paths = Search(pairs);
            StringBuilder input = new StringBuilder();
            List<Vector3[]> funnelled = new List<Vector3[]>();
            List<int> compared = new List<int>();
            for (int i = 0; i < paths.Count; i++)
            {
                Path p = paths[i];
                Assert.IsTrue(p.delivered && !p.failed, "pair " + i + ": " + p.errorText);
                if (p.nodes.Length < 3)
                    continue;
                compared.Add(i);
                funnelled.Add(Funnel(p));
                input.Append("P ").Append(p.nodes.Length).Append(' ').Append(F(p.points[0].x)).Append(' ')
                     .Append(F(p.points[0].z)).Append(' ').Append(F(p.points[p.points.Length - 1].x)).Append(' ')
                     .Append(F(p.points[p.points.Length - 1].z)).Append('\n');
                foreach (PathNode n in p.nodes)
                {
                    MeshGraphNode node = (MeshGraphNode)n;
                    for (int c = 0; c < 3; c++)
                    {
                        Vector3 corner = Int3.ToVector3(floor.vertices[node.GetVertexIndex(c)]);
                        input.Append(F(corner.x)).Append(' ').Append(F(corner.z)).Append(' ');
                    }
                    input.Append('\n');
                }
            }
            string script = Environment.GetEnvironmentVariable("KORVA_FUNNEL_ORACLE");
            Assert.IsNotNull(script, "KORVA_FUNNEL_ORACLE names funnel_oracle.py");
            string[] answers = PythonOracle.Run(File.ReadAllText(script), input.ToString());
            Assert.AreEqual(2 * compared.Count, answers.Length);
            int skipped = 0;
            List<string> wrong = new List<string>();
            for (int k = 0; k < compared.Count; k++)
            {
                if (answers[2 * k] == "skip")
                {
                    skipped++;
                    continue;
                }
                Vector3[] ours = funnelled[k];
                Path p = paths[compared[k]];
                string what = "path " + compared[k] + " (" + p.nodes.Length + " nodes): ";
                float want = float.Parse(answers[2 * k].Split(' ')[1], CultureInfo.InvariantCulture);
                string[] c = answers[2 * k + 1] == "-" ? new string[0] : answers[2 * k + 1].Split(' ');
                if (ours[0] != p.points[0] || ours[ours.Length - 1] != p.points[p.points.Length - 1])
                    wrong.Add(what + "ends moved");
                else if (Math.Abs(LengthXZ(ours) - want) > 1e-4f * want)
                    wrong.Add(what + "length " + LengthXZ(ours) + ", shortest " + want);
                else if (c.Length / 2 != ours.Length - 2)
                    wrong.Add(what + (ours.Length - 2) + " corners, shortest way " + c.Length / 2);
                else
                    for (int m = 0; m < c.Length / 2; m++)
                    {
                        Vector3 corner = V(float.Parse(c[2 * m], CultureInfo.InvariantCulture),
                                           float.Parse(c[2 * m + 1], CultureInfo.InvariantCulture));
                        if (PathGeometry.DistanceXZ(corner, ours[m + 1]) > 1e-4f)
                            wrong.Add(what + "corner " + m + " at " + ours[m + 1] + ", shortest way " + corner);
                    }
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
            Assert.Less(skipped, compared.Count / 4, "corridors touching out of order are few");
            Assert.Greater(compared.Count, 150);
        }

        [Test]
        public void StraightCorridorsAndShortStretchesBecomeOneSegment()
        {
            MeshGraphType strip = AddCells(0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0);
            finder.ScanAllGraphs();
            Path p = SearchOne(V(0.3f, 0.6f), V(5.7f, 0.4f));
            Assert.Greater(p.nodes.Length, 6);
            Assert.AreEqual(new[] { p.points[0], p.points[p.points.Length - 1] }, Funnel(p));

            foreach (int count in new[] { 1, 2 })
            {
                Path shortPath = new Path();
                shortPath.nodes = new PathNode[count];
                Array.Copy(strip.nodeArray, shortPath.nodes, count);
                shortPath.points = Array.ConvertAll(shortPath.nodes, n => Int3.ToVector3(n.position));
                Assert.AreEqual(new[] { shortPath.points[0], shortPath.points[count - 1] }, Funnel(shortPath),
                                count + " nodes");
            }

            // Points that no longer match the nodes are left as they are.
            Path changed = new Path();
            changed.nodes = p.nodes;
            changed.points = new[] { V(0, 0), V(1, 1) };
            modifier.Apply(changed, PathDataKind.VectorPathUnmodified);
            Assert.AreEqual(new[] { V(0, 0), V(1, 1) }, changed.points);
        }

        [Test]
        public void APathIntoAnotherGraphKeepsThatStretchsPositionsAndTheJoiningNodeTwice()
        {
            AddCells(0, 0, 1, 0, 1, 1);
            finder.ScanAllGraphs();
            Path over = SearchOne(V(0.3f, 0.6f), V(1.6f, 1.7f));
            GridGraphType grid = (GridGraphType)finder.graphStore.AddGraphOfType(typeof(GridGraphType));
            int gridIndex = Array.IndexOf(finder.graphs, grid);
            List<PathNode> nodes = new List<PathNode>(over.nodes);
            Vector3[] gridPoints = { V(1.5f, 2.5f), V(1.5f, 3.5f), V(2.5f, 3.5f) };
            foreach (Vector3 point in gridPoints)
            {
                GridGraphNode node = new GridGraphNode();
                node.position = Int3.FromVector3(point);
                node.graphIndex = gridIndex;
                nodes.Add(node);
            }
            Path path = new Path();
            path.nodes = nodes.ToArray();
            path.points = Array.ConvertAll(path.nodes, x => Int3.ToVector3(x.position));
            Vector3[] result;
            using (LogCapture log = new LogCapture())
            {
                modifier.Apply(path, PathDataKind.VectorPathUnmodified);
                result = path.points;
                Assert.AreEqual(0, log.CountOf(LogType.Error) + log.CountOf(LogType.Exception));
            }
            int n = result.Length;
            Assert.AreEqual(gridPoints, new[] { result[n - 3], result[n - 2], result[n - 1] },
                            "the grid stretch as it was");
            Assert.AreEqual(gridPoints[0], result[n - 4], "the joining node ends the first stretch too");
            Assert.AreEqual(over.points[0], result[0]);
            Assert.Less(n, path.nodes.Length + 1, "the triangle stretch is pulled tight");
        }

        [Test]
        public void TheFunnelStopsAtTwoHundredPointsAndDropsAnUnusableFirstPortal()
        {
            // 300 narrow gaps alternating between z 0 and z 1: a corner at every gap.
            List<Vector3> left = new List<Vector3> { V(0, 0.5f) }, right = new List<Vector3> { V(0, 0.5f) };
            for (int i = 1; i <= 300; i++)
            {
                float z = i % 2 == 0 ? 0f : 1f;
                left.Add(V(i, z + 0.01f));
                right.Add(V(i, z));
            }
            left.Add(V(301, 0.5f));
            right.Add(V(301, 0.5f));
            List<Vector3> output = new List<Vector3>();
            using (LogCapture log = new LogCapture())
            {
                Assert.IsTrue(NavMeshPathModifier.RunFunnel(left, right, output));
                Assert.AreEqual(new[] { GameLiterals.FunnelTooManyPoints }, log.messages.ToArray());
            }
            Assert.AreEqual(202, output.Count);
            Assert.AreEqual(V(301, 0.5f), output[201], "the end is still appended");

            // A first portal behind the start: dropped with two faint black lines.
            left = new List<Vector3> { V(0, 0), V(-1, 1), V(1, 1), V(1.5f, 1), V(2, 0) };
            right = new List<Vector3> { V(0, 0), V(-1, -1), V(1, -1), V(1.5f, -1), V(2, 0) };
            output.Clear();
            EngineHost.ClearDebugLines();
            Assert.IsTrue(NavMeshPathModifier.RunFunnel(left, right, output));
            Assert.AreEqual(2, EngineHost.DebugLineCount());
            for (int i = 0; i < 2; i++)
            {
                Vector3 from, to;
                Color color;
                float duration;
                bool depth;
                EngineHost.DebugLine(i, out from, out to, out color, out duration, out depth);
                Assert.AreEqual(new Color(0f, 0f, 0f, 0.5f), color);
            }
            Assert.AreEqual(new[] { V(0, 0), V(2, 0) }, output.ToArray());
            Assert.IsFalse(NavMeshPathModifier.RunFunnel(new List<Vector3> { V(0, 0), V(1, 1), V(2, 0) },
                                                         new List<Vector3> { V(0, 0), V(1, -1), V(2, 0) }, output),
                           "one portal is too few");
        }

        [Test]
        public void NextTargetsAreTheFunnelsFirstCornerOrANarrowedPortalsMidpoint()
        {
            floor = AddFloor(20, 1120);
            finder.ScanAllGraphs();
            System.Random random = new System.Random(1122);
            PathNode[] nodes = floor.nodeArray;
            int checkedPaths = 0;
            for (int attempt = 0; attempt < 60 && checkedPaths < 20; attempt++)
            {
                PathNode a = nodes[random.Next(nodes.Length)], b = nodes[random.Next(nodes.Length)];
                if (a.area != b.area || a == b)
                    continue;
                Path p = SearchOne(Int3.ToVector3(a.position), Int3.ToVector3(b.position));
                if (p.nodes.Length < 3)
                    continue;
                Vector3[] funnelled = Funnel(p);
                Vector3 next = NavMeshPathModifier.GetNextTarget(p, p.points[0]);
                Assert.Less(PathGeometry.DistanceXZ(funnelled[1], next), 0.015f, "attempt " + attempt);
                checkedPaths++;
            }
            Assert.AreEqual(20, checkedPaths);
        }

        [Test]
        public void AWideRadiusNarrowsPortalsToTheirMidpoints()
        {
            AddCells(0, 0, 1, 0, 1, 1);
            finder.ScanAllGraphs();
            Path p = SearchOne(V(0.3f, 0.6f), V(1.3f, 1.8f));
            Vector3 corner = NavMeshPathModifier.GetNextTarget(p, p.points[0], 0f, 0f);
            Assert.Less(PathGeometry.DistanceXZ(V(1, 1), corner), 0.015f, "the inner corner of the turn");
            Vector3 narrowed = NavMeshPathModifier.GetNextTarget(p, p.points[0], 10f, 0f);
            // Every portal of the path is now a point: the first corner is a portal's midpoint.
            bool midpoint = false;
            for (int j = 0; j + 1 < p.nodes.Length; j++)
            {
                List<Vector3> left = new List<Vector3>(), right = new List<Vector3>();
                MeshGraphType.BuildCorridor((MeshGraphType)PathGraphStore.GetGraphOfNode(p.nodes[j]), p.nodes, j, j + 1,
                                            left, right);
                midpoint |= PathGeometry.DistanceXZ((left[0] + right[0]) * 0.5f, narrowed) < 0.015f;
            }
            Assert.IsTrue(midpoint, narrowed.ToString());
        }

        [Test]
        public void NextTargetDeclinesFailedPathsAndPathsItCannotSteer()
        {
            MeshGraphType cells = AddCells(0, 0, 1, 0);
            finder.ScanAllGraphs();
            Vector3 at = V(0.3f, 0.6f);
            Path failed = new Path();
            failed.failed = true;
            Assert.AreEqual(at, NavMeshPathModifier.GetNextTarget(failed, at));

            Path gridLast = new Path();
            gridLast.nodes = new PathNode[] { cells.nodeArray[0], new GridGraphNode() };
            using (LogCapture log = new LogCapture())
            {
                Assert.Less((at - NavMeshPathModifier.GetNextTarget(gridLast, at)).magnitude, 1e-5f);
                Assert.AreEqual(new[] { GameLiterals.NextTargetNotTriangle }, log.messages.ToArray());
            }

            Path gap = new Path();
            gap.nodes = new PathNode[] { cells.nodeArray[0], cells.nodeArray[3] };
            gap.snappedEnd = Int3.ToVector3(cells.nodeArray[3].position);
            using (LogCapture log = new LogCapture())
            {
                Assert.Less((at - NavMeshPathModifier.GetNextTarget(gap, at)).magnitude, 1e-5f);
                Assert.AreEqual(new[] { GameLiterals.NextTargetNoSharedEdge }, log.messages.ToArray());
            }

            GridGraphType grid = (GridGraphType)finder.graphStore.AddGraphOfType(typeof(GridGraphType));
            GridGraphNode gridNode = new GridGraphNode();
            gridNode.graphIndex = Array.IndexOf(finder.graphs, grid);
            Path onGrid = new Path();
            onGrid.nodes = new PathNode[] { gridNode };
            using (LogCapture log = new LogCapture())
            {
                Assert.AreEqual(at, NavMeshPathModifier.GetNextTarget(onGrid, at));
                Assert.AreEqual(new[] { GameLiterals.CorridorWithoutGraph }, log.messages.ToArray());
            }
        }
    }
}
