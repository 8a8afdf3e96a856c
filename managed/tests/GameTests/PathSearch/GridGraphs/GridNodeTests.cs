// Grid nodes on real grids: link bits and their bounds, the registry and its renumbering, the
// cell word, unlinking, the search steps over link bits, and grid searches against networkx.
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
    public class GridNodeTests
    {
        PathFinder finder;

        [TestFixtureSetUp]
        public void StartFinder()
        {
            finder = GridScene.StartFinder();
        }

        [TestFixtureTearDown]
        public void StopFinder()
        {
            GridScene.StopFinder(finder);
        }

        [TearDown]
        public void DropGrids()
        {
            finder.graphStore.graphs = null;
            GridGraphNode.registeredGraphs = null;
        }

        // An open grid without physics at the origin, the listed cells blocked, reconnected. Only
        // the new grid is scanned, so nodes of earlier grids stay as the test left them.
        GridGraphType Open(int w, int d, params int[] blocked)
        {
            GridGraphType grid = GridScene.AddGrid(finder, new Vector3(w * 0.5f, 0f, d * 0.5f), w, d);
            grid.collisionTester.groundCheck = false;
            grid.collisionTester.obstacleCheck = false;
            grid.ScanGraph();
            grid.LinkOtherGrids(finder); // the handler the scan subscribed; it links nothing here
            int index = finder.graphStore.IndexOfGraph(grid);
            foreach (GridGraphNode node in grid.cells)
                node.graphIndex = index;
            foreach (int cell in blocked)
                grid.cells[cell].walkable = false;
            for (int z = 0; z < d; z++)
                for (int x = 0; x < w; x++)
                    grid.ConnectNode(grid.cells, x, z, grid.cells[z * w + x]);
            return grid;
        }

        [Test]
        public void LinkBitsAndTheCellWord()
        {
            GridGraphNode node = new GridGraphNode();
            node.walkable = true;
            node.SetConnection(5, true);
            node.AddConnectionBit(2, 1);
            node.AddConnectionBit(5, 0);
            Assert.AreEqual(1 << 5 | 1 << 2, node.gridLinks, "adding a 0 never clears");
            node.SetConnection(5, false);
            Assert.IsFalse(node.GetConnection(5));
            Assert.IsTrue(node.GetConnection(2) && node.walkable);

            node.SetCellIndex(0xFFFFFF);
            node.SetRegistryIndex(127);
            Assert.AreEqual(0xFFFFFF, node.GetCellIndex());
            Assert.AreEqual(127, node.GetRegistryIndex());
            node.SetCellIndex(5);
            Assert.AreEqual(127, node.GetRegistryIndex(), "the cell index keeps the top 8 bits");
            node.SetRegistryIndex(128);
            Assert.AreEqual(-128, node.GetRegistryIndex(), "read back sign-extended");
            Assert.AreEqual(5, node.GetCellIndex(), "the registry index keeps the low 24 bits");
        }

        [Test]
        public void TheRegistryKeepsPositionsAndRenumbersTheNodesBehindARemovedGrid()
        {
            GridGraphType first = Open(2, 2), second = Open(3, 1), third = Open(1, 2);
            CollectionAssert.AreEqual(new[] { first, second, third }, GridGraphNode.registeredGraphs);
            Assert.AreEqual(1, GridGraphNode.RegisterGraph(second), "registering again gives the same position");
            Assert.AreEqual(3, GridGraphNode.registeredGraphs.Length);
            GridGraphNode.UnregisterGraph(first);
            CollectionAssert.AreEqual(new[] { second, third }, GridGraphNode.registeredGraphs);
            foreach (GridGraphNode node in second.cells)
                Assert.AreEqual(0, node.GetRegistryIndex());
            foreach (GridGraphNode node in third.cells)
                Assert.AreEqual(1, node.GetRegistryIndex());
            Assert.AreEqual(0, first.cells[0].GetRegistryIndex(), "the removed grid's nodes keep their index");
            GridGraphNode.UnregisterGraph(first);
            Assert.AreEqual(2, GridGraphNode.registeredGraphs.Length, "a grid not registered: nothing");
            GridGraphNode.UnregisterGraph(second);
            GridGraphNode.UnregisterGraph(third);
            Assert.IsNull(GridGraphNode.registeredGraphs, "the last one empties the registry");
            Assert.AreEqual(0, GridGraphNode.RegisterGraph(second));
        }

        [Test]
        public void LinksStayInsideTheGridAndNeighbourhoodUpdatesToo()
        {
            GridGraphType grid = Open(4, 3);
            for (int z = 0; z < 3; z++)
            {
                int bits = grid.cells[z * 4].gridLinks;
                Assert.AreEqual(0, bits & (1 << 3 | 1 << 6 | 1 << 7), "column 0, row " + z);
                Assert.AreEqual(0, grid.cells[z * 4 + 3].gridLinks & (1 << 1 | 1 << 4 | 1 << 5), "the last column");
            }
            Assert.AreEqual(0, grid.cells[1].gridLinks & (1 << 0 | 1 << 4 | 1 << 7), "row 0");

            // The corner node's neighbourhood: its own bits and those of its three neighbours.
            foreach (GridGraphNode node in grid.cells)
                node.gridLinks = 0;
            grid.cells[0].UpdateNeighbourhood();
            int[] expected = new int[12];
            expected[0] = 1 << 1 | 1 << 2 | 1 << 5;
            expected[1] = 1 << 1 | 1 << 2 | 1 << 3 | 1 << 5 | 1 << 6;
            expected[4] = 1 << 0 | 1 << 1 | 1 << 2 | 1 << 4 | 1 << 5;
            expected[5] = 0xFF;
            for (int i = 0; i < 12; i++)
                Assert.AreEqual(expected[i], grid.cells[i].gridLinks, "cell " + i);
        }

        [Test]
        public void ASingleNodeIsReconnectedInTheGridThatOwnsIt()
        {
            Open(2, 2);
            GridGraphType grid = Open(3, 3);
            GridGraphNode centre = grid.cells[4];
            centre.gridLinks = 0;
            grid.cells[5].walkable = false;
            GridGraphType.ConnectSingleNode(centre);
            Assert.AreEqual(0xFF & ~(1 << 1), centre.gridLinks, "the second graph's cells, the blocked one left out");
            GridGraphType.ConnectSingleNode(new GridGraphNode()); // a node of no graph: nothing
        }

        [Test]
        public void UnlinkingRemovesTheBitEvenWhenTheGridWouldSetItAgain()
        {
            GridGraphType grid = Open(3, 3);
            GridGraphNode centre = grid.cells[4], east = grid.cells[5];
            Assert.IsTrue(centre.RemoveLink(east));
            Assert.IsFalse(centre.GetConnection(1));
            Assert.IsTrue(east.GetConnection(3), "only this node's side");
            Assert.AreEqual(0xFF & ~(1 << 1), centre.gridLinks, "the others recalculated and kept");

            // An extra link to a node of no neighbouring cell: the base removal's answer.
            GridGraphType other = Open(1, 1);
            centre.AddLink(other.cells[0], 300);
            Assert.IsTrue(centre.RemoveLink(other.cells[0]));
            Assert.AreEqual(0, centre.links.Length);
            Assert.AreEqual(0xFF, centre.gridLinks, "recalculated before the search for the neighbour");
            Assert.IsFalse(centre.RemoveLink(other.cells[0]));

            // Dropping unwalkable links also refreshes the grid links around the node.
            east.walkable = false;
            centre.DropUnwalkableLinks();
            Assert.IsFalse(centre.GetConnection(1));
            Assert.AreEqual(0, east.gridLinks);
            Assert.IsFalse(grid.cells[2].GetConnection(2), "a neighbour's link into the blocked cell");
        }

        // The search steps on a 3 x 1 row with an extra link from cell 0 to a far node.
        [Test]
        public void SearchStepsFollowSetBitsAtTheGridsCosts()
        {
            GridGraphType grid = Open(3, 1);
            GridGraphNode a = grid.cells[0], b = grid.cells[1], c = grid.cells[2];
            Path path = new Path();
            path.heuristicKind = HeuristicKind.None;
            path.searchId = 700;
            NodeBinaryHeap open = new NodeBinaryHeap(16);
            a.searchId = 700;
            a.g = 0;
            c.walkable = false; // no walkability test: the set bit from b to c still leads there
            b.searchId = 1;
            a.ExpandNeighbours(open, c.position, path);
            Assert.AreSame(a, b.parent);
            Assert.AreEqual(100, b.g);
            Assert.AreEqual(100, b.entryCost);
            Assert.AreEqual(700, b.searchId);
            b.ExpandNeighbours(open, c.position, path);
            Assert.AreSame(b, c.parent, "through the set bit, walkable or not");
            Assert.AreEqual(200, c.g);

            // An equal cost changes nothing (strict comparisons); a cheaper one re-parents and
            // carries the change down the subtree over the set bits.
            b.penalty = 0;
            c.parent = b;
            b.g = 100;
            a.ExpandNeighbours(open, c.position, path);
            Assert.AreEqual(100, b.g);
            b.g = 150;
            c.g = 250;
            a.ExpandNeighbours(open, c.position, path);
            Assert.AreEqual(100, b.g);
            Assert.AreEqual(200, c.g, "the subtree followed the link bit to c");

            // The node itself is cheaper through a neighbour: it takes that neighbour as parent.
            a.g = 500;
            a.parent = null;
            b.g = 100;
            b.ExpandNeighbours(open, c.position, path);
            Assert.AreSame(b, a.parent);
            Assert.AreEqual(200, a.g);
        }

        [Test]
        public void ExpandingFromAPointKeepsTheGridCostsAndMeasuresOnlyExtraLinks()
        {
            GridGraphType grid = Open(3, 1);
            GridGraphType far = Open(1, 1);
            GridGraphNode a = grid.cells[0], b = grid.cells[1], x = far.cells[0];
            a.AddLink(x, 999);
            Path path = new Path();
            path.heuristicKind = HeuristicKind.None;
            NodeBinaryHeap open = new NodeBinaryHeap(16);
            a.searchId = 42;
            a.g = 0;
            Int3 point = a.position + new Int3(30, 0, 0);
            int[] old = a.ExpandFromPoint(open, b.position, point, path, true);
            CollectionAssert.AreEqual(new[] { 999 }, old);
            CollectionAssert.AreEqual(new[] { 999 }, a.linkCosts, "given back after the expansion");
            Assert.AreEqual(100, b.g, "the grid's fixed cost, not the distance from the point");
            Assert.AreEqual((x.position - point).CostLength, x.g, "the extra link measured from the point");

            old = a.ExpandFromPoint(open, b.position, point, path, false);
            CollectionAssert.AreEqual(new[] { 999 }, old);
            Assert.AreEqual((x.position - point).CostLength, a.linkCosts[0], "kept without the expansion");
        }

        [Test]
        public void AreasSpreadOverLinkBitsAndExtraLinks()
        {
            GridGraphType grid = Open(5, 1, 2);
            GridGraphType island = Open(1, 1);
            grid.cells[4].AddLink(island.cells[0], 100);
            finder.smallAreaLimit = 0;
            finder.NumberAreas();
            Assert.AreEqual(grid.cells[0].area, grid.cells[1].area);
            Assert.AreNotEqual(grid.cells[1].area, grid.cells[3].area, "cell 2 blocks the row");
            Assert.AreEqual(grid.cells[3].area, island.cells[0].area, "over the extra link");
        }

        // The small-region rule counts every cell a flood takes, those taken along a row
        // included: two open rows of five make a count of 11 (it starts at one), so the region is
        // small only below a limit of 12.
        [TestCase(11, false)]
        [TestCase(12, true)]
        public void TheSmallRegionLimitCountsEveryCellOfTheRegion(int limit, bool small)
        {
            GridGraphType grid = Open(5, 2);
            finder.smallAreaLimit = limit;
            finder.NumberAreas();
            foreach (GridGraphNode cell in grid.cells)
                Assert.AreEqual(small ? 254 : 1, cell.area);
        }

        // The numbering as it was first written, node by node through AssignArea: the model the
        // cell-index flood of the grids must answer as. Returns the area count; tooMany when it
        // ran out of numbers.
        static int ModelAreas(PathFinder finder, out bool tooMany)
        {
            tooMany = false;
            foreach (NavGraph graph in finder.graphs)
                foreach (PathNode node in graph.nodeArray)
                    node.area = 0;
            Stack<PathNode> stack = new Stack<PathNode>();
            Func<PathNode, int, int> flood = (seed, value) =>
            {
                stack.Clear();
                stack.Push(seed);
                seed.area = value;
                int count = 1;
                while (stack.Count > 0)
                {
                    count++;
                    stack.Pop().AssignArea(stack, value);
                }
                return count;
            };
            int area = 0;
            foreach (NavGraph graph in finder.graphs)
                foreach (PathNode seed in graph.nodeArray)
                {
                    if (!seed.walkable || seed.area != 0)
                        continue;
                    int previous = area;
                    area = area + 1 == 254 ? 255 : area + 1;
                    if (area > 255)
                    {
                        tooMany = true;
                        area = previous;
                        break;
                    }
                    if (flood(seed, area) < finder.smallAreaLimit)
                    {
                        flood(seed, 254);
                        area = previous;
                    }
                }
            return area;
        }

        // Seeded grids with blocked cells, one-way extra links inside and between the grids and
        // through free nodes of no graph (their areas are not cleared first), small-region limits
        // and, in the fourth case, more regions than there are numbers. The last cases also cut
        // a share of the link bits, which leaves one-way steps between cells (a row's run
        // among them).
        [TestCase(1, 0.2, 0, 0.0)]
        [TestCase(2, 0.35, 6, 0.0)]
        [TestCase(3, 0.3, 40, 0.0)]
        [TestCase(4, 0.7, 0, 0.0)]
        [TestCase(5, 0.1, 8, 0.3)]
        [TestCase(6, 0.05, 0, 0.6)]
        public void AreasAnswerAsTheNodeByNodeFlood(int seed, double blockedShare, int smallLimit, double cutShare)
        {
            System.Random random = new System.Random(seed);
            List<GridGraphType> grids = new List<GridGraphType>();
            for (int g = 0; g < 3; g++)
            {
                int w = 5 + random.Next(40), d = 5 + random.Next(40);
                List<int> blocked = new List<int>();
                for (int i = 0; i < w * d; i++)
                    if (random.NextDouble() < blockedShare)
                        blocked.Add(i);
                grids.Add(Open(w, d, blocked.ToArray()));
            }
            if (cutShare > 0)
                foreach (GridGraphType grid in grids)
                    foreach (GridGraphNode cell in grid.cells)
                        for (int dir = 0; dir < 8; dir++)
                            if (random.NextDouble() < cutShare)
                                cell.SetConnection(dir, false);
            List<PathNode> free = new List<PathNode>();
            for (int i = 0; i < 20; i++)
                free.Add(new PathNode { walkable = random.Next(4) != 0, area = random.Next(256) });
            Func<PathNode> anyCell = () =>
            {
                GridGraphType grid = grids[random.Next(grids.Count)];
                return grid.cells[random.Next(grid.cells.Length)];
            };
            for (int i = 0; i < 60; i++)
            {
                PathNode from = i % 3 == 0 ? free[random.Next(free.Count)] : anyCell();
                PathNode to = i % 3 == 1 ? free[random.Next(free.Count)] : anyCell();
                from.AddLink(to, 100);
            }
            finder.smallAreaLimit = smallLimit;
            List<PathNode> all = new List<PathNode>(free);
            foreach (GridGraphType grid in grids)
                all.AddRange(grid.cells);
            uint[] before = new uint[free.Count];
            for (int i = 0; i < free.Count; i++)
                before[i] = free[i].flags;

            bool tooMany;
            int expectedCount = ModelAreas(finder, out tooMany);
            int[] expected = all.ConvertAll(n => n.area).ToArray();
            for (int i = 0; i < free.Count; i++)
                free[i].flags = before[i];
            using (PathSearchTests.LogCapture log = new PathSearchTests.LogCapture())
            {
                finder.NumberAreas();
                Assert.AreEqual(tooMany, log.messages.Contains(GameLiterals.AreasTooMany));
            }
            Assert.AreEqual(expectedCount, finder.areaCount);
            CollectionAssert.AreEqual(expected, all.ConvertAll(n => n.area).ToArray());
            Assert.AreEqual(seed == 4, tooMany, "the fourth case runs out of numbers");
        }

        // 200 seeded pairs on a 64 x 64 grid with a quarter of its cells blocked, against
        // networkx's Dijkstra on the link bits: exactly without an estimate.
        [TestCase(true)]
        [TestCase(false)]
        public void GridSearchesCostNetworkxsShortestPaths(bool cutCorners)
        {
            System.Random random = new System.Random(cutCorners ? 64 : 65);
            List<int> blocked = new List<int>();
            for (int i = 0; i < 64 * 64; i++)
                if (random.Next(4) == 0)
                    blocked.Add(i);
            GridGraphType grid = GridScene.AddGrid(finder, new Vector3(32f, 0f, 32f), 64f, 64f);
            grid.collisionTester.groundCheck = false;
            grid.collisionTester.obstacleCheck = false;
            grid.allowCornerCutting = cutCorners;
            finder.ScanAllGraphs();
            foreach (int cell in blocked)
                grid.cells[cell].walkable = false;
            for (int i = 0; i < grid.cells.Length; i++)
            {
                grid.ConnectNode(grid.cells, i % 64, i / 64, grid.cells[i]);
                grid.cells[i].penalty = random.Next(5) == 0 ? random.Next(300) : 0;
            }
            finder.smallAreaLimit = 0;
            finder.heuristicKind = (int)HeuristicKind.None;
            finder.NumberAreas();
            List<int> walkable = new List<int>();
            for (int i = 0; i < grid.cells.Length; i++)
                if (grid.cells[i].walkable)
                    walkable.Add(i);
            StringBuilder input = new StringBuilder(GridScene.LinksText(grid));
            List<int[]> pairs = new List<int[]>();
            for (int q = 0; q < 200; q++)
            {
                int[] pair = { walkable[random.Next(walkable.Count)], walkable[random.Next(walkable.Count)] };
                pairs.Add(pair);
                input.Append(pair[0]).Append(' ').Append(pair[1]).Append('\n');
            }
            string[] expected = GridScene.Oracle("paths 64 64 100 141", input.ToString());
            Dictionary<Path, int> costs = new Dictionary<Path, int>();
            List<Path> paths = new List<Path>();
            foreach (int[] pair in pairs)
            {
                Path p = new Path(Int3.ToVector3(grid.cells[pair[0]].position),
                                  Int3.ToVector3(grid.cells[pair[1]].position), done => costs[done] = done.endNode.g);
                p.nodeConstraint.checkArea = false;
                PathFinder.QueuePath(p);
                paths.Add(p);
            }
            for (int frame = 0; frame < 5000 && !paths.TrueForAll(p => p.delivered); frame++)
                EngineHost.StepFrames(1);
            int reached = 0;
            for (int i = 0; i < paths.Count; i++)
            {
                int cost = int.Parse(expected[i], CultureInfo.InvariantCulture);
                if (cost < 0)
                {
                    Assert.IsTrue(paths[i].failed, "pair " + i);
                    continue;
                }
                Assert.IsFalse(paths[i].failed, "pair " + i + ": " + paths[i].errorText);
                Assert.AreEqual(pairs[i][0] == pairs[i][1] ? 0 : cost, costs[paths[i]], "pair " + i);
                reached++;
            }
            Assert.Greater(reached, 150);
        }

        // One multi-goal search over grid nodes to several targets: each target's chain steps
        // along link bits from the start to its cell; ordered by cost alone (mode Off) each costs
        // networkx's shortest path, aimed at the targets (the other modes) never less.
        [TestCase(TargetHeuristicMode.Off)]
        [TestCase(TargetHeuristicMode.Mean)]
        [TestCase(TargetHeuristicMode.RollingMean)]
        [TestCase(TargetHeuristicMode.BoxCentre)]
        [TestCase(TargetHeuristicMode.RollingBoxCentre)]
        [TestCase(TargetHeuristicMode.FarthestFirst)]
        public void MultiGoalSearchesOverGridNodes(TargetHeuristicMode mode)
        {
            System.Random random = new System.Random(4848);
            List<int> blocked = new List<int>();
            for (int i = 0; i < 48 * 48; i++)
                if (random.Next(5) == 0)
                    blocked.Add(i);
            GridGraphType grid = Open(48, 48, blocked.ToArray());
            foreach (GridGraphNode node in grid.cells)
                node.penalty = random.Next(6) == 0 ? random.Next(200) : 0;
            finder.smallAreaLimit = 0;
            finder.NumberAreas();
            int start = 24 * 48 + 24;
            grid.cells[start].walkable = true;
            for (int i = 0; i < grid.cells.Length; i++)
                grid.ConnectNode(grid.cells, i % 48, i / 48, grid.cells[i]);
            finder.NumberAreas();
            List<int> targets = new List<int>();
            while (targets.Count < 6)
            {
                int t = random.Next(grid.cells.Length);
                if (grid.cells[t].walkable && grid.cells[t].area == grid.cells[start].area && t != start &&
                    !targets.Contains(t))
                    targets.Add(t);
            }
            StringBuilder input = new StringBuilder(GridScene.LinksText(grid));
            foreach (int t in targets)
                input.Append(start).Append(' ').Append(t).Append('\n');
            string[] expected = GridScene.Oracle("paths 48 48 100 141", input.ToString());
            // Requested a little off the cell centres: the search snaps its own copy.
            Vector3[] points =
                targets.ConvertAll(t => Int3.ToVector3(grid.cells[t].position) + new Vector3(0.2f, 0f, -0.1f))
                    .ToArray();
            Vector3[] requested = (Vector3[])points.Clone();
            MultiGoalPath path = new MultiGoalPath(Int3.ToVector3(grid.cells[start].position), points, null, null);
            path.targetHeuristicMode = mode;
            PathFinder.QueuePath(path);
            for (int frame = 0; frame < 5000 && !path.delivered; frame++)
                EngineHost.StepFrames(1);
            Assert.IsTrue(path.delivered);
            Assert.IsFalse(path.failed, path.errorText);
            for (int k = 0; k < targets.Count; k++)
            {
                PathNode[] chain = path.targetNodeLists[k];
                Assert.AreSame(grid.cells[start], chain[0]);
                Assert.AreSame(grid.cells[targets[k]], chain[chain.Length - 1]);
                int cost = chain[0].penalty;
                for (int n = 1; n < chain.Length; n++)
                {
                    GridGraphNode from = (GridGraphNode)chain[n - 1];
                    int d = 0;
                    while (d < 8 && grid.cells[from.GetCellIndex() + grid.directionIndexSteps[d]] != chain[n])
                        d++;
                    Assert.IsTrue(d < 8 && from.GetConnection(d), "target " + k + " step " + n + " follows a link bit");
                    cost += grid.directionCosts[d] + chain[n].penalty;
                }
                int shortest = int.Parse(expected[k], CultureInfo.InvariantCulture);
                if (mode == TargetHeuristicMode.Off)
                    Assert.AreEqual(shortest, cost, "target " + k);
                else
                    Assert.GreaterOrEqual(cost, shortest, "target " + k);
            }
            foreach (GridGraphNode node in grid.cells)
                Assert.IsFalse(node.targetMark);
            CollectionAssert.AreEqual(requested, points, "the caller's targets are left as requested");
            Assert.AreEqual(Int3.ToVector3(grid.cells[targets[0]].position), path.targetPoints[0],
                            "the path's own are snapped");
        }

        [Test]
        public void AMultiGoalRequestWithoutGraphsFailsQuietlyInTheQueue()
        {
            NavGraph[] none = finder.graphStore.graphs;
            finder.graphStore.graphs = null;
            Vector3[] targets = { new Vector3(1f, 0f, 1f), new Vector3(2f, 0f, 2f) };
            bool answered = false;
            MultiGoalPath path;
            using (PathSearchTests.LogCapture log = new PathSearchTests.LogCapture())
            {
                path = new MultiGoalPath(Vector3.zero, targets, null, p => answered = true);
                Assert.IsTrue(path.failed);
                Assert.AreEqual(2, path.targetPoints.Length, "the targets are kept");
                path.PrepareSearch();
                Assert.AreEqual(0, log.CountOf(LogType.Exception));
            }
            finder.graphStore.graphs = none;
            Assert.IsTrue(path.failed);
            Assert.IsFalse(answered, "not queued: nothing answered");
        }
}
}
