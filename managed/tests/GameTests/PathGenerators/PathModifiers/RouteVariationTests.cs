// Route variation: the penalty over all nodes returns to the baseline plus exactly the last
// selection at every search, Spread 0 or 1 selects every node, two paths before a search leave
// only the second's penalty, a changed Penalty still takes back what was added, the path is not
// changed, the engine's shared random sequence is untouched, and a negative Spread ends.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace PathModifierTests
{
    [TestFixture]
    public class RouteVariationTests
    {
        GameObject holder;
        SeededRandomModifier modifier;
        PathNode[] all;

        [SetUp]
        public void MakeModifier()
        {
            holder = new GameObject("Route Variation");
            modifier = holder.AddComponent<SeededRandomModifier>();
            all = new PathNode[60];
            System.Random random = new System.Random(1150);
            for (int i = 0; i < all.Length; i++)
            {
                all[i] = new PathNode();
                all[i].penalty = random.Next(0, 50);
            }
        }

        [TearDown]
        public void DropModifier()
        {
            PathFinder.SearchStarting -= modifier.OnNextPathSearch;
            KorvaEngine.Object.Destroy(holder);
        }

        Path PathOver(int first, int count)
        {
            Path path = new Path();
            path.nodes = new PathNode[count];
            Array.Copy(all, first, path.nodes, 0, count);
            path.points = new Vector3[count];
            return path;
        }

        long Sum()
        {
            long sum = 0;
            foreach (PathNode node in all)
                sum += node.penalty;
            return sum;
        }

        static void Search()
        {
            PathCallback handlers = PathFinder.SearchStarting;
            if (handlers != null)
                handlers(new Path());
        }

        [Test]
        public void EverySearchLeavesTheBaselinePlusTheLastSelection()
        {
            long baseline = Sum();
            int[] before = Array.ConvertAll(all, n => n.penalty);
            modifier.Apply(PathOver(0, 40), PathDataKind.All);
            Assert.IsTrue(modifier.handlerRegistered);
            Assert.AreEqual(baseline, Sum(), "nothing before the search");
            Search();
            Assert.IsFalse(modifier.handlerRegistered, "once per Apply");
            int selected = 0;
            for (int i = 0; i < all.Length; i++)
            {
                int added = all[i].penalty - before[i];
                Assert.IsTrue(added == 0 || (added == 1000 && i < 40), "node " + i);
                selected += added / 1000;
            }
            Assert.Greater(selected, 2);
            Assert.Less(selected, 40, "a selection, not every node");
            Assert.AreEqual(baseline + 1000L * selected, Sum());
            Search();
            Assert.AreEqual(baseline + 1000L * selected, Sum(), "no Apply, no change");

            for (int round = 0; round < 10; round++)
            {
                modifier.Apply(PathOver(round * 2, 30), PathDataKind.All);
                Search();
                int count = 0;
                for (int i = 0; i < all.Length; i++)
                    if (all[i].penalty - before[i] != 0)
                    {
                        Assert.AreEqual(1000, all[i].penalty - before[i]);
                        Assert.IsTrue(i >= round * 2 && i < round * 2 + 30);
                        count++;
                    }
                Assert.AreEqual(baseline + 1000L * count, Sum(), "round " + round);
            }
        }

        [Test]
        public void SpreadsOfOneOrLessSelectEveryNodeAndNegativeOnesEnd()
        {
            foreach (int spread in new[] { 1, 0, -5 })
            {
                long baseline = Sum();
                modifier.Spread = spread;
                modifier.Apply(PathOver(10, 20), PathDataKind.All);
                Search();
                modifier.Apply(PathOver(0, 0), PathDataKind.All);
                long withSelection = Sum();
                Search();
                Assert.AreEqual(20L * 1000, withSelection - Sum(), "spread " + spread);
                Assert.AreEqual(baseline, Sum(), "spread " + spread + ": taken back");
            }
        }

        [Test]
        public void TwoPathsBeforeASearchPenaliseOnlyTheSecondOnce()
        {
            int[] before = Array.ConvertAll(all, n => n.penalty);
            modifier.Spread = 1;
            modifier.Apply(PathOver(0, 10), PathDataKind.All);
            Path second = PathOver(30, 10);
            PathNode[] nodes = (PathNode[])second.nodes.Clone();
            Vector3[] points = second.points;
            modifier.Apply(second, PathDataKind.All);
            Assert.AreSame(points, second.points, "the path leaves unchanged");
            Assert.AreEqual(nodes, second.nodes);
            Search();
            for (int i = 0; i < all.Length; i++)
                Assert.AreEqual(i >= 30 && i < 40 ? 1000 : 0, all[i].penalty - before[i], "node " + i);
        }

        [Test]
        public void AChangedPenaltyStillTakesBackWhatWasAdded()
        {
            long baseline = Sum();
            modifier.Apply(PathOver(0, 50), PathDataKind.All);
            Search();
            modifier.Penalty = 500;
            modifier.Apply(PathOver(0, 50), PathDataKind.All);
            Search();
            long withHalf = Sum();
            Assert.AreEqual(0, (withHalf - baseline) % 500);
            modifier.Apply(PathOver(0, 0), PathDataKind.All);
            Search();
            Assert.AreEqual(baseline, Sum());
            Assert.AreEqual(500, modifier.appliedPenalty);
        }

        [Test]
        public void TheEnginesSharedRandomSequenceIsUntouched()
        {
            EngineHost.Seed(77);
            float[] plain = { KorvaEngine.Random.Range(0f, 1f), KorvaEngine.Random.Range(0f, 1f),
                              KorvaEngine.Random.Range(0f, 1f) };
            EngineHost.Seed(77);
            List<float> mixed = new List<float>();
            for (int i = 0; i < 3; i++)
            {
                modifier.Apply(PathOver(i, 30), PathDataKind.All);
                Search();
                mixed.Add(KorvaEngine.Random.Range(0f, 1f));
            }
            Assert.AreEqual(plain, mixed.ToArray());
        }
    }
}
