// The grid's placement, neighbour tables and scan on small physics fixtures: cell counts and
// matrices, the scan's order and failures, heights, slopes, climbing, corners, penalties that
// stay non-negative, erosion, texture rules and the registry.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace GridGraphTests
{
    [TestFixture]
    public class GridLayoutTests
    {
        PathFinder finder;
        readonly List<GameObject> fixtures = new List<GameObject>();

        // Fixtures far from the levels: at x 400 a flat ground (top 0, 10 x 10) with a wall of
        // obstacle at cells x = 4 (z 2 - 5); at x 500 three steps of ground: top 0 for x < 2,
        // 0.5 for x 2 - 3, 1.01 for x 4 - 5; at x 600 a slab rotated 45 degrees about z.
        static readonly Vector3 kFlat = new Vector3(405f, 0f, 405f);
        static readonly Vector3 kSteps = new Vector3(503f, 0f, 501f);
        static readonly Vector3 kSlope = new Vector3(600f, 0f, 600f);

        [TestFixtureSetUp]
        public void SetUpFixtures()
        {
            finder = GridScene.StartFinder();
            fixtures.Add(GridScene.Box(kFlat + new Vector3(0f, -0.5f, 0f), new Vector3(10f, 1f, 10f), 0));
            fixtures.Add(
                GridScene.Box(new Vector3(404.5f, 1f, 404f), new Vector3(1f, 2f, 4f), GridScene.kObstacleLayer));
            fixtures.Add(GridScene.Box(new Vector3(501f, -0.5f, 501f), new Vector3(2f, 1f, 2f), 0));
            fixtures.Add(GridScene.Box(new Vector3(503f, 0f, 501f), new Vector3(2f, 1f, 2f), 0));
            fixtures.Add(GridScene.Box(new Vector3(505f, 0.51f, 501f), new Vector3(2f, 1f, 2f), 0));
            GameObject slab = GridScene.Box(kSlope + new Vector3(0f, -0.5f, 0f), new Vector3(6f, 0.2f, 6f), 0);
            slab.transform.rotation = Quaternion.Euler(0f, 0f, 45f);
            fixtures.Add(slab);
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

        [Test]
        public void ConstructorDefaults()
        {
            GridGraphType grid = new GridGraphType();
            Assert.IsNotNull(grid.collisionTester);
            Assert.IsNotNull(grid.textureSettings);
            Assert.AreEqual(new Vector2(10f, 10f), grid.requestedSize);
            Assert.AreEqual(1f, grid.cellSize);
            Assert.AreEqual(1f, grid.cellAspect);
            Assert.AreEqual(1, grid.climbAxis);
            Assert.AreEqual(90f, grid.slopeLimit);
            Assert.IsTrue(grid.slopeCheck && grid.allowCornerCutting);
            Assert.AreEqual(NeighbourMode.Eight, grid.neighbourMode);
            Assert.AreEqual(40, grid.nearestSearchRings);
            Assert.AreEqual(10f, grid.linkMaxDistance);
            Assert.AreEqual(1f, grid.heightCostFactor);
            Assert.AreEqual(100f, grid.angleCostFactor);
            Assert.AreEqual(0, grid.cellsX + grid.cellsZ + grid.scanCount + grid.erosionPasses);
        }

        [TestCase(-10f, 5f, 1f, 10f, 5f, 1f, 10, 5)]
        [TestCase(2048f, 10f, 1f, 2048f, 10f, 2f, 1024, 5)]
        [TestCase(10f, 3000f, 0.5f, 10f, 3000f, 3000f / 1024f, 3, 1024)]
        [TestCase(9.999999f, 4f, 1f, 9.999999f, 4f, 1f, 10, 4)]
        [TestCase(10.4f, 4f, 1f, 10.4f, 4f, 1f, 10, 4)]
        [TestCase(0.3f, 0f, 1f, 1f, 1f, 1f, 1, 1)]
        public void PlacementSizesAndCounts(float w, float d, float cell, float gw, float gd, float expectedCell,
                                            int cx, int cz)
        {
            GridGraphType grid = new GridGraphType();
            grid.requestedSize = new Vector2(w, d);
            grid.cellSize = cell;
            grid.UpdatePlacement();
            Assert.AreEqual(Math.Max(gw, expectedCell), grid.gridSize.x, 1e-4f);
            Assert.AreEqual(Math.Max(gd, expectedCell), grid.gridSize.y, 1e-4f);
            Assert.AreEqual(expectedCell, grid.cellSize, 1e-6f);
            Assert.AreEqual(cx, grid.cellsX);
            Assert.AreEqual(cz, grid.cellsZ);
        }

        [Test]
        public void PlacementMatricesMapCellSpaceOntoTheRotatedStretchedGrid()
        {
            GridGraphType grid = new GridGraphType();
            grid.gridCenter = new Vector3(3f, 1f, -2f);
            grid.gridRotation = new Vector3(0f, 90f, 0f);
            grid.requestedSize = new Vector2(8f, 4f);
            grid.cellSize = 2f;
            grid.cellAspect = 0.5f;
            grid.UpdatePlacement();
            Assert.AreEqual(4, grid.cellsX);
            Assert.AreEqual(2, grid.cellsZ);
            Quaternion turn = Quaternion.Euler(0f, 90f, 0f);
            Assert.AreEqual(Matrix4x4.TRS(grid.gridCenter, turn, new Vector3(0.5f, 1f, 1f)), grid.frameMatrix);
            // Cell space: x along the grid's width (stretched by the aspect), z along its depth.
            Vector3 corner = grid.frameMatrix.MultiplyPoint3x4(new Vector3(-4f, 0f, -2f));
            AssertClose(corner, grid.placementMatrix.MultiplyPoint3x4(Vector3.zero));
            AssertClose(grid.gridCenter, grid.placementMatrix.MultiplyPoint3x4(new Vector3(2f, 0f, 1f)));
            AssertClose(new Vector3(1f, 0f, 0f), grid.placementMatrix.MultiplyVector(new Vector3(0f, 0f, 0.5f)));
            AssertClose(new Vector3(0f, 0f, -1f), grid.placementMatrix.MultiplyVector(new Vector3(1f, 0f, 0f)));
            AssertClose(new Vector3(1.5f, 7f, 0.5f),
                        grid.inversePlacement.MultiplyPoint3x4(
                            grid.placementMatrix.MultiplyPoint3x4(new Vector3(1.5f, 7f, 0.5f))));

            grid.cellsX = 6;
            grid.cellsZ = 3;
            grid.SizeFromCellCounts();
            Assert.AreEqual(new Vector2(12f, 6f), grid.requestedSize);
            Assert.AreEqual(6, grid.cellsX);
        }

        static void AssertClose(Vector3 expected, Vector3 actual)
        {
            Assert.AreEqual(0f, (expected - actual).magnitude, 1e-4f, expected + " vs " + actual);
        }

        [TestCase(1f, 100, 141)]
        [TestCase(0.5f, 50, 71)]
        [TestCase(2.5f, 250, 354)]
        public void NeighbourTables(float cell, int straight, int diagonal)
        {
            GridGraphType grid = new GridGraphType();
            grid.cellsX = 7;
            grid.cellSize = cell;
            grid.BuildNeighbourTables();
            CollectionAssert.AreEqual(new[] { -7, 1, 7, -1, -6, 8, 6, -8 }, grid.directionIndexSteps);
            CollectionAssert.AreEqual(
                new[] { straight, straight, straight, straight, diagonal, diagonal, diagonal, diagonal },
                grid.directionCosts);
            for (int d = 0; d < 8; d++)
                Assert.AreEqual(grid.directionStepX[d] + grid.directionStepZ[d] * 7, grid.directionIndexSteps[d]);
        }

        GridGraphType FlatGrid()
        {
            GridGraphType grid = GridScene.AddGrid(finder, kFlat, 10f, 10f);
            return grid;
        }

        [Test]
        public void ScansThatCannotRunChangeNothingButTheCount()
        {
            GridGraphType grid = FlatGrid();
            grid.cellSize = 0f;
            grid.ScanGraph();
            Assert.AreEqual(1, grid.scanCount);
            Assert.IsNull(grid.nodeArray);

            grid.cellSize = 1f;
            grid.requestedSize = new Vector2(float.PositiveInfinity, 5f);
            using (LogCapture log = new LogCapture())
            {
                grid.ScanGraph();
                CollectionAssert.AreEqual(new[] { GameLiterals.GridTooLarge }, log.messages);
            }
            Assert.AreEqual(2, grid.scanCount);
            Assert.IsNull(grid.nodeArray);
            Assert.IsNull(GridGraphNode.registeredGraphs, "nothing registered before the size check");
        }

        [Test]
        public void AScanPlacesNodesOnTheGroundAndBlocksTheWall()
        {
            GridGraphType grid = FlatGrid();
            finder.ScanAllGraphs();
            Assert.AreEqual(100, grid.cells.Length);
            Assert.AreSame(grid.nodeArray, grid.cells);
            Assert.AreSame(grid, GridGraphNode.registeredGraphs[0]);
            for (int z = 0; z < 10; z++)
            {
                for (int x = 0; x < 10; x++)
                {
                    GridGraphNode node = grid.cells[z * 10 + x];
                    Assert.AreEqual(z * 10 + x, node.GetCellIndex());
                    Assert.AreEqual(0, node.GetRegistryIndex());
                    Assert.AreEqual(new Int3(40000 + x * 100 + 50, 0, 40000 + z * 100 + 50), node.position);
                    bool wall = x == 4 && z >= 2 && z < 6;
                    Assert.AreEqual(!wall, node.walkable, "cell " + x + ", " + z);
                }
            }
            grid.ReleaseNodes();
            Assert.IsNull(grid.cells);
            Assert.IsNull(GridGraphNode.registeredGraphs, "the release unregisters the grid");
        }

        // Cells beside the wall's end: (3, 5) beside its last cell, whose diagonal 5 to (4, 6) passes
        // the wall's corner, and (3, 6) past the end; no diagonal ever leads into the wall.
        [TestCase(NeighbourMode.Four, true, 5 * 10 + 3, 0)]
        [TestCase((NeighbourMode)5, true, 5 * 10 + 3, 0)]
        [TestCase(NeighbourMode.Eight, false, 6 * 10 + 3, 1 << 5 | 1 << 6 | 1 << 7)]
        [TestCase(NeighbourMode.Eight, false, 5 * 10 + 3, 1 << 6 | 1 << 7)]
        [TestCase(NeighbourMode.Eight, true, 5 * 10 + 3, 1 << 5 | 1 << 6 | 1 << 7)]
        public void DiagonalsAndCorners(NeighbourMode mode, bool cutCorners, int cell, int diagonals)
        {
            GridGraphType grid = FlatGrid();
            grid.neighbourMode = mode;
            grid.allowCornerCutting = cutCorners;
            finder.ScanAllGraphs();
            Assert.AreEqual(diagonals, grid.cells[cell].gridLinks & 0xF0);
            if (mode != NeighbourMode.Eight)
                foreach (GridGraphNode node in grid.cells)
                    Assert.AreEqual(0, node.gridLinks & 0xF0);
        }

        [Test]
        public void ClimbLimitConnectsUpToItsHeightOnTheChosenAxis()
        {
            GridGraphType grid = GridScene.AddGrid(finder, kSteps, 6f, 2f);
            grid.climbLimit = 0.5f;
            finder.ScanAllGraphs();
            Assert.AreEqual(0, grid.cells[1].position.y);
            Assert.AreEqual(50, grid.cells[2].position.y);
            Assert.AreEqual(101, grid.cells[4].position.y);
            Assert.IsTrue(grid.cells[1].GetConnection(1), "0.5 up connects");
            Assert.IsTrue(grid.cells[2].GetConnection(3), "and 0.5 down");
            Assert.IsFalse(grid.cells[3].GetConnection(1), "0.51 does not");
            Assert.IsFalse(grid.cells[4].GetConnection(3));
            grid.climbAxis = 2;
            finder.ScanAllGraphs();
            Assert.IsFalse(grid.cells[1].GetConnection(2), "along z the cells are 1 apart");
            Assert.IsTrue(grid.cells[3].GetConnection(1), "and along x of the same row no difference");
        }

        [TestCase(90f, 0f, true)]
        [TestCase(46f, 0f, true)]
        [TestCase(44f, 0f, false)]
        [TestCase(0f, 0f, false)]
        public void SlopeLimitAgainstWorldUpAndTheAnglePenalty(float limit, float rotation, bool walkable)
        {
            GridGraphType grid = GridScene.AddGrid(finder, kSlope + new Vector3(0f, -3f, 0f), 2f, 2f);
            grid.gridRotation = new Vector3(rotation, 0f, 0f);
            grid.slopeLimit = limit;
            grid.angleCostEnabled = true;
            finder.ScanAllGraphs();
            foreach (GridGraphNode node in grid.cells)
            {
                Assert.AreEqual(walkable, node.walkable);
                Assert.AreEqual(Mathf.RoundToInt((1f - Mathf.Cos(45f * 0.0174532924f)) * 100f), node.penalty, 1);
            }
            // Flat ground passes even a limit of 0.
            GridGraphType flat = GridScene.AddGrid(finder, kFlat + new Vector3(-3f, 0f, 3f), 2f, 2f);
            flat.slopeLimit = 0f;
            finder.ScanAllGraphs();
            Assert.IsTrue(flat.cells[0].walkable);
        }

        [Test]
        public void PenaltiesStayNonNegativeBelowTheHeightOffsetAndWithNegativeFactors()
        {
            GridGraphType grid = GridScene.AddGrid(finder, kSteps, 6f, 2f);
            grid.heightCostEnabled = true;
            grid.heightCostOffset = 60f;
            finder.ScanAllGraphs();
            Assert.AreEqual(0, grid.cells[0].penalty, "height 0 below the offset 60");
            Assert.AreEqual(41, grid.cells[4].penalty, "height 101 above it");

            Texture2D texture = new Texture2D(6, 2);
            texture.SetPixels(Fill(12, new Color(1f, 0f, 0f, 1f)));
            texture.Apply();
            grid.heightCostEnabled = false;
            grid.textureSettings.Enabled = true;
            grid.textureSettings.SourceTexture = texture;
            grid.textureSettings.ChannelRoles[0] = ChannelRole.AddPenalty;
            grid.textureSettings.ChannelFactors[0] = -2f;
            finder.ScanAllGraphs();
            foreach (GridGraphNode node in grid.cells)
                Assert.AreEqual(0, node.penalty, "a negative channel factor");
            UnityEngineDestroy(texture);
        }

        static void UnityEngineDestroy(KorvaEngine.Object o)
        {
            KorvaEngine.Object.Destroy(o);
        }

        static Color[] Fill(int n, Color c)
        {
            Color[] colours = new Color[n];
            for (int i = 0; i < n; i++)
                colours[i] = c;
            return colours;
        }

        // Blue drives walkability and penalty, green the height, red adds penalty; the texture is
        // 4 x 3 on a 5 x 5 grid, so the last column and the last two rows keep their scan.
        [Test]
        public void TextureRulesApplyPerCellWithinTheTexture()
        {
            Texture2D texture = new Texture2D(4, 3);
            Color[] pixels = new Color[12];
            for (int i = 0; i < 12; i++)
                pixels[i] = new Color(10 * i / 255f, (i == 5 ? 0 : 7) / 255f, (i == 1 ? 0 : i == 2 ? 1 : 3) / 255f, 1f);
            texture.SetPixels(pixels);
            texture.Apply();
            Color32[] stored = texture.GetPixels32();
            Assert.AreEqual(new[] { 0, 1, 3 }, new[] { (int)stored[1].b, (int)stored[2].b, (int)stored[3].b },
                            "the bytes the rules read");
            Assert.AreEqual(new[] { 20, 30, 7, 0 },
                            new[] { (int)stored[2].r, (int)stored[3].r, (int)stored[3].g, (int)stored[5].g });
            GridGraphType grid = GridScene.AddGrid(finder, kFlat - new Vector3(2.5f, 0f, 2.5f), 5f, 5f);
            GridGraphSettings rules = grid.textureSettings;
            rules.Enabled = true;
            rules.SourceTexture = texture;
            rules.ChannelRoles = new[] { ChannelRole.AddPenalty, ChannelRole.SetHeight, ChannelRole.BlockOrAddPenalty };
            rules.ChannelFactors = new[] { 0.5f, 0.25f, 10f };
            finder.ScanAllGraphs();
            Assert.IsFalse(grid.cells[1].walkable, "blue 0 blocks");
            Assert.IsTrue(grid.cells[2].walkable);
            Assert.AreEqual(10, grid.cells[2].penalty, "red 20 x 0.5, blue 1 adds nothing");
            Assert.AreEqual(35, grid.cells[3].penalty, "red 30 x 0.5 + (3 - 1) x 10");
            Assert.AreEqual(175, grid.cells[3].position.y, "green 7 x 0.25 world units");
            Assert.AreEqual(0, grid.cells[5 + 1].position.y, "pixel 5 has green 0");
            Assert.AreEqual(0, grid.cells[4].penalty, "column 4 lies beyond the texture");
            Assert.AreEqual(0, grid.cells[3 * 5].penalty, "row 3 too");
            Assert.AreEqual(0, grid.cells[4].position.y);

            // A texture that cannot be read any more: a warning, and the scan without the rules.
            texture.Apply(false, true);
            using (LogCapture log = new LogCapture())
            {
                finder.ScanAllGraphs();
                Assert.AreEqual(1, log.CountOf(LogType.Warning));
                StringAssert.StartsWith(GameLiterals.GridTextureUnreadable,
                                        log.messages[log.types.IndexOf(LogType.Warning)]);
            }
            Assert.IsNull(rules.pixels);
            Assert.IsTrue(grid.cells[1].walkable);
            UnityEngineDestroy(texture);
        }

        [Test]
        public void OneErosionPassShrinksABlockByItsBorder()
        {
            // Ground only under a 5 x 5 block in the middle of a 9 x 9 grid.
            GameObject block = GridScene.Box(new Vector3(1004.5f, -0.5f, 1004.5f), new Vector3(5f, 1f, 5f), 0);
            GridScene.Settle();
            try
            {
                GridGraphType grid = GridScene.AddGrid(finder, new Vector3(1004.5f, 0f, 1004.5f), 9f, 9f);
                grid.erosionPasses = 1;
                finder.ScanAllGraphs();
                for (int z = 0; z < 9; z++)
                    for (int x = 0; x < 9; x++)
                        Assert.AreEqual(x >= 3 && x <= 5 && z >= 3 && z <= 5, grid.cells[z * 9 + x].walkable,
                                        x + ", " + z);
                Assert.AreEqual(0, grid.cells[2 * 9 + 2].gridLinks, "the eroded ring is disconnected");
                Assert.AreEqual(1 << 1 | 1 << 2 | 1 << 5, grid.cells[3 * 9 + 3].gridLinks,
                                "the inner corner keeps its inward links");
            }
            finally
            {
                GridScene.Remove(new[] { block });
            }
        }

        [Test]
        public void EveryScanSubscribesTheLinkingOfOtherGridsOnce()
        {
            GridGraphType grid = FlatGrid();
            finder.ScanAllGraphs();
            finder.ScanAllGraphs();
            Assert.AreEqual(2, grid.scanCount);
            Assert.IsNull(PathFinder.ScanFinished, "the handler unsubscribed itself after each scan");
        }
    }
}
