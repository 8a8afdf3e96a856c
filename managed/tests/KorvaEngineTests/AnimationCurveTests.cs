using System;
using KorvaEngine;
using NUnit.Framework;

namespace KorvaEngineTests
{
    [TestFixture]
    public class AnimationCurveTests
    {
        [Test]
        public void WrapModesReadBackThroughTheCurveCodes()
        {
            AnimationCurve curve = new AnimationCurve();
            Assert.AreEqual(WrapMode.ClampForever, curve.preWrapMode);
            Assert.AreEqual(WrapMode.ClampForever, curve.postWrapMode);
            int[,] table = { { 1, 8 }, { 0, 8 }, { 2, 2 }, { 4, 4 }, { 8, 8 } };
            for (int i = 0; i < table.GetLength(0); ++i)
            {
                curve.postWrapMode = (WrapMode)table[i, 0];
                Assert.AreEqual(table[i, 1], (int)curve.postWrapMode, "set " + table[i, 0]);
            }
        }

        [Test]
        public void KeysAreKeptInTimeOrder()
        {
            AnimationCurve curve = new AnimationCurve();
            curve.keys = new Keyframe[] { new Keyframe(3, 0), new Keyframe(1, 0), new Keyframe(2, 0) };
            Keyframe[] keys = curve.keys;
            Assert.AreEqual(3, keys.Length);
            Assert.AreEqual(1f, keys[0].time);
            Assert.AreEqual(3f, keys[2].time);
            Assert.AreEqual(2f, curve[1].time);
            Assert.AreEqual(0, new AnimationCurve().keys.Length);
            curve.keys = null;
            Assert.AreEqual(0, curve.length);
        }

        [Test]
        public void AddingKeys()
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 5), new Keyframe(2, 0));
            Assert.AreEqual(-1, curve.AddKey(1, 9));
            Assert.AreEqual(5f, curve[1].value);
            Assert.AreEqual(1, curve.AddKey(0.5f, 4));
            Assert.AreNotEqual(0f, curve[0].outTangent);  // the neighbours were smoothed
            Assert.AreNotEqual(0f, curve[2].inTangent);
            AnimationCurve plain = new AnimationCurve(new Keyframe(0, 0), new Keyframe(2, 0));
            Assert.AreEqual(1, plain.AddKey(new Keyframe(1, 3, 7, 7)));
            Assert.AreEqual(0f, plain[0].outTangent);
            Assert.AreEqual(7f, plain[1].inTangent);
        }

        [Test]
        public void EvaluationAndFactories()
        {
            Assert.AreEqual(2f, AnimationCurve.Linear(0, 0, 2, 4).Evaluate(1), 1e-6f);
            AnimationCurve ease = AnimationCurve.EaseInOut(0, 0, 1, 1);
            Assert.AreEqual(0.5f, ease.Evaluate(0.5f), 1e-6f);
            Assert.AreEqual(1f, ease.Evaluate(5f));
        }

        [Test]
        public void BadIndexesRaiseAndChangeNothing()
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1));
            Assert.Throws<IndexOutOfRangeException>(delegate { Keyframe k = curve[2]; });
            Assert.Throws<IndexOutOfRangeException>(delegate { curve.RemoveKey(-1); });
            Assert.Throws<IndexOutOfRangeException>(delegate { curve.MoveKey(5, new Keyframe(3, 0)); });
            Assert.Throws<IndexOutOfRangeException>(delegate { curve.SmoothTangents(2, 0); });
            Assert.AreEqual(2, curve.length);
        }

        [Test]
        public void MovingAKeyNeverLosesIt()
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1), new Keyframe(2, 2));
            // Onto the first remaining key's time: the key stays, at its old time.
            int index = curve.MoveKey(1, new Keyframe(0, 1));
            Assert.AreEqual(3, curve.length);
            Assert.AreEqual(1f, curve[index].time);
            index = curve.MoveKey(1, new Keyframe(1.5f, 1));
            Assert.AreEqual(1.5f, curve[index].time);
        }
    }
}
