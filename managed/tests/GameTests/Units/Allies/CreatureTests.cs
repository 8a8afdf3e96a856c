// Creatures on the level's ground: roaming stand and walk with the wall ahead, hits and the one
// death with its effect, sound and body (removed after its death value), and the chaser's repath, range check, bite and
// throw, recovery, its end of path, a dead chaser at rest and one whose soldier is gone.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace GameTests.Allies
{
    [TestFixture]
    public class CreatureTests
    {
        // The repath timing is read from when paths arrive: a search gets the whole frame here,
        // so a loaded machine cannot stretch it over the one-second repath interval.
        float frameBudget;

        [TestFixtureSetUp]
        public void ScanTheGrid()
        {
            if (!EngineHost.hasBundle) return;
            AllyScene.Grid();
            frameBudget = PathFinder.current.frameBudgetMs;
            PathFinder.current.frameBudgetMs = 1000;
            EngineHost.Seed(131);
        }

        [TestFixtureTearDown]
        public void RestoreTheBudget()
        {
            if (EngineHost.hasBundle) PathFinder.current.frameBudgetMs = frameBudget;
        }

        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            AllyScene.Clear();
            foreach (Transform t in (Transform[])Object.FindObjectsOfType(typeof(Transform)))
                if (t.name.EndsWith("(Clone)") && t.parent == null) Object.Destroy(t.gameObject);
            EngineHost.StepFrames(1);
        }

        static CreatureBase Roamer(Vector3 at)
        {
            return AllyScene.Spawn<CreatureBase>(AllyScene.Prefabs.roamer, at, GameLiterals.CreatureTag);
        }

        static CreatureChaser Beast(Vector3 at)
        {
            return AllyScene.Spawn<CreatureChaser>(AllyScene.Prefabs.beast, at, GameLiterals.CreatureTag);
        }

        static UnitBase Soldier(Vector3 at)
        {
            return AllyScene.Spawn<UnitBase>(AllyScene.Prefabs.soldier, at, GameLiterals.SquadTag);
        }

        static int Clones(Transform prefab)
        {
            int count = 0;
            foreach (Transform t in (Transform[])Object.FindObjectsOfType(typeof(Transform)))
                if (t.name == prefab.name + "(Clone)") count++;
            return count;
        }

        static Transform Clone(Transform prefab)
        {
            foreach (Transform t in (Transform[])Object.FindObjectsOfType(typeof(Transform)))
                if (t.name == prefab.name + "(Clone)") return t;
            return null;
        }

        [Test]
        public void ARoamerStandsThenWalksAtFiveUnitsASecondAndTurnsAtAWallAhead()
        {
            if (!EngineHost.hasBundle) return;
            CreatureBase roamer = Roamer(new Vector3(-30, 0.5f, -30));
            Assert.That(roamer.stateTimer, Is.InRange(5f - AllyScene.Frame, 8f), "stand 5 + [0, 3] s");
            Assert.AreEqual(0, roamer.roamState);
            roamer.stateTimer = 0.01f;
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, roamer.roamState);
            Assert.That(roamer.stateTimer, Is.InRange(3f - 0.05f, 3f));
            Assert.IsTrue(roamer.animation.IsPlaying(GameLiterals.CreatureWalkClip));

            // Three frames are five fixed steps of 0.02 s: half a unit straight ahead.
            roamer.transform.position = new Vector3(-30, 0.5f, -30);
            roamer.transform.rotation = Quaternion.identity;
            EngineHost.StepFrames(3);
            Assert.AreEqual(0f, Vector3.Distance(new Vector3(-30, 0.5f, -29.5f), roamer.transform.position), 1e-3f);

            // A wall 1.5 ahead turns it before it steps.
            GameObject wall = AllyScene.Tagged("Wall", AllyScene.Stranger, new Vector3(-30, 0.5f, -27.5f));
            wall.transform.localScale = new Vector3(4, 2, 1);
            wall.AddComponent<BoxCollider>();
            EngineHost.StepFrames(1);
            roamer.transform.position = new Vector3(-30, 0.5f, -29.5f);
            roamer.transform.rotation = Quaternion.identity;
            EngineHost.StepFrames(1);
            Assert.Greater(Vector3.Angle(Vector3.forward, roamer.transform.forward), 0.5f, "turned away");
            Assert.Less(roamer.transform.position.z, -29.0f, "no step into the wall first");

            roamer.stateTimer = 0.01f;
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, roamer.roamState);
            Assert.That(roamer.stateTimer, Is.InRange(5f - 0.05f, 5f));
            Assert.IsTrue(roamer.animation.IsPlaying(GameLiterals.CreatureStandClip));
        }

        [Test]
        public void HitsAboveZeroShowTheHitEffectAndTwoLethalHitsInAFrameMakeOneDeath()
        {
            if (!EngineHost.hasBundle) return;
            CreatureBase roamer = Roamer(new Vector3(30, 0.5f, -30));
            roamer.TakeDamage(1f, null, false, null);
            Assert.AreEqual(0, Clones(AllyScene.Prefabs.hitEffect), "no hit shown");
            roamer.TakeDamage(3.99f, null, true, null);
            Assert.AreEqual(0.01f, roamer.health.Current, 1e-4f);
            Assert.IsFalse(roamer.dead);
            Transform hit = Clone(AllyScene.Prefabs.hitEffect);
            Assert.IsNotNull(hit, "the hit effect");
            Assert.IsTrue(hit.particleEmitter.emit);
            Assert.AreEqual(0, Clones(AllyScene.Prefabs.deathSmoke));

            // A tap zone on a layer of its own goes with the body; the body lies for its death value.
            GameObject zone =
                AllyScene.Tagged("Tap Zone", AllyScene.Stranger, roamer.transform.position + Vector3.up * 3);
            zone.layer = 9;
            zone.transform.parent = roamer.transform;
            roamer.deathValue = 1.0f;
            roamer.TakeDamage(0.01f, null, true, null);
            roamer.TakeDamage(5f, null, true, null);
            Assert.IsTrue(roamer.dead, "exactly 0 kills");
            Assert.AreEqual(1, Clones(AllyScene.Prefabs.deathSmoke), "one death");
            Assert.AreEqual(1, Clones(AllyScene.Prefabs.hitEffect), "and no hit effect for it");
            Transform death = Clone(AllyScene.Prefabs.deathSmoke);
            Assert.IsTrue(death.audio.isPlaying);
            Assert.AreEqual("Growl", death.audio.clip.name);
            Assert.IsTrue(death.particleEmitter.emit);
            Assert.AreEqual(2, roamer.gameObject.layer, "raycasts pass");
            Assert.AreEqual(2, zone.layer, "through the tap zone too");
            Assert.AreEqual(GameLiterals.DeadCreatureTag, roamer.tag);
            EngineHost.StepFrames(25);
            Assert.IsFalse(roamer == null, "the body lies");
            EngineHost.StepFrames(10);
            Assert.IsTrue(roamer == null, "and is gone after 1 s");
            Assert.IsTrue(death.particleEmitter.emit);
            EngineHost.StepFrames(30);
            Assert.IsFalse(death.particleEmitter.emit, "off after 2 s, the body gone or not");
        }

        [Test]
        public void TheDeathEffectIsPreparedByWhatItCarriesAndItsVolumeByTheSquadsDistance()
        {
            if (!EngineHost.hasBundle) return;
            // A self-handling effect is left alone; a legacy emitter is switched on.
            AllyScene.Prefabs.deathSelf.particleEmitter.emit = false;
            AllyScene.Prefabs.deathSmoke.particleEmitter.emit = false;
            // effect, squad distance (negative: no squad), volume
            object[][] table = {
                new object[] { AllyScene.Prefabs.deathSelf, 75f, 0f },
                new object[] { AllyScene.Prefabs.deathSmoke, 37.5f, 0.5f },
                new object[] { AllyScene.Prefabs.deathBurst, -1f, 0.5f },
                new object[] { AllyScene.Prefabs.deathBurst, 0f, 1f },
            };
            foreach (object[] row in table)
            {
                CreatureBase roamer = Roamer(new Vector3(0, 0.5f, -40));
                roamer.deathEffectPrefab = (Transform)row[0];
                roamer.volumeByDistance = true;
                roamer.roams = false;
                float distance = (float)row[1];
                if (distance >= 0) AllyScene.Tagged("Squad", GameLiterals.SquadTag, new Vector3(distance, 0.5f, -40));
                roamer.TakeDamage(10f, null, true, null);
                Transform effect = Clone((Transform)row[0]);
                string label = row[0] + " at " + distance;
                Assert.IsNotNull(effect, label);
                Assert.AreEqual((float)row[2], effect.audio.volume, 1e-4f, label);
                Assert.IsTrue(effect.audio.isPlaying, label);
                if (effect.particleEmitter != null)
                    Assert.AreEqual((Transform)row[0] == AllyScene.Prefabs.deathSmoke, effect.particleEmitter.emit,
                                    label + " emits");
                Clear();
            }
            AllyScene.Prefabs.deathSelf.particleEmitter.emit = true;
            AllyScene.Prefabs.deathSmoke.particleEmitter.emit = true;
        }

        [Test]
        public void AChaserTakesTheSquadRepathsEachSecondAndAttacksOnceInRange()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase soldier = Soldier(new Vector3(10, 0, 10));
            CreatureChaser beast = Beast(new Vector3(10, 0, -10));
            Assert.AreEqual(soldier.gameObject, beast.target);
            Assert.AreEqual(soldier, beast.targetUnit);
            Assert.AreEqual(CreatureChaser.ChasingState, beast.roamState);
            foreach (string clip in new[] { GameLiterals.ChaserMeleeClip, GameLiterals.ChaserRangedClip })
            {
                float[] state = EngineHost.AnimationStateOf(beast.animation, clip, null);
                Assert.AreEqual(1f, state[0], clip + " on layer 1");
                Assert.AreEqual((float)WrapMode.Once, state[1], clip + " once");
            }
            for (int i = 0; i < 300 && beast.currentPath == null; ++i) EngineHost.StepFrames(1);
            Assert.IsNotNull(beast.currentPath, "the first path");
            Path first = beast.currentPath;
            EngineHost.StepFrames(15);
            Assert.AreSame(first, beast.currentPath, "no new path within the second");
            int waited = 15;
            for (; waited < 300 && beast.currentPath == first; ++waited) EngineHost.StepFrames(1);
            Assert.AreNotSame(first, beast.currentPath, "the next after it");
            Assert.LessOrEqual(waited, 32, "a second after the first request");
            Assert.Greater(beast.transform.position.z, -9.5f, "running toward the soldier");

            // In range at the next check (every 1.5 s): attacking, a bite below 3 hurts.
            beast.transform.position = new Vector3(10, 0, 8);
            beast.rangeCheckTimer = 0;
            float before = soldier.health.Current;
            EngineHost.StepFrames(2);
            Assert.Less(beast.distanceToTarget, 2.5f);
            Assert.That(beast.rangeCheckTimer, Is.InRange(1.5f - 0.07f, 1.5f));
            Assert.IsFalse(beast.canAttack, "attacked");
            Assert.AreEqual(before - 1f, soldier.health.Current, 1e-4f, "bitten for 1");
            Assert.IsTrue(beast.animation.IsPlaying(GameLiterals.ChaserRecoverClip));
            EngineHost.StepFrames(72);
            Assert.IsFalse(beast.canAttack, "2.4 s");
            EngineHost.StepFrames(4);
            Assert.IsTrue(beast.canAttack, "recovered after 2.5 s");
            Assert.AreEqual(CreatureChaser.ChasingState, beast.roamState);

            // At 3 or more the bite misses.
            beast.enabled = false;
            beast.distanceToTarget = 3.0f;
            before = soldier.health.Current;
            beast.Attack();
            Assert.AreEqual(before, soldier.health.Current);
        }

        [Test]
        public void ARangedChaserTurnsAwayAndThrowsBackwardAfterASecond()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase soldier = Soldier(new Vector3(-10, 0, 30));
            CreatureChaser beast = Beast(new Vector3(-10, 0, 20));
            beast.enabled = false;
            beast.attackType = 1;
            int spits = Clones(beast.projectilePrefab);
            beast.Attack();
            Assert.AreEqual(0f, Vector3.Angle(Vector3.back, beast.transform.forward), 0.5f,
                            "facing away from the target");
            EngineHost.StepFrames(28);
            Assert.AreEqual(spits, Clones(beast.projectilePrefab), "not before 1 s");
            EngineHost.StepFrames(3);
            Transform spit = Clone(beast.projectilePrefab);
            Assert.IsNotNull(spit);
            Vector3 velocity = spit.rigidbody.velocity;
            Assert.AreEqual(0f, Vector3.Distance(new Vector3(0, 0, 15), velocity), 0.05f,
                            "local (0, 0, -15): toward the target");
            EngineHost.StepFrames(1);
            Assert.Greater(EngineHost.BodyStateOf(spit.rigidbody)[5], 0f, "spun about its vertical");
            Assert.IsNotNull(soldier);
        }

        [Test]
        public void TheEndOfThePathForcesAttackingAndTheRunMovesSevenAndAHalfASecond()
        {
            if (!EngineHost.hasBundle) return;
            Soldier(new Vector3(30, 0, 30));
            CreatureChaser beast = Beast(new Vector3(30, 0, 0));
            beast.enabled = false;
            Path path = new Path();
            path.points = new[] { new Vector3(30, 0, 10), new Vector3(30, 0, 20) };
            beast.OnPathComplete(path);
            beast.FollowPath();
            Assert.AreEqual(7.5f * Time.fixedDeltaTime, beast.transform.position.z, 1e-4f);
            beast.waypointIndex = 2;
            beast.FollowPath();
            Assert.AreEqual(CreatureChaser.AttackingState, beast.roamState, "at the end, even 30 away");
            Assert.AreEqual(0, beast.waypointIndex);
            Assert.Greater(beast.distanceToTarget, 6f);
            Path failed = new Path();
            failed.failed = true;
            beast.OnPathComplete(failed);
            Assert.AreSame(path, beast.currentPath, "a failed path is ignored");
        }

        [Test]
        public void ADeadChaserStopsAndALostTargetIsReplacedAtTheNextRepath()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase first = Soldier(new Vector3(-30, 0, 10));
            UnitBase second = Soldier(new Vector3(-20, 0, 10));
            CreatureChaser beast = Beast(new Vector3(-25, 0, 5));
            Assert.AreEqual(first.gameObject, beast.target);
            first.dead = true;
            beast.repathTimer = 0;
            EngineHost.StepFrames(1);
            Assert.AreEqual(second.gameObject, beast.target, "a dead soldier is dropped");
            Object.Destroy(second.gameObject);
            first.dead = false;
            EngineHost.StepFrames(1);
            beast.repathTimer = 0;
            EngineHost.StepFrames(1);
            Assert.AreEqual(first.gameObject, beast.target, "a gone one too");
            Object.Destroy(first.gameObject);
            EngineHost.StepFrames(1);
            beast.repathTimer = 0;
            EngineHost.StepFrames(1);
            Assert.IsNull(beast.target, "nobody left: it stands");
            Vector3 standing = beast.transform.position;
            EngineHost.StepFrames(5);
            Assert.AreEqual(standing, beast.transform.position);

            Object.Destroy(beast.gameObject);
            UnitBase third = Soldier(new Vector3(-25, 0, 7));
            CreatureChaser dead = Beast(new Vector3(-25, 0, 5));
            dead.deathValue = 5f;
            dead.TakeDamage(10f, null, false, null);
            Assert.IsTrue(dead.dead);
            dead.roamState = CreatureChaser.AttackingState;
            dead.distanceToTarget = 1f;
            float health = third.health.Current;
            Vector3 at = dead.transform.position;
            dead.Attack();
            EngineHost.StepFrames(60);
            Assert.IsTrue(dead.canAttack, "a dead chaser does not attack");
            Assert.AreEqual(health, third.health.Current);
            Assert.AreEqual(at, dead.transform.position, "nor run");
        }
    }
}
