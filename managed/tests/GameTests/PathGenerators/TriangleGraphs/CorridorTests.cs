// The corridor of a triangle path on the two-quad strip: one portal per shared edge, a fan keeps
// its common corner on one side, nodes without a shared edge give their positions to both
// sides, and a missing graph or an empty index range appends nothing.
using System.Collections.Generic;
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;
using static TriangleGraphTests.TriangleScene;

namespace TriangleGraphTests
{
    [TestFixture]
    public class CorridorTests
    {
        static void Corridor(MeshGraphType graph, int[] path, int start, int end, out List<Vector3> left,
                             out List<Vector3> right)
        {
            PathNode[] nodes = new PathNode[path.Length];
            for (int i = 0; i < path.Length; i++)
                nodes[i] = graph.nodeArray[path[i]];
            left = new List<Vector3>();
            right = new List<Vector3>();
            graph.BuildCorridor(nodes, start, end, left, right);
        }

        static bool SameSet(Vector3 a, Vector3 b, Vector3 c, Vector3 d)
        {
            return (a == c && b == d) || (a == d && b == c);
        }

        [Test]
        public void TwoTrianglesGiveTheEndsOfTheirSharedEdge()
        {
            List<Vector3> left, right;
            Corridor(Strip(), new[] { 0, 1 }, 0, 1, out left, out right);
            Assert.AreEqual(1, left.Count);
            Assert.AreEqual(1, right.Count);
            Assert.IsTrue(SameSet(left[0], right[0], V(0, 0), V(1, 1)), left[0] + " / " + right[0]);
        }

        [Test]
        public void AFanKeepsItsCommonCornerOnOneSide()
        {
            MeshGraphType graph = Strip();
            foreach (int[] path in new[] { new[] { 0, 1, 2 }, new[] { 2, 1, 0 }, new[] { 1, 2, 3 } })
            {
                List<Vector3> left, right;
                Corridor(graph, path, 0, 2, out left, out right);
                Assert.AreEqual(2, left.Count);
                Assert.AreEqual(2, right.Count);
                Vector3 common = path[2] == 3 ? V(1, 0) : V(1, 1);
                bool onLeft = left[0] == common;
                Assert.IsTrue(onLeft || right[0] == common, "the common corner is in the first portal");
                Assert.AreEqual(common, onLeft ? left[1] : right[1], "and on the same side of the second");
                Assert.AreNotEqual(common, onLeft ? right[1] : left[1]);
            }
        }

        [Test]
        public void NodesWithoutASharedEdgeGiveTheirPositionsToBothSides()
        {
            MeshGraphType graph = Strip();
            List<Vector3> left, right;
            Corridor(graph, new[] { 0, 2, 3 }, 0, 2, out left, out right);
            Vector3 p0 = Int3.ToVector3(graph.nodeArray[0].position), p2 = Int3.ToVector3(graph.nodeArray[2].position);
            Assert.AreEqual(new[] { p0, p2 }, left.GetRange(0, 2).ToArray());
            Assert.AreEqual(new[] { p0, p2 }, right.GetRange(0, 2).ToArray());
            Assert.AreEqual(3, left.Count, "then the portal between 2 and 3");
            Assert.IsTrue(SameSet(left[2], right[2], V(1, 0), V(2, 1)));
        }

        [Test]
        public void NoGraphOrNoRangeAppendsNothing()
        {
            MeshGraphType graph = Strip();
            List<Vector3> left, right;
            Corridor(graph, new[] { 0, 1 }, 1, 1, out left, out right);
            Assert.AreEqual(0, left.Count + right.Count);
            Corridor(graph, new[] { 0, 1 }, 1, 0, out left, out right);
            Assert.AreEqual(0, left.Count + right.Count);
            using (LogCapture log = new LogCapture())
            {
                MeshGraphType.BuildCorridor(null, graph.nodeArray, 0, 1, left, right);
                Assert.AreEqual(new[] { GameLiterals.CorridorWithoutGraph }, log.messages.ToArray());
                Assert.AreEqual(1, log.CountOf(LogType.Error));
            }
            Assert.AreEqual(0, left.Count + right.Count);
        }
    }
}
