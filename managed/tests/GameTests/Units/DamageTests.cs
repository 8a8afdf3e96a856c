// One hit on a unit of the level, as a table: the flash, the bar, the hit effect and its sounds,
// the push-back measured through the body's velocity after a fixed step, the dying state and its
// final blow, the kill messages, and what a death does (sound, dispatch, corpse marks, clip,
// kill credit, flags).
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Units
{
    [TestFixture]
    public class DamageTests
    {
        [TearDown]
        public void Clear()
        {
            if (EngineHost.hasBundle) UnitScene.Clear();
            SoldierStorage.Roster = null;
        }

        static UnitBase Unit(string tag, float health)
        {
            UnitBase unit = UnitScene.Spawn(new Vector3(-20, 0, 30), tag);
            unit.health.Current = health;
            unit.health.Maximum = 100;
            unit.dyingChance = 0;
            return unit;
        }

        // The bar's fill width as a share of the full bar.
        static float FillShare(UnitBase unit)
        {
            return unit.healthBar.Fill.guiTexture.pixelInset.width / unit.healthBar.FullWidth;
        }

        static Transform LastHitEffect()
        {
            return Object.FindObjectsOfType(typeof(ParticleAnimator)).Cast<ParticleAnimator>()
                         .Select(a => a.transform).LastOrDefault(t => t.name.StartsWith("Hit Effect"));
        }

        [Test]
        public void KillMessagesGoByTheKindOfTheKillingHit()
        {
            var table = new[] {
                new { kind = 0, message = GameLiterals.KillMessage3 },
                new { kind = 1, message = GameLiterals.KillMessage4 },
                new { kind = 2, message = GameLiterals.KillMessage6 },
                new { kind = 3, message = GameLiterals.DefaultKillMessage },
                new { kind = 4, message = GameLiterals.KillMessage2 },
                new { kind = 5, message = GameLiterals.KillMessage5 },
                new { kind = 6, message = GameLiterals.KillMessage7 },
                new { kind = 7, message = GameLiterals.DefaultKillMessage },
                new { kind = 8, message = GameLiterals.KillMessage2 },
                new { kind = 9, message = GameLiterals.KillMessage1 },
                new { kind = 10, message = GameLiterals.DefaultKillMessage },
                new { kind = 11, message = GameLiterals.DefaultKillMessage },
                new { kind = 12, message = GameLiterals.KillMessage8 },
                new { kind = 13, message = GameLiterals.DefaultKillMessage },
                new { kind = -1, message = GameLiterals.DefaultKillMessage },
            };
            int fives = GameCenterController.counters[6];  // the counter of the fifth kill message
            foreach (var row in table)
                Assert.AreEqual(row.message, UnitBase.KillMessage(row.kind), "kind " + row.kind);
            Assert.AreEqual(fives + 1, GameCenterController.counters[6], "kind 5 is counted");
        }

        [Test]
        public void ALivingHitFlashesShowsTheBarAndTheEffectAtHalfTheColliderHeight()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase unit = Unit(GameLiterals.SquadTag, 100);
            Renderer model = unit.transform.Find("Model").renderer;
            unit.TakeDamage(30, null, true, Vector3.zero, 0, 0, false, 0);
            Assert.AreEqual(70f, unit.health.Current);
            Assert.AreEqual(GameSettings.HitFlashColour, model.material.color, "flashed");
            Assert.AreEqual(new object[] { true, false, 0.7f },
                            new object[] { unit.healthBar.Visible, unit.healthBar.FinalShown, FillShare(unit) });
            Transform effect = LastHitEffect();
            Assert.AreEqual(1.0f, effect.position.y, 1e-4f, "half of the collider's 2");
            Assert.IsTrue(effect.particleEmitter.emit);
            AudioSource hits = unit.hitSoundPlayer.audio;
            Assert.AreEqual("Shot", hits.clip.name);
            Assert.IsTrue(hits.isPlaying, "the squad's hit sound");
            hits.Stop();

            // The heavy enemy's strike: its own sound, on the effect.
            foreach (ParticleAnimator old in Object.FindObjectsOfType(typeof(ParticleAnimator)))
                if (old.name.StartsWith("Hit Effect")) Object.Destroy(old.gameObject);
            EngineHost.StepFrames(1);
            EnemyHeavyUnit heavy =
                UnitScene.Tagged("Heavy", GameLiterals.EnemySoldierTag, Vector3.zero).AddComponent<EnemyHeavyUnit>();
            unit.TakeDamage(10, heavy.transform, true, Vector3.zero, 0, 0, false, 13);
            effect = LastHitEffect();
            Assert.AreEqual("Scream", effect.audio.clip.name);
            Assert.IsTrue(effect.audio.isPlaying);
            Assert.IsFalse(hits.isPlaying);
        }

        [Test]
        public void ALargeUnitsEffectIsDoubledAndItTakesNoPush()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase unit = Unit(GameLiterals.EnemySoldierTag, 5);
            unit.gameObject.AddComponent<EnemyGunner>().enabled = false;
            float min = UnitScene.Prefabs.trooper.GetComponent<UnitBase>().hitEffectPrefab.particleEmitter.minSize;
            unit.TakeDamage(10, null, true, new Vector3(0, 0, 40), 200, 100, false, 0);
            Assert.AreEqual(2 * min, LastHitEffect().particleEmitter.minSize, 1e-4f);
            Assert.IsNull(unit.rigidbody, "no push-back");
            Assert.IsTrue(unit.dead);
        }

        [Test]
        public void ThePushBackOfTheKillingHitIsForceTimesTheStepOverTheMass()
        {
            if (!EngineHost.hasBundle) return;
            var cases = new[] {
                new { body = false, face = false, source = new Vector3(-20, 5, 40), pushed = true },
                new { body = true, face = false, source = new Vector3(-20, 5, 40), pushed = true },
                new { body = false, face = false, source = Vector3.zero, pushed = false },
            };
            foreach (var c in cases)
            {
                UnitBase unit = Unit(GameLiterals.EnemySoldierTag, 5);
                unit.transform.position = new Vector3(-20, 20, 30);
                if (c.body)
                {
                    Rigidbody own = unit.gameObject.AddComponent<Rigidbody>();
                    own.isKinematic = true;
                    own.useGravity = false;
                }
                unit.TakeDamage(10, null, false, c.source, 200, 100, c.face, 0);
                Rigidbody body = unit.rigidbody;
                if (!c.pushed)
                {
                    Assert.IsNull(body, "a zero source: no push");
                    continue;
                }
                float[] state = EngineHost.BodyStateOf(body);
                Assert.AreEqual(new[] { 1f, 0f, 1f }, new[] { state[1], state[2], state[3] },
                                c + ": gravity on, not kinematic, rotation frozen");
                // Facing the source at its own height: +z; pushed back along -z and up.
                EngineHost.StepFrames(1);
                float dt = Time.fixedDeltaTime;
                float mass = EngineHost.BodyStateOf(body)[0];
                Assert.AreEqual(-200 * dt / mass, body.velocity.z, 1e-3f, "back");
                Assert.AreEqual(0f, body.velocity.x, 1e-3f);
                float up = 100 * dt / mass;
                Assert.That(
                    new[] { 1, 2 }.Any(n => Mathf.Abs(up + Physics.gravity.y * dt * n - body.velocity.y) < 1e-3f),
                    "up by the lift less gravity: " + body.velocity.y);
                UnitScene.Clear();
            }
        }

        [Test]
        public void ADyingUnitTakesItsFinalBlowFromTheNextHit()
        {
            if (!EngineHost.hasBundle) return;
            EngineHost.Seed(126);
            UnitBase unit = Unit(GameLiterals.EnemySoldierTag, 5);
            unit.dyingChance = 1;
            unit.TakeDamage(10, null, false, Vector3.zero, 0, 0, false, 0);
            Assert.AreEqual(new[] { true, true }, new[] { unit.dying, unit.dead });
            Assert.AreEqual(GameSettings.DeathTime, unit.corpseDelay);
            Assert.AreEqual("Scream", unit.voice.audio.clip.name);
            Assert.IsTrue(unit.voice.audio.isPlaying);
            Assert.AreEqual(GameLiterals.EnemySoldierTag, unit.tag, "a dying enemy keeps its tag");
            Assert.IsNotNull(unit.transform.Find(GameLiterals.BodyMarkerChildName));
            bool barShown = unit.healthBar.FinalShown;
            unit.TakeDamage(10, null, false, Vector3.zero, 0, 0, false, 0);
            Assert.AreEqual(new[] { false, true }, new[] { unit.dying, unit.dead });
            Assert.IsFalse(unit.voice.audio.isPlaying);
            Assert.IsTrue(unit.audio.isPlaying, "the death sound");
            EngineHost.StepFrames(1);
            Assert.IsNull(unit.transform.Find(GameLiterals.BodyMarkerChildName));
            Assert.IsTrue(unit.animation.IsPlaying(GameLiterals.DeadPoseClip));
            Assert.AreEqual(barShown, unit.healthBar.FinalShown, "the bar of a dying unit is left alone");
        }

        [Test]
        public void ADeathDispatchesMarksTheCorpseCreditsTheKillerAndSetsTheFlags()
        {
            if (!EngineHost.hasBundle) return;
            SoldierStorage.Roster = new[] { new SoldierStorage.SoldierData { id = 42 } };
            UnitBase killer = UnitScene.Spawn(new Vector3(0, 0, 10), GameLiterals.SquadTag);
            killer.gameObject.AddComponent<SoldierIdentity>().soldierId = 42;
            UnitBase unit = Unit(GameLiterals.EnemySoldierTag, 5);
            unit.moving = unit.engaged = true;
            SurfaceMarkSpawner marks = Camera.main.GetComponent<SurfaceMarkSpawner>();
            int bodyMarks = marks.secondPool.next;
            int money = LevelStats.MoneyEarned;
            unit.TakeDamage(10, killer.transform, false, Vector3.zero, 0, 0, false, 0);
            Assert.AreEqual(-5f, unit.health.Current, "not clamped");
            Assert.AreEqual(0f, FillShare(unit), "the fill is");
            Assert.IsTrue(unit.healthBar.FinalShown);
            Assert.AreEqual(new[] { false, false, true, false },
                            new[] { unit.moving, unit.engaged, unit.dead, unit.dying });
            Assert.AreEqual(1, SoldierStorage.Roster[0].kills);
            Assert.AreEqual(money + unit.reward, LevelStats.MoneyEarned, "credited by the dispatch");
            Assert.AreEqual(GameLiterals.DeadEnemyTag, unit.tag);
            Assert.IsTrue(unit.audio.isPlaying, "the death sound");
            EngineHost.StepFrames(1);
            Assert.IsTrue(unit.animation.IsPlaying(GameLiterals.DeathClip));
            // The corpse mark after 3 x 0.12 s, the body gone after 3 s.
            EngineHost.StepFrames(12);
            Assert.AreEqual(bodyMarks + 1, marks.secondPool.next, "one body mark");
            Assert.AreEqual(unit.transform.position.x, marks.secondPool.items[bodyMarks].position.x, 0.01f,
                            "under the body");
            GameObject body = unit.gameObject;
            EngineHost.StepFrames(80);
            Assert.IsTrue(body == null, "destroyed after the corpse delay");

            // In the special mode a body that gives no reward gets the extra mark first.
            SceneNavigator.TutorialActive = true;
            try
            {
                UnitBase unpaid = Unit(GameLiterals.EnemySoldierTag, 5);
                unpaid.noKillReward = true;
                // As a spawner started in the mode has it: the mode's pool filled.
                marks.thirdPool.Init(marks.secondMarkPrefab, 2, true);
                bodyMarks = marks.secondPool.next;
                unpaid.TakeDamage(10, null, false, Vector3.zero, 0, 0, false, 0);
                EngineHost.StepFrames(12);
                Assert.AreEqual(new[] { 1, bodyMarks + 1 }, new[] { marks.thirdPool.next, marks.secondPool.next },
                                "the mode's mark and the body mark");
            }
            finally
            {
                SceneNavigator.TutorialActive = false;
            }

            // A hit on a dead unit changes nothing more; one without health none at all.
            UnitBase spare = Unit(GameLiterals.EnemySoldierTag, 5);
            spare.health = null;
            spare.TakeDamage(10, null, false, Vector3.zero, 0, 0, false, 0);
            Assert.IsFalse(spare.dead);
        }

        [Test]
        public void AFallenSquadMemberReportsItsKillMessageOnceAndNeverDies()
        {
            if (!EngineHost.hasBundle) return;
            AnalyticsRecorder.Clear();
            UnitBase soldier = Unit(GameLiterals.SquadTag, 5);
            soldier.dyingChance = 1;
            soldier.TakeDamage(10, null, false, Vector3.zero, 0, 0, false, 9);
            var lost = AnalyticsRecorder.events.FindAll(e => e.name == GameLiterals.SoldierLostEvent);
            Assert.AreEqual(1, lost.Count);
            Assert.AreEqual(GameLiterals.KillMessage1, lost[0].parameters[0].Value);
            Assert.IsFalse(soldier.dying, "a squad member never enters the dying state");
            Assert.IsTrue(soldier.dead);
        }
    }
}
