// The enemies' shared base on the level: the difficulty scaling at start-up, the target choice by
// close range and a real line of sight through the level's wall, the handed-over target, the
// reaction to a squad soldier's hit and the alarm of the enemies around, the kill counted once
// with its loot, and the target list's removal of duplicates.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Units
{
    [TestFixture]
    public class EnemyUnitTests
    {
        // In front of the level's wall (z 45), facing it.
        static readonly Vector3 Post = new Vector3(40, 0, 40);

        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            UnitScene.Clear();
            LevelStats.Difficulty = 2;
            SceneNavigator.TutorialActive = false;
        }

        // A bare enemy (body collider, health), its start to come with the next frame.
        public static EnemyUnit Enemy(string name, Vector3 at, string tag)
        {
            return Enemy<EnemyUnit>(name, at, tag);
        }

        public static T Enemy<T>(string name, Vector3 at, string tag) where T : EnemyUnit
        {
            GameObject o = UnitScene.Tagged(name, tag, at);
            BoxCollider body = o.AddComponent<BoxCollider>();
            body.size = new Vector3(1, 2, 1);
            body.center = new Vector3(0, 1, 0);
            o.AddComponent<UnitHealth>().Current = 10;
            return o.AddComponent<T>();
        }

        // A squad soldier's body the enemies can target and see.
        static SquadSoldier Soldier(string name, Vector3 at)
        {
            GameObject o = UnitScene.Tagged(name, GameLiterals.SquadTag, at);
            BoxCollider body = o.AddComponent<BoxCollider>();
            body.size = new Vector3(1, 2, 1);
            body.center = new Vector3(0, 1, 0);
            o.AddComponent<UnitHealth>().Current = 10;
            return o.AddComponent<SquadSoldier>();
        }

        [Test]
        public void StartUpScalesByDifficultyUnlessTheNameExemptsIt()
        {
            if (!EngineHost.hasBundle) return;
            var table = new[] {
                new { difficulty = 1, name = "Grunt", burst = 9998, speed = 63.0f, pause = 1f, lifetime = 1.5f,
                      range = 50f },
                new { difficulty = 2, name = "Grunt", burst = 9999, speed = 70.0f, pause = 1f, lifetime = 1.5f,
                      range = 50f },
                new { difficulty = 3, name = "Grunt", burst = 10000, speed = 77.0f, pause = 0.4f, lifetime = 1.875f,
                      range = 62.5f },
                new { difficulty = 3, name = "Grunt " + GameLiterals.FirstDifficultyExemption, burst = 9999,
                      speed = 70.0f, pause = 0.4f, lifetime = 1.875f, range = 62.5f },
                new { difficulty = 1, name = GameLiterals.SecondDifficultyExemption, burst = 9999, speed = 70.0f,
                      pause = 1f, lifetime = 1.5f, range = 50f },
                new { difficulty = 0, name = "Grunt", burst = 9999, speed = 70.0f, pause = 1f, lifetime = 1.5f,
                      range = 50f },
            };
            foreach (var row in table)
            {
                string label = row.name + " at difficulty " + row.difficulty;
                LevelStats.Difficulty = row.difficulty;
                EnemyUnit enemy = Enemy(row.name, Post, GameLiterals.EnemySoldierTag);
                enemy.burstPause = 1f;
                enemy.bonusKind = 3;
                enemy.fireDelay = 5;
                EngineHost.StepFrames(1);
                Assert.AreEqual(row.burst, enemy.burstSize, label);
                Assert.AreEqual(9999, enemy.shotsLeft, label + ": the first burst was filled before the scaling");
                Assert.AreEqual(row.speed, enemy.bulletSpeed, 1e-3f, label);
                Assert.AreEqual(row.pause, enemy.burstPause, 1e-5f, label);
                Assert.AreEqual(row.lifetime, enemy.bulletLifetime, 1e-5f, label);
                Assert.AreEqual(row.range, enemy.engageRange, 1e-4f, label);
                Assert.AreEqual((float)GameSettings.GetExperienceValue(3), enemy.bonusValue, label);
                Assert.That(enemy.retargetTimer, Is.InRange(0f, 1f), label);
                Assert.AreEqual(0f, enemy.fireDelay, label);
                UnitScene.Clear();
            }
        }

        [Test]
        public void TargetsAreReadyHalfASecondAfterStartAndFollowersOnlyOnceActivated()
        {
            if (!EngineHost.hasBundle) return;
            SquadSoldier near = Soldier("Near", Post + new Vector3(0, 0, 3));
            GameObject followerObject =
                UnitScene.Tagged("Follower", GameLiterals.SecondScriptedUnitTag, Post + new Vector3(1, 0, 1));
            ScriptedUnit follower = followerObject.AddComponent<ScriptedUnit>();
            EnemyUnit enemy = Enemy("Grunt", Post, GameLiterals.EnemySoldierTag);
            EngineHost.StepFrames(1);
            Assert.IsFalse(enemy.targetsReady);
            Assert.IsNull(enemy.FindTarget(), "not ready: the list is rebuilt, nobody chosen");
            EngineHost.StepFrames(14);
            Assert.IsFalse(enemy.targetsReady, "0.47 s after start");
            EngineHost.StepFrames(2);
            Assert.IsTrue(enemy.targetsReady);
            CollectionAssert.AreEquivalent(new[] { near.gameObject, followerObject }, enemy.targets);

            // The follower stands nearer but has not moved yet; the squad member is taken.
            Assert.AreSame(near.transform, enemy.FindTarget());
            follower.activated = true;
            near.dead = true;
            Assert.AreSame(followerObject.transform, enemy.FindTarget(), "an activated follower");
            follower.activated = false;
            Assert.IsNull(enemy.FindTarget(), "the dead are skipped, the follower waits");
            Assert.IsNull(enemy.chosenTarget, "only a reactive unit remembers its choice");

            // Without health an enemy never chooses.
            near.dead = false;
            enemy.health.Current = 0;
            Assert.IsNull(enemy.FindTarget());
        }

        [Test]
        public void WithinCloseRangeTheWallDoesNotHideTheSquadBeyondItTheLineOfSightDecides()
        {
            if (!EngineHost.hasBundle) return;
            EnemyUnit enemy = Enemy("Grunt", Post, GameLiterals.EnemySoldierTag);
            SquadSoldier soldier = Soldier("Behind the wall", Post + new Vector3(0, 0, 9.9f));
            EngineHost.StepFrames(17);
            Assert.IsTrue(enemy.targetsReady);
            Assert.AreSame(soldier.transform, enemy.FindTarget(), "9.9 away, through the wall");
            soldier.transform.position = Post + new Vector3(0, 0, 10.0f);
            EngineHost.StepFrames(1);
            Assert.IsNull(enemy.FindTarget(), "10.0 away the wall hides it");
            soldier.transform.position = Post + new Vector3(-15, 0, 10.0f);
            enemy.transform.position = Post + new Vector3(-15, 0, 0);
            EngineHost.StepFrames(1);
            Assert.AreSame(soldier.transform, enemy.FindTarget(), "past the wall's end it is seen");
            enemy.transform.rotation = Quaternion.Euler(0, 90, 0);
            Assert.IsNull(enemy.FindTarget(), "outside the sight angle");

            // A destroyed entry is skipped without an error; with no squad left each call rebuilds.
            Object.Destroy(soldier.gameObject);
            EngineHost.StepFrames(1);
            Assert.IsNull(enemy.FindTarget());
            Assert.AreEqual(1, enemy.targets.Length, "skipped, still listed");
            enemy.RebuildTargets();
            Assert.AreEqual(0, enemy.targets.Length);
            Assert.IsNull(enemy.FindTarget(), "an empty list is rebuilt at each call");
        }

        [Test]
        public void AHandedOverTargetIsTakenOnceByAReactiveUnitAndDroppedByAnyOther()
        {
            if (!EngineHost.hasBundle) return;
            EnemyUnit reactive = Enemy("Reactive", Post, GameLiterals.EnemySoldierTag);
            reactive.reactive = true;
            EnemyUnit plain = Enemy("Plain", Post + new Vector3(2, 0, 0), GameLiterals.EnemySoldierTag);
            SquadSoldier soldier = Soldier("Near", Post + new Vector3(0, 0, 3));
            GameObject decoy = UnitScene.Tagged("Decoy", UnitScene.Stranger, Post + new Vector3(0, 0, 30));
            EngineHost.StepFrames(17);

            reactive.ForceTarget(decoy.transform);
            Assert.AreSame(decoy.transform, reactive.FindTarget(), "once");
            Assert.IsFalse(reactive.targetForced);
            Assert.AreSame(soldier.transform, reactive.FindTarget(), "then the list again");
            Assert.AreSame(soldier.transform, reactive.chosenTarget, "remembered");

            // A unit that does not react drops the handed-over target and goes on choosing.
            plain.ForceTarget(decoy.transform);
            Assert.AreSame(soldier.transform, plain.FindTarget());
            Assert.IsFalse(plain.targetForced);
            Assert.AreSame(soldier.transform, plain.FindTarget(), "and keeps choosing");
        }

        [Test]
        public void ASoldiersHitMakesAReactiveEnemyFightAndAlarmsTheEnemiesAround()
        {
            if (!EngineHost.hasBundle) return;
            EnemyUnit hit = Enemy("Hit", Post, GameLiterals.EnemySoldierTag);
            hit.reactive = true;
            EnemyUnit near = Enemy("Near", Post + new Vector3(14.9f, 0, 0), GameLiterals.SecondEnemyTag);
            EnemyUnit third = Enemy("Third", Post + new Vector3(-10, 0, 0), GameLiterals.SimpleUnitTag);
            EnemyUnit edge = Enemy("Edge", Post + new Vector3(0, 0, -15f), GameLiterals.EnemySoldierTag);
            EnemyUnit busy = Enemy("Busy", Post + new Vector3(3, 0, 0), GameLiterals.EnemySoldierTag);
            EnemyExploder exploder =
                Enemy<EnemyExploder>("Exploder", Post + new Vector3(0, 0, -5), GameLiterals.EnemySoldierTag);
            exploder.usesBaseFiring = false;
            SquadSoldier soldier = Soldier("Shooter", Post + new Vector3(0, 0, -30));
            EngineHost.StepFrames(1);
            busy.engaged = true;

            hit.TakeDamage(1, soldier.transform, false, Vector3.zero, 0, 0, false, 9);
            Assert.AreSame(soldier.transform, hit.chosenTarget);
            Assert.AreSame(soldier.transform, hit.target);
            Assert.IsTrue(hit.engaged, "30 away is within the engage range of 50");
            Assert.IsTrue(hit.alerted);
            foreach (EnemyUnit alarmed in new[] { near, third })
            {
                Assert.AreSame(soldier.transform, alarmed.target, alarmed.name);
                Assert.IsTrue(alarmed.engaged && alarmed.alerted, alarmed.name);
                Assert.That(alarmed.shotTimer, Is.InRange(0f, 1f), alarmed.name);
            }
            Assert.IsFalse(edge.alerted, "15 away is outside the alert radius");
            Assert.IsNull(busy.target, "an engaged enemy keeps what it does");
            Assert.AreSame(soldier.transform, exploder.chargeTarget);
            Assert.IsTrue(exploder.charging);
            Assert.AreEqual(9f, hit.health.Current);

            // An attacker that is no squad soldier only does damage.
            EnemyUnit other = Enemy("Other", Post + new Vector3(30, 0, 0), GameLiterals.EnemySoldierTag);
            other.reactive = true;
            EngineHost.StepFrames(1);
            other.TakeDamage(2, hit.transform, false, Vector3.zero, 0, 0, false, 9);
            Assert.IsNull(other.chosenTarget);
            Assert.IsFalse(other.alerted);
            Assert.AreEqual(8f, other.health.Current);

            // A grenade thrower sets its own charge instead of firing.
            EnemyExploder thrower =
                Enemy<EnemyExploder>("Thrower", Post + new Vector3(60, 0, 0), GameLiterals.EnemySoldierTag);
            thrower.reactive = true;
            thrower.usesBaseFiring = false;
            EngineHost.StepFrames(1);
            thrower.TakeDamage(1, soldier.transform, false, Vector3.zero, 0, 0, false, 9);
            Assert.AreSame(soldier.transform, thrower.chargeTarget);
            Assert.IsTrue(thrower.charging);
            Assert.IsNull(thrower.target);
        }

        static int[] Counters()
        {
            int[] all = GameCenterController.counters;
            return new[] { all[0], all[1], all[2], all[9], all[8], all[5] };  // kinds 0, 1, 3; classes 1, 4; all
        }

        [Test]
        public void TheDeathIsCountedOnceByKindAndAttackerAndDropsLootOnce()
        {
            if (!EngineHost.hasBundle) return;
            SquadSoldier plain = Soldier("Plain", Post + new Vector3(0, 0, -30));
            SquadSoldier classOne = Soldier("Class one", Post + new Vector3(2, 0, -30));
            SquadSoldier classFour = Soldier("Class four", Post + new Vector3(4, 0, -30));
            EngineHost.StepFrames(1);
            classOne.special = classFour.special = true;
            classOne.soldierClass = 1;
            classFour.soldierClass = 4;
            var table = new[] {
                new { kind = 1, by = plain, counts = new[] { 0, 1, 0, 0, 0, 1 } },
                new { kind = 0, by = plain, counts = new[] { 1, 0, 0, 0, 0, 1 } },
                new { kind = 3, by = classOne, counts = new[] { 0, 0, 1, 1, 0, 1 } },
                new { kind = 2, by = classFour, counts = new[] { 0, 0, 0, 0, 1, 1 } },
                new { kind = 9, by = (SquadSoldier)null, counts = new[] { 0, 0, 0, 0, 0, 1 } },
            };
            foreach (var row in table)
            {
                string label = "kind " + row.kind + " by " + (row.by != null ? row.by.name : "nobody");
                EnemyUnit enemy = Enemy("Grunt", Post, UnitScene.Stranger);
                enemy.dropsLoot = true;
                enemy.dyingChance = 0;
                EngineHost.StepFrames(1);
                int[] before = Counters();
                Transform by = row.by != null ? row.by.transform : null;
                enemy.TakeDamage(20, by, false, Vector3.zero, 0, 0, false, row.kind);
                Assert.IsTrue(enemy.dead, label);
                int[] after = Counters();
                Assert.AreEqual(row.counts, after.Select((v, i) => v - before[i]).ToArray(), label);
                Assert.IsTrue(enemy.lootDropped && enemy.deathCounted, label);
                enemy.lootKind = -7;
                enemy.TakeDamage(20, by, false, Vector3.zero, 0, 0, false, row.kind);
                Assert.AreEqual(after, Counters(), label + ": a second hit counts nothing");
                Assert.AreEqual(-7, enemy.lootKind, label + ": and draws nothing");
                Object.Destroy(enemy.gameObject);
            }
        }

        [Test]
        public void RemovingATargetRemovesEveryCopyAndLeavesOthers()
        {
            if (!EngineHost.hasBundle) return;
            EnemyUnit enemy = Enemy("Grunt", Post, GameLiterals.EnemySoldierTag);
            GameObject a = UnitScene.Tagged("A", UnitScene.Stranger, Post),
                       b = UnitScene.Tagged("B", UnitScene.Stranger, Post);
            enemy.targets = new[] { a, b, b, a, b };
            enemy.RemoveTarget(b);
            Assert.AreEqual(new[] { a, a }, enemy.targets, "consecutive copies are not skipped");
            enemy.RemoveTarget(b);
            Assert.AreEqual(new[] { a, a }, enemy.targets);
            enemy.AddTarget(b);
            Assert.AreEqual(new[] { a, a, b }, enemy.targets);
            enemy.targets = null;
            enemy.RemoveTarget(a);
            Assert.IsTrue(enemy.InEngageRange(49.99f) && !enemy.InEngageRange(50f));
        }
    }
}
