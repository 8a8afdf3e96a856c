// Blasts and bullets on the real engine: the falloff's curve, each target group reached through
// its collider's bounds (the groups of the start arrays also for objects made after the start),
// the squad-only kind, the self-blast rule, charges and explosive props that go off a moment
// later on the controller's clock, and a bullet's routing by the tag it touches.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Combat
{
    [TestFixture]
    public class AreaDamageTests
    {
        static readonly Vector3 C = new Vector3(0, 1, 60);

        [TearDown]
        public void Clear()
        {
            if (EngineHost.hasBundle) CombatScene.Clear();
        }

        [Test]
        public void TheFalloffIsFullUpToTheInnerRadiusHalfWayAtHalfTheWidthAndZeroAtItsEnd()
        {
            var table = new[] {
                new { d = 0f, damage = 10f },   new { d = 4f, damage = 10f },    new { d = 5f, damage = 9.375f },
                new { d = 6f, damage = 5f },    new { d = 7f, damage = 0.625f }, new { d = 8f, damage = 0f },
                new { d = 8.01f, damage = 0f },
            };
            foreach (var row in table)
                Assert.AreEqual(row.damage, AreaDamage.Falloff(row.d, 4, 10, 4), 1e-5f, "at " + row.d);
        }

        static DestructibleObject Obstacle(Vector3 at)
        {
            GameObject o = CombatScene.Body("Obstacle", GameLiterals.ObstacleTag, at);
            o.AddComponent<UnitHealth>().Current = 50;
            return o.AddComponent<DestructibleObject>();
        }

        static Transform Centre(Vector3 at)
        {
            GameObject o = new GameObject("Centre");
            o.transform.position = at;
            return CombatScene.Track(o).transform;
        }

        [Test]
        public void ABlastReachesEachGroupByItsBoundsAndTheSquadOnlyKindStopsAfterTheSquad()
        {
            if (!EngineHost.hasBundle) return;
            SquadSoldier atInner = CombatScene.Soldier(C + new Vector3(4.5f, -1, 0));   // body 4 away
            SquadSoldier atHalf = CombatScene.Soldier(C + new Vector3(0, -1, 6.5f));    // 6
            SquadSoldier atEdge = CombatScene.Soldier(C + new Vector3(-8.5f, -1, 0));   // 8
            EnemyUnit enemy = CombatScene.Enemy(C + new Vector3(0, -1, -2.5f));
            EnemyUnit second =
                CombatScene.Unit<EnemyUnit>(GameLiterals.SecondEnemyTag, C + new Vector3(2, -1, -2), 100);
            ScriptedUnit scripted =
                CombatScene.Unit<ScriptedUnit>(GameLiterals.SecondScriptedUnitTag, C + new Vector3(-2, -1, -2), 100);
            ObjectiveTarget objective =
                CombatScene.Prop<ObjectiveTarget>(GameLiterals.ObjectiveTag, C + new Vector3(1, -1, 1));
            objective.gameObject.AddComponent<UnitHealth>().Current = 100;
            DestructibleProp prop =
                CombatScene.Prop<DestructibleProp>(GameLiterals.DestructiblePropTag, C + new Vector3(-1, -1, 1));
            DestroyedObjectRecorder record =
                CombatScene.Prop<DestroyedObjectRecorder>(GameLiterals.RecordedObjectTag, C + new Vector3(1, -1, -1));
            prop.gameObject.AddComponent<UnitHealth>().Current = 100;
            record.gameObject.AddComponent<UnitHealth>().Current = 100;
            DestructibleObject obstacle = Obstacle(C + new Vector3(-1, -1, -1));
            GameObject shared = CombatScene.Body("Shared", GameLiterals.SharedTargetTag, C + new Vector3(0, -1, 1.5f));
            ObjectiveTarget sharedObjective = shared.AddComponent<ObjectiveTarget>();
            shared.AddComponent<UnitHealth>().Current = 50;
            DestructibleStructure sharedStructure = shared.AddComponent<DestructibleStructure>();
            GameObject bare = CombatScene.Body("Bare", GameLiterals.ObstacleTag, C);  // no component: skipped
            EngineHost.StepFrames(1);
            Transform centre = Centre(C);

            CombatScene.Area.Apply(centre, null, 4, 10, 4, 0, 0, false, AreaDamage.SquadOnlyKind);
            Assert.AreEqual(new[] { 90f, 95f, 100f },
                            new[] { atInner.health.Current, atHalf.health.Current, atEdge.health.Current });
            Assert.AreEqual(new[] { 100f, 100f, 100f },
                            new[] { enemy.health.Current, second.health.Current, scripted.health.Current },
                            "kind 13 ends after the squad");
            Assert.AreEqual(new[] { 100f, 100f, 100f },
                            new[] { objective.health.Current, prop.health.Current, record.health.Current });
            Assert.AreEqual(50f, obstacle.health.Current);

            CombatScene.Area.Apply(centre, null, 4, 10, 4, 0, 0, false, 0);
            Assert.AreEqual(new[] { 90f, 90f, 90f },
                            new[] { enemy.health.Current, second.health.Current, scripted.health.Current },
                            "made after the start, reached all the same");
            Assert.AreEqual(new[] { 90f, 90f, 90f },
                            new[] { objective.health.Current, prop.health.Current, record.health.Current });
            Assert.AreEqual(40f, obstacle.health.Current, "the obstacle demolished by 10");
            Assert.AreEqual(sharedStructure.health, sharedObjective.health, "the shared target's one health");
            Assert.AreEqual(30f, sharedStructure.health.Current,
                            "the objective and the structure, each with the same damage");
            Assert.AreEqual(100f, atEdge.health.Current, "0 at the falloff's end: no call");
            Assert.IsNotNull(bare);
        }

        [Test]
        public void AnEnemyInItsOwnFixedBlastTakesTheSelfBlastDamageOthersTheFalloff()
        {
            if (!EngineHost.hasBundle) return;
            EnemyUnit self = CombatScene.Enemy(C + new Vector3(0, -1, 0));
            EnemyUnit other = CombatScene.Enemy(C + new Vector3(0, -1, 6.5f));
            EnemyUnit secondTag =
                CombatScene.Unit<EnemyUnit>(GameLiterals.SecondEnemyTag, C + new Vector3(0, -1, 0), 100);
            EngineHost.StepFrames(1);
            CombatScene.Area.Apply(self.transform, self.transform, 4, 20, 4, 0, 0, true, 0);
            Assert.AreEqual(100f - GameSettings.SelfBlastDamage, self.health.Current, "exactly 6, however close");
            Assert.AreEqual(90f, other.health.Current);
            Assert.AreEqual(80f, secondTag.health.Current, "no self-blast rule for the second tag");
            CombatScene.Area.Apply(self.transform, self.transform, 4, 20, 4, 0, 0, false, 0);
            Assert.AreEqual(74f, self.health.Current, "without the flag the falloff counts");
        }

        [Test]
        public void ChargesJustInsideTheChainReachAndExplosivePropsGoOffLaterEvenWhenTheCauseIsGone()
        {
            if (!EngineHost.hasBundle) return;
            // Sphere colliders of radius 0.3: the bounds 4.7 and 4.9 away.
            StrikeEffect near =
                CombatScene.Make(CombatScene.Prefabs.charge, C + new Vector3(5.0f, 0, 0)).GetComponent<StrikeEffect>();
            StrikeEffect far =
                CombatScene.Make(CombatScene.Prefabs.charge, C + new Vector3(-5.2f, 0, 0)).GetComponent<StrikeEffect>();
            near.gameObject.tag = GameLiterals.SecondStrikeEffectTag;
            far.gameObject.tag = GameLiterals.FirstStrikeEffectTag;
            ExplosiveProp barrel =
                CombatScene.Prop<ExplosiveProp>(GameLiterals.ExplosivePropTag, C + new Vector3(0, -1, 6.5f));
            barrel.gameObject.AddComponent<UnitHealth>().Current = 100;
            EngineHost.StepFrames(1);
            Transform centre = Centre(C);
            CombatScene.Area.Apply(centre, null, 4, 10, 4, 0, 0, false, 0);
            Object.Destroy(centre.gameObject);
            Assert.AreEqual(100f, barrel.health.Current);
            Assert.IsFalse(near.struck);
            EngineHost.StepFrames(8);  // 0.27 s
            Assert.IsFalse(near.struck, "not before 0.3 s");
            Assert.AreEqual(100f, barrel.health.Current);
            EngineHost.StepFrames(2);
            Assert.IsTrue(near == null, "4.7 < 1.2 × 4: struck 0.3 s later");
            Assert.IsTrue(far != null && !far.struck, "4.9 does not go off");
            Assert.AreEqual(95f, barrel.health.Current, 1e-5f, "hit once, with the first blast's damage");
        }

        Projectile Fire(Vector3 from, Vector3 direction, float speed)
        {
            Transform bullet =
                (Transform)Object.Instantiate(CombatScene.Prefabs.bullet, from, Quaternion.LookRotation(direction));
            CombatScene.Track(bullet);
            Projectile shot = bullet.GetComponent<Projectile>();
            shot.flying = true;
            shot.speed = speed;
            foreach (Transform effect in shot.impactEffects) effect.particleEmitter.emit = false;
            return shot;
        }

        static bool Emitting(Projectile shot, string effect)
        {
            return shot.transform.Find(effect).particleEmitter.emit;
        }

        [Test]
        public void ABulletPassesThroughPassThroughObjectsAndHitsTheNextWithItsImpact()
        {
            if (!EngineHost.hasBundle) return;
            Vector3 from = new Vector3(30, 1, 0);
            CombatScene.Body("Screen", GameLiterals.FirstPassThroughTag, from + new Vector3(0, -1, 3));
            SquadSoldier soldier = CombatScene.Soldier(from + new Vector3(0, -1, 12));
            EngineHost.StepFrames(1);
            Projectile shot = Fire(from, Vector3.forward, 30);
            CombatScene.Seconds(0.2f);
            Assert.IsFalse(shot.hasHit, "through the screen");
            Assert.IsTrue(shot.flying);
            CombatScene.Seconds(0.3f);
            Assert.IsTrue(shot.hasHit);
            Assert.AreEqual(90f, soldier.health.Current);
            Assert.IsFalse(shot.flying);
            Assert.IsTrue(shot.collider == null, "its own collider destroyed");
            Assert.IsFalse(shot.model.renderer.enabled, "the model hidden");
            Assert.IsTrue(Emitting(shot, "Unit"));
            GameObject body = shot.gameObject;
            CombatScene.Seconds(1.05f);
            Assert.IsTrue(body == null, "removed 1 s after the hit");
        }

        [Test]
        public void ABulletRoutesItsDamageByTheTouchedTag()
        {
            if (!EngineHost.hasBundle) return;
            // Each row: what stands 3 ahead of a bullet, and what it shows.
            Vector3 row = new Vector3(-60, 1, -60);
            EnemyUnit downed = CombatScene.Enemy(row + new Vector3(0, -1, 3));
            EnemyGunner gunner =
                CombatScene.Unit<EnemyGunner>(GameLiterals.EnemySoldierTag, row + new Vector3(10, -1, 3), 100);
            GameObject gate =
                CombatScene.Body("Structure", GameLiterals.FirstStructureTag, row + new Vector3(20, -1, 3));
            gate.AddComponent<UnitHealth>().Current = 50;
            DestructibleStructure structure = gate.AddComponent<DestructibleStructure>();
            ObjectiveTarget objective =
                CombatScene.Prop<ObjectiveTarget>(GameLiterals.ObjectiveTag, row + new Vector3(30, -1, 3));
            objective.statKind = 12;
            objective.gameObject.AddComponent<UnitHealth>().Current = 50;
            DestructibleObject obstacle = Obstacle(row + new Vector3(40, -1, 3));
            GameObject rock = CombatScene.Body(GameLiterals.FirstHardSurfaceName, GameLiterals.NamedSurfaceTag,
                                               row + new Vector3(50, -1, 3));
            GameObject grass = CombatScene.Body("Grass", GameLiterals.NamedSurfaceTag, row + new Vector3(60, -1, 3));
            CombatScene.Body("Floor", GameLiterals.GroundTag, row + new Vector3(70, -1, 3));
            CombatScene.Body("Quiet", GameLiterals.SilentTag, row + new Vector3(80, -1, 3));
            EngineHost.StepFrames(2);
            downed.dead = true;
            Projectile[] shots = Enumerable.Range(0, 9)
                                     .Select(i => Fire(row + new Vector3(10 * i, 0, 0), Vector3.forward, 30))
                                     .ToArray();
            CombatScene.Seconds(0.3f);
            Assert.IsTrue(shots.All(s => s.hasHit && !s.flying), "every bullet stopped");
            Assert.AreEqual(100f, downed.health.Current, "a dead unit that does not stay targetable takes nothing");
            Assert.IsFalse(shots[0].model.renderer.enabled, "but the bullet stops and hides");
            Assert.AreEqual(100f, gunner.health.Current, "the stream gunner shrugs the bullet's kind off");
            Assert.IsTrue(Emitting(shots[1], "Hard"), "and sounds hard");
            Assert.AreEqual(40f, structure.health.Current);
            Assert.IsTrue(Emitting(shots[2], "Hard"));
            Assert.AreEqual(40f, objective.health.Current);
            Assert.IsTrue(Emitting(shots[3], "Hard"), "statistics kind 12");
            Assert.AreEqual(40f, obstacle.health.Current);
            Assert.IsTrue(Emitting(shots[4], "Stone"));
            Assert.IsTrue(Emitting(shots[5], "Hard"), "a hard surface's name");
            Assert.IsTrue(Emitting(shots[6], "Soft"));
            Assert.IsTrue(Emitting(shots[7], "Dirt"), "the ground in the level's environment 0");
            string[] effects = { "Unit", "Soft", "Hard", "Stone", "Dirt", "Sand", "Spark" };
            Assert.IsFalse(effects.Any(e => Emitting(shots[8], e)), "the silent tag shows nothing");
            Assert.IsFalse(effects.Any(e => Emitting(shots[0], e)));
            Assert.IsNotNull(rock);
            Assert.IsNotNull(grass);
        }
    }
}
