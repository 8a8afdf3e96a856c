// The life of value tweens on real frames of the manual clock (1/30 s a frame, fixed steps of
// 0.02 s), watched through their begin, step and finish messages.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class LifecycleTests
    {
        const float kFrame = 1f / 30;

        [TearDown]
        public void Clear() { TweenFixtures.Clear(); }

        [Test]
        public void AOncePassBeginsStepsEveryFrameLandsOnTheEndAndRetires()
        {
            TweenRecorder recorder;
            GameObject host = TweenFixtures.Host("once", out recorder);
            // the default easing ends short of the end (by c/1024): the last apply lands on it
            Hashtable table = TweenFixtures.ValueFloat(0, 10, Tween.Keys.Easing, Tween.EasingKind.ExponentialOut);
            Tween tween = TweenFixtures.Start(host, table);
            Assert.AreEqual(0, recorder.entries.Count);
            EngineHost.StepFrames(1);
            // begun at the start of scripts, then the first Update applied progress 0
            Assert.AreEqual(new[] { TweenRecorder.Began, TweenRecorder.Stepped },
                            recorder.entries.ConvertAll(e => e.message).ToArray());
            Assert.AreEqual(TweenFixtures.BeganArg, recorder.entries[0].arg);
            Assert.AreEqual(0f, recorder.entries[1].arg);
            int frames = 1 + TweenFixtures.StepUntil(recorder, TweenRecorder.Finished, 1, 60);
            List<TweenRecorder.Entry> steps = recorder.Of(TweenRecorder.Stepped);
            // one step a frame while running; in the last frame the final apply and the value
            // tween's extra step with the exact end
            Assert.AreEqual(frames, steps.Count);
            for (int i = 0; i < steps.Count; ++i)
                Assert.AreEqual(steps[0].frame + i, steps[i].frame);
            Assert.AreEqual(10f, steps[steps.Count - 1].arg);
            Assert.Less((float)steps[steps.Count - 2].arg, 10f);
            Assert.AreEqual(steps[steps.Count - 1].frame, recorder.Of(TweenRecorder.Finished)[0].frame);
            Assert.AreEqual(31, frames, 1);  // 30 advances of 1/30 s (float sums may need a 31st), then the finish
            TweenRecorder.Entry finish = recorder.Of(TweenRecorder.Finished)[0];
            Assert.AreEqual(TweenFixtures.FinishedArg, finish.arg);
            Assert.AreEqual(0, finish.registryCount);  // out of the registry before onfinish
            Assert.AreEqual(TweenRecorder.Finished, recorder.entries[recorder.entries.Count - 1].message);
            Assert.IsFalse(Tween.registry.Contains(table));
            EngineHost.StepFrames(1);
            Assert.IsTrue(tween == null);  // destroyed at the end of its last frame
        }

        [Test]
        public void RestartJumpsBackWaitsTheDelayAndBeginsAgain()
        {
            TweenRecorder recorder;
            GameObject host = TweenFixtures.Host("restart", out recorder);
            Hashtable table = TweenFixtures.ValueFloat(0, 10, Tween.Keys.Duration, 0.5f, Tween.Keys.Delay, 2,
                                                       Tween.Keys.Repeat, Tween.RepeatMode.Restart);
            TweenFixtures.Start(host, table);
            float attached = Time.time;
            TweenFixtures.StepUntil(recorder, TweenRecorder.Finished, 1, 200);
            Assert.AreEqual(0f, table[Tween.Keys.OnStepArg]);  // back at the start at once
            TweenFixtures.StepUntil(recorder, TweenRecorder.Stepped, recorder.Of(TweenRecorder.Stepped).Count + 1, 200);
            TweenFixtures.StepUntil(recorder, TweenRecorder.Finished, 2, 200);
            List<TweenRecorder.Entry> begins = recorder.Of(TweenRecorder.Began);
            List<TweenRecorder.Entry> finishes = recorder.Of(TweenRecorder.Finished);
            Assert.AreEqual(2, begins.Count);
            Assert.AreEqual(2.0f, begins[0].time - attached, 2 * kFrame);
            Assert.AreEqual(2.0f, begins[1].time - finishes[0].time, 1.5f * kFrame);
            TweenRecorder.Entry firstOfSecond = recorder.entries.Find(e => e.message == TweenRecorder.Stepped &&
                                                                           e.time >= begins[1].time);
            Assert.AreEqual(0f, firstOfSecond.arg);
            Assert.AreEqual(1, Tween.Count());  // repeating tweens stay
        }

        [Test]
        public void AlternateRunsBackAndSnapsToTheStart()
        {
            TweenRecorder recorder;
            GameObject host = TweenFixtures.Host("alternate", out recorder);
            TweenFixtures.Start(host, TweenFixtures.ValueFloat(0, 10, Tween.Keys.Duration, 0.5f,
                                                               Tween.Keys.Repeat, "Alternate"));
            TweenFixtures.StepUntil(recorder, TweenRecorder.Finished, 2, 100);
            List<float> values = recorder.StepValues();
            int peak = values.IndexOf(10f);
            Assert.Greater(peak, 5);
            for (int i = 1; i <= peak; ++i) Assert.GreaterOrEqual(values[i], values[i - 1]);
            for (int i = peak + 1; i < values.Count; ++i) Assert.LessOrEqual(values[i], values[i - 1]);
            Assert.AreEqual(0f, values[values.Count - 1]);
            Assert.Less(values[values.Count - 3], 10f);  // the way back stepped through
            // the next pass begins as soon as a pass ends (no delay), before its onfinish
            Assert.AreEqual(3, recorder.Of(TweenRecorder.Began).Count);
            Assert.AreEqual(TweenRecorder.Began, recorder.entries[recorder.entries.Count - 2].message);
        }

        [Test]
        public void FinishingSnapsHalfToTheStartAndMoreToTheEnd()
        {
            foreach (float progress in new[] { 0.5f, 0.51f })
            {
                TweenRecorder recorder;
                GameObject host = TweenFixtures.Host("snap", out recorder);
                Hashtable table = TweenFixtures.ValueFloat(3, 7, Tween.Keys.Duration, 5);
                Tween tween = TweenFixtures.Start(host, table);
                EngineHost.StepFrames(1);
                tween.progress = progress;
                tween.FinishPass();
                Assert.AreEqual(progress > 0.5f ? 1f : 0f, tween.progress);
                Assert.AreEqual(progress > 0.5f ? 7f : 3f, table[Tween.Keys.OnStepArg]);
            }
        }

        [Test]
        public void AHostWithARigidbodyStepsInFixedUpdateOnly()
        {
            TweenRecorder plainRecorder, bodyRecorder;
            GameObject plain = TweenFixtures.Host("plain", out plainRecorder);
            GameObject body = TweenFixtures.Host("body", out bodyRecorder);
            Rigidbody rigidbody = body.AddComponent<Rigidbody>();
            rigidbody.isKinematic = true;
            rigidbody.useGravity = false;
            TweenFixtures.Start(plain, TweenFixtures.ValueFloat(0, 1, Tween.Keys.Duration, 10));
            TweenFixtures.Start(body, TweenFixtures.ValueFloat(0, 1, Tween.Keys.Duration, 10));
            EngineHost.StepFrames(1);
            int plainSteps = plainRecorder.Of(TweenRecorder.Stepped).Count;
            int bodySteps = bodyRecorder.Of(TweenRecorder.Stepped).Count;
            EngineHost.StepFrames(30);  // one second: 30 updates, 50 fixed steps
            Assert.AreEqual(30, plainRecorder.Of(TweenRecorder.Stepped).Count - plainSteps);
            Assert.AreEqual(50, bodyRecorder.Of(TweenRecorder.Stepped).Count - bodySteps, 1);
            // both advanced by the time of their own updates
            Assert.AreEqual((float)plainRecorder.entries[plainRecorder.entries.Count - 1].arg,
                            (float)bodyRecorder.entries[bodyRecorder.entries.Count - 1].arg, 0.01f);
        }

        [Test]
        public void RealTimeKeepsItsSpeedAtTimeScaleZeroButItsDelayWaitsGameTime()
        {
            TweenRecorder realRecorder, gameRecorder, delayedRecorder;
            GameObject real = TweenFixtures.Host("real", out realRecorder);
            GameObject game = TweenFixtures.Host("game", out gameRecorder);
            GameObject delayed = TweenFixtures.Host("delayed", out delayedRecorder);
            EngineHost.SetTimeScale(0);
            TweenFixtures.Start(real, TweenFixtures.ValueFloat(0, 1, Tween.Keys.RealTime, true));
            TweenFixtures.Start(game, TweenFixtures.ValueFloat(0, 1));
            TweenFixtures.Start(delayed,
                                TweenFixtures.ValueFloat(0, 1, Tween.Keys.RealTime, true, Tween.Keys.Delay, 0.5f));
            EngineHost.StepFrames(40);
            Assert.AreEqual(1, realRecorder.Of(TweenRecorder.Finished).Count);
            Assert.AreEqual(0, gameRecorder.Of(TweenRecorder.Finished).Count);
            Assert.AreEqual(0f, gameRecorder.StepValues()[gameRecorder.StepValues().Count - 1]);
            Assert.AreEqual(0, delayedRecorder.entries.Count);
            EngineHost.SetTimeScale(1);
            int frames = TweenFixtures.StepUntil(delayedRecorder, TweenRecorder.Began, 1, 60);
            Assert.AreEqual(15, frames, 1);
        }

        [Test]
        public void AZeroDurationEndsAtItsFirstAdvanceEvenWhenNoTimePasses()
        {
            TweenRecorder recorder;
            GameObject host = TweenFixtures.Host("instant", out recorder);
            EngineHost.SetTimeScale(0);
            TweenFixtures.Start(host, TweenFixtures.ValueFloat(2, 4, Tween.Keys.Duration, 0));
            EngineHost.StepFrames(3);
            Assert.AreEqual(1, recorder.Of(TweenRecorder.Finished).Count);
            Assert.AreEqual(new List<float> { 2f, 4f }, recorder.StepValues());
            Assert.AreEqual(0, Tween.Count());
        }

        [Test]
        public void ChildCopySilencesEveryMessageAndOnBeginHostRedirectsBegin()
        {
            TweenRecorder silentRecorder, hostRecorder, otherRecorder;
            GameObject silent = TweenFixtures.Host("silent", out silentRecorder);
            TweenFixtures.Start(silent, TweenFixtures.ValueFloat(0, 1, Tween.Keys.Duration, 0.1f,
                                                                 Tween.Keys.ChildCopy, true));
            GameObject host = TweenFixtures.Host("redirected", out hostRecorder);
            GameObject other = TweenFixtures.Host("receiver", out otherRecorder);
            TweenFixtures.Start(host, TweenFixtures.ValueFloat(0, 1, Tween.Keys.Duration, 0.1f,
                                                               Tween.Keys.OnBeginHost, other));
            EngineHost.StepFrames(10);
            Assert.AreEqual(0, silentRecorder.entries.Count);
            Assert.AreEqual(0, Tween.Count());  // the silent one ran and finished all the same
            Assert.AreEqual(1, otherRecorder.entries.Count);
            Assert.AreEqual(TweenRecorder.Began, otherRecorder.entries[0].message);
            Assert.AreEqual(0, hostRecorder.Of(TweenRecorder.Began).Count);
            Assert.AreEqual(1, hostRecorder.Of(TweenRecorder.Finished).Count);
        }

        [Test]
        public void AMessageKeyWithoutAMethodNameTakesTheTweenOutAtOnce()
        {
            foreach (string key in new[] { Tween.Keys.OnBegin, Tween.Keys.OnStep })
            {
                TweenRecorder recorder;
                GameObject host = TweenFixtures.Host("bad " + key, out recorder);
                TweenFixtures.Start(host, TweenFixtures.ValueFloat(0, 1, key, 5));
                EngineHost.ClearLog();
                EngineHost.StepFrames(1);
                StringAssert.Contains(Tween.Messages.CallbackNotText, EngineHost.ReadLog(), key);
                Assert.AreEqual(0, Tween.Count(), key);
                Assert.AreEqual(0, host.GetComponents<Tween>().Length, key);
                Assert.AreEqual(0, recorder.Of(TweenRecorder.Finished).Count, key);
            }
        }
    }
}
