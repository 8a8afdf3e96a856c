// Graph nodes: the flags word, the search identifier, the heuristic, link upkeep, the expansion
// step and the cost bookkeeping around it.
using System.Collections.Generic;
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;

namespace PathSearchTests
{
    [TestFixture]
    public class PathNodeTests
    {
        static PathNode Walkable(int x = 0, int z = 0)
        {
            PathNode node = new PathNode();
            node.walkable = true;
            node.position = new Int3(x, 0, z);
            return node;
        }

        static NodeBinaryHeap Open()
        {
            NodeBinaryHeap heap = new NodeBinaryHeap(64);
            heap.count = 1;
            return heap;
        }

        static List<PathNode> Drain(NodeBinaryHeap heap)
        {
            List<PathNode> nodes = new List<PathNode>();
            for (int i = 1; i < heap.count; i++)
                nodes.Add(heap[i]);
            return nodes;
        }

        [Test]
        public void ANewNodeIsAllZero()
        {
            PathNode node = new PathNode();
            Assert.IsFalse(node.walkable);
            Assert.AreEqual(0, node.area);
            Assert.AreEqual(0, node.graphIndex);
            Assert.AreEqual(0u, node.flags);
            Assert.IsNull(node.links);
            Assert.IsNull(node.linkCosts);
        }

        [Test]
        public void FlagAccessorsTouchOnlyTheirBits()
        {
            PathNode node = new PathNode();
            node.flags = 0xFFFFFFFFu;
            node.area = 300; // stored modulo 256
            Assert.AreEqual(44, node.area);
            Assert.AreEqual(0x2CFFFFFFu, node.flags);
            node.graphIndex = 33;
            Assert.AreEqual(1, node.graphIndex);
            Assert.AreEqual(0x2C87FFFFu, node.flags, "bits 18-22 hold 1");
            node.walkable = false;
            Assert.AreEqual(0x2C07FFFFu, node.flags);
            node.targetMark = false;
            Assert.AreEqual(0x2C07FEFFu, node.flags);
            node.gridLinks = 0x1A5;
            Assert.AreEqual(0xA5, node.gridLinks);
            Assert.AreEqual(0x2C07FEA5u, node.flags);
            node.flags = 0;
            node.walkable = true;
            node.targetMark = true;
            Assert.AreEqual((1u << 23) | (1u << 8), node.flags);
            Assert.IsTrue(node.walkable && node.targetMark);
        }

        [Test]
        public void SearchIdIsSixteenBits()
        {
            PathNode node = new PathNode();
            node.searchId = 0x12345;
            Assert.AreEqual(0x2345, node.searchId);
            node.searchId = 65535;
            Assert.AreEqual(65535, node.searchId);
        }

        [Test]
        public void PenaltyIsNeverNegative()
        {
            PathNode node = new PathNode();
            node.penalty = -50;
            Assert.AreEqual(0, node.penalty);
            node.penalty = 70;
            Assert.AreEqual(70, node.penalty);
        }

        [TestCase(HeuristicKind.Diagonal, 10, 0, 3, 1f, 11)]
        [TestCase(HeuristicKind.Diagonal, 3, 50, 10, 1f, 11)] // height ignored
        [TestCase(HeuristicKind.Diagonal, 5, 0, 5, 1f, 7)]
        [TestCase(HeuristicKind.Diagonal, -5, 0, 5, 2f, 14)]
        [TestCase(HeuristicKind.Manhattan, 3, -4, 5, 1f, 12)]
        [TestCase(HeuristicKind.Manhattan, 3, -4, 5, 0.5f, 6)]   // 6 + 0.5 truncated
        [TestCase(HeuristicKind.Manhattan, 1, 0, 0, 0.5f, 1)]    // 0.5 + 0.5
        [TestCase(HeuristicKind.Euclidean, 3, 0, 4, 1f, 5)]
        [TestCase(HeuristicKind.Euclidean, 1, 1, 0, 1f, 1)]      // 1.414 + 0.5 truncated
        [TestCase(HeuristicKind.Euclidean, 1, 1, 1, 1f, 2)]      // 1.732 + 0.5 truncated
        [TestCase((HeuristicKind)7, 3, 0, 4, 1f, 5)]             // any other kind is Euclidean
        [TestCase(HeuristicKind.None, 300, 0, 400, 1f, 0)]
        public void ComputeHByKind(HeuristicKind kind, int dx, int dy, int dz, float scale, int expected)
        {
            PathNode node = Walkable();
            node.position = new Int3(100 + dx, 20 + dy, -7 + dz);
            Assert.AreEqual(expected, node.ComputeH(new Int3(100, 20, -7), kind, scale));
            Assert.AreEqual(expected, node.h);
        }

        [Test]
        public void AddLinkAndRemoveLink()
        {
            PathNode a = Walkable(), b = Walkable(), c = Walkable(), d = Walkable();
            Assert.IsFalse(a.HasLink(b));
            Assert.IsFalse(a.RemoveLink(b));
            a.AddLink(b, 5);
            Assert.AreEqual(1, a.links.Length);
            a.AddLink(c, 6);
            a.AddLink(d, 7);
            a.AddLink(b, 9); // an existing link only changes its cost
            CollectionAssert.AreEqual(new[] { b, c, d }, a.links);
            CollectionAssert.AreEqual(new[] { 9, 6, 7 }, a.linkCosts);
            using (LogCapture log = new LogCapture())
            {
                Assert.IsTrue(a.RemoveLink(b));
                CollectionAssert.AreEqual(new[] { GameLiterals.NodeLinkRemoved }, log.messages);
            }
            CollectionAssert.AreEqual(new[] { d, c }, a.links);
            CollectionAssert.AreEqual(new[] { 7, 6 }, a.linkCosts);
            Assert.IsFalse(a.RemoveLink(b));
            Assert.IsTrue(a.HasLink(c));
        }

        [Test]
        public void DropUnwalkableLinksKeepsOrderAndCosts()
        {
            PathNode a = Walkable(), b = Walkable(), c = Walkable(), d = Walkable();
            a.AddLink(b, 1);
            a.AddLink(c, 2);
            a.AddLink(d, 3);
            d.AddLink(c, 4);
            d.AddLink(b, 5);
            c.walkable = false;
            b.AddLink(a, 6);
            b.DropUnwalkableLinksOfNeighbours(); // drops on a only
            CollectionAssert.AreEqual(new[] { b, d }, a.links);
            CollectionAssert.AreEqual(new[] { 1, 3 }, a.linkCosts);
            Assert.AreEqual(2, d.links.Length);
            d.DropUnwalkableLinks();
            CollectionAssert.AreEqual(new[] { b }, d.links);
            CollectionAssert.AreEqual(new[] { 5 }, d.linkCosts);
            PathNode lone = Walkable();
            lone.DropUnwalkableLinks();
            lone.DropUnwalkableLinksOfNeighbours();
            Assert.IsNull(lone.links);
        }

        [Test]
        public void SetLinkCostsMirrorsIntoTheLinkBack()
        {
            PathNode a = Walkable(), b = Walkable(), c = Walkable();
            a.AddLink(b, 1);
            a.AddLink(c, 1);
            b.AddLink(c, 8);
            b.AddLink(a, 2);
            a.SetLinkCosts(new[] { 30, 40 }); // c has no link back
            CollectionAssert.AreEqual(new[] { 30, 40 }, a.linkCosts);
            CollectionAssert.AreEqual(new[] { 8, 30 }, b.linkCosts);
            Assert.IsNull(c.links);
            a.SetLinkCosts(null);
            Assert.IsNull(a.linkCosts);
        }

        [Test]
        public void AssignAreaPushesWalkableNeighboursOfAnotherArea()
        {
            PathNode a = Walkable(), b = Walkable(), c = Walkable(), d = Walkable();
            a.AddLink(b, 1);
            a.AddLink(c, 1);
            a.AddLink(d, 1);
            c.walkable = false;
            d.area = 3;
            Stack<PathNode> stack = new Stack<PathNode>();
            a.AssignArea(stack, 3);
            CollectionAssert.AreEqual(new[] { b }, stack.ToArray());
            Assert.AreEqual(3, b.area);
            Assert.AreEqual(0, c.area);
            // An area of 256 or more is stored and compared modulo 256: a second step finds
            // nothing left to fill.
            stack.Clear();
            a.AssignArea(stack, 300);
            Assert.AreEqual(2, stack.Count);
            Assert.AreEqual(44, b.area);
            stack.Clear();
            a.AssignArea(stack, 300);
            Assert.AreEqual(0, stack.Count);
            new PathNode().AssignArea(stack, 1);
        }

        [Test]
        public void ExpandNeighboursEntersNewNodesAndSkipsUnwalkableOnes()
        {
            Path path = new Path();
            path.heuristicKind = HeuristicKind.Manhattan;
            path.searchId = 9;
            PathNode x = Walkable(0, 0), n1 = Walkable(100, 0), n2 = Walkable(0, 100), blocked = Walkable(50, 50);
            blocked.walkable = false;
            x.searchId = 9;
            x.g = 10;
            x.AddLink(n1, 100);
            x.AddLink(blocked, 1);
            x.AddLink(n2, 120);
            n2.penalty = 7;
            NodeBinaryHeap open = Open();
            x.ExpandNeighbours(open, new Int3(100, 0, 100), path);
            CollectionAssert.AreEquivalent(new[] { n1, n2 }, Drain(open));
            Assert.AreSame(x, n1.parent);
            Assert.AreEqual(9, n1.searchId);
            Assert.AreEqual(100, n1.entryCost);
            Assert.AreEqual(110, n1.g);
            Assert.AreEqual(100, n1.h);
            Assert.AreEqual(137, n2.g);
            Assert.AreNotEqual(9, blocked.searchId);
            new PathNode().ExpandNeighbours(open, new Int3(), path); // no links: nothing happens
        }

        [Test]
        public void AnEqualWayDoesNotReplaceTheParent()
        {
            Path path = new Path();
            path.heuristicKind = HeuristicKind.None;
            path.searchId = 2;
            PathNode a = Walkable(), b = Walkable(), target = Walkable();
            a.searchId = b.searchId = 2;
            a.g = 10;
            b.g = 10;
            a.AddLink(target, 5);
            b.AddLink(target, 5);
            NodeBinaryHeap open = Open();
            a.ExpandNeighbours(open, new Int3(), path);
            b.ExpandNeighbours(open, new Int3(), path);
            Assert.AreSame(a, target.parent);
            Assert.AreEqual(1, open.count - 1);
            b.g = 9; // now strictly better
            b.ExpandNeighbours(open, new Int3(), path);
            Assert.AreSame(b, target.parent);
            Assert.AreEqual(14, target.g);
        }

        [Test]
        public void ABetterWayBackThroughANeighbourReparentsTheExpandedNode()
        {
            Path path = new Path();
            path.heuristicKind = HeuristicKind.None;
            path.searchId = 4;
            PathNode x = Walkable(), n = Walkable(), child = Walkable(), root = Walkable();
            x.searchId = n.searchId = child.searchId = root.searchId = 4;
            root.g = 0;
            x.parent = root;
            x.entryCost = 50;
            x.g = 50;
            n.g = 5;
            x.AddLink(n, 10);
            x.AddLink(child, 1);
            child.parent = x;
            child.entryCost = 1;
            child.g = 51;
            NodeBinaryHeap open = Open();
            // No link back from n: nothing changes.
            x.ExpandNeighbours(open, new Int3(), path);
            Assert.AreSame(root, x.parent);
            n.AddLink(x, 10);
            x.ExpandNeighbours(open, new Int3(), path);
            Assert.AreSame(n, x.parent);
            Assert.AreEqual(10, x.entryCost);
            Assert.AreEqual(15, x.g);
            Assert.AreEqual(16, child.g, "the subtree follows");
            CollectionAssert.AreEquivalent(new[] { x, child, x }, Drain(open));
        }

        [Test]
        public void ANegativePenaltyCannotMakeTwoNodesEachOthersParent()
        {
            Path path = new Path();
            path.heuristicKind = HeuristicKind.None;
            path.searchId = 3;
            PathNode root = Walkable(), x = Walkable(), n = Walkable();
            root.searchId = x.searchId = 3;
            x.parent = root;
            x.g = 100;
            x.AddLink(n, 10);
            n.AddLink(x, 10);
            NodeBinaryHeap open = Open();
            x.ExpandNeighbours(open, new Int3(), path);
            Assert.AreSame(x, n.parent);
            n.penalty = -100; // a height cost below its offset, say
            x.penalty = -100;
            x.ExpandNeighbours(open, new Int3(), path);
            n.ExpandNeighbours(open, new Int3(), path);
            Assert.AreSame(root, x.parent);
            Assert.AreSame(x, n.parent);
        }

        [Test]
        public void CostSumsSaturate()
        {
            PathNode parent = Walkable(), node = Walkable();
            node.parent = parent;
            parent.g = int.MaxValue - 5;
            node.entryCost = 10;
            node.penalty = 10;
            node.RecomputeG();
            Assert.AreEqual(int.MaxValue, node.g);
            node.h = 1000;
            Assert.AreEqual(int.MaxValue, node.F);
            parent.g = int.MinValue + 5;
            node.entryCost = -10;
            node.penalty = 0;
            node.RecomputeG();
            Assert.AreEqual(int.MinValue, node.g);
            node.h = -5;
            Assert.AreEqual(int.MinValue, node.F);
            node.h = 5;
            Assert.AreEqual(int.MinValue + 5, node.F);
        }

        // The reference order: the node, then each link whose parent is it, depth first.
        static void RecursiveOrder(PathNode node, List<PathNode> order)
        {
            order.Add(node);
            if (node.links == null)
                return;
            foreach (PathNode m in node.links)
                if (m.parent == node && m.searchId == node.searchId)
                    RecursiveOrder(m, order);
        }

        [Test]
        public void RecomputeGSubtreeAddsInTheRecursiveOrder()
        {
            // A tree of depth 4, three children each, plus links that are not tree edges and a
            // child of another search; every F equal, so the heap's slots depend on the order
            // of the additions.
            List<PathNode> all = new List<PathNode>();
            PathNode root = Walkable();
            root.searchId = 5;
            all.Add(root);
            for (int i = 0; all.Count < 40; i++)
            {
                PathNode parent = all[i];
                for (int c = 0; c < 3; c++)
                {
                    PathNode child = Walkable();
                    child.searchId = (all.Count % 11 == 0) ? 6 : 5;
                    child.parent = parent;
                    parent.AddLink(child, 0);
                    all.Add(child);
                }
                parent.AddLink(all[i / 2], 0);
            }
            NodeBinaryHeap walked = new NodeBinaryHeap(200);
            walked.count = 1;
            root.parent = Walkable();
            root.RecomputeGSubtree(walked);

            List<PathNode> order = new List<PathNode>();
            RecursiveOrder(root, order);
            NodeBinaryHeap expected = new NodeBinaryHeap(200);
            expected.count = 1;
            foreach (PathNode node in order)
                expected.Add(node);
            Assert.AreEqual(expected.count, walked.count);
            for (int i = 1; i < expected.count; i++)
                Assert.AreSame(expected[i], walked[i], "slot " + i);
        }

        [Test]
        public void RecomputeGSubtreeSurvivesDeepChainsAndParentCycles()
        {
            // A chain far deeper than a recursive walk's stack allows.
            const int kDepth = 300000;
            PathNode head = Walkable();
            head.parent = Walkable();
            PathNode previous = head;
            for (int i = 0; i < kDepth; i++)
            {
                PathNode next = Walkable();
                next.parent = previous;
                next.entryCost = 1;
                previous.AddLink(next, 1);
                previous = next;
            }
            NodeBinaryHeap open = new NodeBinaryHeap(16);
            open.count = 1;
            using (new LogCapture())
                head.RecomputeGSubtree(open);
            Assert.AreEqual(kDepth, previous.g);

            // Two nodes that are each other's parent: each is visited once.
            PathNode a = Walkable(), b = Walkable();
            a.AddLink(b, 3);
            b.AddLink(a, 3);
            a.parent = b;
            b.parent = a;
            a.entryCost = b.entryCost = 3;
            open.count = 1;
            a.RecomputeGSubtree(open);
            Assert.AreEqual(2, open.count - 1, "a and b, once each");
            Assert.AreEqual(3, a.g);
            Assert.AreEqual(6, b.g);
        }

        [Test]
        public void ExpandFromPointMeasuresFromThePoint()
        {
            Path path = new Path();
            path.heuristicKind = HeuristicKind.None;
            path.searchId = 8;
            PathNode node = Walkable(0, 0), n1 = Walkable(300, 0), n2 = Walkable(0, 250);
            node.AddLink(n1, 1000);
            node.AddLink(n2, 2000);
            n1.AddLink(node, 1000);
            node.searchId = 8;
            Assert.IsNull(new PathNode().ExpandFromPoint(Open(), new Int3(), new Int3(), path, true));

            NodeBinaryHeap open = Open();
            int[] old = node.linkCosts;
            int[] returned = node.ExpandFromPoint(open, new Int3(), new Int3(0, 0, 50), path, true);
            Assert.AreSame(old, returned);
            Assert.AreSame(old, node.linkCosts, "the node's own costs are back");
            Assert.AreEqual(Mathf.RoundToInt(new Int3(300, 0, -50).Length), n1.entryCost);
            Assert.AreEqual(200, n2.entryCost);
            CollectionAssert.AreEqual(new[] { 1000 }, n1.linkCosts, "neighbours untouched");

            returned = node.ExpandFromPoint(open, new Int3(), new Int3(300, 0, 0), path, false);
            Assert.AreSame(old, returned);
            CollectionAssert.AreEqual(new[] { 0, 391 }, node.linkCosts);
            CollectionAssert.AreEqual(new[] { 0 }, n1.linkCosts, "the link back carries the new cost");
        }
    }
}
