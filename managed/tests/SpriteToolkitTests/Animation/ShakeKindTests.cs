// The shake kinds on real transforms, stepped by hand where the progress matters: punches at
// rest at both ends, a second punch ending the first, jitter at rest at the end of a run, random
// strengths picked once, oscillation decay; and the notifications every transform kind
// broadcasts to its object and the children.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;
using MODE = EZAnimation.VALUE_MODE;

namespace SpriteAnimationTests
{
    // Counts the transform kinds' notifications.
    public class NotificationCounter : MonoBehaviour
    {
        public int positions, rotations, scales;

        void OnAnimatedPosition()
        {
            ++positions;
        }

        void OnAnimatedRotation()
        {
            ++rotations;
        }

        void OnAnimatedScale()
        {
            ++scales;
        }
    }

    [TestFixture]
    public class ShakeKindTests : SubjectFixture
    {
        static readonly Vector3 kOrigin = new Vector3(1, 2, 3);

        public ShakeKindTests() : base("Shaken") {}

        [SetUp]
        public void Reset()
        {
            Scenes.Clear();
            subject.transform.localPosition = kOrigin;
            subject.transform.localRotation = Quaternion.identity;
            subject.transform.localScale = Vector3.one;
        }

        Vector3 Position
        {
            get { return subject.transform.localPosition; }
        }

        [Test]
        public void PunchesRestAtBothEndsAndASecondPunchEndsTheFirst()
        {
            AnimationLog log = new AnimationLog();
            PositionPunch punch = PositionPunch.Do(subject, new Vector3(0, 2, 0), 1, 0, null, log.ended);
            punch.Step(0);
            Assert.AreEqual(kOrigin, Position, "progress 0");
            punch.Step(0.1f);
            Assert.AreEqual(kOrigin.y + EZAnimation.Punch(2, 0.1f), Position.y, 1e-6f);
            Assert.AreNotEqual(kOrigin.y, Position.y);
            Assert.AreEqual(kOrigin.x, Position.x);

            PositionPunch.Do(subject, new Vector3(0, 2, 0), 1, 0, null, null);
            Assert.AreEqual("end", log.ToString(), "the first punch ended");
            Assert.AreEqual(kOrigin, Position, "at its origin");
            Assert.AreEqual(1, AnimationScheduler.Instance.RunningCount());
            Scenes.Clear();

            // Ping-pong for ever: the reflection at the end of a run applies progress 1.
            subject.transform.localPosition = kOrigin;
            RotationPunch turn = RotationPunch.Do(subject, new Vector3(0, 30, 0), -1, 0, null, null);
            turn.Step(1);
            Assert.AreEqual(Quaternion.Euler(0, 0, 0).y, subject.transform.localRotation.y, 1e-6f, "progress 1");
        }

        [Test]
        public void JitterRestsAtTheEndOfARunAndRandomStrengthsArePickedOnce()
        {
            JitterPosition jitter = JitterPosition.Do(subject, new Vector3(1, 1, 1), -1, 0, null, null);
            jitter.pingPong = true;
            jitter.Step(0.5f);
            Assert.AreNotEqual(kOrigin, Position);
            jitter.Step(0.5f);
            Assert.AreEqual(kOrigin, Position, "progress 1: no strength left");
            Scenes.Clear();

            // A negative strength -3 is a random one between 1 and 3, the same at every step; the
            // smooth rotation jitter keeps it as given.
            subject.transform.localPosition = kOrigin;
            SmoothJitterPosition smooth =
                SmoothJitterPosition.Do(subject, new Vector3(-3, 0, 0), 0.25f, -1, 0, null, null);
            smooth.pingPong = true;
            smooth.Step(0.5f);
            float half = Position.x - kOrigin.x;
            smooth.Step(0.5f);
            float strength = Position.x - kOrigin.x;
            Assert.That(strength, Is.InRange(1f, 3f));
            Assert.AreEqual(strength * Mathf.Sin(0.5f * 6.2831855f * 0.25f), half, 1e-5f, "one strength for the run");
            Scenes.Clear();

            SmoothJitterRotation keeps =
                SmoothJitterRotation.Do(subject, new Vector3(-3, 0, 0), 0.25f, -1, 0, null, null);
            keeps.pingPong = true;
            keeps.Step(1);
            Assert.AreEqual(357f, subject.transform.localEulerAngles.x, 1e-3f);
        }

        [Test]
        public void OscillationDecaysWithTheProgress()
        {
            OscillatePosition wave =
                OscillatePosition.Do(subject, new Vector3(1, 0, 2), new Vector3(0.25f, 0, 0.75f), 1, 0, null, null);
            foreach (float p in new[] { 0.2f, 0.5f, 0.8f })
            {
                wave.Step(p - wave.Elapsed);
                Assert.AreEqual(kOrigin.x + Mathf.Sin(p * 6.2831855f * 0.25f) * (1 - p), Position.x, 1e-5f,
                                "x at " + p);
                Assert.AreEqual(kOrigin.z + Mathf.Sin(p * 6.2831855f * 0.75f) * 2 * (1 - p), Position.z, 1e-5f,
                                "z at " + p);
                Assert.AreEqual(kOrigin.y, Position.y);
            }
            wave.Step(1);
            Assert.AreEqual(kOrigin, Position, "back at the origin at the end");
        }

        [Test]
        public void TransformKindsAnnounceEveryChangeToTheObjectAndItsChildren()
        {
            NotificationCounter own = subject.AddComponent<NotificationCounter>();
            GameObject child = new GameObject("Child");
            child.transform.parent = subject.transform;
            NotificationCounter below = child.AddComponent<NotificationCounter>();
            // Each runs two steps of 1/30 s and ends in the third; the punch also writes its origin
            // at the start.
            PositionTween.Do(subject, MODE.By, Vector3.one, EZAnimation.Linear, 0.09f, 0, null, null);
            ScaleTween.Do(subject, MODE.By, Vector3.one, EZAnimation.Linear, 0.09f, 0, null, null);
            RotationTween.Do(subject, MODE.By, Vector3.one, EZAnimation.Linear, 0.09f, 0, null, null);
            ScalePunch.Do(subject, Vector3.one, 0.09f, 0, null, null);
            EngineHost.StepFrames(5);
            foreach (NotificationCounter counter in new[] { own, below })
            {
                Assert.AreEqual(3, counter.positions);
                Assert.AreEqual(3, counter.rotations);
                Assert.AreEqual(3 + 4, counter.scales);
            }
            Object.Destroy(own);
            Object.Destroy(child);
        }
    }
}
