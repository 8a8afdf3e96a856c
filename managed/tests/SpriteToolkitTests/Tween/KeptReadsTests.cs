// A tween on a normalised table keeps what its steps read of it while the table is unchanged;
// one on a plain Hashtable reads every key on every step. Generated runs change both tables
// alike between frames and the two must send the same messages and turn their hosts alike.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class KeptReadsTests
    {
        [TearDown]
        public void Clear() { TweenFixtures.Clear(); }

        // One side of a run: the host, two other receivers (index 1 and 2) and the tween's table.
        sealed class Side
        {
            public GameObject host;
            public TweenRecorder[] recorders = new TweenRecorder[3];
            public Tween tween;
            public Hashtable table;

            public Side(string name, Hashtable table, bool kept)
            {
                for (int i = 0; i < recorders.Length; ++i)
                {
                    GameObject o = TweenFixtures.Host(name + " " + i, out recorders[i]);
                    if (i == 0) host = o;
                }
                this.table = kept ? table : Plain(table);
                Assert.AreEqual(kept, this.table is Tween.ArgumentTable);
                tween = TweenFixtures.Start(host, this.table);
            }

            public GameObject Receiver(int index) { return recorders[index].gameObject; }
        }

        static Hashtable Plain(Hashtable table)
        {
            Hashtable plain = new Hashtable();
            foreach (DictionaryEntry entry in table) plain[entry.Key] = entry.Value;
            return plain;
        }

        static Hashtable Generated(System.Random random)
        {
            object[] keys = {
                Tween.Keys.Duration, 0.2f + (float)random.NextDouble() * 1.5f,
                Tween.Keys.OnStepArg, "given",
            };
            if (random.Next(2) == 0)
                return TweenFixtures.ValueFloat((float)random.NextDouble(), 5, keys);
            // A move with a step message of its own, looking at a point or not.
            Hashtable table = Tween.MakeArgs(Tween.Keys.Position, new Vector3(random.Next(5), 1, 2),
                                             Tween.Keys.Easing, Tween.EasingKind.Linear,
                                             Tween.Keys.OnStep, TweenFixtures.SteppedMethod);
            for (int i = 0; i < keys.Length; i += 2) table[keys[i]] = keys[i + 1];
            if (random.Next(2) == 0) table[Tween.Keys.LookAt] = new Vector3(3, 4, 5);
            table = Tween.NormalizeArgs(table);
            table[Tween.Keys.Kind] = Tween.Kinds.Move;
            table[Tween.Keys.Variant] = Tween.Variants.To;
            return table;
        }

        // One change of the tables, the same on both sides (the step's keys, the look target, the
        // whole table swapped for a copy, now and then a method key that is no name).
        static void Change(System.Random random, Side[] sides)
        {
            int op = random.Next(16);
            if (op == 11 && random.Next(5) != 0) op = 12;
            int receiver = 1 + random.Next(2);
            string[] methods = { TweenFixtures.SteppedMethod, TweenFixtures.BeganMethod, "NoSuchMethod" };
            string method = methods[random.Next(methods.Length)];
            Vector3 look = new Vector3(random.Next(-5, 5), random.Next(-5, 5), 7);
            string arg = "arg " + random.Next(100);
            foreach (Side side in sides)
            {
                Hashtable t = side.table;
                switch (op)
                {
                    case 0: t[Tween.Keys.OnStep] = method; break;
                    case 1: t.Remove(Tween.Keys.OnStep); break;
                    case 2: t[Tween.Keys.ChildCopy] = true; break;
                    case 3: t.Remove(Tween.Keys.ChildCopy); break;
                    case 4: t[Tween.Keys.OnStepHost] = side.Receiver(receiver); break;
                    case 5: t.Remove(Tween.Keys.OnStepHost); break;
                    case 6: t[Tween.Keys.OnStepArg] = arg; break;
                    case 7: t[Tween.Keys.LookAt] = look; break;
                    case 8: t.Remove(Tween.Keys.LookAt); break;
                    case 9:
                        t.Clear();
                        t.Add(Tween.Keys.OnStep, method);
                        break;
                    case 10:
                        if (side.tween == null) break;
                        side.table = t is Tween.ArgumentTable ? Tween.NormalizeArgs(t) : Plain(t);
                        side.tween.args = side.table;
                        break;
                    case 11: t[Tween.Keys.OnStep] = 7; break;
                    default: break;  // frames with no change
                }
            }
        }

        static void AssertAlike(Side kept, Side plain, string where)
        {
            for (int r = 0; r < kept.recorders.Length; ++r)
            {
                List<TweenRecorder.Entry> a = kept.recorders[r].entries, b = plain.recorders[r].entries;
                Assert.AreEqual(b.Count, a.Count, where + " receiver " + r);
                for (int i = 0; i < a.Count; ++i)
                {
                    Assert.AreEqual(b[i].message, a[i].message, where);
                    Assert.AreEqual(b[i].arg, a[i].arg, where);
                    Assert.AreEqual(b[i].frame, a[i].frame, where);
                }
            }
            Assert.AreEqual(plain.tween == null, kept.tween == null, where);
            Quaternion p = plain.host.transform.rotation, k = kept.host.transform.rotation;
            Assert.AreEqual(new[] { p.x, p.y, p.z, p.w }, new[] { k.x, k.y, k.z, k.w }, where);
            Assert.AreEqual(plain.host.transform.position, kept.host.transform.position, where);
        }

        [Test]
        public void KeptReadsSendWhatReadingThePlainTableEveryStepSends()
        {
            EngineHost.ClearLog();
            for (int seed = 1; seed <= 24; ++seed)
            {
                System.Random random = new System.Random(seed);
                Hashtable table = Generated(random);
                Side[] sides = { new Side("kept " + seed, table, true), new Side("plain " + seed, table, false) };
                for (int frame = 0; frame < 50; ++frame)
                {
                    if (frame > 1) Change(random, sides);
                    EngineHost.StepFrames(1);
                    AssertAlike(sides[0], sides[1], "seed " + seed + " frame " + frame);
                }
                int sent = 0;
                foreach (TweenRecorder recorder in sides[0].recorders) sent += recorder.entries.Count;
                Assert.Greater(sent, 0, "seed " + seed);
                TweenFixtures.Clear();
            }
        }
    }
}
