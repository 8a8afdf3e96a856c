// Queries and updates of scanned grids: nearest cells and rings, region updates over real
// physics (also on a rotated grid), the sampling and the walking line tests, portals and the
// debug drawing. SampledLineModel repeats the sampling line test as it was first written, on
// purpose: the model the faster rounding must answer as.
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
    public class GridQueryTests
    {
        PathFinder finder;
        readonly List<GameObject> fixtures = new List<GameObject>();

        // A flat ground at x, z 700 - 720 for the region updates.
        static readonly Vector3 kGround = new Vector3(710f, 0f, 710f);

        [TestFixtureSetUp]
        public void SetUpFixtures()
        {
            finder = GridScene.StartFinder();
            fixtures.Add(GridScene.Box(kGround + new Vector3(0f, -0.5f, 0f), new Vector3(20f, 1f, 20f), 0));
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

        // A grid at the origin without physics: every cell walkable at height 0, then the listed
        // cells blocked and the grid reconnected.
        GridGraphType Open(int w, int d, params int[] blocked)
        {
            GridGraphType grid = GridScene.AddGrid(finder, new Vector3(w * 0.5f, 0f, d * 0.5f), w, d);
            grid.collisionTester.groundCheck = false;
            grid.collisionTester.obstacleCheck = false;
            finder.ScanAllGraphs();
            foreach (int cell in blocked)
                grid.cells[cell].walkable = false;
            Reconnect(grid);
            return grid;
        }

        static void Reconnect(GridGraphType grid)
        {
            for (int z = 0; z < grid.cellsZ; z++)
                for (int x = 0; x < grid.cellsX; x++)
                    grid.ConnectNode(grid.cells, x, z, grid.cells[z * grid.cellsX + x]);
        }

        [Test]
        public void NearestNodeIsTheCellUnderThePositionClampedToTheBorder()
        {
            GridGraphType grid = Open(6, 4, 2 * 6 + 3);
            Assert.AreSame(grid.cells[2 * 6 + 3], grid.NearestNode(new Vector3(3.9f, 5f, 2.1f), null, null).node,
                           "walkable or not, filter ignored");
            Assert.AreSame(grid.cells[0], grid.NearestNode(new Vector3(-100f, 0f, -3f)).node);
            Assert.AreSame(grid.cells[3 * 6 + 5], grid.NearestNode(new Vector3(50f, 0f, 80f)).node);
            Assert.AreSame(grid.cells[3 * 6 + 2], grid.NearestNode(new Vector3(2.5f, 0f, 1e6f)).node);
            Assert.AreEqual(NearestNodeResult.kFromNode, grid.NearestNode(Vector3.zero).code);
            GridGraphType empty = new GridGraphType();
            Assert.IsNull(empty.NearestNode(Vector3.zero).node);
            Assert.IsNull(empty.NearestSuitableNode(Vector3.zero, NodeFilter.Standard, null).node);
        }

        class Counting : NodeFilter
        {
            public int calls;
            public Func<PathNode, bool> accept = n => false;

            public override bool Accepts(PathNode node)
            {
                calls++;
                return accept(node);
            }
        }

        [Test]
        public void NearestSuitableNodeSearchesRingByRing()
        {
            GridGraphType grid = Open(100, 100);
            Vector3 centre = new Vector3(50.5f, 0f, 50.5f);
            Counting none = new Counting();
            Assert.IsNull(grid.NearestSuitableNode(centre, none, null).node, "nothing accepted in 39 rings");
            Assert.AreEqual(1 + 8 * (39 * 40 / 2), none.calls, "the centre and rings 1 to 39, each cell once");
            grid.nearestSearchRings = 1;
            none.calls = 0;
            Assert.IsNull(grid.NearestSuitableNode(centre, none, null).node);
            Assert.AreEqual(1, none.calls, "ring limit 1: the centre cell only");
            grid.nearestSearchRings = 40;

            // Two accepted cells at the same distance in ring 2: the row z + w comes first.
            GridGraphNode up = grid.cells[52 * 100 + 49], down = grid.cells[48 * 100 + 51];
            Counting pair = new Counting { accept = n => n == up || n == down };
            Assert.AreSame(up, grid.NearestSuitableNode(centre, pair, null).node);
            // The closest of the ring wins over the first visited; a closer cell in a later ring
            // is never looked at.
            GridGraphNode ringNear = grid.cells[49 * 100 + 52], ringFar = grid.cells[52 * 100 + 52];
            GridGraphNode later = grid.cells[53 * 100 + 50];
            Counting three = new Counting { accept = n => n == ringNear || n == ringFar || n == later };
            Vector3 offCentre = new Vector3(50.9f, 0f, 50.1f);
            Assert.AreSame(ringNear, grid.NearestSuitableNode(offCentre, three, null).node);
            Assert.AreSame(grid.cells[50 * 100 + 50], grid.NearestSuitableNode(centre, NodeFilter.Standard, null).node,
                           "an accepted centre is the answer at once");
        }

        GridGraphType GroundGrid(float rotation)
        {
            GridGraphType grid = GridScene.AddGrid(finder, kGround, 10f, 10f);
            grid.gridRotation = new Vector3(0f, rotation, 0f);
            finder.ScanAllGraphs();
            return grid;
        }

        static int Blocked(GridGraphType grid)
        {
            int n = 0;
            foreach (GridGraphNode node in grid.cells)
                n += node.walkable ? 0 : 1;
            return n;
        }

        // An obstacle appears after the scan and is removed again, each time followed by a
        // region update over its box; on a turned grid as well, where the box's corners come out
        // of the cell transform in the other order.
        [TestCase(0f)]
        [TestCase(180f)]
        [TestCase(90f)]
        [TestCase(30f)]
        public void RegionUpdatesFollowObstaclesThatComeAndGo(float rotation)
        {
            GridGraphType grid = GroundGrid(rotation);
            Assert.AreEqual(0, Blocked(grid));
            GameObject crate = GridScene.Box(kGround + new Vector3(0.5f, 1f, -0.5f), new Vector3(2f, 2f, 2f),
                                             GridScene.kObstacleLayer);
            GridScene.Settle();
            Bounds box = crate.collider.bounds;
            grid.ApplyRegionUpdate(new GraphUpdateRequest(box));
            int blocked = Blocked(grid);
            Assert.GreaterOrEqual(blocked, 4, "the crate's cells");
            foreach (GridGraphNode node in grid.cells)
                if (!node.walkable)
                {
                    Assert.AreEqual(0, node.gridLinks);
                    Vector3 p = Int3.ToVector3(node.position);
                    Assert.IsTrue(Mathf.Abs(p.x - box.center.x) < 1.4f && Mathf.Abs(p.z - box.center.z) < 1.4f,
                                  "under the crate");
                }
            GridScene.Remove(new[] { crate });
            grid.ApplyRegionUpdate(new GraphUpdateRequest(box));
            Assert.AreEqual(0, Blocked(grid), "the removed crate frees every cell");
            foreach (GridGraphNode node in grid.cells)
            {
                int i = node.GetCellIndex(), x = i % 10, z = i / 10;
                bool inner = x > 0 && x < 9 && z > 0 && z < 9;
                if (inner)
                    Assert.AreEqual(0xFF, node.gridLinks, "reconnected: cell " + x + ", " + z);
            }
        }

        [Test]
        public void PenaltyRequestsAreRescannedAndWalkabilityRequestsOnlyReconnect()
        {
            GridGraphType grid = GroundGrid(0f);
            // Cells 5 and 6 of row 5: a cell is covered from the nearest whole cell edge of the box.
            Bounds twoCells = new Bounds(kGround + new Vector3(1f, 0f, 0.5f), new Vector3(1.8f, 1f, 0.8f));
            GraphUpdateRequest penalty = new GraphUpdateRequest(twoCells);
            penalty.penaltyDelta = 500;
            EngineHost.ClearDebugLines();
            grid.ApplyRegionUpdate(penalty);
            foreach (GridGraphNode node in grid.cells)
                Assert.AreEqual(0, node.penalty, "the physics re-scan replaces the request's penalty");
            // The re-scan widened for the obstacle probe shows as one cyan debug line.
            Assert.AreEqual(grid.collisionTester.obstacleCheck ? 1 : 0, EngineHost.DebugLineCount());
            if (grid.collisionTester.obstacleCheck)
            {
                Vector3 from, to;
                Color color;
                float duration;
                bool depthTest;
                EngineHost.DebugLine(0, out from, out to, out color, out duration, out depthTest);
                Assert.AreEqual(Color.cyan, color);
                Assert.AreEqual(0f, duration);
                Assert.IsTrue(depthTest);
                Assert.Less(from.x, to.x);
            }
            EngineHost.ClearDebugLines();

            GraphUpdateRequest block = new GraphUpdateRequest(twoCells);
            block.penaltyDelta = 500;
            block.changeWalkability = true;
            block.walkableValue = false;
            grid.ApplyRegionUpdate(block);
            Assert.AreEqual(0, EngineHost.DebugLineCount(), "a walkability request does not re-scan");
            GridGraphNode a = grid.cells[5 * 10 + 5], b = grid.cells[5 * 10 + 6];
            Assert.IsFalse(a.walkable || b.walkable);
            Assert.AreEqual(new[] { 500, 500 }, new[] { a.penalty, b.penalty });
            Assert.AreEqual(0, Blocked(grid) - 2);
            Assert.IsFalse(grid.cells[5 * 10 + 4].GetConnection(1), "the neighbour outside the box is reconnected");
            Assert.IsFalse(grid.cells[6 * 10 + 7].GetConnection(7), "and the diagonal one");

            // A box over the grid's corner and beyond: only cells inside are touched.
            GraphUpdateRequest corner =
                new GraphUpdateRequest(new Bounds(kGround + new Vector3(-6f, 0f, -6f), new Vector3(5f, 1f, 5f)));
            corner.changeWalkability = true;
            grid.ApplyRegionUpdate(corner);
            Assert.IsFalse(grid.cells[0].walkable);
            Assert.IsFalse(grid.cells[10 + 1].walkable);
            Assert.IsTrue(grid.cells[2].walkable);
            Assert.AreEqual(0, Blocked(grid) - 2 - 4);

            GridGraphType empty = new GridGraphType();
            using (LogCapture log = new LogCapture())
            {
                empty.ApplyRegionUpdate(block);
                CollectionAssert.AreEqual(new[] { GameLiterals.GridUpdateWithoutNodes }, log.messages);
                Assert.AreEqual(LogType.Warning, log.types[0]);
            }
        }

        [Test]
        public void TestLineSamplesWalkabilityAndHitsOnTheFreeSide()
        {
            GridGraphType grid = Open(10, 6, 3 * 10 + 5);
            Assert.IsFalse(grid.TestLine(new Vector3(0.5f, 0f, 1.5f), new Vector3(9.5f, 0f, 1.5f)), "a free row");
            GraphHitInfo hit;
            Vector3 from = new Vector3(0.5f, 0f, 3.5f);
            Assert.IsTrue(grid.TestLine(from, new Vector3(9.5f, 0f, 3.5f), null, out hit));
            Assert.AreSame(grid.cells[3 * 10 + 5], hit.node);
            Assert.IsFalse(hit.flag);
            Assert.AreEqual(3.5f, hit.point.z, 1e-4f);
            Assert.Less(hit.point.x, 5f, "the last sample before the blocked cell");
            Assert.Greater(hit.point.x, 4.5f - 0.2f);
            Assert.AreEqual(0f, (hit.origin - from).magnitude, 1e-4f);
            Assert.IsTrue(grid.TestLine(new Vector3(9.5f, 0f, 3.5f), from, null), "from the other side");

            Assert.IsFalse(grid.TestLine(new Vector3(-5f, 0f, -5f), new Vector3(20f, 0f, -1f)),
                           "outside, never crossing");
            Assert.IsTrue(grid.TestLine(new Vector3(-5f, 0f, 3.5f), new Vector3(20f, 0f, 3.5f), null, out hit),
                          "clipped");
            Assert.AreEqual(0f, hit.origin.x, 1e-3f, "the line starts where it enters the grid");
            Assert.IsFalse(grid.TestLine(new Vector3(-5f, 0f, 2.5f), new Vector3(20f, 0f, 2.5f)));
            Assert.IsFalse(grid.TestLine(from, from), "a line of no length");
            Assert.IsTrue(grid.TestLine(new Vector3(5.5f, 0f, 3.5f), new Vector3(5.5f, 0f, 3.6f), null, out hit));
            Assert.AreEqual(5.5f, hit.point.x, 1e-3f, "blocked at the first sample: the start itself");
        }

        // The sampling line test as it was first written (each sample through Mathf.RoundToInt and
        // clamped as an integer), the model the faster rounding must answer as.
        static bool SampledLineModel(GridGraphType grid, Vector3 from, Vector3 to, out GraphHitInfo hit)
        {
            hit = new GraphHitInfo();
            Vector3 half = new Vector3(0.5f, 0f, 0.5f);
            Vector3 a = grid.inversePlacement.MultiplyPoint3x4(from) - half;
            Vector3 b = grid.inversePlacement.MultiplyPoint3x4(to) - half;
            Func<Vector3, bool> inside = p => p.x >= -0.5f && p.x < grid.cellsX - 0.5f && p.z >= -0.5f &&
                                              p.z < grid.cellsZ - 0.5f;
            if (!inside(a) || !inside(b))
            {
                Vector3[] corners = {
                    new Vector3(-0.5f, 0f, -0.5f), new Vector3(-0.5f, 0f, grid.cellsZ - 0.5f),
                    new Vector3(grid.cellsX - 0.5f, 0f, grid.cellsZ - 0.5f), new Vector3(grid.cellsX - 0.5f, 0f, -0.5f)
                };
                int crossings = 0;
                for (int e = 0; e < 4; e++)
                {
                    Vector3 e0 = corners[e], e1 = corners[(e + 1) & 3];
                    bool crossed;
                    Vector3 point = PathPolygon.SegmentCrossingPoint(e0, e1, a, b, out crossed);
                    if (!crossed)
                        continue;
                    crossings++;
                    if (PathPolygon.IsRightOrOn(e0, e1, a))
                        b = point;
                    else
                        a = point;
                }
                if (crossings == 0)
                    return false;
            }
            Vector3 dir = b - a;
            float length = dir.magnitude;
            if (length == 0f)
                return false;
            float step = 0.2f * grid.cellSize - grid.cellSize * 0.02f;
            dir = dir / length * step;
            int n = (int)(length / step);
            Vector3 start = a + dir * grid.cellSize * 0.01f;
            for (int i = 0; i <= n; i++)
            {
                int x = Mathf.RoundToInt(start.x + dir.x * i);
                int z = Mathf.RoundToInt(start.z + dir.z * i);
                x = x < 0 ? 0 : x > grid.cellsX - 1 ? grid.cellsX - 1 : x;
                z = z < 0 ? 0 : z > grid.cellsZ - 1 ? grid.cellsZ - 1 : z;
                GridGraphNode node = grid.cells[z * grid.cellsX + x];
                if (node.walkable)
                    continue;
                Vector3 free = i == 0 ? start : start + dir * (i - 1);
                hit.point = grid.placementMatrix.MultiplyPoint3x4(free + half);
                hit.origin = grid.placementMatrix.MultiplyPoint3x4(a + half);
                hit.node = node;
                return true;
            }
            return false;
        }

        // Seeded grids (sizes, cell sizes and turns of their own, an eighth of the cells blocked)
        // and lines inside, across and far outside them, ending on cell centres and borders too,
        // where samples fall on exact halves.
        [Test]
        public void TestLineAnswersAsItsModelOnSeededGridsAndLines()
        {
            System.Random random = new System.Random(2024);
            int lines = 0, blocked = 0;
            for (int g = 0; g < 12; g++)
            {
                finder.graphStore.graphs = null;
                GridGraphNode.registeredGraphs = null;
                int w = 1 + random.Next(40), d = 1 + random.Next(40);
                Vector3 centre = new Vector3(random.Next(-50, 50), 0f, random.Next(-50, 50));
                GridGraphType grid = GridScene.AddGrid(finder, centre, w, d);
                grid.cellSize = new[] { 1f, 0.5f, 2.3f, 0.37f }[g % 4];
                grid.gridRotation = new Vector3(0f, g % 3 == 0 ? 0f : random.Next(360), 0f);
                grid.collisionTester.groundCheck = false;
                grid.collisionTester.obstacleCheck = false;
                finder.ScanAllGraphs();
                foreach (GridGraphNode cell in grid.cells)
                    cell.walkable = random.Next(8) != 0;
                Reconnect(grid);
                Func<float, Vector3> point = reach => grid.placementMatrix.MultiplyPoint3x4(new Vector3(
                    (float)(random.NextDouble() * (w + 2 * reach) - reach - 0.5),
                    0f, (float)(random.NextDouble() * (d + 2 * reach) - reach - 0.5)));
                Func<float, float, Vector3> local = (x, z) =>
                    grid.placementMatrix.MultiplyPoint3x4(new Vector3(x, 0f, z));
                for (int i = 0; i < 400; i++)
                {
                    Vector3 from = point(i % 10 == 1 ? 1e6f : 3f), to = point(i % 10 == 2 ? 1e6f : 3f);
                    // On centres and borders, and along a row or a column of them.
                    float x0 = random.Next(2 * w + 1) * 0.5f, x1 = random.Next(2 * w + 1) * 0.5f;
                    float z0 = random.Next(2 * d + 1) * 0.5f, z1 = random.Next(2 * d + 1) * 0.5f;
                    if (i % 5 == 0)
                        from = local(x0, z0);
                    else if (i % 5 == 1)
                        to = local(x1, z1);
                    else if (i % 5 == 2)
                    {
                        from = local(x0, z0);
                        to = local(x1, z0);
                    }
                    else if (i % 5 == 3)
                    {
                        from = local(x0, z0);
                        to = local(x0, z1);
                    }
                    GraphHitInfo hit, expected;
                    bool answer = grid.TestLine(from, to, null, out hit);
                    Assert.AreEqual(SampledLineModel(grid, from, to, out expected), answer,
                                    "line " + i + " of grid " + g);
                    Assert.AreSame(expected.node, hit.node);
                    Assert.AreEqual(expected.point, hit.point);
                    Assert.AreEqual(expected.origin, hit.origin);
                    lines++;
                    blocked += answer ? 1 : 0;
                }
            }
            Assert.Greater(blocked, lines / 5, "blocked lines are compared, not only free ones");
            Assert.Less(blocked, lines * 4 / 5);
        }

        [Test]
        public void WalkLineFollowsTheConnections()
        {
            GridGraphType grid = Open(10, 6, 3 * 10 + 5);
            GraphHitInfo hit;
            Assert.IsFalse(grid.WalkLine(new Vector3(0.5f, 0f, 0.5f), new Vector3(9.5f, 0f, 2.5f), null, out hit));
            Assert.IsTrue(grid.WalkLine(new Vector3(0.5f, 0f, 3.5f), new Vector3(9.5f, 0f, 3.5f), null, out hit));
            Assert.AreSame(grid.cells[3 * 10 + 4], hit.node, "the last free cell");
            Assert.AreEqual(new Vector3(4.5f, 0f, 3.5f), hit.point);
            Assert.IsTrue(grid.WalkLine(new Vector3(5.5f, 0f, 3.5f), new Vector3(9.5f, 0f, 3.5f), null, out hit));
            Assert.AreSame(grid.cells[3 * 10 + 5], hit.node, "starting on a blocked cell");

            // Two walkable cells without a link between them block the walk.
            grid.cells[10 + 2].SetConnection(1, false);
            Assert.IsTrue(grid.WalkLine(new Vector3(0.5f, 0f, 1.5f), new Vector3(6.5f, 0f, 1.5f), null, out hit));
            Assert.AreSame(grid.cells[10 + 2], hit.node);

            // Four neighbours: a diagonal step needs a way round one of its two flanking cells.
            GridGraphType four = Open(10, 6, 1 * 10 + 3);
            four.neighbourMode = NeighbourMode.Four;
            Reconnect(four);
            Assert.IsFalse(four.WalkLine(new Vector3(2.5f, 0f, 1.5f), new Vector3(3.5f, 0f, 2.5f), null, out hit),
                           "round (2, 2)");
            four.cells[2 * 10 + 2].walkable = false;
            Reconnect(four);
            Assert.IsTrue(four.WalkLine(new Vector3(2.5f, 0f, 1.5f), new Vector3(3.5f, 0f, 2.5f), null, out hit),
                          "both flanks blocked");
        }

        [Test]
        public void PortalsAreTheSharedEdgesOfCells()
        {
            GridGraphType grid = Open(5, 5, 1 * 5 + 2, 2 * 5 + 1);
            List<Vector3> left = new List<Vector3>(), right = new List<Vector3>();
            grid.AppendCellPortal(grid.cells[6], grid.cells[6], left, right);
            Assert.AreEqual(0, left.Count);
            grid.AppendCellPortal(grid.cells[0], grid.cells[1], left, right);
            Assert.AreEqual(new[] { new Vector3(1f, 0f, 1f) }, right.ToArray());
            Assert.AreEqual(new[] { new Vector3(1f, 0f, 0f) }, left.ToArray());

            // Diagonal from (1, 1) to (2, 2): both corners (2, 1) and (1, 2) blocked: the midpoint.
            left.Clear();
            right.Clear();
            grid.AppendCellPortal(grid.cells[6], grid.cells[12], left, right);
            Assert.AreEqual(new[] { new Vector3(2f, 0f, 2f) }, left.ToArray());
            Assert.AreEqual(left, right);

            // From (3, 1) to (4, 2) round the walkable corner (4, 1): two straight portals.
            left.Clear();
            right.Clear();
            grid.CollectPortals(new PathNode[] { grid.cells[8], grid.cells[14] }, 0, 1, left, right);
            Assert.AreEqual(2, left.Count);
            Assert.AreEqual(new Vector3(4f, 0f, 1f), left[0]);
            Assert.AreEqual(new Vector3(4f, 0f, 2f), right[0]);
            Assert.AreEqual(new Vector3(5f, 0f, 2f), left[1]);
            Assert.AreEqual(new Vector3(4f, 0f, 2f), right[1]);

            left.Clear();
            right.Clear();
            grid.AppendCellPortal(grid.cells[0], grid.cells[24], left, right);
            Assert.AreEqual(new[] { new Vector3(0.5f, 0f, 0.5f), new Vector3(4.5f, 0f, 4.5f) }, left.ToArray());
            Assert.AreEqual(left, right);
            grid.AppendPortal(grid.cells[0], grid.cells[1], left, right);
            Assert.AreEqual(2, left.Count, "the node-to-node portal adds nothing on a grid");
        }

        [Test]
        public void GizmosDrawTheOutlineAndEveryLink()
        {
            GridGraphType grid = Open(3, 2, 0);
            // The outline is a wire box, which the host does not record as lines.
            EngineHost.ClearGizmoLines();
            grid.DrawGizmos(false);
            int outline = EngineHost.GizmoLineCount();
            Assert.AreEqual(0, outline, "no links without the nodes");
            int bits = 0;
            foreach (GridGraphNode node in grid.cells)
                for (int d = 0; d < 8; d++)
                    bits += node.GetConnection(d) ? 1 : 0;
            EngineHost.ClearGizmoLines();
            grid.DrawGizmos(true);
            Assert.AreEqual(outline + bits, EngineHost.GizmoLineCount());
            Vector3 from, to;
            Color color;
            EngineHost.GizmoLine(outline, out from, out to, out color);
            Assert.AreEqual(new Vector3(1.5f, 0f, 0.5f), from, "links start at the first walkable cell");
            Assert.AreEqual(0.5f, color.a, 1e-4f, "in the node's debug colour");
        }
    }
}
