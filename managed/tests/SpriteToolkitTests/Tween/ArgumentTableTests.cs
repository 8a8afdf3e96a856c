// Argument tables: building, normalising, attaching, reading back into the component, retiring,
// and how a new tween settles with the running tweens of its object.
using System;
using System.Collections;
using System.Globalization;
using System.Threading;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class ArgumentTableTests
    {
        [TearDown]
        public void Clear() { TweenFixtures.Clear(); }

        [Test]
        public void MakeArgsPairsKeysWithValues()
        {
            EngineHost.ClearLog();
            Assert.IsNull(Tween.MakeArgs("duration", 1, "delay"));
            StringAssert.Contains(Tween.Messages.OddArgumentCount, EngineHost.ReadLog());
            Hashtable empty = Tween.MakeArgs();
            Assert.IsNotNull(empty);
            Assert.AreEqual(0, empty.Count);
            Hashtable table = Tween.MakeArgs("duration", 2, "label", "intro");
            Assert.AreEqual(2, table["duration"]);
            Assert.AreEqual("intro", table["label"]);
            Assert.Throws<ArgumentException>(() => Tween.MakeArgs("delay", 1, "delay", 2));
        }

        [Test]
        public void NormalizeArgsTurnsNumbersToFloatInPlaceAndLowersKeys()
        {
            Hashtable caller = Tween.MakeArgs("Duration", 2, "DELAY", 0.5, "easing", Tween.EasingKind.Linear,
                                              "count", 3L, "Label", "Intro");
            Hashtable normal = Tween.NormalizeArgs(caller);
            Assert.AreEqual(typeof(float), caller["Duration"].GetType());   // the caller's table, in place
            Assert.AreEqual(2.0f, caller["Duration"]);
            Assert.AreEqual(0.5f, caller["DELAY"]);
            Assert.AreEqual(3L, caller["count"]);                          // only int32 and double
            Assert.AreEqual(Tween.EasingKind.Linear, caller["easing"]);    // enumerations stay
            Assert.IsFalse(caller.ContainsKey("duration"));                 // its keys unchanged
            Assert.AreNotSame(caller, normal);
            Assert.AreEqual(2.0f, normal["duration"]);
            Assert.AreEqual(0.5f, normal["delay"]);
            Assert.AreEqual("Intro", normal["label"]);                      // values unchanged
            Assert.AreEqual(5, normal.Count);
            Assert.Throws<ArgumentException>(() => Tween.NormalizeArgs(Tween.MakeArgs("duration", 1, "Duration", 2)));
        }

        [Test]
        public void NormalizeArgsLowersKeysTheSameUnderATurkishLocale()
        {
            CultureInfo saved = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = new CultureInfo("tr-TR");
            try
            {
                Hashtable normal =
                    Tween.NormalizeArgs(Tween.MakeArgs("UseLocal", true, "DELAY", 1, "Easing", "LINEAR"));
                Assert.IsTrue(normal.ContainsKey(Tween.Keys.UseLocal));
                Assert.IsTrue(normal.ContainsKey(Tween.Keys.Delay));
                normal[Tween.Keys.Kind] = "sway";  // no preparation: reads the table, never steps
                normal[Tween.Keys.Delay] = 100f;
                Tween tween = TweenFixtures.Start(new GameObject("turkish"), normal);
                Assert.AreEqual(Tween.EasingKind.Linear, tween.easing);
                Assert.IsTrue(tween.useLocal);
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = saved;
            }
        }

        [Test]
        public void AttachCompletesTheTableAndRegistersItNewestFirst()
        {
            GameObject target = new GameObject("attach");
            GameObject other = new GameObject("attach other");
            Hashtable first = TweenFixtures.Waiting("sway", null);
            Hashtable own = TweenFixtures.Waiting("sway", null, Tween.Keys.TweenId, "mine", Tween.Keys.Host, other);
            Tween.Attach(target, first);
            Tween.Attach(target, own);
            string id = (string)first[Tween.Keys.TweenId];
            Assert.AreEqual(15, id.Length);
            foreach (char c in id) StringAssert.Contains(c.ToString(), Tween.TweenIdCharacters);
            Assert.AreEqual(61, Tween.TweenIdCharacters.Length);
            Assert.AreEqual(61, new System.Collections.Generic.HashSet<char>(Tween.TweenIdCharacters).Count);
            Assert.AreSame(target, first[Tween.Keys.Host]);
            Assert.AreEqual("mine", own[Tween.Keys.TweenId]);
            Assert.AreSame(other, own[Tween.Keys.Host]);
            Assert.AreSame(own, Tween.registry[0]);
            Assert.AreSame(first, Tween.registry[1]);
            Assert.AreEqual(2, target.GetComponents<Tween>().Length);
            Assert.AreEqual("mine", target.GetComponents<Tween>()[1].tweenId);
        }

        [Test]
        public void ReadArgsTakesDefaultsAndTheTablesSettings()
        {
            GameObject host = new GameObject("defaults");
            Tween plain = TweenFixtures.Start(host, TweenFixtures.Waiting("sway", "to"));
            Assert.AreEqual(1.0f, plain.duration);
            Assert.AreEqual(100f, plain.delay);
            Assert.AreEqual(Tween.EasingKind.ExponentialOut, plain.easing);
            Assert.AreEqual(Tween.RepeatMode.Once, plain.repeat);
            Assert.AreEqual((Tween.ColorProperty)0, plain.colorProperty);
            Assert.AreEqual(TransformSpace.Self, plain.coordSpace);
            Assert.IsFalse(plain.useLocal || plain.realTimeDefault || plain.usesPhysics);
            Assert.AreEqual("sway", plain.kind);
            Assert.AreEqual("to", plain.variant);
            Assert.IsNull(plain.label);
            Assert.AreEqual("ExponentialOut", plain.easeFunc.Method.Name);

            Tween set = TweenFixtures.Start(host, TweenFixtures.Waiting("sway", "by",
                Tween.Keys.Duration, 2, Tween.Keys.Label, "Intro", Tween.Keys.Easing, Tween.EasingKind.BounceOut,
                Tween.Keys.Repeat, "aLtErNaTe", Tween.Keys.CoordSpace, "WORLD", Tween.Keys.ColorProperty, "_tintcolor",
                Tween.Keys.UseLocal, true, Tween.Keys.RealTime, true));
            Assert.AreEqual(2.0f, set.duration);
            Assert.AreEqual("Intro", set.label);
            Assert.AreEqual(Tween.EasingKind.BounceOut, set.easing);
            Assert.AreEqual(Tween.RepeatMode.Alternate, set.repeat);
            Assert.AreEqual(TransformSpace.World, set.coordSpace);
            Assert.AreEqual(Tween.ColorProperty._TintColor, set.colorProperty);
            Assert.IsTrue(set.useLocal && set.realTimeDefault);
            Assert.AreSame(set.args, Tween.registry[0]);

            GameObject body = new GameObject("body");
            body.AddComponent<Rigidbody>();
            Assert.IsTrue(TweenFixtures.Start(body, TweenFixtures.Waiting("sway", "to")).usesPhysics);
        }

        [Test]
        public void AnUnreadableEnumerationKeyWarnsOnceAndFallsBack()
        {
            var cases = new[] {
                new { key = Tween.Keys.Easing, value = (object)5f, warning = Tween.Messages.UnknownEasing },
                new { key = Tween.Keys.Repeat, value = (object) "forever", warning = Tween.Messages.UnknownRepeat },
                new { key = Tween.Keys.CoordSpace, value = (object) "1", warning = Tween.Messages.UnknownCoordSpace },
                new { key = Tween.Keys.ColorProperty, value = (object) "_Colour",
                      warning = Tween.Messages.UnknownColorProperty },
            };
            GameObject host = new GameObject("enums");
            foreach (var c in cases)
            {
                EngineHost.ClearLog();
                Tween tween = TweenFixtures.Start(host, TweenFixtures.Waiting("sway", "to", c.key, c.value));
                string log = EngineHost.ReadLog();
                Assert.AreEqual(1, Occurrences(log, c.warning), c.key + ": " + log);
                Assert.AreEqual(Tween.EasingKind.ExponentialOut, tween.easing);
                Assert.AreEqual(Tween.RepeatMode.Once, tween.repeat);
                Assert.AreEqual(TransformSpace.Self, tween.coordSpace);
                Assert.AreEqual((Tween.ColorProperty)0, tween.colorProperty);
                Assert.IsTrue(tween.argsRead);  // the tween starts all the same
            }
        }

        static int Occurrences(string text, string part)
        {
            int count = 0;
            for (int at = text.IndexOf(part); at >= 0; at = text.IndexOf(part, at + part.Length)) ++count;
            return count;
        }

        [Test]
        public void AWrongTypeUnderACommonKeyIsACastErrorAndTheTweenDoesNotStart()
        {
            foreach (string key in new[] { Tween.Keys.Duration, Tween.Keys.Delay, Tween.Keys.UseLocal,
                                           Tween.Keys.RealTime })
            {
                TweenRecorder recorder;
                GameObject host = TweenFixtures.Host("cast " + key, out recorder);
                EngineHost.ClearLog();
                Hashtable table = TweenFixtures.ValueFloat(0, 1, key, "two");
                Tween tween = null;
                try
                {
                    tween = TweenFixtures.Start(host, table);
                }
                catch (InvalidCastException)
                {
                }
                StringAssert.Contains("InvalidCastException",
                                      EngineHost.ReadLog() + (tween == null ? "InvalidCastException" : ""), key);
                EngineHost.StepFrames(3);
                Assert.AreEqual(0, recorder.entries.Count, key);
                Assert.IsFalse(host.GetComponent<Tween>().isRunning, key);
            }
        }

        [Test]
        public void RetireRemovesExactlyItsOwnTable()
        {
            GameObject host = new GameObject("retire");
            Tween a = TweenFixtures.Start(host, TweenFixtures.Waiting("sway", "a"));
            Tween b = TweenFixtures.Start(host, TweenFixtures.Waiting("sway", "b"));
            Tween c = TweenFixtures.Start(host, TweenFixtures.Waiting("sway", "c"));
            b.Retire();
            Assert.AreEqual(2, Tween.registry.Count);
            Assert.AreSame(c.args, Tween.registry[0]);
            Assert.AreSame(a.args, Tween.registry[1]);
            b.Retire();  // already out: destroyed all the same, nothing else removed
            Assert.AreEqual(2, Tween.registry.Count);
            EngineHost.StepFrames(1);
            Assert.AreEqual(2, host.GetComponents<Tween>().Length);

            // two tables under one caller-given identifier: each tween takes out its own
            Tween older = TweenFixtures.Start(host, TweenFixtures.Waiting("sway", "d", Tween.Keys.TweenId, "shared"));
            Tween newer = TweenFixtures.Start(host, TweenFixtures.Waiting("sway", "d", Tween.Keys.TweenId, "shared"));
            older.Retire();
            Assert.IsTrue(Tween.registry.Contains(newer.args));
            Assert.IsFalse(Tween.registry.Contains(older.args));
            Assert.AreEqual(3, Tween.registry.Count);
        }

        // Each case: the components of one object in component order (kind, variant, running,
        // extra entry), the last being the new tween; which of them the conflict check retires.
        static readonly object[][] kConflictCases = {
            // a value tween ends the scan wherever it stands
            new object[] { "value first", new[] { "value float 1 a", "move to 1 a", "move to 0 b" }, "" },
            // same kind, another variant: both run
            new object[] { "other variant", new[] { "move by 1 a", "move to 0 b" }, "" },
            // same kind and variant, an entry differs: the running one retires
            new object[] { "differing entry", new[] { "move to 1 a", "move to 0 b" }, "0" },
            // a different number of entries: the running one retires
            new object[] { "more entries", new[] { "move to 1 a+", "move to 0 a" }, "0" },
            // all equal apart from the identifier: the new one retires itself
            new object[] { "all equal", new[] { "move to 1 a", "move to 0 a" }, "1" },
            // a move and a rotate run together
            new object[] { "other kind", new[] { "rotate to 1 a", "move to 0 a" }, "" },
            // a tween that is not running is passed over
            new object[] { "not running", new[] { "move to 0 a", "move to 0 b" }, "" },
        };

        [Test]
        public void ResolveConflictsSettlesWithRunningTweensOfTheSameKind()
        {
            foreach (object[] c in kConflictCases)
            {
                Tween.registry.Clear();
                GameObject host = new GameObject("conflict " + c[0]);
                string[] specs = (string[])c[1];
                Tween[] tweens = new Tween[specs.Length];
                for (int i = 0; i < specs.Length; ++i)
                    tweens[i] = host.AddComponent<Tween>();  // no table names the object: inert
                for (int i = 0; i < specs.Length; ++i)
                {
                    string[] parts = specs[i].Split(' ');
                    Tween tween = tweens[i];  // configured by hand
                    tween.kind = parts[0];
                    tween.variant = parts[1];
                    tween.isRunning = parts[2] == "1";
                    tween.tweenId = "id" + i;
                    tween.args = new Hashtable {
                        { Tween.Keys.TweenId, tween.tweenId }, { Tween.Keys.Host, host },
                        { Tween.Keys.Kind, tween.kind }, { Tween.Keys.Variant, tween.variant },
                        { "position", parts[3].TrimEnd('+') } };
                    if (parts[3].EndsWith("+")) tween.args["speed"] = 2f;
                    Tween.registry.Insert(0, tween.args);
                }
                tweens[specs.Length - 1].ResolveConflicts();
                string retired = "";
                for (int i = 0; i < tweens.Length; ++i)
                    if (!Tween.registry.Contains(tweens[i].args)) retired += i;
                Assert.AreEqual(c[2], retired, (string)c[0]);
                foreach (Tween tween in tweens) tween.isRunning = false;  // nothing to apply: never step
                EngineHost.StepFrames(1);
                Assert.AreEqual(specs.Length - retired.Length, host.GetComponents<Tween>().Length, (string)c[0]);
                KorvaEngine.Object.Destroy(host);
            }
        }

        [Test]
        public void TweensAttachedToAnInactiveObjectEachReadTheirOwnTable()
        {
            TweenRecorder recorder;
            GameObject host = TweenFixtures.Host("inactive", out recorder);
            host.active = false;
            Hashtable first = TweenFixtures.ValueFloat(0, 1, Tween.Keys.Duration, 0.2f, Tween.Keys.Label, "first");
            Hashtable second = TweenFixtures.ValueFloat(5, 6, Tween.Keys.Duration, 0.2f, Tween.Keys.Label, "second");
            Tween.Attach(host, first);
            Tween.Attach(host, second);
            EngineHost.StepFrames(1);
            host.active = true;
            TweenFixtures.StepUntil(recorder, TweenRecorder.Finished, 2, 30);
            Tween[] tweens = host.GetComponents<Tween>();
            Assert.AreEqual(2, recorder.Of(TweenRecorder.Began).Count);
            Assert.AreEqual(2, recorder.Of(TweenRecorder.Finished).Count);
            Assert.AreEqual(0, Tween.Count());  // both tables read and retired
            Assert.Contains(1f, recorder.StepValues());
            Assert.Contains(6f, recorder.StepValues());
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, host.GetComponents<Tween>().Length, tweens.Length.ToString());
        }
    }
}
