// The tween's three routines on the virtual clock: the start with and without a delay (a delay of
// 0, -1 or NaN skips the wait), the recorded start of the wait, a pause inside the delay and the
// resume that begins the rest of it once, the delay before every restarted pass, and the routine
// objects mcs makes of them (their states, the end that stays the end, the refused Reset).
using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class TweenRoutineTests
    {
        const float kFrame = 1f / 30f;

        [TearDown]
        public void Clear() { TweenFixtures.Clear(); }

        static Tween Start(string name, float delay, out TweenRecorder recorder, params object[] more)
        {
            GameObject host = TweenFixtures.Host(name, out recorder);
            object[] keys = new object[more.Length + 4];
            keys[0] = Tween.Keys.Duration;
            keys[1] = 0.5f;
            keys[2] = Tween.Keys.Delay;
            keys[3] = delay;
            more.CopyTo(keys, 4);
            return TweenFixtures.Start(host, TweenFixtures.ValueFloat(0, 1, keys));
        }

        public static readonly object[] NoWaits = { 0f, -1f, float.NaN };

        [Test, TestCaseSource("NoWaits")]
        public void ADelayThatIsNotAboveZeroBeginsInTheStartFrame(float delay)
        {
            TweenRecorder recorder;
            Tween tween = Start("no wait", delay, out recorder);
            int attached = Time.frameCount;
            EngineHost.StepFrames(1);
            List<TweenRecorder.Entry> begins = recorder.Of(TweenRecorder.Began);
            Assert.AreEqual(1, begins.Count);
            Assert.AreEqual(attached + 1, begins[0].frame, "the frame of its start");
            Assert.IsFalse(tween.isWaiting);
        }

        [Test]
        public void ADelayOfOneAndAHalfSecondsBeginsThenAndRecordsWhenTheWaitBegan()
        {
            TweenRecorder recorder;
            Tween tween = Start("delayed", 1.5f, out recorder);
            EngineHost.StepFrames(1);
            float waitBegan = Time.time;
            Assert.IsTrue(tween.isWaiting);
            Assert.AreEqual(waitBegan, tween.delayStartedAt);
            TweenFixtures.StepUntil(recorder, TweenRecorder.Began, 1, 100);
            Assert.AreEqual(1.5f, recorder.Of(TweenRecorder.Began)[0].time - waitBegan, kFrame + 1e-4f);
        }

        [Test]
        public void APauseInsideTheDelayAndALaterResumeBeginTheRestOnce()
        {
            TweenRecorder recorder;
            Tween tween = Start("paused", 2.0f, out recorder);
            GameObject host = tween.gameObject;
            EngineHost.StepFrames(1 + 15);  // 0.5 s into the wait
            Tween.Pause(host);
            EngineHost.StepFrames(60);      // the delay's end passes while paused
            Assert.AreEqual(0, recorder.Of(TweenRecorder.Began).Count, "nothing while paused");
            Tween.Resume(host);
            float resumed = Time.time;
            Assert.IsTrue(tween.resumedFromPause);
            EngineHost.StepFrames(90);
            List<TweenRecorder.Entry> begins = recorder.Of(TweenRecorder.Began);
            Assert.AreEqual(1, begins.Count, "begun exactly once");
            Assert.AreEqual(1.5f, begins[0].time - resumed, kFrame + 1e-4f, "the delay's rest after the resume");
            Assert.IsFalse(tween.resumedFromPause);
        }

        [Test]
        public void ARestartingTweenWaitsItsDelayBeforeEveryPass()
        {
            TweenRecorder recorder;
            Tween tween = Start("looping", 1.0f, out recorder, Tween.Keys.Repeat, Tween.RepeatMode.Restart);
            EngineHost.StepFrames(1);
            float waitBegan = Time.time;
            TweenFixtures.StepUntil(recorder, TweenRecorder.Began, 1, 100);
            Assert.IsFalse(tween.isRepeatPass, "the first pass");
            TweenFixtures.StepUntil(recorder, TweenRecorder.Began, 3, 200);
            Assert.IsTrue(tween.isRepeatPass, "from the second pass on");
            List<TweenRecorder.Entry> begins = recorder.Of(TweenRecorder.Began);
            List<TweenRecorder.Entry> ends = recorder.Of(TweenRecorder.Finished);
            Assert.AreEqual(1.0f, begins[0].time - waitBegan, kFrame + 1e-4f);
            for (int pass = 1; pass < 3; ++pass)
                Assert.AreEqual(1.0f, begins[pass].time - ends[pass - 1].time, 1.5f * kFrame,
                                "the wait before pass " + pass);
        }

        static int StateOf(IEnumerator routine)
        {
            return (int)routine.GetType()
                .GetField("$PC", BindingFlags.NonPublic | BindingFlags.Instance)
                .GetValue(routine);
        }

        [Test]
        public void TheRoutineObjectsEndForGoodAndRefuseReset()
        {
            TweenRecorder recorder;
            Tween tween = Start("routine objects", 0.25f, out recorder);
            tween.delayLeft = 0.25f;
            foreach (string name in new[] { "DelayRoutine", "RestartRoutine" })
            {
                MethodInfo method = typeof(Tween).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Instance);
                IEnumerator routine = (IEnumerator)method.Invoke(tween, null);
                Assert.AreEqual(0, StateOf(routine), name + " before its first step");
                Assert.IsTrue(routine.MoveNext(), name);
                Assert.IsNotNull(routine.Current, name + " waits");
                Assert.AreEqual(1, StateOf(routine), name + " while waiting");
                Assert.Throws<NotSupportedException>(() => routine.Reset(), name);
            }
            IEnumerator delay = (IEnumerator) typeof(Tween)
                                    .GetMethod("DelayRoutine", BindingFlags.NonPublic | BindingFlags.Instance)
                                    .Invoke(tween, null);
            delay.MoveNext();
            Assert.IsFalse(delay.MoveNext(), "past the wait: the end");
            Assert.AreEqual(-1, StateOf(delay));
            int began = recorder.Of(TweenRecorder.Began).Count;
            Assert.IsFalse(delay.MoveNext(), "resumed after its end, it does nothing");
            Assert.AreEqual(began, recorder.Of(TweenRecorder.Began).Count);
        }
    }
}
