// Transitions on real objects: what starts, when the end is reported (once), stopping by value
// mode, the colour kinds on the extra subjects, the editing and copying operations, and a
// transition that outlives a level load.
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
    public class TransitionTests
    {
        GameObject subject;
        List<string> ends;

        [TestFixtureSetUp]
        public void Open()
        {
            Scenes.RunLoop();
        }

        [SetUp]
        public void Reset()
        {
            Scenes.Clear();
            if (subject != null) Object.Destroy(subject);
            subject = new GameObject("Transitioned");
            ends = new List<string>();
        }

        EZTransition Make(string name, params ANIM[] kinds)
        {
            EZTransition t = new EZTransition(name);
            foreach (ANIM kind in kinds) t.AddElement(kind);
            t.AddEndDelegate(x => ends.Add(x.name));
            return t;
        }

        [Test]
        public void TheEndIsReportedOnceWhenTheLastTimedAnimationEnds()
        {
            EZTransition none = Make("none");
            none.Start();
            Assert.AreEqual(0, ends.Count, "no subject: nothing");
            none.MainSubject = subject;
            none.Start();
            Assert.AreEqual(new[] { "none" }, ends.ToArray(), "no elements: at once");

            EZTransition two = Make("two", ANIM.PositionTween, ANIM.ScaleTween);
            two.MainSubject = subject;
            two.animParams[0].duration = 0.5f;
            two.animParams[0].vector = Vector3.one;
            two.animParams[1].duration = 1;
            two.animParams[1].vector = Vector3.one * 2;
            two.Start();
            Assert.IsTrue(two.IsRunning());
            Assert.IsTrue(two.HasTimedAnimationRunning());
            EngineHost.StepFrames(20);
            Assert.AreEqual(1, ends.Count, "the 0.5-s element alone ends nothing");
            EngineHost.StepFrames(12);
            Assert.AreEqual(new[] { "none", "two" }, ends.ToArray());
            Assert.AreEqual(Vector3.one * 2, subject.transform.localScale);
            Assert.IsFalse(two.IsRunning());
            EngineHost.StepFrames(3);
            Assert.AreEqual(2, ends.Count);
        }

        [Test]
        public void ForeverHoldsTheTransitionAndARestartReportsThePreviousRunFirst()
        {
            EZTransition spin = Make("spin", ANIM.RotationTween);
            spin.MainSubject = subject;
            spin.animParams[0].duration = -1;
            spin.animParams[0].vector = new Vector3(0, 90, 0);
            spin.Start();
            EngineHost.StepFrames(40);
            Assert.AreEqual(0, ends.Count);
            Assert.IsTrue(spin.IsRunning());
            Assert.IsFalse(spin.HasTimedAnimationRunning());
            spin.Start();
            Assert.AreEqual(1, ends.Count, "the previous run's end");
            Assert.IsTrue(spin.IsRunning(), "the new run");
            Assert.AreEqual(1, AnimationScheduler.Instance.RunningCount());
            spin.StopRunning();
            Assert.AreEqual(2, ends.Count);
            Assert.IsFalse(spin.IsRunning());
            spin.StopRunning();
            Assert.AreEqual(2, ends.Count, "nothing runs: nothing reported");
        }

        [Test]
        public void StoppingPutsByAnimationsAtTheirEndAndLeavesTheOthers()
        {
            EZTransition t = Make("stop", ANIM.PositionTween, ANIM.ScaleTween);
            t.MainSubject = subject;
            t.animParams[0].mode = MODE.By;
            t.animParams[0].vector = new Vector3(4, 0, 0);
            t.animParams[0].duration = 1;
            t.animParams[1].vector = new Vector3(3, 3, 3);
            t.animParams[1].duration = 1;
            t.Start();
            EngineHost.StepFrames(6);
            t.StopRunning();
            Assert.AreEqual(new Vector3(4, 0, 0), subject.transform.localPosition);
            Assert.AreEqual(1.4f, subject.transform.localScale.x, 1e-3f, "where it stood");
            Assert.AreEqual(1, ends.Count);

            subject.transform.localScale = Vector3.one;
            t.Start();
            EngineHost.StepFrames(6);
            t.StopRunningAtEnd();
            Assert.AreEqual(new Vector3(3, 3, 3), subject.transform.localScale);
            Assert.AreEqual(2, ends.Count, "the second run's stop; its start found nothing running");
            Assert.AreEqual(0, AnimationScheduler.Instance.RunningCount());
        }

        [Test]
        public void ColourKindsAlsoActOnTheExtraSubjects()
        {
            SingleFrameSprite main = SingleFrameSprite.Create("Main sprite", Vector3.zero);
            SingleFrameSprite extra = SingleFrameSprite.Create("Extra sprite", Vector3.zero);
            EZTransition t = Make("fade", ANIM.SpriteColorFade, ANIM.PositionTween);
            t.MainSubject = main.gameObject;
            t.AddExtraSubject(extra.gameObject);
            t.animParams[0].color = Color.red;
            t.animParams[0].duration = 0.1f;
            t.animParams[1].vector = Vector3.one;
            t.animParams[1].duration = 0.1f;
            t.Start();
            EngineHost.StepFrames(5);
            Assert.AreEqual(Color.red, main.tint);
            Assert.AreEqual(Color.red, extra.tint);
            Assert.AreEqual(Vector3.one, main.transform.localPosition);
            Assert.AreEqual(Vector3.zero, extra.transform.localPosition, "other kinds ignore the extra subjects");
            Assert.AreEqual(1, ends.Count);

            t.RemoveExtraSubject(extra.gameObject);
            Assert.IsTrue(t.ExtraSubjects.IsEmpty);
            Object.Destroy(main.gameObject);
            Object.Destroy(extra.gameObject);
        }

        [Test]
        public void EditingAndCopying()
        {
            EZTransition a = new EZTransition("a");
            Assert.AreEqual(0, a.AddElement());
            Assert.AreEqual(ANIM.PositionTween, a.animationTypes[0]);
            Assert.AreSame(a, a.animParams[0].owner);
            a.animParams[0].duration = 2;
            a.AddElement(ANIM.SpriteAlphaFade).color = new Color(0, 0, 0, 0);
            a.SetElementKind(5, ANIM.ScaleTween);  // past the end: ignored
            a.RemoveElement(0);
            Assert.AreEqual(new[] { ANIM.SpriteAlphaFade }, a.animationTypes);
            Assert.Throws<System.IndexOutOfRangeException>(() => a.RemoveElement(3));

            EZTransition empty = new EZTransition("empty"), edited = new EZTransition("edited"),
                         plain = new EZTransition("plain");
            edited.AddElement();
            TransitionSet set = new TransitionSet(new[] { empty, a, edited, plain });
            set.CopyToUnedited(0);
            Assert.AreEqual(0, plain.animationTypes.Length, "a source without elements copies nothing");
            set.CopyToUnedited(1);
            Assert.AreEqual(new[] { ANIM.SpriteAlphaFade }, plain.animationTypes);
            Assert.AreEqual(new Color(0, 0, 0, 0), plain.animParams[0].color);
            Assert.AreSame(plain, plain.animParams[0].owner);
            Assert.AreNotSame(a.animParams[0], plain.animParams[0]);
            Assert.AreEqual(ANIM.PositionTween, edited.animationTypes[0], "edited transitions keep theirs");
            Assert.AreEqual(new[] { "empty", "a", "edited", "plain" }, set.GetNames());

            TransitionSet other = new TransitionSet(new[] { new EZTransition("x"), null });
            set.MarkAllEdited();
            set.CopyTo(other, true);
            Assert.AreEqual(new[] { ANIM.SpriteAlphaFade }, other.list[0].animationTypes,
                            "the unedited empty one took a's");
            Assert.IsTrue(other.list[0].edited);
            set.CopyToNew(other);
            Assert.AreEqual(set.GetNames(), other.GetNames());
            Assert.AreEqual(new[] { ANIM.SpriteAlphaFade }, other.list[1].animationTypes);
            Assert.IsFalse(other.list[1].edited);

            // Labels, and the owners of records that came from elsewhere.
            EZTransition b = new EZTransition("b");
            b.animationTypes = new[] { ANIM.ScaleTween };
            b.animParams = new[] { new AnimationSettings(a) };
            Assert.AreEqual(new[] { "0" + EZTransition.LabelSeparator + "ScaleTween" }, b.GetElementLabels());
            Assert.AreSame(b, b.animParams[0].owner);
        }

        [Test]
        public void ZAKeptTransitionForgetsWhatALevelLoadDropped()
        {
            Object.DontDestroyOnLoad(subject);
            EZTransition t = Make("kept", ANIM.PositionTween);
            t.MainSubject = subject;
            t.animParams[0].vector = Vector3.one;
            t.animParams[0].duration = 5;
            t.Start();
            Assert.IsTrue(t.IsRunning());
            Assert.IsTrue(EngineHost.LoadLevel("Level0"));
            Assert.IsFalse(t.IsRunning(), "its entry went back with the dropped animation");
            Assert.AreEqual(0, ends.Count, "silently");

            // The pooled object serves someone else now; stopping the transition leaves it alone.
            AnimationLog log = new AnimationLog();
            PositionTween other =
                PositionTween.Do(subject, MODE.To, Vector3.one, EZAnimation.Linear, 0.1f, 0, null, log.ended);
            t.StopRunning();
            Assert.IsTrue(other.Running);
            EngineHost.StepFrames(5);
            Assert.AreEqual("end", log.ToString());
            t.Start();
            EngineHost.StepFrames(160);
            Assert.AreEqual(new[] { "kept" }, ends.ToArray(), "the next run reports its end");
            Object.Destroy(subject);
            subject = null;
        }
    }
}
