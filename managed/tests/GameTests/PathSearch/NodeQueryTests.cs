// Node filters, nearest-node results, line-test records, progress values, the debug colours
// and the user link record's defaults.
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;

namespace PathSearchTests
{
    [TestFixture]
    public class NodeQueryTests
    {
        static PathNode Node(bool walkable, int area)
        {
            PathNode node = new PathNode();
            node.walkable = walkable;
            node.area = area;
            return node;
        }

        [Test]
        public void StandardAndAcceptAllFilters()
        {
            NodeFilter standard = NodeFilter.Standard;
            Assert.AreEqual(-1, standard.graphBits);
            Assert.IsFalse(standard.checkArea);
            Assert.AreEqual(-1, standard.requiredArea);
            Assert.IsTrue(standard.checkWalkable && standard.requiredWalkable);
            Assert.IsFalse(standard.Accepts(Node(false, 0)));
            Assert.IsTrue(standard.Accepts(Node(true, 200)));
            Assert.AreNotSame(standard, NodeFilter.Standard);

            NodeFilter all = NodeFilter.AcceptAll;
            Assert.IsTrue(all.Accepts(Node(false, 9)));
            Assert.IsTrue(all.AcceptsGraph(31, null));
        }

        [TestCase(5, 0, true)]
        [TestCase(5, 1, false)]
        [TestCase(5, 2, true)]
        [TestCase(5, 34, true)] // the index is taken modulo 32
        [TestCase(-1, 31, true)]
        [TestCase(1 << 31, 31, true)]
        [TestCase(0, 0, false)]
        public void AcceptsGraphReadsOneBit(int bits, int index, bool expected)
        {
            NodeFilter filter = NodeFilter.Standard;
            filter.graphBits = bits;
            Assert.AreEqual(expected, filter.AcceptsGraph(index, null));
        }

        [Test]
        public void AreaTests()
        {
            NodeFilter filter = NodeFilter.Standard;
            filter.checkArea = true;
            Assert.IsTrue(filter.Accepts(Node(true, 7)), "requiredArea -1: no area test");
            filter.requiredArea = 7;
            Assert.IsTrue(filter.Accepts(Node(true, 7)));
            Assert.IsFalse(filter.Accepts(Node(true, 8)));
            filter.checkWalkable = false;
            Assert.IsTrue(filter.Accepts(Node(false, 7)));
            filter.requiredWalkable = false;
            filter.checkWalkable = true;
            Assert.IsTrue(filter.Accepts(Node(false, 7)));
            Assert.IsFalse(filter.Accepts(Node(true, 7)));
        }

        [Test]
        public void PathFilterTakesTheStartArea()
        {
            PathNodeFilter filter = PathNodeFilter.Standard;
            Assert.IsTrue(filter.checkArea && filter.checkWalkable);
            Assert.IsTrue(filter.Accepts(Node(true, 4)), "no area taken yet");
            filter.TakeStartArea(Node(true, 3));
            Assert.AreEqual(3, filter.requiredArea);
            Assert.IsFalse(filter.Accepts(Node(true, 4)));
            Assert.IsTrue(filter.Accepts(Node(true, 3)));
            filter.TakeStartArea(null);
            Assert.IsFalse(filter.checkArea);
            Assert.IsTrue(filter.Accepts(Node(true, 4)));
        }

        [Test]
        public void NearestNodeResults()
        {
            PathNode node = Node(true, 0);
            node.position = new Int3(100, 250, -50);
            Vector3 world = Int3.ToVector3(node.position);

            NearestNodeResult fromNode = new NearestNodeResult(node);
            Assert.AreSame(node, fromNode.node);
            Assert.IsNull(fromNode.acceptedNode);
            Assert.AreEqual(5, fromNode.code);
            Assert.AreEqual(world, fromNode.nearestPoint);
            Assert.AreEqual(Vector3.zero, fromNode.acceptedPoint);

            NearestNodeResult withCode = new NearestNodeResult(node, 8);
            Assert.AreEqual(8, withCode.code);
            Assert.AreEqual(world, withCode.nearestPoint);
            Assert.AreEqual(Vector3.zero, new NearestNodeResult(null).nearestPoint);

            PathNode accepted = Node(true, 0);
            accepted.position = new Int3(1, 2, 3);
            withCode.SetConstrained(accepted, new Vector3(9f, 9f, 9f));
            Assert.AreSame(accepted, withCode.acceptedNode);
            Assert.AreEqual(new Vector3(9f, 9f, 9f), withCode.acceptedPoint);
            node.position = new Int3(0, 100, 0);
            withCode.RefreshPositions();
            Assert.AreEqual(new Vector3(0f, 1f, 0f), withCode.nearestPoint);
            Assert.AreEqual(Int3.ToVector3(accepted.position), withCode.acceptedPoint);
            withCode.acceptedNode = null;
            withCode.RefreshPositions();
            Assert.AreEqual(Vector3.zero, withCode.acceptedPoint);

            NearestNodeResult converted = node;
            Assert.AreEqual(5, converted.code);
            PathNode back = converted;
            Vector3 point = converted;
            Assert.AreSame(node, back);
            Assert.AreEqual(new Vector3(0f, 1f, 0f), point);
        }

        [Test]
        public void HitInfoProgressAndNodeRecordDefaults()
        {
            GraphHitInfo empty = new GraphHitInfo();
            Assert.IsNull(empty.node);
            Assert.AreEqual(0f, empty.distance);
            Assert.IsFalse(empty.flag);
            GraphHitInfo hit = new GraphHitInfo(new Vector3(3f, 0f, 4f));
            Assert.AreEqual(5f, hit.distance);
            Assert.AreEqual(Vector3.zero, hit.origin);
            Assert.AreEqual(Vector3.zero, hit.edgePoint);
            Assert.AreEqual(Vector3.zero, hit.edgeVector);
            hit.origin = new Vector3(3f, 0f, 0f);
            Assert.AreEqual(4f, hit.distance);

            Progress progress = new Progress(0.25f, "scan");
            Assert.AreEqual(0.25f, progress.progress);
            Assert.AreEqual("scan", progress.description);

            GraphNodeRecord record = new GraphNodeRecord();
            Assert.AreEqual(Vector3.zero, record.pointA);
            Assert.AreEqual(Vector3.zero, record.pointB);
            Assert.AreEqual(0, record.kind);
            Assert.IsFalse(record.useFixedCost || record.oneWay || record.setsPenalty);
            Assert.AreEqual(0, record.fixedCost);
            Assert.IsTrue(record.enabled && record.setsWalkability);
            Assert.AreEqual(0f, record.width);
            Assert.AreEqual(0, record.penalty);
        }

        [Test]
        public void DebugColours()
        {
            // The static copies start as the instance defaults but for color7.
            GraphDebugColors colors = new GraphDebugColors();
            Assert.AreEqual(new Color(0f, 0f, 0f, 0.5f), GraphDebugColors.Applied.color7);
            Assert.AreEqual(new Color(0.125f, 0.686f, 0f, 0.19f), colors.color7);
            Assert.AreEqual(colors.unwalkableColor, GraphDebugColors.Applied.unwalkableColor);
            Assert.AreEqual(new Color(1f, 0f, 0f, 0.5f), colors.unwalkableColor);
            Assert.AreEqual(new Color(0.29f, 0.454f, 0.741f, 0.9f), GraphDebugColors.Applied.color3);
            Assert.IsNull(GraphDebugColors.Applied.areaPalette);
            Assert.AreEqual(PathGeometry.IndexColor(2, 1f), GraphDebugColors.AreaColor(2));

            colors.areaPalette = new[] { Color.red, Color.blue };
            colors.color7 = Color.white;
            colors.edgeColor = Color.cyan;
            try
            {
                colors.ApplyColors();
                Assert.AreEqual(Color.white, GraphDebugColors.Applied.color7);
                Assert.AreEqual(Color.cyan, GraphDebugColors.Applied.edgeColor);
                Assert.AreEqual(Color.blue, GraphDebugColors.AreaColor(1));
                Assert.AreEqual(PathGeometry.IndexColor(2, 1f), GraphDebugColors.AreaColor(2));
            }
            finally
            {
                // Static state outlives the test: put the start values back.
                new GraphDebugColors().ApplyColors();
                GraphDebugColors.Applied.color7 = new Color(0f, 0f, 0f, 0.5f);
            }
        }
    }
}
