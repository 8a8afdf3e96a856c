// The scheduler on the whole engine: its pools, one animation's step through delays, loops and
// ping-pong (driven by hand, one table), stopping, the per-frame loop on real time, and the
// engine's messages (application pause, level loads, the component's teardown).
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;
using ANIM = EZAnimation.ANIM_TYPE;
using MODE = EZAnimation.VALUE_MODE;

namespace SpriteAnimationTests
{
    [TestFixture]
    public class SchedulerTests : SubjectFixture
    {
        public SchedulerTests() : base("Scheduled") {}

        [SetUp]
        public void Reset()
        {
            Scenes.Clear();
            subject.transform.localPosition = Vector3.zero;
        }

        [Test]
        public void PoolsHandOutEachKindAndTakeObjectsBackWithTheKindsDefaults()
        {
            Assert.IsNull(scheduler.GetAnimation((ANIM)(-1)));
            Assert.IsNull(scheduler.GetAnimation((ANIM)20), "the item lists' value-step kind is not handed out");
            Assert.IsNull(scheduler.GetAnimation((ANIM)21));
            for (int kind = 0; kind < 20; ++kind)
            {
                EZAnimation a = scheduler.GetAnimation((ANIM)kind);
                Assert.AreEqual((ANIM)kind, a.Type);
                Assert.AreEqual(kind != 0 && kind != 6 && kind != 7 && kind != 8 && kind != 13 && kind != 14 &&
                                    kind != 15 && kind != 16,
                                a.pingPong, "the default ping-pong of " + a.Type);
                scheduler.ReturnToPool(a);
            }

            // A reused jitter loops as a fresh one does; references are cleared; the delay flag stays.
            EZAnimation jitter = scheduler.GetAnimation(ANIM.JitterPosition);
            int pooled = scheduler.PooledCount(ANIM.JitterPosition);
            jitter.pingPong = true;
            jitter.restartOnRepeat = true;
            jitter.restartDelayOnRepeat = true;
            jitter.CompletionDelegate = a => {};
            jitter.StartDelegate = a => {};
            jitter.TransitionLink = "entry";
            scheduler.ReturnToPool(jitter);
            Assert.AreEqual(pooled + 1, scheduler.PooledCount(ANIM.JitterPosition));
            Assert.IsFalse(jitter.pingPong);
            Assert.IsFalse(jitter.restartOnRepeat);
            Assert.IsTrue(jitter.restartDelayOnRepeat);
            Assert.IsNull(jitter.CompletionDelegate);
            Assert.IsNull(jitter.StartDelegate);
            Assert.IsNull(jitter.TransitionLink);
            Assert.AreSame(jitter, scheduler.GetAnimation(ANIM.JitterPosition), "the pool hands its object out again");
            jitter.restartDelayOnRepeat = false;
            scheduler.ReturnToPool(jitter);
        }

        // One probe, To from x = 0 to 1 with a linear curve, stepped by hand: after each step the
        // events since the last one and x ("!" when the step reports the end).
        public static readonly object[] StepCases = {
            new object[] { "duration 0 ends at the first step", 0f, 0f, true, new[] { 0.1f }, "start | end 1.00!" },
            new object[] { "ping-pong for ever rises, falls, rises", -1f, 0f, true,
                           new[] { 0.25f, 0.5f, 0.25f, 0.25f, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f },
                           "start | 0.25 | 0.75 | 1.00 | 0.75 | 0.25 | 0.00 | start 0.25 | 0.50 | 0.75" },
            new object[] { "a loop wraps with the start callback and OnRepeat", -1f, 0f, false,
                           new[] { 0.6f, 0.6f, 0.6f }, "start | 0.60 | start repeat 0.20 | 0.80" },
            new object[] { "a delay of 0.5 s with 0.3-s frames", 1f, 0.5f, true, new[] { 0.3f, 0.3f },
                           " | 5.00 | start delay 0.10" },
            new object[] { "a delay that reaches 0 exactly", 1f, 0.5f, true, new[] { 0.25f, 0.25f },
                           " | 5.00 | start delay 0.00" },
        };

        [Test, TestCaseSource("StepCases")]
        public void OneStepTable(string name, float duration, float delay, bool pingPong, float[] deltas,
                                 string expected)
        {
            subject.transform.localPosition = new Vector3(5, 0, 0);
            AnimationLog log = new AnimationLog();
            ProbeTween probe = new ProbeTween { log = log, pingPong = pingPong };
            probe.Start(subject, MODE.FromTo, Vector3.zero, Vector3.right, EZAnimation.Linear, duration, delay,
                        log.started, log.ended);
            if (delay == 0) subject.transform.localPosition = new Vector3(5, 0, 0);
            List<string> trace = new List<string> { log.ToString() };
            log.events.Clear();
            foreach (float d in deltas)
            {
                bool alive = probe.Step(d);
                trace.Add(log.Take(subject.transform.localPosition.x) + (alive ? "" : "!"));
            }
            Assert.AreEqual(expected, string.Join(" | ", trace.ToArray()), name);
            if (probe.Running) scheduler.Stop(probe);
        }

        [Test]
        public void PauseFreezesTheDelayTooAndOnlyARunningAnimationPauses()
        {
            PositionTween a =
                PositionTween.Do(subject, MODE.To, Vector3.right, EZAnimation.Linear, 1, 0.5f, null, null);
            scheduler.PauseAll();
            Assert.IsTrue(a.paused);
            a.Step(0.4f);
            EngineHost.StepFrames(3);
            Assert.AreEqual(0.5f, a.DelayRemaining);
            scheduler.UnpauseAll();
            Assert.IsFalse(a.paused);
            EngineHost.StepFrames(3);
            Assert.AreEqual(0.5f - 3 / 30f, a.DelayRemaining, Scenes.Tolerance);
            scheduler.Stop(a);
            a.paused = true;
            Assert.IsFalse(a.paused, "a stopped animation cannot be paused");
        }

        [Test]
        public void StopKeepsOrAppliesTheEndAndCallsBackOnce()
        {
            AnimationLog log = new AnimationLog();
            PositionTween a =
                PositionTween.Do(subject, MODE.To, new Vector3(10, 0, 0), EZAnimation.Linear, 1, 0, null, log.ended);
            EngineHost.StepFrames(3);
            float x = subject.transform.localPosition.x;
            Assert.AreEqual(1f, x, Scenes.Tolerance, "3 frames of 1/30 s");
            Assert.IsTrue(scheduler.Stop(a, false), "nothing else runs");
            Assert.AreEqual(x, subject.transform.localPosition.x);
            Assert.AreEqual("end", log.ToString());
            Assert.IsFalse(scheduler.Stop(a, true), "a second stop");
            Assert.AreEqual("end", log.ToString());

            PositionTween.Do(subject, MODE.To, new Vector3(10, 0, 0), EZAnimation.Linear, 1, 0, null, log.ended).End();
            Assert.AreEqual(10f, subject.transform.localPosition.x);
            Assert.AreEqual(2, log.Count("end"));
            Assert.AreEqual(0, scheduler.RunningCount());
        }

        [Test]
        public void StoppingBySubjectUsesReferenceEqualityAndTheKind()
        {
            GameObject other = new GameObject("Other");
            AnimationLog log = new AnimationLog();
            PositionTween.Do(subject, MODE.By, Vector3.one, EZAnimation.Linear, 1, 0, null, a => log.Add("move"));
            ScaleTween.Do(subject, MODE.By, Vector3.one * 2, EZAnimation.Linear, 1, 0, null, a => log.Add("scale"));
            PositionTween.Do(other, MODE.By, Vector3.one, EZAnimation.Linear, 1, 0, null, a => log.Add("other"));
            Assert.AreEqual(3, scheduler.RunningCount());

            scheduler.StopAnimations(subject, ANIM.ScaleTween, true);
            Assert.AreEqual("scale", log.ToString());
            Assert.AreEqual(2f, subject.transform.localScale.x, "stopped at its end: twice the scale");
            scheduler.StopAnimations(subject.transform);
            Assert.AreEqual(2, scheduler.RunningCount(), "the transform is not the subject");
            scheduler.EndAnimations(subject);
            Assert.AreEqual("scale move", log.ToString());
            Assert.AreEqual(Vector3.one, subject.transform.localPosition);

            PositionTween.Do(subject, MODE.By, Vector3.one, EZAnimation.Linear, 1, 0, null, a => log.Add("move"));
            scheduler.EndAll();
            Assert.AreEqual("scale move move other", log.ToString(), "newest first");
            Assert.AreEqual(0, scheduler.RunningCount());
            subject.transform.localScale = Vector3.one;
            Object.Destroy(other);
        }

        [Test]
        public void TheLoopRunsOnRealTimeNewestFirstAndSkipsWhatACallbackStopped()
        {
            EngineHost.SetTimeScale(0);
            try
            {
                // Two tweens of one position: the older one is stepped last, so its value stays.
                PositionTween older =
                    PositionTween.Do(subject, MODE.To, new Vector3(3, 0, 0), EZAnimation.Linear, 1, 0, null, null);
                PositionTween.Do(subject, MODE.To, new Vector3(-3, 0, 0), EZAnimation.Linear, 1, 0, null, null);
                EngineHost.StepFrames(1);
                Assert.AreEqual(0.1f, subject.transform.localPosition.x, Scenes.Tolerance,
                                "time scale 0 does not hold it");
                Assert.AreEqual(older.Elapsed, 1 / 30f, Scenes.Tolerance);
                scheduler.StopAll();

                // A completion callback stops the animation stepped after it in the same pass.
                GameObject other = new GameObject("Other");
                PositionTween victim =
                    PositionTween.Do(other, MODE.By, Vector3.one, EZAnimation.Linear, 1, 0, null, null);
                PositionTween.Do(subject, MODE.By, Vector3.one, EZAnimation.Linear, 0.01f, 0, null,
                                 a => scheduler.Stop(victim));
                Vector3 before = other.transform.localPosition;
                EngineHost.StepFrames(1);
                Assert.AreEqual(before, other.transform.localPosition, "the stopped animation was not stepped");
                Assert.AreEqual(0, scheduler.RunningCount());
                Object.Destroy(other);
            }
            finally
            {
                EngineHost.SetTimeScale(1);
            }
        }

        [Test]
        public void AThrowingCallbackEndsOnlyItsAnimation()
        {
            EngineHost.ClearLog();
            PositionTween.Do(subject, MODE.By, Vector3.one, EZAnimation.Linear, 0.01f, 0, null,
                             a => { throw new InvalidOperationException("boom"); });
            GameObject other = new GameObject("Other");
            PositionTween.Do(other, MODE.To, new Vector3(0, 1, 0), EZAnimation.Linear, 0.1f, 0, null, null);
            EngineHost.StepFrames(1);
            StringAssert.Contains("boom", EngineHost.ReadLog());
            Assert.AreEqual(1, scheduler.RunningCount());
            EngineHost.StepFrames(3);
            Assert.AreEqual(1f, other.transform.localPosition.y, "the loop goes on");
            Assert.AreEqual(0, scheduler.RunningCount());
            Object.Destroy(other);
        }

        [Test]
        public void TenSecondsOfApplicationPauseAdvanceByTheFrameOnly()
        {
            PositionTween a =
                PositionTween.Do(subject, MODE.To, new Vector3(100, 0, 0), EZAnimation.Linear, 100, 0, null, null);
            EngineHost.StepFrames(1);
            float elapsed = a.Elapsed;
            EngineHost.Interrupt(10);
            EngineHost.StepFrames(1);
            Assert.AreEqual(elapsed + 1 / 30f, a.Elapsed, Scenes.Tolerance);
            scheduler.Stop(a);
        }

        [Test]
        public void ZDestroyingTheSchedulerLetsTheNextOneRunItsLoop()
        {
            PositionTween a =
                PositionTween.Do(subject, MODE.To, new Vector3(100, 0, 0), EZAnimation.Linear, 100, 0, null, null);
            EngineHost.StepFrames(1);
            Object.Destroy(scheduler.gameObject);
            EngineHost.StepFrames(1);
            Assert.IsFalse(AnimationScheduler.Exists());
            float elapsed = a.Elapsed;
            EngineHost.StepFrames(2);
            Assert.AreEqual(elapsed, a.Elapsed, "no loop without the component");

            scheduler = AnimationScheduler.Instance;
            PositionTween.Do(subject, MODE.To, new Vector3(0, 100, 0), EZAnimation.Linear, 100, 0, null, null);
            EngineHost.StepFrames(2);
            Assert.Greater(a.Elapsed, elapsed, "the new scheduler's loop steps the older animation too");
        }

        [Test]
        public void ZZALevelLoadDropsEveryAnimationSilently()
        {
            AnimationLog log = new AnimationLog();
            GameObject kept = new GameObject("Kept");
            Object.DontDestroyOnLoad(kept);
            for (int i = 0; i < 3; ++i)
                PositionTween.Do(kept, MODE.To, new Vector3(9, 9, 9), EZAnimation.Linear, 5, 0, log.started, log.ended);
            int pooled = scheduler.PooledCount(ANIM.PositionTween);
            EngineHost.StepFrames(1);
            log.events.Clear();
            Assert.AreEqual(3, scheduler.RunningCount());
            Assert.IsTrue(EngineHost.LoadLevel("Level1"));
            Assert.AreEqual(0, scheduler.RunningCount());
            Assert.AreEqual(pooled + 3, scheduler.PooledCount(ANIM.PositionTween), "all three back in their pool");
            Assert.AreEqual("", log.ToString(), "no callback");
            Vector3 at = kept.transform.localPosition;
            EngineHost.StepFrames(2);
            Assert.AreEqual(at, kept.transform.localPosition);
            Assert.IsTrue(AnimationScheduler.Exists(), "the scheduler survives the load");
            PositionTween.Do(kept, MODE.To, new Vector3(9, 9, 9), EZAnimation.Linear, 1, 0, null, null);
            EngineHost.StepFrames(2);
            Assert.AreNotEqual(at, kept.transform.localPosition, "and so does its loop");
            Object.Destroy(kept);
            subject = new GameObject("Scheduled");
        }
    }
}
