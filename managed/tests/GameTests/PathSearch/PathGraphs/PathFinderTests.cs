// The path finder on a scene object: start-up, scanning, area numbers, nearest-node queries,
// user links, its logs and its teardown.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace PathGraphTests
{
    [TestFixture]
    public class PathFinderTests
    {
        PathFinder finder;

        [SetUp]
        public void SetUp()
        {
            finder = PathGraphScene.StartFinder(null);
        }

        [TearDown]
        public void TearDown()
        {
            PathGraphScene.StopFinder(finder);
            PathFinder.PathFinderWaking = null;
            PathGraphScene.Fresh();
        }

        RegionGraph AddRegions(params int[] regions)
        {
            RegionGraph graph = (RegionGraph)finder.graphStore.AddGraphOfType(typeof(RegionGraph));
            graph.regions = regions;
            return graph;
        }

        [Test]
        public void AwakeBindsLoadsAndScansUnlessTheStartupCacheHoldsTheNodes()
        {
            Assert.AreSame(finder, PathFinder.current);
            Assert.IsNotNull(finder.openList);
            Assert.AreEqual(5000, finder.openList.capacity);
            Assert.AreEqual(0, finder.graphs.Length, "nothing saved: no graphs");
            Assert.IsNotNull(finder.graphStore.userLinks);
            Assert.IsNotNull(finder.debugColorSettings);
            CollectionAssert.Contains(finder.graphTypes, typeof(RegionGraph));
            Assert.AreEqual(1f, finder.frameBudgetMs);
            Assert.AreEqual(10, finder.smallAreaLimit);
            Assert.AreEqual((int)HeuristicKind.Euclidean, finder.heuristicKind);
            Assert.AreEqual(-9999f, finder.lastGraphUpdateTime);

            // The graphs saved with the scene are scanned; a start-up cache is not.
            AddRegions(9, 4);
            byte[] settings = finder.graphStore.SaveGraphsToBytes(new PathGraphSerializer(finder));
            finder.graphStore.graphs[0].ScanGraph();
            finder.graphStore.StoreStartupCache(0x1F);
            byte[] cache = finder.graphStore.startupCache;
            PathGraphScene.StopFinder(finder);
            Assert.IsNull(PathFinder.current, "the teardown leaves no active path finder");

            List<string> order = new List<string>();
            PathFinder.PathFinderWaking = () => order.Add("waking " + (PathFinder.current != null));
            PathFinder scanned = finder = PathGraphScene.StartFinder(f => f.graphStore.savedData = settings);
            CollectionAssert.AreEqual(new[] { "waking True" }, order);
            RegionGraph graph = (RegionGraph)scanned.graphs[0];
            Assert.AreEqual(1, graph.scans);
            Assert.AreEqual(14, graph.nodeArray.Length);
            Assert.AreEqual(1, scanned.areaCount);
            Assert.AreEqual(1, graph.nodeArray[0].area);
            Assert.AreEqual(254, graph.nodeArray[9].area, "4 nodes count 5, below 10");
            PathGraphScene.StopFinder(finder);

            PathFinder cached = finder = PathGraphScene.StartFinder(f => {
                f.graphStore.startupCache = cache;
                f.graphStore.cacheAtStartup = true;
            });
            graph = (RegionGraph)cached.graphs[0];
            Assert.AreEqual(0, graph.scans, "the cache holds built nodes");
            Assert.AreEqual(14, graph.nodeArray.Length);
        }

        static float P(float k)
        {
            return Mathf.Clamp01((k - 0.05f) / 0.85f);
        }

        [Test]
        public void ScanStepsYieldTheirProgressLazilyAndTheGraphStepsOnlyForSubscribers()
        {
            RegionGraph a = AddRegions(2);
            RegionGraph b = AddRegions(3);
            finder.smallAreaLimit = 0;
            bool started = false;
            PathFinder.ScanStarting = f => started = true;
            IEnumerator<Progress> steps = finder.ScanSteps().GetEnumerator();
            Assert.IsFalse(started, "nothing happens before the first value");
            List<float> values = new List<float>();
            List<string> texts = new List<string>();
            while (steps.MoveNext())
            {
                values.Add(steps.Current.progress);
                texts.Add(steps.Current.description);
            }
            Assert.IsTrue(started);
            CollectionAssert.AreEqual(new[] { 0.05f, P((0 + 1f) / 3), P((0 + 1.1f) / 3), P((1 + 1f) / 3),
                                              P((1 + 1.1f) / 3), 0.9f, 0.9f, 0.95f, 0.9f },
                                      values);
            Assert.AreEqual(GameLiterals.ScanGraphLabelStart + "2" + GameLiterals.ScanGraphLabelMiddle + "2", texts[3]);
            Assert.AreEqual(1, b.nodeArray[0].graphIndex, "scanned nodes take their graph's index");
            Assert.AreEqual(1, a.nodeArray[1].area);
            Assert.AreEqual(2, b.nodeArray[0].area);

            PathFinder.GraphScanStarting = g => texts.Add("starting");
            PathFinder.GraphScanFinished = g => texts.Add("finished");
            values.Clear();
            foreach (Progress step in finder.ScanSteps())
                values.Add(step.progress);
            CollectionAssert.AreEqual(new[] { 0.05f, P((0 + 0.5f) / 3), P((0 + 1f) / 3), P((0 + 1.1f) / 3),
                                              P((0 + 1.5f) / 3), P((1 + 0.5f) / 3), P((1 + 1f) / 3), P((1 + 1.1f) / 3),
                                              P((1 + 1.5f) / 3), 0.9f, 0.9f, 0.95f, 0.9f },
                                      values);
            Assert.AreEqual(2, a.scans);

            finder.graphs = null;
            CollectionAssert.IsEmpty(new List<Progress>(finder.ScanSteps()), "no graph array: no step");
        }

        [Test]
        public void AreasNumberRegionsInOrderAndShareOneNumberAmongSmallRegions()
        {
            RegionGraph graph = AddRegions(9, 8, 12, 1);
            finder.graphStore.AppendGraph(new RegionGraph()); // no nodes: a warning
            graph.ScanGraph();
            using (LogCapture log = new LogCapture())
            {
                finder.NumberAreas();
                Assert.AreEqual(1, log.CountOf(LogType.Warning));
                CollectionAssert.Contains(log.messages,
                                          "2" + GameLiterals.AreasSmallMiddle + "10" + GameLiterals.AreasSmallEnd);
            }
            PathNode[] nodes = graph.nodeArray;
            Assert.AreEqual(1, nodes[0].area, "nine nodes count ten: not small");
            Assert.AreEqual(254, nodes[9].area, "eight nodes: the small regions' number");
            Assert.AreEqual(2, nodes[17].area, "the number is given again");
            Assert.AreEqual(2, nodes[28].area);
            Assert.AreEqual(254, nodes[29].area);
            Assert.AreEqual(0, nodes[30].area, "unwalkable");
            Assert.AreEqual(2, finder.areaCount);

            finder.NumberNewArea(nodes[0]);
            Assert.AreEqual(3, nodes[8].area);
            Assert.AreEqual(3, finder.areaCount);
            using (LogCapture log = new LogCapture())
            {
                finder.NumberAreaFrom(nodes[0], 256);
                finder.NumberAreaFrom(nodes[0], -1);
                CollectionAssert.AreEqual(new[] { GameLiterals.AreaTooHigh, GameLiterals.AreaNegative }, log.messages);
            }
            Assert.AreEqual(3, nodes[0].area);
            finder.NumberAreaFrom(nodes[0], 7);
            Assert.AreEqual(7, nodes[5].area);
        }

        [Test]
        public void RegionsBeyondTheNumbersKeepAreaZeroAndTheSmallRegionsNumberIsNeverARegionsOwn()
        {
            int[] singles = new int[300];
            for (int i = 0; i < singles.Length; i++)
                singles[i] = 1;
            RegionGraph first = AddRegions(singles);
            RegionGraph second = AddRegions(1, 1);
            first.ScanGraph();
            second.ScanGraph();
            finder.smallAreaLimit = 0;
            using (LogCapture log = new LogCapture())
            {
                finder.NumberAreas();
                Assert.AreEqual(2, log.CountOf(LogType.Error), "one error per graph that reaches the limit");
            }
            Assert.AreEqual(253, first.nodeArray[252].area);
            Assert.AreEqual(255, first.nodeArray[253].area, "254 is skipped");
            Assert.AreEqual(0, first.nodeArray[254].area);
            Assert.AreEqual(0, second.nodeArray[0].area);
            Assert.AreEqual(255, finder.areaCount);
        }

        // Two graphs: a at x = 0, 1, 2 (node 1 unwalkable) and b at x = 1.2 and 5.
        void TwoGraphs(out TestGraph a, out TestGraph b)
        {
            a = PathGraphScene.LineGraph(3, 0);
            a.nodeArray[1].walkable = false;
            b = PathGraphScene.LineGraph(2, 0);
            b.nodeArray[0].position = new Int3(120, 0, 0);
            b.nodeArray[1].position = new Int3(500, 0, 0);
            finder.graphStore.AppendGraph(a);
            finder.graphStore.AppendGraph(b);
        }

        [Test]
        public void NearestNodeAcrossGraphsWeighsByCodePrefersCloseGraphsAndFallsBackToAcceptedNodes()
        {
            Assert.IsNull(finder.FindNearestNode(Vector3.zero).node, "no graphs");
            TestGraph a, b;
            TwoGraphs(out a, out b);
            Assert.AreSame(a.nodeArray[1], finder.FindNearestNode(new Vector3(1.05f, 0f, 0f)).node,
                           "no filter: every node");
            NearestNodeResult r = finder.FindNearestNode(new Vector3(1.05f, 0f, 0f), NodeFilter.Standard, null);
            Assert.AreSame(a.nodeArray[2], r.node,
                           "graphs compete by their nearest nodes: a's is rejected, its accepted one wins");
            r = finder.FindNearestNode(new Vector3(0.9f, 0f, 0f), NodeFilter.Standard, null);
            Assert.AreSame(a.nodeArray[0], r.node, "the nearest a rejects, replaced by its accepted node");
            Assert.AreEqual(Vector3.zero, r.nearestPoint);

            finder.preferCloseGraph = true;
            r = finder.FindNearestNode(new Vector3(1.15f, 0f, 0f), null, null);
            Assert.AreSame(a.nodeArray[1], r.node, "the first graph within the limit, though b is nearer");
            finder.closeGraphDistance = 0.1f;
            r = finder.FindNearestNode(new Vector3(1.15f, 0f, 0f), null, null);
            Assert.AreSame(b.nodeArray[0], r.node);
            finder.preferCloseGraph = false;

            NodeFilter onlyB = NodeFilter.AcceptAll;
            onlyB.graphBits = 2;
            Assert.AreSame(b.nodeArray[1], finder.FindNearestNode(new Vector3(9f, 0f, 0f), onlyB, null).node);
            b.nodeArray[0].position = new Int3(-100, 0, 0);
            Assert.AreSame(a.nodeArray[0], finder.FindNearestNode(new Vector3(-0.5f, 0f, 0f), null, null).node,
                           "equal weighted distances: the earlier graph");
        }

        [Test]
        public void NodeNearestToALine()
        {
            Assert.IsNull(finder.NodeNearestToLine(Vector3.zero, Vector3.forward));
            TestGraph a, b;
            TwoGraphs(out a, out b);
            Assert.AreSame(b.nodeArray[0], finder.NodeNearestToLine(new Vector3(1.3f, 5f, -3f), Vector3.forward));
            Assert.AreSame(b.nodeArray[1], finder.NodeNearestToLine(new Vector3(7f, 0f, 0f), Vector3.up));
        }

        [Test]
        public void UserLinksAddAndRemoveLinksAndChangeNodes()
        {
            TestGraph graph = PathGraphScene.LineGraph(5, 0);
            graph.nodeArray[4].position = new Int3(400, 300, 0);
            finder.graphStore.AppendGraph(graph);
            PathNode[] n = graph.nodeArray;
            GraphNodeRecord link = new GraphNodeRecord();
            link.pointA = new Vector3(0.1f, 0f, 0f);
            link.pointB = new Vector3(4f, 3f, 0f);
            GraphNodeRecord oneWay = new GraphNodeRecord();
            oneWay.pointA = new Vector3(1f, 0f, 0f);
            oneWay.pointB = new Vector3(3f, 0f, 0f);
            oneWay.oneWay = true;
            oneWay.useFixedCost = true;
            oneWay.fixedCost = 999;
            GraphNodeRecord cut = new GraphNodeRecord();
            cut.pointA = new Vector3(2f, 0f, 0f);
            cut.pointB = new Vector3(3f, 0f, 0f);
            cut.enabled = false;
            GraphNodeRecord block = new GraphNodeRecord();
            block.kind = 1;
            block.pointA = new Vector3(1f, 0f, 0f);
            block.enabled = false;
            block.setsPenalty = true;
            block.penalty = 50;
            finder.graphStore.userLinks = new[] { link, oneWay, cut, block };
            finder.ApplyUserLinks();

            Assert.IsTrue(n[0].HasLink(n[4]) && n[4].HasLink(n[0]), "both ways");
            Assert.AreEqual(500, n[0].linkCosts[Array.IndexOf(n[0].links, n[4])], "the cost is the nodes' distance");
            Assert.IsFalse(n[3].HasLink(n[1]), "one way only");
            Assert.IsFalse(n[2].HasLink(n[3]) || n[3].HasLink(n[2]), "a disabled link is removed");
            Assert.IsFalse(n[1].walkable);
            Assert.AreEqual(50, n[1].penalty);
            Assert.IsFalse(n[0].HasLink(n[1]) || n[2].HasLink(n[1]), "links into the blocked node dropped");
            CollectionAssert.AreEqual(new[] { n[0], n[2], n[3] }, n[1].links, "its own links to walkable nodes stay");
        }

        [TestCase(PathLogDetail.Silent, 0, 0)]
        [TestCase(PathLogDetail.Basic, 1, 1)]
        [TestCase(PathLogDetail.ErrorsOnly, 0, 1)]
        public void MessagesFollowTheLogDetail(PathLogDetail detail, int messages, int errors)
        {
            finder.logDetail = detail;
            using (LogCapture log = new LogCapture())
            {
                PathFinder.LogMessage("note");
                PathFinder.LogErrorMessage("trouble");
                Assert.AreEqual(messages, log.CountOf(LogType.Log));
                Assert.AreEqual(errors, log.CountOf(LogType.Error));
            }
            PathFinder.current = null;
            using (LogCapture log = new LogCapture())
            {
                PathFinder.LogErrorMessage("trouble");
                CollectionAssert.AreEqual(new[] { GameLiterals.NoPathFinderPrefix + "trouble" }, log.messages);
                Assert.AreEqual(LogType.Log, log.types[0], "without a path finder, as information");
            }
            PathFinder.current = finder;
        }

        [Test]
        public void TeardownFailsTheUnansweredPathsOnceAndClearsTheQueue()
        {
            TestGraph graph = PathGraphScene.LineGraph(3, 0);
            finder.graphStore.AppendGraph(graph);
            List<string> calls = new List<string>();
            Path[] paths = new Path[3];
            for (int i = 0; i < 3; i++)
            {
                int index = i;
                paths[i] = new Path();
                paths[i].completionCallback = p => calls.Add(index + (p.failed ? " failed " : " ") + p.errorText);
            }
            paths[0].delivered = true; // processed last; its callback has run
            paths[0].nextInQueue = paths[1];
            paths[1].nextInQueue = paths[2];
            PathFinder.queueHead = paths[0];
            PathFinder.queueTail = paths[2];
            PathFinder.SearchStarting = p => {};
            finder.Teardown();
            CollectionAssert.AreEqual(new[] { "1 failed " + GameLiterals.PathFinderShuttingDown,
                                              "2 failed " + GameLiterals.PathFinderShuttingDown }, calls,
                                      "each unanswered path once; the processed one not again");
            Assert.IsNull(paths[0].nextInQueue);
            Assert.IsNull(paths[0].completionCallback);
            Assert.IsTrue(paths[0].failed);
            Assert.IsNull(PathFinder.queueHead);
            Assert.IsNull(PathFinder.queueTail);
            Assert.IsNull(PathFinder.SearchStarting);
            Assert.IsNull(PathFinder.current);
            Assert.IsFalse(finder.acceptingPaths);
            Assert.IsNull(graph.nodeArray, "the graphs release their nodes");
            Assert.IsNull(finder.graphStore.graphs);
            Assert.IsNull(finder.openList);
        }

        [Test]
        public void OnlyTheActivePathFinderDrawsItsGraphs()
        {
            TestGraph graph = PathGraphScene.LineGraph(3, 0);
            graph.nodeArray[1].walkable = false;
            finder.graphStore.AppendGraph(graph);
            int hooks = 0;
            finder.gizmoHook = () => hooks++;
            finder.SendMessage("OnDrawGizmos");
            Assert.AreEqual(1, hooks);
            PathFinder.current = PathGraphScene.Fresh();
            finder.SendMessage("OnDrawGizmos");
            Assert.AreEqual(1, hooks, "another path finder is active");
        }
    }
}
