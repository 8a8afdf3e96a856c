// Paths through the path finder's queue on real frames: costs against networkx, the frame a
// path is answered in, slicing, refusals, the id wrap, the idle end and the path pool.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace PathGraphTests
{
    [TestFixture]
    public class PathQueueTests
    {
        PathFinder finder;

        [SetUp]
        public void SetUp()
        {
            finder = PathGraphScene.StartFinder(f => f.logDetail = PathLogDetail.ErrorsOnly);
        }

        [TearDown]
        public void TearDown()
        {
            PathGraphScene.StopFinder(finder);
            PathGraphScene.Fresh();
        }

        // Steps frames until every path is answered (bounded).
        static void RunUntilDelivered(ICollection<Path> paths)
        {
            for (int frame = 0; frame < 5000; frame++)
            {
                bool all = true;
                foreach (Path p in paths)
                    all &= p.delivered;
                if (all)
                    return;
                EngineHost.StepFrames(1);
            }
            Assert.Fail("paths were not answered within 5000 frames");
        }

        const string kDijkstra = @"
import sys, networkx as nx
lines = sys.stdin.read().split('\n')
at = 0
while at < len(lines) and lines[at]:
    n, e, q = map(int, lines[at].split()); at += 1
    g = nx.DiGraph(); g.add_nodes_from(range(n))
    for _ in range(e):
        a, b, w = map(int, lines[at].split()); at += 1
        g.add_edge(a, b, weight=w)
    for _ in range(q):
        s, t, p = map(int, lines[at].split()); at += 1
        # A path whose two ends meet at one node costs 0, its penalty not counted.
        if s == t: print(0); continue
        try: print(nx.dijkstra_path_length(g, s, t) + p)
        except nx.NetworkXNoPath: print(-1)
";

        // Exactly with no heuristic; with the Euclidean and the diagonal estimate within one unit
        // (100 integer units) per step, since rounded link lengths can make an estimate exceed
        // the remaining cost.
        [TestCase(HeuristicKind.None, 0)]
        [TestCase(HeuristicKind.Euclidean, 100)]
        [TestCase(HeuristicKind.Diagonal, 100)]
        public void CostsOfQueuedPathsEqualNetworkxOnRandomGraphs(HeuristicKind heuristic, int slackPerStep)
        {
            finder.heuristicKind = (int)heuristic;
            finder.smallAreaLimit = 0;
            System.Random random = new System.Random(4242);
            StringBuilder input = new StringBuilder();
            List<Pair> paths = new List<Pair>();
            List<TestGraph> graphs = new List<TestGraph>();
            for (int round = 0; round < 20; round++)
            {
                // Nodes on a jittered grid, linked to near neighbours both ways by their rounded
                // distance, with penalties and a few unwalkable nodes, in one or more regions.
                int n = random.Next(8, 40);
                TestGraph graph = new TestGraph();
                PathNode[] nodes = graph.AllocateNodes(n);
                for (int i = 0; i < n; i++)
                {
                    nodes[i].position = new Int3((i % 6) * 1000 + random.Next(-300, 300), random.Next(0, 200),
                                                 (i / 6) * 1000 + random.Next(-300, 300));
                    nodes[i].walkable = random.Next(10) != 0;
                    nodes[i].penalty = random.Next(3) == 0 ? random.Next(0, 2000) : 0;
                }
                List<string> edges = new List<string>();
                for (int i = 0; i < n; i++)
                {
                    for (int j = i + 1; j < n; j++)
                    {
                        Int3 d = nodes[i].position - nodes[j].position;
                        if (d.CostLength > 1500 || random.Next(4) == 0)
                            continue;
                        nodes[i].AddLink(nodes[j], d.CostLength);
                        nodes[j].AddLink(nodes[i], d.CostLength);
                    }
                }
                for (int i = 0; i < n; i++)
                    if (nodes[i].links != null)
                        for (int l = 0; l < nodes[i].links.Length; l++)
                        {
                            PathNode to = nodes[i].links[l];
                            if (nodes[i].walkable && to.walkable)
                                edges.Add(i + " " + Array.IndexOf(nodes, to) + " " + (nodes[i].linkCosts[l] + to.penalty));
                        }
                graph.nodeArray = nodes;
                finder.graphs = new NavGraph[] { graph };
                finder.NumberAreas();
                finder.graphs = null;
                graphs.Add(graph);

                List<int> walkable = new List<int>();
                for (int i = 0; i < n; i++)
                    if (nodes[i].walkable)
                        walkable.Add(i);
                int queries = Math.Min(8, walkable.Count);
                input.Append(n + " " + edges.Count + " " + queries + "\n");
                foreach (string edge in edges)
                    input.Append(edge + "\n");
                for (int q = 0; q < queries; q++)
                {
                    int s = walkable[random.Next(walkable.Count)], t = walkable[random.Next(walkable.Count)];
                    input.Append(s + " " + t + " " + nodes[s].penalty + "\n");
                    paths.Add(new Pair { round = round, start = s, target = t });
                }
            }
            string[] expected = PythonOracle.Run(kDijkstra, input.ToString());
            Assert.AreEqual(paths.Count, expected.Length);

            // Each graph is searched on its own: the graphs take turns as the finder's only graph.
            int at = 0;
            int reached = 0, differing = 0;
            for (int round = 0; round < graphs.Count; round++)
            {
                finder.graphs = new NavGraph[] { graphs[round] };
                List<Path> queued = new List<Path>();
                for (; at < paths.Count && paths[at].round == round; at++)
                {
                    Pair m = paths[at];
                    Path p = new Path(Int3.ToVector3(graphs[round].nodeArray[m.start].position),
                                      Int3.ToVector3(graphs[round].nodeArray[m.target].position),
                                      done => {
                                          m.cost = done.endNode.g; // later searches overwrite g
                                          m.steps = done.nodes != null ? done.nodes.Length - 1 : 0;
                                      });
                    m.real = p;
                    p.nodeConstraint.checkArea = false; // the end stays on its node, reachable or not
                    PathFinder.QueuePath(p);
                    queued.Add(p);
                }
                RunUntilDelivered(queued);
            }
            for (int i = 0; i < paths.Count; i++)
            {
                Pair m = paths[i];
                int cost = int.Parse(expected[i], CultureInfo.InvariantCulture);
                if (cost < 0)
                {
                    Assert.IsTrue(m.real.failed, "unreachable pair " + i);
                    continue;
                }
                Assert.IsFalse(m.real.failed, "pair " + i + ": " + m.real.errorText);
                Assert.GreaterOrEqual(m.cost, cost, "pair " + i + ": never below the shortest path");
                Assert.LessOrEqual(m.cost, cost + slackPerStep * m.steps, "pair " + i);
                if (m.cost != cost)
                    differing++;
                reached++;
            }
            Assert.Greater(reached, paths.Count / 2);
            Console.WriteLine(heuristic + ": " + differing + " of " + reached + " reached pairs above the shortest cost");
        }

        // A pair of the cost test, in the order the oracle answers them.
        class Pair
        {
            public int round, start, target, cost, steps;
            public Path real;
        }

        [Test]
        public void APathOnAnIdleFinderIsAnsweredInTheFrameItIsQueuedAndALongOneSpreadsOverFrames()
        {
            TestGraph line = PathGraphScene.LineGraph(20000, 0);
            finder.graphs = new NavGraph[] { line };
            finder.NumberAreas();
            int answeredIn = -1;
            int starting = 0, finished = 0;
            PathFinder.SearchStarting = p => starting++;
            PathFinder.SearchFinished = p => finished++;
            int queuedIn = EngineHost.frameCount;
            Path quick = new Path(new Vector3(1f, 0f, 0f), new Vector3(5f, 0f, 0f), p => answeredIn = EngineHost.frameCount);
            PathFinder.QueuePath(quick);
            Assert.AreEqual(queuedIn, answeredIn, "answered in the frame it was queued");
            Assert.AreEqual(5, quick.nodes.Length);
            Assert.AreEqual(400, quick.endNode.g);
            Assert.AreEqual(1, starting, "each event once per path");
            Assert.AreEqual(1, finished);

            finder.frameBudgetMs = 0.01f;
            Path slow = new Path(Vector3.zero, new Vector3(19999f, 0f, 0f), null);
            PathFinder.QueuePath(slow);
            RunUntilDelivered(new[] { slow });
            Assert.Greater(slow.stepCount, 1, "sliced over frames");
            Assert.AreEqual(20000, slow.nodes.Length, "the whole chain, however long");
            Assert.AreSame(slow.startNode, slow.nodes[0]);
            Assert.AreSame(slow.endNode, slow.nodes[19999]);
            Assert.AreEqual(1999900, slow.endNode.g);
            Assert.AreEqual(2, starting);
        }

        [Test]
        public void RefusedPathsFailWithTheirCallbackAndAPathAnsweredTwiceIsNotAnsweredAgain()
        {
            List<string> answers = new List<string>();
            PathCallback record = p => answers.Add(p.errorText);
            Path noGraphs = new Path();
            noGraphs.completionCallback = record;
            PathFinder.QueuePath(noGraphs);
            Assert.IsTrue(noGraphs.failed);
            Assert.AreEqual(GameLiterals.QueueNoGraphs, answers[0]);

            finder.graphs = new NavGraph[] { PathGraphScene.LineGraph(4, 0) };
            finder.NumberAreas();
            Path once = new Path(Vector3.zero, new Vector3(3f, 0f, 0f), record);
            PathFinder.QueuePath(once);
            Assert.AreEqual(2, answers.Count);
            PathFinder.QueuePath(once);
            EngineHost.StepFrames(2);
            Assert.AreEqual(2, answers.Count, "a path queued again is not answered again");

            finder.acceptingPaths = false;
            Path late = new Path();
            late.completionCallback = record;
            PathFinder.QueuePath(late);
            Assert.IsTrue(late.failed);
            StringAssert.EndsWith(GameLiterals.PathFinderShuttingDown, answers[2]);
            finder.acceptingPaths = true;

            PathFinder.current = null;
            using (LogCapture log = new LogCapture())
            {
                PathFinder.QueuePath(new Path());
                CollectionAssert.AreEqual(new[] { GameLiterals.QueueNoPathFinder }, log.messages);
            }
            PathFinder.current = finder;
        }

        [Test]
        public void PathsFailInTheirPreparationForUnreachableAndUnwalkableEnds()
        {
            TestGraph graph = PathGraphScene.LineGraph(4, 0);
            graph.nodeArray[2].RemoveLink(graph.nodeArray[1]);
            graph.nodeArray[1].RemoveLink(graph.nodeArray[2]);
            finder.smallAreaLimit = 0;
            finder.graphs = new NavGraph[] { graph };
            finder.NumberAreas();
            Path apart = new Path(Vector3.zero, new Vector3(3f, 0f, 0f), null);
            apart.nodeConstraint.checkArea = false; // else the end snaps to the start's area
            PathFinder.QueuePath(apart);
            Assert.IsTrue(apart.failed);
            Assert.AreEqual(GameLiterals.PathUnreachableStart + "1" + GameLiterals.PathUnreachableMiddle + "2" +
                            GameLiterals.PathMessageEnd, apart.errorText);
            Assert.AreEqual(0, apart.expandedCount);

            Path same = new Path(new Vector3(0.1f, 0f, 0f), new Vector3(-0.2f, 0f, 0f), null);
            PathFinder.QueuePath(same);
            RunUntilDelivered(new[] { same });
            Assert.IsTrue(same.reachedEnd);
            Assert.AreEqual(1, same.nodes.Length);
            Assert.AreEqual(0, same.stepCount);

            int[] costs = (int[])graph.nodeArray[1].linkCosts.Clone();
            Path near = new Path(Vector3.zero, new Vector3(1.3f, 0f, 0f), null);
            PathFinder.QueuePath(near);
            RunUntilDelivered(new[] { near });
            Assert.IsFalse(near.failed);
            CollectionAssert.AreEqual(costs, graph.nodeArray[1].linkCosts, "the end node's costs are given back");
            Assert.AreEqual(100, graph.nodeArray[0].linkCosts[0]);
            Assert.AreEqual("", near.DescribeResult(PathLogDetail.ErrorsOnly));
            StringAssert.StartsWith(GameLiterals.PathCompletedHeading, near.DescribeResult(PathLogDetail.Full));
        }

        [Test]
        public void SearchIdsWrapWithAResetPathAheadOfTheNewIds()
        {
            TestGraph graph = PathGraphScene.LineGraph(3, 0);
            finder.graphs = new NavGraph[] { graph };
            finder.NumberAreas();
            graph.nodeArray[2].searchId = 77;
            finder.nextSearchId = 65535;
            Assert.AreEqual(65535, finder.NextSearchId());
            Assert.AreEqual(1, finder.NextSearchId());
            Assert.AreEqual(0, graph.nodeArray[2].searchId, "the reset path ran");
            Assert.IsInstanceOf<PathVariantA>(PathFinder.queueHead);
            Assert.AreEqual(2, finder.NextSearchId());
        }

        [Test]
        public void TheProcessorEndsAfterItsIdleFramesAndTheNextStepsPastTheAnsweredHead()
        {
            finder.graphs = new NavGraph[] { PathGraphScene.LineGraph(3, 0) };
            finder.NumberAreas();
            Path first = new Path(Vector3.zero, new Vector3(2f, 0f, 0f), null);
            PathFinder.QueuePath(first);
            Assert.IsTrue(first.delivered);
            EngineHost.StepFrames(4990);
            Assert.IsTrue(PathFinder.processorRunning);
            EngineHost.StepFrames(20);
            Assert.IsFalse(PathFinder.processorRunning);
            Assert.IsTrue(PathFinder.queueHeadConsumed);
            int calls = 0;
            Path second = new Path(Vector3.zero, new Vector3(1f, 0f, 0f), p => calls++);
            PathFinder.QueuePath(second);
            Assert.AreEqual(1, calls);
            Assert.IsFalse(second.failed);
            Assert.AreSame(second, PathFinder.queueHead);
        }

        [Test]
        public void RecycledPathsComeFromAPoolOnlyWhenRecyclingIsOn()
        {
            PathFinder.recycledPaths = null;
            Path a = PathFinder.TakeRecycledPath();
            PathFinder.RecyclePath(a);
            Assert.IsNull(PathFinder.recycledPaths, "recycling off: nothing pooled");
            finder.recyclePathObjects = true;
            Assert.AreNotSame(a, PathFinder.TakeRecycledPath());
            Assert.IsNotNull(PathFinder.recycledPaths, "the pool is made");
            PathFinder.RecyclePath(a);
            Assert.AreSame(a, PathFinder.TakeRecycledPath());
            Assert.AreNotSame(a, PathFinder.TakeRecycledPath());
            PathFinder.current = null;
            Assert.Throws<NullReferenceException>(() => PathFinder.TakeRecycledPath());
            PathFinder.current = finder;
            PathFinder.recycledPaths = null;
        }
    }
}
