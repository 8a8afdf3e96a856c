// The tactical map's area on an object with a box collider: map points with their margins and the
// flipped z, the cell codes of the grid, an area without extent, and the real-time animation.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Missions
{
    [TestFixture]
    public class TacticalMapTests
    {
        GameObject holder;

        // An area of the size with its corner of smallest x and largest z at the origin.
        TacticalMap Map(float width, float depth)
        {
            if (holder != null) Object.Destroy(holder);
            holder = new GameObject("Map Area");
            BoxCollider box = holder.AddComponent<BoxCollider>();
            box.size = new Vector3(width, 10, depth);
            box.center = new Vector3(width / 2, 0, -depth / 2);
            TacticalMap map = holder.AddComponent<TacticalMap>();
            EngineHost.StepFrames(1);
            return map;
        }

        [TestFixtureTearDown]
        public void DestroyTheArea()
        {
            if (holder != null) Object.Destroy(holder);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void CellCodesNameColumnAndRowWithOpenIntervals()
        {
            string sep = GameLiterals.MapCellSeparator;
            var rows = new[] {
                new { w = 400f, d = 400f, x = 150f, z = -50f, code = "b" + sep + "1" },
                new { w = 400f, d = 400f, x = 150f, z = -350f, code = "b" + sep + "4" },
                new { w = 400f, d = 400f, x = -10f, z = -50f, code = sep + "1" },
                new { w = 400f, d = 400f, x = 399f, z = -399f, code = "d" + sep + "4" },
                new { w = 400f, d = 400f, x = 100f, z = -50f, code = sep + "1" },
                new { w = 400f, d = 400f, x = 150f, z = -200f, code = "b" },
                new { w = 400f, d = 400f, x = 500f, z = 20f, code = "" },
                new { w = 400f, d = 200f, x = 10f, z = -40f, code = "a" + sep + "1" },
                new { w = 400f, d = 200f, x = 10f, z = -60f, code = "a" + sep + "2" },
                new { w = 400f, d = 200f, x = 390f, z = -190f, code = "d" + sep + "4" },
                new { w = 400f, d = 200f, x = 390f, z = -250f, code = "d" },
            };
            foreach (var row in rows)
                Assert.AreEqual(row.code, Map(row.w, row.d).EncodeCoveredCells(new Vector3(row.x, 0, row.z)),
                                row.w + "x" + row.d + " at " + row.x + "," + row.z);
        }

        [Test]
        public void MapPointsKeepTwoPercentInsideAndGrowDownwardsWithDepth()
        {
            TacticalMap map = Map(400, 200);
            map.MapRect = new Rect(100, 50, 200, 100);
            var rows = new[] {
                new { x = 200f, z = -100f, mx = 200f, my = 100f },
                new { x = -50f, z = -100f, mx = 104f, my = 100f },
                new { x = 450f, z = -100f, mx = 296f, my = 100f },
                new { x = 200f, z = 30f, mx = 200f, my = 52f },
                new { x = 200f, z = -300f, mx = 200f, my = 148f },
            };
            foreach (var row in rows)
            {
                Vector2 point = map.WorldToMap(new Vector3(row.x, 5, row.z));
                Assert.AreEqual(row.mx, point.x, 1e-3f, row.x + "," + row.z);
                Assert.AreEqual(row.my, point.y, 1e-3f, row.x + "," + row.z);
            }
        }

        [Test]
        public void AnAreaWithoutExtentGivesNoPointsWithOneWarning()
        {
            EngineHost.ClearLog();
            TacticalMap map = Map(0, 200);
            map.MapRect = new Rect(0, 0, 100, 100);
            Assert.AreEqual(Vector2.zero, map.WorldToMap(new Vector3(10, 0, -10)));
            Assert.AreEqual("", map.EncodeCoveredCells(new Vector3(10, 0, -10)));
            Assert.AreEqual(1, MissionScenes.CountInLog(string.Format(GameLiterals.EmptyMapAreaWarning, "Map Area")));
            Object.Destroy(map.collider);
            EngineHost.StepFrames(1);
            Assert.AreEqual(Vector2.zero, map.WorldToMap(new Vector3(10, 0, -10)), "no collider");
            Assert.AreEqual("", map.EncodeCoveredCells(new Vector3(10, 0, -10)));
        }

        [Test]
        public void TheMapAnimatesOnRealTimeWhileOpen()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("opening takes the snapshot, by the bundle's tags");
            TacticalMap map = Map(100, 100);
            EngineHost.StepFrames(1);
            Assert.AreEqual(0f, map.Phase, "closed: no animation");
            map.Open(0, 0, 10, 10);
            Assert.IsTrue(map.IsOpen && map.ContentShown && !map.Suspended);
            EngineHost.SetTimeScale(0f);
            EngineHost.StepFrames(1);
            float first = map.Phase;
            EngineHost.StepFrames(3);
            Assert.That(map.Phase, Is.GreaterThan(first), "moves on while the game's time stands");
            Assert.AreEqual(Time.realtimeSinceStartup * 8f, map.Phase, 1e-2f);
            EngineHost.SetTimeScale(1f);
            map.Suspend();
            Assert.IsTrue(map.Suspended);
            map.Resume();
            map.HideContent();
            Assert.IsFalse(map.ContentShown);
            map.Close();
            Assert.IsFalse(map.IsOpen);
            map.Suspend();
            Assert.IsFalse(map.Suspended, "only an open map is suspended");
        }
    }
}
