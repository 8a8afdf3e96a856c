// Grids saved and loaded through the graph store: settings under their eighteen keys with the
// fallbacks of missing ones, node heights in two or four bytes as Python's struct module reads
// them, and scanned grids (turned, tilted, raised, high up) whose nodes come back where they were
// with their penalties, flags and links; settings whose cell counts do not fit the saved nodes
// load no nodes.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace GridGraphTests
{
    [TestFixture]
    public class GridPersistenceTests
    {
        PathFinder finder;
        readonly List<GameObject> fixtures = new List<GameObject>();

        // Ground at x, z 880 - 920 with a step and an obstacle, and a plateau whose top is at 400.
        static readonly Vector3 kGround = new Vector3(900f, 0f, 900f);
        static readonly Vector3 kPlateau = new Vector3(1000f, 400f, 900f);
        const int kAllNodeData = 0x1F;

        [TestFixtureSetUp]
        public void SetUpFixtures()
        {
            finder = GridScene.StartFinder();
            fixtures.Add(GridScene.Box(kGround + new Vector3(0f, -0.5f, 0f), new Vector3(40f, 1f, 40f), 0));
            fixtures.Add(GridScene.Box(kGround + new Vector3(3f, 0.35f, -2f), new Vector3(4f, 0.7f, 5f), 0));
            fixtures.Add(
                GridScene.Box(kGround + new Vector3(-4f, 1f, 3f), new Vector3(2f, 2f, 3f), GridScene.kObstacleLayer));
            fixtures.Add(GridScene.Box(kPlateau + new Vector3(0f, -0.5f, 0f), new Vector3(40f, 1f, 40f), 0));
            GridScene.Settle();
        }

        [TestFixtureTearDown]
        public void TearDownFixtures()
        {
            GridScene.Remove(fixtures);
            GridScene.StopFinder(finder);
        }

        [TearDown]
        public void DropGrids()
        {
            finder.graphStore.graphs = null;
            GridGraphNode.registeredGraphs = null;
        }

        static string Hex(byte[] bytes)
        {
            StringBuilder text = new StringBuilder(bytes.Length * 2);
            foreach (byte b in bytes)
                text.Append(b.ToString("x2"));
            return text.ToString();
        }

        // The flag byte and heights that the Python reader finds.
        static int[] PythonHeights(string mode, byte[] bytes, out int flag)
        {
            string[] lines = GridScene.Oracle("heights " + mode, Hex(bytes) + "\n");
            flag = int.Parse(lines[0]);
            return lines.Length < 2 ? new int[0] : Array.ConvertAll(lines[1].Split(' '), int.Parse);
        }

        NavGraph[] Load(byte[] bytes)
        {
            PathGraphStore loaded = new PathGraphStore();
            loaded.CollectGraphTypes();
            loaded.LoadGraphsFromBytes(new PathGraphSerializer(finder), bytes);
            return loaded.graphs;
        }

        // Rotation, centre relative to the ground (the plateau for y 350), whether heights need
        // four bytes.
        [TestCase(0f, 0f, 0f, 0f, false)]
        [TestCase(0f, 30f, 0f, -2f, false)]
        [TestCase(10f, 0f, 5f, -1f, false)]
        [TestCase(-8f, 135f, 4f, -0.75f, false)]
        [TestCase(0f, 45f, 0f, 350f, true)]
        public void ScannedGridsComeBackWithEveryNodeWhereItWas(float rx, float ry, float rz, float y, bool wide)
        {
            Vector3 centre = (y > 300f ? new Vector3(kPlateau.x, y, kPlateau.z) : kGround + new Vector3(0f, y, 0f));
            GridGraphType grid = GridScene.AddGrid(finder, centre, 16f, 12f);
            grid.gridRotation = new Vector3(rx, ry, rz);
            grid.cellSize = 0.75f;
            grid.heightCostEnabled = true; // penalties that follow the heights
            grid.heightCostFactor = 0.5f;
            finder.ScanAllGraphs();
            int walkable = 0;
            foreach (GridGraphNode node in grid.cells)
                walkable += node.walkable ? 1 : 0;
            Assert.Greater(walkable, grid.cells.Length / 2, "ground under the grid");
            finder.graphStore.StoreStartupCache(kAllNodeData);
            byte[] bytes = finder.graphStore.startupCache;

            int flag;
            int[] heights = PythonHeights("block 0", bytes, out flag);
            Assert.AreEqual(wide ? 1 : 0, flag);
            Assert.AreEqual(grid.cells.Length, heights.Length);
            for (int i = 0; i < heights.Length; i++)
                Assert.AreEqual(grid.cells[i].position.y, heights[i], "height of cell " + i);

            NavGraph[] graphs = Load(bytes);
            Assert.AreEqual(1, graphs.Length);
            GridGraphType back = (GridGraphType)graphs[0];
            Assert.AreNotSame(grid, back);
            Assert.AreEqual(grid.cellsX * grid.cellsZ, back.nodeArray.Length);
            Assert.AreEqual(back.nodeArray.Length, back.cells.Length);
            int g = Array.IndexOf(GridGraphNode.registeredGraphs, back);
            Assert.GreaterOrEqual(g, 0, "registered");
            for (int i = 0; i < grid.cells.Length; i++)
            {
                GridGraphNode a = grid.cells[i], b = back.cells[i];
                Assert.AreSame(back.nodeArray[i], b);
                Int3 d = a.position - b.position;
                if (rx == 0f && ry == 0f && rz == 0f && y == 0f)
                    Assert.AreEqual(a.position, b.position, "exactly, cell " + i);
                else
                    Assert.IsTrue(Math.Abs(d.x) <= 1 && d.y == 0 && Math.Abs(d.z) <= 1,
                                  "cell " + i + ": " + a.position + " came back at " + b.position);
                Assert.AreEqual(a.penalty, b.penalty, "penalty of cell " + i);
                Assert.AreEqual(a.flags, b.flags, "flags (links, walkability, area) of cell " + i);
                Assert.AreEqual(i, b.GetCellIndex());
                Assert.AreEqual(g, b.GetRegistryIndex());
            }
            back.ReleaseNodes();
        }

        // A grid of the store with nodes made up instead of scanned: seeded placement, heights
        // (four-byte ones too), penalties, flags and links with costs within the grid.
        GridGraphType MadeUpGrid(System.Random random, bool wide)
        {
            GridGraphType grid = GridScene.AddGrid(finder, new Vector3(0f, 0f, 0f), 1f, 1f);
            grid.gridCenter = new Vector3(random.Next(-5000, 5000) * 0.37f, random.Next(-300, 300) * 0.5f,
                                          random.Next(-5000, 5000) * 0.41f);
            float[] angles = { 0f, 90f, -90f, 180f, 45f, (float)(random.NextDouble() * 360.0 - 180.0) };
            grid.gridRotation = new Vector3(angles[random.Next(angles.Length)], angles[random.Next(angles.Length)],
                                            angles[random.Next(angles.Length)]);
            grid.cellSize = 0.25f + (float)random.NextDouble() * 2f;
            grid.cellAspect = 0.5f + (float)random.NextDouble();
            grid.requestedSize = new Vector2(grid.cellSize * random.Next(1, 13), grid.cellSize * random.Next(1, 13));
            grid.UpdatePlacement();
            PathNode[] nodes = grid.AllocateNodes(grid.cellsX * grid.cellsZ);
            for (int i = 0; i < nodes.Length; i++)
            {
                PathNode node = nodes[i];
                int h = wide ? random.Next(-3000000, 3000000) : random.Next(-32767, 32768);
                node.position = new Int3(random.Next(), h, random.Next());
                node.penalty = random.Next(4) == 0 ? random.Next() : random.Next(3);
                node.flags = random.Next(3) == 0 ? (uint)random.Next() * 2u : (uint)random.Next(2) << 23;
                int count = random.Next(5) == 0 ? random.Next(1, 5) : 0;
                node.links = new PathNode[count];
                node.linkCosts = new int[count];
                for (int l = 0; l < count; l++)
                {
                    node.links[l] = nodes[random.Next(nodes.Length)];
                    node.linkCosts[l] = random.Next(-5, 100000);
                }
            }
            grid.nodeArray = nodes;
            grid.cells = (GridGraphNode[])nodes;
            return grid;
        }

        // Where the load placed a node before it read the block's bytes itself: through the
        // vector and matrix helpers.
        static Int3 PlacedByTheHelpers(GridGraphType grid, int x, int z, int h)
        {
            Matrix4x4 m = grid.placementMatrix;
            Vector3 up = m.MultiplyVector(new Vector3(0f, 1f, 0f));
            if (Mathf.Abs(up.y) > 1e-3f)
            {
                Vector3 p = m.MultiplyPoint3x4(new Vector3(x + 0.5f, 0f, z + 0.5f));
                p += up * ((Int3.ToWorld(h) - p.y) / up.y);
                Int3 q = Int3.FromVector3(p);
                return new Int3(q.x, h, q.z);
            }
            return Int3.FromVector3(m.MultiplyPoint3x4(new Vector3(x + 0.5f, Int3.ToWorld(h), z + 0.5f)));
        }

        // Made-up grids under every node-data mask that carries nodes: each loaded node stands
        // where the helpers place its saved height and keeps its penalty (at least 0), flags,
        // cell and registry word, links and costs (0 without them).
        [Test]
        public void LoadedNodesAreWhereTheHelpersPlaceThemWithTheSavedFields()
        {
            System.Random random = new System.Random(20061219);
            int[] masks = { 0x1F, 0x17, 0x13, 0x11, 0x0F, 0x03, 0x01 };
            for (int round = 0; round < 28; round++)
            {
                int mask = masks[round % masks.Length];
                finder.graphStore.graphs = null;
                GridGraphNode.registeredGraphs = null;
                GridGraphType[] made = { MadeUpGrid(random, round % 4 == 3), MadeUpGrid(random, false) };
                finder.graphStore.StoreStartupCache(mask);
                NavGraph[] graphs = Load(finder.graphStore.startupCache);
                Assert.AreEqual(2, graphs.Length);
                for (int k = 0; k < 2; k++)
                {
                    GridGraphType grid = made[k], back = (GridGraphType)graphs[k];
                    int g = Array.IndexOf(GridGraphNode.registeredGraphs, back);
                    Assert.AreEqual(grid.cells.Length, back.cells.Length);
                    for (int i = 0; i < grid.cells.Length; i++)
                    {
                        GridGraphNode a = grid.cells[i], b = back.cells[i];
                        string label = "round " + round + ", grid " + k + ", cell " + i;
                        Assert.AreSame(back.nodeArray[i], b, label);
                        Assert.AreEqual(PlacedByTheHelpers(back, i % back.cellsX, i / back.cellsX, a.position.y),
                                        b.position, label);
                        Assert.AreEqual(i | g << 24, b.indexAndGraph, label);
                        Assert.AreEqual(a.penalty, b.penalty, label);
                        Assert.AreEqual(a.flags, b.flags, label);
                        if ((mask & SerializerStaticData.CarryLinks) == 0)
                        {
                            Assert.IsNull(b.links, label);
                            continue;
                        }
                        Assert.AreEqual(a.links.Length, b.links.Length, label);
                        for (int l = 0; l < a.links.Length; l++)
                        {
                            Assert.AreSame(back.nodeArray[Array.IndexOf(grid.nodeArray, a.links[l])], b.links[l],
                                           label);
                            int cost = (mask & SerializerStaticData.CarryLinkCosts) != 0 ? a.linkCosts[l] : 0;
                            Assert.AreEqual(cost, b.linkCosts[l], label);
                        }
                    }
                }
            }
        }

        // A load into the store that already holds the grids takes their dropped cells back:
        // every cell comes back as a load into an empty store makes it, whatever a search or the
        // game left in it, under every node-data mask that carries nodes.
        [Test]
        public void ReloadedGridsTakeTheirCellsBackAsNewOnes()
        {
            System.Random random = new System.Random(20261228);
            int[] masks = { 0x1F, 0x17, 0x13, 0x11, 0x0F, 0x03, 0x01 };
            for (int round = 0; round < 14; round++)
            {
                int mask = masks[round % masks.Length];
                finder.graphStore.graphs = null;
                GridGraphNode.registeredGraphs = null;
                GridGraphType[] made = { MadeUpGrid(random, round % 4 == 3), MadeUpGrid(random, false) };
                finder.graphStore.StoreStartupCache(mask);
                byte[] bytes = finder.graphStore.startupCache;
                NavGraph[] fresh = Load(bytes);
                PathNode[][] before = { made[0].nodeArray, made[1].nodeArray };
                foreach (GridGraphType grid in made)
                    foreach (GridGraphNode node in grid.cells)
                    {
                        node.parent = node;
                        node.g = random.Next();
                        node.h = random.Next();
                        node.entryCost = random.Next();
                        node.searchId = random.Next();
                        node.targetMark = true;
                    }
                finder.graphStore.LoadGraphsFromBytes(new PathGraphSerializer(finder), bytes);
                for (int k = 0; k < 2; k++)
                {
                    GridGraphType a = (GridGraphType)fresh[k], b = (GridGraphType)finder.graphStore.graphs[k];
                    string label = "round " + round + ", grid " + k;
                    Assert.AreSame(made[k], b, label);
                    Assert.AreSame(before[k], b.nodeArray, label + ": the cells taken back");
                    Assert.AreSame(b.nodeArray, b.cells, label);
                    int ga = Array.IndexOf(GridGraphNode.registeredGraphs, a);
                    int gb = Array.IndexOf(GridGraphNode.registeredGraphs, b);
                    for (int i = 0; i < a.cells.Length; i++)
                    {
                        GridGraphNode x = a.cells[i], y = b.cells[i];
                        string cell = label + ", cell " + i;
                        Assert.AreEqual(x.position, y.position, cell);
                        Assert.AreEqual(x.penalty, y.penalty, cell);
                        Assert.AreEqual(x.flags, y.flags, cell);
                        Assert.AreEqual(i | ga << 24, x.indexAndGraph, cell);
                        Assert.AreEqual(i | gb << 24, y.indexAndGraph, cell);
                        Assert.IsNull(y.parent, cell);
                        Assert.AreEqual(new[] { x.g, x.h, x.entryCost, x.searchId },
                                        new[] { y.g, y.h, y.entryCost, y.searchId }, cell);
                        Assert.AreEqual(x.links == null, y.links == null, cell);
                        if (x.links == null)
                            continue;
                        Assert.AreEqual(x.links.Length, y.links.Length, cell);
                        for (int l = 0; l < x.links.Length; l++)
                        {
                            Assert.AreEqual(Array.IndexOf(a.nodeArray, x.links[l]),
                                            Array.IndexOf(b.nodeArray, y.links[l]), cell);
                            Assert.AreEqual(x.linkCosts[l], y.linkCosts[l], cell);
                        }
                    }
                }
            }
        }

        // A node section that runs past the block fails the load as the reader fails it: links
        // counted past the end, and a penalty run of no nodes (the runs then never advance).
        [Test]
        public void ASectionThatRunsPastTheBlockFailsTheLoadWithTheReadersMessage()
        {
            string endOfStream = null;
            try
            {
                new BinaryReader(new MemoryStream(new byte[3])).ReadInt32();
            }
            catch (EndOfStreamException e)
            {
                endOfStream = e.Message;
            }
            System.Random random = new System.Random(7);
            GridGraphType grid = MadeUpGrid(random, false);
            PathNode last = grid.nodeArray[grid.nodeArray.Length - 1];
            last.links = new PathNode[0]; // its link count is the section's last byte
            last.linkCosts = new int[0];
            finder.graphStore.StoreStartupCache(kAllNodeData);
            byte[] whole = finder.graphStore.startupCache;
            PathGraphSerializer opened = new PathGraphSerializer(finder).BeginRead(whole);
            int userLinks = opened.namedPositions[GameLiterals.AnchorUserLinks];
            int heightsEnd = opened.namedPositions["0" + GameLiterals.AnchorNodeSection + GameLiterals.KeySeparator +
                                                   GameLiterals.AnchorNodeDataEnd];
            // Each case: a position and the bytes written there.
            object[][] cases = {
                new object[] { userLinks - 1, new byte[] { 255 } }, // the last node's link count
                new object[] { heightsEnd, new byte[] { 0 } },
            };
            foreach (object[] c in cases)
            {
                byte[] bytes = (byte[])whole.Clone();
                int at = (int)c[0];
                byte[] patch = (byte[])c[1];
                Array.Copy(patch, 0, bytes, at, patch.Length);
                PathGraphStore loaded = new PathGraphStore();
                loaded.CollectGraphTypes();
                using (LogCapture log = new LogCapture())
                {
                    loaded.LoadGraphsFromBytes(new PathGraphSerializer(finder), bytes);
                    CollectionAssert.Contains(log.messages, GameLiterals.GraphsLoadFailed + endOfStream,
                                              "patched at " + at);
                }
                Assert.AreEqual(0, loaded.graphs.Length);
                Assert.AreEqual(bytes, loaded.failedDataBackup);
            }
        }

        [Test]
        public void HeightsTakeTwoBytesUnlessOneIsBeyond32767EitherWay()
        {
            int[][] cases = {
                new[] { 0, 32767, -32767, 150 },
                new[] { -100, -200, -32767 },
                new[] { 12, 32768 },
                new[] { -32768, -1 },
                new[] { 2000000, -2000000 },
                new int[0],
            };
            GridGraphType grid = new GridGraphType();
            foreach (int[] heights in cases)
            {
                PathNode[] nodes = grid.AllocateNodes(heights.Length);
                for (int i = 0; i < heights.Length; i++)
                    nodes[i].position = new Int3(i * 100, heights[i], 0);
                PathGraphSerializer serializer = new PathGraphSerializer(finder);
                MemoryStream stream = new MemoryStream();
                serializer.writer = new BinaryWriter(stream);
                grid.WriteNodes(nodes, serializer);
                byte[] bytes = stream.ToArray();
                bool wide = Array.Exists(heights, h => h > 32767 || h < -32767);
                string label = string.Join(",", Array.ConvertAll(heights, h => h.ToString()));
                Assert.AreEqual(1 + heights.Length * (wide ? 4 : 2), bytes.Length, label);
                int flag;
                int[] read = PythonHeights("section", bytes, out flag);
                Assert.AreEqual(wide ? 1 : 0, flag, label);
                CollectionAssert.AreEqual(heights, read, label);
            }
        }

        [Test]
        public void SettingsGoUnderEighteenKeysInOrderAndComeBackWithTheirFallbacks()
        {
            GridGraphType grid = new GridGraphType();
            grid.requestedSize = new Vector2(12f, 7f);
            grid.allowCornerCutting = false;
            grid.neighbourMode = NeighbourMode.Four;
            grid.gridCenter = new Vector3(1f, 2f, 3f);
            grid.gridRotation = new Vector3(0f, 15f, 0f);
            grid.cellSize = 0.5f;
            grid.collisionTester = null;
            grid.climbLimit = 0.4f;
            grid.climbAxis = 2;
            grid.slopeLimit = 35f;
            grid.erosionPasses = 2;
            grid.angleCostEnabled = true;
            grid.angleCostFactor = 3f;
            grid.heightCostEnabled = true;
            grid.heightCostOffset = -4f;
            grid.heightCostFactor = 0.25f;
            grid.cellAspect = 1.5f;
            grid.textureSettings.Enabled = true;
            grid.textureSettings.ChannelFactors[1] = 7f;
            grid.slopeCheck = false;

            PathGraphSerializer writer = new PathGraphSerializer(finder);
            writer.BeginWrite();
            writer.nodeDataFlags = kAllNodeData;
            writer.keyPrefix = "0";
            grid.WriteSettings(writer);
            writer.keyPrefix = "";
            writer.Finish();
            Assert.AreEqual(kAllNodeData & ~SerializerStaticData.CarryPositions, writer.nodeDataFlags);
            Assert.IsNull(grid.collisionTester, "the defaults written are not kept");
            string[] order = {
                GameLiterals.GridRequestedSizeKey,    GameLiterals.GridCornerCuttingKey,
                GameLiterals.GridNeighbourModeKey,    GameLiterals.GridCenterKey,
                GameLiterals.GridRotationKey,         GameLiterals.GridCellSizeKey,
                GameLiterals.GridCollisionKey,        GameLiterals.GridClimbLimitKey,
                GameLiterals.GridClimbAxisKey,        GameLiterals.GridSlopeLimitKey,
                GameLiterals.GridErosionKey,          GameLiterals.GridAngleCostEnabledKey,
                GameLiterals.GridAngleCostFactorKey,  GameLiterals.GridHeightCostEnabledKey,
                GameLiterals.GridHeightCostOffsetKey, GameLiterals.GridHeightCostFactorKey,
                GameLiterals.GridCellAspectKey,       GameLiterals.GridTextureSettingsKey,
            };
            Assert.AreEqual(18, new HashSet<string>(order).Count);
            int previous = -1;
            foreach (string key in order)
            {
                int at = writer.namedPositions["0" + GameLiterals.KeySeparator + key];
                Assert.Greater(at, previous, key);
                previous = at;
            }

            // A reused graph takes every saved value and keeps those that are not saved.
            GridGraphType reused = new GridGraphType();
            reused.slopeCheck = false;
            reused.linkOtherGrids = true;
            reused.linkMaxDistance = 3f;
            reused.nearestSearchRings = 7;
            PathGraphSerializer reader = new PathGraphSerializer(finder).BeginRead(writer.WrittenBytes());
            reader.keyPrefix = "0";
            reused.ReadSettings(reader);
            Assert.AreEqual(new Vector2(12f, 7f), reused.requestedSize);
            Assert.IsFalse(reused.allowCornerCutting);
            Assert.AreEqual(NeighbourMode.Four, reused.neighbourMode);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), reused.gridCenter);
            Assert.AreEqual(new Vector3(0f, 15f, 0f), reused.gridRotation);
            Assert.AreEqual(0.5f, reused.cellSize);
            Assert.IsNotNull(reused.collisionTester);
            Assert.AreEqual(new GraphCollisionTester().shapeDiameter, reused.collisionTester.shapeDiameter);
            Assert.AreEqual(new float[] { 0.4f, 35f, 3f, -4f, 0.25f, 1.5f },
                            new[] { reused.climbLimit, reused.slopeLimit, reused.angleCostFactor,
                                    reused.heightCostOffset, reused.heightCostFactor, reused.cellAspect });
            Assert.AreEqual(new[] { 2, 2 }, new[] { reused.climbAxis, reused.erosionPasses });
            Assert.IsTrue(reused.angleCostEnabled && reused.heightCostEnabled);
            Assert.IsTrue(reused.textureSettings.Enabled);
            Assert.AreEqual(7f, reused.textureSettings.ChannelFactors[1]);
            Assert.AreEqual(new object[] { false, true, 3f, 7 },
                            new object[] { reused.slopeCheck, reused.linkOtherGrids, reused.linkMaxDistance,
                                           reused.nearestSearchRings },
                            "not saved: kept");
            Assert.AreEqual(24, reused.cellsX, "the placement is rebuilt");
            Assert.AreEqual(14, reused.cellsZ);
            Assert.AreEqual(24 + 1, reused.directionIndexSteps[5], "the neighbour tables too");

            // Only two keys: the fallbacks 1, 90 and 1, zero values for the rest, no tester and
            // new texture settings.
            PathGraphSerializer sparse = new PathGraphSerializer(finder);
            sparse.BeginWrite();
            sparse.keyPrefix = "0";
            sparse.PutSetting(GameLiterals.GridRequestedSizeKey, new Vector2(4f, 4f));
            sparse.PutSetting(GameLiterals.GridCellSizeKey, 1f);
            sparse.keyPrefix = "";
            sparse.Finish();
            GridGraphType fresh = new GridGraphType();
            PathGraphSerializer sparseReader = new PathGraphSerializer(finder).BeginRead(sparse.WrittenBytes());
            sparseReader.keyPrefix = "0";
            using (LogCapture log = new LogCapture())
            {
                fresh.ReadSettings(sparseReader);
                Assert.AreEqual(16, log.CountOf(LogType.Log), "one line per missing key");
                Assert.AreEqual(log.messages.Count, log.CountOf(LogType.Log));
            }
            Assert.AreEqual(new[] { 1, 0 }, new[] { fresh.climbAxis, fresh.erosionPasses });
            Assert.AreEqual(new[] { 90f, 1f, 0f, 0f }, new[] { fresh.slopeLimit, fresh.cellAspect,
                                                               fresh.heightCostFactor, fresh.angleCostFactor });
            Assert.AreEqual(NeighbourMode.Four, fresh.neighbourMode, "the zero value, not the constructor's");
            Assert.IsNull(fresh.collisionTester);
            Assert.IsNotNull(fresh.textureSettings);
            Assert.IsFalse(fresh.textureSettings.Enabled);
            Assert.AreEqual(4, fresh.cellsX);
        }

        [Test]
        public void SettingsWhoseCellCountsDisagreeWithTheSavedNodesLoadNoNodesWithOneError()
        {
            GridGraphType grid = GridScene.AddGrid(finder, kGround, 10f, 10f);
            finder.ScanAllGraphs();
            grid.requestedSize = new Vector2(12f, 10f); // 120 cells in the settings, 100 nodes saved
            finder.graphStore.StoreStartupCache(kAllNodeData);
            NavGraph[] graphs;
            using (LogCapture log = new LogCapture())
            {
                graphs = Load(finder.graphStore.startupCache);
                Assert.AreEqual(1, log.CountOf(LogType.Error));
                CollectionAssert.Contains(log.messages, GameLiterals.GridNodeCountMismatch);
            }
            GridGraphType back = (GridGraphType)graphs[0];
            Assert.IsNull(back.nodeArray);
            Assert.IsNull(back.cells);
            Assert.AreEqual(12, back.cellsX);

            // Nodes of another type stop the reading with one error.
            PathNode[] plain = new PathNode[100];
            for (int i = 0; i < plain.Length; i++)
                plain[i] = new PathNode();
            PathGraphSerializer serializer = new PathGraphSerializer(finder);
            serializer.reader = new BinaryReader(new MemoryStream(new byte[201]));
            back.requestedSize = new Vector2(10f, 10f);
            using (LogCapture log = new LogCapture())
            {
                back.ReadNodes(plain, serializer);
                CollectionAssert.AreEqual(new[] { GameLiterals.GridNodeOfWrongType }, log.messages);
            }
            Assert.AreEqual(100, back.cells.Length);
            CollectionAssert.AreEqual(new GridGraphNode[100], back.cells);

            // A missing node in a grid's own node array: the cells hold the nodes before it and
            // nothing after, in an array of their own.
            GridGraphNode[] typed = new GridGraphNode[100];
            for (int i = 0; i < typed.Length; i++)
                typed[i] = i == 37 ? null : new GridGraphNode();
            serializer.reader = new BinaryReader(new MemoryStream(new byte[201]));
            using (LogCapture log = new LogCapture())
            {
                back.ReadNodes(typed, serializer);
                CollectionAssert.AreEqual(new[] { GameLiterals.GridNodeOfWrongType }, log.messages);
            }
            Assert.AreNotSame(typed, back.cells);
            for (int i = 0; i < 100; i++)
                Assert.AreSame(i < 37 ? typed[i] : null, back.cells[i], "cell " + i);
            back.ReleaseNodes();
        }
    }
}
