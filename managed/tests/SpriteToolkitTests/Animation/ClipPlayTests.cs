// The clip kind on the bundle's real Animation component (clip-scene.txt: "Slide" moves its
// object one unit along x in 0.5 s): Play or Blend, the end when the clip stops, pausing that
// does not hold it, and a subject destroyed meanwhile.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace SpriteAnimationTests
{
    [TestFixture]
    public class ClipPlayTests
    {
        const string kClip = "Slide";
        GameObject clipped;

        [TestFixtureSetUp]
        public void Open()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("needs the clip scene's bundle");
            Scenes.RunLoop();
            clipped = GameObject.Find("Clipped");
            Assert.IsNotNull(clipped.animation);
        }

        [TearDown]
        public void Reset()
        {
            if (clipped == null) return;
            clipped.animation.Stop();
            Scenes.Clear();
        }

        [Test]
        public void WeightAndDurationZeroPlayTheClipAndItEndsWhenTheClipStops()
        {
            AnimationLog log = new AnimationLog();
            AnimationClipPlay a = AnimationClipPlay.Do(clipped, kClip, 0, 0, 0, log.started, log.ended);
            Assert.AreEqual("start", log.ToString());
            a.paused = true;
            EngineHost.StepFrames(1);
            Assert.IsTrue(clipped.animation.IsPlaying(kClip), "played in the first step, paused or not");
            int frames = 0;
            while (clipped.animation.IsPlaying(kClip) && frames < 60)
            {
                Assert.AreEqual("start", log.ToString());
                EngineHost.StepFrames(1);
                ++frames;
            }
            Assert.Less(frames, 60);
            Assert.AreEqual(1f, clipped.transform.localPosition.x, 1e-3f, "the clip ran to its end");
            // The clip stopped in the last frame's animation step, after the scheduler's pass.
            EngineHost.StepFrames(1);
            Assert.AreEqual("start end", log.ToString());
            Assert.AreEqual(0, AnimationScheduler.Instance.RunningCount());
        }

        // Blended in over 0.3 s toward weight 0.5 (a lone clip's blend is normalised, so it moves
        // the object as played): started in the first step, ended when the clip stops.
        [Test]
        public void AWeightOrADurationBlendsTheClipIn()
        {
            AnimationLog log = new AnimationLog();
            AnimationClipPlay.Do(clipped, kClip, 0.5f, 0.3f, 0, null, log.ended);
            Assert.IsFalse(clipped.animation.IsPlaying(kClip));
            EngineHost.StepFrames(1);
            Assert.IsTrue(clipped.animation.IsPlaying(kClip));
            EngineHost.StepFrames(20);
            Assert.IsFalse(clipped.animation.IsPlaying(kClip));
            Assert.AreEqual("end", log.ToString());
        }

        [Test]
        public void NoAnimationRefusesAndAMissingSubjectEndsItOnce()
        {
            GameObject bare = new GameObject("Bare");
            AnimationClipPlay.Do(bare, kClip, 0, 0, 0, null, null);
            Assert.AreEqual(0, AnimationScheduler.Instance.RunningCount(), "refused without an Animation");

            GameObject copy = (GameObject)Object.Instantiate(clipped);
            AnimationLog log = new AnimationLog();
            AnimationClipPlay.Do(copy, kClip, 0, 0, 1, null, log.ended);
            EngineHost.StepFrames(1);
            Object.Destroy(copy);
            EngineHost.StepFrames(3);
            Assert.AreEqual("end", log.ToString(), "ended once, the loop still runs");
            Assert.AreEqual(0, AnimationScheduler.Instance.RunningCount());
            Object.Destroy(bare);
        }
    }
}
