// Simple enemies: ready half a second after start, the difficulty table, the scan that clears the
// own flag even when choosing is off, the chosen target's first shot and burst, and the alarm of
// the enemies and exploders around it.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Allies
{
    [TestFixture]
    public class SimpleUnitTests
    {
        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            LevelStats.Difficulty = 2;
            LevelStats.MissionRunning = false;
            AllyScene.Clear();
        }

        static SimpleUnit Simple(string name, Vector3 at)
        {
            Transform made = (Transform)Object.Instantiate(AllyScene.Prefabs.simple, at, Quaternion.identity);
            made.name = name;
            made.gameObject.tag = GameLiterals.SimpleUnitTag;
            AllyScene.Track(made.gameObject);
            EngineHost.StepFrames(1);
            return made.GetComponent<SimpleUnit>();
        }

        [Test]
        public void TheTargetsComeHalfASecondAfterStartSquadAndFollowers()
        {
            if (!EngineHost.hasBundle) return;
            GameObject soldier =
                AllyScene.Spawn<UnitBase>(AllyScene.Prefabs.soldier, new Vector3(0, 0, 10), GameLiterals.SquadTag)
                    .gameObject;
            GameObject follower = AllyScene
                                      .Spawn<UnitBase>(AllyScene.Prefabs.runner, new Vector3(5, 0, 10),
                                                       GameLiterals.SecondScriptedUnitTag)
                                      .gameObject;
            SimpleUnit unit = Simple("Simple", Vector3.zero);
            Assert.IsFalse(unit.GetTargetsReady());
            EngineHost.StepFrames(13);
            Assert.IsFalse(unit.GetTargetsReady(), "0.47 s");
            EngineHost.StepFrames(2);
            Assert.IsTrue(unit.GetTargetsReady());
            CollectionAssert.AreEquivalent(new[] { soldier, follower }, unit.targets);
            unit.ForgetTarget(soldier);
            unit.AddTarget(follower);
            CollectionAssert.AreEqual(new[] { follower, follower }, unit.targets);
            unit.ForgetTarget(follower);
            CollectionAssert.IsEmpty(unit.targets, "every copy");
        }

        [Test]
        public void DifficultyScalesLikeTheEnemiesAndExemptNamesKeepOnlyBurstAndSpeed()
        {
            if (!EngineHost.hasBundle) return;
            // difficulty, name, burst, bullet speed, pause, lifetime, engage range
            object[][] table = {
                new object[] { 1, "Simple", 4, 63f, 2f, 1.5f, 50f },
                new object[] { 1, "Veteran Simple", 5, 70f, 2f, 1.5f, 50f },
                new object[] { 2, "Simple", 5, 70f, 2f, 1.5f, 50f },
                new object[] { 3, "Simple", 6, 77f, 0.8f, 1.875f, 62.5f },
                new object[] { 3, "Marksman Simple", 5, 70f, 0.8f, 1.875f, 62.5f },
            };
            foreach (object[] row in table)
            {
                LevelStats.Difficulty = (int)row[0];
                SimpleUnit unit = Simple((string)row[1], new Vector3(0, -50, 0));
                string label = row[0] + " " + row[1];
                Assert.AreEqual(row[2], unit.burstSize, label);
                Assert.AreEqual((float)row[3], unit.bulletSpeed, 1e-3f, label);
                Assert.AreEqual((float)row[4], unit.burstPause, 1e-5f, label);
                Assert.AreEqual((float)row[5], unit.bulletLifetime, 1e-5f, label);
                Assert.AreEqual((float)row[6], unit.engageRange, 1e-4f, label);
            }
        }

        // Generated objects around the unit with no, one or two enemy scripts (plain or exploder, in
        // either order, busy or not, firing or not): the alarm alerts the first enemy script where it
        // may fire and otherwise sends the first exploder charging, as the two look-ups in turn say.
        [Test]
        public void TheAlarmActsOnTheScriptsTheLookUpsFind()
        {
            if (!EngineHost.hasBundle) return;
            SimpleUnit unit = Simple("Simple", new Vector3(-40, 0, 60));
            System.Random random = new System.Random(200);
            GameObject[] around = new GameObject[40];
            for (int i = 0; i < around.Length; ++i)
            {
                around[i] = AllyScene.Tagged("Around " + i, GameLiterals.EnemySoldierTag,
                                             new Vector3(-40 + (i % 5) * 2, 0, 60 + (i / 5)));
                for (int k = random.Next(3); k > 0; --k)
                    if (random.Next(2) == 0)
                        around[i].AddComponent<EnemyUnit>();
                    else
                        around[i].AddComponent<EnemyExploder>();
            }
            EngineHost.StepFrames(1);
            for (int round = 0; round < 6; ++round)
            {
                foreach (GameObject o in around)
                    foreach (EnemyUnit e in o.GetComponents<EnemyUnit>())
                    {
                        e.engaged = random.Next(2) == 0;
                        e.usesBaseFiring = random.Next(3) != 0;
                        e.alerted = false;
                        EnemyExploder x = e as EnemyExploder;
                        if (x != null) x.charging = false;
                    }
                unit.lastTarget = null;
                unit.AlertAllies();
                foreach (GameObject o in around)
                {
                    EnemyUnit first = o.GetComponent<EnemyUnit>();
                    bool fires = first != null && !first.engaged && first.usesBaseFiring;
                    EnemyExploder charger = fires ? null : o.GetComponent<EnemyExploder>();
                    foreach (EnemyUnit e in o.GetComponents<EnemyUnit>())
                    {
                        Assert.AreEqual(fires && e == first, e.alerted, o.name + ", round " + round);
                        EnemyExploder x = e as EnemyExploder;
                        if (x != null) Assert.AreEqual(x == charger, x.charging, o.name + ", round " + round);
                    }
                }
            }
        }

        [Test]
        public void AScanChoosesTheFirstSeenTargetOnlyWhenAllowedAndAlarmsTheEnemiesAround()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase soldier =
                AllyScene.Spawn<UnitBase>(AllyScene.Prefabs.soldier, new Vector3(40, 0, 30), GameLiterals.SquadTag);
            SimpleUnit unit = Simple("Simple", new Vector3(40, 0, 0));
            EnemyUnit grunt = AllyScene.Spawn<EnemyUnit>(AllyScene.Prefabs.grunt, new Vector3(50, 0, 0),
                                                         GameLiterals.EnemySoldierTag);
            EnemyUnit farGrunt =
                AllyScene.Spawn<EnemyUnit>(AllyScene.Prefabs.grunt, new Vector3(56, 0, 0), GameLiterals.SecondEnemyTag);
            EnemyExploder exploder = AllyScene.Spawn<EnemyExploder>(AllyScene.Prefabs.grenadier, new Vector3(30, 0, 0),
                                                                    GameLiterals.EnemySoldierTag);
            EngineHost.StepFrames(15);
            Assert.IsTrue(unit.GetTargetsReady());
            LevelStats.MissionRunning = true;

            unit.canAcquire = false;
            unit.engaged = true;
            unit.FindTarget();
            Assert.IsNull(unit.target, "not allowed to choose");
            Assert.IsFalse(unit.engaged, "but the flag is cleared");

            unit.canAcquire = true;
            unit.shotsLeft = 0;
            unit.FindTarget();
            Assert.AreEqual(soldier.transform, unit.target);
            Assert.AreEqual(soldier.transform, unit.lastTarget);
            Assert.That(unit.shotTimer, Is.InRange(0f, 2.5f));
            Assert.IsTrue(unit.engaged, "30 is within 50");
            Assert.AreEqual(unit.burstSize, unit.shotsLeft, "a full burst");
            Assert.AreEqual(soldier.transform, grunt.target);
            Assert.IsTrue(grunt.alerted && grunt.engaged);
            Assert.That(grunt.shotTimer, Is.InRange(0f, 1f));
            Assert.IsFalse(farGrunt.alerted, "16 away");
            Assert.AreEqual(soldier.transform, exploder.chargeTarget);
            Assert.IsTrue(exploder.charging);

            // Out of sight (behind it) nothing is chosen; a unit without health chooses nothing.
            unit.target = null;
            unit.transform.rotation = Quaternion.Euler(0, 180, 0);
            unit.FindTarget();
            Assert.IsNull(unit.target);
            unit.transform.rotation = Quaternion.identity;
            unit.health.Current = 0;
            unit.FindTarget();
            Assert.IsNull(unit.target);
        }

        [Test]
        public void TheScanRunsEveryHalfSecondOnlyWhileTheLevelRunsAndTheUnitIsFree()
        {
            if (!EngineHost.hasBundle) return;
            AllyScene.Spawn<UnitBase>(AllyScene.Prefabs.soldier, new Vector3(-40, 0, 30), GameLiterals.SquadTag);
            SimpleUnit unit = Simple("Simple", new Vector3(-40, 0, 0));
            unit.canAcquire = true;
            EngineHost.StepFrames(15);
            Assert.IsNull(unit.target, "the level is not running");
            LevelStats.MissionRunning = true;
            unit.scanTimer = 0;
            EngineHost.StepFrames(1);
            Assert.IsNotNull(unit.target);
            Assert.That(unit.scanTimer, Is.GreaterThan(0.4f) & Is.LessThanOrEqualTo(0.5f));
            unit.target = null;
            unit.engaged = true;
            unit.usesBaseFiring = false;
            unit.scanTimer = 0;
            EngineHost.StepFrames(3);
            Assert.IsNull(unit.target, "an engaged unit does not scan");
            Assert.AreEqual(0f, unit.scanTimer);
        }
    }
}
