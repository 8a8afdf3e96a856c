// The base behaviour every graph type inherits: nearest node, relocation, ids, debug colours,
// scan events and the deferred release.
using System.Collections.Generic;
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace PathGraphTests
{
    [TestFixture]
    public class NavGraphTests
    {
        PathFinder finder;

        [SetUp]
        public void SetUp()
        {
            finder = PathGraphScene.Fresh();
        }

        [TearDown]
        public void TearDown()
        {
            finder.nodeColorMode = NodeColorMode.ByArea;
            PathFinder.IdleWork = null;
            PathFinder.processorRunning = false;
            PathFinder.ScanStarting = null;
            PathFinder.GraphScanStarting = null;
            PathFinder.GraphScanFinished = null;
            PathFinder.ScanFinished = null;
        }

        static TestGraph GraphAt(params int[] xs)
        {
            TestGraph graph = new TestGraph();
            graph.nodeArray = graph.AllocateNodes(xs.Length);
            for (int i = 0; i < xs.Length; i++)
            {
                graph.nodeArray[i].position = new Int3(xs[i], 0, 0);
                graph.nodeArray[i].walkable = true;
            }
            return graph;
        }

        [Test]
        public void NearestNodeTakesTheFirstOfEquallyNearNodesAndFallsBackToItWhenNoneIsAccepted()
        {
            Assert.IsNull(new TestGraph().NearestNode(Vector3.zero).node, "no nodes: an empty result");

            TestGraph graph = GraphAt(300, 100, -100, 500);
            NearestNodeResult result = graph.NearestNode(Vector3.zero);
            Assert.AreSame(graph.nodeArray[1], result.node, "the earlier of two nodes one unit away");
            Assert.AreSame(graph.nodeArray[1], result.acceptedNode);
            Assert.AreEqual(NearestNodeResult.kFromNode, result.code);

            graph.nodeArray[1].walkable = false;
            result = graph.NearestNode(Vector3.zero);
            Assert.AreSame(graph.nodeArray[1], result.node, "nearest, walkable or not");
            Assert.AreSame(graph.nodeArray[2], result.acceptedNode, "nearest the filter accepts");
            Assert.AreEqual(-1f, result.acceptedPoint.x, 1e-6f);

            foreach (PathNode node in graph.nodeArray)
                node.walkable = false;
            result = graph.NearestNode(new Vector3(4.9f, 0f, 0f));
            Assert.AreSame(graph.nodeArray[3], result.node);
            Assert.AreSame(result.node, result.acceptedNode, "nothing accepted: the nearest node");

            result = graph.NearestNode(new Vector3(float.NaN, 0f, 0f));
            Assert.IsNull(result.node, "a NaN distance never wins");
            Assert.IsNull(result.acceptedNode);
        }

        // The whole scan as the graph base did it before it skipped nodes by their first squared
        // term: every node's full distance, and the filter asked of every node.
        static void ScanEveryNode(PathNode[] nodes, Vector3 p, NodeFilter filter, out PathNode nearest,
                                  out PathNode accepted)
        {
            float best = float.PositiveInfinity, bestAccepted = float.PositiveInfinity;
            nearest = null;
            accepted = null;
            foreach (PathNode node in nodes)
            {
                float dx = p.x - Int3.ToWorld(node.position.x);
                float dy = p.y - Int3.ToWorld(node.position.y);
                float dz = p.z - Int3.ToWorld(node.position.z);
                float d = dx * dx + dy * dy + dz * dz;
                if (d < best)
                {
                    best = d;
                    nearest = node;
                }
                if (filter.Accepts(node) && d < bestAccepted)
                {
                    bestAccepted = d;
                    accepted = node;
                }
            }
        }

        class BelowFilter : NodeFilter
        {
            public int height;
            public override bool Accepts(PathNode node) { return node.position.y < height; }
        }

        [Test]
        public void NearestNodeFindsWhatAScanOfEveryNodeFinds()
        {
            uint state = 2463534242u;
            System.Func<uint> next = () =>
            {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                return state;
            };
            // Spreads: a small square full of repeated positions (ties), a wide one, and one far
            // enough out that nearby distances round to the same float.
            int[] spreads = { 7, 200000, 40 };
            int[] offsets = { 0, -100000, 1 << 28 };
            NodeFilter[] filters = { NodeFilter.Standard, NodeFilter.AcceptAll, new BelowFilter { height = 3 },
                                     new BelowFilter { height = int.MinValue } };
            for (int round = 0; round < 60; round++)
            {
                int spread = spreads[round % 3], offset = offsets[round % 3];
                TestGraph graph = new TestGraph();
                graph.nodeArray = graph.AllocateNodes(1 + (int)(next() % 300u));
                foreach (PathNode node in graph.nodeArray)
                {
                    node.position = new Int3(offset + (int)(next() % (uint)spread), (int)(next() % 8u),
                                             offset + (int)(next() % (uint)spread));
                    node.walkable = (next() & 3u) != 0;
                }
                NodeFilter filter = filters[(round / 3) % filters.Length];
                for (int q = 0; q < 20; q++)
                {
                    float scale = Int3.ToWorld(spread) * 1.5f;
                    Vector3 p = new Vector3(Int3.ToWorld(offset) + (next() % 1000u) * 0.001f * scale - 0.25f * scale,
                                            (next() % 10u) * 0.01f,
                                            Int3.ToWorld(offset) + (next() % 1000u) * 0.001f * scale - 0.25f * scale);
                    if (q == 19)
                        p.z = float.NaN;
                    PathNode nearest, accepted;
                    ScanEveryNode(graph.nodeArray, p, filter, out nearest, out accepted);
                    NearestNodeResult result = graph.NearestNode(p, filter, null);
                    string where = "round " + round + ", query " + q;
                    Assert.AreSame(nearest, result.node, where);
                    Assert.AreSame(accepted ?? nearest, result.acceptedNode, where);
                }
            }
        }

        [Test]
        public void TransformNodesMovesThroughTheInverseOfTheOldMatrix()
        {
            TestGraph graph = GraphAt(123, -4567, 89);
            graph.nodeArray[1].position = new Int3(-4567, 250, 1001);
            Matrix4x4 m = Matrix4x4.TRS(new Vector3(3f, 1f, -2f), Quaternion.Euler(0f, 30f, 0f), Vector3.one);
            Int3[] before = new Int3[3];
            for (int i = 0; i < 3; i++)
                before[i] = graph.nodeArray[i].position;
            graph.TransformNodes(m, m);
            for (int i = 0; i < 3; i++)
            {
                Assert.LessOrEqual(System.Math.Abs(graph.nodeArray[i].position.x - before[i].x), 1);
                Assert.LessOrEqual(System.Math.Abs(graph.nodeArray[i].position.y - before[i].y), 1);
                Assert.LessOrEqual(System.Math.Abs(graph.nodeArray[i].position.z - before[i].z), 1);
            }

            graph.TransformNodes(Matrix4x4.TRS(new Vector3(1f, 0f, 0f), Quaternion.identity, Vector3.one),
                                 Matrix4x4.TRS(new Vector3(3f, 0f, 5f), Quaternion.identity, new Vector3(2f, 2f, 2f)));
            Assert.AreEqual(new Int3(2 * (123 - 100) + 300, 0, 500), graph.nodeArray[0].position,
                            "out of the old placement, into the new one");
            new TestGraph().TransformNodes(m, m); // no nodes: nothing happens
        }

        [Test]
        public void GraphIdIsMadeOnFirstReadKeptAndReplacedWhenNotSixteenBytes()
        {
            TestGraph graph = new TestGraph();
            Assert.IsNull(graph.graphIdBytes);
            System.Guid id = graph.GraphId;
            Assert.AreEqual(16, graph.graphIdBytes.Length);
            Assert.AreEqual(id, graph.GraphId, "read twice: the same id");
            Assert.AreEqual('4', id.ToString()[14], "version 4");

            graph.graphIdBytes = new byte[15];
            System.Guid replaced = graph.GraphId;
            Assert.AreNotEqual(id, replaced);
            Assert.AreEqual(16, graph.graphIdBytes.Length);

            System.Guid given = new System.Guid("d60b8b92-1c2e-4f3a-9b7d-0123456789ab");
            graph.GraphId = given;
            Assert.AreEqual("d60b8b921c2e4f3a9b7d0123456789ab", GraphBlockPython.Hex(graph.graphIdBytes),
                            "the bytes in the order of the text");
            Assert.AreEqual(given, graph.GraphId);
        }

        [TestCase(NodeColorMode.ByCostFromStart, 5000, 0, 0, 0.5f)]
        [TestCase(NodeColorMode.ByHeuristic, 0, 2500, 0, 0.25f)]
        [TestCase(NodeColorMode.ByTotalCost, 5000, 5000, 0, 1f)]
        [TestCase(NodeColorMode.ByPenalty, 0, 0, 20000, 1f)]
        [TestCase(NodeColorMode.ByCostFromStart, -100, 0, 0, 0f)]
        public void NodeDebugColorInterpolatesTheCostAtHalfAlpha(NodeColorMode mode, int g, int h, int penalty, float t)
        {
            finder.nodeColorMode = mode;
            PathNode node = new PathNode();
            node.g = g;
            node.h = h;
            node.penalty = penalty;
            Color expected =
                Color.Lerp(GraphDebugColors.Applied.lowValueColor, GraphDebugColors.Applied.highValueColor, t);
            Color color = new TestGraph().NodeDebugColor(node);
            Assert.AreEqual(expected.r, color.r, 1e-6f);
            Assert.AreEqual(expected.g, color.g, 1e-6f);
            Assert.AreEqual(expected.a * 0.5f, color.a, 1e-6f);
        }

        [Test]
        public void NodeDebugColorByAreaAndOtherModes()
        {
            PathNode node = new PathNode();
            node.area = 2;
            Color area = new TestGraph().NodeDebugColor(node);
            Color expected = GraphDebugColors.AreaColor(2);
            Assert.AreEqual(expected.b, area.b, 1e-6f);
            Assert.AreEqual(expected.a * 0.5f, area.a, 1e-6f);

            finder.nodeColorMode = (NodeColorMode)5;
            Color white = new TestGraph().NodeDebugColor(node);
            Assert.AreEqual(new Color(1f, 1f, 1f, 0.5f), white, "mode 5 and above: half-transparent white");
        }

        [Test]
        public void RunScanRaisesOnlySubscribedEventsAroundTheScan()
        {
            TestGraph graph = new TestGraph();
            using (LogCapture log = new LogCapture())
            {
                graph.RunScan(); // no subscribers: only the scan itself
                Assert.AreEqual(1, log.CountOf(LogType.Error), "the base cannot scan");
                StringAssert.StartsWith(GameLiterals.GraphCannotScan, log.messages[0]);
            }
            List<string> order = new List<string>();
            PathFinder.ScanStarting = f => order.Add("scan starting " + (f == finder));
            PathFinder.GraphScanStarting = g => order.Add("graph starting " + (g == graph));
            PathFinder.GraphScanFinished = g => order.Add("graph finished " + (g == graph));
            PathFinder.ScanFinished = f => order.Add("scan finished " + (f == finder));
            graph.RunScan();
            CollectionAssert.AreEqual(new[] { "scan starting True", "graph starting True", "graph finished True",
                                              "scan finished True" }, order);
        }

        [Test]
        public void ScheduleReleaseWaitsForTheRunningProcessor()
        {
            TestGraph graph = GraphAt(0, 100);
            PathFinder.processorRunning = true;
            graph.ScheduleRelease();
            Assert.IsNotNull(graph.nodeArray, "a search may be running");
            Assert.IsNotNull(PathFinder.IdleWork);
            PathFinder.IdleWork();
            Assert.IsNull(graph.nodeArray);

            graph = GraphAt(0);
            PathFinder.processorRunning = false;
            PathFinder.IdleWork = null;
            graph.ScheduleRelease();
            Assert.IsNull(graph.nodeArray, "idle: released at once");
        }

        [Test]
        public void BaseSuitableNodeQueryLogsAndFindsNothingAndDrawingSkipsNothingItCannotDraw()
        {
            TestGraph graph = GraphAt(0, 100, 200);
            using (LogCapture log = new LogCapture())
            {
                NearestNodeResult result = graph.NearestSuitableNode(Vector3.zero, NodeFilter.Standard, null);
                Assert.IsNull(result.node);
                Assert.AreEqual(1, log.CountOf(LogType.Error));
            }
            graph.nodeArray[0].AddLink(graph.nodeArray[1], 100);
            graph.nodeArray[1].parent = graph.nodeArray[0];
            Path searched = new Path();
            searched.searchId = 3;
            graph.nodeArray[1].searchId = 3;
            finder.drawSearchTree = true;
            finder.lastSearchedPath = searched;
            PathNode.searchingPath = searched;
            try
            {
                graph.DrawGizmos(true);
                graph.DrawGizmos(false);
                new TestGraph().DrawGizmos(true);
            }
            finally
            {
                finder.drawSearchTree = false;
                finder.lastSearchedPath = null;
                PathNode.searchingPath = null;
            }
        }
    }
}
