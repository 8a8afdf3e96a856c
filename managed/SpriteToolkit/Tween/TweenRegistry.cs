// The registry of live tweens' tables: newest first by index, as a list would keep them with
// each new table inserted at the front. The tables sit in a ring, oldest at its head, so a new
// table goes on at the tail and the oldest comes off the head without moving the others; a
// list made each insertion move every table already there, and a burst of n tweens cost n².
using System;
using System.Collections;
using System.Collections.Generic;

public partial class Tween
{
    public sealed class TableRegistry : IEnumerable<Hashtable>
    {
        Hashtable[] ring = new Hashtable[16];
        int head;  // slot of the oldest table
        int count;
        int version;
        // How many times each table is in; a table is most often in once, so a search from the
        // newest end may stop at its first find.
        readonly Dictionary<Hashtable, int> occurrences = new Dictionary<Hashtable, int>(SameTable.Instance);

        sealed class SameTable : IEqualityComparer<Hashtable>
        {
            public static readonly SameTable Instance = new SameTable();
            public bool Equals(Hashtable a, Hashtable b) { return ReferenceEquals(a, b); }
            public int GetHashCode(Hashtable t)
            {
                return System.Runtime.CompilerServices.RuntimeHelpers.GetHashCode(t);
            }
        }

        public int Count
        {
            get { return count; }
        }

        // The slot of the table at `age` counted from the oldest (0).
        int Slot(int age)
        {
            int slot = head + age;
            return slot >= ring.Length ? slot - ring.Length : slot;
        }

        // Newest first, as the list was indexed.
        public Hashtable this[int index]
        {
            get
            {
                if ((uint)index >= (uint)count) throw new ArgumentOutOfRangeException("index");
                return ring[Slot(count - 1 - index)];
            }
            set
            {
                if ((uint)index >= (uint)count) throw new ArgumentOutOfRangeException("index");
                int slot = Slot(count - 1 - index);
                Forget(ring[slot]);
                Remember(value);
                ring[slot] = value;
                ++version;
            }
        }

        void Remember(Hashtable table)
        {
            if (table == null) return;
            int n;
            occurrences.TryGetValue(table, out n);
            occurrences[table] = n + 1;
        }

        void Forget(Hashtable table)
        {
            if (table == null) return;
            int n;
            if (!occurrences.TryGetValue(table, out n)) return;
            if (n <= 1) occurrences.Remove(table);
            else occurrences[table] = n - 1;
        }

        void Grow()
        {
            Hashtable[] larger = new Hashtable[ring.Length * 2];
            for (int age = 0; age < count; ++age) larger[age] = ring[Slot(age)];
            ring = larger;
            head = 0;
        }

        // Index 0 puts the table in as the newest.
        public void Insert(int index, Hashtable table)
        {
            if ((uint)index > (uint)count) throw new ArgumentOutOfRangeException("index");
            if (count == ring.Length) Grow();
            int age = count - index;
            for (int a = count; a > age; --a) ring[Slot(a)] = ring[Slot(a - 1)];
            ring[Slot(age)] = table;
            ++count;
            Remember(table);
            ++version;
        }

        public bool Contains(Hashtable table)
        {
            if (table != null) return occurrences.ContainsKey(table);
            for (int age = 0; age < count; ++age)
                if (ring[Slot(age)] == null) return true;
            return false;
        }

        // The index (newest first) of the table's oldest occurrence, or -1.
        public int LastIndexOf(Hashtable table)
        {
            int age = OldestAge(table);
            return age < 0 ? -1 : count - 1 - age;
        }

        // The age of the table's oldest occurrence, or -1. A table in once is looked for from
        // both ends together: tweens retire oldest first when they finish together, and newest
        // first when a caller stops the ones it just started.
        int OldestAge(Hashtable table)
        {
            int n;
            if (table == null || !occurrences.TryGetValue(table, out n))
            {
                if (table != null) return -1;
                for (int age = 0; age < count; ++age)
                    if (ring[Slot(age)] == null) return age;
                return -1;
            }
            if (n > 1)
            {
                for (int age = 0; age < count; ++age)
                    if (ReferenceEquals(ring[Slot(age)], table)) return age;
                return -1;
            }
            for (int low = 0, high = count - 1; low <= high; ++low, --high)
            {
                if (ReferenceEquals(ring[Slot(low)], table)) return low;
                if (ReferenceEquals(ring[Slot(high)], table)) return high;
            }
            return -1;
        }

        public void RemoveAt(int index)
        {
            if ((uint)index >= (uint)count) throw new ArgumentOutOfRangeException("index");
            RemoveAge(count - 1 - index);
        }

        // Closes the gap from the nearer end.
        void RemoveAge(int age)
        {
            Forget(ring[Slot(age)]);
            if (age < count / 2)
            {
                for (int a = age; a > 0; --a) ring[Slot(a)] = ring[Slot(a - 1)];
                ring[head] = null;
                head = Slot(1);
            }
            else
            {
                for (int a = age; a < count - 1; ++a) ring[Slot(a)] = ring[Slot(a + 1)];
                ring[Slot(count - 1)] = null;
            }
            --count;
            if (count == 0) head = 0;
            ++version;
        }

        // Takes out the table's oldest occurrence, as a retiring tween takes out its own table;
        // false when it was not in.
        public bool TakeOut(Hashtable table)
        {
            int age = OldestAge(table);
            if (age < 0) return false;
            RemoveAge(age);
            return true;
        }

        // Takes each table out as many times as `taken` says, its oldest occurrences first, in
        // one pass; the others keep their order.
        public void TakeOut(Dictionary<Hashtable, int> taken)
        {
            if (taken.Count == 0) return;
            int kept = 0;
            for (int age = 0; age < count; ++age)
            {
                Hashtable table = ring[Slot(age)];
                int n;
                if (table != null && taken.TryGetValue(table, out n) && n > 0)
                {
                    taken[table] = n - 1;
                    Forget(table);
                    continue;
                }
                ring[Slot(kept++)] = table;
            }
            for (int age = kept; age < count; ++age) ring[Slot(age)] = null;
            count = kept;
            if (count == 0) head = 0;
            ++version;
        }

        // The tables that match, newest first.
        public List<Hashtable> FindAll(Predicate<Hashtable> match)
        {
            List<Hashtable> found = new List<Hashtable>();
            for (int age = count - 1; age >= 0; --age)
            {
                Hashtable table = ring[Slot(age)];
                if (match(table)) found.Add(table);
            }
            return found;
        }

        public void Clear()
        {
            Array.Clear(ring, 0, ring.Length);
            head = 0;
            count = 0;
            occurrences.Clear();
            ++version;
        }

        public Enumerator GetEnumerator() { return new Enumerator(this); }
        IEnumerator<Hashtable> IEnumerable<Hashtable>.GetEnumerator() { return GetEnumerator(); }
        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }

        // Newest first; a change to the registry during the walk throws, as a list's walk does.
        public struct Enumerator : IEnumerator<Hashtable>
        {
            readonly TableRegistry registry;
            readonly int version;
            int index;
            Hashtable current;

            internal Enumerator(TableRegistry registry)
            {
                this.registry = registry;
                version = registry.version;
                index = 0;
                current = null;
            }

            public Hashtable Current
            {
                get { return current; }
            }

            object IEnumerator.Current
            {
                get { return current; }
            }

            public bool MoveNext()
            {
                if (version != registry.version)
                    throw new InvalidOperationException("the tween registry changed during its walk");
                if (index >= registry.count)
                {
                    current = null;
                    return false;
                }
                current = registry.ring[registry.Slot(registry.count - 1 - index)];
                ++index;
                return true;
            }

            public void Reset()
            {
                index = 0;
                current = null;
            }

            public void Dispose() {}
        }
    }
}
