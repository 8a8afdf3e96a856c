// GameUtility's functions and the two shuffle bags.
using System;
using System.Collections.Generic;
using KorvaEngine;
using NUnit.Framework;

namespace EntityTests
{
    [TestFixture]
    public class UtilityTests
    {
        [Test]
        public void UtilityTable()
        {
            string s = GameLiterals.ThousandsSeparator;
            string[][] groups = {
                new[] { "1234567", "1" + s + "234" + s + "567" },
                new[] { "123", "123" },
                new[] { "1234", "1" + s + "234" },
                new[] { "-123", "-123" },
                new[] { "-500", "-500" },
                new[] { "-1500", "-1" + s + "500" },
                new[] { "-123456", "-123" + s + "456" },
                new[] { "-", "-" },
                new[] { "", "" },
            };
            foreach (string[] row in groups) Assert.AreEqual(row[1], GameUtility.GroupThousands(row[0]), row[0]);

            Assert.AreEqual(
                -90f, GameUtility.SignedAngle(new Vector3(1, 0, 0), new Vector3(0, 0, 1), new Vector3(0, 1, 0)), 1e-4f);
            Assert.AreEqual(
                90f, GameUtility.SignedAngle(new Vector3(1, 0, 0), new Vector3(0, 0, 1), new Vector3(0, -1, 0)), 1e-4f);
            Assert.AreEqual(-90f,
                            GameUtility.SignedAngle(new Vector3(1, 5, 0), new Vector3(0, -3, 1), new Vector3(0, 1, 0)),
                            1e-4f);
            Assert.AreEqual(0f,
                            GameUtility.SignedAngle(new Vector3(1, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0)));

            // Band bounds belong to the lower band.
            float[][] bands = {
                new[] { 20f, 27f }, new[] { 24f, 30f }, new[] { 25f, 31.25f }, new[] { 35f, 40.25f },
                new[] { 45f, 47.25f }, new[] { 55f, 52.25f }, new[] { 65f, 55.25f }, new[] { 75f, 60f },
                new[] { 90f, 63f }, new[] { 100f, 65f }, new[] { 0f, 0f },
            };
            foreach (float[] row in bands)
                Assert.AreEqual(row[1], GameUtility.ScaledDistance(Vector3.zero, new Vector3(row[0], 0, 0)), 1e-3f,
                                "distance " + row[0]);
            Assert.AreEqual(0f, GameUtility.ScaledDistance(Vector3.zero, new Vector3(float.NaN, 0, 0)));

            CollectionAssert.AreEqual(new int[0], GameUtility.RemoveAt(new[] { 7 }, 0));
            CollectionAssert.AreEqual(new[] { 2, 3 }, GameUtility.RemoveAt(new[] { 1, 2, 3 }, 0));
            CollectionAssert.AreEqual(new[] { 1, 3 }, GameUtility.RemoveAt(new[] { 1, 2, 3 }, 1));
            CollectionAssert.AreEqual(new[] { 1, 2 }, GameUtility.RemoveAt(new[] { 1, 2, 3 }, 2));
            Assert.Throws<ArgumentOutOfRangeException>(() => GameUtility.RemoveAt(new[] { 1 }, 1));

            KorvaEngine.Random.seed = 42;
            for (int i = 0; i < 50; ++i)
            {
                Assert.AreEqual(0, GameUtility.RandomIndex(1));
                Assert.AreEqual(0, GameUtility.RandomIndex(0));
                int negative = GameUtility.RandomIndex(-3);
                Assert.That(negative >= -2 && negative <= 0, "negative count gives count + 1 .. 0: " + negative);
                int index = GameUtility.RandomIndex(5);
                Assert.That(index >= 0 && index < 5);
            }

            int[] input = new int[999];
            for (int i = 0; i < input.Length; ++i) input[i] = i;
            int[] shuffled = GameUtility.Shuffle(input);
            CollectionAssert.AreEquivalent(input, shuffled);
            CollectionAssert.AreNotEqual(input, shuffled);
            Assert.Throws<ArgumentException>(() => GameUtility.Shuffle(new int[1000]), "keys would run out");
        }

        // A sound's clip is picked without shifting the game's random numbers when there is no
        // choice: the units' plays stay the same whether their sounds are set or not.
        [Test]
        public void PickingTheOnlyClipDrawsNoRandomNumber()
        {
            var cases =
                new[] { new { clips = (AudioClip[])null, draws = 0 }, new { clips = new AudioClip[0], draws = 0 },
                        new { clips = new AudioClip[1], draws = 0 }, new { clips = new AudioClip[3], draws = 1 } };
            foreach (var c in cases)
            {
                KorvaEngine.Random.seed = 11;
                for (int i = 0; i < c.draws; ++i) KorvaEngine.Random.Range(0, 3);
                float expected = KorvaEngine.Random.value;
                KorvaEngine.Random.seed = 11;
                Assert.IsNull(GameUtility.PickClip(c.clips));
                Assert.AreEqual(expected, KorvaEngine.Random.value,
                                "clips: " + (c.clips == null ? "null" : c.clips.Length.ToString()));
            }
        }

        [Test]
        public void ShuffleBagsReturnEveryEntryOncePerCycle()
        {
            KorvaEngine.Random.seed = 7;
            ShuffleBag bag = new ShuffleBag();
            Assert.AreEqual(0, bag.Next(), "a fresh bag");
            bag.Add(1, 20);
            bag.Add(2, 40);
            bag.Add(3, 0);
            for (int cycle = 0; cycle < 3; ++cycle)
            {
                int ones = 0, twos = 0;
                for (int i = 0; i < 60; ++i)
                {
                    int v = bag.Next();
                    if (v == 1) ++ones; else if (v == 2) ++twos; else Assert.Fail("drew " + v);
                }
                Assert.AreEqual(20, ones, "cycle " + cycle);
                Assert.AreEqual(40, twos);
            }

            // Adding in mid-cycle makes every entry drawable again from the next draw.
            ShuffleBag small = new ShuffleBag();
            small.Add(1, 1);
            small.Add(2, 1);
            small.Add(3, 1);
            int first = small.Next();
            small.Add(4, 1);
            List<int> cycleAfterAdd = new List<int>();
            for (int i = 0; i < 4; ++i) cycleAfterAdd.Add(small.Next());
            CollectionAssert.AreEquivalent(new[] { 1, 2, 3, 4 }, cycleAfterAdd, "after drawing " + first);

            ShuffleBag one = new ShuffleBag();
            one.Add(9, 1);
            for (int i = 0; i < 5; ++i) Assert.AreEqual(9, one.Next());
            one.Clear();
            Assert.AreEqual(0, one.Next(), "a cleared bag");

            FloatShuffleBag floats = new FloatShuffleBag();
            Assert.AreEqual(0f, floats.Next());
            floats.Add(0.5f, 2);
            floats.Add(1.5f, 1);
            List<float> drawn = new List<float>();
            for (int i = 0; i < 3; ++i) drawn.Add(floats.Next());
            CollectionAssert.AreEquivalent(new[] { 0.5f, 0.5f, 1.5f }, drawn);
            floats.Clear();
            Assert.AreEqual(0f, floats.Next());
        }
    }
}
