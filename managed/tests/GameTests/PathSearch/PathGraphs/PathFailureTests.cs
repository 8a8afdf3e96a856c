// Every way a path fails, on the level's path finder holding the hand-built graph: the message
// by role and the state it leaves (what was expanded, the nodes, the answer), and a path set up
// without a path finder failing without a word.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace PathGraphTests
{
    [TestFixture]
    public class PathFailureTests
    {
        PathFinder finder;
        HandBuiltGraph graph;

        [SetUp]
        public void SetUp()
        {
            finder = PathGraphScene.Fresh();
            finder.logDetail = PathLogDetail.ErrorsOnly;
            finder.smallAreaLimit = 0;
            graph = new HandBuiltGraph();
            graph.pathFinder = finder;
            graph.ScanGraph();
            finder.graphs = new NavGraph[] { graph };
            finder.NumberAreas();
        }

        [TearDown]
        public void TearDown()
        {
            for (int frame = 0; frame < 10 && PathFinder.queueHead != null && !PathFinder.queueHead.delivered; frame++)
                EngineHost.StepFrames(1);
            finder.graphs = null;
            PathGraphScene.Fresh();
        }

        Vector3 At(int node)
        {
            return Int3.ToVector3(graph.nodeArray[node].position);
        }

        static string NoNodes(bool start, bool end)
        {
            return GameLiterals.PathNoNodesStart + start + GameLiterals.PathNoNodesMiddle + end +
                   GameLiterals.PathMessageEnd;
        }

        // row: the start and end nodes and what is changed after the areas are numbered.
        [TestCase("no nodes", 0, 24)]
        [TestCase("start not walkable", 7, 24)]
        [TestCase("end not walkable", 0, 7)]
        [TestCase("unreachable", 0, 25)]
        [TestCase("start opens nothing", 0, 24)]
        [TestCase("open list empty", 0, 24)]
        public void AFailedPathCarriesItsMessageAndItsState(string row, int from, int to)
        {
            if (row == "start opens nothing")
            {
                // Its neighbours closed after the areas were numbered: the start still shares
                // the end's area.
                graph.nodeArray[1].walkable = false;
                graph.nodeArray[5].walkable = false;
                graph.nodeArray[6].walkable = false;
            }
            else if (row == "open list empty")
            {
                // The end's neighbours closed after the numbering: the search runs out of nodes.
                graph.nodeArray[19].walkable = false;
                graph.nodeArray[23].walkable = false;
            }
            int answers = 0;
            Path path = new Path(At(from), At(to), p => answers++);
            path.nodeConstraint.checkWalkable = false; // the nodes asked for, walkable or not
            path.nodeConstraint.checkArea = false;
            if (row == "no nodes")
                path.nodeConstraint.graphBits = 0;
            PathFinder.QueuePath(path);
            for (int frame = 0; frame < 20 && !path.delivered; frame++)
                EngineHost.StepFrames(1);
            Assert.IsTrue(path.delivered);
            Assert.AreEqual(1, answers, "answered once, failed as it is");
            Assert.IsTrue(path.failed);
            Assert.IsNull(path.nodes);
            Assert.IsNull(path.points);
            switch (row)
            {
            case "no nodes":
                Assert.AreEqual(NoNodes(false, false), path.errorText);
                Assert.AreEqual(0, path.expandedCount);
                break;
            case "start not walkable":
            case "end not walkable":
                Assert.AreEqual(GameLiterals.PathNotWalkable, path.errorText);
                Assert.AreEqual(0, path.expandedCount);
                break;
            case "unreachable":
                Assert.AreEqual(GameLiterals.PathUnreachableStart + graph.nodeArray[0].area +
                                    GameLiterals.PathUnreachableMiddle + graph.nodeArray[25].area +
                                    GameLiterals.PathMessageEnd,
                                path.errorText);
                Assert.AreEqual(0, path.expandedCount, "no search for an end in another area");
                break;
            case "start opens nothing":
                Assert.AreEqual(GameLiterals.PathStartOpenedNothing, path.errorText);
                Assert.AreEqual(1, path.expandedCount);
                break;
            case "open list empty":
                Assert.AreEqual(GameLiterals.PathOpenListEmpty, path.errorText);
                Assert.GreaterOrEqual(path.expandedCount, 21, "every node the start reaches was taken");
                break;
            }
            StringAssert.StartsWith(GameLiterals.PathFailedHeading, path.DescribeResult(PathLogDetail.ErrorsOnly));
        }

        [Test]
        public void APathSetUpWithoutAPathFinderFailsWithoutAWord()
        {
            PathFinder.current = null;
            try
            {
                using (LogCapture log = new LogCapture())
                {
                    Path path = new Path(At(0), At(24), null);
                    Assert.IsTrue(path.failed);
                    Assert.AreEqual(GameLiterals.PathNoGraphs, path.errorText);
                    Assert.AreEqual(0, path.searchId, "no search id");
                    CollectionAssert.IsEmpty(log.messages);
                }
            }
            finally
            {
                PathFinder.current = finder;
            }
        }
    }
}
