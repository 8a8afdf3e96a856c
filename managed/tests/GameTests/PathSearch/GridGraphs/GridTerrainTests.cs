// Scans of the generated terrain level: every node against the ground and obstacles read back
// from the level description in Python, the link bits and connected regions against networkx on
// the scanned walkability, erosion, and the links between two grids that meet.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace GridGraphTests
{
    [TestFixture]
    public class GridTerrainTests
    {
        PathFinder finder;

        // The terrain's tiles cover x 0 - 32, z 0 - 24.
        static readonly Vector3 kCentre = new Vector3(16f, 0f, 12f);

        [TestFixtureSetUp]
        public void LoadTerrain()
        {
            if (!EngineHost.hasBundle)
                Assert.Ignore("the terrain is the bundle's");
            Assert.IsTrue(EngineHost.LoadLevel("GridTerrain"));
            EngineHost.StepFrames(2);
            finder = GridScene.StartFinder();
        }

        [TestFixtureTearDown]
        public void Unload()
        {
            if (EngineHost.hasBundle)
            {
                GridScene.StopFinder(finder);
                EngineHost.LoadLevel("GridShell");
            }
        }

        [TearDown]
        public void DropGrids()
        {
            if (finder != null)
                finder.graphStore.graphs = null;
            GridGraphNode.registeredGraphs = null;
        }

        GridGraphType TerrainGrid()
        {
            GridGraphType grid = GridScene.AddGrid(finder, kCentre, 32f, 24f);
            grid.slopeLimit = 30f;
            return grid;
        }

        [Test]
        public void HeightsAndWalkabilityFollowTheGeometry()
        {
            GridGraphType grid = TerrainGrid();
            finder.ScanAllGraphs();
            StringBuilder input = new StringBuilder();
            foreach (GridGraphNode node in grid.cells)
                input.Append(GridScene.F(Int3.ToWorld(node.position.x))).Append(' ')
                     .Append(GridScene.F(Int3.ToWorld(node.position.z))).Append('\n');
            string[] expected = GridScene.Oracle("geometry " + GridScene.Description + " GridTerrain " +
                                                 GridScene.F(GridScene.kShapeDiameter * 0.5f), input.ToString());
            Assert.AreEqual(grid.cells.Length, expected.Length);
            float cosLimit = Mathf.Cos(30f * 0.0174532924f);
            int checkedCells = 0, skipped = 0, holes = 0, obstacles = 0, steep = 0;
            List<string> wrong = new List<string>();
            for (int i = 0; i < grid.cells.Length; i++)
            {
                string[] f = expected[i].Split(' ');
                if (f[4] == "1")
                {
                    skipped++;
                    continue;
                }
                GridGraphNode node = grid.cells[i];
                float height = GridScene.ParseF(f[0]);
                bool ground = f[2] == "1", blocked = f[3] == "1";
                bool tooSteep = ground && GridScene.ParseF(f[1]) < cosLimit;
                bool walkable = ground && !blocked && !tooSteep;
                holes += ground ? 0 : 1;
                obstacles += blocked && ground ? 1 : 0;
                steep += tooSteep ? 1 : 0;
                string where = "cell " + (i % grid.cellsX) + ", " + (i / grid.cellsX);
                if (ground && Math.Abs(Int3.ToWorld(node.position.y) - height) > 0.01f)
                    wrong.Add(where + ": height " + Int3.ToWorld(node.position.y) + " instead of " + height);
                if (node.walkable != walkable)
                    wrong.Add(where + ": walkable " + node.walkable + " instead of " + walkable + " (" + expected[i] +
                              ")");
                checkedCells++;
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
            Assert.Less(skipped, grid.cells.Length / 20, "cells too close to an edge to compare");
            Assert.AreEqual(16, holes, "the hole is one tile");
            Assert.Greater(obstacles, 20);
            Assert.Greater(steep, 5);
            Console.WriteLine("terrain: " + checkedCells + " cells compared, " + skipped + " near edges, " + obstacles +
                              " under obstacles, " + steep + " too steep");
        }

        // The link bits of every cell and the number of connected regions, against networkx on
        // the scanned walkability and heights, in every mode; with a climb limit too.
        [TestCase(NeighbourMode.Eight, true, 0f)]
        [TestCase(NeighbourMode.Eight, false, 0f)]
        [TestCase(NeighbourMode.Four, true, 0f)]
        [TestCase(NeighbourMode.Eight, true, 0.4f)]
        [TestCase(NeighbourMode.Four, false, 0.4f)]
        public void LinkBitsAndRegionsMatchNetworkx(NeighbourMode mode, bool cutCorners, float climb)
        {
            GridGraphType grid = TerrainGrid();
            grid.neighbourMode = mode;
            grid.allowCornerCutting = cutCorners;
            grid.climbLimit = climb;
            finder.smallAreaLimit = 0;
            finder.ScanAllGraphs();
            string[] expected = GridScene.Oracle(GridScene.LinksMode(grid), GridScene.CellsText(grid));
            Assert.AreEqual(grid.cellsZ + 1, expected.Length);
            for (int z = 0; z < grid.cellsZ; z++)
            {
                string[] row = expected[z].Split(' ');
                for (int x = 0; x < grid.cellsX; x++)
                    Assert.AreEqual(int.Parse(row[x], CultureInfo.InvariantCulture),
                                    grid.cells[z * grid.cellsX + x].gridLinks, "cell " + x + ", " + z);
            }
            if (climb == 0f)
            {
                // Without a climb limit the links are symmetric and the areas are the regions.
                HashSet<int> areas = new HashSet<int>();
                foreach (GridGraphNode node in grid.cells)
                    if (node.walkable)
                        areas.Add(node.area);
                Assert.AreEqual(int.Parse(expected[grid.cellsZ], CultureInfo.InvariantCulture), areas.Count);
            }
        }

        [TestCase(1)]
        [TestCase(2)]
        public void ErosionMatchesNetworkx(int passes)
        {
            GridGraphType plain = TerrainGrid();
            finder.ScanAllGraphs();
            StringBuilder input = new StringBuilder();
            for (int z = 0; z < plain.cellsZ; z++)
            {
                for (int x = 0; x < plain.cellsX; x++)
                    input.Append(x == 0 ? "" : " ").Append(plain.cells[z * plain.cellsX + x].walkable ? '1' : '0');
                input.Append('\n');
            }
            string[] expected =
                GridScene.Oracle("erode " + plain.cellsX + " " + plain.cellsZ + " " + passes, input.ToString());
            plain.erosionPasses = passes;
            finder.ScanAllGraphs();
            int walkable = 0;
            for (int z = 0; z < plain.cellsZ; z++)
            {
                string[] row = expected[z].Split(' ');
                for (int x = 0; x < plain.cellsX; x++)
                {
                    bool w = plain.cells[z * plain.cellsX + x].walkable;
                    Assert.AreEqual(row[x] == "1", w, "cell " + x + ", " + z);
                    walkable += w ? 1 : 0;
                }
            }
            Assert.Greater(walkable, 100);
        }

        // Two grids side by side along x (0 - 16 and 16 - 32), each linking to the other: every
        // edge node facing the other grid gets one link each way to the cell beyond the edge.
        [Test]
        public void GridsThatMeetLinkTheirFacingEdges()
        {
            GridGraphType west = GridScene.AddGrid(finder, new Vector3(8f, 0f, 12f), 16f, 24f);
            GridGraphType east = GridScene.AddGrid(finder, new Vector3(24f, 0f, 12f), 16f, 24f);
            west.linkOtherGrids = east.linkOtherGrids = true;
            west.linkMaxDistance = 1.5f;
            east.linkMaxDistance = 1.5f;
            finder.ScanAllGraphs();
            Assert.AreEqual(new[] { 0, 1 },
                            new[] { west.cells[0].GetRegistryIndex(), east.cells[0].GetRegistryIndex() });
            for (int z = 0; z < 24; z++)
            {
                GridGraphNode w = west.cells[z * 16 + 15], e = east.cells[z * 16];
                int dist = (int)(w.position - e.position).Length;
                if (dist <= 150)
                {
                    Assert.AreEqual(new PathNode[] { e }, w.links, "row " + z);
                    Assert.AreEqual(new[] { dist }, w.linkCosts);
                    Assert.AreEqual(new PathNode[] { w }, e.links);
                }
                else
                {
                    Assert.IsNull(w.links, "row " + z + ": " + dist + " apart");
                }
            }
            for (int x = 0; x < 15; x++)
                Assert.IsNull(west.cells[x].links, "the low-z edge has no grid beyond it");
            Assert.IsNull(west.cells[3 * 16].links, "nor the low-x edge");

            // Only one of them linking: the same links, since each link is made both ways.
            east.linkOtherGrids = false;
            finder.ScanAllGraphs();
            Assert.AreEqual(1, west.cells[15].links.Length);
            Assert.AreEqual(1, east.cells[0].links.Length);
            west.linkMaxDistance = 0f;
            finder.ScanAllGraphs();
            Assert.IsNull(west.cells[15].links, "no linking at a distance of 0");
        }
    }
}
