// Firing on the level: the branches of the shot decision, one shot's bullet and flashes, the
// squad's damage bonus, the ground flash on the ramp, the line of sight through real raycasts,
// and the thrown charge and launched projectile measured through their bodies' velocities.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Units
{
    [TestFixture]
    public class CombatTests
    {
        [TearDown]
        public void Clear()
        {
            if (EngineHost.hasBundle) UnitScene.Clear();
            GameSettings.TrainingDamageBonus = 0;
            SceneNavigator.TutorialActive = false;
        }

        static int Bullets()
        {
            return Object.FindObjectsOfType(typeof(Projectile)).Length;
        }

        [Test]
        public void TheThrowForceOfALevelTargetTwentyFiveAwayIsAsTheFormulaGives()
        {
            Vector3 force = UnitBase.ThrowForce(Vector3.zero, Vector3.zero, new Vector3(0, 0, 25));
            Assert.AreEqual(25f / 140f * 9875f, force.magnitude, 0.05f);
            Assert.AreEqual(1763.4f, force.magnitude, 0.05f);
            // Aimed at (to.x, to.y + d, to.z): 45 degrees up for a level target.
            Assert.AreEqual(force.y, force.z, 1e-2f);
        }

        [Test]
        public void FireStepTakesItsBranchesInOrder()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase shooter = UnitScene.Spawn(Vector3.zero, GameLiterals.EnemySoldierTag);
            UnitBase victim = UnitScene.Spawn(new Vector3(0, 0, 15), GameLiterals.SquadTag);
            shooter.usesBaseFiring = false;
            shooter.burstPause = 2.5f;

            shooter.engaged = shooter.moving = true;
            shooter.target = null;
            shooter.FireStep();
            Assert.AreEqual(new object[] { false, false, 2.5f },
                            new object[] { shooter.engaged, shooter.moving, shooter.fireDelay }, "no target");

            shooter.fireDelay = 0;
            shooter.engaged = shooter.moving = true;
            shooter.target = victim.transform;
            victim.dead = true;
            shooter.FireStep();
            Assert.AreEqual(new object[] { false, false, 0f },
                            new object[] { shooter.engaged, shooter.moving, shooter.fireDelay }, "a dead target");
            victim.dead = false;

            Transform gun = shooter.gun;
            shooter.gun = null;
            shooter.engaged = true;
            int before = shooter.shotsLeft;
            shooter.FireStep();
            Assert.AreEqual(new object[] { true, before }, new object[] { shooter.engaged, shooter.shotsLeft },
                            "no gun");
            shooter.gun = gun;

            int bullets = Bullets();
            shooter.FireStep();
            Assert.AreEqual(before - 1, shooter.shotsLeft, "one shot");
            Assert.AreEqual(bullets + 1, Bullets());

            shooter.shotsLeft = 0;
            shooter.FireStep();
            Assert.AreEqual(new object[] { false, null, 2.5f },
                            new object[] { shooter.engaged, shooter.target, shooter.fireDelay }, "burst spent");
        }

        [Test]
        public void ASpentBurstOfASquadMemberStartsHidingTheTargetsMarker()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase soldier = UnitScene.Spawn(Vector3.zero, GameLiterals.SquadTag);
            UnitBase enemy = UnitScene.Spawn(new Vector3(0, 0, 15), GameLiterals.EnemySoldierTag);
            TargetMarker marker = enemy.gameObject.AddComponent<TargetMarker>();
            marker.marker = UnitScene.Prefabs.ring;
            EngineHost.StepFrames(1);
            marker.Mark();
            EngineHost.StepFrames(15);
            Assert.IsFalse(marker.animating, "shown and idle");
            soldier.usesBaseFiring = false;
            soldier.target = enemy.transform;
            soldier.shotsLeft = 0;
            soldier.FireStep();
            Assert.IsTrue(marker.animating && !marker.appearing, "hiding");
            Assert.IsNull(soldier.target);
        }

        [Test]
        public void AShotSpawnsALiveBulletThatIsDestroyedAfterItsLifetime()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase shooter = UnitScene.Spawn(Vector3.zero, GameLiterals.EnemySoldierTag);
            UnitBase target = UnitScene.Spawn(new Vector3(30, 0, 30), GameLiterals.SquadTag);
            shooter.usesBaseFiring = false;
            shooter.spreadBag = new FloatShuffleBag();
            shooter.target = target.transform;
            shooter.specialShot = true;
            shooter.FireShot();
            Projectile bullet = Object.FindObjectsOfType(typeof(Projectile))
                                    .Cast<Projectile>()
                                    .Single(p => p.attacker == shooter.transform);
            Assert.AreEqual(new object[] { true, true, 70f, 10f },
                            new object[] { bullet.flying, bullet.hitsDownedUnits, bullet.speed, bullet.damage });
            Assert.IsFalse(shooter.specialShot, "cleared by the shot");
            Assert.AreEqual(45f, shooter.transform.eulerAngles.y, 0.01f, "turned to the target");
            Assert.IsTrue(shooter.muzzleFlash.particleEmitter.emit);
            Assert.IsTrue(shooter.groundFlash.renderer.enabled);
            Assert.AreEqual(0f, Quaternion.Angle(Quaternion.identity, shooter.groundFlash.rotation) - 0f, 1e-2f,
                            "flat ground");
            Assert.IsTrue(shooter.gun.audio.isPlaying);
            EngineHost.StepFrames(8);
            Assert.IsFalse(shooter.muzzleFlash.particleEmitter.emit, "after 0.2 s");
            Assert.IsFalse(shooter.groundFlash.renderer.enabled, "after 0.1 s");
            EngineHost.StepFrames(40);
            Assert.IsTrue(bullet == null, "gone after 1.5 s");
        }

        [Test]
        public void ASquadMembersBulletCarriesTheDamageBonusesExceptInTheSpecialModeOrForSpecials()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase soldier = UnitScene.Spawn(Vector3.zero, GameLiterals.SquadTag);
            UnitBase enemy = UnitScene.Spawn(new Vector3(0, 0, 40), GameLiterals.EnemySoldierTag);
            soldier.usesBaseFiring = false;
            soldier.target = enemy.transform;
            GameSettings.TrainingDamageBonus = 0.5f;
            var cases = new[] {
                new { tutorial = false, special = false, damage = 15f },
                new { tutorial = true, special = false, damage = 10f },
                new { tutorial = false, special = true, damage = 10f },
            };
            foreach (var c in cases)
            {
                SceneNavigator.TutorialActive = c.tutorial;
                soldier.special = c.special;
                soldier.FireShot();
                Projectile bullet = Object.FindObjectsOfType(typeof(Projectile))
                                        .Cast<Projectile>()
                                        .Last(p => p.attacker == soldier.transform);
                Assert.AreEqual(c.damage, bullet.damage, 1e-4f, c.ToString());
                Object.Destroy(bullet.gameObject);
                EngineHost.StepFrames(1);
            }
        }

        [Test]
        public void TheGroundFlashLiesOnTheRamp()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase shooter = UnitScene.Spawn(new Vector3(-60, 3, -1), GameLiterals.EnemySoldierTag);
            UnitBase target = UnitScene.Spawn(new Vector3(-60, 0, 30), GameLiterals.SquadTag);
            shooter.usesBaseFiring = false;
            shooter.target = target.transform;
            shooter.FireShot();
            Vector3 normal = Quaternion.Euler(30, 0, 0) * Vector3.up;
            Assert.AreEqual(0f, Vector3.Angle(normal, shooter.groundFlash.rotation * Vector3.up), 0.1f);
        }

        [Test]
        public void CanSeeNeedsTheAngleAndAFirstHitOnTheTargetsTag()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase looker = UnitScene.Spawn(new Vector3(-30, 0, -30), GameLiterals.EnemySoldierTag);
            UnitBase seen = UnitScene.Spawn(new Vector3(-30, 0, -10), GameLiterals.SquadTag);
            Assert.IsTrue(looker.CanSee(seen.transform, 30, 50));
            Assert.IsFalse(looker.CanSee(seen.transform, 30, 10), "too far");
            looker.transform.rotation = Quaternion.Euler(0, 90, 0);
            Assert.IsFalse(looker.CanSee(seen.transform, 30, 50), "outside the angle");
            Assert.IsTrue(looker.CanSee(seen.transform, 95, 50));
            looker.transform.rotation = Quaternion.identity;
            GameObject wall = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            wall.transform.position = new Vector3(-30, 1.6f, -20);
            wall.transform.localScale = new Vector3(4, 4, 1);
            EngineHost.StepFrames(1);
            Assert.IsFalse(looker.CanSee(seen.transform, 30, 50), "a wall between them");
            UnitScene.Clear(wall);
        }

        [Test]
        public void AThrownChargeGetsTheFormulasForceAndGoesOffAfterSixSeconds()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase thrower = UnitScene.Spawn(new Vector3(0, 0, -30), GameLiterals.EnemySoldierTag);
            thrower.ThrowExplosive(new Vector3(0, 5, -30), thrower.transform, new Vector3(0, 5, -5), 0);
            StrikeEffect charge = Object.FindObjectsOfType(typeof(StrikeEffect))
                                      .Cast<StrikeEffect>()
                                      .Single(s => s.attacker == thrower.transform);
            Rigidbody body = charge.rigidbody;
            float start = Time.time;
            EngineHost.StepFrames(1);
            // One or two fixed steps ran: the force acted in the first one only.
            Vector3 expected =
                UnitBase.ThrowForce(new Vector3(0, 5, -30), new Vector3(0, 5, -30), new Vector3(0, 5, -5)) *
                (Time.fixedDeltaTime / 2f); // the charge's mass
            Assert.AreEqual(0f, Vector3.Distance(expected, body.velocity), 0.05f, "v = F dt / m");
            Assert.AreEqual(1763.4f * Time.fixedDeltaTime / 2f, body.velocity.magnitude, 0.05f);
            // The two torques about the charge's up and left: a ball spins about their sum.
            float[] state = EngineHost.BodyStateOf(body);
            Vector3 spin = new Vector3(state[4], state[5], state[6]);
            Assert.AreEqual(0f, Vector3.Angle(new Vector3(-1, 1, 0), spin), 1f, "spin " + spin);
            while (Time.time - start < 5.9f) EngineHost.StepFrames(1);
            Assert.IsFalse(charge.struck);
            EngineHost.StepFrames(6);
            Assert.IsTrue(charge == null, "struck and gone after 6 s");
            UnitScene.Clear();
        }

        [Test]
        public void ALaunchedProjectileIsPushedForwardAndGoneAfterTwoSeconds()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase launcher = UnitScene.Spawn(new Vector3(10, 0, -30), GameLiterals.EnemySoldierTag);
            launcher.gun.rotation = Quaternion.Euler(0, 90, 0);
            launcher.LaunchProjectile(launcher.gun, launcher.transform, Vector3.zero, 0);
            StrikeEffect rocket = Object.FindObjectsOfType(typeof(StrikeEffect))
                                      .Cast<StrikeEffect>()
                                      .Single(s => s.attacker == launcher.transform);
            EngineHost.StepFrames(1);
            Assert.AreEqual(
                0f, Vector3.Distance(Vector3.right * 3000f * Time.fixedDeltaTime, rocket.rigidbody.velocity), 0.05f);
            EngineHost.StepFrames(61);
            Assert.IsTrue(rocket == null, "destroyed after 2.0 s");
        }
    }
}
