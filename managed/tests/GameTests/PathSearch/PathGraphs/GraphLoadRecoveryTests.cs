// Loading graph data that is damaged: the recovery rules, and blocks that are truncated or carry
// impossible counts, which load nothing, warn once and keep their bytes.
using System;
using System.Text;
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace PathGraphTests
{
    [TestFixture]
    public class GraphLoadRecoveryTests
    {
        PathFinder finder;

        [SetUp]
        public void SetUp()
        {
            finder = PathGraphScene.Fresh();
        }

        // A start-up cache of the given number of line graphs, graph i with i + 3 nodes.
        byte[] Cache(int graphCount)
        {
            for (int i = 0; i < graphCount; i++)
            {
                TestGraph graph = PathGraphScene.LineGraph(i + 3, i);
                graph.count = 20 + i;
                finder.graphStore.AppendGraph(graph);
            }
            finder.graphStore.StoreStartupCache(0x1F);
            return finder.graphStore.startupCache;
        }


        // Replaces the last occurrence of an ASCII text of the same length (an anchor name in the
        // table, which ends the block) or the first (a text in a section).
        static byte[] Patch(byte[] block, string from, string to, bool last)
        {
            byte[] find = Encoding.ASCII.GetBytes(from);
            byte[] copy = (byte[])block.Clone();
            int at = -1;
            for (int i = 0; i + find.Length <= copy.Length; i++)
            {
                bool match = true;
                for (int k = 0; k < find.Length && match; k++)
                    match = copy[i + k] == find[k];
                if (match)
                {
                    at = i;
                    if (!last)
                        break;
                }
            }
            Assert.GreaterOrEqual(at, 0, from);
            Encoding.ASCII.GetBytes(to).CopyTo(copy, at);
            return copy;
        }

        static int AnchorPosition(byte[] block, string name)
        {
            return new PathGraphSerializer(PathFinder.current).BeginRead(block).namedPositions[name];
        }

        [Test]
        public void DifferentGraphCountsLoadNothingAndKeepTheBackupAsItWas()
        {
            byte[] block = Cache(1);
            int counts = AnchorPosition(block, GameLiterals.AnchorGraphSettings + "0") - 8;
            byte[] bad = (byte[])block.Clone();
            BitConverter.GetBytes(2).CopyTo(bad, counts + 4);
            PathGraphStore store = PathGraphScene.FreshStore();
            byte[] earlier = { 1, 2, 3 };
            store.failedDataBackup = earlier;
            using (LogCapture log = new LogCapture())
            {
                store.LoadGraphsFromBytes(new PathGraphSerializer(finder), bad);
                CollectionAssert.Contains(log.messages, GameLiterals.GraphCountsDifferStart + "1" +
                                                            GameLiterals.GraphCountsDifferMiddle + "2" +
                                                            GameLiterals.GraphCountsDifferEnd);
            }
            Assert.AreEqual(0, store.graphs.Length);
            Assert.AreSame(earlier, store.failedDataBackup);
        }

        [Test]
        public void AMissingSettingsAnchorDropsThatGraphAndAMissingNodeSectionKeepsSettingsOnly()
        {
            byte[] block = Cache(3);
            Guid[] ids = { finder.graphStore.graphs[0].GraphId, finder.graphStore.graphs[2].GraphId };
            PathGraphStore store = PathGraphScene.FreshStore();
            using (LogCapture log = new LogCapture())
            {
                store.LoadGraphsFromBytes(
                    new PathGraphSerializer(finder),
                    Patch(block, GameLiterals.AnchorGraphSettings + "1", GameLiterals.AnchorGraphSettings + "X", true));
                StringAssert.StartsWith(GameLiterals.GraphSettingsMissingStart + "1",
                                        log.messages.Find(m => m.StartsWith(GameLiterals.GraphSettingsMissingStart)));
                CollectionAssert.Contains(log.messages, GameLiterals.GraphAnchorListEntry + GameLiterals.AnchorHeader,
                                          "the known anchors are listed");
            }
            Assert.AreEqual(2, store.graphs.Length, "the others load, in their stored order");
            Assert.AreEqual(ids[0], store.graphs[0].GraphId);
            Assert.AreEqual(ids[1], store.graphs[1].GraphId);
            Assert.AreEqual(22, ((TestGraph)store.graphs[1]).count);
            Assert.AreEqual(5, store.graphs[1].nodeArray.Length);

            store = PathGraphScene.FreshStore();
            store.LoadGraphsFromBytes(
                new PathGraphSerializer(finder),
                Patch(block, GameLiterals.AnchorGraphNodes + "1", GameLiterals.AnchorGraphNodes + "X", true));
            Assert.AreEqual(3, store.graphs.Length);
            Assert.AreEqual(21, ((TestGraph)store.graphs[1]).count);
            Assert.IsNull(store.graphs[1].nodeArray, "settings only");
            Assert.AreEqual(5, store.graphs[2].nodeArray.Length);
        }

        [Test]
        public void AnUnknownGraphTypeLoadsNothingAndBacksUpTheBytesThatWereLoaded()
        {
            byte[] cache = Patch(Cache(1), "TestGraph", "TestGraqh", false);
            PathGraphStore store = PathGraphScene.FreshStore();
            store.savedData = new byte[] { 9, 9 };
            store.startupCache = cache;
            store.cacheAtStartup = true;
            store.LoadOnStartup();
            Assert.AreEqual(0, store.graphs.Length);
            CollectionAssert.AreEqual(cache, store.failedDataBackup, "the start-up cache itself is kept");
        }

        [Test]
        public void MissingOrEmptyDataLogsAndLoadsNothing()
        {
            PathGraphStore store = PathGraphScene.FreshStore();
            using (LogCapture log = new LogCapture())
            {
                store.LoadStartupCache();
                Assert.AreEqual(1, log.CountOf(LogType.Error));
                Assert.IsNull(store.graphs, "no cache: the graphs stay as they were");
                store.LoadOnStartup();
                Assert.AreEqual(0, store.graphs.Length);
                CollectionAssert.Contains(log.messages, GameLiterals.GraphsNothingToLoad);
            }
        }

        void AssertFailsCleanly(byte[] bad, string what)
        {
            PathGraphStore store = PathGraphScene.FreshStore();
            TestGraph.largestAllocation = 0;
            using (LogCapture log = new LogCapture())
            {
                store.LoadGraphsFromBytes(new PathGraphSerializer(finder), bad);
                Assert.AreEqual(1, log.CountOf(LogType.Warning),
                                what + ": " + string.Join(" | ", log.messages.ToArray()));
            }
            Assert.IsNotNull(store.graphs, what);
            Assert.AreEqual(0, store.graphs.Length, what);
            CollectionAssert.AreEqual(bad, store.failedDataBackup, what);
            Assert.LessOrEqual(TestGraph.largestAllocation, 8, what + ": no allocation beyond the nodes stored");
        }

        [Test]
        public void TruncatedAndCorruptBlocksLoadNothingWarnOnceAndKeepTheirBytes()
        {
            byte[] block = Cache(2);
            for (int length = 1; length < block.Length; length++)
            {
                byte[] cut = new byte[length];
                Array.Copy(block, cut, length);
                AssertFailsCleanly(cut, "cut at " + length);
            }
            AssertFailsCleanly(Patch(block, GameLiterals.AnchorHeader,
                                     "h" + GameLiterals.AnchorHeader.Substring(1).ToUpperInvariant(), true),
                               "no header anchor");
            byte[] pastEnd = (byte[])block.Clone();
            BitConverter.GetBytes(block.Length + 100).CopyTo(pastEnd, 0);
            AssertFailsCleanly(pastEnd, "table past the end");

            int nodes = AnchorPosition(block, GameLiterals.AnchorGraphNodes + "1") + 4;
            foreach (int count in new[] { int.MaxValue, 1000000, 1 << 24, -1 })
            {
                byte[] huge = (byte[])block.Clone();
                BitConverter.GetBytes(count).CopyTo(huge, nodes);
                AssertFailsCleanly(huge, "node count " + count);
            }
            int table = BitConverter.ToInt32(block, 0);
            byte[] entries = (byte[])block.Clone();
            BitConverter.GetBytes(int.MaxValue).CopyTo(entries, table);
            AssertFailsCleanly(entries, "anchor count");
        }
    }
}
