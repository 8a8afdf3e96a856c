// Graph data blocks byte for byte: what the serializer writes, parsed by an independent Python
// reader, and blocks a Python writer makes, read by the serializer, older revisions included.
using System;
using System.Collections.Generic;
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace PathGraphTests
{
    [TestFixture]
    public class GraphFileTests
    {
        PathFinder finder;
        PathGraphStore store;

        const int kAll = SerializerStaticData.CarryNodes | SerializerStaticData.CarryLinks |
                         SerializerStaticData.CarryLinkCosts | SerializerStaticData.CarryPositions |
                         SerializerStaticData.PackPenaltiesAndFlags;

        [SetUp]
        public void SetUp()
        {
            finder = PathGraphScene.Fresh();
            store = finder.graphStore;
        }


        [Test]
        public void AZeroGraphBlockHoldsTheHeaderTheCountsAndTheUserLinks()
        {
            byte[] block = store.SaveGraphsToBytes(new PathGraphSerializer(finder));
            string[] lines = GraphBlockPython.Read(block);
            Console.WriteLine("zero-graph block: " + GraphBlockPython.Line(lines, "hex"));
            Assert.AreEqual(GraphBlockPython.Hex(block), GraphBlockPython.Line(lines, "hex"));
            Assert.AreEqual("4", GraphBlockPython.Line(lines, "header-at"), "the header follows the table's position");
            StringAssert.EndsWith(" 2 last", GraphBlockPython.Line(lines, "table"),
                                  "two anchors, the table ends the block");
            Assert.AreEqual("3.0.7", GraphBlockPython.Line(lines, "version"));
            Assert.AreEqual("fffffffe", GraphBlockPython.Line(lines, "mask"));
            Assert.AreEqual("0 0", GraphBlockPython.Line(lines, "counts"));
            Assert.IsNull(GraphBlockPython.Line(lines, "userlink"));

            PathGraphScene.FreshStore().LoadGraphsFromBytes(new PathGraphSerializer(finder), block);
            Assert.AreEqual(0, finder.graphStore.graphs.Length);
            Assert.AreEqual(0, finder.graphStore.userLinks.Length);
        }

        [Test]
        public void WithTheDefaultMaskOnlySettingsAreSavedAndRead()
        {
            TestGraph graph = PathGraphScene.LineGraph(5, 0);
            graph.count = 42;
            graph.spacing = -0.125f;
            graph.label = "Zwölf — twelve";
            graph.open = false;
            graph.origin = new Vector3(-1f, 0.5f, 1e-7f);
            graph.size = new Vector2(8f, 9f);
            graph.placementMatrix = Matrix4x4.TRS(new Vector3(1f, 2f, 3f), Quaternion.Euler(0f, 45f, 0f), Vector3.one);
            graph.box = new Bounds(new Vector3(0.5f, 1f, 1.5f), new Vector3(3f, 5f, 7f));
            graph.nested.rows = 9;
            graph.nested.label = "nine";
            foreach (PathNode node in graph.nodeArray)
                node.g = -5;
            store.AppendGraph(graph);
            store.AppendGraph(new TestGraph());

            byte[] block = store.SaveGraphsToBytes(new PathGraphSerializer(finder));
            Assert.AreEqual(-5, graph.nodeArray[4].g, "nodes are not numbered");
            string[] lines = GraphBlockPython.Read(block);
            Assert.AreEqual("0 fffffffe", GraphBlockPython.Line(lines, "nodemask"));
            Assert.IsNull(GraphBlockPython.Line(lines, "nodes"), "a node section is only its mask");
            Assert.AreEqual("0 TestGraph " + graph.GraphId, GraphBlockPython.Line(lines, "graph"));
            string id = GraphBlockPython.Line(lines, "id");
            Assert.AreEqual(graph.GraphId + " v4 canonical " + GraphBlockPython.Hex(graph.graphIdBytes), id,
                            "RFC 4122 text; the stored bytes in the text's order");

            PathGraphStore loaded = PathGraphScene.FreshStore();
            loaded.LoadGraphsFromBytes(new PathGraphSerializer(finder), block);
            Assert.AreEqual(2, loaded.graphs.Length);
            TestGraph read = (TestGraph)loaded.graphs[0];
            Assert.AreNotSame(graph, read);
            Assert.AreEqual(graph.GraphId, read.GraphId);
            Assert.IsNull(read.nodeArray);
            Assert.AreEqual(42, read.count);
            Assert.AreEqual(-0.125f, read.spacing);
            Assert.AreEqual(graph.label, read.label);
            Assert.IsFalse(read.open);
            Assert.AreEqual(graph.origin, read.origin);
            Assert.AreEqual(graph.size, read.size);
            Assert.AreEqual(graph.placementMatrix, read.placementMatrix);
            Assert.AreEqual(graph.box.center, read.box.center);
            Assert.AreEqual(graph.box.extents, read.box.extents);
            Assert.AreEqual(9, read.nested.rows);
            Assert.AreEqual("nine", read.nested.label);
            Assert.AreSame(finder, read.pathFinder);
        }

        // Graph 0: 300 nodes with one penalty and one flags word, a line of links, node 0 linked
        // to node 5 of graph 1 and back; node 299 without links. Graph 1: six nodes.
        void BuildCacheGraphs(out TestGraph a, out TestGraph b)
        {
            a = PathGraphScene.LineGraph(300, 0);
            b = PathGraphScene.LineGraph(6, 3);
            foreach (PathNode node in a.nodeArray)
                node.penalty = 5;
            a.nodeArray[298].RemoveLink(a.nodeArray[299]);
            a.nodeArray[299].links = null;
            a.nodeArray[299].linkCosts = null;
            foreach (PathNode node in b.nodeArray)
                node.graphIndex = 1;
            a.nodeArray[0].AddLink(b.nodeArray[5], 77);
            b.nodeArray[5].AddLink(a.nodeArray[0], 77);
            store.AppendGraph(a);
            store.AppendGraph(b);
        }

        [Test]
        public void AStartupCacheCarriesPositionsRunsLinksAndLinksIntoAnotherGraph()
        {
            TestGraph a, b;
            BuildCacheGraphs(out a, out b);
            using (LogCapture log = new LogCapture())
                store.StoreStartupCache(kAll);
            Assert.IsTrue(store.cacheAtStartup);
            string[] lines = GraphBlockPython.Read(store.startupCache);
            string flags = (1u << 23).ToString();
            Assert.AreEqual("0 254:5 46:5", GraphBlockPython.Line(lines, "penaltyruns"), "penalty runs stop at 254");
            Assert.AreEqual("0 255:" + flags + " 45:" + flags, GraphBlockPython.Line(lines, "flagruns"),
                            "flags runs at 255");
            Assert.AreEqual("0 " + string.Join(" ", Array.ConvertAll(a.nodeArray, n => ((TestNode)n).mark.ToString())),
                            GraphBlockPython.Line(lines, "marks"), "the graph's own node data between its anchors");
            List<string> nodes = new List<string>();
            foreach (string line in lines)
                if (line.StartsWith("node ", StringComparison.Ordinal))
                    nodes.Add(line);
            Assert.AreEqual(306, nodes.Count);
            Assert.AreEqual("node 0 0 0,0,0 [0.1:100:- 1.5:77:1]", nodes[0],
                            "a link into graph 1 carries its back-link flag");
            Assert.AreEqual("node 0 298 29800,0,0 [0.297:100:-]", nodes[298]);
            Assert.AreEqual("node 0 299 29900,0,0 []", nodes[299], "no link array: the count 0");
            Assert.AreEqual("node 1 5 500,0,300 [1.4:100:- 0.0:77:1]", nodes[305]);

            PathGraphStore loaded = PathGraphScene.FreshStore();
            loaded.startupCache = store.startupCache;
            loaded.cacheAtStartup = true;
            loaded.LoadOnStartup();
            Assert.AreEqual(2, loaded.graphs.Length);
            PathNode[] ra = loaded.graphs[0].nodeArray, rb = loaded.graphs[1].nodeArray;
            Assert.AreEqual(300, ra.Length);
            for (int i = 0; i < 300; i++)
            {
                Assert.AreEqual(a.nodeArray[i].position, ra[i].position);
                Assert.AreEqual(100 + i, ((TestNode)ra[i]).mark);
                Assert.AreEqual(5, ra[i].penalty);
                Assert.AreEqual(a.nodeArray[i].flags, ra[i].flags);
            }
            Assert.AreEqual(1, rb[2].graphIndex, "the flags runs carry the graph index");
            CollectionAssert.AreEqual(new[] { ra[1], rb[5] }, ra[0].links,
                                      "the link into graph 1 comes back through its flag");
            CollectionAssert.AreEqual(new[] { 100, 77 }, ra[0].linkCosts);
            CollectionAssert.AreEqual(new[] { rb[4], ra[0] }, rb[5].links);
            CollectionAssert.AreEqual(new[] { 100, 77 }, rb[5].linkCosts);
            Assert.IsNotNull(ra[299].links, "empty, not null");
            Assert.AreEqual(0, ra[299].links.Length);
            Assert.AreEqual(0, ra[299].linkCosts.Length);

            // Loading again reuses the graph objects by id; their earlier nodes are dropped first,
            // so no link goes to a node of the earlier load and none is doubled.
            NavGraph[] before = loaded.graphs;
            loaded.LoadStartupCache();
            Assert.AreSame(before[0], loaded.graphs[0]);
            Assert.AreSame(before[1], loaded.graphs[1]);
            PathNode[] again = loaded.graphs[0].nodeArray, againB = loaded.graphs[1].nodeArray;
            Assert.AreNotSame(ra, again);
            CollectionAssert.AreEqual(new[] { again[1], againB[5] }, again[0].links);
            CollectionAssert.AreEqual(new[] { againB[4], again[0] }, againB[5].links);
        }

        [Test]
        public void WithoutCostsAndPackingEveryNodeCarriesItsOwnWordsAndCostsReadAsZero()
        {
            TestGraph a, b;
            BuildCacheGraphs(out a, out b);
            a.nodeArray[7].penalty = 12;
            store.StoreStartupCache(SerializerStaticData.CarryNodes | SerializerStaticData.CarryLinks |
                                    SerializerStaticData.CarryPositions);
            string[] lines = GraphBlockPython.Read(store.startupCache);
            Assert.IsNull(GraphBlockPython.Line(lines, "penaltyruns"));
            StringAssert.Contains("0 0 0,0,0 5 00800000 [0.1:-:- 1.5:-:1]", string.Join("\n", lines));

            PathGraphStore loaded = PathGraphScene.FreshStore();
            loaded.startupCache = store.startupCache;
            loaded.LoadStartupCache();
            PathNode[] ra = loaded.graphs[0].nodeArray;
            Assert.AreEqual(12, ra[7].penalty);
            CollectionAssert.AreEqual(new[] { 0, 0 }, ra[0].linkCosts);
            CollectionAssert.AreEqual(new[] { 0, 0 }, ra[7].linkCosts);
        }

        [Test]
        public void AGraphsSettingsWriterChoosesItsOwnNodeMask()
        {
            TestGraph a, b;
            BuildCacheGraphs(out a, out b);
            b.settingsMask = SerializerStaticData.DefaultMask;
            store.StoreStartupCache(kAll);
            string[] lines = GraphBlockPython.Read(store.startupCache);
            CollectionAssert.Contains(lines, "nodemask 0 0000001f");
            CollectionAssert.Contains(lines, "nodemask 1 fffffffe");
            Assert.AreEqual("0000001f", GraphBlockPython.Line(lines, "mask"), "the header keeps the caller's mask");
        }

        [TestCase("3.0.3", "A", typeof(GraphSerializerRevisionA), LogType.Warning)]
        [TestCase("3.0.4", "B", typeof(GraphSerializerRevisionB), LogType.Warning)]
        [TestCase("3.0.5", "C", typeof(GraphSerializerRevisionC), LogType.Warning)]
        [TestCase("3.0.6", "current", typeof(PathGraphSerializer), LogType.Warning)]
        [TestCase("3.0.7", "current", typeof(PathGraphSerializer), LogType.Log)]
        [TestCase("3.0.8", "current", typeof(PathGraphSerializer), LogType.Error)]
        [TestCase("3.0", "A", typeof(GraphSerializerRevisionA), LogType.Warning)]
        [TestCase("3.0.6.1", "current", typeof(PathGraphSerializer), LogType.Warning)]
        public void BlocksOfEveryRevisionAreReadWithTheirReader(string version, string format, Type reader,
                                                                LogType report)
        {
            string[] written = GraphBlockPython.Write(version, format);
            byte[] block = GraphBlockPython.FromHex(GraphBlockPython.Line(written, "hex"));
            string[] ids = GraphBlockPython.Line(written, "ids").Split(' ');
            using (LogCapture log = new LogCapture())
            {
                PathGraphSerializer chosen = new PathGraphSerializer(finder).BeginRead(block);
                Assert.AreEqual(reader, chosen.GetType());
                CollectionAssert.AreEqual(ids, chosen.headerGraphIds);
                Assert.AreEqual(kAll, chosen.nodeDataFlags);
                if (report == LogType.Log)
                    CollectionAssert.IsEmpty(log.messages, "the current version: no report");
                else
                    CollectionAssert.AreEqual(new[] { report }, log.types);
            }

            PathGraphStore loaded = PathGraphScene.FreshStore();
            loaded.LoadGraphsFromBytes(new PathGraphSerializer(finder), block);
            Assert.AreEqual(2, loaded.graphs.Length);
            Assert.AreEqual(new Guid(ids[1]), loaded.graphs[1].GraphId);
            Assert.AreEqual(12, ((TestGraph)loaded.graphs[1]).count);
            PathNode[] ga = loaded.graphs[0].nodeArray, gb = loaded.graphs[1].nodeArray;
            Assert.AreEqual(new Int3(0, 0, 1500), gb[5].position);
            Assert.AreEqual(15, ((TestNode)gb[5]).mark);
            Assert.AreEqual(5, ga[2].penalty);
            CollectionAssert.AreEqual(new[] { ga[1], gb[5] }, ga[0].links, "node 5 of the graph stored at position 1");
            CollectionAssert.AreEqual(new[] { 100, 77 }, ga[0].linkCosts);

            GraphNodeRecord[] links = loaded.userLinks;
            Assert.AreEqual(2, links.Length);
            GraphNodeRecord defaults = new GraphNodeRecord();
            Assert.AreEqual(new Vector3(2.5f, 0f, 2f), links[1].pointA);
            Assert.AreEqual(new Vector3(3f, 0f, 5.5f), links[1].pointB);
            Assert.AreEqual(41, links[1].fixedCost);
            Assert.IsTrue(links[1].oneWay);
            Assert.AreEqual(0.5f, links[1].width);
            Assert.AreEqual(format == "A" ? defaults.kind : 1, links[1].kind);
            Assert.AreEqual(format == "A" || format == "B" ? defaults.useFixedCost : true, links[1].useFixedCost);
            bool current = format == "current";
            Assert.AreEqual(current ? false : defaults.enabled, links[1].enabled);
            Assert.AreEqual(current ? false : defaults.setsWalkability, links[1].setsWalkability);
            Assert.AreEqual(current ? true : defaults.setsPenalty, links[1].setsPenalty);
            Assert.AreEqual(current ? 9 : defaults.penalty, links[1].penalty);
        }

        [Test]
        public void AnUnreadableVersionRaisesWithStatusTwoAndLoadsNothing()
        {
            byte[] block =
                GraphBlockPython.FromHex(GraphBlockPython.Line(GraphBlockPython.Write("3.x.7", "current"), "hex"));
            PathGraphSerializer serializer = new PathGraphSerializer(finder);
            using (LogCapture log = new LogCapture())
            {
                Exception raised = null;
                try
                {
                    serializer.BeginRead(block);
                }
                catch (Exception e)
                {
                    raised = e;
                }
                Assert.IsNotNull(raised);
                Assert.AreEqual(GameLiterals.SerializerBadVersionError, raised.Message);
                Assert.IsInstanceOf<FormatException>(raised.InnerException);
                Assert.AreEqual(PathGraphSerializer.kVersionUnreadable, serializer.openStatus);
                CollectionAssert.AreEqual(new[] { GameLiterals.SerializerBadVersion }, log.messages);
            }
            PathGraphStore loaded = PathGraphScene.FreshStore();
            loaded.LoadGraphsFromBytes(new PathGraphSerializer(finder), block);
            Assert.AreEqual(0, loaded.graphs.Length);
            CollectionAssert.AreEqual(block, loaded.failedDataBackup);
        }

        [Test]
        public void ANodeWithMoreLinksThanAByteCountsKeepsNoneAndTheBlockStaysReadable()
        {
            TestGraph wide = PathGraphScene.LineGraph(300, 0);
            for (int i = 2; i < 300; i++)
                wide.nodeArray[0].AddLink(wide.nodeArray[i], 7);
            Assert.AreEqual(299, wide.nodeArray[0].links.Length);
            store.AppendGraph(wide);
            using (LogCapture log = new LogCapture())
            {
                store.StoreStartupCache(kAll);
                CollectionAssert.Contains(log.messages, GameLiterals.SerializerTooManyLinks);
            }
            PathGraphStore loaded = PathGraphScene.FreshStore();
            loaded.startupCache = store.startupCache;
            loaded.LoadStartupCache();
            PathNode[] nodes = loaded.graphs[0].nodeArray;
            Assert.AreEqual(0, nodes[0].links.Length);
            CollectionAssert.AreEqual(new[] { nodes[0], nodes[2] }, nodes[1].links, "the other nodes keep theirs");
        }

        [Test]
        public void UserLinksRoundTripInTheCurrentRecord()
        {
            GraphNodeRecord record = new GraphNodeRecord();
            record.pointA = new Vector3(1f, 2f, 3f);
            record.pointB = new Vector3(-4f, 5f, -6f);
            record.useFixedCost = true;
            record.fixedCost = 1234;
            record.oneWay = true;
            record.width = 2.5f;
            record.kind = 1;
            record.enabled = false;
            record.setsWalkability = false;
            record.setsPenalty = true;
            record.penalty = -7;
            store.userLinks = new[] { record };
            byte[] block = store.SaveGraphsToBytes(new PathGraphSerializer(finder));
            Assert.AreEqual("1 2 3 -4 5 -6 1 1234 1 2.5 1 0 0 1 -7",
                            GraphBlockPython.Line(GraphBlockPython.Read(block), "userlink"));
            PathGraphStore loaded = PathGraphScene.FreshStore();
            loaded.LoadGraphsFromBytes(new PathGraphSerializer(finder), block);
            GraphNodeRecord read = loaded.userLinks[0];
            Assert.AreEqual(record.pointB, read.pointB);
            Assert.AreEqual(1234, read.fixedCost);
            Assert.IsFalse(read.enabled);
            Assert.IsFalse(read.setsWalkability);
            Assert.AreEqual(-7, read.penalty);
        }
    }
}
