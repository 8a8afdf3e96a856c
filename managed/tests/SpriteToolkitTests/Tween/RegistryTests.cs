// The tween registry against the list it replaced, on generated runs of insertions and take-outs.
using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class RegistryTests
    {
        // The list as the registry was kept: newest first, a retiring table's last occurrence
        // removed, a stop's tables taken out together from the back.
        static void ListTakeOut(List<Hashtable> list, Dictionary<Hashtable, int> taken)
        {
            bool[] drop = new bool[list.Count];
            for (int i = list.Count - 1; i >= 0; --i)
            {
                int count;
                if (!taken.TryGetValue(list[i], out count) || count == 0) continue;
                taken[list[i]] = count - 1;
                drop[i] = true;
            }
            int kept = 0;
            for (int i = 0; i < drop.Length; ++i)
                if (!drop[i]) list[kept++] = list[i];
            list.RemoveRange(kept, list.Count - kept);
        }

        static void AssertSame(List<Hashtable> list, Tween.TableRegistry registry, string step)
        {
            Assert.AreEqual(list.Count, registry.Count, step);
            int i = 0;
            foreach (Hashtable table in registry) Assert.AreSame(list[i++], table, step);
            for (i = 0; i < list.Count; ++i) Assert.AreSame(list[i], registry[i], step);
        }

        [Test]
        public void KeepsTheOrderAndContentsTheListKept()
        {
            // Seeds give runs that grow past the ring's first size, wrap it, take tables out at
            // both ends and in the middle, and hold some tables twice.
            for (int seed = 1; seed <= 40; ++seed)
            {
                System.Random random = new System.Random(seed);
                Hashtable[] pool = new Hashtable[random.Next(2, 60)];
                for (int i = 0; i < pool.Length; ++i) pool[i] = new Hashtable { { "n", i } };
                List<Hashtable> list = new List<Hashtable>();
                Tween.TableRegistry registry = new Tween.TableRegistry();
                for (int step = 0; step < 400; ++step)
                {
                    string where = "seed " + seed + " step " + step;
                    int op = random.Next(10);
                    Hashtable table = pool[random.Next(pool.Length)];
                    if (op < 5)
                    {
                        int index = op == 0 ? random.Next(list.Count + 1) : 0;
                        list.Insert(index, table);
                        registry.Insert(index, table);
                    }
                    else if (op < 8)
                    {
                        int index = list.LastIndexOf(table);
                        Assert.AreEqual(index, registry.LastIndexOf(table), where);
                        if (index >= 0) list.RemoveAt(index);
                        Assert.AreEqual(index >= 0, registry.TakeOut(table), where);
                    }
                    else if (op == 8 && list.Count > 0)
                    {
                        int index = random.Next(list.Count);
                        list.RemoveAt(index);
                        registry.RemoveAt(index);
                    }
                    else
                    {
                        Dictionary<Hashtable, int> taken = new Dictionary<Hashtable, int>();
                        Dictionary<Hashtable, int> same = new Dictionary<Hashtable, int>();
                        for (int k = random.Next(4); k > 0; --k)
                        {
                            Hashtable t = pool[random.Next(pool.Length)];
                            int n;
                            taken.TryGetValue(t, out n);
                            taken[t] = n + 1;
                            same[t] = n + 1;
                        }
                        ListTakeOut(list, taken);
                        registry.TakeOut(same);
                    }
                    AssertSame(list, registry, where);
                    Assert.AreEqual(list.Contains(table), registry.Contains(table), where);
                }
                registry.Clear();
                Assert.AreEqual(0, registry.Count);
                Assert.IsFalse(registry.Contains(pool[0]));
            }
        }

        [Test]
        public void AWalkThrowsWhenTheRegistryChangesUnderIt()
        {
            Tween.TableRegistry registry = new Tween.TableRegistry();
            registry.Insert(0, new Hashtable());
            registry.Insert(0, new Hashtable());
            Assert.Throws<InvalidOperationException>(() =>
            {
                foreach (Hashtable table in registry) registry.TakeOut(table);
            });
            Assert.Throws<ArgumentOutOfRangeException>(() => { Hashtable t = registry[2]; });
        }
    }
}
