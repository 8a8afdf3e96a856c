// Update areas on real colliders: the boxes they order as their collider moves (the threshold on
// the six overhangs, one enclosing box or two), blocking boxes that free what they leave, the
// last update once the collider is gone; and end to end on a scanned grid, an obstacle moved in
// steps whose every applied update leaves the grid as a fresh scan of the scene would, with paths
// that cost networkx's shortest paths around it and, once it is destroyed, through its cells.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace GridGraphTests
{
    // Records every request it is given, in the order of application.
    public class UpdateRecordGraph : NavGraph, IRegionUpdatable
    {
        public readonly List<GraphUpdateRequest> applied = new List<GraphUpdateRequest>();

        public UpdateRecordGraph()
        {
            nodeArray = new PathNode[] { new PathNode() };
        }

        public void ApplyRegionUpdate(GraphUpdateRequest request)
        {
            applied.Add(request);
        }
    }

    [TestFixture]
    public class GraphUpdateAreaTests
    {
        PathFinder finder;
        readonly List<GameObject> fixtures = new List<GameObject>();

        // Flat ground for the grids at x, z 760 - 784 and 740 - 752.
        static readonly Vector3 kField = new Vector3(772f, 0f, 746f);
        const int kFieldX = 24, kFieldZ = 12;

        [TestFixtureSetUp]
        public void SetUpFixtures()
        {
            finder = GridScene.StartFinder();
            fixtures.Add(GridScene.Box(kField + new Vector3(0f, -0.5f, 0f), new Vector3(kFieldX, 1f, kFieldZ), 0));
            GridScene.Settle();
        }

        [TestFixtureTearDown]
        public void TearDownFixtures()
        {
            GridScene.Remove(fixtures);
            GridScene.StopFinder(finder);
        }

        [TearDown]
        public void DropGraphs()
        {
            finder.graphStore.graphs = null;
            GridGraphNode.registeredGraphs = null;
            finder.searchOnWorker = false;
            finder.throttleGraphUpdates = true;
            PathFinder.current = finder;
        }

        // Updates applied as soon as they are asked for.
        UpdateRecordGraph Recorder()
        {
            finder.searchOnWorker = true;
            finder.throttleGraphUpdates = false;
            UpdateRecordGraph graph = new UpdateRecordGraph();
            finder.graphs = new NavGraph[] { graph };
            return graph;
        }

        GameObject Crate(Vector3 centre, Vector3 size, int layer)
        {
            GameObject crate = GridScene.Box(centre, size, layer);
            fixtures.Add(crate);
            return crate;
        }

        static string Describe(Bounds b)
        {
            Vector3 lo = b.min, hi = b.max;
            return string.Format(CultureInfo.InvariantCulture, "({0:F2} {1:F2} {2:F2})-({3:F2} {4:F2} {5:F2})", lo.x,
                                 lo.y, lo.z, hi.x, hi.y, hi.z);
        }

        static void AssertBoxes(IList<GraphUpdateRequest> requests, params Bounds[] expected)
        {
            string[] want = Array.ConvertAll(expected, Describe);
            string[] got = new string[requests.Count];
            for (int i = 0; i < got.Length; i++)
                got[i] = Describe(requests[i].bounds);
            CollectionAssert.AreEqual(want, got);
        }

        [Test]
        public void WithoutAColliderOrAPathFinderTheAreaLogsAndOrdersNothing()
        {
            UpdateRecordGraph graph = Recorder();
            GameObject bare = new GameObject("Bare Area");
            fixtures.Add(bare);
            using (LogCapture log = new LogCapture())
            {
                bare.AddComponent<GraphUpdateArea>();
                EngineHost.StepFrames(2);
                CollectionAssert.AreEqual(
                    new[] { GameLiterals.UpdateAreaWithoutCollider, GameLiterals.UpdateAreaNotWatching }, log.messages);
                CollectionAssert.AreEqual(new[] { LogType.Error, LogType.Warning }, log.types);
            }
            GameObject crate = Crate(new Vector3(0f, 50f, 0f), Vector3.one, 0);
            PathFinder.current = null;
            using (LogCapture log = new LogCapture())
            {
                crate.AddComponent<GraphUpdateArea>();
                EngineHost.StepFrames(2);
                CollectionAssert.AreEqual(new[] { GameLiterals.UpdateAreaNotWatching }, log.messages);
            }
            PathFinder.current = finder;
            EngineHost.StepFrames(10);
            Assert.AreEqual(0, graph.applied.Count);
        }

        [Test]
        public void AMovingColliderOrdersOneEnclosingBoxOrTwoOnceItsOldBoxSticksOutByMoreThanTheThreshold()
        {
            UpdateRecordGraph graph = Recorder();
            GameObject crate = Crate(new Vector3(10f, 51f, 10f), new Vector3(2f, 2f, 2f), 0);
            GraphUpdateArea area = crate.AddComponent<GraphUpdateArea>();
            EngineHost.StepFrames(1);
            Bounds first = crate.collider.bounds;
            Assert.Less(first.extents.x, 1.1f, "the collider's box, nothing more");
            // The first look: the empty box at the origin lies far outside, and one box enclosing
            // both is never smaller than the two, so two updates, applied newest first.
            AssertBoxes(graph.applied, first, new Bounds());
            Assert.IsTrue(graph.applied[0].rescan && !graph.applied[0].changeWalkability);
            Assert.IsFalse(area.updatePending);
            Assert.AreEqual(first, area.lastBounds);
            graph.applied.Clear();

            // Along each axis both ways: 0.75 is within the threshold, the next 0.75 is not, and
            // old and new boxes overlap: one update over the box enclosing both.
            Vector3[] axes = { Vector3.right, Vector3.left, Vector3.up, Vector3.down, Vector3.forward, Vector3.back };
            foreach (Vector3 axis in axes)
            {
                Bounds before = area.lastBounds;
                crate.transform.position += axis * 0.75f;
                EngineHost.StepFrames(7);
                Assert.AreEqual(0, graph.applied.Count, "0.75 along " + axis);
                crate.transform.position += axis * 0.75f;
                EngineHost.StepFrames(7);
                Bounds now = crate.collider.bounds;
                Bounds both = now;
                both.Encapsulate(before);
                AssertBoxes(graph.applied, both);
                graph.applied.Clear();
            }

            // Far away: the old box first, then the new one, so the new one is applied first.
            Bounds left = area.lastBounds;
            crate.transform.position += new Vector3(10f, 0f, 0f);
            EngineHost.StepFrames(7);
            AssertBoxes(graph.applied, crate.collider.bounds, left);
            graph.applied.Clear();

            // An overhang of exactly the threshold does not trigger; any more does.
            area.threshold = 100f;
            crate.transform.position += new Vector3(0f, 0f, 1f);
            EngineHost.StepFrames(1);
            Bounds b = crate.collider.bounds;
            Bounds m = b;
            m.Encapsulate(area.lastBounds);
            float overhang = Mathf.Abs((m.min - b.min).z);
            area.threshold = overhang;
            EngineHost.StepFrames(14);
            Assert.AreEqual(0, graph.applied.Count, "an overhang of exactly " + overhang);
            area.threshold = overhang * (1f - 1e-6f);
            EngineHost.StepFrames(7);
            Assert.AreEqual(1, graph.applied.Count);
        }

        [Test]
        public void AColliderDestroyedWhileItsUpdateWaitsEndsWithOneFinalUpdateOverItsLastBox()
        {
            UpdateRecordGraph graph = Recorder();
            GameObject crate = Crate(new Vector3(-10f, 51f, 10f), new Vector3(2f, 2f, 2f), 0);
            GraphUpdateArea area = crate.AddComponent<GraphUpdateArea>();
            EngineHost.StepFrames(1);
            Bounds last = area.lastBounds;
            graph.applied.Clear();

            // Frame-sliced with no path processor running: the work waits for the next search.
            finder.searchOnWorker = false;
            crate.transform.position += new Vector3(5f, 0f, 0f);
            EngineHost.StepFrames(7);
            Assert.IsTrue(area.updatePending);
            crate.transform.position += new Vector3(5f, 0f, 0f);
            EngineHost.StepFrames(14);
            Assert.IsTrue(finder.graphUpdateHookSet);
            KorvaEngine.Object.Destroy(crate.collider);
            EngineHost.StepFrames(1);
            // The run the processor would make: the work finds no collider and orders nothing.
            finder.ApplyGraphUpdates();
            Assert.AreEqual(0, graph.applied.Count);
            Assert.IsFalse(area.updatePending, "cleared, so the routine can end");
            EngineHost.StepFrames(7);
            finder.ApplyGraphUpdates();
            AssertBoxes(graph.applied, last);
            Assert.IsTrue(graph.applied[0].rescan && !graph.applied[0].changeWalkability, "re-evaluated");
            EngineHost.StepFrames(20);
            finder.ApplyGraphUpdates();
            Assert.AreEqual(1, graph.applied.Count, "the routine has ended");
            PathFinder.SearchHook = null;
            finder.graphUpdateHookSet = false;
        }

        GridGraphType FieldGrid()
        {
            GridGraphType grid = GridScene.AddGrid(finder, kField, kFieldX, kFieldZ);
            finder.ScanAllGraphs();
            return grid;
        }

        static bool[] Walkability(GridGraphType grid)
        {
            bool[] walkable = new bool[grid.cells.Length];
            for (int i = 0; i < walkable.Length; i++)
                walkable[i] = grid.cells[i].walkable;
            return walkable;
        }

        // Cells whose centres lie inside the box, horizontally.
        static bool[] Inside(GridGraphType grid, Bounds box)
        {
            bool[] inside = new bool[grid.cells.Length];
            for (int i = 0; i < inside.Length; i++)
            {
                Vector3 p = Int3.ToVector3(grid.cells[i].position);
                inside[i] = p.x > box.min.x && p.x < box.max.x && p.z > box.min.z && p.z < box.max.z;
            }
            return inside;
        }

        [Test]
        public void ABlockingAreaBlocksItsBoxFreesTheBoxItLeftAndTheOverlapStaysBlocked()
        {
            finder.searchOnWorker = true;
            finder.throttleGraphUpdates = false;
            GridGraphType grid = FieldGrid();
            // On a layer that neither the ground nor the obstacle probe sees; its sides 0.3 from
            // cell centres, so that the cells a box covers are those whose centres it holds.
            GameObject crate = Crate(kField + new Vector3(-6f, 1f, 0f), new Vector3(3.6f, 2f, 3.6f), 9);
            GraphUpdateArea area = crate.AddComponent<GraphUpdateArea>();
            area.blocksArea = true;
            EngineHost.StepFrames(1);
            CollectionAssert.AreEqual(Array.ConvertAll(Inside(grid, crate.collider.bounds), c => !c),
                                      Walkability(grid));

            Bounds old = crate.collider.bounds;
            crate.transform.position += new Vector3(2f, 0f, 0f);
            EngineHost.StepFrames(7);
            bool[] now = Inside(grid, crate.collider.bounds), before = Inside(grid, old);
            bool[] walkable = Walkability(grid);
            int overlap = 0;
            for (int i = 0; i < walkable.Length; i++)
            {
                Assert.AreEqual(!now[i], walkable[i], "cell " + i);
                overlap += now[i] && before[i] ? 1 : 0;
            }
            Assert.Greater(overlap, 0, "the boxes overlap");
            Assert.AreEqual(0, grid.cells[Array.IndexOf(now, true)].gridLinks, "blocked cells are unlinked");

            // The collider goes, the object stays: the last box is re-evaluated through physics.
            KorvaEngine.Object.Destroy(crate.collider);
            EngineHost.StepFrames(8);
            CollectionAssert.DoesNotContain(Walkability(grid), false);
        }

        // Re-scans the same scene into a grid of its own and gives its links and penalties.
        static string RescanLinks(GridGraphType model)
        {
            GridGraphType fresh = new GridGraphType();
            fresh.gridCenter = model.gridCenter;
            fresh.requestedSize = model.requestedSize;
            fresh.collisionTester.obstacleLayers = model.collisionTester.obstacleLayers;
            fresh.collisionTester.groundLayers = model.collisionTester.groundLayers;
            fresh.collisionTester.shapeDiameter = model.collisionTester.shapeDiameter;
            fresh.ScanGraph();
            PathFinder.ScanFinished -= fresh.LinkOtherGrids;
            string links = GridScene.LinksText(fresh);
            fresh.ReleaseNodes();
            return links;
        }

        int PathCost(GridGraphType grid, int from, int to, out Path path)
        {
            int cost = -1;
            Path p = new Path(Int3.ToVector3(grid.cells[from].position), Int3.ToVector3(grid.cells[to].position),
                              done => cost = done.failed ? -1 : done.endNode.g);
            PathFinder.QueuePath(p);
            for (int frame = 0; frame < 300 && !p.delivered; frame++)
                EngineHost.StepFrames(1);
            Assert.IsTrue(p.delivered);
            path = p;
            return cost;
        }

        [Test]
        public void PathsGoAroundAnObstacleMovedInStepsAndThroughTheCellsItLeavesWhenDestroyed()
        {
            GridGraphType grid = FieldGrid();
            finder.smallAreaLimit = 0;
            // A wall across most of the field's depth, on the obstacle layer; the grid re-scans
            // what it covered and covers.
            GameObject wall =
                Crate(kField + new Vector3(-8f, 1f, -1f), new Vector3(2f, 2f, 10f), GridScene.kObstacleLayer);
            GridScene.Settle();
            GraphUpdateArea area = wall.AddComponent<GraphUpdateArea>();
            int runs = 0;
            PathFinder.GraphsChanged += f => runs++;
            int west = 5 * kFieldX + 0, east = 5 * kFieldX + kFieldX - 1;
            Path path;
            PathCost(grid, west, east, out path); // starts the processor, whose idle frames apply updates

            float[] steps = { 0f, 4f, 3f, 6f, -2f };
            foreach (float dx in steps)
            {
                wall.transform.position += new Vector3(dx, 0f, 0f);
                int seen = runs;
                for (int frame = 0; frame < 60 && (runs == seen || area.updatePending ||
                                                    !area.lastBounds.Equals(wall.collider.bounds)); frame++)
                    EngineHost.StepFrames(1);
                EngineHost.StepFrames(1);
                Assert.AreEqual(area.lastBounds, wall.collider.bounds, "step " + dx + ": the update has run");
                Assert.AreEqual(RescanLinks(grid), GridScene.LinksText(grid), "step " + dx + ": as a fresh scan");
                AssertCostsShortest(grid, west, east, wall.collider.bounds, true);
            }

            int before = runs;
            Bounds wallBox = wall.collider.bounds;
            KorvaEngine.Object.Destroy(wall);
            // The component goes with its object, so its final update does not run (the
            // collider alone is what FinalUpdate is for): the owner asks for the update itself.
            EngineHost.StepFrames(20);
            Assert.AreEqual(before, runs);
            finder.RequestGraphUpdate(wallBox);
            EngineHost.StepFrames(10);
            Assert.AreEqual(RescanLinks(grid), GridScene.LinksText(grid), "the destroyed wall's box re-evaluated");

            GameObject door =
                Crate(kField + new Vector3(2f, 1f, -1f), new Vector3(2f, 2f, 10f), GridScene.kObstacleLayer);
            GridScene.Settle();
            area = door.AddComponent<GraphUpdateArea>();
            for (int frame = 0; frame < 60 && !area.lastBounds.Equals(door.collider.bounds); frame++)
                EngineHost.StepFrames(1);
            EngineHost.StepFrames(10);
            Bounds doorBox = door.collider.bounds;
            Assert.AreEqual(RescanLinks(grid), GridScene.LinksText(grid));
            KorvaEngine.Object.Destroy(door.collider);
            for (int frame = 0; frame < 60 && !grid.NearestNode(doorBox.center).node.walkable; frame++)
                EngineHost.StepFrames(1);
            EngineHost.StepFrames(2);
            Assert.AreEqual(RescanLinks(grid), GridScene.LinksText(grid), "the destroyed door's cells are free again");
            CollectionAssert.DoesNotContain(Walkability(grid), false);
            int straight = AssertCostsShortest(grid, west, east, doorBox, false);
            Assert.AreEqual((kFieldX - 1) * grid.directionCosts[0], straight, "straight across");
        }

        // The queued path's cost is networkx's shortest cost over the exported links; the path
        // crosses the box's cells or keeps clear of them as said. Returns the cost.
        int AssertCostsShortest(GridGraphType grid, int from, int to, Bounds box, bool around)
        {
            Path path;
            int cost = PathCost(grid, from, to, out path);
            string[] shortest = GridScene.Oracle("paths " + kFieldX + " " + kFieldZ + " " + grid.directionCosts[0] +
                                                     " " + grid.directionCosts[4],
                                                 GridScene.LinksText(grid) + from + " " + to + "\n");
            Assert.AreEqual(int.Parse(shortest[0], CultureInfo.InvariantCulture), cost);
            bool crosses = false;
            foreach (PathNode node in path.nodes)
            {
                Vector3 p = Int3.ToVector3(node.position);
                crosses |= p.x > box.min.x && p.x < box.max.x && p.z > box.min.z && p.z < box.max.z;
            }
            Assert.AreEqual(!around, crosses, around ? "around the obstacle" : "through the freed cells");
            return cost;
        }
    }
}
