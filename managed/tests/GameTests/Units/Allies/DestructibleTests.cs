// Destructible obstacles: the hit table (exactly 0 destroys, 0.01 left does not, a crate at 0 goes
// at its first hit without a flash), debris and statistics once, and the path that went around a
// wall through the gap the crate leaves, with its cost as networkx's shortest over the grid.
using System.Globalization;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace GameTests.Allies
{
    [TestFixture]
    public class DestructibleTests
    {
        [TearDown]
        public void Clear()
        {
            if (EngineHost.hasBundle) AllyScene.Clear();
        }

        static DestructibleObject Crate(Vector3 at, float health)
        {
            DestructibleObject crate =
                AllyScene.Spawn<DestructibleObject>(AllyScene.Prefabs.crate, at, GameLiterals.ObstacleTag);
            crate.health.Current = health;
            return crate;
        }

        static int DebrisCount()
        {
            int count = 0;
            foreach (Transform t in (Transform[])Object.FindObjectsOfType(typeof(Transform)))
                if (t.name == AllyScene.Prefabs.debris.name + "(Clone)") count++;
            return count;
        }

        static Transform FindDebris()
        {
            foreach (Transform t in (Transform[])Object.FindObjectsOfType(typeof(Transform)))
                if (t.name == AllyScene.Prefabs.debris.name + "(Clone)") return t;
            return null;
        }

        static bool Flashed(DestructibleObject crate)
        {
            return crate.renderer.material.color.Equals(GameSettings.HitFlashColour);
        }

        [Test]
        public void AHitToExactlyZeroDestroysOnceAndCreditsTheLevelWhileOneLeavingAHundredthDoesNot()
        {
            if (!EngineHost.hasBundle) return;
            // start health, damage, destroyed, flashed
            object[][] table = {
                new object[] { 10f, 10f, true, true },
                new object[] { 10f, 9.99f, false, true },
                new object[] { 0f, 1f, true, false },
            };
            foreach (object[] row in table)
            {
                DestructibleObject crate = Crate(new Vector3(-30, 0.5f, -30), (float)row[0]);
                int counted = LevelStats.GetCount(DestructibleObject.StatKind);
                int money = LevelStats.MoneyEarned;
                int debris = DebrisCount();
                crate.Demolish((float)row[1], 3);
                string label = row[0] + " - " + row[1];
                Assert.AreEqual(row[2], crate.destroyed, label);
                Assert.AreEqual(row[3], Flashed(crate), label + " flash");
                int times = (bool)row[2] ? 1 : 0;
                Assert.AreEqual(counted + times, LevelStats.GetCount(DestructibleObject.StatKind), label);
                Assert.AreEqual(money + times * GameSettings.DestructibleReward, LevelStats.MoneyEarned, label);
                // Further hits: the first destroys what is left of the second crate; after that
                // nothing counts or leaves debris again.
                crate.Demolish(5f, 0);
                crate.Demolish(5f, 0);
                Assert.IsTrue(crate.destroyed);
                Assert.AreEqual(counted + 1, LevelStats.GetCount(DestructibleObject.StatKind), label + " once");
                EngineHost.StepFrames(1);
                Assert.AreEqual(debris + 1, DebrisCount(), label + " debris once");
                Transform made = FindDebris();
                Assert.AreEqual(new Vector3(-30, 2.5f, -30), made.position, "debris 2 above");
                Assert.IsTrue(crate == null, "gone");
                AllyScene.Clear();
                foreach (Transform t in (Transform[])Object.FindObjectsOfType(typeof(Transform)))
                    if (t.name == AllyScene.Prefabs.debris.name + "(Clone)") Object.Destroy(t.gameObject);
                EngineHost.StepFrames(1);
            }
        }

        static GameObject Block(string name, Vector3 at, Vector3 size)
        {
            GameObject block = AllyScene.Tagged(name, AllyScene.Stranger, at);
            block.transform.localScale = size;
            block.AddComponent<BoxCollider>();
            block.layer = LayerMask.NameToLayer(AllyScene.BlocksLayer);
            return block;
        }

        static int Cell(GridGraphType grid, float x, float z)
        {
            return ((GridGraphNode)grid.NearestNode(new Vector3(x, 0, z), null, null).node).GetCellIndex();
        }

        static int PathCost(GridGraphType grid, int from, int to, out Path path)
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

        // networkx's shortest cost over the grid's links and penalties as they are now.
        static int ShortestCost(GridGraphType grid, int from, int to)
        {
            var links = new System.Text.StringBuilder();
            for (int z = 0; z < grid.cellsZ; z++)
            {
                for (int x = 0; x < grid.cellsX; x++)
                {
                    GridGraphNode node = grid.cells[z * grid.cellsX + x];
                    links.Append(x == 0 ? "" : " ").Append(node.gridLinks).Append(':').Append(node.penalty);
                }
                links.Append('\n');
            }
            string oracle = System.IO.File.ReadAllText(System.Environment.GetEnvironmentVariable("KORVA_GRID_ORACLE"));
            string[] answer =
                PythonOracle.Run(oracle, "paths " + grid.cellsX + " " + grid.cellsZ + " " + grid.directionCosts[0] +
                                             " " + grid.directionCosts[4] + "\n" + links + from + " " + to + "\n");
            return int.Parse(answer[0], CultureInfo.InvariantCulture);
        }

        static bool Crosses(Path path, Bounds box)
        {
            foreach (PathNode node in path.nodes)
            {
                Vector3 p = Int3.ToVector3(node.position);
                if (p.x > box.min.x && p.x < box.max.x && p.z > box.min.z && p.z < box.max.z) return true;
            }
            return false;
        }

        [Test]
        public void Z_APathAroundAWallGoesThroughTheGapOnceTheCrateInItIsGone()
        {
            if (!EngineHost.hasBundle) return;
            GridGraphType grid = AllyScene.Grid();
            // A wall across the way with the crate as its middle part.
            Block("North", new Vector3(0.5f, 1, 34), new Vector3(1, 2, 14));
            Block("South", new Vector3(0.5f, 1, 16), new Vector3(1, 2, 14));
            DestructibleObject crate = Crate(new Vector3(0.5f, 1, 25), 10f);
            crate.transform.localScale = new Vector3(1, 2, 4);
            crate.gameObject.layer = LayerMask.NameToLayer(AllyScene.BlocksLayer);
            EngineHost.StepFrames(1);
            PathFinder.current.ScanAllGraphs();
            try
            {
                int from = Cell(grid, -8.5f, 25.5f), to = Cell(grid, 9.5f, 25.5f);
                Bounds gap = crate.collider.bounds;
                Assert.IsFalse(grid.cells[Cell(grid, 0.5f, 25.5f)].walkable, "the crate blocks its cells");
                Path around;
                int aroundCost = PathCost(grid, from, to, out around);
                Assert.AreEqual(ShortestCost(grid, from, to), aroundCost, "around the wall");
                Assert.IsFalse(Crosses(around, gap));

                crate.Demolish(10f, 0);
                Assert.AreEqual(0, crate.gameObject.layer, "off the obstacle layer at once");
                for (int frame = 0; frame < 60 && !grid.cells[Cell(grid, 0.5f, 25.5f)].walkable; frame++)
                    EngineHost.StepFrames(1);
                Assert.IsTrue(grid.cells[Cell(grid, 0.5f, 25.5f)].walkable, "the update has run");
                Path through;
                int throughCost = PathCost(grid, from, to, out through);
                Assert.AreEqual(ShortestCost(grid, from, to), throughCost, "through the gap");
                Assert.IsTrue(Crosses(through, gap), "the updated graph leads through where the crate stood");
                Assert.Less(through.nodes.Length, around.nodes.Length);
                Assert.Less(throughCost, aroundCost);
            }
            finally
            {
                AllyScene.Clear();
                PathFinder.current.ScanAllGraphs();
            }
        }

        [Test]
        public void Z_WithoutAPathFinderTheCrateIsStillDestroyed()
        {
            if (!EngineHost.hasBundle) return;
            PathFinder finder = PathFinder.current;
            PathFinder.current = null;
            try
            {
                DestructibleObject crate = Crate(new Vector3(-30, 0.5f, 30), 1f);
                crate.Demolish(1f, 0);
                EngineHost.StepFrames(1);
                Assert.IsTrue(crate == null);
            }
            finally
            {
                PathFinder.current = finder;
            }
        }

        [Test]
        public void WithoutHealthEveryHitIsIgnored()
        {
            if (!EngineHost.hasBundle) return;
            DestructibleObject crate = Crate(new Vector3(-30, 0.5f, 40), 1f);
            Object.Destroy(crate.health);
            EngineHost.StepFrames(1);
            crate.health = null;
            crate.Demolish(100f, 0);
            Assert.IsFalse(crate.destroyed);
            Assert.IsFalse(Flashed(crate));
        }
    }
}
