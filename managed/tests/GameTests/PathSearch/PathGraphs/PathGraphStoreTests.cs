// The graph store's graph types, graph array and lookups.
using System;
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace PathGraphTests
{
    [TestFixture]
    public class PathGraphStoreTests
    {
        PathFinder finder;
        PathGraphStore store;

        [SetUp]
        public void SetUp()
        {
            finder = PathGraphScene.Fresh();
            store = finder.graphStore;
        }

        [TearDown]
        public void TearDown()
        {
            PathFinder.processorRunning = false;
            PathFinder.IdleWork = null;
        }

        [Test]
        public void GraphTypesAreTheLoadedClassesBelowNavGraph()
        {
            CollectionAssert.Contains(store.graphTypes, typeof(TestGraph), "the test assembly's types too");
            CollectionAssert.Contains(store.graphTypes, typeof(DerivedTestGraph), "through another graph class");
            CollectionAssert.Contains(store.graphTypes, typeof(PlainGraph));
            CollectionAssert.DoesNotContain(store.graphTypes, typeof(NavGraph));
            CollectionAssert.DoesNotContain(store.graphTypes, typeof(TestNode));
            Assert.AreEqual(typeof(DerivedTestGraph), store.GraphTypeByName("DerivedTestGraph"));
            Assert.IsNull(store.GraphTypeByName("NoSuchGraph"));
            Assert.AreSame(finder.graphTypes, store.graphTypes);
        }

        [Test]
        public void AddingAndDroppingReplaceTheArraySoAHeldArrayStaysASnapshot()
        {
            using (LogCapture log = new LogCapture())
            {
                Assert.IsNull(store.AddGraphByName("NoSuchGraph"));
                Assert.IsNull(store.AddGraphOfType(typeof(string)));
                Assert.IsNull(store.graphs, "unknown types leave the array as it was");
                Assert.AreEqual(2, log.CountOf(LogType.Error));
                Assert.AreEqual(GameLiterals.GraphAddUnknownStart + typeof(string) +
                                    GameLiterals.GraphAddUnknownMiddle + store.graphTypes.Length +
                                    GameLiterals.GraphAddUnknownEnd,
                                log.messages[1]);
            }
            NavGraph first = store.AddGraphByName("TestGraph");
            Assert.AreSame(finder, first.pathFinder);
            NavGraph[] held = store.graphs;
            NavGraph second = store.AddGraphOfType(typeof(PlainGraph));
            CollectionAssert.AreEqual(new[] { first }, held, "the held array is unchanged");
            CollectionAssert.AreEqual(new[] { first, second }, store.graphs, "the new graph at the end");
            Assert.IsNull(store.CreateGraphByName("NoSuchGraph"));
            Assert.IsInstanceOf<TestGraph>(store.CreateGraphByName("TestGraph"));
            Assert.AreEqual(2, store.graphs.Length, "creating does not add");

            first.nodeArray = new TestGraph().AllocateNodes(2);
            PathFinder.processorRunning = true;
            held = store.graphs;
            store.DropGraph(first);
            CollectionAssert.AreEqual(new[] { second }, store.graphs);
            Assert.AreEqual(2, held.Length);
            Assert.IsNotNull(first.nodeArray, "released once no search runs");
            PathFinder.IdleWork();
            Assert.IsNull(first.nodeArray);
        }

        [Test]
        public void GraphOfANodeComesFromItsIndexBits()
        {
            NavGraph a = store.AddGraphByName("TestGraph");
            NavGraph b = store.AddGraphByName("TestGraph");
            PathNode node = new PathNode();
            Assert.AreSame(a, PathGraphStore.GetGraphOfNode(node));
            node.graphIndex = 1;
            Assert.AreSame(b, PathGraphStore.GetGraphOfNode(node));
            node.graphIndex = 31;
            Assert.IsNull(PathGraphStore.GetGraphOfNode(node), "index 31 with two graphs");
            Assert.IsNull(PathGraphStore.GetGraphOfNode(null));
            PathFinder.current = null;
            node.graphIndex = 0;
            Assert.IsNull(PathGraphStore.GetGraphOfNode(node), "no active path finder");
            PathFinder.current = finder;
        }

        [Test]
        public void NodeAtNamesTheBadIndexAndTheHighestValidOne()
        {
            TestGraph graph = PathGraphScene.LineGraph(4, 0);
            store.AppendGraph(graph);
            store.AppendGraph(new TestGraph());
            Assert.AreSame(graph.nodeArray[3], store.NodeAt(0, 3));
            Assert.IsNull(store.NodeAt(1, 0), "a graph without nodes");
            Assert.IsNull(store.NodeAtIn(0, 0, null));
            using (LogCapture log = new LogCapture())
            {
                Assert.IsNull(store.NodeAt(2, 0));
                Assert.IsNull(store.NodeAt(0, 4));
                Assert.IsNull(store.NodeAt(0, -1));
                CollectionAssert.AreEqual(
                    new[] {
                        GameLiterals.GraphIndexOutOfRange + "2" + GameLiterals.IndexRangeMiddle + "1" +
                            GameLiterals.IndexRangeEnd,
                        GameLiterals.NodeIndexOutOfRange + "4" + GameLiterals.IndexRangeMiddle + "3" +
                            GameLiterals.IndexRangeEnd,
                        GameLiterals.NodeIndexOutOfRange + "-1" + GameLiterals.IndexRangeMiddle + "3" +
                            GameLiterals.IndexRangeEnd,
                    },
                    log.messages);
            }
        }

        [Test]
        public void TypeLookupsMatchTheExactType()
        {
            NavGraph derived = store.AddGraphOfType(typeof(DerivedTestGraph));
            NavGraph plain = store.AddGraphOfType(typeof(PlainGraph));
            NavGraph test = store.AddGraphOfType(typeof(TestGraph));
            Assert.AreSame(test, store.FirstGraphOfType(typeof(TestGraph)), "a derived graph does not match");
            Assert.AreSame(derived, store.FirstGraphOfType(typeof(DerivedTestGraph)));
            Assert.IsNull(store.FirstGraphOfType(typeof(NavGraph)));
            CollectionAssert.AreEqual(new[] { test }, new List<NavGraph>(store.EachGraphOfType(typeof(TestGraph))));
            CollectionAssert.AreEqual(new[] { plain }, new List<NavGraph>(store.EachUpdatableGraph()));
            CollectionAssert.AreEqual(new[] { plain }, new List<NavGraph>(store.EachLineTestGraph()));
        }

        [Test]
        public void SequencesReadTheArrayAtEveryStepAndEnumerateAgainFromTheStart()
        {
            IEnumerable<NavGraph> updatable = store.EachUpdatableGraph();
            CollectionAssert.IsEmpty(new List<NavGraph>(updatable), "no graphs yet");
            NavGraph first = store.AddGraphOfType(typeof(PlainGraph));
            CollectionAssert.AreEqual(new[] { first }, new List<NavGraph>(updatable),
                                      "made before the graph was added");

            IEnumerator<NavGraph> walk = updatable.GetEnumerator();
            Assert.IsTrue(walk.MoveNext());
            NavGraph second = store.AddGraphOfType(typeof(PlainGraph));
            Assert.IsTrue(walk.MoveNext(), "a graph appended during the walk is seen");
            Assert.AreSame(second, walk.Current);
            CollectionAssert.AreEqual(new[] { first, second }, new List<NavGraph>(updatable),
                                      "a second walk from the start");
            Assert.Throws<NotSupportedException>(() => ((IEnumerator)walk).Reset());
        }

        [Test]
        public void IdLookupsSkipANullEntryWithAWarning()
        {
            NavGraph a = store.AddGraphByName("TestGraph");
            store.AppendGraph(null);
            NavGraph c = store.AddGraphByName("TestGraph");
            using (LogCapture log = new LogCapture())
            {
                Assert.AreEqual(2, store.IndexOfGraphId(c.GraphId));
                Assert.AreSame(c, store.GraphById(c.GraphId));
                Assert.AreEqual(-1, store.IndexOfGraphId(Guid.NewGuid()));
                Assert.AreEqual(3, log.CountOf(LogType.Warning));
                Assert.AreEqual(GameLiterals.GraphEntryNullStart + "1" + GameLiterals.GraphEntryNullEnd,
                                log.messages[0]);
            }
            Assert.AreEqual(0, store.IndexOfGraphId(a.GraphId));
            Assert.AreEqual(2, store.IndexOfGraph(c));
            using (LogCapture log = new LogCapture())
            {
                Assert.AreEqual(-1, store.IndexOfGraph(new TestGraph()));
                Assert.AreEqual(1, log.CountOf(LogType.Error));
            }
            store.graphs = null;
            Assert.AreEqual(-1, store.IndexOfGraphId(a.GraphId));
            Assert.IsNull(store.GraphById(a.GraphId));
        }
    }
}
