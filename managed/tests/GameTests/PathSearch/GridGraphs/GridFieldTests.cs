// End to end on the generated 128 x 128 field with about a fifth of its cells under obstacle
// boxes: the scanned grid, then paths through the path finder's queue on real frames, whose
// nodes avoid every obstacle and whose costs are networkx's shortest paths on the exported
// link graph: exactly without an estimate; with the diagonal and the Euclidean estimate never
// below it, and how often and by how much above is printed. (The diagonal estimate never
// overestimates 100 per straight and 141 per diagonal step, but the open list takes nodes out
// of order once a node's cost fell while an older entry of it stayed in the list, so an
// estimate that makes such falls common can end a search early.)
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
    public class GridFieldTests
    {
        PathFinder finder;
        GridGraphType grid;
        List<int[]> pairs;
        string[] shortest;

        [TestFixtureSetUp]
        public void ScanTheField()
        {
            if (!EngineHost.hasBundle)
                Assert.Ignore("the field is the bundle's");
            Assert.IsTrue(EngineHost.LoadLevel("GridField"));
            EngineHost.StepFrames(2);
            finder = GridScene.StartFinder();
            finder.smallAreaLimit = 0;
            grid = GridScene.AddGrid(finder, new Vector3(64f, 0f, 64f), 128f, 128f);
            finder.ScanAllGraphs();

            System.Random random = new System.Random(1280);
            List<int> walkable = new List<int>();
            for (int i = 0; i < grid.cells.Length; i++)
                if (grid.cells[i].walkable)
                    walkable.Add(i);
            double share = 1.0 - (double)walkable.Count / grid.cells.Length;
            Assert.That(share, Is.InRange(0.18, 0.32), "about a fifth blocked (and the capsule's reach)");
            pairs = new List<int[]>();
            StringBuilder input = new StringBuilder(GridScene.LinksText(grid));
            for (int q = 0; q < 40; q++)
            {
                int[] pair = { walkable[random.Next(walkable.Count)], walkable[random.Next(walkable.Count)] };
                pairs.Add(pair);
                input.Append(pair[0]).Append(' ').Append(pair[1]).Append('\n');
            }
            shortest = GridScene.Oracle("paths 128 128 " + grid.directionCosts[0] + " " + grid.directionCosts[4],
                                        input.ToString());
            Assert.AreEqual(pairs.Count, shortest.Length);
        }

        [TestFixtureTearDown]
        public void Unload()
        {
            if (!EngineHost.hasBundle)
                return;
            GridScene.StopFinder(finder);
            EngineHost.LoadLevel("GridShell");
        }

        // The paths and, as each search left it, the cost of its end node (a later search
        // overwrites the nodes' costs).
        List<Path> Search(HeuristicKind heuristic, Dictionary<Path, int> costs)
        {
            finder.heuristicKind = (int)heuristic;
            List<Path> paths = new List<Path>();
            foreach (int[] pair in pairs)
            {
                Path p = new Path(Int3.ToVector3(grid.cells[pair[0]].position),
                                  Int3.ToVector3(grid.cells[pair[1]].position), done => costs[done] = done.endNode.g);
                p.nodeConstraint.checkArea = false; // the end stays on its cell, reachable or not
                PathFinder.QueuePath(p);
                paths.Add(p);
            }
            for (int frame = 0; frame < 5000 && !paths.TrueForAll(p => p.delivered); frame++)
                EngineHost.StepFrames(1);
            Assert.IsTrue(paths.TrueForAll(p => p.delivered), "answered within 5000 frames");
            return paths;
        }

        [TestCase(HeuristicKind.None)]
        [TestCase(HeuristicKind.Diagonal)]
        [TestCase(HeuristicKind.Euclidean)]
        public void PathsAvoidTheObstaclesAndCostTheShortestPath(HeuristicKind heuristic)
        {
            Dictionary<Path, int> costs = new Dictionary<Path, int>();
            List<Path> paths = Search(heuristic, costs);
            int reached = 0, above = 0, worst = 0;
            StringBuilder visited = new StringBuilder();
            for (int i = 0; i < paths.Count; i++)
            {
                Path p = paths[i];
                int expected = int.Parse(shortest[i], CultureInfo.InvariantCulture);
                if (expected < 0)
                {
                    Assert.IsTrue(p.failed, "pair " + i + " cannot be reached");
                    continue;
                }
                Assert.IsFalse(p.failed, "pair " + i + ": " + p.errorText);
                int cost = costs[p];
                for (int n = 0; n < p.nodes.Length; n++)
                {
                    Assert.IsTrue(p.nodes[n].walkable);
                    if (n > 0)
                        Assert.IsTrue(Linked((GridGraphNode)p.nodes[n - 1], (GridGraphNode)p.nodes[n]),
                                      "pair " + i + " step " + n);
                    visited.Append(GridScene.F(Int3.ToWorld(p.nodes[n].position.x))).Append(' ')
                           .Append(GridScene.F(Int3.ToWorld(p.nodes[n].position.z))).Append('\n');
                }
                if (heuristic == HeuristicKind.None)
                {
                    Assert.AreEqual(expected, cost, "pair " + i);
                }
                else
                {
                    Assert.GreaterOrEqual(cost, expected, "pair " + i);
                    if (cost != expected)
                        above++;
                    worst = Math.Max(worst, cost - expected);
                }
                reached++;
            }
            Assert.Greater(reached, pairs.Count / 2);
            // Every node of every path clear of the obstacles, by the level's own geometry.
            string[] geometry = GridScene.Oracle("geometry " + GridScene.Description + " GridField " +
                                                 GridScene.F(GridScene.kShapeDiameter * 0.5f), visited.ToString());
            foreach (string line in geometry)
                Assert.AreEqual("0", line.Split(' ')[3], "a path node under an obstacle: " + line);
            Console.WriteLine(heuristic + ": " + reached + " paths, " + above +
                              " above the shortest cost, by at most " + worst);
        }

        static bool Linked(GridGraphNode a, GridGraphNode b)
        {
            GridGraphType grid = a.Grid;
            for (int d = 0; d < 8; d++)
                if (a.GetConnection(d) && grid.cells[a.GetCellIndex() + grid.directionIndexSteps[d]] == b)
                    return true;
            return false;
        }

        // A unit's request through its requester: the smoothed points keep to the walkable cells.
        [Test]
        public void AUnitsRequestCrossesTheFieldOnWalkableCells()
        {
            int[] pair = pairs.Find(p => shortest[pairs.IndexOf(p)] != "-1");
            GameObject unit = new GameObject("Field Unit");
            PathRequester requester = unit.AddComponent<PathRequester>();
            Path answered = null;
            requester.RequestPath(Int3.ToVector3(grid.cells[pair[0]].position),
                                  Int3.ToVector3(grid.cells[pair[1]].position), p => answered = p, -1);
            for (int frame = 0; frame < 5000 && answered == null; frame++)
                EngineHost.StepFrames(1);
            Assert.IsNotNull(answered);
            Assert.IsFalse(answered.failed, answered.errorText);
            Assert.Greater(answered.points.Length, 1);
            foreach (Vector3 point in answered.points)
                Assert.IsTrue(grid.NearestNode(point).node.walkable, "point " + point);
            KorvaEngine.Object.Destroy(unit);
        }
    }
}
