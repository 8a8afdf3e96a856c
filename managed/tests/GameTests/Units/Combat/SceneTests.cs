// The scene pieces level designers place, on the real engine: the release crate broken by a real
// collision, the medic's cycle, the supply drop's count and height, the death voice, the trigger
// family with real trigger contacts, the wading loop, the reinforcement waves, the one-shot
// animation's timeline, the pools and the bounds snap.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Combat
{
    [TestFixture]
    public class SceneTests
    {
        static readonly Vector3 Post = new Vector3(120, 0, 120);

        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            foreach (string clone in new[] { "Explosion(Clone)", "Blast A(Clone)", "Recruit(Clone)", "Signal(Clone)",
                                             "Dropped Heavy(Clone)", "One shot audio" })
                foreach (GameObject o in Object.FindObjectsOfType(typeof(Transform))
                             .Cast<Transform>()
                             .Where(t => t.name == clone)
                             .Select(t => t.gameObject)
                             .ToArray())
                    Object.Destroy(o);
            PauseController.paused = false;
            CombatScene.Clear();
        }

        static SquadSoldier Walker(Vector3 at)
        {
            SquadSoldier soldier = CombatScene.Soldier(at);
            Rigidbody body = soldier.gameObject.AddComponent<Rigidbody>();
            body.isKinematic = true;
            body.useGravity = false;
            return soldier;
        }

        static GameObject Volume(string name, Vector3 at, Vector3 size)
        {
            GameObject o = CombatScene.Body(name, "Untagged", at);
            BoxCollider box = (BoxCollider)o.collider;
            box.size = size;
            box.center = Vector3.zero;
            box.isTrigger = true;
            return o;
        }

        [Test]
        public void ACrateBreaksAtItsFirstCollisionOnlyAndReleasesAStrongerUnit()
        {
            if (!EngineHost.hasBundle) return;
            MachineGunTurret gun = CombatScene.Make(CombatScene.Prefabs.gunnerPost, Post + new Vector3(30, 0, 0))
                                       .GetComponentInChildren<MachineGunTurret>();
            gun.gameObject.tag = GameLiterals.FirstWeaponTag;
            EnemyUnit enemy = CombatScene.Enemy(Post + new Vector3(-30, 0, 0));
            Camera.main.GetComponent<BattleCamera>().focus = null;
            UnitReleaseCrate crate = CombatScene.Make(CombatScene.Prefabs.crate, Post + new Vector3(0, 3, 0))
                                         .GetComponent<UnitReleaseCrate>();
            float start = Time.time;
            while (!crate.triggered)
            {
                Assert.That(Time.time - start, Is.LessThan(3f), "it falls onto the ground");
                EngineHost.StepFrames(1);
            }
            Assert.AreEqual(GameLiterals.DestroyedTag, crate.tag);
            Assert.IsTrue(crate.rigidbody.isKinematic);
            Assert.IsFalse(crate.partA.renderer.enabled || crate.partB.renderer.enabled, "its parts hidden");
            GameObject released = GameObject.Find("Recruit(Clone)");
            Assert.IsNotNull(released);
            UnitHealth health = released.GetComponent<UnitHealth>();
            Assert.AreEqual(10f + SoldierStorage.GetModifier(GameLiterals.EventUnitKey, LevelStats.Difficulty),
                            health.Maximum);
            Assert.AreEqual(health.Maximum, health.Current);
            Assert.Contains(released, gun.targets, "the turrets are told");
            Assert.Contains(released, enemy.targets, "and the enemies");
            Assert.AreEqual(released.transform, Camera.main.GetComponent<BattleCamera>().focus,
                            "the camera followed nothing");
            Assert.IsNotNull(GameObject.Find("Explosion(Clone)"), "the ground burst");
            int units = Object.FindObjectsOfType(typeof(Transform)).Count(t => t.name == "Recruit(Clone)");
            crate.rigidbody.isKinematic = false;
            crate.transform.position += new Vector3(0, 2, 0);
            CombatScene.Seconds(1f);
            Assert.AreEqual(units, Object.FindObjectsOfType(typeof(Transform)).Count(t => t.name == "Recruit(Clone)"),
                            "a second collision does nothing");
            GameObject body = crate.gameObject;
            CombatScene.Seconds(2.1f);
            Assert.IsTrue(body == null, "gone after its fade time");
        }

        [Test]
        public void TheMedicHealsEveryFifteenFixedSecondsOnlyWhileItsUnitLives()
        {
            if (!EngineHost.hasBundle) return;
            SquadSoldier medicUnit = CombatScene.Soldier(Post);
            SquadMedic medic = medicUnit.gameObject.AddComponent<SquadMedic>();
            medic.healClip = CombatScene.Prefabs.roar.audio.clip;
            SquadSoldier hurt = CombatScene.Soldier(Post + new Vector3(5, 0, 0));
            GameObject glow = new GameObject("HealEffect");
            glow.transform.parent = hurt.transform;
            hurt.healOverTime = glow.AddComponent<HealOverTime>();
            EngineHost.StepFrames(2);
            hurt.health.Current = 50;
            medicUnit.dead = true;
            CombatScene.Seconds(16f);
            Assert.AreEqual(0f, hurt.healOverTime.Pool, "a dead medic never heals");
            medicUnit.dead = false;
            medic.healTimer = 0.5f;
            CombatScene.Seconds(0.4f);
            Assert.AreEqual(0f, hurt.healOverTime.Pool);
            CombatScene.Seconds(0.2f);
            Assert.That(hurt.healOverTime.Pool, Is.GreaterThan(0f), "0.2 of the maximum offered");
            Assert.That(hurt.healOverTime.Pool, Is.LessThanOrEqualTo(100 * GameSettings.HealFraction));
            Assert.IsNotNull(GameObject.Find("One shot audio"), "its sound at the origin");
            Assert.AreEqual(15f, medic.healTimer, 0.15f, "the next cycle in 15 s");
        }

        [Test]
        public void TheSupplyDropCountsTheSquadAndDropsFromAbove()
        {
            if (!EngineHost.hasBundle) return;
            GameObject host = CombatScene.Body("Drops", "Untagged", Post);
            SquadSupplyDrop drop = host.AddComponent<SquadSupplyDrop>();
            drop.dropPrefab = CombatScene.Prefabs.signal;
            EngineHost.StepFrames(1);
            Assert.AreEqual(SessionData.DropsForLevel(3), drop.DropsAvailable(), "the level's entry");
            SquadSoldier fallen = CombatScene.Soldier(Post + new Vector3(3, 0, 0));
            EngineHost.StepFrames(1);
            fallen.dead = true;
            CombatScene.Body("Helper", GameLiterals.SecondSquadTag, Post);
            Assert.AreEqual(1, drop.CountSquadStrength(), "no living soldier, one of the second squad tag");
            Transform dropped = drop.Spawn(Post);
            CombatScene.Track(dropped);
            Assert.AreEqual(Post + new Vector3(0, 40, 0), dropped.position);
            Assert.AreEqual(0, SessionData.DropsForLevel(0));
            Assert.AreEqual(0, SessionData.DropsForLevel(31));
        }

        [Test]
        public void TheDeathVoiceReactsOnceWhileSoldiersAreLeft()
        {
            if (!EngineHost.hasBundle) return;
            CombatScene.Soldier(Post);
            GameObject host = CombatScene.Body("Voices", "Untagged", Post);
            SquadDeathVoice voices = host.AddComponent<SquadDeathVoice>();
            voices.voice = CombatScene.Prefabs.roar;
            EngineHost.StepFrames(1);
            Assert.AreEqual(host.transform, voices.voice.parent, "an instance of its own");
            Assert.IsFalse(voices.voice.audio.isPlaying);
            voices.OnSquadMemberDied();
            CombatScene.Seconds(0.4f);
            Assert.IsFalse(voices.voice.audio.isPlaying, "not before 0.5 s");
            CombatScene.Seconds(0.2f);
            Assert.IsTrue(voices.voice.audio.isPlaying);

            SoldierStorage.Roster = new SoldierStorage.SoldierData[2];
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Fallen.Clear();
            SoldierStorage.Reserve.Add(new SoldierStorage.SoldierData());
            SoldierStorage.Fallen.Add(new SoldierStorage.SoldierData());
            SoldierStorage.Fallen.Add(new SoldierStorage.SoldierData());
            SquadDeathVoice.InitRecruitNames();
            Assert.AreEqual(5, SquadDeathVoice.RecruitNameCounter(), "from every soldier ever had");
            for (int i = 0; i < 3; ++i) SquadDeathVoice.NextRecruitName();
            Assert.AreEqual(8, SquadDeathVoice.RecruitNameCounter());
            SoldierStorage.Roster = null;
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Fallen.Clear();
        }

        [Test]
        public void AProximityTriggerOrdersOneMoveWithinASecondThenStaysQuiet()
        {
            if (!EngineHost.hasBundle) return;
            EnemyUnit enemy = CombatScene.Enemy(Post + new Vector3(0, 0, 1));
            GameObject host = CombatScene.Body("Proximity", "Untagged", Post);
            ProximityMoveTriggerB trigger = host.AddComponent<ProximityMoveTriggerB>();
            trigger.SetTarget(enemy.transform);
            trigger.value = 2.5f;
            trigger.Activate();
            int index = enemy.waypointIndex;
            CombatScene.Seconds(1.05f);
            Assert.IsFalse(trigger.active || trigger.reached, "acted once");
            Assert.AreEqual(2.5f, enemy.walkDelay, "its move delay");
            Assert.AreEqual(index + 1, enemy.waypointIndex, "one move asked");
            CombatScene.Seconds(2f);
            Assert.AreEqual(index + 1, enemy.waypointIndex, "quiet until activated again");
        }

        [Test]
        public void TriggerASendsOrMarksAScriptedUnitAndTheSensorHandsTheExploderItsVictim()
        {
            if (!EngineHost.hasBundle) return;
            ScriptedUnit marked =
                CombatScene.Unit<ScriptedUnit>(GameLiterals.FirstScriptedUnitTag, Post + new Vector3(0, 0, -59), 100);
            ProximityMoveTriggerA flag = CombatScene.Body("Flag Trigger", "Untagged", Post + new Vector3(0, 0, -60))
                                             .AddComponent<ProximityMoveTriggerA>();
            flag.setUnitFlag = true;
            flag.SetTarget(marked.transform);
            flag.Activate();
            EnemyExploder exploder =
                CombatScene.Unit<EnemyExploder>(GameLiterals.EnemySoldierTag, Post + new Vector3(30, 0, -60), 100);
            GameObject sensor = Volume("Sensor", exploder.transform.position, new Vector3(6, 4, 6));
            sensor.transform.parent = exploder.transform;
            sensor.AddComponent<ExploderSensor>();
            SquadSoldier soldier = Walker(Post + new Vector3(30, 0, -80));
            CombatScene.Seconds(1.05f);
            Assert.IsTrue(marked.activated, "the flag set instead of a move");
            Assert.IsFalse(flag.active);
            soldier.transform.position = exploder.transform.position + new Vector3(1, 1, 0);
            EngineHost.StepFrames(2);
            Assert.AreEqual(soldier.transform, exploder.chargeTarget, "the victim handed over");
        }

        [Test]
        public void TheEntryTriggerFiresOnceAndTheRouteTriggerOnEveryEntry()
        {
            if (!EngineHost.hasBundle) return;
            GameObject spawner = CombatScene.Body("Spawner", "Untagged", Post + new Vector3(0, 0, 20));
            spawner.AddComponent<EffectAtPosition>().prefab = CombatScene.Prefabs.signal;
            SquadEntryTrigger entry = Volume("Entry", Post, new Vector3(4, 4, 4)).AddComponent<SquadEntryTrigger>();
            entry.effectSpawners = new[] { spawner };
            EnemyUnit patrol = CombatScene.Enemy(Post + new Vector3(20, 0, 20));
            RouteTrigger route =
                Volume("Route", Post + new Vector3(20, 0, 0), new Vector3(4, 4, 4)).AddComponent<RouteTrigger>();
            route.enemyUnits = new[] { patrol.transform };
            GameObject waypoint = CombatScene.Body("Waypoint", "Untagged", Post + new Vector3(20, 0, 40));
            patrol.waypoints = new[] { waypoint.transform };
            SquadSoldier first = Walker(Post + new Vector3(-10, 0, 0));
            SquadSoldier second = Walker(Post + new Vector3(-10, 0, 5));
            EngineHost.StepFrames(2);
            int routeStarts = 0;
            foreach (SquadSoldier s in new[] { first, second })
            {
                s.transform.position = Post + new Vector3(0, 1, 0);
                EngineHost.StepFrames(2);
                patrol.moving = false;
                s.transform.position = Post + new Vector3(20, 1, 0);
                EngineHost.StepFrames(2);
                if (patrol.moving) routeStarts++;
                Assert.AreEqual(waypoint.transform.position, patrol.destination);
                s.transform.position = Post + new Vector3(-10, 0, 10);
                EngineHost.StepFrames(2);
            }
            Assert.AreEqual(1, Object.FindObjectsOfType(typeof(Transform)).Count(t => t.name == "Signal(Clone)"),
                            "the entry fired once");
            Assert.IsTrue(entry.collider == null, "its collider removed");
            Assert.AreEqual(2, routeStarts, "the route started again at the second soldier's entry");
        }

        [Test]
        public void TheRelayActsOnItsFirstFiringOnly()
        {
            if (!EngineHost.hasBundle) return;
            GameObject spawner = CombatScene.Body("Relay Spawner", "Untagged", Post + new Vector3(0, 0, -20));
            spawner.AddComponent<EffectAtPosition>().prefab = CombatScene.Prefabs.signal;
            OneShotEventRelay relay = CombatScene.Body("Relay", "Untagged", Post).AddComponent<OneShotEventRelay>();
            relay.effectSpawners = new[] { spawner, null };
            relay.scriptedUnits = new GameObject[] { null, spawner };
            EngineHost.StepFrames(1);
            relay.Fire();
            relay.Fire();
            Assert.IsTrue(relay.done);
            Assert.AreEqual(1, Object.FindObjectsOfType(typeof(Transform)).Count(t => t.name == "Signal(Clone)"),
                            "spawned once");
        }

        [Test]
        public void TwoDropNodesLandSixUnitsInThreeWavesWithOrdersForTheFirstTwo()
        {
            if (!EngineHost.hasBundle) return;
            Transform[] carriers = { CombatScene.Make(CombatScene.Prefabs.carrier, Post + new Vector3(0, 5, 0)),
                                     CombatScene.Make(CombatScene.Prefabs.carrier, Post + new Vector3(10, 5, 0)) };
            ReinforcementDrop drop = Volume("Drop Area", Post + new Vector3(-20, 0, 0), new Vector3(6, 6, 6))
                                         .AddComponent<ReinforcementDrop>();
            drop.dropNodes = carriers.Select(c => c.GetChild(0).gameObject).ToArray();
            Transform[] points = { CombatScene.Body("Land 1", "Untagged", Post + new Vector3(0, 0, 30)).transform,
                                   CombatScene.Body("Land 2", "Untagged", Post + new Vector3(10, 0, 30)).transform };
            drop.landingPoints = points;
            SquadSoldier soldier = Walker(Post + new Vector3(-40, 0, 0));
            EngineHost.StepFrames(2);
            soldier.transform.position = Post + new Vector3(-20, 1, 0);
            EngineHost.StepFrames(2);
            Assert.IsTrue(drop.active);
            Assert.IsTrue(carriers[0].animation.isPlaying, "the carrier's drop");
            CombatScene.Seconds(0.6f);
            EnemyHeavyUnit[] first = Object.FindObjectsOfType(typeof(EnemyHeavyUnit))
                                         .Cast<EnemyHeavyUnit>()
                                         .Where(h => h.name == "Dropped Heavy(Clone)")
                                         .ToArray();
            Assert.AreEqual(2, first.Length, "one per node, 0.5 s after the wave");
            foreach (EnemyHeavyUnit h in first) CombatScene.Track(h);
            CombatScene.Seconds(0.8f);
            CollectionAssert.AreEquivalent(points.Select(p => p.position).ToArray(),
                                           first.Select(h => h.destination).ToArray(), "landing orders 0.7 s later");
            CombatScene.Seconds(12f);
            EnemyHeavyUnit[] all = Object.FindObjectsOfType(typeof(EnemyHeavyUnit))
                                       .Cast<EnemyHeavyUnit>()
                                       .Where(h => h.name == "Dropped Heavy(Clone)")
                                       .ToArray();
            foreach (EnemyHeavyUnit h in all) CombatScene.Track(h);
            Assert.AreEqual(6, all.Length, "2 + 2 + 2: the drops stop once 5 were spawned");
            Assert.AreEqual(2, drop.landingIndex, "only the first two got landing orders");
        }

        [Test]
        public void TheOneShotAnimationPlaysSmokesAndParksItsParent()
        {
            if (!EngineHost.hasBundle) return;
            Transform ruin = CombatScene.Make(CombatScene.Prefabs.ruin, Post);
            Transform tower = ruin.Find("Tower");
            ParticleEmitter smoke = ruin.Find(GameLiterals.SmokeChildName).particleEmitter;
            smoke.emit = false;
            OneShotAnimation shot = tower.GetComponent<OneShotAnimation>();
            CombatScene.Seconds(0.4f);
            Assert.IsFalse(shot.playing);
            CombatScene.Seconds(0.2f);
            Assert.IsTrue(shot.playing && tower.animation.isPlaying && tower.audio.isPlaying);
            PauseController.paused = true;
            EngineHost.StepFrames(1);
            Assert.IsFalse(tower.audio.isPlaying, "paused with the game");
            PauseController.paused = false;
            EngineHost.StepFrames(1);
            Assert.IsTrue(tower.audio.isPlaying);
            CombatScene.Seconds(2.0f);
            Assert.AreEqual(OneShotAnimation.ParkPosition, ruin.position, "parked when the 2 s animation stopped");
            Assert.IsFalse(shot.playing || tower.audio.isPlaying);
            Assert.IsFalse(smoke.emit);
            CombatScene.Seconds(0.5f);
            Assert.IsTrue(smoke.emit, "smoke at 3.0 s, after the parking");
            CombatScene.Seconds(4.2f);
            Assert.IsTrue(smoke.emit);
            CombatScene.Seconds(0.2f);
            Assert.IsFalse(smoke.emit, "off at 7.5 s");
        }

        [Test]
        public void ThePoolsAreParkedAndHandedOutInTurnAndTheSnapTakesTheBoundsHeight()
        {
            if (!EngineHost.hasBundle) return;
            GameObject[] a =
                Enumerable.Range(0, 2).Select(i => CombatScene.Body("A" + i, GameLiterals.PoolATag, Post)).ToArray();
            GameObject b = CombatScene.Body("B", GameLiterals.PoolBTag, Post);
            TaggedObjectPlacer placer = CombatScene.Body("Placer", "Untagged", Post).AddComponent<TaggedObjectPlacer>();
            GameObject reference = CombatScene.Body("Reference", "Untagged", Post + new Vector3(5, 0, 5));
            GameObject snapped = new GameObject("Snapped");
            CombatScene.Track(snapped);
            snapped.AddComponent<SnapToColliderBounds>().reference = reference.transform;
            EngineHost.StepFrames(1);
            Assert.IsTrue(a.All(o => o.transform.position == placer.parkPosition) &&
                          b.transform.position == placer.parkPosition);
            Transform first = placer.TakeA(), second = placer.TakeA(), third = placer.TakeA();
            Assert.AreEqual(2, placer.poolA.Length, "pool A");
            Assert.IsFalse(first == second);
            Assert.IsTrue(first == third, "in turn, wrapping");
            Assert.IsTrue(b.transform == placer.TakeB());
            Assert.AreEqual(Post + new Vector3(5, 2, 5), snapped.transform.position, "at the bounds' height of 2");
        }

        [Test]
        public void TheWadingLoopPlaysOnlyWhileASoldierWalksThroughTheMud()
        {
            if (!EngineHost.hasBundle) return;
            LevelStats.MissionRunning = true;
            GameObject mud = Volume("Mud", Post + new Vector3(0, 0, -30), new Vector3(10, 2, 10));
            mud.tag = GameLiterals.SlowSurfaceTag;
            SlowSurfaceArea area = mud.AddComponent<SlowSurfaceArea>();
            area.loopClip = CombatScene.Prefabs.roar.audio.clip;
            SquadSoldier soldier = Walker(Post + new Vector3(0, 0, -50));
            EngineHost.StepFrames(2);
            soldier.transform.position = mud.transform.position;
            CombatScene.Seconds(1f);
            Assert.IsTrue(soldier.slowPace, "the slow pace on the surface");
            AudioSource loop = mud.audio;
            Assert.IsFalse(loop.isPlaying, "standing still: no loop");
            soldier.moving = true;
            CombatScene.Seconds(0.55f);
            Assert.IsTrue(loop.isPlaying, "walking: within half a second");
            PauseController.paused = true;
            EngineHost.StepFrames(1);
            Assert.IsFalse(loop.isPlaying, "paused with the game");
            PauseController.paused = false;
            soldier.transform.position = Post + new Vector3(0, 0, -50);
            CombatScene.Seconds(1f);
            Assert.IsFalse(soldier.slowPace, "the normal pace again");
        }
    }
}
