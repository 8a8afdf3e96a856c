// The open list: 1-based min-heap on F with its tie rules, the full-heap overwrite and the
// null refusal, and pop order against Python's heapq.
using KorvaTestHost;
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using NUnit.Framework;

namespace PathSearchTests
{
    [TestFixture]
    public class NodeBinaryHeapTests
    {
        static PathNode Node(int f)
        {
            PathNode node = new PathNode();
            node.g = f;
            return node;
        }

        static NodeBinaryHeap Empty(int capacity)
        {
            NodeBinaryHeap heap = new NodeBinaryHeap(capacity);
            heap.count = 1;
            return heap;
        }

        [Test]
        public void EqualKeysComeOutNewestFirst()
        {
            NodeBinaryHeap heap = Empty(8);
            PathNode p = Node(5), q = Node(5), r = Node(5);
            heap.Add(p);
            heap.Add(q);
            heap.Add(r);
            Assert.AreSame(r, heap[1]);
            Assert.AreSame(p, heap[2]);
            Assert.AreSame(q, heap[3]);
            Assert.AreSame(r, heap.RemoveMin());
            Assert.AreSame(q, heap.RemoveMin());
            Assert.AreSame(p, heap.RemoveMin());
            Assert.AreEqual(1, heap.count);
        }

        [Test]
        public void RemoveMinTakesTheRightChildOnATie()
        {
            NodeBinaryHeap heap = Empty(8);
            PathNode root = Node(1), left = Node(4), right = Node(4), last = Node(9);
            heap[1] = root;
            heap[2] = left;
            heap[3] = right;
            heap[4] = last;
            heap.count = 5;
            Assert.AreSame(root, heap.RemoveMin());
            Assert.AreSame(right, heap[1]);
            Assert.AreSame(left, heap[2]);
            Assert.AreSame(last, heap[3]);
        }

        [Test]
        public void TheSameNodeTwicePopsTwice()
        {
            NodeBinaryHeap heap = Empty(8);
            PathNode a = Node(3);
            heap.Add(a);
            heap.Add(Node(7));
            heap.Add(a);
            Assert.AreSame(a, heap.RemoveMin());
            Assert.AreSame(a, heap.RemoveMin());
            Assert.AreEqual(7, heap.RemoveMin().F);
        }

        [Test]
        public void AFullHeapOverwritesItsLastSlotWithALog()
        {
            NodeBinaryHeap heap = Empty(4);
            PathNode a = Node(1), b = Node(2), c = Node(3), d = Node(10);
            heap.Add(a);
            heap.Add(b);
            heap.Add(c);
            Assert.AreEqual(4, heap.count);
            using (LogCapture log = new LogCapture())
            {
                heap.Add(d);
                Assert.AreEqual(new[] { GameLiterals.HeapFullStart + "4" + GameLiterals.HeapFullMiddle + "4" +
                                        GameLiterals.HeapFullEnd }, log.messages.ToArray());
            }
            Assert.AreEqual(4, heap.count);
            Assert.AreSame(d, heap[3], "d replaced c in slot 3");
            Assert.AreSame(a, heap.RemoveMin());
            Assert.AreSame(b, heap.RemoveMin());
            Assert.AreSame(d, heap.RemoveMin());
        }

        [Test]
        public void NullIsRefusedWithALogAndEmptyRemoveMinChangesNothing()
        {
            NodeBinaryHeap heap = Empty(4);
            using (LogCapture log = new LogCapture())
            {
                heap.Add(null);
                Assert.AreEqual(new[] { GameLiterals.HeapNullNode }, log.messages.ToArray());
            }
            Assert.AreEqual(1, heap.count);
            Assert.IsNull(heap.RemoveMin());
            Assert.AreEqual(1, heap.count);
            heap.Add(Node(2));
            Assert.AreEqual(2, heap.RemoveMin().F);
        }

        [Test]
        public void CapacityBelowTwoStillHoldsOneEntry()
        {
            NodeBinaryHeap heap = Empty(0);
            PathNode a = Node(1), b = Node(2);
            heap.Add(a);
            using (new LogCapture())
                heap.Add(b);
            Assert.AreSame(b, heap.RemoveMin());
            Assert.AreEqual(1, heap.count);
        }

        [Test]
        public void RebuildRestoresOrderAndStopsOnTies()
        {
            NodeBinaryHeap heap = Empty(16);
            heap.Rebuild(); // no entries
            PathNode only = Node(4);
            heap.Add(only);
            heap.Rebuild();
            Assert.AreSame(only, heap[1]);

            heap = Empty(16);
            PathNode[] nodes = new PathNode[7];
            for (int i = 0; i < nodes.Length; i++)
            {
                nodes[i] = Node(10 + i);
                heap.Add(nodes[i]);
            }
            // Lower the keys of two held nodes, one to a tie with the root.
            PathNode tie = heap[2];
            tie.g = heap[1].F;
            PathNode lowest = heap[6];
            lowest.g = 1;
            heap.Rebuild();
            Assert.AreSame(lowest, heap[1]);
            Assert.AreSame(tie, heap[2], "a tie with its parent stays");
            int previous = int.MinValue;
            while (heap.count > 1)
            {
                int f = heap.RemoveMin().F;
                Assert.GreaterOrEqual(f, previous);
                previous = f;
            }
        }

        [Test]
        public void DebugTextShowsTheTree()
        {
            NodeBinaryHeap heap = Empty(8);
            heap.Add(Node(1));
            heap.Add(Node(5));
            heap.Add(Node(3));
            heap[3].g = 0; // now below its parent
            string[] lines = heap.DebugText().Split('\n');
            Assert.AreEqual(string.Format(CultureInfo.InvariantCulture, GameLiterals.HeapDebugHeader, 3, 8), lines[0]);
            Assert.AreEqual("1", lines[1]);
            Assert.AreEqual(GameLiterals.HeapDebugIndent + "5", lines[2]);
            Assert.AreEqual(GameLiterals.HeapDebugIndent + "0" + GameLiterals.HeapDebugOutOfOrder, lines[3]);
        }

        const string kHeapqOracle = @"
import heapq, sys
heap = []
for line in sys.stdin:
    op = line.split()
    if op[0] == 'a':
        heapq.heappush(heap, int(op[1]))
    else:
        print(heapq.heappop(heap))
";

        // Interleaved pushes and pops of distinct keys pop in heapq's order.
        [Test]
        public void PopOrderMatchesHeapq()
        {
            Random random = new Random(7);
            StringBuilder input = new StringBuilder();
            List<int> popped = new List<int>();
            NodeBinaryHeap heap = Empty(5000);
            HashSet<int> used = new HashSet<int>();
            for (int step = 0; step < 20000; step++)
            {
                if (heap.count > 1 && (random.Next(3) == 0 || heap.count == heap.capacity - 1))
                {
                    popped.Add(heap.RemoveMin().F);
                    input.Append("p\n");
                    continue;
                }
                int key;
                do
                    key = random.Next(-1000000, 1000000);
                while (!used.Add(key));
                heap.Add(Node(key));
                input.Append("a ").Append(key.ToString(CultureInfo.InvariantCulture)).Append('\n');
            }
            while (heap.count > 1)
            {
                popped.Add(heap.RemoveMin().F);
                input.Append("p\n");
            }
            string[] expected = PythonOracle.Run(kHeapqOracle, input.ToString());
            Assert.AreEqual(expected.Length, popped.Count);
            for (int i = 0; i < popped.Count; i++)
                Assert.AreEqual(expected[i], popped[i].ToString(CultureInfo.InvariantCulture), "pop " + i);
        }

        const string kHeapqDecreaseOracle = @"
import sys, heapq
heap = []
for line in sys.stdin.read().split('\n'):
    if not line: continue
    w = line.split()
    if w[0] == 'a': heapq.heappush(heap, (int(w[2]), int(w[1])))
    else: print(heapq.heappop(heap)[1])
";

        // The search adds a node again when its g improves while it is held: the entries then
        // come out by the keys they had when added, as heapq's (key, node) pairs do, however far
        // below its ancestors the older entry's node has fallen.
        [Test]
        public void EntriesOfNodesWhoseKeyDroppedPopByTheKeyTheyWereAddedWith()
        {
            Random random = new Random(11);
            StringBuilder input = new StringBuilder();
            Dictionary<PathNode, int> ids = new Dictionary<PathNode, int>();
            List<PathNode> held = new List<PathNode>();
            List<int> popped = new List<int>();
            NodeBinaryHeap heap = Empty(5000);
            HashSet<int> used = new HashSet<int>();
            Func<int, int> freshKey = below => {
                int key;
                do
                    key = random.Next(-1000000, below);
                while (!used.Add(key));
                return key;
            };
            for (int step = 0; step < 8000; step++)
            {
                int what = random.Next(4);
                if (heap.count > 1 && (what == 0 || heap.count >= heap.capacity - 2))
                {
                    PathNode node = heap.RemoveMin();
                    popped.Add(ids[node]);
                    held.Remove(node);
                    input.Append("p\n");
                    continue;
                }
                PathNode target;
                if (what == 1 && held.Count > 0)
                {
                    target = held[random.Next(held.Count)];
                    target.g = freshKey(target.g); // improves, as a search finds a cheaper way
                }
                else
                {
                    target = Node(freshKey(1000000));
                    ids.Add(target, ids.Count);
                }
                heap.Add(target);
                held.Add(target);
                input.Append("a ")
                    .Append(ids[target])
                    .Append(' ')
                    .Append(target.g.ToString(CultureInfo.InvariantCulture))
                    .Append('\n');
            }
            while (heap.count > 1)
            {
                popped.Add(ids[heap.RemoveMin()]);
                input.Append("p\n");
            }
            string[] expected = PythonOracle.Run(kHeapqDecreaseOracle, input.ToString());
            Assert.AreEqual(expected.Length, popped.Count);
            for (int i = 0; i < popped.Count; i++)
                Assert.AreEqual(expected[i], popped[i].ToString(CultureInfo.InvariantCulture), "pop " + i);
        }

        // The open list as it was when its slots held the nodes themselves: Add, RemoveMin and
        // Rebuild moving node references, with the same tie rules and full-heap overwrite.
        sealed class ReferenceHeap
        {
            public PathNode[] items;
            public int[] keys;
            public int count = 1;

            public ReferenceHeap(int capacity)
            {
                items = new PathNode[capacity];
                keys = new int[capacity];
            }

            public void Add(PathNode node)
            {
                if (count == items.Length)
                    count--;
                int f = node.F, i = count;
                while (i != 1 && f <= keys[i / 2])
                {
                    items[i] = items[i / 2];
                    keys[i] = keys[i / 2];
                    i /= 2;
                }
                items[i] = node;
                keys[i] = f;
                count++;
            }

            public PathNode RemoveMin()
            {
                if (count <= 1)
                    return null;
                int n = --count;
                PathNode result = items[1], moving = items[n];
                int f = keys[n], i = 1;
                while (true)
                {
                    int c = 2 * i, s;
                    if (c + 1 <= n)
                    {
                        if (f >= keys[c])
                            s = keys[c] >= keys[c + 1] ? c + 1 : c;
                        else if (f >= keys[c + 1])
                            s = c + 1;
                        else
                            break;
                    }
                    else if (c <= n && f >= keys[c])
                        s = c;
                    else
                        break;
                    items[i] = items[s];
                    keys[i] = keys[s];
                    i = s;
                }
                items[i] = moving;
                keys[i] = f;
                return result;
            }

            public void Rebuild()
            {
                for (int i = 1; i < count; i++)
                    keys[i] = items[i].F;
                for (int start = 2; start < count; start++)
                    for (int i = start; i != 1 && keys[i] < keys[i / 2]; i /= 2)
                    {
                        PathNode node = items[i];
                        int f = keys[i];
                        items[i] = items[i / 2];
                        keys[i] = keys[i / 2];
                        items[i / 2] = node;
                        keys[i / 2] = f;
                    }
            }
        }

        // Seeded runs of adds, removals, improved nodes added again, rebuilds, adds to a full
        // heap, live slots replaced through the indexer and the list emptied by its count, with
        // keys drawn from a few values so that most comparisons are ties, against the heap that
        // moved node references: every removal returns the same node and every live slot holds
        // the same node afterwards.
        [Test]
        public void EveryRemovalAndSlotIsTheReferenceHeaps()
        {
            using (new LogCapture())
                for (int seed = 1; seed <= 40; seed++)
                {
                    Random random = new Random(seed);
                    int capacity = 2 + random.Next(seed % 4 == 0 ? 8 : 300);
                    int spread = seed % 3 == 0 ? 2 : seed % 3 == 1 ? 6 : 1000;
                    NodeBinaryHeap heap = Empty(capacity);
                    ReferenceHeap model = new ReferenceHeap(capacity);
                    List<PathNode> nodes = new List<PathNode>();
                    for (int step = 0; step < 3000; step++)
                    {
                        int what = random.Next(12);
                        string at = "seed " + seed + " step " + step;
                        if (what < 4)
                        {
                            Assert.AreSame(model.RemoveMin(), heap.RemoveMin(), at);
                        }
                        else if (what == 9 && random.Next(8) == 0)
                        {
                            foreach (PathNode node in nodes)
                                node.g = random.Next(spread);
                            heap.Rebuild();
                            model.Rebuild();
                        }
                        else if (what == 10 && heap.count > 1)
                        {
                            int slot = 1 + random.Next(heap.count - 1);
                            PathNode node = Node(random.Next(spread));
                            nodes.Add(node);
                            heap[slot] = node;
                            model.items[slot] = node;
                        }
                        else if (what == 11 && random.Next(20) == 0)
                        {
                            heap.count = 1;
                            model.count = 1;
                        }
                        else
                        {
                            PathNode node;
                            if (what == 8 && nodes.Count > 0)
                            {
                                node = nodes[random.Next(nodes.Count)];
                                node.g -= random.Next(3);
                            }
                            else
                            {
                                node = Node(random.Next(spread));
                                nodes.Add(node);
                            }
                            heap.Add(node);
                            model.Add(node);
                        }
                        Assert.AreEqual(model.count, heap.count, at);
                        for (int slot = 1; slot < heap.count; slot++)
                            Assert.AreSame(model.items[slot], heap[slot], at + " slot " + slot);
                    }
                }
        }
    }
}
