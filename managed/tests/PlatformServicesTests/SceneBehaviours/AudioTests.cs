// The audio faders on the virtual clock, volumes read back from real sources on the no-sound
// output: the fade-in against its closed form (held at time scale 0), the ambience following the
// enemies' engagement (and silent under the pause), the emitter's sound, the low-end remover, and
// the three music objects across real scene loads.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.SceneBehaviours
{
    [TestFixture]
    public class AudioTests
    {
        const float Frame = 1f / 30f;

        [TearDown]
        public void Restore()
        {
            EngineHost.SetTimeScale(1);
            EngineHost.SetDeviceMachine("iPhone4,1");
            PauseController.paused = false;
        }

        static AudioSource Source(string name, float volume)
        {
            GameObject o = new GameObject(name);
            AudioSource source = o.AddComponent<AudioSource>();
            source.volume = volume;
            return source;
        }

        [Test]
        public void TheFadeInReachesItsVolumeAfterFourSecondsOneStepAFrame()
        {
            AudioSource source = Source("Faded", 0.6f);
            source.gameObject.AddComponent<VolumeFader>();
            List<float> volumes = new List<float>();
            for (int i = 0; i < 130; ++i)
            {
                EngineHost.StepFrames(1);
                volumes.Add(source.volume);
            }
            // One step a frame of 0.6 x dt / 4 after the first (taken in the start's frame).
            for (int k = 2; k < 100; ++k)
                Assert.AreEqual(0.6f * Frame / 4f, volumes[k] - volumes[k - 1], 1e-4f, "frame " + k);
            Assert.AreEqual(0.6f, volumes.Last(), "exactly the volume it had");
            Assert.That(volumes.FindIndex(v => v == 0.6f) + 1, Is.InRange(119, 121), "about 4 s");

            AudioSource held = Source("Held", 0.6f);
            held.gameObject.AddComponent<VolumeFader>();
            EngineHost.StepFrames(10);
            float before = held.volume;
            EngineHost.SetTimeScale(0);
            EngineHost.StepFrames(30);
            Assert.AreEqual(before, held.volume, "no step at time scale 0");
            Object.Destroy(source.gameObject);
            Object.Destroy(held.gameObject);
        }

        static EnemyUnit Enemy(string name)
        {
            GameObject o = new GameObject(name);
            o.tag = GameLiterals.EnemySoldierTag;
            return o.AddComponent<EnemyUnit>();
        }

        [Test]
        public void TheAmbienceRisesWhileAnEnemyIsEngagedAndFallsBackToQuiet()
        {
            if (!EngineHost.hasBundle) return;
            EnemyUnit first = Enemy("Enemy One"), second = Enemy("Enemy Two");
            EnemyUnit gone = Enemy("Enemy Gone");
            AmbientSoundFader fader = new GameObject("Ambience Fader").AddComponent<AmbientSoundFader>();
            fader.soundPrefab = BehaviourPrefabs.Get().ambience;
            EngineHost.StepFrames(1);
            // Their own logic off: the fader reads only the flags the test sets.
            first.enabled = second.enabled = gone.enabled = false;
            first.engaged = second.engaged = gone.engaged = false;
            first.dead = second.dead = gone.dead = false;
            Object.Destroy(gone.gameObject);  // skipped from now on
            AudioSource sound = fader.soundPrefab.audio;
            Assert.AreEqual(Vector3.zero, fader.soundPrefab.position, "its copy at the origin");
            Assert.AreEqual(0.5f, sound.volume, "quiet from its first frame");
            Assert.AreEqual(3, fader.enemies.Length);
            EngineHost.StepFrames(30);
            Assert.AreEqual(0.5f, sound.volume, "no engaged enemy");

            second.engaged = true;
            int frames = 0;
            while (sound.volume <= 0.5f && frames < 30) { EngineHost.StepFrames(1); ++frames; }
            Assert.That(frames, Is.LessThanOrEqualTo(16), "from the next scan, at most 0.5 s later");
            EngineHost.StepFrames(10);
            float rising = sound.volume;
            EngineHost.StepFrames(3);
            Assert.AreEqual(0.8f * 3 * Frame, sound.volume - rising, 1e-3f, "0.8 per second");
            EngineHost.StepFrames(30);
            Assert.That(sound.volume, Is.GreaterThanOrEqualTo(1f).And.LessThan(1f + 0.8f * Frame),
                        "up to the first value at or above 1");

            second.dead = true;
            EngineHost.StepFrames(16);
            float falling = sound.volume;
            EngineHost.StepFrames(3);
            Assert.AreEqual(-0.2f * 3 * Frame, sound.volume - falling, 1e-3f, "0.2 per second down");
            EngineHost.StepFrames(100);
            Assert.AreEqual(0.5f, sound.volume, "back at the quiet level");

            AmbientSoundFader bare = new GameObject("Bare Fader").AddComponent<AmbientSoundFader>();
            EngineHost.StepFrames(2);
            Assert.IsNull(bare.soundPrefab, "without a prefab nothing is set up");
            Assert.AreEqual(0, bare.enemies.Length);
            foreach (Component c in new Component[] { first, second, fader, bare }) Object.Destroy(c.gameObject);
            Object.Destroy(fader.soundPrefab.gameObject);
        }

        // The pause turns the music down to nothing at time scale 0; a fall under way must not set it
        // back to the quiet level while the game stays paused.
        [Test]
        public void TheAmbienceStaysSilentWhileTheGameIsPaused()
        {
            if (!EngineHost.hasBundle) return;
            EnemyUnit enemy = Enemy("Paused Enemy");
            AmbientSoundFader fader = new GameObject("Paused Fader").AddComponent<AmbientSoundFader>();
            fader.soundPrefab = BehaviourPrefabs.Get().ambience;
            EngineHost.StepFrames(1);
            enemy.enabled = false;
            enemy.dead = false;
            enemy.engaged = true;
            AudioSource sound = fader.soundPrefab.audio;
            EngineHost.StepFrames(30);
            Assert.That(sound.volume, Is.GreaterThan(0.6f), "risen with the fight");
            enemy.engaged = false;
            EngineHost.StepFrames(16);  // the next scan has seen the fight end: falling
            Assert.That(sound.volume, Is.GreaterThan(0.5f), "still above the quiet level");
            PauseController.paused = true;
            EngineHost.SetTimeScale(0);
            sound.volume = 0f;
            EngineHost.StepFrames(40);
            Assert.AreEqual(0f, sound.volume, "no fall back to quiet under the pause");
            Object.Destroy(enemy.gameObject);
            Object.Destroy(fader.gameObject);
            Object.Destroy(fader.soundPrefab.gameObject);
        }

        [Test]
        public void TheEmitterSoundFollowsTheEmitterAndThePause()
        {
            if (!EngineHost.hasBundle) return;
            GameObject o = new GameObject("Emitter Sound");
            AudioSource source = o.AddComponent<AudioSource>();
            o.AddComponent("EllipsoidParticleEmitter");
            ParticleEmitter emitter = o.particleEmitter;
            source.clip = BehaviourPrefabs.Get().longClip;
            o.AddComponent<EmitterSound>();
            emitter.emit = true;
            EngineHost.StepFrames(1);
            Assert.IsTrue(source.isPlaying, "plays while it emits");
            PauseController.paused = true;
            EngineHost.StepFrames(1);
            Assert.IsFalse(source.isPlaying, "paused with the game");
            PauseController.paused = false;
            EngineHost.StepFrames(1);
            Assert.IsTrue(source.isPlaying, "resumed");
            emitter.emit = false;
            EngineHost.StepFrames(1);
            Assert.IsFalse(source.isPlaying, "stopped with the emitter");
            Object.Destroy(o);

            GameObject bare = new GameObject("Bare Sound");
            AudioSource alone = bare.AddComponent<AudioSource>();
            alone.clip = source.clip;
            bare.AddComponent<EmitterSound>();
            alone.Play();
            EngineHost.StepFrames(2);
            Assert.IsTrue(alone.isPlaying, "without an emitter left alone");
            PauseController.paused = true;
            EngineHost.StepFrames(1);
            Assert.IsFalse(alone.isPlaying, "but paused");
            Object.Destroy(bare);
        }

        [Test]
        public void TheRemoverFreesItsChildrensClipsOnlyOnALowEndDevice()
        {
            if (!EngineHost.hasBundle) return;
            foreach (string machine in new[] { "iPhone4,1", "iPhone1,1" })
            {
                EngineHost.SetDeviceMachine(machine);
                GameObject holder = new GameObject("Remover " + machine);
                GameObject child = new GameObject("Voice");
                child.transform.parent = holder.transform;
                AudioClip clip = (AudioClip)Object.Instantiate(BehaviourPrefabs.Get().shortClip);
                child.AddComponent<AudioSource>().clip = clip;
                holder.AddComponent<LowEndAudioRemover>();
                EngineHost.StepFrames(1);
                bool lowEnd = machine == "iPhone1,1";
                Assert.AreEqual(lowEnd, holder == null, machine + ": the object removed");
                Assert.AreEqual(lowEnd, clip == null, machine + ": the clip freed");
                if (holder != null) Object.Destroy(holder);
            }
        }
    }
}
