// The tween samples as korva-mkdata places them in tween-scene.txt: they start their tweens
// when the level starts.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class TweenSampleTests
    {
        [Test]
        public void TheSamplesMoveAndRotateTheirObjectsAfterTheirDelays()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("runs on the bundle of tween-scene.txt");
            GameObject mover = GameObject.Find("Move Sample"), turner = GameObject.Find("Rotate Sample");
            Tween move = mover.GetComponent<Tween>(), turn = turner.GetComponent<Tween>();
            // the tables as the samples wrote them, read through normalisation
            Assert.AreEqual(2f, move.args[Tween.Keys.X]);
            Assert.AreEqual(Tween.EasingKind.SineInOut, move.easing);
            Assert.AreEqual(Tween.RepeatMode.Once, move.repeat);
            Assert.AreEqual(0.1f, move.delay);
            Assert.AreEqual(Tween.EasingKind.QuadraticOut, turn.easing);
            Assert.AreEqual(0.4f, turn.delay);
            float started = Time.timeSinceLevelLoad;
            Assert.Less(started, 0.1f, "the test begins before the first delay is over");
            Assert.AreEqual(1f, mover.transform.position.x);
            float moveBegan = -1, turnBegan = -1;
            for (int frame = 0; frame < 60; ++frame)
            {
                EngineHost.StepFrames(1);
                if (moveBegan < 0 && move.isRunning) moveBegan = Time.timeSinceLevelLoad;
                if (turnBegan < 0 && turn.isRunning) turnBegan = Time.timeSinceLevelLoad;
            }
            // begun in the first frame past the delay (frames of 1/30 s)
            Assert.AreEqual(0.1f, moveBegan, 1.5f / 30);
            Assert.AreEqual(0.4f, turnBegan, 1.5f / 30);
            Assert.AreEqual(3f, mover.transform.position.x, 1e-4f);  // moved by 2
            // a rotate-by of 0.25 turns: 90 degrees about x
            Assert.IsTrue(Quaternion.Angle(Quaternion.Euler(90, 0, 0), turner.transform.rotation) < 0.1f,
                          turner.transform.eulerAngles.ToString());
        }
    }
}
