// Destructible structures on the real animation and physics: the active phase follows the
// structure's own animation (kill zone armed, sound child's particles), a hit that brings health
// to exactly 0 destroys it once (retagged, counted, experience, the achievement counter), the
// wreck takes its place with the moving part's pose, and the trigger in front starts a structure
// that has never been active.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Combat
{
    [TestFixture]
    public class StructureTests
    {
        static readonly Vector3 Post = new Vector3(-80, 0, 80);

        [TearDown]
        public void Clear()
        {
            if (EngineHost.hasBundle) CombatScene.Clear();
        }

        static DestructibleStructureA Gate(Vector3 at)
        {
            Transform gate = CombatScene.Make(CombatScene.Prefabs.gate, at);
            gate.gameObject.tag = GameLiterals.FirstStructureTag;
            return gate.GetComponent<DestructibleStructureA>();
        }

        [Test]
        public void AHitToExactlyZeroDestroysOnceAndTheWreckKeepsThePartsPose()
        {
            if (!EngineHost.hasBundle) return;
            DestructibleStructureA gate = Gate(Post);
            SquadSoldier soldier = CombatScene.Soldier(Post + new Vector3(20, 0, 0));
            SoldierIdentity identity = soldier.gameObject.AddComponent<SoldierIdentity>();
            EngineHost.StepFrames(1);
            Assert.AreEqual(GameSettings.GetExperienceValue(1), gate.experienceAmount);
            Assert.AreEqual(GameSettings.GetReward(2), gate.reward);
            Transform part = gate.transform.Find(GameLiterals.StructureAPartName);
            part.rotation = Quaternion.Euler(0, 30, 0);
            int money = LevelStats.MoneyEarned;
            int counted = GameCenterController.counters[4];

            Assert.IsFalse(gate.TakeHit(2, null, 0));
            Assert.IsTrue(gate.healthBar.Visible && !gate.healthBar.FinalShown);
            Assert.IsTrue(gate.TakeHit(3, null, 0), "5 to exactly 0 destroys");
            Assert.AreEqual(GameLiterals.DestroyedTag, gate.tag);
            Assert.IsTrue(gate.healthBar.FinalShown, "the bar shown full");
            Assert.AreEqual(0f, gate.healthBar.Fill.guiTexture.pixelInset.width, "at a fill of 0");
            Assert.AreEqual(money + gate.reward, LevelStats.MoneyEarned);
            Assert.AreEqual(gate.experienceAmount, identity.experience);
            Assert.AreEqual(counted + 1, GameCenterController.counters[4], "variant A counts for the achievement");

            Assert.IsFalse(gate.TakeHit(4, null, 0), "below 0 again: counted once");
            Assert.AreEqual(-4f, gate.health.Current);
            Assert.AreEqual(money + gate.reward, LevelStats.MoneyEarned);
            Assert.AreEqual(gate.experienceAmount, identity.experience);
            Assert.AreEqual(counted + 1, GameCenterController.counters[4]);

            GameObject body = gate.gameObject;
            CombatScene.Seconds(1.05f);
            Assert.IsTrue(body == null, "removed after its wreck delay");
            GameObject wreck = GameObject.Find("Gate Wreck(Clone)");
            Assert.IsNotNull(wreck);
            Assert.AreEqual(0f,
                            Quaternion.Angle(Quaternion.Euler(0, 30, 0),
                                             wreck.transform.Find(GameLiterals.StructureAWreckPartName).rotation),
                            0.01f);
            Object.Destroy(wreck);
        }

        [Test]
        public void WithoutExperienceKindOrHealthNothingIsGivenOrTaken()
        {
            if (!EngineHost.hasBundle) return;
            DestructibleStructureA gate = Gate(Post);
            gate.experienceKind = 0;
            SquadSoldier soldier = CombatScene.Soldier(Post + new Vector3(20, 0, 0));
            SoldierIdentity identity = soldier.gameObject.AddComponent<SoldierIdentity>();
            GameObject bare = CombatScene.Body("Bare", GameLiterals.SecondStructureTag, Post + new Vector3(-20, 0, 0));
            DestructibleStructureB healthless = bare.AddComponent<DestructibleStructureB>();
            EngineHost.StepFrames(1);
            Assert.IsTrue(gate.TakeHit(10, null, 0));
            Assert.AreEqual(0f, identity.experience);
            Assert.IsFalse(healthless.TakeHit(10, null, 0), "no health: ignored");
            Assert.AreEqual(GameLiterals.SecondStructureTag, bare.tag);
        }

        static SquadSoldier Walker(Vector3 at)
        {
            SquadSoldier soldier = CombatScene.Soldier(at);
            Rigidbody body = soldier.gameObject.AddComponent<Rigidbody>();
            body.isKinematic = true;
            body.useGravity = false;
            return soldier;
        }

        [Test]
        public void TheActivePhaseFollowsTheAnimationAndArmsTheKillZone()
        {
            if (!EngineHost.hasBundle) return;
            DestructibleStructureA gate = Gate(Post);
            SquadSoldier soldier = Walker(Post + new Vector3(0, 0, 10));
            EngineHost.StepFrames(2);
            KillZone zone = gate.transform.Find(GameLiterals.KillZoneChildName).GetComponent<KillZone>();
            ParticleEmitter sound = gate.transform.Find(GameLiterals.SoundChildName).particleEmitter;
            Assert.IsFalse(gate.active || zone.armed);
            Assert.IsFalse(gate.soundChild.audio.isPlaying, "the sound child paused");

            gate.animation.Play("move");
            EngineHost.StepFrames(1);
            Assert.IsTrue(gate.active && gate.activatedOnce && zone.armed && sound.emit);
            soldier.transform.position = zone.transform.position;
            EngineHost.StepFrames(2);
            Assert.AreEqual(0f, soldier.health.Current, "100 damage of the armed zone");

            CombatScene.Seconds(1.1f);
            Assert.IsFalse(gate.active || zone.armed || sound.emit, "the animation stopped");
            Assert.IsTrue(gate.WasActivated());
            SquadSoldier late = Walker(Post + new Vector3(0, 0, 10));
            EngineHost.StepFrames(1);
            late.transform.position = zone.transform.position;
            EngineHost.StepFrames(2);
            Assert.AreEqual(100f, late.health.Current, "a disarmed zone does nothing");
        }

        [Test]
        public void TheGraphIsUpdatedAtOnceWhenTheStructureStopsAndTwoAndAHalfSecondsAfterItStarted()
        {
            if (!EngineHost.hasBundle) return;
            DestructibleStructureA gate = Gate(Post + new Vector3(0, 0, -40));
            EngineHost.StepFrames(2);
            // No path is searched on this level, so the requests wait in the finder's queue.
            PathFinder finder = PathFinder.current;
            System.Func<int> pending = () => finder.pendingGraphUpdates == null ? 0 : finder.pendingGraphUpdates.Count;
            int before = pending();
            Vector3 started = gate.collider.bounds.center;
            gate.animation.Play("move");  // a 1 s clip
            EngineHost.StepFrames(1);
            gate.transform.position += new Vector3(3, 0, 0);
            CombatScene.Seconds(0.8f);
            Assert.AreEqual(before, pending(), "nothing while it moves");
            CombatScene.Seconds(0.5f);
            Assert.AreEqual(before + 1, pending(), "at once when it stops");
            Assert.AreEqual(gate.collider.bounds.center, finder.pendingGraphUpdates.Peek().bounds.center,
                            "over its bounds now");
            CombatScene.Seconds(1.0f);
            Assert.AreEqual(before + 1, pending(), "not before 2.5 s");
            CombatScene.Seconds(0.4f);
            Assert.AreEqual(before + 2, pending(), "2.5 s after it started");
            Assert.AreEqual(started, finder.pendingGraphUpdates.Peek().bounds.center,
                            "over the bounds it had when it started");
        }

        [Test]
        public void TheTriggerStartsOnlyStructuresNeverActiveForTheFirstSoldier()
        {
            if (!EngineHost.hasBundle) return;
            DestructibleStructureA idle = Gate(Post);
            DestructibleStructureA used = Gate(Post + new Vector3(30, 0, 0));
            GameObject volume = CombatScene.Body("Trigger", "Untagged", Post + new Vector3(0, 0, -20));
            volume.collider.isTrigger = true;
            StructureAnimationTrigger trigger = volume.AddComponent<StructureAnimationTrigger>();
            trigger.structures = new[] { idle.gameObject, used.gameObject };
            EngineHost.StepFrames(1);
            used.activatedOnce = true;
            EnemyUnit stranger = CombatScene.Enemy(Post + new Vector3(0, 0, -30));
            stranger.gameObject.AddComponent<Rigidbody>().isKinematic = true;
            EngineHost.StepFrames(1);
            stranger.transform.position = volume.transform.position;
            EngineHost.StepFrames(2);
            Assert.IsFalse(trigger.done, "not a squad soldier");
            SquadSoldier soldier = Walker(Post + new Vector3(0, 0, -30));
            EngineHost.StepFrames(1);
            soldier.transform.position = volume.transform.position;
            EngineHost.StepFrames(2);
            Assert.IsTrue(trigger.done);
            Assert.IsTrue(idle.animation.isPlaying && idle.active);
            Assert.IsFalse(used.animation.isPlaying, "one that has been active is not started again");
        }
    }
}
