// The recast graph: its defaults and saved settings, the disabled and empty scans, mesh filters
// by layer, the placement of voxel vertices, the box fitted to the renderers, and scans of
// generated scenes (a floor with a pillar, two floors joined by a ramp, two platforms, a yard of
// boxes) whose triangles cover the expected walkable area within a cell (shapely), hold the
// expected number of connected parts (networkx) and carry a path; relocation moves the corners
// with the nodes.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace RecastGraphTests
{
    [TestFixture]
    public class RecastGraphTests
    {
        [Test]
        public void DefaultsAndTheMeshNodeCorners()
        {
            RecastGraph g = new RecastGraph();
            Assert.AreEqual(new object[] { 0.5f, 2f, 0.5f, 0.4f, 2f, 0.5f, 30f, 20f, 8, true, false },
                            new object[] { g.agentRadius, g.contourTolerance, g.cellSize, g.cellHeight, g.agentHeight,
                                           g.stepHeight, g.maxSlope, g.maxEdgeLength, g.spareInt, g.scanDisabled,
                                           g.keepLowSpans });
            Assert.AreEqual(Vector3.zero, g.boxCentre);
            Assert.AreEqual(new Vector3(100f, 40f, 100f), g.boxSize);
            Assert.AreEqual(-1, g.mask);
            Assert.IsFalse(g.drawTriangleOutlines);
            Assert.IsTrue(g.includeTerrain);
            Assert.AreEqual(3, g.terrainStep);
            Assert.AreEqual(new Bounds(Vector3.zero, new Vector3(100f, 40f, 100f)), g.GetVoxelBox());
            MeshGraphNode node = (MeshGraphNode)g.AllocateNodes(1)[0];
            node.Vertex2 = 17;
            Assert.AreEqual(17, node.GetVertexArrayIndex(2));
            Assert.Throws<ArgumentException>(() => node.GetVertexIndex(3));
            Assert.AreEqual(Application.streamingAssetsPath + GameLiterals.RecastStreamingFolder,
                            RecastGraph.StreamingDataPath());
            Int3[] v = { new Int3(3, 1, 1), new Int3(1, 2, 3), new Int3(1, 2, 1), new Int3(0, 9, 9) };
            RecastGraph.SortVertices(v);
            Assert.AreEqual(new[] { new Int3(0, 9, 9), new Int3(1, 2, 1), new Int3(1, 2, 3), new Int3(3, 1, 1) }, v);
            g.vertices = new[] { new Int3(100, 200, -300) };
            Assert.AreEqual(new[] { new Vector3(1f, 2f, -3f) }, g.GetVertexPositions());
            Vector3[] kept = g.GetVertexPositions();
            Assert.AreSame(kept, g.GetVertexPositions());
        }

        [Test]
        public void SettingsAreSavedInOrderAndTerrainSettingsAreNot()
        {
            RecastGraph g = new RecastGraph();
            g.contourTolerance = 1.5f;
            g.cellSize = 0.25f;
            g.cellHeight = 0.2f;
            g.agentHeight = 1.8f;
            g.stepHeight = 0.3f;
            g.maxSlope = 40f;
            g.maxEdgeLength = 12f;
            g.boxCentre = new Vector3(1f, 2f, 3f);
            g.boxSize = new Vector3(10f, 20f, 30f);
            g.mask = 0x55;
            g.drawTriangleOutlines = true;
            g.keepLowSpans = true;
            g.spareInt = 4;
            g.agentRadius = 0.7f;
            g.scanDisabled = false;
            g.includeTerrain = false;
            g.terrainStep = 9;
            PathGraphSerializer writer = new PathGraphSerializer(null);
            writer.BeginWrite();
            g.WriteSettings(writer);
            writer.Finish();
            byte[] bytes = writer.WrittenBytes();
            RecastGraph back = new RecastGraph();
            back.ReadSettings(new PathGraphSerializer(null).BeginRead(bytes));
            Assert.AreEqual(new object[] { 1.5f, 0.25f, 0.2f, 1.8f, 0.3f, 40f, 12f, 0x55, true, true, 4, 0.7f, false },
                            new object[] { back.contourTolerance, back.cellSize, back.cellHeight, back.agentHeight,
                                           back.stepHeight, back.maxSlope, back.maxEdgeLength, back.mask,
                                           back.drawTriangleOutlines, back.keepLowSpans, back.spareInt,
                                           back.agentRadius, back.scanDisabled });
            Assert.AreEqual(g.boxCentre, back.boxCentre);
            Assert.AreEqual(g.boxSize, back.boxSize);
            Assert.IsTrue(back.includeTerrain);
            Assert.AreEqual(3, back.terrainStep);
            Assert.AreEqual(GameLiterals.GridSlopeLimitKey, GameLiterals.RecastMaxSlopeKey);
            Assert.AreEqual(GameLiterals.PointMaskKey, GameLiterals.RecastMaskKey);
        }

        [Test]
        public void DisabledAndEmptyScans()
        {
            using (LogCapture log = new LogCapture())
            {
                RecastGraph fresh = new RecastGraph();
                fresh.ScanGraph();
                Assert.AreEqual(new[] { GameLiterals.RecastScanDisabled }, log.messages.ToArray());
                Assert.AreEqual(LogType.Error, log.types[0]);
                Assert.AreEqual(0, fresh.nodeArray.Length);
                Assert.AreEqual(0, fresh.vertices.Length);
                Assert.AreEqual(0, fresh.vertexPositions.Length);
                log.messages.Clear();
                log.types.Clear();

                RecastGraph none = RecastScene.Graph(Vector3.zero, new Vector3(10f, 10f, 10f));
                none.mask = 0;
                Int3[] before = { new Int3(1, 2, 3) };
                none.vertices = before;
                none.ScanGraph();
                Assert.AreEqual(new[] { GameLiterals.RecastNoGeometry }, log.messages.ToArray());
                Assert.AreEqual(LogType.Warning, log.types[0]);
                Assert.AreEqual(0, none.nodeArray.Length);
                Assert.AreSame(before, none.vertices);
            }
        }

        [Test]
        public void FiltersByLayerAndTheFittedBox()
        {
            using (RecastScene scene = new RecastScene())
            {
                GameObject a = scene.Box(new Vector3(0f, 0f, 0f), new Vector3(2f, 1f, 2f));
                GameObject b = scene.Box(new Vector3(5f, -1f, 5f), new Vector3(6f, 3f, 9f));
                b.layer = 9;
                RecastGraph g = new RecastGraph();
                g.mask = 1 << 9;
                List<MeshFilter> filters = g.CollectMeshFilters();
                Assert.AreEqual(1, filters.Count);
                Assert.AreSame(b.GetComponent<MeshFilter>(), filters[0]);
                g.mask = -1;
                Assert.GreaterOrEqual(g.CollectMeshFilters().Count, 2);
                g.mask = 1 | (1 << 9);
                g.FitVoxelBoxToMeshes();
                Bounds want = a.renderer.bounds;
                want.Encapsulate(b.renderer.bounds);
                Assert.AreEqual(want.center, g.boxCentre);
                Assert.AreEqual(want.size, g.boxSize);
            }
        }

        [Test]
        public void VoxelVerticesArePlacedByTheMatrix()
        {
            // The scan's matrix: grid origin, no rotation, 100 x the cell scale.
            VoxelGenerator generator = new VoxelGenerator(0.4f, 0.5f, 0.5f, 2f, 30f);
            Matrix4x4 m =
                Matrix4x4.TRS(new Vector3(-50f, -20f, -50f), Quaternion.identity, VoxelGenerator.CellScale * 100f);
            Vector3 p = m.MultiplyPoint3x4(Int3.ToVector3(new Int3(10, 3, 7)));
            Assert.Less((p - new Vector3(-45f, -18.8f, -46.5f)).magnitude, 1e-4f);
            Assert.IsNotNull(generator);
        }

        static string Rect(char kind, float x0, float z0, float x1, float z1)
        {
            return kind + " " + x0.ToString(System.Globalization.CultureInfo.InvariantCulture) + " " +
                   z0.ToString(System.Globalization.CultureInfo.InvariantCulture) + " " +
                   x1.ToString(System.Globalization.CultureInfo.InvariantCulture) + " " +
                   z1.ToString(System.Globalization.CultureInfo.InvariantCulture) + "\n";
        }

        static void AssertCovers(RecastGraph graph, string expectation, int components, string what)
        {
            Assert.Greater(graph.nodeArray.Length, 0, what);
            string[] v = RecastScene.Verdict(graph, expectation + "B 0.55\n" + RecastScene.RecastReference(graph));
            double union = RecastScene.Number(v, 0), expected = RecastScene.Number(v, 1);
            Assert.Less(RecastScene.Number(v, 2), 0.02 * expected + 0.5,
                        what + ": area outside the expected one: " + string.Join(" ", v));
            Assert.Less(RecastScene.Number(v, 3), 0.02 * expected + 0.5,
                        what + ": expected area missing: " + string.Join(" ", v));
            Assert.Less(RecastScene.Number(v, 4), 1e-3, what + ": overlapping triangles: " + string.Join(" ", v));
            Assert.AreEqual(components, (int)RecastScene.Number(v, 5), what + ": connected parts");
            Assert.Greater(union, 0.5 * expected, what);
            // Recast's own mesh of the same scene: as many parts, and the same area within the band.
            Assert.AreEqual(10, v.Length, what + ": Recast built no mesh");
            Assert.AreEqual(components, (int)RecastScene.Number(v, 9),
                            what + ": Recast's parts: " + string.Join(" ", v));
            Assert.Less(RecastScene.Number(v, 7), 0.02 * expected + 0.5,
                        what + ": Recast's area outside the expected one: " + string.Join(" ", v));
            Assert.Less(RecastScene.Number(v, 8), 0.02 * expected + 0.5,
                        what + ": expected area Recast misses: " + string.Join(" ", v));
        }

        [Test]
        public void AFloorWithAPillar()
        {
            using (RecastScene scene = new RecastScene())
            {
                scene.Box(new Vector3(-10f, -1f, -10f), new Vector3(10f, 0f, 10f));
                // The pillar is a closed box's surface, hollow to the rasteriser: 1.2 high, its
                // inside has too little head room, its top is a part of its own.
                scene.Box(new Vector3(-2f, 0f, -2f), new Vector3(2f, 1.2f, 2f));
                RecastGraph graph = RecastScene.Graph(new Vector3(0f, 2f, 0f), new Vector3(24f, 10f, 24f));
                graph.ScanGraph();
                // The floor less one agent radius along its rim and around the pillar.
                AssertCovers(graph, Rect('R', -9.5f, -9.5f, 9.5f, 9.5f) + Rect('H', -2.5f, -2.5f, 2.5f, 2.5f) +
                             Rect('A', -1.5f, -1.5f, 1.5f, 1.5f), 2, "pillar");
                foreach (Int3 v in graph.vertices)
                {
                    Vector3 p = Int3.ToVector3(v);
                    bool top = Mathf.Abs(p.x) < 2f && Mathf.Abs(p.z) < 2f;
                    Assert.AreEqual(top ? 1.2f : 0f, p.y, 0.45f, "on the floor or the pillar's top");
                }
            }
        }

        [Test]
        public void TwoPlatformsAreTwoParts()
        {
            using (RecastScene scene = new RecastScene())
            {
                scene.Box(new Vector3(-10f, -1f, -5f), new Vector3(-2f, 0f, 5f));
                scene.Box(new Vector3(2f, -1f, -5f), new Vector3(10f, 0f, 5f));
                RecastGraph graph = RecastScene.Graph(new Vector3(0f, 2f, 0f), new Vector3(24f, 10f, 14f));
                graph.ScanGraph();
                AssertCovers(graph, Rect('R', -9.5f, -4.5f, -2.5f, 4.5f) + Rect('R', 2.5f, -4.5f, 9.5f, 4.5f), 2,
                             "platforms");
            }
        }

        [Test]
        public void ARampJoinsTwoFloorsAndCarriesAPath()
        {
            using (RecastScene scene = new RecastScene())
            {
                // A lower floor, an upper floor 2.2 higher, and a 20 degree ramp between them.
                scene.Box(new Vector3(-12f, -1f, -4f), new Vector3(-3f, 0f, 4f));
                float rise = Mathf.Tan(20f * (float)(Math.PI / 180)) * 6f;
                scene.Box(new Vector3(3f, rise - 1f, -4f), new Vector3(12f, rise, 4f));
                scene.Ramp(-3f, -4f, 3f, 4f, 0f, 20f);
                RecastGraph graph = RecastScene.Graph(new Vector3(0f, 2f, 0f), new Vector3(26f, 10f, 10f));
                graph.ScanGraph();
                AssertCovers(graph, Rect('R', -11.5f, -3.5f, 11.5f, 3.5f), 1, "ramp");

                GameObject holder = new GameObject("Recast Path Finder");
                holder.active = false;
                PathFinder finder = holder.AddComponent<PathFinder>();
                finder.graphStore = new PathGraphStore();
                finder.logDetail = PathLogDetail.ErrorsOnly;
                finder.scanAtStart = false;
                holder.active = true;
                try
                {
                    RecastGraph found = (RecastGraph)finder.graphStore.AddGraphOfType(typeof(RecastGraph));
                    found.scanDisabled = false;
                    found.includeTerrain = false;
                    found.boxCentre = graph.boxCentre;
                    found.boxSize = graph.boxSize;
                    finder.ScanAllGraphs();
                    Path path = new Path(new Vector3(-10f, 0f, 0f), new Vector3(10f, rise, 0f), null);
                    PathFinder.QueuePath(path);
                    for (int frame = 0; frame < 300 && !path.delivered; frame++)
                        EngineHost.StepFrames(1);
                    Assert.IsTrue(path.delivered);
                    Assert.IsFalse(path.failed, path.errorText);
                    Assert.Greater(path.nodes.Length, 2);
                }
                finally
                {
                    KorvaEngine.Object.Destroy(holder);
                    EngineHost.StepFrames(1);
                }
            }
        }

        [Test]
        public void AYardOfBoxes()
        {
            using (RecastScene scene = new RecastScene())
            {
                scene.Box(new Vector3(-20f, -1f, -20f), new Vector3(20f, 0f, 20f));
                string cut = "";
                for (int k = 0; k < 100; k++)
                {
                    float x = -17f + 3.5f * (k % 10), z = -17f + 3.5f * (k / 10);
                    scene.Box(new Vector3(x, 0f, z), new Vector3(x + 1f, 2.5f, z + 1f));
                    cut += Rect('H', x - 0.5f, z - 0.5f, x + 1.5f, z + 1.5f);
                }
                RecastGraph graph = RecastScene.Graph(new Vector3(0f, 2f, 0f), new Vector3(44f, 10f, 44f));
                graph.ScanGraph();
                AssertCovers(graph, Rect('R', -19.5f, -19.5f, 19.5f, 19.5f) + cut, 1, "yard");
            }
        }

        [Test]
        public void RelocationMovesTheCornersWithTheNodes()
        {
            using (RecastScene scene = new RecastScene())
            {
                scene.Box(new Vector3(-6f, -1f, -6f), new Vector3(6f, 0f, 6f));
                RecastGraph graph = RecastScene.Graph(new Vector3(0f, 2f, 0f), new Vector3(16f, 10f, 16f));
                graph.ScanGraph();
                Matrix4x4 before = graph.placementMatrix;
                Matrix4x4 after = Matrix4x4.TRS(new Vector3(100f, 0f, 50f), Quaternion.identity, Vector3.one) * before;
                graph.TransformNodes(before, after);
                graph.placementMatrix = after;
                foreach (PathNode n in graph.nodeArray)
                {
                    MeshGraphNode node = (MeshGraphNode)n;
                    Vector3 centre =
                        (Int3.ToVector3(graph.vertices[node.Vertex0]) + Int3.ToVector3(graph.vertices[node.Vertex1]) +
                         Int3.ToVector3(graph.vertices[node.Vertex2])) /
                        3f;
                    Assert.Less((centre - Int3.ToVector3(node.position)).magnitude, 0.02f);
                }
                NearestNodeResult near = graph.NearestNode(new Vector3(100f, 0f, 50f), NodeFilter.AcceptAll, null);
                Assert.IsNotNull(near.node);
                Assert.Less((near.nearestPoint - new Vector3(100f, 0f, 50f)).magnitude, 0.5f);
                Assert.IsFalse(graph.TestLine(new Vector3(97f, 0f, 47f), new Vector3(103f, 0f, 53f)));
                Assert.IsTrue(graph.TestLine(new Vector3(100f, 0f, 50f), new Vector3(110f, 0f, 50f)));
            }
        }
    }
}
