// The path requester on a scene object: cancelling an unanswered request, ignoring answers
// that are not the latest, a destroyed requester, the modifier passes by priority and the
// modifier chain.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace PathGraphTests
{
    // Records the passes it runs in; wants and leaves the kinds it is given.
    public class RecordingModifier : PathModifierCore
    {
        public readonly string label;
        public readonly List<string> calls;
        public PathDataKind wants = PathDataKind.VectorPath;
        public PathDataKind leaves = PathDataKind.VectorPath;

        public RecordingModifier(string label, int priority, List<string> calls)
        {
            this.label = label;
            this.priority = priority;
            this.calls = calls;
        }

        public override PathDataKind InputKind { get { return wants; } }
        public override PathDataKind OutputKind { get { return leaves; } }
        public override void PreProcess(Path path) { calls.Add("0 " + label); }
        public override void ApplyUnmodified(Path path) { calls.Add("1 " + label); }
        public override void Apply(Path path, PathDataKind source) { calls.Add("2 " + label + " " + source); }
    }

    [TestFixture]
    public class PathRequesterTests
    {
        PathFinder finder;
        GameObject unit;
        PathRequester requester;

        [SetUp]
        public void SetUp()
        {
            finder = PathGraphScene.StartFinder(f => f.logDetail = PathLogDetail.ErrorsOnly);
            finder.graphs = new NavGraph[] { PathGraphScene.LineGraph(10, 0), PathGraphScene.LineGraph(10, 5) };
            foreach (PathNode node in finder.graphs[1].nodeArray)
                node.graphIndex = 1;
            finder.NumberAreas();
            unit = new GameObject("Unit");
            requester = unit.AddComponent<PathRequester>();
        }

        [TearDown]
        public void TearDown()
        {
            if (unit != null)
                Object.Destroy(unit);
            PathGraphScene.StopFinder(finder);
            PathGraphScene.Fresh();
        }

        static void Run(Path path)
        {
            for (int frame = 0; frame < 100 && !path.delivered; frame++)
                EngineHost.StepFrames(1);
            Assert.IsTrue(path.delivered);
        }

        [Test]
        public void ANewRequestCancelsTheUnansweredOneAndOnlyTheLatestIsAnswered()
        {
            List<string> answers = new List<string>();
            Path warmUp = requester.RequestPath(Vector3.zero, new Vector3(2f, 0f, 0f), p => answers.Add("warm-up"), -1);
            Assert.IsTrue(warmUp.delivered, "an idle path finder answers at once");
            Path second = requester.RequestPath(Vector3.zero, new Vector3(4f, 0f, 0f), p => answers.Add("second"), -1);
            Assert.IsFalse(warmUp.failed, "an answered request is not cancelled");
            Path third =
                requester.RequestPath(Vector3.zero, new Vector3(6f, 0f, 0f), p => answers.Add("third " + p.failed), -1);
            Assert.IsTrue(second.failed);
            Assert.AreEqual(GameLiterals.RequestCancelled + "Unit", second.errorText);
            Run(third);
            CollectionAssert.AreEqual(new[] { "warm-up", "third False" }, answers, "each callback at most once");
            Assert.IsTrue(second.delivered);
            Assert.AreSame(third.nodes, requester.lastNodePath);
            Assert.AreSame(third.startNode, requester.lastStartNode);
            Path fourth = requester.RequestPath(Vector3.zero, new Vector3(1f, 0f, 0f), null, -1);
            Assert.AreSame(third.startNode, fourth.startHintNode, "the last answer's nodes are the next hints");
            Assert.AreSame(third.endNode, fourth.endHintNode);
        }

        [Test]
        public void TheGraphMaskDecidesTheGraphsAndTheDefaultModifierSetsTheRequestedEnds()
        {
            Path path = requester.RequestPath(new Vector3(0.2f, 0f, 4.6f), new Vector3(3.4f, 0f, 5.1f), null, 2);
            Run(path);
            Assert.AreEqual(2, path.nodeConstraint.graphBits);
            Assert.AreEqual(1, path.startNode.graphIndex, "only graph 1 is searched");
            Assert.AreEqual(4, path.points.Length);
            Assert.AreEqual(new Vector3(0.2f, 0f, 4.6f), path.points[0], "the requested start");
            Assert.AreEqual(new Vector3(3.4f, 0f, 5.1f), path.points[3], "the requested end");
            Assert.AreEqual(new Vector3(1f, 0f, 5f), path.points[1]);
        }

        [Test]
        public void ADestroyedRequesterNeverCallsBack()
        {
            Path warmUp = requester.RequestPath(Vector3.zero, new Vector3(2f, 0f, 0f), null, -1);
            Assert.IsTrue(warmUp.delivered);
            int calls = 0;
            finder.frameBudgetMs = 0f; // every path waits a frame before its search: the requester goes first
            Path late = requester.RequestPath(Vector3.zero, new Vector3(5f, 0f, 0f), p => calls++, -1);
            Object.Destroy(unit);
            unit = null;
            Run(late);
            Assert.AreEqual(0, calls);
        }

        [Test]
        public void ModifiersRunByPriorityInEveryPassAndAChainThatCannotBeFedStops()
        {
            List<string> calls = new List<string>();
            RecordingModifier low = new RecordingModifier("low", 0, calls);
            RecordingModifier high = new RecordingModifier("high", 10, calls);
            low.Attach(requester);
            high.Attach(requester);
            Path path = requester.RequestPath(Vector3.zero, new Vector3(3f, 0f, 0f), p => calls.Add("callback"), -1);
            Run(path);
            CollectionAssert.AreEqual(new[] { "0 high", "0 low", "1 high", "1 low", "2 high All",
                                              "2 low VectorPathUnmodified, VectorPath", "callback" },
                                      calls, "the default modifier (priority 0, registered first) runs between them");
            Assert.AreSame(high, requester.modifiers[0]);
            Assert.AreSame(requester.defaultModifier, requester.modifiers[1]);

            calls.Clear();
            low.wants = PathDataKind.NodePath; // nothing of what the default modifier leaves
            path = requester.RequestPath(Vector3.zero, new Vector3(3f, 0f, 0f), p => calls.Add("callback"), -1);
            using (LogCapture log = new LogCapture())
            {
                Run(path);
                CollectionAssert.Contains(log.messages, GameLiterals.ModifierChainStart + "DefaultPathModifier" +
                                                            GameLiterals.ModifierChainMiddle + "RecordingModifier" +
                                                            GameLiterals.ModifierChainEnd);
            }
            CollectionAssert.AreEqual(new[] { "0 high", "0 low", "1 high", "1 low", "2 high All", "callback" }, calls,
                                      "the chain stops; the callback still runs");

            calls.Clear();
            path = requester.RequestPath(Vector3.zero, new Vector3(3f, 0f, 50f), p => calls.Add("callback " + p.failed),
                                         -1);
            path.failed = true;
            Run(path);
            CollectionAssert.AreEqual(new[] { "0 high", "0 low", "callback True" }, calls,
                                      "a failed path skips the passes after the search");
            high.Detach(requester);
            CollectionAssert.DoesNotContain(requester.modifiers, high);
        }

        [Test]
        public void EachPassHookRunsOncePerPassBeforeTheModifiers()
        {
            List<string> calls = new List<string>();
            new RecordingModifier("only", 1, calls).Attach(requester);
            requester.beforeSearchHook = p => calls.Add("hook 0");
            requester.rawPathHook = p => calls.Add("hook 1");
            requester.finalPathHook = p => calls.Add("hook 2");
            Run(requester.RequestPath(Vector3.zero, new Vector3(2f, 0f, 0f), null, -1));
            CollectionAssert.AreEqual(new[] { "hook 0", "0 only", "hook 1", "1 only", "hook 2", "2 only All" }, calls);
        }

        [Test]
        public void AWallBetweenTheLastNodeAndTheRequestedEndClampsTheLastPoint()
        {
            GameObject wall = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            wall.transform.position = new Vector3(3f, 0f, 1.5f);
            wall.transform.localScale = new Vector3(4f, 4f, 0.2f);
            EngineHost.StepFrames(2); // the collider takes its place in the physics scene
            try
            {
                requester.defaultModifier.TestPhysicsLines = true;
                Path path = requester.RequestPath(Vector3.zero, new Vector3(3f, 0f, 3f), null, 1);
                Run(path);
                Vector3 last = path.points[path.points.Length - 1];
                Assert.AreEqual(1.4f, last.z, 1e-3f, "the wall's face, between the last node and the requested end");
                Assert.AreEqual(3f, last.x, 1e-4f);
            }
            finally
            {
                Object.Destroy(wall);
            }
        }

        [Test]
        public void PathDataConversions()
        {
            Assert.AreEqual(PathDataKind.VectorPath, PathModifierBehaviour.ReachableKinds(PathDataKind.VectorPath));
            Assert.AreEqual(PathDataKind.NodePathUnmodified | PathDataKind.VectorPath |
                                PathDataKind.VectorPathUnmodified,
                            PathModifierBehaviour.ReachableKinds(PathDataKind.NodePathUnmodified));
            Path path = new Path();
            path.nodes = finder.graphs[0].nodeArray;
            Assert.AreEqual(PathDataKind.VectorPath, PathModifierBehaviour.ConvertPathData(path, PathDataKind.NodePath,
                                                                                           PathDataKind.VectorPath));
            Assert.AreEqual(10, path.points.Length, "the vector path rebuilt from the nodes");
            Assert.AreEqual(new Vector3(9f, 0f, 0f), path.points[9]);
            using (LogCapture log = new LogCapture())
            {
                Assert.AreEqual(PathDataKind.None, PathModifierBehaviour.ConvertPathData(path, PathDataKind.VectorPath,
                                                                                         PathDataKind.NodePath));
                Assert.AreEqual(1, log.CountOf(LogType.Error));
            }
        }

        [Test]
        public void TheDefaultModifierAppendsOrSnapsItsEnds()
        {
            DefaultPathModifier modifier = new DefaultPathModifier();
            Path path = new Path();
            path.nodes = new[] { finder.graphs[0].nodeArray[2], finder.graphs[0].nodeArray[3] };
            path.requestedStart = new Vector3(1.6f, 0f, 0.5f);
            path.requestedEnd = new Vector3(3.5f, 0f, -0.5f);
            path.points = new[] { new Vector3(2f, 0f, 0f) };
            modifier.Apply(path, PathDataKind.All);
            CollectionAssert.AreEqual(new[] { path.requestedStart, path.requestedEnd }, path.points,
                                      "one point becomes two");

            modifier.AppendEndPoints = true;
            modifier.StartMode = EndPointMode.NodePosition;
            path.points = new[] { new Vector3(2f, 0f, 0f), new Vector3(3f, 0f, 0f) };
            modifier.Apply(path, PathDataKind.All);
            CollectionAssert.AreEqual(new[] { new Vector3(2f, 0f, 0f), new Vector3(3f, 0f, 0f), path.requestedEnd },
                                      path.points);

            modifier.AppendEndPoints = false;
            modifier.StartMode = EndPointMode.RequestedProjected;
            modifier.EndMode = EndPointMode.NodePosition;
            path.points = new[] { Vector3.zero, Vector3.zero };
            modifier.Apply(path, PathDataKind.All);
            Assert.AreEqual(new Vector3(2f, 0f, 0f), path.points[0],
                            "the requested start projected on the first segment");
            Assert.AreEqual(new Vector3(3f, 0f, 0f), path.points[1]);
        }

        // Ends asked for under the ground the line's nodes stand on (y 0): beyond the tolerance a
        // walker would be led into the ground, so they are taken at the node's height; within it
        // (the fall of a slope between two nodes) and above the ground they stay as asked.
        [Test]
        public void RequestedEndsUnderTheGroundAreTakenAtTheNodesHeight()
        {
            PathNode[] line = finder.graphs[0].nodeArray;
            var cases = new[] {
                new { start = new Vector3(1.4f, -2f, 0.3f), end = new Vector3(2.7f, -2f, -0.2f), startY = 0f,
                      endY = 0f },
                new { start = new Vector3(1.4f, -0.5f, 0.3f), end = new Vector3(2.7f, -1f, -0.2f), startY = -0.5f,
                      endY = -1f },
                new { start = new Vector3(1.4f, 11f, 0.3f), end = new Vector3(2.7f, 1f, -0.2f), startY = 11f,
                      endY = 1f },
            };
            foreach (var c in cases)
                foreach (bool append in new[] { false, true })
                {
                    DefaultPathModifier modifier = new DefaultPathModifier();
                    modifier.AppendEndPoints = append;
                    Path path = new Path();
                    path.nodes = new[] { line[1], line[2], line[3] };
                    path.points = new[] { new Vector3(1f, 0f, 0f), new Vector3(2f, 0f, 0f), new Vector3(3f, 0f, 0f) };
                    path.requestedStart = c.start;
                    path.requestedEnd = c.end;
                    modifier.Apply(path, PathDataKind.All);
                    Vector3 first = path.points[0], last = path.points[path.points.Length - 1];
                    Assert.AreEqual(new[] { c.start.x, c.startY, c.start.z, c.end.x, c.endY, c.end.z },
                                    new[] { first.x, first.y, first.z, last.x, last.y, last.z },
                                    c + (append ? " appended" : " in place"));
                }
        }

        // Nodes 1, 2 and 3 of the line, a start asked for beside the first segment and an end
        // beside the last: each mode's point, set in place or added.
        [Test, Combinatorial]
        public void TheDefaultModifiersEndPointTable([Values(false, true)] bool append,
                                                     [Values(EndPointMode.NodePosition, EndPointMode.Requested,
                                                             EndPointMode.RequestedProjected)] EndPointMode startMode,
                                                     [Values(EndPointMode.NodePosition, EndPointMode.Requested,
                                                             EndPointMode.RequestedProjected)] EndPointMode endMode)
        {
            DefaultPathModifier modifier = new DefaultPathModifier();
            modifier.AppendEndPoints = append;
            modifier.StartMode = startMode;
            modifier.EndMode = endMode;
            PathNode[] line = finder.graphs[0].nodeArray;
            Path path = new Path();
            path.nodes = new[] { line[1], line[2], line[3] };
            path.points = new[] { new Vector3(1f, 0f, 0f), new Vector3(2f, 0f, 0f), new Vector3(3f, 0f, 0f) };
            path.requestedStart = new Vector3(1.4f, 0f, 0.3f);
            path.requestedEnd = new Vector3(2.7f, 0f, -0.2f);
            Dictionary<EndPointMode, Vector3> starts = new Dictionary<EndPointMode, Vector3> {
                { EndPointMode.NodePosition, new Vector3(1f, 0f, 0f) },
                { EndPointMode.Requested, path.requestedStart },
                { EndPointMode.RequestedProjected, new Vector3(1.4f, 0f, 0f) },
            };
            Dictionary<EndPointMode, Vector3> ends = new Dictionary<EndPointMode, Vector3> {
                { EndPointMode.NodePosition, new Vector3(3f, 0f, 0f) },
                { EndPointMode.Requested, path.requestedEnd },
                { EndPointMode.RequestedProjected, new Vector3(2.7f, 0f, 0f) },
            };
            List<Vector3> expected = new List<Vector3>();
            if (!append)
            {
                expected.AddRange(new[] { starts[startMode], new Vector3(2f, 0f, 0f), ends[endMode] });
            }
            else
            {
                if (startMode != EndPointMode.NodePosition)
                    expected.Add(starts[startMode]);
                expected.AddRange(new[] { new Vector3(1f, 0f, 0f), new Vector3(2f, 0f, 0f), new Vector3(3f, 0f, 0f) });
                if (endMode != EndPointMode.NodePosition)
                    expected.Add(ends[endMode]);
            }
            modifier.Apply(path, PathDataKind.All);
            Assert.AreEqual(expected.Count, path.points.Length);
            for (int i = 0; i < expected.Count; i++)
                Assert.Less((expected[i] - path.points[i]).magnitude, 1e-5f, "point " + i + ": " + path.points[i]);
            Assert.AreEqual(append ? PathDataKind.VectorPath
                                   : PathDataKind.VectorPathUnmodified | PathDataKind.VectorPath,
                            modifier.OutputKind);
        }
    }
}
