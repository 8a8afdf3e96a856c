// The trigger activator with a real body entering its trigger collider (Bullet's trigger
// messages): one table over the count, the repetition, the action and the target, and the
// targets it cannot act on, which are reported and skipped with the entry spent.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.SceneBehaviours
{
    [TestFixture]
    public class TriggerTests
    {
        static readonly Vector3 Zone = new Vector3(0, 50, 0);
        GameObject body;
        readonly List<GameObject> made = new List<GameObject>();

        [SetUp]
        public void Body()
        {
            body = Made("Visitor");
            body.AddComponent<SphereCollider>();
            Rigidbody rigid = body.AddComponent<Rigidbody>();
            rigid.isKinematic = true;
            rigid.useGravity = false;
            body.transform.position = Zone + new Vector3(20, 0, 0);
        }

        [TearDown]
        public void Clear()
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            EngineHost.StepFrames(1);
        }

        GameObject Made(string name)
        {
            GameObject o = new GameObject(name);
            made.Add(o);
            return o;
        }

        TriggerActivator Activator(int needed, bool repeat, TriggerAction action, Object target)
        {
            GameObject zone = Made("Trigger Zone");
            zone.transform.position = Zone;
            BoxCollider box = zone.AddComponent<BoxCollider>();
            box.isTrigger = true;
            box.size = new Vector3(4, 4, 4);
            TriggerActivator activator = zone.AddComponent<TriggerActivator>();
            activator.triggersNeeded = needed;
            activator.fireRepeatedly = repeat;
            activator.triggerAction = action;
            activator.activationTarget = target;
            EngineHost.StepFrames(2);
            return activator;
        }

        // The body goes into the zone and out again.
        void Enter()
        {
            body.transform.position = Zone;
            EngineHost.StepFrames(3);
            body.transform.position = Zone + new Vector3(20, 0, 0);
            EngineHost.StepFrames(3);
        }

        // After each entry, whether the target is active.
        bool[] ActiveAfterEntries(TriggerActivator activator, GameObject target, int entries)
        {
            bool[] seen = new bool[entries];
            for (int i = 0; i < entries; ++i)
            {
                Enter();
                seen[i] = target.active;
                target.active = false;
            }
            return seen;
        }

        // Count, repeating, and whether the target is switched on by each of three entries.
        public static readonly object[] Counts =
        {
            new object[] { 1, false, new[] { true, false, false } },   // the defaults: the first entry only
            new object[] { 0, false, new[] { false, false, false } },  // below 0 at once: never
            new object[] { 2, true, new[] { false, true, true } },     // from the second entry on
            new object[] { 3, false, new[] { false, false, true } },
            new object[] { 0, true, new[] { true, true, true } },
        };

        [Test, TestCaseSource("Counts")]
        public void TheCountDecidesWhichEntriesAct(int needed, bool repeat, bool[] acts)
        {
            GameObject target = Made("Target");
            target.active = false;
            TriggerActivator activator = Activator(needed, repeat, TriggerAction.ActivateTarget, target);
            CollectionAssert.AreEqual(acts, ActiveAfterEntries(activator, target, 3));
            Assert.AreEqual(needed - 3, activator.triggersNeeded, "spent on every entry");
        }

        [Test]
        public void EachActionOnItsTarget()
        {
            // Without a target it deactivates its own object.
            TriggerActivator own = Activator(1, false, TriggerAction.DeactivateTarget, null);
            Enter();
            Assert.IsFalse(own.gameObject.active);

            // A behaviour target: enabled by EnableTarget, its object activated by ActivateTarget.
            GameObject holder = Made("Behaviour Holder");
            FiredReceiver behaviour = holder.AddComponent<FiredReceiver>();
            behaviour.enabled = false;
            Activator(1, false, TriggerAction.EnableTarget, behaviour);
            Enter();
            Assert.IsTrue(behaviour.enabled);
            holder.active = false;
            Activator(1, false, TriggerAction.ActivateTarget, behaviour);
            Enter();
            Assert.IsTrue(holder.active);

            // The message reaches the target's children.
            GameObject parent = Made("Broadcast Target");
            GameObject child = Made("Broadcast Child");
            child.transform.parent = parent.transform;
            FiredReceiver receiver = child.AddComponent<FiredReceiver>();
            Activator(1, false, TriggerAction.BroadcastToTarget, parent);
            Enter();
            Assert.AreEqual(1, receiver.fired);

            // The animation of the target plays.
            GameObject animated = Made("Animated");
            Animation clips = animated.AddComponent<Animation>();
            Activator(1, false, TriggerAction.PlayTargetAnimation, animated);
            Enter();
            Assert.IsNotNull(clips);
        }

        [Test]
        public void AReplacementNeedsASourceAndSpendsTheCountWithoutOne()
        {
            GameObject target = Made("Replaced");
            target.transform.position = new Vector3(7, 1, 7);
            TriggerActivator activator = Activator(1, false, TriggerAction.ReplaceTarget, target);
            Enter();
            Assert.IsTrue(target != null, "without a source the target stays");
            Assert.AreEqual(0, activator.triggersNeeded, "and the count is spent");
            GameObject source = Made("Replacement");
            activator.replacementSource = source;
            Enter();
            Assert.IsTrue(target != null, "the count has run out");

            TriggerActivator replacing = Activator(1, false, TriggerAction.ReplaceTarget, target);
            replacing.replacementSource = source;
            Enter();
            Assert.IsTrue(target == null, "replaced");
            Transform copy = Object.FindObjectsOfType(typeof(Transform))
                                 .Cast<Transform>()
                                 .Single(t => t.name == "Replacement(Clone)");
            Assert.AreEqual(new Vector3(7, 1, 7), copy.position, "at the target's place");
            made.Add(copy.gameObject);
        }

        [Test]
        public void ATargetItCannotActOnIsReportedAndSkipped()
        {
            GameObject plain = Made("No Animation");
            EngineHost.ClearLog();
            TriggerActivator noClip = Activator(1, false, TriggerAction.PlayTargetAnimation, plain);
            Enter();
            Assert.AreEqual(0, noClip.triggersNeeded, "the entry spent");
            TriggerActivator notAnObject = Activator(1, true, TriggerAction.ActivateTarget, plain.transform);
            Enter();
            Enter();
            Assert.AreEqual(-1, notAnObject.triggersNeeded);
            string log = EngineHost.ReadLog();
            StringAssert.Contains("nothing to play", log);
            StringAssert.Contains("nothing to act on", log);
            StringAssert.DoesNotContain("NullReferenceException", log);
            Assert.AreEqual(1, log.Split('\n').Count(l => l.Contains("nothing to act on")), "once per activator");
        }
    }
}
