// The triangle graph's saved form: the quad's geometry and node blocks byte for byte as Python's
// struct module writes the same arrays, a graph without a mesh, a round trip through the graph
// store (rebuilt mesh while playing, the referenced one outside play mode, box tree, nearest
// nodes and paths without a scan), and damaged blocks that leave the graph empty with one error.
using System;
using System.Collections.Generic;
using System.IO;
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
    public class MeshPersistenceTests
    {
        const int kAllNodeData = 0x1F;
        PathFinder finder;

        [TestFixtureSetUp]
        public void StartFinder()
        {
            GameObject holder = new GameObject("Triangle Path Finder");
            holder.active = false;
            finder = holder.AddComponent<PathFinder>();
            finder.graphStore = new PathGraphStore();
            finder.logDetail = PathLogDetail.ErrorsOnly;
            finder.scanAtStart = false;
            finder.heuristicKind = (int)HeuristicKind.None;
            finder.smallAreaLimit = 0;
            holder.active = true;
        }

        [TestFixtureTearDown]
        public void StopFinder()
        {
            KorvaEngine.Object.Destroy(finder.gameObject);
            EngineHost.StepFrames(1);
        }

        [TearDown]
        public void DropGraphs()
        {
            finder.graphStore.graphs = null;
        }

        static readonly Vector3[] kQuad = { new Vector3(0.25f, 0.1f, -0.5f), new Vector3(0.25f, 0.2f, 1.75f),
                                            new Vector3(2.5f, 0.3f, 1.75f), new Vector3(2.5f, 0.05f, -0.5f) };
        static readonly int[] kQuadTriangles = { 0, 1, 2, 0, 2, 3 };

        static string Hex(byte[] bytes, int from, int to)
        {
            StringBuilder text = new StringBuilder();
            for (int i = from; i < to; i++)
                text.Append(bytes[i].ToString("x2"));
            return text.ToString();
        }

        static string Key(string key) { return "0" + GameLiterals.KeySeparator + key; }

        static string Join<T>(IEnumerable<T> values)
        {
            List<string> parts = new List<string>();
            foreach (T v in values)
                parts.Add(v is float ? F((float)(object)v) : v.ToString());
            return string.Join(" ", parts.ToArray());
        }

        PathGraphSerializer Writer()
        {
            PathGraphSerializer serializer = new PathGraphSerializer(finder);
            serializer.BeginWrite();
            serializer.keyPrefix = "0";
            return serializer;
        }

        static byte[] Bytes(PathGraphSerializer serializer)
        {
            serializer.writer.Flush();
            return ((MemoryStream)serializer.writer.BaseStream).ToArray();
        }

        [Test]
        public void TheQuadsBlocksAreWhatPythonsStructWritesFromTheSameArrays()
        {
            MeshGraphType graph = Build(kQuad, kQuadTriangles);
            graph.Scale = 1.5f;
            PathGraphSerializer serializer = Writer();
            graph.WriteSettings(serializer);
            int geometryStart = serializer.namedPositions[Key(GameLiterals.MeshScaleKey)] + 1 + 4;
            int geometryEnd = serializer.namedPositions[Key(GameLiterals.MeshSourceKey)];
            int nodesStart = (int)serializer.writer.BaseStream.Position;
            graph.WriteNodes(graph.nodeArray, serializer);
            int nodesEnd = (int)serializer.writer.BaseStream.Position;
            byte[] bytes = Bytes(serializer);
            Assert.AreEqual(8 + 4 * 3 * 4 + 6 * 4, geometryEnd - geometryStart, "two counts, 4 x 3 floats, 6 ints");
            Assert.AreEqual(2 * 3 * 4 + 4 + 4 * 3 * 4, nodesEnd - nodesStart, "2 x 3 corners, N = 4, 4 x 3 ints");

            List<float> coords = new List<float>();
            foreach (Vector3 v in graph.SourceMesh.vertices)
                coords.AddRange(new[] { v.x, v.y, v.z });
            List<int> corners = new List<int>(), ints = new List<int>();
            foreach (PathNode n in graph.nodeArray)
                for (int i = 0; i < 3; i++)
                    corners.Add(((MeshGraphNode)n).GetVertexIndex(i));
            foreach (Int3 p in graph.vertices)
                ints.AddRange(new[] { p.x, p.y, p.z });
            string[] python = Oracle("struct", "V " + Join(coords) + "\nT " + Join(graph.SourceMesh.triangles) +
                                                   "\nN " + Join(corners) + "\nI " + Join(ints) + "\n");
            Assert.AreEqual(python[0], Hex(bytes, geometryStart, geometryEnd), "settings geometry");
            Assert.AreEqual(python[1], Hex(bytes, nodesStart, nodesEnd), "node block");
            // The keyed settings precede the geometry in their order; the rotation key is the grid's.
            Assert.AreEqual(GameLiterals.GridRotationKey, GameLiterals.MeshRotationKey);
            Assert.Less(serializer.namedPositions[Key(GameLiterals.MeshOffsetKey)],
                        serializer.namedPositions[Key(GameLiterals.GridRotationKey)]);
            Assert.Less(serializer.namedPositions[Key(GameLiterals.GridRotationKey)],
                        serializer.namedPositions[Key(GameLiterals.MeshScaleKey)]);
        }

        [Test]
        public void AGraphWithoutAMeshWritesZeroCountsAndANullReference()
        {
            MeshGraphType graph = new MeshGraphType();
            PathGraphSerializer serializer = Writer();
            graph.WriteSettings(serializer);
            graph.WriteNodes(new PathNode[0], serializer);
            byte[] bytes = Bytes(serializer);
            int geometryStart = serializer.namedPositions[Key(GameLiterals.MeshScaleKey)] + 5;
            int reference = serializer.namedPositions[Key(GameLiterals.MeshSourceKey)];
            Assert.AreEqual("0000000000000000", Hex(bytes, geometryStart, reference));
            Assert.AreEqual("00" + "00000000", Hex(bytes, reference, bytes.Length), "absent reference, then N = 0");

            MeshGraphType back = new MeshGraphType();
            back.SourceMesh = MakeMesh(kQuad, kQuadTriangles);
            PathGraphSerializer reader = new PathGraphSerializer(finder).BeginRead(FinishedBytes(serializer));
            reader.keyPrefix = "0";
            back.ReadSettings(reader);
            Assert.IsNotNull(back.SourceMesh, "while playing: an empty rebuilt mesh");
            Assert.AreEqual(GameLiterals.MeshRebuiltName, back.SourceMesh.name);
            Assert.AreEqual(0, back.SourceMesh.vertices.Length);
        }

        static byte[] FinishedBytes(PathGraphSerializer serializer)
        {
            serializer.keyPrefix = "";
            serializer.Finish();
            return serializer.WrittenBytes();
        }

        NavGraph[] Load(byte[] bytes)
        {
            PathGraphStore store = new PathGraphStore();
            store.CollectGraphTypes();
            store.LoadGraphsFromBytes(new PathGraphSerializer(finder), bytes);
            return store.graphs;
        }

        MeshGraphType SavedFloor(out byte[] bytes)
        {
            MeshGraphType graph = (MeshGraphType)finder.graphStore.AddGraphOfType(typeof(MeshGraphType));
            List<Vector3> v = new List<Vector3>();
            List<int> t = new List<int>();
            for (int z = 0; z <= 6; z++)
                for (int x = 0; x <= 6; x++)
                    v.Add(new Vector3(x * 0.8f, 0.05f * ((x * 3 + z) % 4), z * 0.8f));
            for (int z = 0; z < 6; z++)
                for (int x = 0; x < 6; x++)
                {
                    if (x == 3 && z > 0 && z < 5)
                        continue; // a wall with two ways round
                    int a = z * 7 + x;
                    t.AddRange(new[] { a, a + 7, a + 8, a, a + 8, a + 1 });
                }
            graph.SourceMesh = MakeMesh(v.ToArray(), t.ToArray());
            graph.SourceMesh.name = "Saved floor";
            graph.Offset = new Vector3(10f, 1f, -4f);
            graph.Rotation = new Vector3(0f, 30f, 0f);
            graph.Scale = 2f;
            finder.ScanAllGraphs();
            finder.graphStore.StoreStartupCache(kAllNodeData);
            bytes = finder.graphStore.startupCache;
            return graph;
        }

        [Test]
        public void AFloorComesBackThroughTheStoreAndAnswersQueriesAndPathsWithoutAScan()
        {
            byte[] bytes;
            MeshGraphType graph = SavedFloor(out bytes);
            NavGraph[] graphs = Load(bytes);
            Assert.AreEqual(1, graphs.Length);
            MeshGraphType back = (MeshGraphType)graphs[0];
            Assert.AreNotSame(graph, back);
            Assert.AreEqual(new object[] { graph.Offset, graph.Rotation, graph.Scale },
                            new object[] { back.Offset, back.Rotation, back.Scale });
            Assert.AreEqual(graph.placementMatrix, back.placementMatrix, "the matrix is made again");
            Assert.AreNotSame(graph.SourceMesh, back.SourceMesh, "while playing the saved geometry wins");
            Assert.AreEqual(GameLiterals.MeshRebuiltName, back.SourceMesh.name);
            Assert.AreEqual(graph.SourceMesh.vertices, back.SourceMesh.vertices);
            Assert.AreEqual(graph.SourceMesh.triangles, back.SourceMesh.triangles);
            Assert.AreEqual(graph.vertices, back.vertices);
            Assert.AreEqual(graph.nodeArray.Length, back.nodeArray.Length);
            for (int i = 0; i < graph.nodeArray.Length; i++)
            {
                MeshGraphNode a = Node(graph, i), b = Node(back, i);
                Assert.AreEqual(new[] { a.Vertex0, a.Vertex1, a.Vertex2 }, new[] { b.Vertex0, b.Vertex1, b.Vertex2 },
                                "node " + i);
                Assert.AreEqual(a.position, b.position);
                Assert.AreEqual(a.linkCosts, b.linkCosts);
                Assert.AreEqual(a.links.Length, b.links.Length);
                for (int l = 0; l < a.links.Length; l++)
                    Assert.AreEqual(Array.IndexOf(graph.nodeArray, a.links[l]),
                                    Array.IndexOf(back.nodeArray, b.links[l]));
            }
            Assert.IsNotNull(back.boxTree);
            Assert.IsNotNull(back.boxTree.root);
            System.Random random = new System.Random(1341);
            for (int q = 0; q < 50; q++)
            {
                Vector3 p =
                    new Vector3(8f + 12f * (float)random.NextDouble(), 1f, -6f + 12f * (float)random.NextDouble());
                Assert.AreEqual(Array.IndexOf(graph.nodeArray, graph.NearestNode(p, NodeFilter.Standard, null).node),
                                Array.IndexOf(back.nodeArray, back.NearestNode(p, NodeFilter.Standard, null).node),
                                "query " + p);
            }

            // Paths over the loaded graph: the finder searches it as it was saved.
            Vector3 from = Int3.ToVector3(graph.nodeArray[0].position);
            Vector3 to = Int3.ToVector3(graph.nodeArray[graph.nodeArray.Length - 1].position);
            int before = PathCost(from, to);
            Assert.Greater(before, 0);
            finder.graphStore.graphs = graphs;
            int after = PathCost(from, to);
            Assert.AreEqual(before, after);
        }

        int PathCost(Vector3 from, Vector3 to)
        {
            int cost = -2;
            Pathfinding.Path p = new Pathfinding.Path(from, to, done => cost = done.failed ? -1 : done.endNode.g);
            PathFinder.QueuePath(p);
            for (int frame = 0; frame < 100 && !p.delivered; frame++)
                EngineHost.StepFrames(1);
            Assert.IsTrue(p.delivered, p.errorText);
            return cost;
        }

        [Test]
        public void OutsidePlayModeTheReferencedMeshStays()
        {
            MeshGraphType graph = Build(kQuad, kQuadTriangles);
            PathGraphSerializer serializer = Writer();
            graph.WriteSettings(serializer);
            byte[] bytes = FinishedBytes(serializer);
            MeshGraphType back = new MeshGraphType();
            EngineHost.SetEditor(true, false);
            try
            {
                PathGraphSerializer reader = new PathGraphSerializer(finder).BeginRead(bytes);
                reader.keyPrefix = "0";
                back.ReadSettings(reader);
            }
            finally
            {
                EngineHost.SetEditor(false, true);
            }
            Assert.AreSame(graph.SourceMesh, back.SourceMesh);
        }

        // --- Damaged data ---

        // Offset, rotation and scale, then the raw geometry ints and floats given, then no mesh.
        byte[] SettingsBlock(int vertexCount, int indexCount, int[] raw)
        {
            PathGraphSerializer serializer = Writer();
            serializer.PutSetting(GameLiterals.MeshOffsetKey, Vector3.zero);
            serializer.PutSetting(GameLiterals.MeshRotationKey, Vector3.zero);
            serializer.PutSetting(GameLiterals.MeshScaleKey, 1f);
            serializer.writer.Write(vertexCount);
            serializer.writer.Write(indexCount);
            foreach (int r in raw)
                serializer.writer.Write(r);
            serializer.PutObjectRef(GameLiterals.MeshSourceKey, null);
            return FinishedBytes(serializer);
        }

        static int[] Floats(int count)
        {
            int[] raw = new int[count];
            for (int i = 0; i < count; i++)
                raw[i] = BitConverter.ToInt32(BitConverter.GetBytes(0.5f * i), 0);
            return raw;
        }

        static int[] Concat(int[] a, int[] b)
        {
            int[] all = new int[a.Length + b.Length];
            a.CopyTo(all, 0);
            b.CopyTo(all, a.Length);
            return all;
        }

        [Test]
        public void DamagedSettingsLeaveTheGraphEmptyWithOneError()
        {
            object[][] cases = {
                new object[] { "huge vertex count", int.MaxValue, 6, new int[0] },
                new object[] { "huge index count", 4, 1 << 30, Floats(12) },
                new object[] { "negative count", -4, 6, Floats(12) },
                new object[] { "indices not in threes", 4, 5, Concat(Floats(12), new[] { 0, 1, 2, 0, 2 }) },
                new object[] { "index past the vertices", 4, 6, Concat(Floats(12), new[] { 0, 1, 2, 0, 2, 4 }) },
                new object[] { "negative index", 4, 6, Concat(Floats(12), new[] { 0, 1, 2, 0, -2, 3 }) },
            };
            foreach (object[] c in cases)
            {
                byte[] bytes = SettingsBlock((int)c[1], (int)c[2], (int[])c[3]);
                MeshGraphType graph = Build(kQuad, kQuadTriangles);
                PathGraphSerializer reader = new PathGraphSerializer(finder).BeginRead(bytes);
                reader.keyPrefix = "0";
                long memory = GC.GetTotalMemory(false);
                using (LogCapture log = new LogCapture())
                {
                    graph.ReadSettings(reader);
                    Assert.AreEqual(new[] { GameLiterals.MeshSettingsCorrupt }, log.messages.ToArray(), (string)c[0]);
                    Assert.AreEqual(1, log.CountOf(LogType.Error));
                }
                Assert.Less(GC.GetTotalMemory(false) - memory, 1 << 20, (string)c[0] + ": nothing out of proportion");
                Assert.IsNull(graph.SourceMesh, (string)c[0]);
                Assert.AreEqual(0, graph.nodeArray.Length, (string)c[0]);
                Assert.AreEqual(0, graph.vertices.Length, (string)c[0]);
            }
            // The good block of the same form loads.
            MeshGraphType good = new MeshGraphType();
            PathGraphSerializer goodReader = new PathGraphSerializer(finder).BeginRead(
                SettingsBlock(4, 6, Concat(Floats(12), new[] { 0, 1, 2, 0, 2, 3 })));
            goodReader.keyPrefix = "0";
            good.ReadSettings(goodReader);
            Assert.AreEqual(new[] { 0, 1, 2, 0, 2, 3 }, good.SourceMesh.triangles);
            Assert.AreEqual(new Vector3(1.5f, 2f, 2.5f), good.SourceMesh.vertices[1]);
        }

        static PathGraphSerializer NodeReader(PathFinder finder, int[] raw)
        {
            MemoryStream stream = new MemoryStream();
            BinaryWriter writer = new BinaryWriter(stream);
            foreach (int r in raw)
                writer.Write(r);
            writer.Flush();
            PathGraphSerializer serializer = new PathGraphSerializer(finder);
            serializer.reader = new BinaryReader(new MemoryStream(stream.ToArray()));
            return serializer;
        }

        [Test]
        public void DamagedNodeBlocksLeaveTheGraphEmptyWithOneError()
        {
            int[] corners = { 0, 1, 2, 0, 2, 3 };
            int[] verts = { 0, 0, 0, 0, 0, 100, 100, 0, 100, 100, 0, 0 };
            object[][] cases = {
                new object[] { "huge vertex count", Concat(corners, new[] { int.MaxValue }),
                               GameLiterals.MeshNodesCorrupt },
                new object[] { "negative vertex count", Concat(corners, new[] { -1 }), GameLiterals.MeshNodesCorrupt },
                new object[] { "corner past the vertices", Concat(new[] { 0, 1, 2, 0, 2, 4, 4 }, verts),
                               GameLiterals.MeshNodesCorrupt },
                new object[] { "cut short", new[] { 0, 1, 2, 0 }, GameLiterals.MeshNodesCorrupt },
                new object[] { "vertices cut short", Concat(corners, new[] { 4, 0, 0, 0 }),
                               GameLiterals.MeshNodesCorrupt },
            };
            foreach (object[] c in cases)
            {
                MeshGraphType graph = Build(kQuad, kQuadTriangles);
                PathNode[] nodes = graph.AllocateNodes(2);
                using (LogCapture log = new LogCapture())
                {
                    graph.ReadNodes(nodes, NodeReader(finder, (int[])c[1]));
                    Assert.AreEqual(new[] { (string)c[2] }, log.messages.ToArray(), (string)c[0]);
                }
                Assert.AreEqual(0, graph.nodeArray.Length, (string)c[0]);
                Assert.AreEqual(0, graph.vertices.Length, (string)c[0]);
            }

            // Nodes of another type, on either side.
            MeshGraphType other = Build(kQuad, kQuadTriangles);
            PathNode[] plain = { new PathNode(), new PathNode() };
            using (LogCapture log = new LogCapture())
            {
                other.ReadNodes(plain, NodeReader(finder, Concat(Concat(corners, new[] { 4 }), verts)));
                PathGraphSerializer serializer = Writer();
                long at = serializer.writer.BaseStream.Position;
                MeshGraphType.SerializeMeshNodes(other, plain, serializer);
                Assert.AreEqual(at, serializer.writer.BaseStream.Position, "nothing written");
                Assert.AreEqual(new[] { GameLiterals.MeshNodeOfWrongType, GameLiterals.MeshNodeOfWrongType },
                                log.messages.ToArray());
            }
            Assert.AreEqual(0, other.nodeArray.Length);

            // The good block loads and has its tree.
            MeshGraphType good = new MeshGraphType();
            PathNode[] fresh = good.AllocateNodes(2);
            good.nodeArray = fresh;
            good.ReadNodes(fresh, NodeReader(finder, Concat(Concat(corners, new[] { 4 }), verts)));
            Assert.AreEqual(4, good.vertices.Length);
            Assert.AreEqual(new Int3(100, 0, 100), good.vertices[2]);
            Assert.AreEqual(3, ((MeshGraphNode)fresh[1]).Vertex2);
            Assert.IsNotNull(good.boxTree.root);
        }

        // Truncated and mutated copies of a saved floor load without an exception and without
        // allocating beyond the stream; a graph that loads is whole.
        [Test]
        public void MutatedSavedFloorsNeverThrowNorLoadHalfAGraph()
        {
            byte[] bytes;
            SavedFloor(out bytes);
            System.Random random = new System.Random(1342);
            for (int round = 0; round < 300; round++)
            {
                byte[] copy;
                if (round % 3 == 0)
                {
                    copy = new byte[random.Next(bytes.Length)];
                    Array.Copy(bytes, copy, copy.Length);
                }
                else
                {
                    copy = (byte[])bytes.Clone();
                    for (int k = 0; k < 1 + round % 4; k++)
                        copy[random.Next(copy.Length)] = (byte)random.Next(256);
                }
                long memory = GC.GetTotalMemory(false);
                NavGraph[] graphs = Load(copy);
                Assert.Less(GC.GetTotalMemory(false) - memory, 32 << 20, "round " + round);
                Assert.IsNotNull(graphs, "round " + round);
                foreach (NavGraph g in graphs)
                {
                    MeshGraphType mesh = g as MeshGraphType;
                    if (mesh == null || mesh.nodeArray == null)
                        continue;
                    foreach (PathNode n in mesh.nodeArray)
                    {
                        MeshGraphNode node = (MeshGraphNode)n;
                        Assert.IsTrue(node.Vertex0 >= 0 && node.Vertex0 < mesh.vertices.Length, "round " + round);
                        Assert.IsTrue(node.Vertex1 >= 0 && node.Vertex1 < mesh.vertices.Length, "round " + round);
                        Assert.IsTrue(node.Vertex2 >= 0 && node.Vertex2 < mesh.vertices.Length, "round " + round);
                    }
                }
            }
        }
    }
}
