// The battle's effects on the real engine: a charge strikes once (effect, blast, shake, mark,
// gone; its effect stops and goes by itself after the charge), a placed explosion leaves out its
// second effect on a low-end device, the newcomer's arrival and join, the flame's particles hurt
// a soldier once per particle near it, and the roaming creature's attack, blast, sound and drop.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace GameTests.Combat
{
    [TestFixture]
    public class EffectTests
    {
        static readonly Vector3 Post = new Vector3(-90, 0, -90);

        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            EngineHost.SetDeviceMachine("iPhone4,1");
            foreach (string clone in new[] { "Explosion(Clone)", "Blast A(Clone)", "Blast B(Clone)",
                                             "Roamer Blast(Clone)", "Health Pack(Clone)" })
                foreach (GameObject o in Object.FindObjectsOfType(typeof(Transform))
                             .Cast<Transform>()
                             .Where(t => t.name == clone)
                             .Select(t => t.gameObject)
                             .ToArray())
                    Object.Destroy(o);
            CombatScene.Clear();
        }

        [Test]
        public void AChargeStrikesOnceAndItsEffectStopsAndGoesAfterTheChargeIsGone()
        {
            if (!EngineHost.hasBundle) return;
            SquadSoldier soldier = CombatScene.Soldier(Post + new Vector3(0, 0, 2.5f));
            StrikeEffect charge =
                CombatScene.Make(CombatScene.Prefabs.charge, Post + new Vector3(0, 1, 0)).GetComponent<StrikeEffect>();
            charge.fuseTime = 1;
            charge.strikeOnContact = true;
            BattleCamera follow = Camera.main.GetComponent<BattleCamera>();
            SurfaceMarkSpawner marks = Camera.main.GetComponent<SurfaceMarkSpawner>();
            follow.focus = soldier.transform;  // a camera without a focus does not shake
            int shakes = follow.GetComponents(typeof(Tween)).Length, scorch = marks.firstPool.next;
            EngineHost.StepFrames(1);
            Assert.IsFalse(charge.armPending, "armed on its first frame");
            ParticleEmitter trail = charge.transform.Find(GameLiterals.SmokeTrailChildName).particleEmitter;
            trail.emit = true;
            Vector3 at = charge.transform.position;
            charge.Strike();
            Assert.IsTrue(charge.struck);
            Assert.IsFalse(trail.emit, "the smoke trail off");
            Assert.AreEqual(90f, soldier.health.Current, "the blast");
            Assert.AreEqual(shakes + 1, follow.GetComponents(typeof(Tween)).Length, "the camera shakes");
            Assert.AreEqual((scorch + 1) % marks.firstPool.count, marks.firstPool.next, "a scorch mark");
            Assert.AreEqual(at.x, marks.firstPool.items[scorch].position.x, 1e-3f, "under the charge");
            GameObject effect = Object.FindObjectsOfType(typeof(Transform))
                                    .Cast<Transform>()
                                    .Where(t => t.name == "Explosion(Clone)")
                                    .OrderBy(t => Vector3.Distance(t.position, at))
                                    .First()
                                    .gameObject;
            Assert.AreEqual(at + new Vector3(0, 0.5f, 0), effect.transform.position);
            Assert.IsTrue(effect.particleEmitter.emit);
            Assert.AreEqual("Shot", effect.audio.clip.name, "its clip set");
            EngineHost.StepFrames(1);
            Assert.IsTrue(charge == null, "the charge is gone");
            CombatScene.Seconds(1.2f);
            Assert.AreEqual(90f, soldier.health.Current, "its fuse does nothing after the strike");
            CombatScene.Seconds(0.9f);
            Assert.IsTrue(effect == null, "the effect is removed after its 2 s, the charge long gone");
        }

        [Test]
        public void APlacedBlastShowsItsSecondEffectOnlyOffLowEndDevices()
        {
            if (!EngineHost.hasBundle) return;
            foreach (bool lowEnd in new[] { false, true })
            {
                EngineHost.SetDeviceMachine(lowEnd ? "iPhone1,1" : "iPhone4,1");
                BattleCamera follow = Camera.main.GetComponent<BattleCamera>();
                GameObject focus = new GameObject("Focus");
                follow.focus = focus.transform;  // a camera without a focus does not shake
                int shakes = follow.GetComponents(typeof(Tween)).Length;
                CombatScene.Make(CombatScene.Prefabs.blast, Post);
                EngineHost.StepFrames(1);
                GameObject a = GameObject.Find("Blast A(Clone)"), b = GameObject.Find("Blast B(Clone)");
                Assert.IsNotNull(a, "effect A");
                Assert.AreEqual(Post + new Vector3(0, 8, 0), a.transform.position);
                Assert.IsTrue(a.particleEmitter.emit);
                Assert.AreEqual(!lowEnd, b != null, "effect B, low-end " + lowEnd);
                Assert.AreEqual(shakes + 1, follow.GetComponents(typeof(Tween)).Length, "the camera shakes");
                Object.Destroy(focus);
                CombatScene.Seconds(2.05f);
                Assert.IsFalse(a.particleEmitter.emit, "A's emission off after 2 s");
                Object.Destroy(a);
                if (b != null) Object.Destroy(b);
                EngineHost.StepFrames(1);
            }
        }

        static NewcomerArrival Arrival(Vector3 at, bool withPrefab)
        {
            GameObject o = new GameObject("Newcomers");
            o.transform.position = at;
            SphereCollider sphere = o.AddComponent<SphereCollider>();
            sphere.radius = 5;
            sphere.isTrigger = true;
            NewcomerArrival arrival = o.AddComponent<NewcomerArrival>();
            if (withPrefab) arrival.newcomerPrefab = CombatScene.Prefabs.recruit;
            arrival.arrivalEffectPrefab = CombatScene.Prefabs.arrivalEffect;
            arrival.signal = CombatScene.Make(CombatScene.Prefabs.signal, at);
            CombatScene.Track(o);
            return arrival;
        }

        [Test]
        public void ASoldierAlreadyInsideMakesTheNewcomerArriveAndJoinAtHalfHealthWhenTriggered()
        {
            if (!EngineHost.hasBundle) return;
            NewcomerArrival arrival = Arrival(Post, true);
            CombatScene.Soldier(Post + new Vector3(2, 0, 0));
            MachineGunTurret gun = CombatScene.Make(CombatScene.Prefabs.gunnerPost, Post + new Vector3(30, 0, 0))
                                       .GetComponentInChildren<MachineGunTurret>();
            gun.gameObject.tag = GameLiterals.FirstWeaponTag;
            CombatScene.Seconds(0.6f);
            arrival.triggered = true;
            arrival.Reset();
            Transform newcomer = arrival.newcomer;
            CombatScene.Track(newcomer);
            Assert.AreEqual(GameLiterals.DestroyedTag, newcomer.tag, "nothing targets it yet");
            Assert.IsTrue(arrival.armed && arrival.signal.particleEmitter.emit);
            EngineHost.StepFrames(1);
            arrival.Begin();
            Assert.IsTrue(arrival.active && arrival.fired, "a soldier stands inside the radius");
            arrival.Begin();
            CombatScene.Seconds(0.45f);
            Assert.IsTrue(arrival.active, "not before 0.5 s");
            CombatScene.Seconds(0.1f);
            Assert.IsFalse(arrival.active || arrival.signal.particleEmitter.emit, "arrived: stopped");
            float[] cheer = EngineHost.AnimationStateOf(newcomer.animation, GameLiterals.FirstCheerAnimation, null);
            Assert.AreEqual(10000f, cheer[0], "layer");
            Assert.AreEqual((float)(int)WrapMode.Once, cheer[1], "play once");
            Assert.IsNotNull(GameObject.Find("Arrival Effect(Clone)"));
            CombatScene.Seconds(1.55f);
            Assert.AreEqual(GameLiterals.SquadTag, newcomer.tag, "joined after the cheer's 1.5 s");
            Assert.AreEqual(5f, newcomer.GetComponent<UnitHealth>().Current,
                            "half health when it replaces a lost soldier");
            Assert.AreEqual(newcomer, Camera.main.GetComponent<BattleCamera>().focus);
            Assert.Contains(newcomer.gameObject, gun.targets, "the ready turret was told");
        }

        [Test]
        public void TheNewcomersOwnColliderDoesNotStartItAndOneThatCannotArriveTellsTheFlowAndWarns()
        {
            if (!EngineHost.hasBundle) return;
            NewcomerArrival arrival = Arrival(Post + new Vector3(0, 0, 30), true);
            EngineHost.StepFrames(1);
            arrival.Reset();
            CombatScene.Track(arrival.newcomer);
            arrival.newcomer.gameObject.AddComponent<Rigidbody>().isKinematic = true;
            arrival.Begin();
            EngineHost.StepFrames(3);
            Assert.IsFalse(arrival.fired, "its own collider inside the trigger");

            NewcomerArrival empty = Arrival(Post + new Vector3(0, 0, 60), false);
            EngineHost.StepFrames(1);
            empty.Reset();
            EngineHost.ClearLog();
            empty.Arrive();
            Assert.IsTrue(EngineHost.ReadLog().Contains("the newcomer cannot arrive"),
                          "a warning instead of a silent stall");
        }

        [Test]
        public void OneSoldierNearSeveralFlameParticlesIsHurtOncePerParticle()
        {
            if (!EngineHost.hasBundle) return;
            // At the origin, so the particles' positions are the same in the system's space and the world's.
            Transform flame = CombatScene.Make(CombatScene.Prefabs.flame, new Vector3(0, 0, 0));
            EnemyHeavyUnit heavy =
                CombatScene.Unit<EnemyHeavyUnit>(GameLiterals.EnemySoldierTag, Post + new Vector3(0, 0, 60), 100);
            SquadSoldier soldier = CombatScene.Soldier(new Vector3(1, 0, 0));
            SquadSoldier away = CombatScene.Soldier(new Vector3(10, 0, 0));
            EngineHost.StepFrames(1);
            ParticleSystem system = flame.particleSystem;
            system.Play();
            CombatScene.Seconds(0.2f);
            system.Pause();
            int count = system.particleCount;
            Assert.That(count, Is.GreaterThanOrEqualTo(3));
            ParticleProximityTrigger trigger = flame.GetComponent<ParticleProximityTrigger>();
            trigger.SetOwner(heavy);
            trigger.timer = -1;
            EngineHost.StepFrames(1);
            Assert.AreEqual(100f - count * heavy.meleeDamage, soldier.health.Current, 1e-3f,
                            count + " particles, one hit each");
            Assert.AreEqual(100f, away.health.Current);
            EngineHost.StepFrames(10);
            Assert.AreEqual(100f - count * heavy.meleeDamage, soldier.health.Current, 1e-3f, "not again before 0.8 s");
        }

        static CreatureRoamer Roamer(Vector3 at)
        {
            Transform t = CombatScene.Make(CombatScene.Prefabs.roamer, at);
            t.gameObject.tag = GameLiterals.CreatureTag;
            return t.GetComponent<CreatureRoamer>();
        }

        static Path Straight(params Vector3[] points)
        {
            Path p = new Path();
            p.points = points;
            return p;
        }

        [Test]
        public void TheRoamerAttacksAtItsDistanceAndItsBlastHurtsOnlyTheSquad()
        {
            if (!EngineHost.hasBundle) return;
            Vector3 at = Post + new Vector3(40, 0, 0);
            SquadSoldier soldier = CombatScene.Soldier(at + new Vector3(0, 0, 6.01f));
            EnemyUnit enemy = CombatScene.Enemy(at + new Vector3(-1.5f, 0, 0));
            CreatureRoamer roamer = Roamer(at);
            EngineHost.StepFrames(1);
            Assert.AreEqual(CreatureRoamer.FollowState, roamer.roamState);
            Assert.AreEqual(soldier.gameObject, roamer.target);
            roamer.OnPathComplete(Straight(at + new Vector3(30, 0, 0), at + new Vector3(60, 0, 0)));
            roamer.FollowPath();
            Assert.AreEqual(CreatureRoamer.FollowState, roamer.roamState, "6.01 away: it walks on");
            roamer.transform.position = at;
            soldier.transform.position = at + new Vector3(0, 0, 6.0f);
            roamer.FollowPath();
            Assert.AreEqual(CreatureRoamer.AttackState, roamer.roamState, "6.0: it attacks");
            roamer.roams = true;
            soldier.transform.position = at + new Vector3(0, 0, 3.5f);
            EngineHost.StepFrames(1);
            Assert.IsFalse(roamer.roams, "stopped");
            GameObject body = roamer.gameObject;
            EngineHost.StepFrames(1);
            Assert.IsTrue(body == null, "blown up on the next frame");
            Assert.AreEqual(90f, soldier.health.Current, "the full 10 within 4");
            Assert.AreEqual(100f, enemy.health.Current, "kind 13 spares the enemies");
            Assert.IsNotNull(GameObject.Find("Roamer Blast(Clone)"));
            CombatScene.Seconds(2.6f);
            Assert.IsNull(GameObject.Find("Roamer Blast(Clone)"), "its effect goes after duration + lifetime + 1 s");
        }

        [Test]
        public void TheRoamerWalksByTheFrameTimeAndDropsOnePickupWhenKilledTwice()
        {
            if (!EngineHost.hasBundle) return;
            Vector3 at = Post + new Vector3(0, 0, -40);
            CombatScene.Soldier(at + new Vector3(100, 0, 0));
            CreatureRoamer roamer = Roamer(at);
            EngineHost.StepFrames(1);
            roamer.OnPathComplete(Straight(at + new Vector3(50, 0, 0), at + new Vector3(90, 0, 0)));
            roamer.repathTimer = 100;
            roamer.roams = true;
            float x = roamer.transform.position.x;
            CombatScene.Seconds(1f);
            Assert.AreEqual(7.5f, roamer.transform.position.x - x, 0.3f, "7.5 units a second at 30 frames a second");

            CombatScene.Area.Apply(roamer.transform, null, 4, 10, 4, 0, 0, false, 0);
            CombatScene.Area.Apply(roamer.transform, null, 4, 10, 4, 0, 0, false, 0);
            Assert.IsTrue(roamer.dead && roamer.dropped);
            Assert.AreEqual(1,
                            Object.FindObjectsOfType(typeof(HealthPickup))
                                .Cast<HealthPickup>()
                                .Count(p => p.name == "Health Pack(Clone)"),
                            "one pickup for two lethal blasts");
        }

        [Test]
        public void TheArrivalSoundFallsToHalfAtHalfItsRangeAndIsSilentBeyondIt()
        {
            if (!EngineHost.hasBundle) return;
            Vector3 at = Post + new Vector3(-40, 0, 0);
            CombatScene.Soldier(at + new Vector3(0, 0, 37.5f));
            foreach (var row in new[] { new { x = 0f, volume = 0.5f }, new { x = 100f, volume = 0f } })
            {
                Transform roar = CombatScene.Make(CombatScene.Prefabs.roar, at);
                CreatureRoamer roamer = Roamer(at + new Vector3(row.x, 0, 0));
                roamer.arrivalSound = roar;
                EngineHost.StepFrames(1);
                Assert.AreEqual(row.volume, roar.audio.volume, 1e-4f, "at " + row.x);
                Object.Destroy(roamer.gameObject);
            }
            CombatScene.Seconds(10.1f);
            Assert.IsNull(GameObject.Find("Roar(Clone)"), "the sound's object goes after its clip");
        }
    }
}
