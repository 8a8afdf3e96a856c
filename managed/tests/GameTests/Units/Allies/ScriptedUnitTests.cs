// Scripted allies on the level's ground: the mode table (walking clip, cover, the waypoint walk),
// the scan for a fighter near the unit, the alarm of its own kind, the cover a hit starts, and the
// two target lists.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Allies
{
    [TestFixture]
    public class ScriptedUnitTests
    {
        [TestFixtureSetUp]
        public void ScanTheGrid()
        {
            if (EngineHost.hasBundle) AllyScene.Grid();
        }

        [TearDown]
        public void Clear()
        {
            if (EngineHost.hasBundle) AllyScene.Clear();
        }

        static ScriptedUnit Ally(Vector3 at, int mode)
        {
            ScriptedUnit unit =
                AllyScene.Spawn<ScriptedUnit>(AllyScene.Prefabs.ally, at, GameLiterals.FirstScriptedUnitTag);
            unit.behaviourMode = mode;
            unit.waypoints = new[] { AllyScene.Point("Post", at + new Vector3(0, 0, 20)) };
            unit.waypointIndex = 0;
            return unit;
        }

        static UnitBase Fighter(Vector3 at, string tag, bool engaged)
        {
            UnitBase unit = AllyScene.Spawn<UnitBase>(AllyScene.Prefabs.grunt, at, tag);
            unit.engaged = engaged;
            unit.usesBaseFiring = false;  // a burst without a target would end the fight
            return unit;
        }

        [Test]
        public void EachModeWalksItsClipAndOnlyModeZeroStaysWhenSentOn()
        {
            if (!EngineHost.hasBundle) return;
            // mode, walking clip, moves, cover flag set by the walk
            object[][] table = {
                new object[] { 0, GameLiterals.RunAnimation, false, false },
                new object[] { 1, GameLiterals.ScriptedWalkClip, true, true },
                new object[] { 2, GameLiterals.RunAnimation, true, false },
                new object[] { 3, GameLiterals.RunAnimation, true, false },
                new object[] { 4, GameLiterals.FirstWalkClip, true, false },
            };
            foreach (object[] row in table)
            {
                int mode = (int)row[0];
                ScriptedUnit unit = Ally(new Vector3(-20 + 8 * mode, 0, -20), mode);
                WaypointMarker marker = unit.waypoints[0].gameObject.AddComponent<WaypointMarker>();
                Assert.IsFalse(unit.activated);
                unit.MoveToCurrentWaypoint();
                Assert.AreEqual(row[1], unit.WalkingClip(), "mode " + mode);
                Assert.AreEqual(row[2], unit.moving, "mode " + mode + " moves");
                Assert.AreEqual(row[2], marker.visited, "mode " + mode + " marks its waypoint");
                Assert.AreEqual(row[3], unit.takingCover, "mode " + mode + " cover");
                Assert.IsTrue(unit.activated, "mode " + mode + " is activated in every mode");
                if ((bool)row[2]) Assert.AreEqual(unit.waypoints[0].position, unit.destination);
                // The walking clip plays while it moves; standing, the idle clip.
                unit.aiActive = false;
                EngineHost.StepFrames(2);
                if ((bool)row[2])
                    Assert.IsTrue(unit.animation.IsPlaying((string)row[1]), "mode " + mode + " plays " + row[1]);
            }
        }

        [Test]
        public void CoverInModesZeroAndThreeCountsDownTheFixedStepsAndThenEnds()
        {
            if (!EngineHost.hasBundle) return;
            foreach (int mode in new[] { 0, 3 })
            {
                ScriptedUnit unit = Ally(new Vector3(10 * mode, 0, 0), mode);
                Assert.AreEqual(15f, unit.coverTimer, "the cover time from start");
                unit.aiActive = true;
                unit.takingCover = true;
                unit.moving = true;
                EngineHost.StepFrames(3);
                Assert.IsFalse(unit.moving, "in cover it stands");
                Assert.IsTrue(unit.animation.IsPlaying(GameLiterals.CoverClip));
                float fixedSteps = (15f - unit.coverTimer) / Time.fixedDeltaTime;
                Assert.AreEqual(System.Math.Round(fixedSteps), fixedSteps, 1e-3, "whole fixed steps of 0.02 s");
                Assert.Greater(fixedSteps, 3);
                unit.coverTimer = 0.03f;
                EngineHost.StepFrames(3);
                Assert.IsFalse(unit.takingCover, "cover over");
                Assert.AreEqual(15f, unit.coverTimer, "the timer is set again");
            }
            // Mode 1: the flag only stops the scanning.
            ScriptedUnit walker = Ally(new Vector3(40, 0, 0), 1);
            walker.aiActive = true;
            walker.takingCover = true;
            walker.moving = true;
            walker.scanTimer = 0.3f;
            EngineHost.StepFrames(3);
            Assert.IsTrue(walker.takingCover);
            Assert.AreEqual(15f, walker.coverTimer);
            Assert.AreEqual(0.3f, walker.scanTimer, "no scan while the flag is set");
        }

        [Test]
        public void AScanEveryHalfSecondFindsTheFirstFightingSquadMemberThenEnemyWithin35()
        {
            if (!EngineHost.hasBundle) return;
            ScriptedUnit unit = Ally(new Vector3(0, 0, -30), 2);
            UnitBase farSoldier = Fighter(new Vector3(36, 0, -30), GameLiterals.SquadTag, true);
            UnitBase idleSoldier = Fighter(new Vector3(5, 0, -30), GameLiterals.SquadTag, false);
            UnitBase enemy = Fighter(new Vector3(-20, 0, -30), GameLiterals.EnemySoldierTag, true);
            unit.RebuildLists();
            Assert.IsTrue(unit.GetListsReady());
            Assert.AreEqual(2, unit.squadList.Length);
            Assert.AreEqual(1, unit.enemyList.Length);
            unit.engaged = true;
            Assert.AreEqual(enemy.transform, unit.FindActiveFighter(),
                            "the squad member at 36 is too far, the other does not fight");
            Assert.IsFalse(unit.engaged, "the unit's own flag is cleared while it looks");
            idleSoldier.engaged = true;
            Assert.AreEqual(idleSoldier.transform, unit.FindActiveFighter(), "the squad before the enemies");
            unit.health.Current = 0;
            Assert.IsNull(unit.FindActiveFighter(), "a unit without health finds no one");
            unit.health.Current = 10;

            // The scan runs on the unit's fixed step every 0.5 s and sends it on.
            idleSoldier.engaged = false;
            enemy.engaged = false;
            unit.aiActive = true;
            unit.scanTimer = 0;
            EngineHost.StepFrames(1);
            Assert.That(unit.scanTimer, Is.GreaterThan(0.4f) & Is.LessThanOrEqualTo(0.5f),
                        "set to the interval, then counted down");
            Assert.IsFalse(unit.activated, "nobody fights: nothing happens");
            enemy.engaged = true;
            // The scan is counted on the manual clock: it comes 0.5 s (15 frames) on, the cap only ends a
            // broken scan's wait.
            for (int i = 0; i < 90 && !unit.activated; ++i) EngineHost.StepFrames(1);
            Assert.IsTrue(unit.activated);
            Assert.IsTrue(unit.moving, "off to its waypoint");
            Object.Destroy(farSoldier.gameObject);
        }

        static float Step(float value, int by)
        {
            int bits = System.BitConverter.ToInt32(System.BitConverter.GetBytes(value), 0);
            return System.BitConverter.ToSingle(System.BitConverter.GetBytes(bits + by), 0);
        }

        // The alarms decide "within the radius" from the squared distance; on generated points and
        // radii (the distance itself and the floats next to it, tiny and huge scales, zero,
        // negative, infinite and NaN radii and coordinates) the answer must be the one
        // Distance(a, b) < radius gives.
        [Test]
        public void TheAlarmsSquaredTestAgreesWithTheDistanceAgainstTheRadius()
        {
            var random = new System.Random(2026);
            float[] scales = { 1e-20f, 1e-3f, 1f, 15f, 1e3f, 1e12f, 1e19f };
            float[] specials = { 0f, -0f, -1f, float.Epsilon, float.MaxValue, float.PositiveInfinity,
                                 float.NegativeInfinity, float.NaN, 15f };
            System.Func<float, float> coordinate = scale => {
                int pick = random.Next(100);
                if (pick == 0) return float.NaN;
                if (pick == 1) return float.PositiveInfinity;
                if (pick < 10) return 0f;
                return (float)((random.NextDouble() * 2 - 1) * scale);
            };
            for (int i = 0; i < 60000; ++i)
            {
                float scale = scales[random.Next(scales.Length)];
                Vector3 a = new Vector3(coordinate(scale), coordinate(scale), coordinate(scale));
                Vector3 b = new Vector3(coordinate(scale), coordinate(scale), coordinate(scale));
                float distance = Vector3.Distance(a, b);
                float[] radii = { distance, Step(distance, 1), Step(distance, -1), Step(distance, 2),
                                  (float)(random.NextDouble() * scale * 2), specials[random.Next(specials.Length)] };
                foreach (float radius in radii)
                {
                    bool expected = Vector3.Distance(a, b) < radius;
                    bool squared = UnitBase.WithinLimit(a, b, UnitBase.SquaredDistanceLimit(radius));
                    if (expected != squared)
                        Assert.Fail("from " + a.x.ToString("R") + " " + a.y.ToString("R") + " " + a.z.ToString("R") +
                                    " to " + b.x.ToString("R") + " " + b.y.ToString("R") + " " + b.z.ToString("R") +
                                    " against " + radius.ToString("R") + ": the distance says " + expected);
                }
            }
        }

        [Test]
        public void TheAlarmReachesEveryScriptedUnitOfTheOwnTagWithin15ItselfIncluded()
        {
            if (!EngineHost.hasBundle) return;
            ScriptedUnit caller = Ally(new Vector3(0, 0, 30), 2);
            ScriptedUnit near = Ally(new Vector3(10, 0, 30), 2);
            ScriptedUnit far = Ally(new Vector3(16, 0, 30), 2);
            ScriptedUnit other = Ally(new Vector3(-5, 0, 30), 2);
            other.gameObject.tag = AllyScene.Stranger;
            caller.AlertNearby();
            Assert.AreEqual(new[] { true, true, false, false },
                            new[] { caller.activated, near.activated, far.activated, other.activated });
            Assert.IsTrue(caller.moving && near.moving);
        }

        // Allies placed on and around generated radii (the radius itself, the floats beside it, and
        // anywhere inside twice it, in every direction): the alarm reaches exactly those whose
        // distance to the caller is below its radius.
        [Test]
        public void TheAlarmReachesExactlyTheAlliesCloserThanItsRadius()
        {
            if (!EngineHost.hasBundle) return;
            Vector3 own = new Vector3(0.37f, 0, 30.11f);
            ScriptedUnit caller = Ally(own, 0);
            ScriptedUnit[] others = new ScriptedUnit[24];
            for (int i = 0; i < others.Length; ++i) others[i] = Ally(own + new Vector3(0, -40 - i, 0), 0);
            System.Random random = new System.Random(200);
            for (int round = 0; round < 40; ++round)
            {
                float radius = round == 0 ? 15f : (float)(0.5 + random.NextDouble() * 30);
                caller.alertRadius = radius;
                foreach (ScriptedUnit other in others)
                {
                    float[] reaches = { radius, Step(radius, -1), Step(radius, 1), Step(radius, 2),
                                        (float)(random.NextDouble() * radius * 2) };
                    float reach = reaches[random.Next(reaches.Length)];
                    float angle = (float)(random.NextDouble() * 2 * System.Math.PI);
                    float lift = (float)(random.NextDouble() - 0.5);
                    Vector3 way = new Vector3((float)System.Math.Cos(angle), lift, (float)System.Math.Sin(angle));
                    other.transform.position = own + way.normalized * reach;
                    other.activated = false;
                }
                caller.activated = false;
                caller.AlertNearby();
                Assert.IsTrue(caller.activated, "the caller itself, round " + round);
                foreach (ScriptedUnit other in others)
                {
                    bool expected = Vector3.Distance(other.transform.position, own) < radius;
                    Assert.AreEqual(expected, other.activated,
                                    "at " + other.transform.position.x.ToString("R") + " " +
                                        other.transform.position.y.ToString("R") + " " +
                                        other.transform.position.z.ToString("R") + " against " + radius.ToString("R"));
                }
            }
        }

        [Test]
        public void AHitOutsideModesTwoAndFourStartsCoverActivatesAndAlerts()
        {
            if (!EngineHost.hasBundle) return;
            for (int mode = 0; mode <= 4; ++mode)
            {
                ScriptedUnit unit = Ally(new Vector3(-30 + 12 * mode, 0, 60), mode);
                ScriptedUnit neighbour = Ally(new Vector3(-30 + 12 * mode + 5, 0, 60), 2);
                unit.TakeDamage(1f, null, false, Vector3.zero, 0, 0, false, 0);
                bool covers = mode != 2 && mode != 4;
                Assert.AreEqual(covers, unit.takingCover, "mode " + mode);
                Assert.AreEqual(covers, unit.activated, "mode " + mode);
                Assert.AreEqual(covers, neighbour.activated, "mode " + mode + " alerts");
                Assert.AreEqual(9f, unit.health.Current, "the base hit");
            }
        }

        [Test]
        public void ForgettingTakesASquadMemberOnceAndAnEnemyEverywhereAndAddingGoesByComponent()
        {
            if (!EngineHost.hasBundle) return;
            ScriptedUnit unit = Ally(new Vector3(0, 0, -60), 0);
            GameObject a = AllyScene.Tagged("A", GameLiterals.SquadTag, new Vector3(0, -50, 0));
            GameObject b = AllyScene.Tagged("B", GameLiterals.EnemySoldierTag, new Vector3(0, -50, 0));
            unit.squadList = new[] { a, b, a };
            unit.enemyList = new[] { b, a, b };
            unit.ForgetTarget(a);
            CollectionAssert.AreEqual(new[] { b, a }, unit.squadList, "one copy from the squad list");
            CollectionAssert.AreEqual(new[] { b, a, b }, unit.enemyList, "and the enemies keep theirs");
            unit.squadList = new GameObject[0];
            unit.ForgetTarget(b);
            CollectionAssert.AreEqual(new[] { a }, unit.enemyList, "every copy from the enemy list");

            unit.squadList = new GameObject[0];
            unit.enemyList = new GameObject[0];
            SquadSoldier soldier =
                AllyScene.Spawn<SquadSoldier>(AllyScene.Prefabs.soldier, new Vector3(5, 0, -60), GameLiterals.SquadTag);
            EnemyUnit enemy = AllyScene.Spawn<EnemyUnit>(AllyScene.Prefabs.grunt, new Vector3(-5, 0, -60),
                                                         GameLiterals.EnemySoldierTag);
            unit.AddTarget(soldier.gameObject);
            unit.AddTarget(enemy.gameObject);
            unit.AddTarget(a);
            CollectionAssert.AreEqual(new[] { soldier.gameObject }, unit.squadList);
            CollectionAssert.AreEqual(new[] { enemy.gameObject }, unit.enemyList);
        }
    }
}
