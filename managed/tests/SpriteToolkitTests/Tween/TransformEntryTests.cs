// Entry points of position, facing, scale, rotation, shake and punch tweens: the tables they
// attach, Transform snapshots, the from forms that change the target at once, and the empty move.
using System;
using System.Collections;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class TransformEntryTests
    {
        [TearDown]
        public void Clear()
        {
            EngineHost.SetTimeScale(1);
            TweenFixtures.Clear();
        }

        static GameObject Placed(string name)
        {
            GameObject o = new GameObject(name);
            o.transform.position = new Vector3(1, 2, 3);
            o.transform.eulerAngles = new Vector3(0, 30, 0);
            o.transform.localScale = new Vector3(1, 1, 2);
            return o;
        }

        static Hashtable NewestWithoutIdentity()
        {
            Hashtable table = (Hashtable)Tween.registry[0].Clone();
            table.Remove(Tween.Keys.TweenId);
            table.Remove(Tween.Keys.Host);
            return table;
        }

        delegate void ByValue(GameObject target, Vector3 value, float duration);
        delegate void ByTable(GameObject target, Hashtable args);

        [Test]
        public void EveryValueOverloadAttachesWhatItsTableOverloadAttaches()
        {
            Vector3 v = new Vector3(4, 5, 6);
            var pairs = new[] {
                new { value = (ByValue)Tween.FacingFrom, table = (ByTable)Tween.FacingFromArgs, key = "lookat",
                      kind = "rotate", variant = "to" },
                new { value = (ByValue)Tween.FacingTo, table = (ByTable)Tween.FacingToArgs, key = "lookat",
                      kind = "look", variant = "to" },
                new { value = (ByValue)Tween.PositionTo, table = (ByTable)Tween.PositionToArgs, key = "position",
                      kind = "move", variant = "to" },
                new { value = (ByValue)Tween.PositionFrom, table = (ByTable)Tween.PositionFromArgs, key = "position",
                      kind = "move", variant = "to" },
                new { value = (ByValue)Tween.PositionAdd, table = (ByTable)Tween.PositionAddArgs, key = "amount",
                      kind = "move", variant = "add" },
                new { value = (ByValue)Tween.PositionBy, table = (ByTable)Tween.PositionByArgs, key = "amount",
                      kind = "move", variant = "by" },
                new { value = (ByValue)Tween.LocalScaleTo, table = (ByTable)Tween.LocalScaleToArgs, key = "scale",
                      kind = "scale", variant = "to" },
                new { value = (ByValue)Tween.LocalScaleFrom, table = (ByTable)Tween.LocalScaleFromArgs, key = "scale",
                      kind = "scale", variant = "to" },
                new { value = (ByValue)Tween.LocalScaleAdd, table = (ByTable)Tween.LocalScaleAddArgs, key = "amount",
                      kind = "scale", variant = "add" },
                new { value = (ByValue)Tween.LocalScaleBy, table = (ByTable)Tween.LocalScaleByArgs, key = "amount",
                      kind = "scale", variant = "by" },
                new { value = (ByValue)Tween.RotationTo, table = (ByTable)Tween.RotationToArgs, key = "rotation",
                      kind = "rotate", variant = "to" },
                new { value = (ByValue)Tween.RotationFrom, table = (ByTable)Tween.RotationFromArgs, key = "rotation",
                      kind = "rotate", variant = "to" },
                new { value = (ByValue)Tween.RotationAdd, table = (ByTable)Tween.RotationAddArgs, key = "amount",
                      kind = "rotate", variant = "add" },
                new { value = (ByValue)Tween.RotationBy, table = (ByTable)Tween.RotationByArgs, key = "amount",
                      kind = "rotate", variant = "by" },
                new { value = (ByValue)Tween.PositionShake, table = (ByTable)Tween.PositionShakeArgs, key = "amount",
                      kind = "shake", variant = "position" },
                new { value = (ByValue)Tween.LocalScaleShake, table = (ByTable)Tween.LocalScaleShakeArgs,
                      key = "amount", kind = "shake", variant = "scale" },
                new { value = (ByValue)Tween.RotationShake, table = (ByTable)Tween.RotationShakeArgs, key = "amount",
                      kind = "shake", variant = "rotation" },
                new { value = (ByValue)Tween.PositionPunch, table = (ByTable)Tween.PositionPunchArgs, key = "amount",
                      kind = "punch", variant = "position" },
                new { value = (ByValue)Tween.RotationPunch, table = (ByTable)Tween.RotationPunchArgs, key = "amount",
                      kind = "punch", variant = "rotation" },
                new { value = (ByValue)Tween.LocalScalePunch, table = (ByTable)Tween.LocalScalePunchArgs,
                      key = "amount", kind = "punch", variant = "scale" },
            };
            foreach (var pair in pairs)
            {
                string name = pair.value.Method.Name;
                pair.value(Placed(name), v, 2);
                Hashtable byValue = NewestWithoutIdentity();
                Hashtable caller = Tween.MakeArgs(pair.key, v, "duration", 2f);
                pair.table(Placed(name), caller);
                Hashtable byTable = NewestWithoutIdentity();
                Assert.AreEqual(byValue.Count, byTable.Count, name);
                foreach (DictionaryEntry entry in byValue)
                    Assert.AreEqual(entry.Value, byTable[entry.Key], name + " " + entry.Key);
                Assert.AreEqual(pair.kind, byTable[Tween.Keys.Kind], name);
                Assert.AreEqual(pair.variant, byTable[Tween.Keys.Variant], name);
                if (pair.kind == Tween.Kinds.Punch)
                    Assert.AreEqual(Tween.EasingKind.Punch, byTable[Tween.Keys.Easing], name);
                else
                    Assert.IsFalse(byTable.Contains(Tween.Keys.Easing), name + ": no easing added");
                Assert.AreEqual(2, caller.Count, name + ": the caller's table gains nothing");
                Tween.Stop();
            }
            // a caller's easing: punches overwrite it, shakes pass it on
            Tween.LocalScalePunchArgs(Placed("p"), Tween.MakeArgs("amount", v, "easing", Tween.EasingKind.BounceOut));
            Assert.AreEqual(Tween.EasingKind.Punch, Tween.registry[0][Tween.Keys.Easing]);
            Tween.RotationShakeArgs(Placed("s"), Tween.MakeArgs("amount", v, "easing", Tween.EasingKind.BounceOut));
            Assert.AreEqual(Tween.EasingKind.BounceOut, Tween.registry[0][Tween.Keys.Easing]);
        }

        [Test]
        public void ATransformTargetIsTakenWhereItIsAtTheCall()
        {
            GameObject mark = Placed("mark");
            GameObject mover = new GameObject("snapshot mover");
            Tween.PositionToArgs(mover, Tween.MakeArgs("position", mark.transform, "duration", 0.2f));
            Hashtable table = Tween.registry[0];
            Assert.AreEqual(new Vector3(1, 2, 3), table[Tween.Keys.Position]);
            Assert.AreEqual(mark.transform.eulerAngles, table[Tween.Keys.Rotation]);
            Assert.AreEqual(new Vector3(1, 1, 2), table[Tween.Keys.Scale]);
            mark.transform.position = new Vector3(50, 50, 50);
            EngineHost.StepFrames(12);
            Assert.AreEqual(new Vector3(1, 2, 3), mover.transform.position);

            // the same for scales and rotations, from their own keys
            Tween.LocalScaleToArgs(new GameObject("snapshot scale"), Tween.MakeArgs("scale", mark.transform));
            Assert.AreEqual(new Vector3(1, 1, 2), Tween.registry[0][Tween.Keys.Scale]);
            Tween.RotationToArgs(new GameObject("snapshot rotation"), Tween.MakeArgs("rotation", mark.transform));
            Assert.AreEqual(mark.transform.eulerAngles, Tween.registry[0][Tween.Keys.Rotation]);
        }

        [Test]
        public void FromFormsChangeTheTargetAtOnceAndRunBack()
        {
            Vector3 p1 = new Vector3(0, 0, 0), p2 = new Vector3(4, 0, 0), p3 = new Vector3(1, 2, 3);
            GameObject a = Placed("from path");
            Vector3[] path = { p1, p2 };
            // a path move reaches its end only where its curve reaches 1 (no end snap)
            Hashtable caller = Tween.MakeArgs("path", path, "duration", 0.2f, "easing", "Linear");
            Tween.PositionFromArgs(a, caller);
            Assert.AreEqual(new[] { p1, p2, p3 }, (Vector3[])Tween.registry[0][Tween.Keys.Path]);
            Assert.AreEqual(p1, a.transform.position);
            Assert.AreSame(path, caller["path"]);
            Assert.AreEqual(new[] { p1, p2 }, path, "the caller's path is unchanged");
            EngineHost.StepFrames(12);
            Assert.IsTrue(p3 == a.transform.position, "back where it was: " + a.transform.position);

            GameObject b = Placed("from path ending here");
            Tween.PositionFromArgs(b, Tween.MakeArgs("path", new[] { p1, p3 }));
            Assert.AreEqual(new[] { p1, p3 }, (Vector3[])Tween.registry[0][Tween.Keys.Path]);

            GameObject c = Placed("from x");
            Tween.PositionFromArgs(c, Tween.MakeArgs("x", 5, "duration", 0.2f));
            Assert.AreEqual(new Vector3(5, 2, 3), c.transform.position);
            EngineHost.StepFrames(12);
            Assert.AreEqual(new Vector3(1, 2, 3), c.transform.position);

            GameObject d = Placed("from position and x");
            Tween.PositionFromArgs(d, Tween.MakeArgs("position", new Vector3(9, 9, 9), "x", 5));
            Assert.AreEqual(new Vector3(9, 9, 9), d.transform.position);

            GameObject parent = new GameObject("from parent");
            parent.transform.eulerAngles = new Vector3(0, 45, 0);
            GameObject e = new GameObject("from local rotation");
            e.transform.parent = parent.transform;
            GameObject mark = Placed("from mark");
            Tween.RotationFromArgs(e, Tween.MakeArgs("rotation", mark.transform, "uselocal", true));
            Assert.AreEqual(30f, e.transform.localEulerAngles.y, 1e-3f);

            GameObject f = Placed("scale from");
            Tween.LocalScaleFromArgs(f, Tween.MakeArgs("y", 3, "duration", 0.2f));
            Assert.AreEqual(new Vector3(1, 3, 2), f.transform.localScale);
            EngineHost.StepFrames(12);
            Assert.AreEqual(new Vector3(1, 1, 2), f.transform.localScale);
        }

        [Test]
        public void FacingFromTurnsAtOnceAboutTheAxisAndBack()
        {
            GameObject g = new GameObject("facing");
            g.transform.eulerAngles = new Vector3(10, 0, 0);
            Tween.FacingFromArgs(g, Tween.MakeArgs("lookat", new Vector3(5, 5, 0), "axis", "y", "duration", 0.2f));
            Assert.AreEqual(10f, g.transform.eulerAngles.x, 1e-3f);
            Assert.AreEqual(90f, g.transform.eulerAngles.y, 1e-3f);
            Assert.IsTrue(new Vector3(10, 0, 0) == (Vector3)Tween.registry[0][Tween.Keys.Rotation]);
            EngineHost.StepFrames(12);
            Assert.AreEqual(0f, Mathf.DeltaAngle(0, g.transform.eulerAngles.y), 1e-3f);

            // another type of look target turns nothing and rotates to where it is
            GameObject h = new GameObject("facing a number");
            h.transform.eulerAngles = new Vector3(0, 20, 0);
            Tween.FacingFromArgs(h, Tween.MakeArgs("lookat", 3f));
            Assert.AreEqual(20f, h.transform.eulerAngles.y, 1e-4f);
            Assert.AreEqual(h.transform.eulerAngles, Tween.registry[0][Tween.Keys.Rotation]);
            Tween.Stop();

            // a missing look target and an empty path are reported; nothing changes or attaches
            var refused = new[] {
                new { call = (Action<GameObject>)(o => Tween.FacingFromArgs(o, Tween.MakeArgs("duration", 1f))),
                      message = Tween.Messages.FacingFromNoLookAt },
                new { call =
                          (Action<GameObject>)(o => Tween.PositionFromArgs(o, Tween.MakeArgs("path", new Vector3[0]))),
                      message = Tween.Messages.PositionFromEmptyPath },
                new { call = (Action<GameObject>)(o => Tween.PositionFromArgs(
                                                      o, Tween.MakeArgs("path", new Transform[0]))),
                      message = Tween.Messages.PositionFromEmptyPath },
            };
            foreach (var r in refused)
            {
                GameObject o = Placed("refused");
                EngineHost.ClearLog();
                r.call(o);
                StringAssert.Contains(r.message, EngineHost.ReadLog());
                Assert.AreEqual(0, Tween.Count());
                Assert.AreEqual(new Vector3(1, 2, 3), o.transform.position);
                Assert.AreEqual(30f, o.transform.eulerAngles.y, 1e-4f);
            }
        }

        [Test]
        public void AnEmptyMoveEndsInItsFirstPassAndMovesNothingEvenWhenNoTimePasses()
        {
            foreach (float scale in new[] { 0f, 1f })
            {
                EngineHost.SetTimeScale(scale);
                GameObject o = Placed("empty move");
                Tween.AttachEmptyMove(o);
                Assert.AreEqual(1, Tween.Count());
                Tween tween = o.GetComponent<Tween>();
                EngineHost.StepFrames(3);
                Assert.AreEqual(0, Tween.Count(), "retired, time scale " + scale);
                Assert.IsTrue(tween == null);
                Vector3 p = o.transform.position;
                Assert.IsTrue(p.x == 1 && p.y == 2 && p.z == 3, "exactly unchanged: " + p.x + " " + p.y + " " + p.z);
            }
        }
    }
}
