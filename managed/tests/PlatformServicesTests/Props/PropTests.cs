// The destructible and explosive props and the impact effect on the props' level: a crate's hits
// and its break (the bar, the trigger, the sound object, the effect, the collider, the blocker,
// the graph update), broken once by two lethal hits in a frame; a barrel's explosion, once, also
// in a scene whose main camera carries neither the spawner nor the battle camera; the impact's
// sound, effect and stop.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Props
{
    [TestFixture]
    public class PropTests
    {
        [SetUp]
        public void Hold()
        {
            if (EngineHost.hasBundle) PropScene.HoldGraphUpdates();
        }

        [TearDown]
        public void Clear()
        {
            if (EngineHost.hasBundle) PropScene.Clear();
        }

        static Transform[] Bursts()
        {
            return Object.FindObjectsOfType(typeof(Transform))
                .Cast<Transform>()
                .Where(t => t.name == "Burst(Clone)")
                .ToArray();
        }

        static DestructibleProp Crate(Vector3 at, OneShotEventRelay relay)
        {
            Transform crate = PropScene.Make(PropScene.Prefabs.crate, at);
            DestructibleProp prop = crate.GetComponent<DestructibleProp>();
            prop.soundObject = crate.Find("Crate Sound");
            prop.destructionTrigger = relay != null ? relay.gameObject : null;
            EngineHost.StepFrames(1);
            return prop;
        }

        static float FillShare(HealthBar bar)
        {
            return bar.Fill.guiTexture.pixelInset.width / bar.FullWidth;
        }

        [Test]
        public void ACrateFlashesShowsItsBarAndBreaksOnceInSixSteps()
        {
            if (!EngineHost.hasBundle) return;
            GameObject relayObject = new GameObject("Crate Relay");
            PropScene.Track(relayObject);
            OneShotEventRelay relay = relayObject.AddComponent<OneShotEventRelay>();
            DestructibleProp prop = Crate(new Vector3(10, 1, 0), relay);
            Assert.IsNotNull(prop.health, "found at start");
            Assert.IsNotNull(prop.healthBar, "on the fixed-name child");
            Transform sound = prop.soundObject;
            Transform blocker = prop.transform.Find(GameLiterals.PropBlockerChildName);

            prop.TakeDamage(4, null);
            Assert.AreEqual(GameSettings.HitFlashColour, prop.renderer.material.color, "flashed");
            Assert.IsTrue(prop.healthBar.Visible && !prop.healthBar.FinalShown, "shown");
            Assert.AreEqual(0.6f, FillShare(prop.healthBar), 1e-4f);
            EngineHost.StepFrames(10);

            Bounds expected = prop.collider.bounds;
            prop.TakeDamage(10, null);
            prop.TakeDamage(10, null);  // a second lethal hit in the same frame breaks nothing again
            Assert.AreEqual(GameSettings.HitFlashColour, prop.renderer.material.color,
                            "a killing hit above 0 still flashes");
            Assert.IsTrue(prop.healthBar.FinalShown, "the final show");
            Assert.AreEqual(0f, FillShare(prop.healthBar), "a negative fraction, clamped by the bar");
            Assert.IsTrue(relay.done, "the trigger");
            Assert.IsNull(sound.parent, "the sound object detached");
            Assert.AreEqual(prop.transform.position, sound.position);
            Assert.IsTrue(sound.audio.isPlaying);
            Assert.Contains(sound.audio.clip, prop.breakSounds);
            Transform[] bursts = Bursts();
            Assert.AreEqual(1, bursts.Length, "one effect");
            Assert.AreEqual(new Vector3(10, 4, 0), bursts[0].position, "raised by the effect height");
            Assert.IsTrue(bursts[0].particleEmitter.emit);
            Assert.AreEqual(1, EngineHost.SwitchOf(bursts[0].GetComponent<ParticleAnimator>()), "autodestruct");
            Bounds[] updates = PropScene.GraphUpdates();
            Assert.AreEqual(1, updates.Length, "one graph update");
            Assert.AreEqual(expected.center, updates[0].center);
            Assert.AreEqual(expected.size, updates[0].size);

            GameObject crate = prop.gameObject;
            EngineHost.StepFrames(1);
            Assert.IsTrue(crate == null && blocker == null, "the prop and its blocker gone");
            Assert.IsTrue(sound != null, "the sound object plays on");
            PropScene.StepSeconds(2.0f);
            Assert.IsTrue(sound == null, "and goes 2 s later");
        }

        // The first seed whose first draw of two picks the second break sound, so a chosen sound
        // differs from the one the sound object holds.
        static int SeedPickingTheSecondSound()
        {
            for (int seed = 1; seed < 100; ++seed)
            {
                EngineHost.Seed(seed);
                if (GameUtility.RandomIndex(2) == 1) return seed;
            }
            Assert.Fail("no seed of 1 to 99 draws 1");
            return 0;
        }

        // The trigger's spawn and the effect are made inside the break, so what they see when
        // they are made is what the steps before them have done: the trigger sees nothing else
        // done yet; the effect sees the sound chosen (the source starts with none, so a play
        // before the choice would stay silent), detached, moved and playing, and no graph update
        // yet; the update comes last.
        [Test]
        public void ACratesBreakStepsComeInOrder()
        {
            if (!EngineHost.hasBundle) return;
            GameObject relayObject = new GameObject("Ordered Relay");
            PropScene.Track(relayObject);
            OneShotEventRelay relay = relayObject.AddComponent<OneShotEventRelay>();
            EffectAtPosition spawner = relayObject.AddComponent<EffectAtPosition>();
            spawner.prefab = PropScene.Prefabs.flare;
            relay.effectSpawners = new[] { relayObject };
            DestructibleProp prop = Crate(new Vector3(0, 1, -10), relay);
            prop.effectPrefab = PropScene.Prefabs.probedBurst;
            Transform crate = prop.transform, sound = prop.soundObject;
            sound.audio.clip = null;
            sound.position = crate.position + new Vector3(0, 0, 1);

            var seen = new System.Collections.Generic.List<string>();
            BreakStepProbe.woke = made =>
            {
                PropScene.Track(made);
                seen.Add(string.Format("{0}: fired {1}, sound {2} at {3} {4}, {5}, updates {6}", made.name, relay.done,
                                       sound.parent == crate ? "attached" : "detached",
                                       sound.position == crate.position ? "the crate" : "its place",
                                       sound.audio.clip != null ? sound.audio.clip.name : "none",
                                       sound.audio.isPlaying ? "playing" : "silent", PropScene.GraphUpdates().Length));
            };
            try
            {
                Assert.AreEqual("Snap", prop.breakSounds[1].name);
                EngineHost.Seed(SeedPickingTheSecondSound());
                prop.TakeDamage(20, null);
            }
            finally
            {
                BreakStepProbe.woke = null;
            }
            CollectionAssert.AreEqual(new[]
            {
                "Flare(Clone): fired True, sound attached at its place none, silent, updates 0",
                "Probed Burst(Clone): fired True, sound detached at the crate Snap, playing, updates 0",
            }, seen);
            Assert.AreEqual(1, PropScene.GraphUpdates().Length, "the graph update after the effect");
        }

        [Test]
        public void AnUnequippedCrateSkipsWhatItLacks()
        {
            if (!EngineHost.hasBundle) return;
            DestructibleProp prop = Crate(new Vector3(-10, 1, 0), null);
            prop.breakSounds = new AudioClip[0];
            prop.effectPrefab = null;
            prop.soundObject = null;
            Object.Destroy(prop.healthBar.gameObject);
            prop.healthBar = null;
            prop.TakeDamage(20, null);
            Assert.AreEqual(0, Bursts().Length);
            Assert.AreEqual(1, PropScene.GraphUpdates().Length);
            GameObject crate = prop.gameObject;
            EngineHost.StepFrames(1);
            Assert.IsTrue(crate == null);

            Transform bare = PropScene.Make(PropScene.Prefabs.crate, new Vector3(-15, 1, 0));
            Object.DestroyImmediate(bare.GetComponent<UnitHealth>());
            EngineHost.StepFrames(1);
            bare.GetComponent<DestructibleProp>().TakeDamage(20, null);
            EngineHost.StepFrames(1);
            Assert.IsTrue(bare != null, "without health a prop ignores damage");
        }

        static DestroyedObjectRecorder Wall(Vector3 at)
        {
            DestroyedObjectRecorder wall =
                PropScene.Make(PropScene.Prefabs.wall, at).GetComponent<DestroyedObjectRecorder>();
            wall.objectId = -1;
            EngineHost.StepFrames(1);
            wall.health.Current = 100;
            return wall;
        }

        static ExplosiveProp Barrel(Vector3 at)
        {
            ExplosiveProp prop = PropScene.Make(PropScene.Prefabs.barrel, at).GetComponent<ExplosiveProp>();
            EngineHost.StepFrames(1);
            return prop;
        }

        [Test]
        public void ABarrelExplodesOnceWithEveryStep()
        {
            if (!EngineHost.hasBundle) return;
            SurfaceMarkSpawner marks = Camera.main.GetComponent<SurfaceMarkSpawner>();
            BattleCamera camera = Camera.main.GetComponent<BattleCamera>();
            ExplosiveProp prop = Barrel(new Vector3(0, 1, 20));
            camera.focus = prop.transform;  // a camera without a focus does not shake
            int scorch = marks.firstPool.next, shakes = camera.GetComponents(typeof(Tween)).Length;
            // Two recorded walls in the blast's way: one inside the full-damage radius, one past the
            // falloff's end (4 + 4) by its bounds.
            DestroyedObjectRecorder near = Wall(new Vector3(3, 1, 20));
            DestroyedObjectRecorder far = Wall(new Vector3(0, 1, 30));
            Transform fuse = prop.transform.GetChild(0);
            prop.TakeDamage(6, null);
            Assert.IsFalse(prop.exploded);
            prop.TakeDamage(6, null);
            prop.TakeDamage(6, null);
            Assert.IsTrue(prop.exploded);
            Assert.AreEqual((scorch + 1) % marks.firstMarkCount, marks.firstPool.next, "one scorch mark");
            Transform mark = marks.firstPool.items[scorch];
            Assert.AreEqual(new Vector3(0, 0.25f, 20), mark.position, "under the barrel");
            Assert.AreEqual(shakes + 1, camera.GetComponents(typeof(Tween)).Length, "one shake");
            Assert.AreEqual(new[] { 90f, 100f }, new[] { near.health.Current, far.health.Current },
                            "one blast of 10 to 4 + 4");
            Assert.IsTrue(prop.audio.isPlaying && prop.audio.clip.name == "Boom", "its sound");
            Transform[] bursts = Bursts();
            Assert.AreEqual(1, bursts.Length, "one effect");
            Assert.AreEqual(new Vector3(0, 1, 20), bursts[0].position);
            Assert.IsFalse(prop.renderer.enabled, "hidden");
            GameObject barrel = prop.gameObject;
            EngineHost.StepFrames(1);
            Assert.IsNull(barrel.collider, "its collider gone");
            Assert.IsTrue(fuse == null, "its first child gone");
            PropScene.StepSeconds(1.9f);
            Assert.IsTrue(barrel != null, "until the sound has played");
            PropScene.StepSeconds(0.2f);
            Assert.IsTrue(barrel == null, "gone 2 s after");
        }

        [Test]
        public void WithoutTheCamerasHelpersABarrelStillBlastsAndGoes()
        {
            if (!EngineHost.hasBundle) return;
            GameObject main = Camera.main.gameObject;
            DestroyedObjectRecorder wall = Wall(new Vector3(15, 1, 20));
            EngineHost.ClearLog();
            main.tag = "Untagged";
            ExplosiveProp first, second;
            try
            {
                first = Barrel(new Vector3(10, 1, 20));
                second = Barrel(new Vector3(20, 1, 20));
                first.TakeDamage(20, null);
                second.TakeDamage(20, null);
            }
            finally
            {
                main.tag = "MainCamera";
            }
            Assert.AreEqual(80f, wall.health.Current, "the area damage still applied, twice");
            GameObject a = first.gameObject, b = second.gameObject;
            PropScene.StepSeconds(2.1f);
            Assert.IsTrue(a == null && b == null, "both removed");
            string[] log = EngineHost.ReadLog().Split('\n');
            Assert.That(log.Count(l => l.Contains("carries no SurfaceMarkSpawner")), Is.LessThanOrEqualTo(1));
            Assert.That(log.Count(l => l.Contains("carries no BattleCamera")), Is.LessThanOrEqualTo(1));
        }

        [Test]
        public void AnImpactSoundsAtTheCameraBurstsAboveAndStopsEmittingAfterTwoSeconds()
        {
            if (!EngineHost.hasBundle) return;
            PropScene.Make(PropScene.Prefabs.impact, new Vector3(5, 0, 5));
            EngineHost.StepFrames(1);
            AudioSource[] oneShots = Object.FindObjectsOfType(typeof(AudioSource)).Cast<AudioSource>()
                                           .Where(s => s.name == "One shot audio").ToArray();
            Assert.AreEqual(1, oneShots.Length, "played once");
            Assert.AreEqual(Camera.main.transform.position, oneShots[0].transform.position);
            Assert.IsTrue(oneShots[0].isPlaying);
            Transform burst = Bursts().Single();
            Assert.AreEqual(new Vector3(5, 3, 5), burst.position);
            Assert.IsTrue(burst.particleEmitter.emit);
            Assert.AreEqual(1, EngineHost.SwitchOf(burst.GetComponent<ParticleAnimator>()), "autodestruct");
            PropScene.StepSeconds(1.9f);
            Assert.IsTrue(burst.particleEmitter.emit);
            PropScene.StepSeconds(0.2f);
            Assert.IsFalse(burst.particleEmitter.emit, "stopped");

            // A copy gone before the stop is left alone.
            PropScene.Make(PropScene.Prefabs.impact, new Vector3(-5, 0, 5));
            EngineHost.StepFrames(1);
            Object.Destroy(Bursts().Single(t => t.position.x < 0).gameObject);
            EngineHost.ClearLog();
            PropScene.StepSeconds(2.1f);
            StringAssert.DoesNotContain("Exception", EngineHost.ReadLog());
        }
    }
}
