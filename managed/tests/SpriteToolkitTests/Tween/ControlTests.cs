// Pausing, resuming, stopping and counting tweens by object and subtree, kind filter and label.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class ControlTests
    {
        const float kFrame = 1f / 30;

        [TearDown]
        public void Clear() { TweenFixtures.Clear(); }

        static bool Live(Hashtable table) { return Tween.registry.Contains(table); }

        [Test]
        public void KindFiltersMatchAPrefixOfKindAndVariantIgnoringCase()
        {
            GameObject host = new GameObject("filters");
            Hashtable rotateTo = TweenFixtures.Waiting("rotate", "to");
            Hashtable rotateBy = TweenFixtures.Waiting("rotate", "by");
            Hashtable rotateAdd = TweenFixtures.Waiting("rotate", "add");
            Hashtable moveTo = TweenFixtures.Waiting("move", "to");
            foreach (Hashtable table in new[] { rotateTo, rotateBy, rotateAdd, moveTo }) Tween.Attach(host, table);
            Assert.AreEqual(4, Tween.Count());
            Assert.AreEqual(3, Tween.Count("ROTATE"));
            Assert.AreEqual(1, Tween.Count("rotateBy"));
            Assert.AreEqual(0, Tween.Count("movetoo"));       // longer than every kind and variant
            Assert.AreEqual(4, Tween.Count(""));
            Assert.AreEqual(3, Tween.Count(host, "rot"));
            Assert.AreEqual(0, Tween.Count(host, "rotatebyxyz"));

            Tween.Stop("ROTATEBY");
            Assert.IsFalse(Live(rotateBy));
            Assert.IsTrue(Live(rotateTo) && Live(rotateAdd) && Live(moveTo));
            Tween.Stop(host, "rotatebyxyz");
            Assert.AreEqual(3, Tween.Count());
            Tween.Stop("rotate");
            Assert.IsTrue(Live(moveTo));
            Assert.AreEqual(1, Tween.Count());
        }

        [Test]
        public void LabelsCompareExactlyWithLetterCase()
        {
            GameObject a = new GameObject("label a"), b = new GameObject("label b");
            Hashtable intro = TweenFixtures.Waiting("move", "to", Tween.Keys.Label, "intro");
            Hashtable introA = TweenFixtures.Waiting("move", "by", Tween.Keys.Label, "Intro");
            Hashtable introB = TweenFixtures.Waiting("move", "by", Tween.Keys.Label, "Intro");
            Tween.Attach(a, intro);
            Tween.Attach(a, introA);
            Tween.Attach(b, introB);
            Tween.StopByLabel(b, "intro");
            Assert.AreEqual(3, Tween.Count());
            Tween.StopByLabel("Intro");
            Assert.IsTrue(Live(intro));
            Assert.IsFalse(Live(introA) || Live(introB));
            Tween.StopByLabel(a, "intro");
            Assert.AreEqual(0, Tween.Count());
        }

        [Test]
        public void ObjectFormsReachTheSubtreeOnlyWithChildren()
        {
            GameObject root = new GameObject("root"), child = new GameObject("child"),
                       grandchild = new GameObject("grandchild");
            child.transform.parent = root.transform;
            grandchild.transform.parent = child.transform;
            var tweens = new Dictionary<GameObject, Tween>();
            foreach (GameObject o in new[] { root, child, grandchild })
                tweens[o] = TweenFixtures.Start(o, TweenFixtures.Waiting("move", "to"));
            Tween rootScale = TweenFixtures.Start(root, TweenFixtures.Waiting("scale", "to"));

            Tween.Pause(root);
            Assert.IsTrue(tweens[root].isPaused && rootScale.isPaused);
            Assert.IsFalse(tweens[root].enabled);
            Assert.IsFalse(tweens[child].isPaused);
            Tween.Pause(root, "move", true);
            Assert.IsTrue(tweens[child].isPaused && tweens[grandchild].isPaused);
            Tween.Resume(root, "scale");
            Assert.IsTrue(rootScale.enabled && !rootScale.isPaused);
            Assert.IsFalse(tweens[root].enabled);
            Tween.Resume(root, true);
            foreach (Tween t in tweens.Values) Assert.IsTrue(t.enabled && !t.isPaused);
            Tween.Pause(root, false);
            Tween.Resume(root, "move", false);
            Assert.IsTrue(tweens[root].enabled);
            Tween.Pause();
            foreach (Tween t in tweens.Values) Assert.IsTrue(t.isPaused);
            Tween.Resume("mov");
            foreach (Tween t in tweens.Values) Assert.IsTrue(t.enabled);
            Assert.IsFalse(rootScale.enabled);
            Tween.Resume();
            Assert.IsTrue(rootScale.enabled);
            Tween.Pause("scale");
            Assert.IsTrue(rootScale.isPaused);
            Tween.Resume(root);

            Assert.AreEqual(2, Tween.Count(root));
            Assert.AreEqual(1, Tween.Count(root, "scaleto"));
            Tween.Stop(root, "move");
            Assert.AreEqual(3, Tween.Count());
            Tween.Stop(child, true);
            Assert.AreEqual(1, Tween.Count());
            Tween.Stop(root, "scale", true);
            Assert.AreEqual(0, Tween.Count());
            Tween.Stop(root, false);  // nothing left: nothing happens
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, Tween.Count(root) + Tween.Count(child) + Tween.Count(grandchild));
            Assert.AreEqual(0, Tween.Count(new GameObject("no tweens")));
        }

        [Test]
        public void StopRetiresAllAndEmptiesTheRegistryAndCountCountsTablesAndComponents()
        {
            GameObject first = new GameObject("count first"), second = new GameObject("count second");
            Tween.Attach(first, TweenFixtures.Waiting("move", "to"));
            Tween.Attach(first, TweenFixtures.Waiting("rotate", "to"));
            Tween.Attach(second, TweenFixtures.Waiting("move", "to"));
            Assert.AreEqual(3, Tween.Count());
            Assert.AreEqual(2, Tween.Count(first));
            Assert.AreEqual(2, Tween.Count("move"));
            Tween.Stop();
            Assert.AreEqual(0, Tween.Count());
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, Tween.Count(first) + Tween.Count(second));
        }

        [Test]
        public void APauseDuringTheDelayKeepsTheRestOfTheWaitForEveryPass()
        {
            TweenRecorder recorder;
            GameObject host = TweenFixtures.Host("paused delay", out recorder);
            TweenFixtures.Start(host, TweenFixtures.ValueFloat(0, 1, Tween.Keys.Delay, 2, Tween.Keys.Duration, 0.5f,
                                                               Tween.Keys.Repeat, Tween.RepeatMode.Restart));
            EngineHost.StepFrames(15);  // 0.5 s into the delay
            Tween.Pause(host);
            Tween.Pause();              // a second pause must not count the wait again
            EngineHost.StepFrames(30);
            Assert.AreEqual(0, recorder.entries.Count);
            Tween.Resume(host);
            float resumed = Time.time;
            TweenFixtures.StepUntil(recorder, TweenRecorder.Began, 1, 120);
            Assert.AreEqual(1.5f, recorder.Of(TweenRecorder.Began)[0].time - resumed, 1.5f * kFrame);
            TweenFixtures.StepUntil(recorder, TweenRecorder.Began, 2, 200);
            List<TweenRecorder.Entry> begins = recorder.Of(TweenRecorder.Began);
            // the next pass waits the whole configured delay again
            Assert.AreEqual(2.0f, begins[1].time - recorder.Of(TweenRecorder.Finished)[0].time, 1.5f * kFrame);
        }

        [Test]
        public void APauseWhileRunningFreezesAndTheResumeGoesOnFromThere()
        {
            TweenRecorder recorder;
            GameObject host = TweenFixtures.Host("paused run", out recorder);
            Tween tween = TweenFixtures.Start(host, TweenFixtures.ValueFloat(0, 1, Tween.Keys.Duration, 2,
                                                                             Tween.Keys.Delay, 0.2f));
            TweenFixtures.StepUntil(recorder, TweenRecorder.Stepped, 10, 60);
            Tween.Pause(host);
            float progress = tween.progress;
            int steps = recorder.Of(TweenRecorder.Stepped).Count;
            EngineHost.StepFrames(20);
            Assert.AreEqual(progress, tween.progress);
            Assert.AreEqual(steps, recorder.Of(TweenRecorder.Stepped).Count);
            Tween.Resume(host);
            EngineHost.StepFrames(1);
            Assert.AreEqual(steps + 1, recorder.Of(TweenRecorder.Stepped).Count);
            Assert.AreEqual(progress, (float)recorder.StepValues()[steps], 1e-6f);  // Linear: value = progress
            Assert.AreEqual(progress + kFrame / 2, tween.progress, 1e-4f);  // 2 s pass
            Assert.AreEqual(1, recorder.Of(TweenRecorder.Began).Count);  // the delay was over: no second begin
        }


        // Generated hosts (some in a subtree) with several tweens each, stopped by kind, label,
        // object and subtree: what is left in the registry, in its order, is the registry without
        // exactly the tables whose tweens each stop matches, as retiring them one by one leaves it.
        [Test]
        public void StopsOverManyTweensPerHostLeaveTheRegistryAsOneByOneRetiring()
        {
            System.Random random = new System.Random(20261219);
            string[] kinds = { "move", "rotate", "scale" }, variants = { "to", "by" }, labels = { "a", "b", null };
            List<GameObject> hosts = new List<GameObject>();
            for (int h = 0; h < 12; ++h)
            {
                GameObject host = new GameObject("host " + h);
                if (h % 4 != 0) host.transform.parent = hosts[h - h % 4].transform;
                hosts.Add(host);
            }
            for (int i = 0; i < 120; ++i)
            {
                string label = labels[random.Next(labels.Length)];
                Hashtable table = label == null
                    ? TweenFixtures.Waiting(kinds[random.Next(3)], variants[random.Next(2)])
                    : TweenFixtures.Waiting(kinds[random.Next(3)], variants[random.Next(2)], Tween.Keys.Label, label);
                Tween.Attach(hosts[random.Next(hosts.Count)], table);
            }
            var below = new HashSet<GameObject>(hosts.GetRange(4, 4));
            var stops = new List<KeyValuePair<System.Action, System.Predicate<Hashtable>>>
            {
                Case(() => Tween.Stop("rotateto"),
                     t => (string)t[Tween.Keys.Kind] == "rotate" && (string)t[Tween.Keys.Variant] == "to"),
                Case(() => Tween.StopByLabel("a"), t => (string)t[Tween.Keys.Label] == "a"),
                Case(() => Tween.Stop(hosts[5]), t => t[Tween.Keys.Host] as GameObject == hosts[5]),
                Case(() => Tween.Stop(hosts[4], "scale", true),
                     t => below.Contains(t[Tween.Keys.Host] as GameObject) && (string)t[Tween.Keys.Kind] == "scale"),
                Case(() => Tween.StopByLabel(hosts[0], "b", true),
                     t => hosts.IndexOf(t[Tween.Keys.Host] as GameObject) < 4 && (string)t[Tween.Keys.Label] == "b"),
                Case(() => Tween.Stop("move"), t => (string)t[Tween.Keys.Kind] == "move"),
            };
            foreach (var stop in stops)
            {
                List<Hashtable> expected = Tween.registry.FindAll(t => !stop.Value(t));
                Assert.Less(expected.Count, Tween.registry.Count);
                stop.Key();
                CollectionAssert.AreEqual(expected, Tween.registry);
                EngineHost.StepFrames(1);
                foreach (GameObject host in hosts)
                    Assert.AreEqual(expected.FindAll(t => t[Tween.Keys.Host] as GameObject == host).Count,
                                    Tween.Count(host), host.name);
            }
            Tween.Stop();
            Assert.AreEqual(0, Tween.Count());
            EngineHost.StepFrames(1);
            foreach (GameObject host in hosts) Assert.AreEqual(0, Tween.Count(host));
        }

        static KeyValuePair<System.Action, System.Predicate<Hashtable>> Case(System.Action stop,
                                                                              System.Predicate<Hashtable> retired)
        {
            return new KeyValuePair<System.Action, System.Predicate<Hashtable>>(stop, retired);
        }
    }
}
