// The gunners on the level: the chasing gunner's decisions (stop within its distance, chase
// beyond it, keep walking toward a visible target without a new path), the holding types'
// decision that clears the alert when nobody is found, and the stream gunners' hit reaction with
// its kind-9 immunity, its effect and sound, and the firing pause.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Units
{
    [TestFixture]
    public class GunnerTests
    {
        static readonly Vector3 Post = new Vector3(-30, 0, -30);

        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            UnitScene.Clear();
            LevelStats.MissionRunning = false;
        }

        static SquadSoldier Soldier(Vector3 at)
        {
            GameObject o = UnitScene.Tagged("Soldier", GameLiterals.SquadTag, at);
            BoxCollider body = o.AddComponent<BoxCollider>();
            body.size = new Vector3(1, 2, 1);
            body.center = new Vector3(0, 1, 0);
            o.AddComponent<UnitHealth>().Current = 10;
            return o.AddComponent<SquadSoldier>();
        }

        [Test]
        public void TheChasingGunnerStopsWithinItsDistanceAndChasesBeyondIt()
        {
            if (!EngineHost.hasBundle) return;
            EnemyGunner gunner = EnemyUnitTests.Enemy<EnemyGunner>("Gunner", Post, UnitScene.Stranger);
            gunner.closeRange = 100;  // every distance is taken without a line of sight
            SquadSoldier soldier = Soldier(Post + new Vector3(0, 0, 15));
            EngineHost.StepFrames(17);
            Assert.AreEqual(new object[] { 20f, 1f }, new object[] { gunner.stopDistance, gunner.chaseInterval });

            gunner.moving = true;
            gunner.Engage();
            Assert.AreSame(soldier.transform, gunner.target);
            Assert.That(gunner.shotTimer, Is.InRange(0f, 2.5f), "a new target");
            Assert.IsFalse(gunner.moving, "15 is within the stopping distance");
            Assert.IsTrue(gunner.engaged);
            Assert.AreEqual(gunner.burstSize, gunner.shotsLeft);

            gunner.engaged = false;
            gunner.alerted = false;
            soldier.transform.position = Post + new Vector3(0, 0, 60);
            float timer = gunner.shotTimer = 0.7f;
            gunner.Engage();
            Assert.AreEqual(timer, gunner.shotTimer, "the same target keeps its timer");
            Assert.IsTrue(gunner.moving && gunner.alerted, "60 away: chased");
            Assert.AreEqual(soldier.transform.position, gunner.destination);
            Assert.IsFalse(gunner.engaged, "outside the engage range of 50");

            // A visible target 25 away: walked toward on the last path, no new request.
            soldier.transform.position = Post + new Vector3(0, 0, 25);
            EngineHost.StepFrames(1);
            Vector3 before = gunner.destination;
            gunner.moving = false;
            gunner.UpdateChase();
            Assert.IsTrue(gunner.moving);
            Assert.AreEqual(before, gunner.destination, "no new path asked for");
            // Hidden behind its back it is followed anew, and the alert goes.
            gunner.transform.rotation = Quaternion.Euler(0, 180, 0);
            gunner.alerted = true;
            gunner.UpdateChase();
            Assert.AreEqual(soldier.transform.position, gunner.destination);
            Assert.IsTrue(gunner.moving);
            Assert.IsFalse(gunner.alerted);
            gunner.target = null;
            gunner.UpdateChase();
            Assert.IsFalse(gunner.moving || gunner.alerted, "no target");
        }

        [Test]
        public void AnAlertedGunnerLooksAtItsChaseOnceASecond()
        {
            if (!EngineHost.hasBundle) return;
            EnemyGunner gunner =
                EnemyUnitTests.Enemy<EnemyGunner>("Gunner", Post + new Vector3(20, 0, 0), UnitScene.Stranger);
            Soldier(Post + new Vector3(20, 0, 25));
            EngineHost.StepFrames(17);
            LevelStats.MissionRunning = true;
            gunner.aiActive = true;
            gunner.alerted = true;
            gunner.engaged = true;  // no target decisions in between
            gunner.usesBaseFiring = false;
            gunner.target = GameObject.FindWithTag(GameLiterals.SquadTag).transform;
            gunner.chaseTimer = 0;
            gunner.moving = false;
            EngineHost.StepFrames(1);
            Assert.IsTrue(gunner.moving, "the chase step: a visible target 25 away is walked toward");
            gunner.moving = false;
            EngineHost.StepFrames(27);
            Assert.IsFalse(gunner.moving, "0.9 s: not yet again");
            EngineHost.StepFrames(4);
            Assert.IsTrue(gunner.moving, "after 1 s");
        }

        [Test]
        public void HoldingTypesLoseTheAlertWhenNobodyIsFoundTheChaserKeepsIt()
        {
            if (!EngineHost.hasBundle) return;
            EnemyGunner chaser = EnemyUnitTests.Enemy<EnemyGunner>("Chaser", Post, UnitScene.Stranger);
            EnemyGunnerLite lite =
                EnemyUnitTests.Enemy<EnemyGunnerLite>("Lite", Post + new Vector3(3, 0, 0), UnitScene.Stranger);
            EnemyBasicShooter basic =
                EnemyUnitTests.Enemy<EnemyBasicShooter>("Basic", Post + new Vector3(6, 0, 0), UnitScene.Stranger);
            EngineHost.StepFrames(17);
            chaser.alerted = lite.alerted = basic.alerted = true;
            chaser.Engage();
            lite.Engage();
            basic.Engage();
            Assert.AreEqual(new[] { true, false, false }, new[] { chaser.alerted, lite.alerted, basic.alerted });

            SquadSoldier soldier = Soldier(Post + new Vector3(3, 0, 5));
            lite.RebuildTargets();
            lite.shotsLeft = 0;
            lite.Engage();
            Assert.AreSame(soldier.transform, lite.target);
            Assert.IsTrue(lite.engaged && lite.alerted);
            Assert.AreEqual(lite.burstSize, lite.shotsLeft);

            // The holding step decides every retarget interval while the level runs and the AI is on.
            LevelStats.MissionRunning = true;
            basic.RebuildTargets();
            basic.aiActive = true;
            basic.retargetTimer = 0.1f;
            EngineHost.StepFrames(2);
            Assert.IsNull(basic.target, "not before its timer ran out");
            EngineHost.StepFrames(3);
            Assert.AreSame(soldier.transform, basic.target);
            Assert.That(basic.retargetTimer, Is.InRange(basic.retargetInterval - 0.1f, basic.retargetInterval),
                        "the timer starts again");
        }

        [Test]
        public void StreamGunnersShrugOffKindNineHitsAndTurnOnTheAttacker()
        {
            if (!EngineHost.hasBundle) return;
            SquadSoldier attacker = Soldier(Post + new Vector3(0, 0, -30));
            GameObject sounds = GameObject.FindWithTag(GameLiterals.HitSoundTag);
            foreach (bool lite in new[] { false, true })
            {
                EnemyUnit gunner =
                    lite ? (EnemyUnit)EnemyUnitTests.Enemy<EnemyGunnerLite>("Lite", Post, UnitScene.Stranger)
                         : EnemyUnitTests.Enemy<EnemyGunner>("Gunner", Post, UnitScene.Stranger);
                string label = gunner.name;
                if (lite)
                {
                    EnemyGunnerLite g = (EnemyGunnerLite)gunner;
                    g.impactSoundSource = sounds.transform;
                    g.impactEffectPrefab = UnitScene.Prefabs.trooper.GetComponent<UnitBase>().hitEffectPrefab;
                }
                else
                {
                    EnemyGunner g = (EnemyGunner)gunner;
                    g.impactSoundSource = sounds.transform;
                    g.impactEffectPrefab = UnitScene.Prefabs.trooper.GetComponent<UnitBase>().hitEffectPrefab;
                }
                DestroyEffects();
                EngineHost.StepFrames(1);
                sounds.audio.Stop();
                int effects = Effects();
                ParticleEmitter template =
                    UnitScene.Prefabs.trooper.GetComponent<UnitBase>().hitEffectPrefab.particleEmitter;

                gunner.TakeDamage(3, attacker.transform, false, Vector3.zero, 0, 0, false, 9);
                Assert.AreEqual(10f, gunner.health.Current, label + ": kind 9 does no damage");
                Assert.AreSame(attacker.transform, gunner.target, label);
                Assert.AreSame(attacker.transform, gunner.chosenTarget, label);
                Assert.IsTrue(gunner.engaged && gunner.alerted, label + ": 30 away is in range");
                Assert.IsTrue(sounds.audio.isPlaying, label + ": the hit sound");
                Assert.AreEqual(effects + 1, Effects(), label + ": one effect");
                ParticleEmitter effect = LastEffect();
                Assert.AreEqual(gunner.transform.position + new Vector3(0, 1.0f, 0), effect.transform.position,
                                label + ": half the 2-unit body");
                Assert.AreEqual(template.minSize * 2, effect.minSize, 1e-5f, label);
                Assert.AreEqual(template.maxSize * 2, effect.maxSize, 1e-5f, label);
                Assert.IsTrue(effect.emit, label);

                gunner.TakeDamage(3, attacker.transform, false, Vector3.zero, 0, 0, false, 4);
                Assert.AreEqual(7f, gunner.health.Current, label + ": another kind hurts");
                Assert.AreEqual(effects + 2, Effects(), label);

                gunner.fireDelay = 0.3f;
                gunner.TakeDamage(3, attacker.transform, false, Vector3.zero, 0, 0, false, 9);
                Assert.AreEqual(4f, gunner.health.Current, label + ": in a firing pause even kind 9 hurts");
                Assert.AreEqual(effects + 2, Effects(), label + ": and shows no effect");
                Object.Destroy(gunner.gameObject);
            }

            // The basic shooter reacts as any enemy: kind 9 hurts.
            EnemyBasicShooter basic = EnemyUnitTests.Enemy<EnemyBasicShooter>("Basic", Post, UnitScene.Stranger);
            EngineHost.StepFrames(1);
            basic.TakeDamage(3, attacker.transform, false, Vector3.zero, 0, 0, false, 9);
            Assert.AreEqual(7f, basic.health.Current);
            Assert.IsNull(basic.target, "not reactive");
        }

        static void DestroyEffects()
        {
            foreach (Object o in Object.FindObjectsOfType(typeof(ParticleAnimator)))
                if (o.name == "Hit Effect(Clone)") Object.Destroy(((Component)o).gameObject);
        }

        static int Effects()
        {
            int n = 0;
            foreach (Object o in Object.FindObjectsOfType(typeof(ParticleAnimator)))
                if (o.name == "Hit Effect(Clone)") n++;
            return n;
        }

        static ParticleEmitter LastEffect()
        {
            ParticleEmitter last = null;
            foreach (Object o in Object.FindObjectsOfType(typeof(ParticleAnimator)))
                if (o.name == "Hit Effect(Clone)") last = ((Component)o).particleEmitter;
            return last;
        }
    }
}
