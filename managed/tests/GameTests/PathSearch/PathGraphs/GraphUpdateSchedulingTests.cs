// When the path finder applies graph updates: the first request at once, later ones within the
// interval through one delayed run, never during a search, requests newest first after the early
// work and the work, every run ending with the areas renumbered and GraphsChanged; in worker mode
// under the path lock, frame-sliced before the next search or on an idle frame of the processor.
using System.Collections.Generic;
using System.Threading;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace PathGraphTests
{
    // A line of test nodes that records every request it is given and applies it to its nodes
    // inside the box, as the point graph does.
    public class RecordingGraph : TestGraph, IRegionUpdatable
    {
        public readonly List<string> log = new List<string>();
        public bool lockHeldWhileApplying = true;

        public void ApplyRegionUpdate(GraphUpdateRequest request)
        {
            log.Add("update " + request.bounds.center.x);
            bool free = false;
            Thread probe = new Thread(() => {
                free = Monitor.TryEnter(PathFinder.pathLock);
                if (free)
                    Monitor.Exit(PathFinder.pathLock);
            });
            probe.Start();
            probe.Join();
            lockHeldWhileApplying &= !free;
            foreach (PathNode node in nodeArray)
                if (request.bounds.Contains(Int3.ToVector3(node.position)))
                    request.ApplyToNode(node);
        }
    }

    [TestFixture]
    public class GraphUpdateSchedulingTests
    {
        PathFinder finder;
        RecordingGraph graph;
        int changes;
        int savedFrameRate;

        void Start(bool worker, bool throttle)
        {
            finder = PathGraphScene.StartFinder(f => {
                f.searchOnWorker = worker;
                f.throttleGraphUpdates = throttle;
                f.logDetail = PathLogDetail.ErrorsOnly;
                f.scanAtStart = false;
            });
            graph = new RecordingGraph();
            graph.pathFinder = finder;
            TestGraph line = PathGraphScene.LineGraph(10, 0);
            graph.nodeArray = line.nodeArray;
            finder.graphs = new NavGraph[] { graph };
            finder.NumberAreas();
            changes = 0;
            PathFinder.GraphsChanged += f => {
                Assert.AreSame(finder, f);
                Assert.IsFalse(f.applyingGraphUpdates, "raised after the run");
                changes++;
                graph.log.Add("changed");
            };
        }

        [SetUp]
        public void SetUp()
        {
            savedFrameRate = Application.targetFrameRate;
            // Frames of 0.05 s on the manual clock, so the interval's rest falls on whole frames.
            Application.targetFrameRate = 20;
        }

        [TearDown]
        public void TearDown()
        {
            Application.targetFrameRate = savedFrameRate;
            PathGraphScene.StopFinder(finder);
            finder = null;
            PathGraphScene.Fresh();
        }

        static Bounds At(float x)
        {
            return new Bounds(new Vector3(x, 0f, 0f), new Vector3(0.5f, 1f, 1f));
        }

        static GraphUpdateRequest Penalty(float x, int delta)
        {
            GraphUpdateRequest request = new GraphUpdateRequest(At(x));
            request.penaltyDelta = delta;
            return request;
        }

        [Test]
        public void ThrottledRequestsRunAtOnceThenOnceMoreAfterTheRestOfTheInterval()
        {
            Start(true, true);
            Assert.AreEqual(-9999f, finder.lastGraphUpdateTime);
            finder.RequestGraphUpdate(At(1f));
            CollectionAssert.AreEqual(new[] { "update 1", "changed" }, graph.log, "the first request at once");
            Assert.AreEqual(Time.realtimeSinceStartup, finder.lastGraphUpdateTime);
            Assert.IsTrue(graph.lockHeldWhileApplying, "worker mode applies under the path lock");
            float first = finder.lastGraphUpdateTime;

            EngineHost.StepFrames(1);
            finder.RequestGraphUpdate(At(2f));
            Assert.IsTrue(finder.graphUpdateWaitRunning, "0.05 s later: the delayed run waits");
            finder.RequestGraphUpdate(At(3f));
            finder.AddGraphWork(() => graph.log.Add("work"), null);
            Assert.AreEqual(2, graph.log.Count, "later requests only join");
            // The wait is the rest of the interval from the first run: 0.15 s, three frames.
            EngineHost.StepFrames(2);
            Assert.AreEqual(2, graph.log.Count);
            EngineHost.StepFrames(2);
            CollectionAssert.AreEqual(new[] { "update 1", "changed", "work", "update 3", "update 2", "changed" },
                                      graph.log);
            Assert.IsFalse(finder.graphUpdateWaitRunning);
            Assert.GreaterOrEqual(finder.lastGraphUpdateTime - first, 0.2f - 1e-4f);
            Assert.IsTrue(graph.lockHeldWhileApplying);
        }

        [Test]
        public void WithoutTheThrottleRequestsBeforeTheNextSearchAreAppliedTogetherJustBeforeIt()
        {
            Start(false, false);
            finder.QueueGraphUpdate(Penalty(2f, 1000));
            finder.QueueGraphUpdate(Penalty(5f, 7));
            Assert.IsTrue(finder.graphUpdateHookSet);
            Assert.AreEqual(1, PathFinder.SearchHook.GetInvocationList().Length, "the hook is subscribed once");
            EngineHost.StepFrames(3);
            Assert.AreEqual(0, graph.log.Count, "no processor runs, so nothing is applied yet");
            int costSeen = -1;
            List<string> atSearch = null;
            PathFinder.SearchStarting += p => atSearch = new List<string>(graph.log);
            Path path = new Path(new Vector3(0f, 0f, 0f), new Vector3(3f, 0f, 0f), p => costSeen = p.endNode.g);
            PathFinder.QueuePath(path);
            EngineHost.StepFrames(2);
            Assert.AreEqual(0, atSearch.Count, "SearchStarting comes before the hook");
            CollectionAssert.AreEqual(new[] { "update 5", "update 2", "changed" }, graph.log, "one run, newest first");
            Assert.AreEqual(1300, costSeen, "the path is searched after the updates");
            Assert.IsFalse(finder.graphUpdateHookSet);
            Assert.IsNull(PathFinder.SearchHook);

            // The processor is idle now; the next request is applied on one of its idle frames.
            finder.QueueGraphUpdate(Penalty(7f, 1));
            EngineHost.StepFrames(1);
            CollectionAssert.AreEqual(new[] { "update 7", "changed" }, graph.log.GetRange(3, 2));
            Assert.AreEqual(1, graph.nodeArray[7].penalty);
        }

        [Test]
        public void ARunTakesEarlyWorkThenWorkThenEveryRequestNewestFirstThoseQueuedMeanwhileToo()
        {
            Start(true, false);
            finder.applyingGraphUpdates = true; // hold the run back while it is being filled
            finder.QueueGraphUpdate(Penalty(1f, 1));
            finder.QueueGraphUpdate(Penalty(2f, 1));
            finder.applyingGraphUpdates = false;
            VoidCallback work = () => {
                graph.log.Add("work");
                finder.QueueGraphUpdate(Penalty(4f, 1));
            };
            VoidCallback early = () => {
                graph.log.Add("early");
                finder.QueueGraphUpdate(Penalty(3f, 1));
            };
            finder.updateWork += () => graph.log.Add("older work");
            finder.AddGraphWork(work, early);
            CollectionAssert.AreEqual(
                new[] { "early", "older work", "work", "update 4", "update 3", "update 2", "update 1", "changed" },
                graph.log);
            Assert.IsNull(finder.updateWork);
            Assert.IsNull(finder.updateWorkEarly);
            Assert.AreEqual(0, finder.pendingGraphUpdates.Count);
            Assert.AreEqual(1, changes);

            // Work alone still renumbers the areas and raises the event.
            graph.log.Clear();
            graph.nodeArray[9].area = 77;
            finder.AddGraphWork(() => graph.log.Add("work"), null);
            CollectionAssert.AreEqual(new[] { "work", "changed" }, graph.log);
            Assert.AreEqual(1, graph.nodeArray[9].area);
        }

        [Test]
        public void ARequestWhoseFilterRejectsTheGraphLeavesItAloneButTheAreasAreStillRenumbered()
        {
            Start(true, false);
            finder.smallAreaLimit = 1;
            GraphUpdateRequest cut =
                new GraphUpdateRequest(new Bounds(new Vector3(4f, 0f, 0f), new Vector3(0.5f, 1f, 1f)));
            cut.changeWalkability = true;
            cut.walkableValue = false;
            cut.filter = NodeFilter.AcceptAll;
            cut.filter.graphBits = ~1;
            graph.nodeArray[8].area = 5;
            finder.QueueGraphUpdate(cut);
            Assert.IsTrue(graph.nodeArray[4].walkable, "graph 0 is not in the filter");
            Assert.AreEqual(new[] { "changed" }, graph.log.ToArray());
            Assert.AreEqual(1, graph.nodeArray[8].area);

            cut.filter.graphBits = 1;
            finder.QueueGraphUpdate(cut);
            Assert.IsFalse(graph.nodeArray[4].walkable);
            Assert.AreEqual(1, graph.nodeArray[0].area);
            Assert.AreEqual(2, graph.nodeArray[8].area, "the cut splits the line into two areas");
            cut.filter = null;
            cut.walkableValue = true;
            finder.QueueGraphUpdate(cut);
            Assert.AreEqual(1, graph.nodeArray[8].area, "a request without a filter reaches every graph");
        }

        [Test]
        public void RequestsKeepPenaltiesWithinRangeAndSetWalkabilityOnlyWhenAsked()
        {
            GraphUpdateRequest plain = new GraphUpdateRequest();
            Assert.IsTrue(plain.rescan);
            Assert.AreEqual(new Bounds(), plain.bounds);
            Assert.IsFalse(plain.filter.checkWalkable || plain.filter.checkArea, "accepts every node");
            Assert.AreEqual(-1, plain.filter.graphBits, "and every graph");
            Assert.AreNotSame(plain.filter, new GraphUpdateRequest().filter, "a filter of its own");
            Bounds box = new Bounds(Vector3.one, Vector3.one);
            Assert.AreEqual(box, new GraphUpdateRequest(box).bounds);
            Assert.IsTrue(new GraphUpdateRequest(box).rescan);

            // penalty before, delta, penalty after
            int[,] cases = {
                { 0, 0, 0 },
                { 10, 25, 35 },
                { 10, -3, 7 },
                { 10, -1000, 0 },
                { 100, int.MinValue, 0 },
                { int.MaxValue - 5, 100, int.MaxValue },
                { int.MaxValue, int.MaxValue, int.MaxValue },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                PathNode node = new PathNode();
                node.walkable = true;
                node.penalty = cases[i, 0];
                GraphUpdateRequest request = new GraphUpdateRequest();
                request.penaltyDelta = cases[i, 1];
                request.ApplyToNode(node);
                Assert.AreEqual(cases[i, 2], node.penalty, "case " + i);
                Assert.IsTrue(node.walkable, "walkability is left alone");
            }
            PathNode blocked = new PathNode();
            blocked.walkable = true;
            blocked.area = 3;
            GraphUpdateRequest block = new GraphUpdateRequest();
            block.changeWalkability = true;
            block.ApplyToNode(blocked);
            Assert.IsFalse(blocked.walkable);
            Assert.AreEqual(3, blocked.area, "areas wait for the renumbering");
        }
    }
}
