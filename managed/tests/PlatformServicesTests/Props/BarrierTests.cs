// The animated barrier on the virtual clock with every graph-update request read back: a gate of
// two wings opened and reset (the colliders, the stored bounds, the speed factor applied again at
// each opening, the late re-scan after the clip's unscaled length), and one row each for a gate
// of part B alone, a part without a collider, a part without the named state, and the calls made
// in the wrong state.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Props
{
    [TestFixture]
    public class BarrierTests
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

        static AnimatedBarrier Gate(Vector3 at, string partA, string partB)
        {
            Transform gate = PropScene.Make(PropScene.Prefabs.gate, at);
            AnimatedBarrier barrier = gate.GetComponent<AnimatedBarrier>();
            barrier.partA = partA != null ? gate.Find(partA) : null;
            barrier.partB = partB != null ? gate.Find(partB) : null;
            EngineHost.StepFrames(1);
            return barrier;
        }

        static void AssertBounds(Bounds expected, Bounds actual, string what)
        {
            Assert.AreEqual(expected.center.x, actual.center.x, 1e-3f, what);
            Assert.AreEqual(expected.center.y, actual.center.y, 1e-3f, what);
            Assert.AreEqual(expected.center.z, actual.center.z, 1e-3f, what);
            Assert.AreEqual(expected.size.x, actual.size.x, 1e-3f, what);
        }

        static bool On(Transform part)
        {
            return EngineHost.SwitchOf(part.collider) == 1;
        }

        static Bounds Box(Vector3 centre)
        {
            return new Bounds(centre, new Vector3(1, 2, 1));
        }

        [Test]
        public void TwoWingsOpenAndResetWithTheGraphFollowingTheirColliders()
        {
            if (!EngineHost.hasBundle) return;
            Vector3 at = new Vector3(0, 0, -20);
            AnimatedBarrier barrier = Gate(at, "Wing A", "Wing B");
            Transform a = barrier.partA, b = barrier.partB;
            Assert.AreEqual(at + new Vector3(0, 1, 0), barrier.startPositionA);
            a.collider.enabled = false;  // enabled by the opening before its bounds are stored
            barrier.Open();
            Assert.IsTrue(barrier.isOpen);
            Assert.IsTrue(barrier.audio.isPlaying, "the opening sound");
            AssertBounds(Box(at + new Vector3(0, 1, 0)), barrier.boundsA, "A where it stood");
            Assert.AreEqual(2f, a.animation[GameLiterals.BarrierStateA].speed, "speed A x 2");
            Assert.AreEqual(1f, b.animation[GameLiterals.BarrierStateB].speed, "speed B x 1");
            Assert.IsTrue(a.animation.isPlaying && b.animation.isPlaying);
            Assert.AreEqual(0, PropScene.GraphUpdates().Length, "nothing in the opening's frame");

            EngineHost.StepFrames(1);
            Assert.IsFalse(On(a) || On(b), "off on the next frame");
            Bounds[] updates = PropScene.GraphUpdates();
            Assert.AreEqual(2, updates.Length);
            AssertBounds(barrier.boundsA, updates[0], "A's place freed");
            AssertBounds(barrier.boundsB, updates[1], "B's place freed");

            // A runs at twice its speed but is re-scanned after its clip's own 1.0 s.
            PropScene.StepSeconds(0.8f);
            Assert.AreEqual(2, PropScene.GraphUpdates().Length, "A has stopped moving, not yet re-scanned");
            PropScene.StepSeconds(0.25f);
            updates = PropScene.GraphUpdates();
            Assert.AreEqual(4, updates.Length, "A after 1.0 s");
            Assert.IsTrue(On(a) && !On(b));
            AssertBounds(Box(at + new Vector3(4, 1, 0)), updates[2], "where A came to rest");
            AssertBounds(barrier.boundsA, updates[3], "and where it stood");
            PropScene.StepSeconds(0.5f);
            updates = PropScene.GraphUpdates();
            Assert.AreEqual(6, updates.Length, "B after 1.5 s");
            // The clip's pose is sampled after the frame's routines: B's re-scan sees it one frame
            // before its end, a frame's travel (4 / 1.5 / 30) short.
            Assert.AreEqual(at.x - 4, updates[4].center.x, 4f / 1.5f / 30f + 1e-3f, "where B came to rest");

            PropScene.HoldGraphUpdates();
            barrier.Reset();
            Assert.IsFalse(barrier.isOpen);
            AssertBounds(Box(at + new Vector3(4, 1, 0)), barrier.boundsA, "A's bounds where the clip left it");
            Assert.AreEqual(barrier.startPositionA, a.position, "back at the start");
            Assert.AreEqual(barrier.startRotationB, b.rotation);
            Assert.IsFalse(a.animation.isPlaying, "stopped");
            PropScene.StepSeconds(0.15f);
            Assert.AreEqual(0, PropScene.GraphUpdates().Length);
            PropScene.StepSeconds(0.1f);
            updates = PropScene.GraphUpdates();
            Assert.AreEqual(4, updates.Length, "both parts 0.2 s after the reset");
            AssertBounds(Box(at + new Vector3(0, 1, 0)), updates[0], "A's start place re-blocked");
            AssertBounds(Box(at + new Vector3(4, 1, 0)), updates[1], "A's moved place freed");
            Assert.IsTrue(On(a) && On(b));

            barrier.Open();
            Assert.AreEqual(4f, a.animation[GameLiterals.BarrierStateA].speed, "the factor again at the next opening");
        }

        // partA, partB, updates after the opening's next frame, after every clip has run, the
        // named state's speed after the opening (NaN: the part has none).
        public static readonly object[] Rows =
        {
            new object[] { null, "Wing B", 1, 3, 1f },
            new object[] { "Wing Bare", null, 0, 0, 2f },
            new object[] { "Wing Other", null, 1, 3, float.NaN },
        };

        [Test, TestCaseSource("Rows")]
        public void OnePartRows(string partA, string partB, int early, int late, float speed)
        {
            if (!EngineHost.hasBundle) return;
            AnimatedBarrier barrier = Gate(new Vector3(20, 0, -20), partA, partB);
            Transform part = barrier.partA ?? barrier.partB;
            barrier.Open();
            Assert.IsTrue(part.animation.isPlaying, "the default clip plays");
            EngineHost.StepFrames(1);
            Assert.AreEqual(early, PropScene.GraphUpdates().Length);
            PropScene.StepSeconds(1.6f);
            Bounds[] updates = PropScene.GraphUpdates();
            Assert.AreEqual(late, updates.Length);
            if (late > 0)
                AssertBounds(barrier.partB != null ? barrier.boundsB : barrier.boundsA, updates[0],
                             "the stored bounds");
            AnimationState state =
                part.animation[part == barrier.partA ? GameLiterals.BarrierStateA : GameLiterals.BarrierStateB];
            if (float.IsNaN(speed))
            {
                Assert.IsNull(state);
                Assert.AreEqual(1f, part.animation["swing"].speed, "unchanged");
            }
            else
            {
                Assert.AreEqual(speed, state.speed);
            }
        }

        [Test]
        public void CallsInTheWrongStateChangeNothing()
        {
            if (!EngineHost.hasBundle) return;
            AnimatedBarrier barrier = Gate(new Vector3(-20, 0, -20), "Wing A", "Wing B");
            Vector3 start = barrier.partA.position;
            barrier.Reset();
            PropScene.StepSeconds(0.5f);
            Assert.AreEqual(0, PropScene.GraphUpdates().Length, "a reset while closed");
            Assert.AreEqual(start, barrier.partA.position);
            barrier.Open();
            PropScene.StepSeconds(2.0f);
            PropScene.HoldGraphUpdates();
            Vector3 open = barrier.partA.position;
            barrier.Open();
            Assert.AreEqual(2f, barrier.partA.animation[GameLiterals.BarrierStateA].speed, "a second opening");
            PropScene.StepSeconds(2.0f);
            Assert.AreEqual(0, PropScene.GraphUpdates().Length, "starts no routine");
            Assert.AreEqual(open, barrier.partA.position);
        }
    }
}
