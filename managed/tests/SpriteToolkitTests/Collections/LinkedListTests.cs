// The toolkit's intrusive list: walks, cursor repair on removal, the cursor pool and its
// allocation-free operations.
using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class LinkedListTests
    {
        class Item : ILinkedItem<Item>
        {
            public readonly string label;
            public bool removed;
            Item prevItem, nextItem;

            public Item(string label) { this.label = label; }

            public Item prev { get { return prevItem; } set { prevItem = value; } }
            public Item next { get { return nextItem; } set { nextItem = value; } }
            public override string ToString() { return label; }
        }

        // X, Y, Z inserted in this order: the list is Z, Y, X.
        static EZLinkedList<Item> Xyz(out Item x, out Item y, out Item z)
        {
            EZLinkedList<Item> list = new EZLinkedList<Item>();
            x = new Item("X");
            y = new Item("Y");
            z = new Item("Z");
            list.Insert(x);
            list.Insert(y);
            list.Insert(z);
            return list;
        }

        static string Walk(EZLinkedList<Item> list)
        {
            string seen = "";
            if (list.RestartWalk())
                do seen += list.Current.label; while (list.WalkNext());
            return seen;
        }

        // A cursor loop over the list that removes `remove` when the cursor stands on `at`.
        static string CursorPass(EZLinkedList<Item> list, Item at, Item remove)
        {
            string seen = "";
            EZLinkedListCursor<Item> cursor = list.AcquireCursor();
            while (!cursor.AtEnd)
            {
                seen += cursor.Current.label;
                if (cursor.Current == at) list.Remove(remove);
                cursor.Advance();
            }
            return seen;
        }

        [Test]
        public void WalksAndCursorsFollowRemovals()
        {
            Item x, y, z;
            // (what the case does, what a pass visits, the walk afterwards)
            var cases = new List<Func<string[]>>();
            cases.Add(() =>
                      {
                          var l = Xyz(out x, out y, out z);
                          return new[] { "insert", Walk(l), l.Count.ToString() };
                      });
            cases.Add(() => {
                var l = Xyz(out x, out y, out z);
                string seen = "";
                if (l.RestartWalk())
                    do { seen += l.Current.label; if (l.Current == y) l.Remove(y); } while (l.WalkNext());
                return new[] { "remove the walk's current", seen, Walk(l) };
            });
            // the cursor on Y moves back to Z when Y goes, and then visits X
            cases.Add(() =>
                      {
                          var l = Xyz(out x, out y, out z);
                          return new[] { "cursor on the middle", CursorPass(l, y, y), Walk(l) };
                      });
            // the cursor on the head Z moves to Y when Z goes; its next advance passes Y
            cases.Add(() =>
                      {
                          var l = Xyz(out x, out y, out z);
                          return new[] { "cursor on the head", CursorPass(l, z, z), Walk(l) };
                      });
            // removing the last item under the cursor ends the pass
            cases.Add(() =>
                      {
                          var l = Xyz(out x, out y, out z);
                          return new[] { "cursor on the tail", CursorPass(l, x, x), Walk(l) };
                      });
            cases.Add(() =>
                      {
                          var l = Xyz(out x, out y, out z);
                          l.Remove(null);
                          return new[] { "remove null", Walk(l), l.Count.ToString() };
                      });
            cases.Add(() => {
                var l = new EZLinkedList<Item>();
                Item lone = new Item("L");
                l.Remove(lone);
                return new[] { "remove from empty", Walk(l), l.Count.ToString() + l.IsEmpty };
            });
            string[][] expected = {
                new[] { "insert", "ZYX", "3" },
                new[] { "remove the walk's current", "ZYX", "ZX" },
                new[] { "cursor on the middle", "ZYX", "ZX" },
                new[] { "cursor on the head", "ZX", "YX" },
                new[] { "cursor on the tail", "ZYX", "ZY" },
                new[] { "remove null", "ZYX", "3" },
                new[] { "remove from empty", "", "0True" },
            };
            for (int i = 0; i < cases.Count; ++i)
                Assert.AreEqual(expected[i], cases[i](), expected[i][0]);
        }

        [Test]
        public void CursorsReturnToThePoolOnceAndAreReusedLastInFirstOut()
        {
            Item x, y, z;
            EZLinkedList<Item> list = Xyz(out x, out y, out z);
            EZLinkedListCursor<Item> a = list.AcquireCursor();
            EZLinkedListCursor<Item> b = list.AcquireCursor();
            Assert.AreSame(z, a.Current);
            Assert.IsTrue(a.Advance());
            Assert.IsTrue(a.Advance());
            Assert.IsFalse(a.Advance());  // past the end: back in the pool
            Assert.IsTrue(a.AtEnd);
            a.Release();  // a second release does nothing
            b.Release();
            b.Release();
            // b was released last, so it comes back first; then a; then a new one
            Assert.AreSame(b, list.AcquireCursor());
            Assert.AreSame(a, list.AcquireCursor());
            EZLinkedListCursor<Item> c = list.AcquireCursor();
            Assert.AreNotSame(a, c);
            Assert.AreNotSame(b, c);
            // Step never returns the cursor: after it, the cursor still follows removals
            EZLinkedListCursor<Item> stepper = list.AcquireCursor();
            Assert.IsTrue(stepper.Step());
            Assert.AreSame(y, stepper.Current);
            list.Remove(y);
            Assert.AreSame(z, stepper.Current);
            Assert.IsTrue(stepper.Step());
            Assert.IsFalse(stepper.Step());
            list.Remove(x);
            Assert.IsNull(stepper.Current);
            // an empty list hands out a cursor that is already at its end
            EZLinkedList<Item> empty = new EZLinkedList<Item>();
            EZLinkedListCursor<Item> none = empty.AcquireCursor();
            Assert.IsTrue(none.AtEnd);
            Assert.IsFalse(none.Advance());
        }

        [Test]
        public void ClearLeavesEveryLinkNull()
        {
            Item x, y, z;
            EZLinkedList<Item> list = Xyz(out x, out y, out z);
            list.Clear();
            Assert.IsNull(list.First);
            Assert.IsTrue(list.IsEmpty);
            Assert.AreEqual(0, list.Count);
            Assert.IsNull(list.Current);
            foreach (Item item in new[] { x, y, z })
            {
                Assert.IsNull(item.prev, item.label);
                Assert.IsNull(item.next, item.label);
            }
            // the items go into another list unharmed
            EZLinkedList<Item> other = new EZLinkedList<Item>();
            other.Insert(x);
            other.Insert(z);
            Assert.AreEqual("ZX", Walk(other));
        }

        [Test]
        public void ValueItemsCarryTheirValue()
        {
            EZLinkedList<LinkedValueItem<int>> list = new EZLinkedList<LinkedValueItem<int>>();
            for (int i = 0; i < 3; ++i)
            {
                LinkedValueItem<int> item = new LinkedValueItem<int>();
                item.value = i;
                list.Insert(item);
            }
            string seen = "";
            for (bool more = list.RestartWalk(); more; more = list.WalkNext()) seen += list.Current.value;
            Assert.AreEqual("210", seen);
        }

        [Test]
        public void InsertRemoveAndWalkAllocateNothing()
        {
            const int n = 10000;
            EZLinkedList<Item> list = new EZLinkedList<Item>();
            Item[] items = new Item[n];
            for (int i = 0; i < n; ++i) items[i] = new Item("i");
            // the cursor pool's first cursor and the lists' capacity are made before measuring
            list.AcquireCursor().Release();
            long before = GC.GetTotalMemory(false);
            int visited = 0;
            for (int i = 0; i < n; ++i) list.Insert(items[i]);
            for (bool more = list.RestartWalk(); more; more = list.WalkNext()) ++visited;
            EZLinkedListCursor<Item> cursor = list.AcquireCursor();
            while (!cursor.AtEnd)
            {
                Item item = cursor.Current;
                if ((visited & 1) == 0)
                {
                    list.Remove(item);
                    item.removed = true;
                }
                ++visited;
                cursor.Advance();
            }
            for (int i = 0; i < n; ++i)
                if (!items[i].removed) list.Remove(items[i]);
            long after = GC.GetTotalMemory(false);
            Assert.AreEqual(0, after - before);
            Assert.AreEqual(0, list.Count);
            Assert.Greater(visited, n);
        }
    }
}
