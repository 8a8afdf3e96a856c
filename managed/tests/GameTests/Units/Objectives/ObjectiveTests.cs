// Objectives and effects: the one destruction of a target with its bar, count, squad heal bonus and
// wreck; the explosion's sound, effects and shake (the extra effect not on a low-end device); the
// impact at the camera; the idle animation's random start; the spawn point.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Objectives
{
    [TestFixture]
    public class ObjectiveTests
    {
        const float Frame = 1f / 30f;

        static ObjectivePrefabs Prefabs
        {
            get { return ObjectiveTestObjects.Prefabs; }
        }

        static T Spawn<T>(Transform prefab, Vector3 at) where T : Component
        {
            Transform clone = ObjectiveTestObjects.Make(prefab, at);
            EngineHost.StepFrames(1);
            return clone.GetComponent<T>();
        }

        static void Keep(GameObject o) { ObjectiveTestObjects.Keep(o); }
        static int Clones(Transform prefab) { return ObjectiveTestObjects.Clones(prefab); }
        static Transform Clone(Transform prefab) { return ObjectiveTestObjects.Clone(prefab); }

        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            ObjectiveTestObjects.Clear("One shot audio");
            EngineHost.SetDeviceMachine("iPhone4,1");
            EngineHost.StepFrames(1);
        }

        static GameObject Soldier(string name, Vector3 at, bool healing)
        {
            GameObject soldier = new GameObject(name);
            soldier.tag = GameLiterals.SquadTag;
            soldier.transform.position = at;
            Keep(soldier);
            if (!healing) return soldier;
            GameObject heal = new GameObject(GameLiterals.HealEffectChildName);
            heal.transform.parent = soldier.transform;
            heal.AddComponent<HealOverTime>();
            return soldier;
        }

        [Test]
        public void AHitFromFiveToMinusThreeDestroysTheTargetOnceRaisesTheSquadsHealingAndLeavesItsWreck()
        {
            if (!EngineHost.hasBundle) return;
            GameObject healed = Soldier("Healed", new Vector3(400, 0, 400), true);
            Soldier("Plain", new Vector3(402, 0, 400), false);
            ObjectiveTarget target = Spawn<ObjectiveTarget>(Prefabs.bunker, new Vector3(420, 0.5f, 420));
            Assert.AreEqual(GameSettings.GetReward(19), target.GetReward());
            Assert.AreEqual((float)GameSettings.GetExperienceValue(2), target.GetSquadBonus());
            Assert.IsNotNull(target.healthBar, "the bar on its child");
            HealOverTime healing = healed.GetComponentInChildren<HealOverTime>();
            float rate = healing.AmountPerStep;
            int counted = LevelStats.GetCount(19);
            int money = LevelStats.MoneyEarned;

            target.TakeDamage(8f, null, 0);
            Assert.IsTrue(target.renderer.material.color.Equals(GameSettings.HitFlashColour), "flashed");
            Assert.IsTrue(target.healthBar.FinalShown, "the bar shown full");
            Assert.AreEqual(0f, target.healthBar.Fill.guiTexture.pixelInset.width, "then at fill 0");
            Assert.IsTrue(target.destroyed);
            Assert.AreEqual(GameLiterals.DeadCreatureTag, target.tag);
            Assert.AreEqual(counted + 1, LevelStats.GetCount(19));
            Assert.AreEqual(money + target.GetReward(), LevelStats.MoneyEarned);
            Assert.AreEqual(rate + target.GetSquadBonus(), healing.AmountPerStep, "the heal rate raised by the bonus");

            EngineHost.StepFrames(6);
            target.TakeDamage(2f, null, 0);
            Assert.IsFalse(target.renderer.material.color.Equals(GameSettings.HitFlashColour), "no flash any more");
            Assert.AreEqual(-5f, target.health.Current);
            Assert.AreEqual(counted + 1, LevelStats.GetCount(19), "counted once");
            Assert.AreEqual(rate + target.GetSquadBonus(), healing.AmountPerStep, "raised once");
            Assert.AreEqual(0, Clones(Prefabs.wreck));
            EngineHost.StepFrames(24);
            Assert.AreEqual(1, Clones(Prefabs.wreck), "the wreck after 1 s");
            Assert.AreEqual(new Vector3(420, 0.5f, 420), Clone(Prefabs.wreck).position);
            Assert.IsTrue(target == null, "in the target's place");
        }

        [Test]
        public void ATargetWithoutHealthIgnoresHitsAndOneWithoutBonusKindLeavesTheHealing()
        {
            if (!EngineHost.hasBundle) return;
            GameObject healed = Soldier("Healed", new Vector3(400, 0, 400), true);
            ObjectiveTarget target = Spawn<ObjectiveTarget>(Prefabs.bunker, new Vector3(430, 0.5f, 420));
            target.bonusKind = 0;
            float rate = healed.GetComponentInChildren<HealOverTime>().AmountPerStep;
            target.TakeDamage(10f, null, 0);
            Assert.IsTrue(target.destroyed);
            Assert.AreEqual(rate, healed.GetComponentInChildren<HealOverTime>().AmountPerStep);

            ObjectiveTarget bare = Spawn<ObjectiveTarget>(Prefabs.bunker, new Vector3(440, 0.5f, 420));
            bare.health = null;
            bare.TakeDamage(10f, null, 0);
            Assert.IsFalse(bare.destroyed);
        }

        [Test]
        public void AnExplosionSoundsBurstsItsEffectsAndShakesTheCameraAndALowEndDeviceGetsOnlyTheMainEffect()
        {
            if (!EngineHost.hasBundle) return;
            BattleCamera follow = Camera.main.GetComponent<BattleCamera>();
            foreach (bool lowEnd in new[] { false, true })
            {
                GameObject focus = new GameObject("Focus");
                Keep(focus);
                follow.focus = focus.transform;
                EngineHost.SetDeviceMachine(lowEnd ? "iPhone1,1" : "iPhone4,1");
                int shakes = follow.GetComponents(typeof(Tween)).Length;
                ExplosionEffect boom = Spawn<ExplosionEffect>(Prefabs.explosion, new Vector3(450, 0, 450));
                string label = lowEnd ? "low-end" : "full";
                Assert.IsTrue(boom.audio.isPlaying, label);
                Assert.That(boom.audio.clip.name, Is.EqualTo("Boom").Or.EqualTo("Thud"));
                Transform blast = Clone(Prefabs.blast);
                Assert.IsNotNull(blast, label);
                Assert.AreEqual(new Vector3(450, 8, 450), blast.position, label + ": 8 above");
                Assert.IsTrue(blast.particleEmitter.emit);
                Assert.AreEqual(shakes + 1, follow.GetComponents(typeof(Tween)).Length, label + ": a shake");
                Transform smoke = Clone(Prefabs.smoke);
                Assert.AreEqual(!lowEnd, smoke != null, label + ": the extra effect");
                EngineHost.StepFrames(60);
                Assert.IsFalse(blast.particleEmitter.emit, label + ": off after 2 s");
                if (!lowEnd)
                {
                    Assert.IsTrue(smoke.particleEmitter.emit, "the extra effect runs on");
                    EngineHost.StepFrames(61);
                    Assert.IsFalse(smoke.particleEmitter.emit, "off after 4 s");
                }
                Clear();
            }
        }

        [Test]
        public void AnImpactSoundsAtTheCameraAndBurstsOnceAndTheIdleAnimationStartsWithinASecond()
        {
            if (!EngineHost.hasBundle) return;
            Spawn<ImpactEffect>(Prefabs.impact, new Vector3(460, 0, 460));
            GameObject shot = GameObject.Find("One shot audio");
            Assert.IsNotNull(shot, "the impact's sound");
            Assert.AreEqual(Camera.main.transform.position, shot.transform.position, "at the camera");
            Assert.AreEqual("Thud", shot.audio.clip.name);
            Assert.AreEqual(1, Clones(Prefabs.blast));
            Assert.AreEqual(new Vector3(460, 1.5f, 460), Clone(Prefabs.blast).position);

            EngineHost.Seed(132);
            RandomIdleAnimator prop = Spawn<RandomIdleAnimator>(Prefabs.windmill, new Vector3(470, 0, 470));
            EngineHost.StepFrames(31);
            Assert.IsTrue(prop.animation.IsPlaying("sway"), "within [0, 1] s");
            GameObject bare = new GameObject("Bare");
            Keep(bare);
            bare.AddComponent<RandomIdleAnimator>();
            EngineHost.StepFrames(2);

            SpawnPoint point = bare.AddComponent<SpawnPoint>();
            bare.transform.position = new Vector3(480, 2, 480);
            bare.transform.rotation = Quaternion.Euler(0, 90, 0);
            point.Spawn(Prefabs.wreck);
            Transform wreck = Clone(Prefabs.wreck);
            Assert.AreEqual(bare.transform.position, wreck.position);
            Assert.AreEqual(0f, Quaternion.Angle(bare.transform.rotation, wreck.rotation), 0.01f);
        }
    }
}
