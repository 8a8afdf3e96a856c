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
        if s == t: print(0, 0); continue
        try:
            path = nx.dijkstra_path(g, s, t)
            print(nx.path_weight(g, path, 'weight') + p, len(path) - 1)
        except nx.NetworkXNoPath: print(-1, 0)
";

        // Test graphs of one shape, each with the node pairs to ask for (round r's pairs are
        // asked on graph r alone).
        static List<TestGraph> BuildShape(string shape, System.Random random)
        {
            List<TestGraph> graphs = new List<TestGraph>();
            if (shape == "jittered")
            {
                // Nodes on a jittered grid, linked to near neighbours both ways by their rounded
                // distance, with penalties and a few unwalkable nodes, in one or more regions.
                for (int round = 0; round < 20; round++)
                {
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
                    for (int i = 0; i < n; i++)
                        for (int j = i + 1; j < n; j++)
                        {
                            Int3 d = nodes[i].position - nodes[j].position;
                            if (d.CostLength > 1500 || random.Next(4) == 0)
                                continue;
                            nodes[i].AddLink(nodes[j], d.CostLength);
                            nodes[j].AddLink(nodes[i], d.CostLength);
                        }
                    graph.nodeArray = nodes;
                    graphs.Add(graph);
                }
            }
            else if (shape == "handbuilt")
            {
                HandBuiltGraph graph = new HandBuiltGraph();
                graph.ScanGraph();
                graphs.Add(graph);
            }
            else if (shape == "grid4" || shape == "grid8")
            {
                graphs.Add(PathGraphScene.GridGraph(64, 64, shape == "grid8", (x, z) => random.Next(5) == 0));
            }
            else if (shape == "planar")
            {
                // Jittered points on a 16 by 16 lattice, each cell split by one of its diagonals:
                // no two links cross. Penalties and unwalkable points here and there.
                const int side = 16;
                TestGraph graph = new TestGraph();
                PathNode[] nodes = graph.AllocateNodes(side * side);
                for (int i = 0; i < nodes.Length; i++)
                {
                    nodes[i].position = new Int3((i % side) * 1000 + random.Next(-350, 350), random.Next(0, 300),
                                                 (i / side) * 1000 + random.Next(-350, 350));
                    nodes[i].walkable = random.Next(12) != 0;
                    nodes[i].penalty = random.Next(4) == 0 ? random.Next(0, 1500) : 0;
                }
                System.Action<int, int> link = (a, b) => {
                    int cost = (nodes[a].position - nodes[b].position).CostLength;
                    nodes[a].AddLink(nodes[b], cost);
                    nodes[b].AddLink(nodes[a], cost);
                };
                for (int z = 0; z < side; z++)
                    for (int x = 0; x < side; x++)
                    {
                        int i = x + side * z;
                        if (x + 1 < side)
                            link(i, i + 1);
                        if (z + 1 < side)
                            link(i, i + side);
                        if (x + 1 < side && z + 1 < side)
                        {
                            if (random.Next(2) == 0)
                                link(i, i + side + 1);
                            else
                                link(i + 1, i + side);
                        }
                    }
                graph.nodeArray = nodes;
                graphs.Add(graph);
            }
            return graphs;
        }

        // Every shape with no heuristic: exactly networkx's cost. Manhattan on the four-neighbour
        // grid and the diagonal estimate on the eight-neighbour one, where they never exceed the
        // remaining cost: exactly too. The Euclidean estimate: within half a unit per link, what
        // rounding link lengths to integers can put it above the remaining cost (and half a unit
        // for its own rounding). The diagonal estimate on jittered graphs, where it can exceed
        // the remaining cost by more: within one unit per step.
        [TestCase("jittered", HeuristicKind.None)]
        [TestCase("jittered", HeuristicKind.Euclidean)]
        [TestCase("jittered", HeuristicKind.Diagonal)]
        [TestCase("handbuilt", HeuristicKind.None)]
        [TestCase("handbuilt", HeuristicKind.Euclidean)]
        [TestCase("grid4", HeuristicKind.None)]
        [TestCase("grid4", HeuristicKind.Euclidean)]
        [TestCase("grid4", HeuristicKind.Manhattan)]
        [TestCase("grid8", HeuristicKind.Euclidean)]
        [TestCase("grid8", HeuristicKind.Diagonal)]
        [TestCase("planar", HeuristicKind.None)]
        [TestCase("planar", HeuristicKind.Euclidean)]
        public void CostsOfRequestedPathsEqualNetworkx(string shape, HeuristicKind heuristic)
        {
            finder.heuristicKind = (int)heuristic;
            finder.smallAreaLimit = 0;
            System.Random random = new System.Random(4242);
            StringBuilder input = new StringBuilder();
            List<Pair> paths = new List<Pair>();
            List<TestGraph> graphs = BuildShape(shape, random);
            for (int round = 0; round < graphs.Count; round++)
            {
                PathNode[] nodes = graphs[round].nodeArray;
                int n = nodes.Length;
                List<string> edges = new List<string>();
                for (int i = 0; i < n; i++)
                    if (nodes[i].links != null)
                        for (int l = 0; l < nodes[i].links.Length; l++)
                        {
                            PathNode to = nodes[i].links[l];
                            if (nodes[i].walkable && to.walkable)
                                edges.Add(i + " " + Array.IndexOf(nodes, to) + " " +
                                          (nodes[i].linkCosts[l] + to.penalty));
                        }
                finder.graphs = new NavGraph[] { graphs[round] };
                finder.NumberAreas();
                finder.graphs = null;

                List<int> walkable = new List<int>();
                for (int i = 0; i < n; i++)
                    if (nodes[i].walkable)
                        walkable.Add(i);
                int queries = graphs.Count > 1 ? Math.Min(8, walkable.Count) : 200;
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
            GameObject unit = new GameObject("Unit");
            PathRequester requester = unit.AddComponent<PathRequester>();
            int at = 0;
            int reached = 0, differing = 0;
            for (int round = 0; round < graphs.Count; round++)
            {
                PathNode[] nodes = graphs[round].nodeArray;
                int[][] costsBefore =
                    Array.ConvertAll(nodes, node => node.linkCosts == null ? null : (int[])node.linkCosts.Clone());
                finder.graphs = new NavGraph[] { graphs[round] };
                // Through a unit's requester, one request after the other: a new request would
                // cancel the one not answered yet.
                for (; at < paths.Count && paths[at].round == round; at++)
                {
                    Pair m = paths[at];
                    Path p = new Path(Int3.ToVector3(nodes[m.start].position), Int3.ToVector3(nodes[m.target].position),
                                      null);
                    m.real = p;
                    p.nodeConstraint.checkArea = false; // the end stays on its node, reachable or not
                    requester.StartPathRequest(p, done => {
                        m.cost = done.endNode.g; // later searches overwrite g
                        m.steps = done.nodes != null ? done.nodes.Length - 1 : 0;
                        m.answers++;
                    }, -1);
                    RunUntilDelivered(new[] { p });
                }
                for (int i = 0; i < nodes.Length; i++)
                    CollectionAssert.AreEqual(costsBefore[i], nodes[i].linkCosts,
                                              "node " + i + ": its link costs are given back");
            }
            bool exact = heuristic == HeuristicKind.None ||
                         (heuristic == HeuristicKind.Manhattan && shape == "grid4") ||
                         (heuristic == HeuristicKind.Diagonal && shape == "grid8");
            for (int i = 0; i < paths.Count; i++)
            {
                Pair m = paths[i];
                Assert.AreEqual(1, m.answers, "pair " + i + ": the unit is called back once");
                string[] answer = expected[i].Split(' ');
                int cost = int.Parse(answer[0], CultureInfo.InvariantCulture);
                int shortestSteps = int.Parse(answer[1], CultureInfo.InvariantCulture);
                if (cost < 0)
                {
                    Assert.IsTrue(m.real.failed, "unreachable pair " + i);
                    continue;
                }
                Assert.IsFalse(m.real.failed, "pair " + i + ": " + m.real.errorText);
                Assert.GreaterOrEqual(m.cost, cost, "pair " + i + ": never below the shortest path");
                int slack = exact ? 0 : shape == "jittered" && heuristic == HeuristicKind.Diagonal
                                            ? 100 * m.steps : (Math.Max(m.steps, shortestSteps) + 1) / 2;
                Assert.LessOrEqual(m.cost, cost + slack, "pair " + i);
                if (m.cost != cost)
                    differing++;
                reached++;
            }
            KorvaEngine.Object.Destroy(unit);
            Assert.Greater(reached, paths.Count / 3);
            Console.WriteLine(shape + " " + heuristic + ": " + differing + " of " + reached +
                              " reached pairs above the shortest cost");
        }

        [Test]
        public void TheVectorToTheNextPointAimsAtTheEndOfTheNearestSegment()
        {
            Path path = new Path();
            Vector3 q = new Vector3(1f, 0f, 1f);
            Assert.AreEqual(Vector3.zero, path.VectorToNextPoint(q), "no points");
            path.points = new[] { Vector3.zero };
            Assert.AreEqual(Vector3.zero, path.VectorToNextPoint(q), "one point");
            path.points = new[] { Vector3.zero, new Vector3(4f, 0f, 0f) };
            Assert.AreEqual(new Vector3(3f, 0f, -1f), path.VectorToNextPoint(q));
            // An L: (0,0,0) to (4,0,0) to (4,0,4) to (0,0,4).
            path.points =
                new[] { Vector3.zero, new Vector3(4f, 0f, 0f), new Vector3(4f, 0f, 4f), new Vector3(0f, 0f, 4f) };
            Assert.AreEqual(new Vector3(4f, 0f, 4f) - new Vector3(3.5f, 0f, 2f),
                            path.VectorToNextPoint(new Vector3(3.5f, 0f, 2f)), "the second segment is nearest");
            Assert.AreEqual(new Vector3(4f, 0f, 0f) - new Vector3(2f, 0f, 2f),
                            path.VectorToNextPoint(new Vector3(2f, 0f, 2f)),
                            "equally near to three segments: the first");
            Assert.AreEqual(new Vector3(-1f, 0f, -1f), path.VectorToNextPoint(new Vector3(1f, 0f, 5f)),
                            "past the last point");
        }

        // A pair of the cost test, in the order the oracle answers them.
        class Pair
        {
            public int round, start, target, cost, steps, answers;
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
            Path quick =
                new Path(new Vector3(1f, 0f, 0f), new Vector3(5f, 0f, 0f), p => answeredIn = EngineHost.frameCount);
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
            TestGraph other = PathGraphScene.LineGraph(2, 4);
            finder.graphs = new NavGraph[] { graph, other };
            finder.NumberAreas();
            graph.nodeArray[2].searchId = 77;
            other.nodeArray[0].searchId = 65535;
            finder.nextSearchId = 65535;
            Assert.AreEqual(65535, finder.NextSearchId());
            int answers = 0;
            Path first = new Path(Vector3.zero, new Vector3(2f, 0f, 0f), p => answers++);
            Assert.AreEqual(1, first.searchId);
            Assert.AreEqual(0, graph.nodeArray[2].searchId, "the reset path ran");
            Assert.AreEqual(0, other.nodeArray[0].searchId, "on every graph");
            PathVariantA reset = PathFinder.queueHead as PathVariantA;
            Assert.IsNotNull(reset, "the reset path is queued ahead of the request that got id 1");
            Assert.IsTrue(reset.delivered);
            Assert.IsTrue(reset.failed);
            Assert.IsNull(reset.completionCallback, "delivered without a callback");
            Assert.AreEqual(1000f, reset.SearchStep(1f));
            PathFinder.QueuePath(first);
            RunUntilDelivered(new[] { first });
            Assert.AreEqual(1, answers);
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
