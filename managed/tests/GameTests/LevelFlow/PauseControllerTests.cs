// Pause and resume on the bundle's real sounds and Bullet bodies: what is paused and frozen,
// what is left alone, what resume restores, and that no fixed step or timed wait runs meanwhile.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.LevelFlow
{
    [TestFixture]
    public class PauseControllerTests
    {
        AudioSource music, playing, stopped, disabled;
        Rigidbody moving, kinematic;
        CameraZoomControl zoom;

        [SetUp]
        public void FindTheScene()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the sounds and bodies are the bundle's");
            PauseController.Resume();
            music = GameObject.Find("Music").audio;
            playing = GameObject.Find("Sfx Playing").audio;
            stopped = GameObject.Find("Sfx Stopped").audio;
            disabled = GameObject.Find("Sfx Disabled").audio;
            moving = GameObject.Find("Moving Box").rigidbody;
            kinematic = GameObject.Find("Kinematic Box").rigidbody;
            zoom = Camera.main.GetComponent<CameraZoomControl>();
            disabled.enabled = false;
            moving.WakeUp();
            moving.velocity = new Vector3(1, 2, 3);
            kinematic.WakeUp();
            EngineHost.StepFrames(1);
        }

        [TearDown]
        public void Unpause()
        {
            PauseController.Resume();
            if (moving != null) moving.velocity = Vector3.zero;
        }

        [Test]
        public void PauseFreezesTimeSoundsBodiesMusicAndTheZoom()
        {
            Assert.IsTrue(playing.isPlaying && music.isPlaying);
            Assert.IsFalse(stopped.isPlaying);
            Assert.IsFalse(moving.IsSleeping());
            PauseController.Pause();
            PauseController.Pause();
            Assert.IsTrue(PauseController.IsPaused());
            Assert.AreEqual(0f, Time.timeScale);
            Assert.AreEqual(0.02f, Time.fixedDeltaTime, 1e-7f, "kept: no burst of smallest steps");
            Assert.IsFalse(playing.isPlaying);
            Assert.IsTrue(music.isPlaying, "music is not paused");
            Assert.AreEqual(0f, music.volume);
            Assert.AreEqual(0.6f, PauseController.savedMusicVolume, 1e-6f);
            Assert.IsTrue(moving.IsSleeping());
            Assert.IsFalse(zoom.enabled);

            PauseController.Resume();
            PauseController.Resume();
            Assert.IsFalse(PauseController.IsPaused());
            Assert.AreEqual(1f, Time.timeScale);
            Assert.AreEqual(0.02f, Time.fixedDeltaTime, 1e-7f);
            Assert.IsTrue(playing.isPlaying);
            Assert.IsFalse(stopped.isPlaying, "a stopped sound stays stopped");
            Assert.IsFalse(disabled.isPlaying && disabled.enabled, "a disabled sound stays off");
            Assert.AreEqual(0.6f, music.volume, 1e-6f);
            Assert.IsFalse(moving.IsSleeping());
            Assert.AreEqual(new Vector3(1, 2, 3), moving.velocity);
            Assert.AreEqual(Vector3.zero, kinematic.velocity, "a kinematic body gets no velocity");
            Assert.IsTrue(zoom.enabled);
        }

        [Test]
        public void NothingTimedRunsWhilePaused()
        {
            FixedStepCounter counter = new GameObject("Counter").AddComponent<FixedStepCounter>();
            EngineHost.StepFrames(2);
            Assert.Greater(counter.steps, 0);
            PauseController.Pause();
            counter.StartCoroutine(counter.WaitAWhile());
            int steps = counter.steps;
            EngineHost.StepFrames(1);
            Assert.AreEqual(steps, counter.steps, "none in the frame of the pause either");
            Vector3 position = moving.transform.position;
            EngineHost.StepFrames(120);
            Assert.AreEqual(steps, counter.steps, "no fixed step in four seconds of paused frames");
            Assert.IsFalse(counter.waited, "no wait on the game clock ends");
            Assert.AreEqual(position, moving.transform.position);
            PauseController.Resume();
            EngineHost.StepFrames(10);
            Assert.Greater(counter.steps, steps);
            Assert.IsTrue(counter.waited);
            Object.Destroy(counter.gameObject);
        }

        [Test]
        public void TheFirstMusicVolumeIsKeptAndDestroyedThingsAreSkipped()
        {
            PauseController.Pause();
            PauseController.Resume();
            music.volume = 0.25f;
            GameObject extra = new GameObject("Extra Body");
            extra.AddComponent<BoxCollider>();
            Rigidbody body = extra.AddComponent<Rigidbody>();
            body.useGravity = false;
            body.velocity = new Vector3(0, 1, 0);
            EngineHost.StepFrames(1);
            PauseController.Pause();
            Assert.AreEqual(0f, music.volume);
            Object.Destroy(extra);
            EngineHost.StepFrames(1);
            Assert.DoesNotThrow(PauseController.Resume);
            Assert.AreEqual(0.6f, music.volume, 1e-6f, "the volume of the very first pause");
            music.volume = 0.6f;
        }
    }
}
