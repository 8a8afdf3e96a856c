// Multi-goal paths on real frames and driven step by step: every heuristic-target mode against
// breadth-first distances, the per-target results and handlers, the first-found search, the
// reversed form, the moving heuristic target, the target marks, the failures, the result text,
// and the requester's multi-goal requests with their graph mask and cancellation.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace PathGraphTests
{
    [TestFixture]
    public class MultiGoalPathTests
    {
        PathFinder finder;
        TestGraph grid;
        GameObject unit;

        // A 7 by 7 four-neighbour grid with a wall at x = 3 open only at z = 6, and a two-node
        // island far off in its own area.
        [SetUp]
        public void SetUp()
        {
            finder = PathGraphScene.StartFinder(f => f.logDetail = PathLogDetail.ErrorsOnly);
            grid = PathGraphScene.GridGraph(7, 7, false, (x, z) => x == 3 && z < 6);
            TestGraph island = PathGraphScene.LineGraph(2, 40);
            foreach (PathNode node in island.nodeArray)
                node.graphIndex = 1;
            finder.smallAreaLimit = 0;
            finder.graphs = new NavGraph[] { grid, island };
            finder.NumberAreas();
        }

        [TearDown]
        public void TearDown()
        {
            if (unit != null)
                Object.Destroy(unit);
            unit = null;
            PathFinder.SearchFinished = null;
            PathGraphScene.StopFinder(finder);
            PathGraphScene.Fresh();
        }

        static void Run(Path path)
        {
            for (int frame = 0; frame < 200 && !path.delivered; frame++)
                EngineHost.StepFrames(1);
            Assert.IsTrue(path.delivered);
        }

        PathNode At(int x, int z)
        {
            return grid.nodeArray[x + 7 * z];
        }

        // Breadth-first step counts from the node over walkable grid nodes.
        int[] StepsFrom(PathNode from)
        {
            int[] steps = new int[49];
            for (int i = 0; i < 49; i++)
                steps[i] = -1;
            Queue<PathNode> open = new Queue<PathNode>();
            steps[System.Array.IndexOf(grid.nodeArray, from)] = 0;
            open.Enqueue(from);
            while (open.Count > 0)
            {
                PathNode n = open.Dequeue();
                int at = steps[System.Array.IndexOf(grid.nodeArray, n)];
                foreach (PathNode m in n.links)
                {
                    int k = System.Array.IndexOf(grid.nodeArray, m);
                    if (m.walkable && steps[k] < 0)
                    {
                        steps[k] = at + 1;
                        open.Enqueue(m);
                    }
                }
            }
            return steps;
        }

        static void AssertChain(PathNode[] chain, PathNode first, PathNode last)
        {
            Assert.AreSame(first, chain[0]);
            Assert.AreSame(last, chain[chain.Length - 1]);
            for (int i = 0; i + 1 < chain.Length; i++)
                Assert.IsTrue(chain[i].HasLink(chain[i + 1]), "consecutive nodes are linked");
        }

        [TestCase(TargetHeuristicMode.Off)]
        [TestCase(TargetHeuristicMode.Mean)]
        [TestCase(TargetHeuristicMode.RollingMean)]
        [TestCase(TargetHeuristicMode.BoxCentre)]
        [TestCase(TargetHeuristicMode.RollingBoxCentre)]
        [TestCase(TargetHeuristicMode.FarthestFirst)]
        public void EveryReachableTargetGetsItsOwnPathAndTheOneInAnotherAreaIsLeftOut(TargetHeuristicMode mode)
        {
            // Behind the wall, beside the start, on the start node, in the island's area.
            Vector3[] targets = { new Vector3(6f, 0f, 0f), new Vector3(1f, 0f, 2f), new Vector3(0f, 0f, 0f),
                                  new Vector3(5f, 0f, 4f), new Vector3(0f, 0f, 40f) };
            PathNode[] expectedNodes = { At(6, 0), At(1, 2), At(0, 0), At(5, 4), finder.graphs[1].nodeArray[0] };
            List<string> seen = new List<string>();
            PathCallback[] handlers = new PathCallback[targets.Length];
            for (int i = 0; i < targets.Length; i++)
            {
                int target = i;
                handlers[i] = p => seen.Add(target + " " + p.failed + " " + (p.nodes == null ? -1 : p.nodes.Length) +
                                            " " + (p.endNode == expectedNodes[target]));
            }
            int finals = 0;
            MultiGoalPath path = new MultiGoalPath(Vector3.zero, targets, handlers, p => finals++);
            path.targetHeuristicMode = mode;
            path.nodeConstraint.checkArea = false; // the island target keeps its own node
            PathFinder.QueuePath(path);
            Run(path);

            int[] steps = StepsFrom(At(0, 0));
            List<string> expected = new List<string>();
            for (int i = 0; i < 4; i++)
            {
                int want = steps[System.Array.IndexOf(grid.nodeArray, expectedNodes[i])];
                PathNode[] chain = path.targetNodeLists[i];
                AssertChain(chain, At(0, 0), expectedNodes[i]);
                if (mode == TargetHeuristicMode.Off)
                    Assert.AreEqual(want, chain.Length - 1, "target " + i + ": a cost-ordered search is shortest");
                else
                    Assert.GreaterOrEqual(chain.Length - 1, want);
                Assert.AreEqual(chain.Length, path.targetPointLists[i].Length);
                Assert.AreEqual(Int3.ToVector3(expectedNodes[i].position), path.targetPointLists[i][chain.Length - 1]);
                expected.Add(i + " False " + chain.Length + " True");
            }
            expected.Add("4 True -1 True");
            CollectionAssert.AreEqual(expected, seen, "each handler once, in target order, set up for its target");
            Assert.AreEqual(1, path.targetNodeLists[2].Length, "the target on the start node");
            Assert.IsTrue(path.targetDone[4]);
            Assert.IsNull(path.targetPointLists[4]);
            Assert.AreEqual(1, finals);
            Assert.IsFalse(path.failed, "one target found is enough");
            Assert.IsTrue(path.reachedEnd);
            Assert.AreSame(path.targetNodeLists[4], path.nodes, "left as the last target's list");
            foreach (PathNode node in grid.nodeArray)
                Assert.IsFalse(node.targetMark, "no mark outlives the search");
            Assert.IsFalse(finder.graphs[1].nodeArray[0].targetMark);
        }

        [Test]
        public void TheFirstFoundSearchEndsAtTheCheapestTargetWithoutAHeuristic()
        {
            unit = new GameObject("Unit");
            PathRequester requester = unit.AddComponent<PathRequester>();
            List<string> calls = new List<string>();
            RecordingModifier recorder = new RecordingModifier("R", 1, calls);
            requester.AddModifier(recorder);
            int answers = 0;
            // The nearer target by straight line is behind the wall; the cheaper one is not.
            Vector3[] targets = { new Vector3(4f, 0f, 0f), new Vector3(0f, 0f, 5f) };
            MultiGoalPath path = (MultiGoalPath)requester.RequestMultiGoalPath(new Vector3(2f, 0f, 0f), targets, false,
                                                                               p => answers++, -1);
            Run(path);
            Assert.AreEqual(1, answers);
            Assert.AreEqual(HeuristicKind.None, path.heuristicKind);
            Assert.AreEqual(1, path.firstFoundTarget);
            Assert.IsFalse(path.targetDone[0]);
            Assert.IsNull(path.targetNodeLists[0]);
            AssertChain(path.nodes, At(2, 0), At(0, 5));
            Assert.AreEqual(8, path.nodes.Length);
            Assert.AreSame(At(0, 5), path.endNode);
            Assert.AreEqual(new Vector3(0f, 0f, 5f), path.requestedEnd);
            Assert.AreSame(path.points, path.targetPointLists[1]);
            Assert.IsFalse(path.failed);
            CollectionAssert.AreEqual(
                new[] { "0 R", "1 R", "2 R All" }, calls,
                "modifiers before the search and on the found target only, not again for the unit");
            Assert.AreSame(path.nodes, requester.lastNodePath);
        }

        [Test]
        public void AReversedPathRunsFromEachStartToTheCommonEnd()
        {
            unit = new GameObject("Unit");
            PathRequester requester = unit.AddComponent<PathRequester>();
            List<string> ends = new List<string>();
            requester.rawPathHook = p =>
                ends.Add(p.requestedStart + " " + (p.startNode == p.nodes[0]) + " " +
                         (p.endNode == p.nodes[p.nodes.Length - 1]) + " " + p.endNode.position);
            Vector3[] starts = { new Vector3(6.2f, 0f, 0f), new Vector3(0f, 0f, 3.1f) };
            MultiGoalPath path =
                (MultiGoalPath)requester.RequestMultiStartPath(starts, new Vector3(1f, 0f, 0f), true, null, -1);
            Run(path);
            Assert.IsTrue(path.reversed);
            AssertChain(path.targetNodeLists[0], At(6, 0), At(1, 0));
            AssertChain(path.targetNodeLists[1], At(0, 3), At(1, 0));
            Int3 end = At(1, 0).position;
            CollectionAssert.AreEqual(new[] { new Vector3(6.2f, 0f, 0f) + " True True " + end,
                                              new Vector3(0f, 0f, 3.1f) + " True True " + end },
                                      ends, "each target's handler sees its own start");
            // The default modifier put each start's requested point first and the end's last.
            Assert.AreEqual(new Vector3(6.2f, 0f, 0f), path.targetPointLists[0][0]);
            Assert.AreEqual(new Vector3(0f, 0f, 3.1f), path.targetPointLists[1][0]);
            Assert.AreEqual(new Vector3(1f, 0f, 0f), path.targetPointLists[1][path.targetPointLists[1].Length - 1]);
        }

        // Targets on one line at 9, 0 and 1 from a start at 3.
        MultiGoalPath LinePath(TargetHeuristicMode mode)
        {
            TestGraph line = PathGraphScene.LineGraph(10, 0);
            finder.graphs = new NavGraph[] { line };
            finder.NumberAreas();
            Vector3[] targets = { new Vector3(9f, 0f, 0f), new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f) };
            MultiGoalPath path = new MultiGoalPath(new Vector3(3f, 0f, 0f), targets, null, null);
            path.targetHeuristicMode = mode;
            return path;
        }

        static void AssertHeapOrder(NodeBinaryHeap heap)
        {
            for (int i = 2; i < heap.count; i++)
                Assert.GreaterOrEqual(heap[i].F, heap[i / 2].F, "heap order at " + i);
        }

        [TestCase(TargetHeuristicMode.Mean, 333, 333)]
        [TestCase(TargetHeuristicMode.BoxCentre, 450, 450)]
        [TestCase(TargetHeuristicMode.RollingMean, 333, -1)]
        [TestCase(TargetHeuristicMode.RollingBoxCentre, 450, -1)]
        [TestCase(TargetHeuristicMode.FarthestFirst, 900, -1)]
        public void TheHeuristicTargetStandsForTheOpenTargetsAndMovesAsTheyAreFound(TargetHeuristicMode mode, int first,
                                                                                    int fixedX)
        {
            MultiGoalPath path = LinePath(mode);
            path.PrepareSearch();
            Assert.IsFalse(path.failed, path.errorText);
            Assert.AreEqual(first, path.targetInt.x);
            if (mode == TargetHeuristicMode.FarthestFirst)
                Assert.AreEqual(0, path.farTarget);
            path.BeginSearch();
            Assert.IsTrue(path.targetNodes[0].targetMark);
            CollectionAssert.Contains(PathFinder.SearchFinished.GetInvocationList(),
                                      (PathCallback)path.ClearTargetFlags);
            int pauses = 0;
            List<int> farTargets = new List<int>();
            while (!path.reachedEnd && !path.failed && pauses < 10)
            {
                path.SearchStep(float.MaxValue);
                pauses++;
                farTargets.Add(path.farTarget);
                AssertHeapOrder(path.openList);
                if (fixedX >= 0)
                {
                    Assert.AreEqual(fixedX, path.targetInt.x, "a fixed heuristic target");
                    continue;
                }
                if (path.reachedEnd)
                    break;
                // A moving target follows the targets still open.
                List<int> open = new List<int>();
                for (int i = 0; i < 3; i++)
                    if (!path.targetDone[i])
                        open.Add(path.targetNodes[i].position.x);
                if (mode == TargetHeuristicMode.RollingMean)
                    Assert.AreEqual(Mathf.RoundToInt(open.ConvertAll(x => x * 0.01f).Sum() / open.Count * 100f),
                                    path.targetInt.x);
                else if (mode == TargetHeuristicMode.RollingBoxCentre)
                    Assert.AreEqual((open.Min() + open.Max()) / 2, path.targetInt.x);
            }
            Assert.IsTrue(path.reachedEnd);
            Assert.AreEqual(3, pauses, "each target found but the last ends its step");
            if (mode == TargetHeuristicMode.FarthestFirst)
                CollectionAssert.AreEqual(new[] { 1, 1, 1 }, farTargets, "after the farthest, the farthest remaining");
            for (int i = 0; i < 3; i++)
                AssertChain(path.targetNodeLists[i], finder.graphs[0].nodeArray[3], path.targetNodes[i]);

            using (LogCapture log = new LogCapture())
            {
                path.targetNodes[1].targetMark = true;
                PathFinder.SearchFinished(new Path());
                CollectionAssert.AreEqual(new[] { GameLiterals.MultiPathWrongPath }, log.messages);
                Assert.IsFalse(path.targetNodes[1].targetMark, "cleared all the same");
                Assert.IsNull(PathFinder.SearchFinished, "it unsubscribes at its first call");
            }
        }

        [Test]
        public void FailuresAreReportedByRoleAndATargetOnTheStartIsFoundAtOnce()
        {
            // No targets: failed when made, nothing logged.
            using (LogCapture log = new LogCapture())
            {
                MultiGoalPath none = new MultiGoalPath(Vector3.zero, new Vector3[0], null, null);
                Assert.IsTrue(none.failed);
                Assert.AreEqual(GameLiterals.MultiPathNoTargets, none.errorText);
                CollectionAssert.IsEmpty(log.messages);
            }

            // Every target on an unwalkable node, then every target in another area.
            MultiGoalPath blocked =
                new MultiGoalPath(Vector3.zero, new[] { new Vector3(3f, 0f, 1f), new Vector3(3f, 0f, 2f) }, null, null);
            blocked.nodeConstraint.checkWalkable = false;
            blocked.nodeConstraint.checkArea = false;
            PathFinder.QueuePath(blocked);
            Run(blocked);
            Assert.AreEqual(GameLiterals.MultiPathNoWalkableTarget, blocked.errorText);
            Assert.AreEqual(0, blocked.expandedCount);
            MultiGoalPath apart = new MultiGoalPath(Vector3.zero, new[] { new Vector3(1f, 0f, 40f) }, null, null);
            apart.nodeConstraint.checkArea = false;
            PathFinder.QueuePath(apart);
            Run(apart);
            Assert.AreEqual(GameLiterals.MultiPathNoReachableTarget, apart.errorText);
            Assert.IsTrue(apart.failed);

            // A target on the start node: a one-node result at the start of the search, even when
            // an earlier search left the start node a parent.
            At(0, 0).parent = At(1, 0);
            MultiGoalPath here =
                new MultiGoalPath(new Vector3(0.2f, 0f, 0f), new[] { new Vector3(0f, 0f, 0.1f) }, null, null);
            here.PrepareSearch();
            here.BeginSearch();
            Assert.IsTrue(here.reachedEnd);
            Assert.AreEqual(new[] { At(0, 0) }, here.targetNodeLists[0]);
            Assert.AreEqual(0, here.expandedCount);
            PathFinder.SearchFinished = null;
        }

        // A target left out for its area whose node the search reaches all the same (a link
        // added after the areas were numbered): its mark does not stop the search there.
        [Test]
        public void AMarkedNodeOfATargetLeftOutIsSearchedThrough()
        {
            PathNode island = finder.graphs[1].nodeArray[0];
            At(0, 0).AddLink(island, 1);
            island.AddLink(At(0, 0), 1);
            MultiGoalPath path = new MultiGoalPath(
                Vector3.zero, new[] { new Vector3(6f, 0f, 0f), new Vector3(0f, 0f, 40f) }, null, null);
            path.targetHeuristicMode = TargetHeuristicMode.Off; // the island's node comes first
            path.nodeConstraint.checkArea = false;
            PathFinder.QueuePath(path);
            Run(path);
            Assert.IsTrue(path.targetDone[1]);
            Assert.IsNull(path.targetNodeLists[1]);
            AssertChain(path.targetNodeLists[0], At(0, 0), At(6, 0));
            Assert.IsFalse(island.targetMark);
        }

        [Test]
        public void TheDetailedResultHasASectionPerTarget()
        {
            Vector3[] targets = { new Vector3(2f, 0f, 0f), new Vector3(0f, 0f, 40f) };
            MultiGoalPath path = new MultiGoalPath(Vector3.zero, targets, null, null);
            path.nodeConstraint.checkArea = false;
            PathFinder.QueuePath(path);
            Run(path);
            string text = path.DescribeResult(PathLogDetail.Full);
            PathNode last = path.targetNodeLists[0][2];
            string[] inOrder = {
                GameLiterals.PathCompletedHeading,
                GameLiterals.MultiPathLengthLabel + "null", // the last target's list: the island's, not found
                GameLiterals.PathStepsLabel,
                GameLiterals.MultiPathPathsLabel + "2" + GameLiterals.MultiPathPathsEnd,
                GameLiterals.MultiPathHeading + "0" + GameLiterals.MultiPathFoundLabel + "True" +
                    GameLiterals.MultiPathLengthLabel + "3" + GameLiterals.PathEndNodeHeading +
                    GameLiterals.PathGLabel + last.g + GameLiterals.PathHLabel + last.h,
                GameLiterals.MultiPathHeading + "1" + GameLiterals.MultiPathFoundLabel + "True" +
                    GameLiterals.PathStartNodeHeading,
                GameLiterals.PathOpenListLabel,
                GameLiterals.PathSearchNumberLabel + path.searchId,
            };
            int at = 0;
            foreach (string part in inOrder)
            {
                int found = text.IndexOf(part, at, System.StringComparison.Ordinal);
                Assert.GreaterOrEqual(found, 0, "'" + part + "' after position " + at + " in:\n" + text);
                at = found + part.Length;
            }
            StringAssert.DoesNotContain(GameLiterals.PathLengthLabel,
                                        text.Replace(GameLiterals.MultiPathLengthLabel, ""));
        }

        [Test]
        public void MultiGoalRequestsKeepTheirGraphMaskAndANewOneCancelsTheUnanswered()
        {
            TestGraph second = PathGraphScene.LineGraph(4, 2);
            foreach (PathNode node in second.nodeArray)
                node.graphIndex = 1;
            TestGraph first = PathGraphScene.LineGraph(4, 0);
            finder.graphs = new NavGraph[] { first, second };
            finder.NumberAreas();
            unit = new GameObject("Unit");
            PathRequester requester = unit.AddComponent<PathRequester>();

            // Nearer the second graph, but the mask allows the first only.
            MultiGoalPath masked =
                new MultiGoalPath(new Vector3(0f, 0f, 1.8f), new[] { new Vector3(3f, 0f, 1.9f) }, null, null);
            requester.StartPathRequest(masked, null, 1);
            Run(masked);
            Assert.AreEqual(1, masked.nodeConstraint.graphBits);
            Assert.AreSame(first.nodeArray[0], masked.startNode);
            Assert.AreSame(first.nodeArray[3], masked.targetNodes[0]);

            List<string> answers = new List<string>();
            Path earlier = requester.RequestMultiGoalPath(Vector3.zero, new[] { new Vector3(2f, 0f, 0f) }, true,
                                                          p => answers.Add("earlier"), -1);
            Path later = requester.RequestMultiGoalPath(Vector3.zero, new[] { new Vector3(3f, 0f, 0f) }, true,
                                                        p => answers.Add("later"), -1);
            Assert.IsTrue(earlier.failed);
            Assert.AreEqual(GameLiterals.MultiRequestCancelled, earlier.errorText);
            Run(later);
            Run(earlier);
            CollectionAssert.AreEqual(new[] { "later" }, answers);
        }
    }
}
