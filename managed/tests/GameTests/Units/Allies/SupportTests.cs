// The support behaviours: the walker on a real character controller along its requested path, the
// animation mirror of a scripted unit, the followers' gaits, and the delayed actions' iterator
// contract as the compiler builds it.
using System;
using System.Collections;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Allies
{
    [TestFixture]
    public class SupportTests
    {
        [TestFixtureSetUp]
        public void ScanTheGrid()
        {
            if (EngineHost.hasBundle) AllyScene.Grid();
        }

        [TearDown]
        public void Clear()
        {
            if (EngineHost.hasBundle) AllyScene.Clear();
        }

        static SimplePathWalker Walker(Vector3 at, Vector3 goal)
        {
            Transform made =
                (Transform)KorvaEngine.Object.Instantiate(AllyScene.Prefabs.walker, at, Quaternion.identity);
            AllyScene.Track(made.gameObject);
            SimplePathWalker walker = made.GetComponent<SimplePathWalker>();
            walker.goal = goal;
            return walker;
        }

        [Test]
        public void AWalkerReachesItsGoalAlongThePathAndLogsTheResultAndTheEnd()
        {
            if (!EngineHost.hasBundle) return;
            EngineHost.ClearLog();
            Vector3 goal = new Vector3(-20, 0, -12);
            SimplePathWalker walker = Walker(new Vector3(-20, 0, -20), goal);
            for (int i = 0; i < 240 && walker.path == null; ++i) EngineHost.StepFrames(1);
            Assert.IsNotNull(walker.path, "a path over the grid");
            Assert.IsNotNull(walker.controller);
            for (int i = 0; i < 300 && walker.cornerIndex < walker.path.points.Length; ++i) EngineHost.StepFrames(1);
            Assert.AreEqual(walker.path.points.Length, walker.cornerIndex, "every corner reached");
            Assert.Less(AllyScene.Horizontal(walker.transform.position, goal), 3.0f);
            Assert.AreEqual(0f, walker.transform.position.y, 0.1f, "on the ground");
            EngineHost.StepFrames(2);
            string log = EngineHost.ReadLog();
            StringAssert.Contains(GameLiterals.PathResultPrefix + "False", log);
            StringAssert.Contains(GameLiterals.EndOfPathMessage, log);
        }

        [Test]
        public void AWalkerWhosePathFailsStaysAndLogsTheFailure()
        {
            if (!EngineHost.hasBundle) return;
            EngineHost.ClearLog();
            Vector3 start = new Vector3(20, 0, -20);
            SimplePathWalker walker = Walker(start, new Vector3(20, 0, -5));
            for (int i = 0; i < 60 && walker.path == null; ++i) EngineHost.StepFrames(1);
            // Asked again for no graph at all: this answer fails and the walker keeps standing.
            walker.path = null;
            start = walker.transform.position;
            EngineHost.ClearLog();
            walker.pathRequester.RequestPath(start, walker.goal, walker.OnPathComplete, 0);
            EngineHost.StepFrames(30);
            Assert.IsNull(walker.path);
            Assert.Less(AllyScene.Horizontal(walker.transform.position, start), 0.01f);
            StringAssert.Contains(GameLiterals.PathResultPrefix + "True", EngineHost.ReadLog());
        }

        [Test]
        public void TheSequencerMirrorsIdleWalkingDyingAndDeadAndNeedsAScriptedUnit()
        {
            if (!EngineHost.hasBundle) return;
            ScriptedUnit unit = AllyScene.Spawn<ScriptedUnit>(AllyScene.Prefabs.ally, new Vector3(0, 0, 40),
                                                              GameLiterals.FirstScriptedUnitTag);
            unit.enabled = false;  // only the sequencer drives the clips here
            AnimationSequencer sequencer = unit.gameObject.AddComponent<AnimationSequencer>();
            EngineHost.StepFrames(2);
            Assert.AreEqual(unit, sequencer.unit);
            Assert.IsTrue(sequencer.initialised);
            Assert.AreEqual(unit.idleClip, sequencer.idleClip);
            Animation clips = unit.animation;
            Assert.IsTrue(clips.IsPlaying(unit.idleClip));
            unit.moving = true;
            unit.behaviourMode = 1;
            EngineHost.StepFrames(2);
            Assert.IsTrue(clips.IsPlaying(GameLiterals.ScriptedWalkClip));
            unit.behaviourMode = 3;
            EngineHost.StepFrames(2);
            Assert.IsTrue(clips.IsPlaying(GameLiterals.RunAnimation));
            unit.dead = true;
            unit.dying = true;
            EngineHost.StepFrames(3);
            Assert.IsTrue(clips.IsPlaying(GameLiterals.DeathClip));
            Assert.AreEqual(3f - 3 * AllyScene.Frame, sequencer.deathHoldTime, 1e-4f, "the hold counts down");
            sequencer.deathHoldTime = 0;
            clips.Stop();
            EngineHost.StepFrames(2);
            Assert.IsFalse(clips.IsPlaying(GameLiterals.DeathClip), "the hold is over: nothing more");
            unit.dying = false;
            EngineHost.StepFrames(2);
            Assert.IsTrue(clips.IsPlaying(GameLiterals.DeathClip), "dead and no longer dying");

            GameObject bare = AllyScene.Tagged("Bare", AllyScene.Stranger, Vector3.zero);
            AnimationSequencer lone = bare.AddComponent<AnimationSequencer>();
            EngineHost.StepFrames(2);
            Assert.IsTrue(lone.initialised);
            Assert.IsNull(lone.unit);
            Assert.AreEqual(GameLiterals.IdleAnimation, lone.idleClip);
        }

        [Test]
        public void OnlyTheSecondAndThirdFollowerWalkAtAnotherSpeedAfterPointEightSeconds()
        {
            if (!EngineHost.hasBundle) return;
            var followers = new System.Collections.Generic.List<ScriptedUnitVariant>();
            for (int i = 0; i < 4; ++i)
                followers.Add(AllyScene.Spawn<ScriptedUnitVariant>(
                    i % 2 == 0 ? AllyScene.Prefabs.follower : AllyScene.Prefabs.runner, new Vector3(30 + 3 * i, 0, 40),
                    GameLiterals.SecondScriptedUnitTag));
            // What the engine's order is, with the speed each had before.
            GameObject[] order = GameObject.FindGameObjectsWithTag(GameLiterals.SecondScriptedUnitTag);
            float[] before = new float[order.Length];
            for (int i = 0; i < order.Length; ++i) before[i] = Gait(order[i]).speed;
            GameObject holder = AllyScene.Tagged("Gaits", AllyScene.Stranger, Vector3.zero);
            holder.AddComponent<CoroutineStarter>();
            EngineHost.StepFrames(23);
            for (int i = 0; i < order.Length; ++i) Assert.AreEqual(before[i], Gait(order[i]).speed, "not before 0.8 s");
            EngineHost.StepFrames(3);
            float[] offsets = { 0f, -0.07f, 0.07f, 0f };
            for (int i = 0; i < order.Length; ++i)
                Assert.AreEqual(before[i] + offsets[i], Gait(order[i]).speed, 1e-5f, "follower " + i);
        }

        // The walk 1 clip, else the run clip.
        static AnimationState Gait(GameObject follower)
        {
            AnimationState walk = follower.animation[GameLiterals.FirstWalkClip];
            return walk ?? follower.animation[GameLiterals.RunAnimation];
        }

        [Test]
        public void EveryDelayedActionIsAPlainIteratorThatWaitsOnceActsOnceAndCannotBeReset()
        {
            if (!EngineHost.hasBundle) return;
            SimpleUnit unit = AllyScene.Spawn<SimpleUnit>(AllyScene.Prefabs.simple, new Vector3(0, -50, 0),
                                                          GameLiterals.SimpleUnitTag);
            IEnumerator ready = unit.GetReadyAfter(0.5f);
            Assert.IsNull(ready.Current);
            Assert.IsTrue(ready.MoveNext(), "state 0 yields the wait");
            Assert.IsInstanceOf<WaitForSeconds>(ready.Current);
            object wait = ready.Current;
            unit.targetsReady = false;
            Assert.IsFalse(ready.MoveNext(), "state 1 acts once and ends");
            Assert.IsTrue(unit.targetsReady);
            Assert.AreSame(wait, ready.Current, "the current value stays the last yielded one");
            Assert.Throws<NotSupportedException>(() => ready.Reset());

            IEnumerator disposed = unit.GetReadyAfter(0.5f);
            disposed.MoveNext();
            ((IDisposable)disposed).Dispose();
            unit.targetsReady = false;
            Assert.IsFalse(disposed.MoveNext(), "a disposed action has ended");
            Assert.IsFalse(unit.targetsReady);

            // Started on the object, the action goes with it.
            CreatureChaser chaser = AllyScene.Spawn<CreatureChaser>(AllyScene.Prefabs.beast, new Vector3(0, 0, 70),
                                                                    GameLiterals.CreatureTag);
            chaser.canAttack = false;
            chaser.StartCoroutine(chaser.RecoverAfter(0.2f));
            KorvaEngine.Object.Destroy(chaser.gameObject);
            EngineHost.StepFrames(10);
            Assert.IsTrue(chaser == null);
            Assert.IsFalse(chaser.canAttack, "the recovery never ran");
        }
    }
}
