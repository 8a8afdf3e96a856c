// The frame-animation pump on the engine: one object that survives level loads, items advanced
// once a frame by real time (also while the time scale is 0), new items first, items that leave
// during a pass, a failing item that stops nothing else, and a pump that is torn down and made
// again.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitSceneTests
{
    [TestFixture]
    public class FrameAnimationPumpTests
    {
        const float kFrame = 1 / 30f;

        // Records every elapsed time it is given; may act on the pump while advanced.
        class Probe : IFrameAnimated
        {
            public readonly string name;
            public readonly List<float> elapsed = new List<float>();
            public System.Action<Probe> onAdvance;
            public IFrameAnimated prev { get; set; }
            public IFrameAnimated next { get; set; }

            public Probe(string n)
            {
                name = n;
            }

            public bool AdvanceAnimation(float e)
            {
                elapsed.Add(e);
                if (onAdvance != null) onAdvance(this);
                return true;
            }
        }

        readonly List<Probe> added = new List<Probe>();

        Probe Add(string name)
        {
            Probe p = new Probe(name);
            added.Add(p);
            FrameAnimationDriver.Add(p);
            return p;
        }

        [TearDown]
        public void RemoveProbes()
        {
            foreach (Probe p in added) FrameAnimationDriver.Remove(p);
            added.Clear();
            EngineHost.SetTimeScale(1);
            EngineHost.ClearLog();
        }

        static string Order()
        {
            List<string> names = new List<string>();
            for (IFrameAnimated i = FrameAnimationDriver.Head; i != null; i = i.next)
            {
                Probe p = i as Probe;
                if (p != null) names.Add(p.name);
            }
            return string.Join(",", names.ToArray());
        }

        [Test]
        public void ItemsGoFirstAndAdvanceOnceAFrameByRealTime()
        {
            Probe a = Add("a");
            Probe b = Add("b");
            Assert.AreEqual("b,a", Order());
            EngineHost.StepFrames(3);
            Assert.AreEqual(1, Object.FindObjectsOfType(typeof(FrameAnimationDriver)).Length);
            GameObject holder = GameObject.Find(FrameAnimationDriver.ObjectName);
            Assert.IsNotNull(holder);
            Assert.IsTrue(FrameAnimationDriver.Instance.Running);
            Assert.GreaterOrEqual(a.elapsed.Count, 2);
            Assert.AreEqual(a.elapsed.Count, b.elapsed.Count);
            Assert.AreEqual(kFrame, a.elapsed[a.elapsed.Count - 1], 1e-4f);
            // an item added during a pass is first advanced in the next frame
            Probe late = null;
            a.onAdvance = p => {
                if (late == null) late = Add("late");
                p.onAdvance = null;
            };
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, late.elapsed.Count);
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, late.elapsed.Count);
            Assert.AreEqual("late,b,a", Order());
        }

        [Test]
        public void ItemsLeavingDuringAPassLeaveTheOthersTheirFrame()
        {
            Probe z = Add("z");
            Probe y = Add("y");
            Probe x = Add("x");  // the pass visits x, y, z
            Probe self = Add("self");
            EngineHost.StepFrames(1);
            int before = z.elapsed.Count;
            self.onAdvance = p => FrameAnimationDriver.Remove(p);
            x.onAdvance = p => FrameAnimationDriver.Remove(y);  // the item after it
            EngineHost.StepFrames(1);
            Assert.AreEqual(before + 1, z.elapsed.Count, "z still gets this frame's time");
            Assert.AreEqual("x,z", Order());
            Assert.IsNull(self.next);
            Assert.IsNull(self.prev);
        }

        [Test]
        public void AFailingItemIsLoggedAndStopsNoOther()
        {
            Probe quiet = Add("quiet");
            Probe failing = Add("failing");
            failing.onAdvance = p => { throw new System.InvalidOperationException("callback broke"); };
            EngineHost.ClearLog();
            EngineHost.StepFrames(3);
            Assert.GreaterOrEqual(quiet.elapsed.Count, 3);
            Assert.AreEqual(quiet.elapsed.Count, failing.elapsed.Count);
            StringAssert.Contains("callback broke", EngineHost.ReadLog());
        }

        [Test]
        public void APauseOfTheTimeScaleKeepsRealTimeAndShortensOneInterval()
        {
            Probe p = Add("paused");
            EngineHost.StepFrames(2);
            EngineHost.SetTimeScale(0);
            EngineHost.StepFrames(1);  // the loop sees the pause here
            int start = p.elapsed.Count;
            EngineHost.StepFrames(90);  // 3 s
            for (int i = start; i < p.elapsed.Count; ++i) Assert.AreEqual(kFrame, p.elapsed[i], 1e-4f);
            EngineHost.SetTimeScale(1);
            EngineHost.StepFrames(3);
            int n = p.elapsed.Count;
            Assert.AreEqual(kFrame, p.elapsed[n - 3], 1e-4f);  // the frame that sees the pause end
            Assert.AreEqual(kFrame - 91 * kFrame, p.elapsed[n - 2], 1e-3f);  // shortened by the pause
            Assert.AreEqual(kFrame, p.elapsed[n - 1], 1e-4f);
        }

        [Test]
        public void ATornDownPumpIsMadeAgainAndRuns()
        {
            Probe first = Add("first");
            EngineHost.StepFrames(1);
            FrameAnimationDriver.Remove(first);
            added.Clear();
            Object.DestroyImmediate(FrameAnimationDriver.Instance.gameObject);
            Probe next = Add("next");  // an empty list: a new pump's loop
            EngineHost.StepFrames(3);
            Assert.GreaterOrEqual(next.elapsed.Count, 2);
            // torn down with an item still listed: the next item brings a loop back
            Object.DestroyImmediate(FrameAnimationDriver.Instance.gameObject);
            int before = next.elapsed.Count;
            Probe another = Add("another");
            EngineHost.StepFrames(3);
            Assert.GreaterOrEqual(another.elapsed.Count, 2);
            Assert.Greater(next.elapsed.Count, before);
        }

        [Test]
        public void Z_ThePumpSurvivesALevelLoad()
        {
            // On the empty levels only: the bundle's level holds other fixtures' stored objects.
            if (EngineHost.hasBundle) return;
            Probe p = Add("loading");
            EngineHost.StepFrames(1);
            FrameAnimationDriver pump = FrameAnimationDriver.Instance;
            Assert.IsTrue(EngineHost.LoadLevelAt(1));
            EngineHost.StepFrames(2);
            Assert.IsTrue(pump != null, "the pump's component survives");
            Assert.AreSame(pump, FrameAnimationDriver.Instance);
            int before = p.elapsed.Count;
            EngineHost.StepFrames(2);
            Assert.AreEqual(before + 2, p.elapsed.Count);
        }
    }
}
