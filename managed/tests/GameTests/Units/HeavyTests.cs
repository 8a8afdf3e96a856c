// The heavy enemy on the level, as a close-combat heavy with attack clips of known lengths (1 s,
// 2 s and L = 2 s): its start-up, the unclamped volume rule against the engine's clamped volume,
// one attack per interval, the strike's timing by the chosen clip and its reach, the flame's two
// bursts, the two blasts, the flame's contact hit, a charge, and the one health pickup it leaves.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Units
{
    [TestFixture]
    public class HeavyTests
    {
        static readonly Vector3 Post = new Vector3(-50, 0, 50);
        const float L = 2f;

        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            UnitScene.Clear(Clones("Health Pack(Clone)").Concat(Clones("Blast Effect(Clone)")).ToArray());
            LevelStats.MissionRunning = false;
            LevelStats.Difficulty = 2;
        }

        static IEnumerable<GameObject> Clones(string name)
        {
            return Object.FindObjectsOfType(typeof(Transform))
                .Cast<Transform>()
                .Where(t => t.name == name)
                .Select(t => t.gameObject)
                .ToList();
        }

        static EnemyHeavyUnit Brute(Vector3 at, int mode)
        {
            Transform unit =
                UnitScene.Track((Transform)Object.Instantiate(UnitScene.Prefabs.brute, at, Quaternion.identity));
            unit.gameObject.tag = UnitScene.Stranger;
            EnemyHeavyUnit heavy = unit.GetComponent<EnemyHeavyUnit>();
            heavy.attackMode = mode;
            heavy.closeRange = 100;
            return heavy;
        }

        static SquadSoldier Soldier(Vector3 at)
        {
            GameObject o = UnitScene.Tagged("Soldier", GameLiterals.SquadTag, at);
            BoxCollider body = o.AddComponent<BoxCollider>();
            body.size = new Vector3(1, 2, 1);
            body.center = new Vector3(0, 1, 0);
            o.AddComponent<UnitHealth>().Current = 100;
            return o.AddComponent<SquadSoldier>();
        }

        [Test]
        public void StartUpFindsTheChildrenAndScalesTheSpeedsAtDifficultyThree()
        {
            if (!EngineHost.hasBundle) return;
            LevelStats.Difficulty = 3;
            EnemyHeavyUnit heavy = Brute(Post, EnemyHeavyUnit.BodyBlastMode);
            EnemyHeavyUnit charger = Brute(Post + new Vector3(5, 0, 0), EnemyHeavyUnit.SelfBlastMode);
            EngineHost.StepFrames(1);
            Assert.AreEqual("StrikePoint", heavy.strikePoint.name);
            Assert.AreEqual("FlameMount", heavy.flameMount.name);
            Assert.AreEqual("BlastPoint", heavy.blastPoint.name, "mode 3's blast child");
            Assert.AreEqual(new[] { 900f, 450f, 600f }, new[] { heavy.normalSpeed, heavy.slowSpeed, heavy.speed });
            Assert.AreEqual(GameLiterals.HeavyChargeWalkClip, charger.walkClip, "mode 2 runs");
            Assert.AreEqual(GameLiterals.HeavyWalkClip, heavy.walkClip, "no alternative walk clip on this model");
            Assert.IsNull(charger.blastPoint);
            Assert.That(heavy.voiceTimer, Is.InRange(4f, 6f), "half of 8 to 12 s");
        }

        // A model with the alternative walk clip takes it on a draw of at most 0.5, so a seeded
        // crowd shows both; the charging mode runs whatever the draw.
        [Test]
        public void AModelWithTheAlternativeWalkClipTakesItOnHalfTheDrawsUnlessItCharges()
        {
            if (!EngineHost.hasBundle) return;
            EngineHost.Seed(130);
            EnemyHeavyUnit[] crowd = new EnemyHeavyUnit[24];
            for (int i = 0; i < crowd.Length; ++i)
            {
                Transform unit = UnitScene.Track((Transform)Object.Instantiate(
                    UnitScene.Prefabs.strider, Post + new Vector3(2 * i, 0, -10), Quaternion.identity));
                crowd[i] = unit.GetComponent<EnemyHeavyUnit>();
                if (i % 4 == 3) crowd[i].attackMode = EnemyHeavyUnit.SelfBlastMode;
            }
            EngineHost.StepFrames(1);
            int alternative = 0;
            for (int i = 0; i < crowd.Length; ++i)
            {
                if (i % 4 == 3)
                {
                    Assert.AreEqual(GameLiterals.HeavyChargeWalkClip, crowd[i].walkClip, "mode 2 runs");
                    continue;
                }
                Assert.That(crowd[i].walkClip,
                            Is.EqualTo(GameLiterals.HeavyWalkClip) | Is.EqualTo(GameLiterals.HeavyAlternativeWalkClip));
                if (crowd[i].walkClip == GameLiterals.HeavyAlternativeWalkClip) alternative++;
            }
            Assert.That(alternative, Is.InRange(3, 15), "about half of 18");
        }

        [Test]
        public void TheArrivalSoundIsSetByTheSquadsDistanceAndGoesAfterItsClipAndGrowlsFollowTheirTimer()
        {
            if (!EngineHost.hasBundle) return;
            Soldier(Post + new Vector3(0, 0, 30));
            EnemyHeavyUnit heavy = Brute(Post, EnemyHeavyUnit.StrikeMode);
            GameObject arrival = new GameObject("Arrival");
            arrival.transform.parent = heavy.transform;
            AudioSource sound = arrival.AddComponent<AudioSource>();
            sound.clip = heavy.transform.Find(GameLiterals.GunChildName).audio.clip;  // 0.2 s
            heavy.spawnSoundSource = arrival.transform;
            EngineHost.StepFrames(1);
            Assert.AreEqual(1f - 30f / 75f, sound.volume, 1e-4f, "1 - d / 75 toward the first squad member");
            EngineHost.StepFrames(8);
            Assert.IsTrue(arrival == null, "removed after its clip");

            LevelStats.MissionRunning = true;
            heavy.voiceTimer = 0.05f;
            AudioSource voice = heavy.voiceSource.audio;
            EngineHost.StepFrames(3);
            Assert.IsTrue(voice.isPlaying, "a growl");
            Assert.AreEqual(0.5f, voice.volume, 1e-5f, "half the base without a target");
            Assert.That(heavy.voiceTimer, Is.InRange(8f - 0.1f, 12f), "the next in 8 to 12 s");
        }

        [Test]
        public void VolumesFallOffWithDistanceUnclampedWhileTheEngineClampsWhatItPlays()
        {
            if (!EngineHost.hasBundle) return;
            EnemyHeavyUnit heavy = Brute(Post, EnemyHeavyUnit.SelfBlastMode);
            SquadSoldier far = Soldier(Post + new Vector3(0, 0, 80));
            EngineHost.StepFrames(1);
            Assert.AreEqual(1.0 * (1 - 80.0 / 75.0), heavy.Volume(1.0f, 75.0f, far.transform), 1e-6, "about -0.067");
            Assert.AreEqual(0.5f, heavy.Volume(1.0f, 75.0f, null), "half without a reference");
            heavy.target = far.transform;
            heavy.aiActive = heavy.alerted = true;
            heavy.retargetTimer = 100;
            heavy.chaseTimer = 100;
            LevelStats.MissionRunning = true;
            EngineHost.StepFrames(1);
            AudioSource gun = heavy.gun.audio;
            Assert.IsTrue(gun.isPlaying, "mode 2 plays its attack sound");
            Assert.AreEqual(0f, gun.volume, "the engine holds the clamped volume");
        }

        [Test]
        public void OneAttackPerIntervalAndTheStrikeLandsWithinReachAtItsClipsPoint()
        {
            if (!EngineHost.hasBundle) return;
            EnemyHeavyUnit heavy = Brute(Post, EnemyHeavyUnit.StrikeMode);
            SquadSoldier soldier = Soldier(Post + new Vector3(0, 0, 3));
            EngineHost.StepFrames(17);
            heavy.lastAttackTime = -10;
            float health = soldier.health.Current;
            float start = Time.time;
            heavy.Engage();
            Assert.IsTrue(heavy.attacking, "an attack");
            float first = heavy.lastAttackTime;
            float hitAt = -1;
            for (int frame = 1; frame <= 45; ++frame)
            {
                EngineHost.StepFrames(1);
                if (hitAt < 0 && soldier.health.Current < health) hitAt = Time.time - start;
                if (frame == 30)
                {
                    heavy.engaged = false;
                    heavy.Engage();
                    Assert.AreEqual(first, heavy.lastAttackTime, "1.0 s later: no second attack");
                }
            }
            Assert.That(new[] { 0.45f * 2f, 0.6f * 1f }.Min(t => Mathf.Abs(t - hitAt)), Is.LessThan(0.1f),
                        "at 0.45 of clip 2 or 0.6 of clip 1, not " + hitAt);
            Assert.AreEqual(health - 3f, soldier.health.Current, "the strike's damage, once");
            EngineHost.StepFrames(45);
            Assert.IsFalse(heavy.attacking, "ended after the clip + 0.2 s");

            // Out of reach of the strike point the strike misses; without a point the reach grows by 4.
            soldier.transform.position = Post + new Vector3(0, 0, 8);
            health = soldier.health.Current;
            heavy.Attack(soldier.transform);
            EngineHost.StepFrames(40);
            Assert.AreEqual(health, soldier.health.Current, "6.5 from the strike point");
            heavy.strikePoint = null;
            heavy.Attack(soldier.transform);
            EngineHost.StepFrames(40);
            Assert.AreEqual(health - 3f, soldier.health.Current, "8 from the unit, within 5 + 4");
        }

        [Test]
        public void TheFlameBurnsTwicePerAttackUnderTheFlameChild()
        {
            if (!EngineHost.hasBundle) return;
            EnemyHeavyUnit heavy = Brute(Post, EnemyHeavyUnit.FlameMode);
            SquadSoldier soldier = Soldier(Post + new Vector3(0, 0, 3));
            EngineHost.StepFrames(2);
            float start = Time.time;
            heavy.Attack(soldier.transform);
            Transform flame = heavy.flameInstance;
            Assert.IsNotNull(flame);
            Assert.AreSame(heavy.flameMount, flame.parent);
            Assert.AreSame(heavy, flame.GetComponent<ParticleProximityTrigger>().owner);
            Assert.AreSame(heavy, flame.GetChild(0).GetComponent<ParticleProximityTrigger>().owner);
            // On at 0.15 L for 0.23 L, off for 0.12 L, on for 0.25 L.
            var expected = new[] { new { from = 0f, to = 0.15f * L, on = false },
                                   new { from = 0.15f * L, to = 0.38f * L, on = true },
                                   new { from = 0.38f * L, to = 0.5f * L, on = false },
                                   new { from = 0.5f * L, to = 0.75f * L, on = true },
                                   new { from = 0.75f * L, to = 1.2f * L, on = false } };
            for (int frame = 0; frame < 75; ++frame)
            {
                EngineHost.StepFrames(1);
                float t = Time.time - start;
                var phase = expected.FirstOrDefault(p => t > p.from + 0.05f && t < p.to - 0.05f);
                if (phase != null) Assert.AreEqual(phase.on, flame.particleSystem.isPlaying, "at " + t);
            }
            // The flame's contact hurts a living soldier with kind 13.
            float health = soldier.health.Current;
            heavy.MeleeHit(soldier.gameObject, 0.5f);
            Assert.AreEqual(health - 1.5f, soldier.health.Current);
            soldier.dead = true;
            heavy.MeleeHit(soldier.gameObject, 0.5f);
            Assert.AreEqual(health - 1.5f, soldier.health.Current, "not the dead");
        }

        [Test]
        public void TheBlastsDamageTheAreaOneDestroysTheUnitTheOtherShakesTheCamera()
        {
            if (!EngineHost.hasBundle) return;
            BattleCamera follow = Camera.main.GetComponent<BattleCamera>();
            SquadSoldier soldier = Soldier(Post + new Vector3(0, 0, 3));
            EnemyHeavyUnit self = Brute(Post, EnemyHeavyUnit.SelfBlastMode);
            EngineHost.StepFrames(1);
            self.Attack(soldier.transform);
            Assert.AreEqual(90f, soldier.health.Current, "the body 2.5 away: the full 10 of the blast");
            GameObject body = self.gameObject;
            EngineHost.StepFrames(1);
            Assert.IsTrue(body == null, "mode 2 destroys itself");
            Assert.AreEqual(1, Clones("Blast Effect(Clone)").Count());
            EngineHost.StepFrames(30 * 3);
            Assert.AreEqual(0, Clones("Blast Effect(Clone)").Count(),
                            "the effect goes after duration + lifetime + 1 s");

            EnemyHeavyUnit body3 = Brute(Post + new Vector3(5, 0, 0), EnemyHeavyUnit.BodyBlastMode);
            EngineHost.StepFrames(1);
            follow.focus = soldier.transform;  // a camera without a focus does not shake
            int shakes = follow.GetComponents(typeof(Tween)).Length;
            body3.Attack(soldier.transform);
            EngineHost.StepFrames(28);
            Assert.AreEqual(90f, soldier.health.Current, "not before 0.5 L");
            Vector3 centre = body3.blastPoint.position;
            EngineHost.StepFrames(4);
            float expected =
                AreaDamage.Falloff(Vector3.Distance(centre, soldier.collider.ClosestPointOnBounds(centre)), 4, 10, 4);
            Assert.AreEqual(90f - expected, soldier.health.Current, 1e-4f, "from the blast child");
            Assert.AreEqual(shakes + 1, follow.GetComponents(typeof(Tween)).Length, "the camera shakes");

            // A follower (no squad soldier) gets the clip but no blast.
            float left = soldier.health.Current;
            GameObject follower = UnitScene.Tagged("Follower", UnitScene.Stranger, Post + new Vector3(5, 0, 3));
            body3.Attack(follower.transform);
            EngineHost.StepFrames(40);
            Assert.AreEqual(left, soldier.health.Current);
        }

        [Test]
        public void AChargeRunsToItsTargetAndAHeavyKilledTwiceLeavesOnePickup()
        {
            if (!EngineHost.hasBundle) return;
            EnemyHeavyUnit heavy = Brute(Post, EnemyHeavyUnit.StrikeMode);
            GameObject goal = UnitScene.Tagged("Goal", UnitScene.Stranger, Post + new Vector3(0, 0, 20));
            EngineHost.StepFrames(1);
            heavy.ChargeAt(goal.transform);
            Assert.IsTrue(heavy.chargeOrdered);
            Assert.IsFalse(heavy.charging, "this heavy cannot charge");
            heavy.canCharge = true;
            heavy.ChargeAt(goal.transform);
            Assert.IsTrue(heavy.charging && heavy.moving);
            Assert.AreSame(goal.transform, heavy.target);
            Assert.AreEqual(goal.transform.position, heavy.destination);
            goal.transform.position = Post + new Vector3(0, 0, 3);
            EngineHost.StepFrames(1);
            Assert.IsFalse(heavy.moving, "arrived within 4");

            heavy.TakeDamage(100, null, false, Vector3.zero, 0, 0, false, 0);
            heavy.TakeDamage(100, null, false, Vector3.zero, 0, 0, false, 0);
            Assert.IsTrue(heavy.dead);
            List<GameObject> packs = Clones("Health Pack(Clone)").ToList();
            Assert.AreEqual(1, packs.Count, "one pickup");
            Assert.AreEqual(heavy.transform.position + new Vector3(0, 2, 0), packs[0].transform.position);
            Assert.IsTrue(packs[0].GetComponent<HealthPickup>().activated);
            Assert.IsFalse(heavy.gun.audio.isPlaying);
        }

        [Test]
        public void AChargeAsksForANewPathEveryRetargetIntervalOnlyWhenItsTargetMoved()
        {
            if (!EngineHost.hasBundle) return;
            EnemyHeavyUnit heavy = Brute(Post + new Vector3(30, 0, 0), EnemyHeavyUnit.StrikeMode);
            GameObject goal = UnitScene.Tagged("Goal", UnitScene.Stranger, Post + new Vector3(30, 0, 30));
            EngineHost.StepFrames(1);
            heavy.canCharge = true;
            heavy.ChargeAt(goal.transform);
            heavy.retargetTimer = heavy.retargetInterval;
            // Standing still, the target costs no new path however long it waits.
            EngineHost.StepFrames(30);
            Assert.AreEqual(heavy.retargetInterval, heavy.retargetTimer, "no countdown for a target that stayed");
            Vector3 first = goal.transform.position;
            Assert.AreEqual(first, heavy.destination);
            // Moved: the new path comes once the 0.5 s run out, toward where it is then.
            goal.transform.position = Post + new Vector3(35, 0, 30);
            EngineHost.StepFrames(14);
            Assert.AreEqual(first, heavy.destination, "0.47 s");
            EngineHost.StepFrames(2);
            Assert.AreEqual(goal.transform.position, heavy.destination, "after 0.5 s");
            Assert.IsTrue(heavy.moving && heavy.charging);
        }
    }
}
