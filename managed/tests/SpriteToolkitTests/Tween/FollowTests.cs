// The follow functions (one critically damped step from rest per call, checked against numpy's
// float32 evaluation of the engine's SmoothDamp) and the approach functions, on frames of a set
// length.
using System;
using System.Collections;
using System.Globalization;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class FollowTests
    {
        int savedFrameRate;

        [SetUp]
        public void Frames60()
        {
            savedFrameRate = Application.targetFrameRate;
            FrameRate(60);
        }

        [TearDown]
        public void Clear()
        {
            FrameRate(savedFrameRate);
            TweenFixtures.Clear();
        }

        static void FrameRate(int rate)
        {
            Application.targetFrameRate = rate;
            EngineHost.StepFrames(2);
        }

        // The engine's SmoothDamp from rest in float32, as KorvaEngine/Mathf.cs computes it.
        const string kSmoothDampOracle = @"
import sys
import numpy as np
f = np.float32
for line in sys.stdin:
    current, target, smooth, dt = [f(float(x)) for x in line.split()]
    smooth = max(f(9.99999975e-05), smooth)
    omega = f(2) / smooth
    x = omega * dt
    k = f(1) / (f(1) + x + f(0.479999989) * x * x + f(0.234999999) * x * x * x)
    change = current - target
    goal = target
    target = current - change
    temp = (f(0) + omega * change) * dt
    out = target + (change + temp) * k
    if (goal - current > 0) == (out > goal):
        out = goal
    print(np.float32(out).view(np.uint32))
";

        static float Oracle(float current, float target, float smooth, float dt)
        {
            string line =
                string.Format(CultureInfo.InvariantCulture, "{0:R} {1:R} {2:R} {3:R}\n", current, target, smooth, dt);
            uint bits = uint.Parse(PythonOracle.Run(kSmoothDampOracle, line)[0]);
            return BitConverter.ToSingle(BitConverter.GetBytes(bits), 0);
        }

        [Test]
        public void OneCallIsTheFirstDampedStepFromRest()
        {
            float dt = Time.deltaTime;
            Assert.AreEqual(1f / 60, dt, 1e-6f);
            GameObject o = new GameObject("follower");
            Tween.FollowPosition(o, new Vector3(10, 0, 0), 1);  // T = 1 x 0.05
            float expected = Oracle(0, 10, 0.05f, dt);
            Assert.AreEqual(expected, o.transform.position.x);
            Assert.AreEqual(0.145f, o.transform.position.x / 10, 0.005f);
            for (int i = 0; i < 200; ++i) Tween.FollowPosition(o, Tween.MakeArgs("x", 10f));
            Assert.LessOrEqual(o.transform.position.x, 10f);  // never past the target
            Assert.AreEqual(10f, o.transform.position.x, 1e-3f);

            // upper-case keys are not read (only their numbers become floats)
            GameObject still = new GameObject("upper case");
            Hashtable upper = Tween.MakeArgs("Position", new Vector3(5, 5, 5), "Duration", 1);
            Tween.FollowPosition(still, upper);
            Assert.AreEqual(Vector3.zero, still.transform.position);
            Assert.AreEqual(typeof(float), upper["Duration"].GetType());
        }

        [Test]
        public void RotationFollowsTheShorterWayAndTowardZeroWithoutATarget()
        {
            GameObject o = new GameObject("turner");
            o.transform.eulerAngles = new Vector3(0, 10, 0);
            float y = 10;
            float smallest = 10;
            for (int i = 0; i < 300; ++i)
            {
                Tween.FollowRotation(o, new Vector3(0, 350, 0), 1);
                float now = o.transform.eulerAngles.y;
                float step = Mathf.DeltaAngle(y, now);
                Assert.LessOrEqual(step, 1e-3f, "never forwards");
                smallest = Mathf.Min(smallest, Mathf.DeltaAngle(350, now));
                y = now;
            }
            Assert.AreEqual(0f, Mathf.DeltaAngle(350, y), 1e-2f);  // 20 degrees back through 0

            GameObject home = new GameObject("home");
            home.transform.eulerAngles = new Vector3(0, 40, 0);
            Tween.FollowRotation(home, Tween.MakeArgs("duration", 1f));
            Assert.Less(home.transform.eulerAngles.y, 40f);
            Assert.Greater(home.transform.eulerAngles.y, 30f);
        }

        [Test]
        public void RotationValueFormTurnsAsItsTableDoes()
        {
            // generated starts, goals and durations, on a plain object and on one with a rigidbody
            System.Random random = new System.Random(5);
            foreach (bool physics in new[] { false, true })
            {
                GameObject byValue = new GameObject("by value"), byTable = new GameObject("by table");
                if (physics)
                {
                    byValue.AddComponent<Rigidbody>().isKinematic = true;
                    byTable.AddComponent<Rigidbody>().isKinematic = true;
                }
                for (int i = 0; i < 200; ++i)
                {
                    Vector3 start = new Vector3(random.Next(360), random.Next(360), random.Next(360));
                    Vector3 goal = new Vector3(random.Next(-400, 400), random.Next(-400, 400), random.Next(360));
                    float duration = (float)random.NextDouble() * 3;
                    byValue.transform.eulerAngles = start;
                    byTable.transform.eulerAngles = start;
                    Tween.FollowRotation(byValue, goal, duration);
                    Tween.FollowRotation(byTable,
                                         Tween.MakeArgs(Tween.Keys.Rotation, goal, Tween.Keys.Duration, duration));
                    Assert.AreEqual(byTable.transform.eulerAngles, byValue.transform.eulerAngles, "case " + i);
                    Assert.IsTrue(byTable.transform.rotation == byValue.transform.rotation, "case " + i);
                }
            }
        }

        static GameObject Lamp(string name, Transform parent)
        {
            GameObject o = new GameObject(name);
            o.AddComponent<Light>().color = new Color(1, 1, 1, 1);
            if (parent != null) o.transform.parent = parent;
            return o;
        }

        [Test]
        public void ColoursFollowDownTheHierarchyAndAlphaGoesThroughItsChannel()
        {
            GameObject root = Lamp("root", null);
            GameObject child = Lamp("child", root.transform);
            GameObject grandchild = Lamp("grandchild", child.transform);
            Tween.FollowColor(root, new Color(0, 0, 0, 1), 1);
            float expected = Oracle(1, 0, 0.05f, Time.deltaTime);
            foreach (GameObject o in new[] { root, child, grandchild })
                Assert.AreEqual(expected, o.light.color.r, o.name);
            float rootGreen = root.light.color.g, childGreen = child.light.color.g;
            Tween.FollowColor(root, Tween.MakeArgs("channelg", 0f, "withchildren", false));
            Assert.Less(root.light.color.g, rootGreen);
            Assert.AreEqual(childGreen, child.light.color.g);

            Hashtable alpha = Tween.MakeArgs("alpha", 0f, "withchildren", false);
            Tween.FollowAlpha(root, alpha);
            Assert.Less(root.light.color.a, 1f);
            Assert.AreEqual(0f, alpha[Tween.Keys.ChannelA]);
        }

        [Test]
        public void AudioNeedsASourceAndLooksNeedATarget()
        {
            GameObject mute = new GameObject("mute");
            EngineHost.ClearLog();
            Tween.FollowAudio(mute, 0, 1, 1);
            StringAssert.Contains(Tween.Messages.FollowNoAudioSource, EngineHost.ReadLog());

            GameObject speaker = new GameObject("speaker");
            AudioSource source = speaker.AddComponent<AudioSource>();
            source.volume = 1;
            Tween.FollowAudio(speaker, 0, 1, 1);
            Assert.AreEqual(Oracle(1, 0, 0.05f, Time.deltaTime), source.volume);

            GameObject blind = new GameObject("blind");
            blind.transform.eulerAngles = new Vector3(0, 20, 0);
            EngineHost.ClearLog();
            Tween.FollowLook(blind, Tween.MakeArgs("duration", 1f));
            StringAssert.Contains(Tween.Messages.FollowNoLookAt, EngineHost.ReadLog());
            Assert.AreEqual(20f, blind.transform.eulerAngles.y, 1e-4f);
        }

        [Test]
        public void LookSmoothingTimeComesFromLookDurationThenDurationAndTheAxisIsKept()
        {
            // facing (10, 0, 0) from the origin is a turn to y = 90
            var cases = new[] {
                new { keys = new object[] { "lookduration", 2f, "duration", 1f }, time = 2 * 0.05f },
                new { keys = new object[] { "duration", 1f }, time = 1 * 0.15f * 0.05f },
                new { keys = new object[0], time = 0.05f },
            };
            foreach (var c in cases)
            {
                GameObject o = new GameObject("looker");
                Hashtable table = Tween.MakeArgs(c.keys);
                table["lookat"] = new Vector3(10, 0, 0);
                Tween.FollowLook(o, table);
                Assert.AreEqual(Oracle(0, 90, c.time, Time.deltaTime), o.transform.eulerAngles.y, 1e-3f,
                                "T = " + c.time);
            }
            GameObject tilted = new GameObject("tilted");
            tilted.transform.eulerAngles = new Vector3(20, 0, 0);
            Tween.FollowLook(tilted, Tween.MakeArgs("lookat", new Vector3(10, 10, 0), "axis", "y"));
            Assert.AreEqual(20f, tilted.transform.eulerAngles.x, 1e-3f);
            Assert.Greater(tilted.transform.eulerAngles.y, 1f);
        }

        [Test]
        public void FacePathTurnsBeforeMovingAndARigidbodyTakesTheStep()
        {
            GameObject o = new GameObject("facing follower");
            Hashtable table = Tween.MakeArgs("position", new Vector3(0, 0, -10), "facepath", true);
            Tween.FollowPosition(o, table);
            Assert.IsTrue(table.Contains(Tween.Keys.LookAt));
            Assert.Greater(Mathf.Abs(Mathf.DeltaAngle(0, o.transform.eulerAngles.y)), 1f);  // turned toward -z
            Assert.Less(o.transform.position.z, 0f);

            // with a rigidbody the transform stays and the body makes the move on its fixed step
            Rigidbody moving = Body("following body"), turning = Body("turning body");
            Tween.FollowPosition(moving.gameObject, new Vector3(10, 0, 0), 1);
            Tween.FollowRotation(turning.gameObject, new Vector3(0, 90, 0), 1);
            Assert.AreEqual(Vector3.zero, moving.transform.position);
            Assert.AreEqual(0f, turning.transform.eulerAngles.y, 1e-4f);
            EngineHost.StepFrames(2);
            Assert.Greater(moving.transform.position.x, 1f);
            Assert.Greater(turning.transform.eulerAngles.y, 5f);
        }

        static Rigidbody Body(string name)
        {
            Rigidbody body = new GameObject(name).AddComponent<Rigidbody>();
            body.isKinematic = true;
            body.useGravity = false;
            return body;
        }

        [Test]
        public void ApproachesMoveBySpeedTimesTheFrame()
        {
            // (frames are at most a third of a second long, so 0.5 s frames cannot be made here)
            foreach (int rate in new[] { 4, 10 })
            {
                FrameRate(rate);
                float dt = Time.deltaTime;
                Assert.AreEqual(1f / rate, dt, 1e-6f);
                Assert.AreEqual(0 + (10 - 0) * 2 * dt, Tween.ApproachFloat(0, 10, 2), "frame " + dt);
                if (rate == 10) Assert.AreEqual(2f, Tween.ApproachFloat(0, 10, 2), 1e-6f);
                if (rate == 4) Assert.AreEqual(5f, Tween.ApproachFloat(0, 10, 2), 1e-6f);
                Assert.AreEqual(new Vector2(0, 10 * 2 * dt),
                                Tween.ApproachVector2(Vector2.zero, new Vector2(0, 10), 2));
                Assert.AreEqual(new Vector3(10 * 2 * dt, 0, 0),
                                Tween.ApproachVector3(Vector3.zero, new Vector3(10, 0, 0), 2));
                Rect r = Tween.ApproachRect(new Rect(1, 0, 0, 0), new Rect(11, 10, 10, 10), 2);
                Assert.AreEqual(1 + Tween.ApproachFloat(0, 10, 2), r.x, 1e-5f);
                Assert.AreEqual(Tween.ApproachFloat(0, 10, 2), r.width);
            }
        }

        [Test]
        public void RunningMovesWithALookTargetTurnTowardIt()
        {
            GameObject o = new GameObject("moving looker");
            Hashtable table =
                Tween.NormalizeArgs(Tween.MakeArgs("x", 5, "lookat", new Vector3(0, 0, -10), "duration", 1));
            table[Tween.Keys.Kind] = Tween.Kinds.Move;
            table[Tween.Keys.Variant] = Tween.Variants.To;
            Tween.Attach(o, table);
            int entries = table.Count;
            EngineHost.StepFrames(20);
            Assert.Greater(Mathf.Abs(Mathf.DeltaAngle(0, o.transform.eulerAngles.y)), 10f);
            Assert.AreEqual(entries, table.Count);
        }
    }
}
