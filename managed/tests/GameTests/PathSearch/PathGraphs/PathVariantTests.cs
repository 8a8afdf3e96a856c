// The path object's time slicing on a test clock and on its default one, its parent-cycle guard,
// and the cost-limited, avoiding and comparer-ended variants.
using System;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace PathGraphTests
{
    [TestFixture]
    public class PathVariantTests
    {
        PathFinder finder;
        TestGraph line;

        [SetUp]
        public void SetUp()
        {
            finder = PathGraphScene.StartFinder(f => f.logDetail = PathLogDetail.ErrorsOnly);
            line = PathGraphScene.LineGraph(2000, 0);
            finder.graphs = new NavGraph[] { line };
            finder.NumberAreas();
        }

        [TearDown]
        public void TearDown()
        {
            Path.searchClock = PathDefaults.Clock;
            PathGraphScene.StopFinder(finder);
            PathGraphScene.Fresh();
        }

        static class PathDefaults
        {
            public static readonly Func<long> Clock = Path.searchClock;
        }

        // Prepares and begins a path without the queue, as the processor does.
        static void Begin(Path path)
        {
            path.PrepareSearch();
            Assert.IsFalse(path.failed, path.errorText);
            path.BeginSearch();
        }

        [Test]
        public void EachStepExpands502NodesWhenTheClockIsAlwaysPastTheBudget()
        {
            long now = 0;
            Path.searchClock = () => now += 1000000; // every read a tenth of a second later
            Path path = new Path(Vector3.zero, new Vector3(1999f, 0f, 0f), null);
            Begin(path);
            int before = path.expandedCount;
            path.SearchStep(1f);
            Assert.AreEqual(502, path.expandedCount - before);
            path.SearchStep(1f);
            Assert.AreEqual(1004, path.expandedCount - before);

            long reads = 0;
            Path.searchClock = () => { reads++; return 0; }; // never past the budget
            path.SearchStep(1f);
            Assert.IsTrue(path.reachedEnd);
            Assert.AreEqual(2 + (1999 - 1004 - 1) / 501, reads, "read at entry, every 501 expansions, at the end");
        }

        // On the host's virtual clock the default clock stands still, so even a budget of a
        // billionth of a millisecond ends no slice early, and the search's time stays 0.
        [Test]
        public void TheDefaultClockStandsStillOnTheVirtualClock()
        {
            Path path = new Path(Vector3.zero, new Vector3(1999f, 0f, 0f), null);
            Begin(path);
            long before = Path.searchClock();
            path.SearchStep(1e-9f);
            Assert.IsTrue(path.reachedEnd, "one step");
            Assert.AreEqual(0f, path.searchMilliseconds);
            EngineHost.StepFrames(3);
            Assert.AreEqual(before, Path.searchClock());
        }

        // Which fields each log mode writes, failed or not.
        [TestCase(PathLogDetail.Silent, false, "")]
        [TestCase(PathLogDetail.Silent, true, "")]
        [TestCase(PathLogDetail.ErrorsOnly, false, "")]
        [TestCase(PathLogDetail.ErrorsOnly, true, "failed time expanded error search")]
        [TestCase(PathLogDetail.Basic, false, "completed time expanded length search")]
        [TestCase(PathLogDetail.Basic, true, "failed time expanded error search")]
        [TestCase(PathLogDetail.Full, false,
                  "completed time expanded length steps end g h f point graph start point graph open search")]
        [TestCase(PathLogDetail.Full, true, "failed time expanded error search")]
        public void ResultTextsFollowTheLogMode(PathLogDetail mode, bool failed, string fields)
        {
            Path path = new Path(Vector3.zero, new Vector3(3f, 0f, 0f), null);
            Begin(path);
            path.SearchStep(100f);
            path.failed = failed;
            string text = path.DescribeResult(mode);
            string[][] labels = {
                new[] { "failed", GameLiterals.PathFailedHeading },
                new[] { "completed", GameLiterals.PathCompletedHeading },
                new[] { "time", GameLiterals.PathTimeLabel },
                new[] { "expanded", GameLiterals.PathExpandedLabel },
                new[] { "length", GameLiterals.PathLengthLabel },
                new[] { "steps", GameLiterals.PathStepsLabel },
                new[] { "end", GameLiterals.PathEndNodeHeading },
                new[] { "g", GameLiterals.PathGLabel },
                new[] { "h", GameLiterals.PathHLabel },
                new[] { "f", GameLiterals.PathFLabel },
                new[] { "point", GameLiterals.PathPointLabel },
                new[] { "graph", GameLiterals.PathGraphLabel },
                new[] { "start", GameLiterals.PathStartNodeHeading },
                new[] { "open", GameLiterals.PathOpenListLabel },
                new[] { "error", GameLiterals.PathErrorLabel },
                new[] { "search", GameLiterals.PathSearchNumberLabel },
            };
            // The labels found, in the order they stand in the text.
            System.Collections.Generic.List<string> found = new System.Collections.Generic.List<string>();
            int at = 0;
            while (at < text.Length)
            {
                int best = -1, bestAt = int.MaxValue;
                for (int i = 0; i < labels.Length; i++)
                {
                    int p = text.IndexOf(labels[i][1], at, StringComparison.Ordinal);
                    if (p >= 0 && (p < bestAt || (p == bestAt && labels[i][1].Length > labels[best][1].Length)))
                    {
                        best = i;
                        bestAt = p;
                    }
                }
                if (best < 0)
                    break;
                found.Add(labels[best][0]);
                at = bestAt + labels[best][1].Length;
            }
            Assert.AreEqual(fields, string.Join(" ", found.ToArray()), text);
        }

        [Test]
        public void AParentCycleFailsThePathInsteadOfLooping()
        {
            Path path = new Path(Vector3.zero, new Vector3(3f, 0f, 0f), null);
            PathNode[] n = line.nodeArray;
            for (int i = 0; i < 1500; i++)
                n[i].parent = n[i + 1];
            n[1500].parent = n[0];
            path.BuildResult(n[1]);
            Assert.IsTrue(path.failed);
            Assert.AreEqual(GameLiterals.PathTooLong, path.errorText);
            Assert.IsNull(path.nodes);
            for (int i = 0; i <= 1500; i++)
                n[i].parent = null;
        }

        [Test]
        public void CostLimitedPathsEndAtTheLimitOrTheLastNodeTheyReach()
        {
            PathVariantC none = new PathVariantC(new Vector3(3f, 0f, 0f), 0, null);
            Begin(none);
            Assert.IsTrue(none.reachedEnd);
            Assert.AreEqual(1, none.nodes.Length);
            PathVariantC made = new PathVariantC();
            made.Setup(new Vector3(3f, 0f, 0f), Vector3.zero, null, true);
            Assert.AreEqual(0, made.costLimit);

            PathVariantC limited = new PathVariantC(new Vector3(10f, 0f, 0f), 350, null);
            Begin(limited);
            limited.SearchStep(100f);
            Assert.IsTrue(limited.reachedEnd);
            Assert.IsFalse(limited.failed);
            Assert.AreEqual(400, limited.nodes[limited.nodes.Length - 1].g, "the first node at or past the limit");
            Assert.AreEqual(5, limited.nodes.Length);
            limited.Deliver();
            Assert.AreEqual(limited.nodes[4], limited.endNode);
            Assert.AreEqual(Int3.ToVector3(limited.endNode.position), limited.requestedEnd);

            TestGraph island = PathGraphScene.LineGraph(3, 9);
            finder.graphs = new NavGraph[] { island };
            finder.NumberAreas();
            PathVariantC small = new PathVariantC(new Vector3(0f, 0f, 9f), 100000, null);
            Begin(small);
            small.SearchStep(100f);
            Assert.IsTrue(small.reachedEnd, "an island below the limit ends without a failure");
            Assert.IsFalse(small.failed);
            Assert.AreEqual(3, small.nodes.Length);
        }

        [Test]
        public void AvoidingPathsRunAwayFromThePoint()
        {
            finder.heuristicKind = (int)HeuristicKind.None;
            PathVariantB away = new PathVariantB(new Vector3(100f, 0f, 0f), new Vector3(90f, 0f, 0f), 300, null);
            Begin(away);
            Assert.AreEqual(HeuristicKind.Euclidean, away.heuristicKind);
            Assert.AreEqual(-2f, away.heuristicWeight);
            away.SearchStep(100f);
            Assert.IsTrue(away.reachedEnd);
            Assert.AreEqual(new Int3(10300, 0, 0), away.nodes[away.nodes.Length - 1].position, "away from x = 90");
        }

        class StartAccepter : PathComparer
        {
            public override bool IsEnd(Path path, PathNode node) { return node == path.startNode; }
        }

        class MarkAccepter : PathComparer
        {
            public override bool IsEnd(Path path, PathNode node) { return ((TestNode)node).mark == 107; }
        }

        [Test]
        public void AComparerDecidesWhereTheSearchEnds()
        {
            PathVariantD atStart = new PathVariantD(new Vector3(2f, 0f, 0f), new Vector3(9f, 0f, 0f), null);
            atStart.endTest = new StartAccepter();
            Begin(atStart);
            Assert.IsTrue(atStart.reachedEnd, "accepted at BeginSearch");
            Assert.AreEqual(1, atStart.nodes.Length);
            Assert.AreSame(atStart.startNode, atStart.endNode);

            PathVariantD marked = new PathVariantD(new Vector3(2f, 0f, 0f), new Vector3(20f, 0f, 0f), null);
            marked.endTest = new MarkAccepter();
            Begin(marked);
            marked.SearchStep(100f);
            Assert.IsTrue(marked.reachedEnd);
            Assert.AreEqual(107, ((TestNode)marked.endNode).mark);
            Assert.AreEqual(6, marked.nodes.Length);
        }
    }
}
