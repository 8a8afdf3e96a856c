// The point graph on objects built through the script API: gathering by hierarchy and tag, the
// link tests (distance, axis limits, rays and sphere casts both ways against real colliders),
// region updates, costs in integer units and the saved settings.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace GridGraphTests
{
    [TestFixture]
    public class PointGraphTests
    {
        PathFinder finder;
        readonly List<GameObject> made = new List<GameObject>();
        const string kTag = "Respawn"; // a built-in tag, so the empty level has it too

        [TestFixtureSetUp]
        public void StartFinder()
        {
            finder = GridScene.StartFinder();
        }

        [TestFixtureTearDown]
        public void StopFinder()
        {
            GridScene.StopFinder(finder);
        }

        [TearDown]
        public void Clear()
        {
            GridScene.Remove(made);
            made.Clear();
            finder.graphStore.graphs = null;
        }

        GameObject Point(string name, Vector3 at, Transform parent)
        {
            GameObject point = new GameObject(name);
            point.transform.position = at;
            if (parent != null)
                point.transform.parent = parent;
            made.Add(point);
            return point;
        }

        GameObject Wall(Vector3 centre, Vector3 size)
        {
            GameObject wall = GridScene.Box(centre, size, 0);
            made.Add(wall);
            return wall;
        }

        PointGraphType Graph()
        {
            return (PointGraphType)finder.graphStore.AddGraphOfType(typeof(PointGraphType));
        }

        // A graph of free-standing points (the root's children), no line of sight unless asked.
        PointGraphType Points(params Vector3[] at)
        {
            GameObject root = Point("Point Root", new Vector3(0f, 50f, 0f), null);
            foreach (Vector3 p in at)
                Point("P", p, root.transform);
            PointGraphType graph = Graph();
            graph.RootTransform = root.transform;
            graph.UseRaycast = false;
            return graph;
        }

        static Vector3 At(PathNode node)
        {
            return Int3.ToVector3(node.position);
        }

        [Test]
        public void DefaultsAndGatheringTheHierarchyOrTheTag()
        {
            PointGraphType fresh = new PointGraphType();
            Assert.IsNull(fresh.RootTransform);
            Assert.IsNull(fresh.NodeTag);
            Assert.AreEqual(0f, fresh.MaxLinkDistance);
            Assert.AreEqual(Vector3.zero, fresh.AxisLimits);
            Assert.IsTrue(fresh.UseRaycast && fresh.IncludeDescendants);
            Assert.IsFalse(fresh.UseSphereCast);
            Assert.AreEqual(1f, fresh.SphereCastRadius);
            Assert.AreEqual(0, fresh.RaycastMask);

            GameObject root = Point("Root", new Vector3(0f, 0f, 0f), null);
            GameObject a = Point("A", new Vector3(1f, 0f, 0f), root.transform);
            Point("A1", new Vector3(2f, 0f, 0f), a.transform);
            Point("B", new Vector3(3f, 0f, 0f), root.transform);
            PointGraphType graph = Graph();
            graph.RootTransform = root.transform;
            finder.ScanAllGraphs();
            Assert.AreEqual(new[] { 1f, 2f, 3f }, Array.ConvertAll(graph.nodeArray, n => At(n).x), "A, A1, B");
            Assert.IsTrue(Array.TrueForAll(graph.nodeArray, n => n.walkable));
            Assert.AreEqual(3, graph.CountDescendants(root.transform));
            graph.IncludeDescendants = false;
            finder.ScanAllGraphs();
            Assert.AreEqual(new[] { 1f, 3f }, Array.ConvertAll(graph.nodeArray, n => At(n).x), "A, B");

            graph.RootTransform = null;
            graph.NodeTag = kTag;
            Point("Tagged 1", new Vector3(7f, 0f, 1f), null).tag = kTag;
            Point("Tagged 2", new Vector3(8f, 0f, 2f), null).tag = kTag;
            finder.ScanAllGraphs();
            GameObject[] tagged = GameObject.FindGameObjectsWithTag(kTag);
            Assert.AreEqual(tagged.Length, graph.nodeArray.Length);
            for (int i = 0; i < tagged.Length; i++)
                Assert.AreEqual(Int3.FromVector3(tagged[i].transform.position), graph.nodeArray[i].position,
                                "in the returned order");
            graph.NodeTag = "MainCamera";
            foreach (GameObject camera in GameObject.FindGameObjectsWithTag("MainCamera"))
                camera.tag = "Untagged";
            finder.ScanAllGraphs();
            Assert.AreEqual(0, graph.nodeArray.Length);
        }

        [Test]
        public void DistancesAxisLimitsAndCostsInIntegerUnits()
        {
            PointGraphType graph = Points(new Vector3(0f, 0f, 0f), new Vector3(0.4f, 0f, 0f), new Vector3(2.6f, 0f, 0f),
                                          new Vector3(5f, 0f, 0f));
            finder.ScanAllGraphs();
            PathNode[] n = graph.nodeArray;
            Assert.AreEqual(new[] { n[0], n[1], n[2], n[3] }, n[0].links, "any distance, the node itself included");
            Assert.AreEqual(new[] { 0, 40, 260, 500 }, n[0].linkCosts, "costs in the positions' units");
            Assert.AreEqual(40, n[1].linkCosts[0], "and the same back");

            graph.MaxLinkDistance = 5f;
            finder.ScanAllGraphs();
            Assert.AreEqual(3, graph.nodeArray[0].links.Length, "exactly 5 apart is too far");
            Assert.IsTrue(graph.nodeArray[1].HasLink(graph.nodeArray[3]), "4.6 apart");

            PointGraphType limits =
                Points(new Vector3(0f, 0f, 0f), new Vector3(10f, 0.5f, 0f), new Vector3(0f, 1.5f, 0f));
            limits.AxisLimits = new Vector3(0f, 1f, 0f);
            finder.ScanAllGraphs();
            PathNode[] m = limits.nodeArray;
            Assert.IsTrue(m[0].HasLink(m[1]), "10 apart across, 0.5 up");
            Assert.IsFalse(m[0].HasLink(m[2]), "1.5 up");
            Assert.IsTrue(m[1].HasLink(m[2]), "1.0 up");
        }

        // A box between two points, a point inside a box (only the ray from the other point can
        // hit it), and a box beside the segment that only a wide sphere touches.
        [Test]
        public void LineOfSightCastsBothWays()
        {
            Wall(new Vector3(2f, 51f, 0f), new Vector3(0.2f, 2f, 2f));
            Wall(new Vector3(10f, 51f, 0f), new Vector3(1f, 1f, 1f));
            Wall(new Vector3(3f, 51.8f, 10f), new Vector3(1f, 0.2f, 1f));
            GridScene.Settle();
            PointGraphType graph = Points(new Vector3(0f, 51f, 0f), new Vector3(4f, 51f, 0f), new Vector3(10f, 51f, 0f),
                                          new Vector3(0f, 51f, 10f), new Vector3(6f, 51f, 10f));
            graph.UseRaycast = true;
            graph.RaycastMask = -1;
            finder.ScanAllGraphs();
            PathNode[] n = graph.nodeArray;
            Assert.IsFalse(n[0].HasLink(n[1]) || n[1].HasLink(n[0]), "the wall blocks both ways");
            Assert.IsFalse(n[1].HasLink(n[2]) || n[2].HasLink(n[1]), "from inside the box only the other ray hits");
            Assert.IsTrue(n[3].HasLink(n[4]), "a thin ray passes 0.7 below the slab");
            graph.UseSphereCast = true;
            graph.SphereCastRadius = 0.9f;
            finder.ScanAllGraphs();
            Assert.IsFalse(graph.nodeArray[3].HasLink(graph.nodeArray[4]), "a sphere of radius 0.9 touches it");
            graph.SphereCastRadius = 0.5f;
            finder.ScanAllGraphs();
            Assert.IsTrue(graph.nodeArray[3].HasLink(graph.nodeArray[4]));
            graph.UseRaycast = false;
            finder.ScanAllGraphs();
            Assert.IsTrue(graph.nodeArray[0].HasLink(graph.nodeArray[1]), "no line of sight asked");
            graph.UseRaycast = true;
            graph.RaycastMask = 0;
            finder.ScanAllGraphs();
            Assert.IsTrue(graph.nodeArray[0].HasLink(graph.nodeArray[1]), "no layer tested");
        }

        [Test]
        public void RegionUpdatesRetestOnlyPairsWhoseSegmentMeetsTheBox()
        {
            PointGraphType graph = Points(new Vector3(0f, 51f, 0f), new Vector3(4f, 51f, 0f), new Vector3(0f, 51f, 6f));
            graph.UseRaycast = true;
            graph.RaycastMask = -1;
            finder.ScanAllGraphs();
            PathNode[] n = graph.nodeArray;
            Assert.IsTrue(n[0].HasLink(n[1]));
            GameObject wall = Wall(new Vector3(2f, 51f, 0f), new Vector3(0.2f, 2f, 2f));
            GridScene.Settle();

            GraphUpdateRequest aside = new GraphUpdateRequest(new Bounds(new Vector3(2f, 51f, 5f), Vector3.one));
            graph.ApplyRegionUpdate(aside);
            Assert.IsTrue(n[0].HasLink(n[1]), "a box that misses the points and their segment keeps the link");
            GraphUpdateRequest noRescan = new GraphUpdateRequest(wall.collider.bounds);
            noRescan.rescan = false;
            graph.ApplyRegionUpdate(noRescan);
            Assert.IsTrue(n[0].HasLink(n[1]), "no re-test without re-scanning");

            PathNode[] before = n[0].links;
            graph.ApplyRegionUpdate(new GraphUpdateRequest(wall.collider.bounds));
            Assert.IsFalse(n[0].HasLink(n[1]) || n[1].HasLink(n[0]), "the segment through the box is re-tested");
            Assert.IsTrue(n[0].HasLink(n[0]) && n[0].HasLink(n[2]), "the other links stay");
            Assert.AreEqual(3, before.Length, "the old array is not changed in place");

            GridScene.Remove(new[] { wall });
            made.Remove(wall);
            graph.ApplyRegionUpdate(new GraphUpdateRequest(new Bounds(new Vector3(2f, 51f, 0f), Vector3.one)));
            Assert.IsTrue(n[0].HasLink(n[1]) && n[1].HasLink(n[0]), "linked again once the wall is gone");
            Assert.AreEqual(400, n[0].linkCosts[Array.IndexOf(n[0].links, n[1])]);

            // The request's own change reaches the nodes inside its box; an unwalkable node loses
            // the links the re-test reaches.
            GraphUpdateRequest block = new GraphUpdateRequest(new Bounds(new Vector3(4f, 51f, 0f), Vector3.one));
            block.changeWalkability = true;
            graph.ApplyRegionUpdate(block);
            Assert.IsFalse(n[1].walkable);
            Assert.IsFalse(n[0].HasLink(n[1]));
        }

        [Test]
        public void SettingsRoundTripWithoutNodesAndMissingKeysGiveZeros()
        {
            GameObject root = Point("Saved Root", Vector3.zero, null);
            Point("Child", new Vector3(1f, 0f, 0f), root.transform);
            PointGraphType graph = Graph();
            graph.RootTransform = root.transform;
            graph.MaxLinkDistance = 7f;
            graph.AxisLimits = new Vector3(1f, 2f, 3f);
            graph.RaycastMask = 0x30;
            graph.UseSphereCast = true;
            graph.SphereCastRadius = 0.25f;
            graph.NodeTag = "Finish";
            graph.IncludeDescendants = false;
            finder.ScanAllGraphs();
            byte[] block = finder.graphStore.SaveGraphsToBytes(new PathGraphSerializer(finder));
            PathGraphStore loaded = new PathGraphStore();
            loaded.CollectGraphTypes();
            loaded.LoadGraphsFromBytes(new PathGraphSerializer(finder), block);
            PointGraphType back = (PointGraphType)loaded.graphs[0];
            Assert.AreSame(root.transform, back.RootTransform);
            Assert.AreEqual(7f, back.MaxLinkDistance);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), back.AxisLimits);
            Assert.AreEqual(0x30, back.RaycastMask);
            Assert.IsTrue(back.UseSphereCast);
            Assert.AreEqual(0.25f, back.SphereCastRadius);
            Assert.AreEqual("Finish", back.NodeTag);
            Assert.IsFalse(back.IncludeDescendants);
            Assert.IsTrue(back.UseRaycast, "not saved: the default");
            Assert.IsNull(back.nodeArray, "no nodes until scanned");

            PathGraphSerializer writer = new PathGraphSerializer(finder);
            writer.BeginWrite();
            writer.Finish();
            PointGraphType empty = new PointGraphType();
            empty.ReadSettings(new PathGraphSerializer(finder).BeginRead(writer.WrittenBytes()));
            Assert.IsNull(empty.RootTransform);
            Assert.IsNull(empty.NodeTag);
            Assert.AreEqual(0f, empty.SphereCastRadius, "unlike the constructor's 1");
            Assert.IsFalse(empty.IncludeDescendants, "unlike the constructor's true");
            Assert.AreEqual(Vector3.zero, empty.AxisLimits);
        }

        // With costs in the positions' units the search's estimate fits the links: searches over
        // a point graph cost networkx's shortest paths exactly without an estimate, and never less
        // with the Euclidean one.
        [TestCase(HeuristicKind.None)]
        [TestCase(HeuristicKind.Euclidean)]
        public void PointGraphSearchesCostTheShortestPaths(HeuristicKind heuristic)
        {
            System.Random random = new System.Random(121);
            Vector3[] at = new Vector3[40];
            for (int i = 0; i < at.Length; i++)
                at[i] = new Vector3(random.Next(0, 2000) * 0.01f, 60f, random.Next(0, 2000) * 0.01f);
            PointGraphType graph = Points(at);
            graph.MaxLinkDistance = 6f;
            finder.ScanAllGraphs();
            finder.heuristicKind = (int)heuristic;
            PathNode[] nodes = graph.nodeArray;
            List<int[]> pairs = new List<int[]>();
            for (int q = 0; q < 30; q++)
                pairs.Add(new[] { random.Next(nodes.Length), random.Next(nodes.Length) });
            string[] expected = PythonOracle.Run(kDijkstra, Edges(nodes, pairs));
            Dictionary<Path, int> costs = new Dictionary<Path, int>();
            List<Path> paths = new List<Path>();
            foreach (int[] pair in pairs)
            {
                Path p = new Path(At(nodes[pair[0]]), At(nodes[pair[1]]), done => costs[done] = done.endNode.g);
                p.nodeConstraint.checkArea = false;
                PathFinder.QueuePath(p);
                paths.Add(p);
            }
            for (int frame = 0; frame < 2000 && !paths.TrueForAll(p => p.delivered); frame++)
                EngineHost.StepFrames(1);
            int reached = 0;
            for (int i = 0; i < paths.Count; i++)
            {
                int shortest = int.Parse(expected[i], System.Globalization.CultureInfo.InvariantCulture);
                if (shortest < 0)
                {
                    Assert.IsTrue(paths[i].failed);
                    continue;
                }
                if (heuristic == HeuristicKind.None)
                    Assert.AreEqual(shortest, costs[paths[i]], "pair " + i);
                else
                    Assert.GreaterOrEqual(costs[paths[i]], shortest, "pair " + i);
                reached++;
            }
            Assert.Greater(reached, 15);
        }

        const string kDijkstra = @"
import sys, networkx as nx
lines = sys.stdin.read().split('\n')
n, e, q = map(int, lines[0].split())
g = nx.DiGraph(); g.add_nodes_from(range(n))
for a, b, w in (map(int, l.split()) for l in lines[1:1 + e]): g.add_edge(a, b, weight=w)
for s, t in (map(int, l.split()) for l in lines[1 + e:1 + e + q]):
    if s == t: print(0); continue
    try: print(nx.dijkstra_path_length(g, s, t))
    except nx.NetworkXNoPath: print(-1)
";

        static string Edges(PathNode[] nodes, List<int[]> pairs)
        {
            System.Text.StringBuilder edges = new System.Text.StringBuilder();
            int count = 0;
            for (int i = 0; i < nodes.Length; i++)
                for (int l = 0; l < nodes[i].links.Length; l++)
                {
                    edges.Append(i).Append(' ').Append(Array.IndexOf(nodes, nodes[i].links[l])).Append(' ')
                         .Append(nodes[i].linkCosts[l]).Append('\n');
                    count++;
                }
            System.Text.StringBuilder input = new System.Text.StringBuilder();
            input.Append(nodes.Length).Append(' ').Append(count).Append(' ').Append(pairs.Count).Append('\n');
            input.Append(edges);
            foreach (int[] pair in pairs)
                input.Append(pair[0]).Append(' ').Append(pair[1]).Append('\n');
            return input.ToString();
        }
}
}
