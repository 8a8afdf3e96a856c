// The entry points of value, colour, fade, sound and clip tweens: the tables they attach, what
// they leave of the caller's table, their errors, and what the from variants show at once.
using System;
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class EntryPointTests
    {
        [TearDown]
        public void Clear()
        {
            Tween.ScreenFadeDestroy();
            TweenFixtures.Clear();
        }

        static GameObject Speaker(string name)
        {
            GameObject o = new GameObject(name);
            AudioSource source = o.AddComponent<AudioSource>();
            source.volume = 0.8f;
            source.pitch = 1.5f;
            return o;
        }

        static GameObject Lamp(string name)
        {
            GameObject o = new GameObject(name);
            o.AddComponent<Light>().color = new Color(1, 0.5f, 0.25f, 0.75f);
            return o;
        }

        // The newest table with its identifier and host taken out, for comparing two calls.
        static Hashtable Newest()
        {
            Hashtable table = (Hashtable)Tween.registry[0].Clone();
            table.Remove(Tween.Keys.TweenId);
            table.Remove(Tween.Keys.Host);
            return table;
        }

        static void AssertSameEntries(Hashtable expected, Hashtable actual, string what)
        {
            Assert.AreEqual(expected.Count, actual.Count, what + ": entry count");
            foreach (DictionaryEntry entry in expected)
                Assert.AreEqual(entry.Value, actual[entry.Key], what + ": " + entry.Key);
        }

        [Test]
        public void EachValueOverloadAttachesWhatItsTableOverloadAttaches()
        {
            AudioClip clip = AudioClip.Create("entry clip", 2205, 1, 22050, false, false);
            var pairs = new[] {
                new { name = "FadeAlphaFrom", make = (Func<GameObject>)(() => Lamp("a")),
                      byValue = (Action<GameObject>)(o => Tween.FadeAlphaFrom(o, 0.5f, 2)),
                      byTable = (Action<GameObject>)(o => Tween.FadeAlphaFromArgs(
                                                         o, Tween.MakeArgs("alpha", 0.5f, "duration", 2f))) },
                new { name = "FadeAlphaTo", make = (Func<GameObject>)(() => Lamp("a")),
                      byValue = (Action<GameObject>)(o => Tween.FadeAlphaTo(o, 0.5f, 2)),
                      byTable = (Action<GameObject>)(o => Tween.FadeAlphaToArgs(
                                                         o, Tween.MakeArgs("alpha", 0.5f, "duration", 2f))) },
                new { name = "ColorFrom", make = (Func<GameObject>)(() => Lamp("a")),
                      byValue = (Action<GameObject>)(o => Tween.ColorFrom(o, Color.red, 2)),
                      byTable = (Action<GameObject>)(o => Tween.ColorFromArgs(
                                                         o, Tween.MakeArgs("color", Color.red, "duration", 2f))) },
                new { name = "ColorTo", make = (Func<GameObject>)(() => Lamp("a")),
                      byValue = (Action<GameObject>)(o => Tween.ColorTo(o, Color.red, 2)),
                      byTable = (Action<GameObject>)(o => Tween.ColorToArgs(
                                                         o, Tween.MakeArgs("color", Color.red, "duration", 2f))) },
                new { name = "SoundFrom", make = (Func<GameObject>)(() => Speaker("s")),
                      byValue = (Action<GameObject>)(o => Tween.SoundFrom(o, 0, 1, 2)),
                      byTable = (Action<GameObject>)(o => Tween.SoundFromArgs(o, Tween.MakeArgs("volume", 0f, "pitch",
                                                                                                1f, "duration", 2f))) },
                new { name = "SoundTo", make = (Func<GameObject>)(() => Speaker("s")),
                      byValue = (Action<GameObject>)(o => Tween.SoundTo(o, 0, 1, 2)),
                      byTable = (Action<GameObject>)(o => Tween.SoundToArgs(o, Tween.MakeArgs("volume", 0f, "pitch", 1f,
                                                                                              "duration", 2f))) },
                new { name = "PlayClip", make = (Func<GameObject>)(() => Speaker("s")),
                      byValue = (Action<GameObject>)(o => Tween.PlayClip(o, clip, 0.5f)),
                      byTable = (Action<GameObject>)(o => Tween.PlayClipArgs(
                                                         o, Tween.MakeArgs("clip", clip, "delay", 0.5f))) },
            };
            foreach (var pair in pairs)
            {
                pair.byValue(pair.make());
                Hashtable fromValue = Newest();
                pair.byTable(pair.make());
                AssertSameEntries(fromValue, Newest(), pair.name);
                Assert.AreEqual(2, Tween.Count(), pair.name);
                Tween.Stop();
            }
            Tween.ScreenFadeCreate();
            Tween.ScreenFadeTo(0.5f, 2);
            Hashtable fade = Newest();
            Tween.Stop();
            Tween.ScreenFadeToArgs(Tween.MakeArgs("amount", 0.5f, "duration", 2f));
            AssertSameEntries(fade, Newest(), "ScreenFadeTo");
            Assert.AreSame(Tween.screenFadeObject, Tween.registry[0][Tween.Keys.Host]);
        }

        [Test]
        public void TheCallersTableKeepsItsKeysAndKindAndVariantAreOverwritten()
        {
            var calls = new[] {
                new { name = "ValueFromToArgs", kind = "value", variant = "float", linear = true,
                      call = (Action<GameObject, Hashtable>)Tween.ValueFromToArgs,
                      keys = new object[] { "from", 1, "to", 2.0, "onstep", "OnValue" } },
                new { name = "ColorToArgs", kind = "color", variant = "to", linear = true,
                      call = (Action<GameObject, Hashtable>)Tween.ColorToArgs,
                      keys = new object[] { "Color", Color.red, "duration", 2 } },
                new { name = "ColorFromArgs", kind = "color", variant = "to", linear = true,
                      call = (Action<GameObject, Hashtable>)Tween.ColorFromArgs,
                      keys = new object[] { "alpha", 0, "amount", 0.5 } },
                new { name = "SoundFromArgs", kind = "audio", variant = "to", linear = true,
                      call = (Action<GameObject, Hashtable>)Tween.SoundFromArgs,
                      keys = new object[] { "volume", 0, "pitch", 1 } },
                new { name = "SoundToArgs", kind = "audio", variant = "to", linear = true,
                      call = (Action<GameObject, Hashtable>)Tween.SoundToArgs, keys = new object[] { "volume", 0 } },
                new { name = "PlayClipArgs", kind = "playclip", variant = (string)null, linear = false,
                      call = (Action<GameObject, Hashtable>)Tween.PlayClipArgs, keys = new object[] { "delay", 100 } },
            };
            foreach (var c in calls)
            {
                Hashtable caller = Tween.MakeArgs(c.keys);
                caller["kind"] = "sway";
                caller["variant"] = "sideways";
                int count = caller.Count;
                c.call(Speaker(c.name), caller);
                Assert.AreEqual(count, caller.Count, c.name + ": the caller's table gains nothing");
                Assert.AreEqual("sway", caller["kind"], c.name);
                foreach (DictionaryEntry entry in caller)
                    Assert.IsFalse(entry.Value is int || entry.Value is double, c.name + ": numbers become floats");
                Hashtable attached = Tween.registry[0];
                Assert.AreEqual(c.kind, attached[Tween.Keys.Kind], c.name);
                Assert.AreEqual(c.variant ?? "sideways", attached[Tween.Keys.Variant], c.name);
                if (c.linear)
                    Assert.AreEqual(Tween.EasingKind.Linear, attached[Tween.Keys.Easing], c.name);
                else
                    Assert.IsFalse(attached.Contains(Tween.Keys.Easing), c.name);
                Tween.Stop();
            }
            // a caller's own easing stays
            Tween.ColorToArgs(Lamp("eased"), Tween.MakeArgs("color", Color.red, "easing", Tween.EasingKind.BounceOut));
            Assert.AreEqual(Tween.EasingKind.BounceOut, Tween.registry[0][Tween.Keys.Easing]);
        }

        [Test]
        public void ValueTweensNeedTheirKeysAndATypedFrom()
        {
            var broken = new[] {
                new { table = Tween.MakeArgs("from", 0f, "to", 1f), message = Tween.Messages.ValueArgumentMissing },
                new { table = Tween.MakeArgs("onstep", "OnValue", "to", 1f),
                      message = Tween.Messages.ValueArgumentMissing },
                new { table = Tween.MakeArgs("onstep", "OnValue", "from", 0f),
                      message = Tween.Messages.ValueArgumentMissing },
                new { table = Tween.MakeArgs("onstep", "OnValue", "from", "zero", "to", 1f),
                      message = Tween.Messages.ValueWrongType },
                new { table = Tween.MakeArgs("onstep", "OnValue", "from", 3L, "to", 1f),
                      message = Tween.Messages.ValueWrongType },
            };
            GameObject target = new GameObject("value entry");
            foreach (var b in broken)
            {
                EngineHost.ClearLog();
                Tween.ValueFromToArgs(target, b.table);
                StringAssert.Contains(b.message, EngineHost.ReadLog());
                Assert.AreEqual(0, Tween.Count());
            }
            var typed = new[] {
                new { from = (object)1, to = (object)2, variant = "float" },
                new { from = (object)Vector2.zero, to = (object)Vector2.zero, variant = "vector2" },
                new { from = (object)Vector3.zero, to = (object)Vector3.zero, variant = "vector3" },
                new { from = (object)Color.red, to = (object)Color.red, variant = "color" },
                new { from = (object)new Rect(0, 0, 1, 1), to = (object)new Rect(0, 0, 1, 1), variant = "rect" },
            };
            foreach (var t in typed)
            {
                Tween.ValueFromToArgs(target, Tween.MakeArgs("onstep", "OnValue", "from", t.from, "to", t.to));
                Assert.AreEqual(t.variant, Tween.registry[0][Tween.Keys.Variant]);
            }
        }

        [Test]
        public void ColourTweensReachEveryDescendantSilentlyUnlessWithChildrenIsFalse()
        {
            TweenRecorder recorder, childRecorder;
            GameObject root = TweenFixtures.Host("colour root", out recorder);
            GameObject child = TweenFixtures.Host("colour child", out childRecorder);
            GameObject grandchild = new GameObject("colour grandchild");
            child.transform.parent = root.transform;
            grandchild.transform.parent = child.transform;
            Tween.ColorToArgs(root, Tween.MakeArgs("color", Color.red, "duration", 0.1f, "onbegin",
                                                   TweenFixtures.BeganMethod, "onbeginarg", TweenFixtures.BeganArg));
            Assert.AreEqual(3, Tween.Count());
            // depth first: the deepest first, the target's own last (newest)
            Assert.AreSame(grandchild, Tween.registry[2][Tween.Keys.Host]);
            Assert.AreSame(child, Tween.registry[1][Tween.Keys.Host]);
            Assert.AreSame(root, Tween.registry[0][Tween.Keys.Host]);
            Assert.IsFalse(Tween.registry[0].Contains(Tween.Keys.ChildCopy));
            Assert.IsTrue(Tween.registry[1].Contains(Tween.Keys.ChildCopy));
            Assert.AreNotEqual(Tween.registry[1][Tween.Keys.TweenId], Tween.registry[2][Tween.Keys.TweenId]);
            EngineHost.StepFrames(2);
            Assert.AreEqual(1, recorder.Of(TweenRecorder.Began).Count);
            Assert.AreEqual(0, childRecorder.entries.Count);
            Tween.Stop();
            Tween.ColorFromArgs(root, Tween.MakeArgs("color", Color.red, "withchildren", false));
            Assert.AreEqual(1, Tween.Count());
        }

        [Test]
        public void ColourFromShowsTheColourAtOnceAndRunsBack()
        {
            var cases = new[] {
                // color wins over a channel; alpha then replaces its alpha and leaves the table
                new { keys = new object[] { "color", new Color(0, 1, 0, 1), "channelr", 0.5f, "alpha", 0.2f },
                      shown = new Color(0, 1, 0, 0.2f), left = "", gone = "alpha" },
                // amount wins and goes; alpha stays for the tween to reach
                new { keys = new object[] { "amount", 0.1f, "alpha", 0.3f }, shown = new Color(1, 0.5f, 0.25f, 0.1f),
                      left = "alpha", gone = "amount" },
                new { keys = new object[] { "channelg", 0f }, shown = new Color(1, 0, 0.25f, 0.75f), left = "",
                      gone = "" },
            };
            foreach (var c in cases)
            {
                GameObject lamp = Lamp("colour from");
                Tween.ColorFromArgs(lamp, Tween.MakeArgs(c.keys));
                Assert.AreEqual(c.shown, lamp.light.color);
                Hashtable table = Tween.registry[0];
                Assert.AreEqual(new Color(1, 0.5f, 0.25f, 0.75f), table[Tween.Keys.Color],
                                "runs back to the colour it had");
                if (c.left != "") Assert.IsTrue(table.Contains(c.left));
                if (c.gone != "") Assert.IsFalse(table.Contains(c.gone));
                Tween.Stop();
            }

            // a GUI texture wins over a renderer
            GameObject both = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            GUITexture gui = both.AddComponent<GUITexture>();
            gui.color = Color.white;
            Color material = both.renderer.material.color;
            Tween.ColorFromArgs(both, Tween.MakeArgs("color", Color.blue));
            Assert.AreEqual(Color.blue, gui.color);
            Assert.AreEqual(material, both.renderer.material.color);
            KorvaEngine.Object.Destroy(both);

            // nothing to colour: nothing set, a tween towards (0, 0, 0, 0)
            GameObject bare = new GameObject("bare");
            Tween.ColorFromArgs(bare, Tween.MakeArgs("color", Color.blue));
            Assert.AreEqual(new Color(0, 0, 0, 0), Tween.registry[0][Tween.Keys.Color]);
        }

        [Test]
        public void FromVariantsChangeTheTargetAtOnceAndComeBack()
        {
            GameObject lamp = Lamp("fading");
            Tween.FadeAlphaFrom(lamp, 0, 1);
            Assert.AreEqual(new Color(1, 0.5f, 0.25f, 0), lamp.light.color);
            EngineHost.StepFrames(15);
            Assert.Greater(lamp.light.color.a, 0.2f);
            Assert.Less(lamp.light.color.a, 0.55f);
            EngineHost.StepFrames(20);
            Assert.AreEqual(new Color(1, 0.5f, 0.25f, 0.75f), lamp.light.color);

            GameObject speaker = Speaker("silenced");
            AudioSource source = speaker.GetComponent<AudioSource>();
            Tween.SoundFrom(speaker, 0, 1, 2);
            Assert.AreEqual(0f, source.volume);
            Assert.AreEqual(1f, source.pitch);
            EngineHost.StepFrames(70);
            Assert.AreEqual(0.8f, source.volume, 1e-6f);
            Assert.AreEqual(1.5f, source.pitch, 1e-6f);

            EngineHost.ClearLog();
            Tween.SoundFromArgs(new GameObject("mute"), Tween.MakeArgs("volume", 0f));
            StringAssert.Contains(Tween.Messages.SoundFromNoSource, EngineHost.ReadLog());
            Assert.AreEqual(0, Tween.Count());
        }

        [Test]
        public void ScreenFadesNeedTheFadeObjectAndClipsPlayAfterTheirDelay()
        {
            var fades = new Action[] {
                () => Tween.ScreenFadeTo(1, 1),
                () => Tween.ScreenFadeFrom(1, 1),
                () => Tween.ScreenFadeToArgs(Tween.MakeArgs("amount", 1f)),
                () => Tween.ScreenFadeFromArgs(Tween.MakeArgs("amount", 1f)),
            };
            foreach (Action fade in fades)
            {
                EngineHost.ClearLog();
                fade();
                StringAssert.Contains(Tween.Messages.NoScreenFade, EngineHost.ReadLog());
                Assert.AreEqual(0, Tween.Count());
            }
            GameObject fadeObject = Tween.ScreenFadeCreate();
            Tween.ScreenFadeFrom(1, 1);
            Assert.AreEqual(1f, fadeObject.GetComponent<GUITexture>().color.a);  // dark at once
            EngineHost.StepFrames(40);
            Assert.AreEqual(0f, fadeObject.GetComponent<GUITexture>().color.a);

            GameObject speaker = Speaker("clip");
            AudioClip clip = AudioClip.Create("delayed clip", 22050, 1, 22050, false, false);
            Tween.PlayClip(speaker, clip, 0.5f);
            Tween tween = speaker.GetComponent<Tween>();
            EngineHost.StepFrames(10);
            Assert.IsFalse(tween.isRunning);
            Assert.IsNull(tween.audioSource);
            EngineHost.StepFrames(10);
            Assert.IsTrue(tween.isRunning);
            Assert.AreSame(clip, tween.audioSource.clip);
            Assert.AreEqual(clip.length / 1.5f, tween.duration, 1e-5f);
        }
    }
}
