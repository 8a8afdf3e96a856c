// The UI manager's dispatch through the engine's real input path: finger events through the touch
// tracker (and its mouse emulation), the mouse wheel and mouse moves through the input manager,
// rays through the physics kit onto trigger boxes. Recording controls assert the exact records
// each one got, frame by frame.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class PointerDispatchTests
    {
        // On the default screen (320 x 480 points), the camera at the origin sees A at points
        // 16..112 x 192..288 (centre 64, 240), B beside it at 112..208 (centre 160, 240), the world
        // box W at 112..208 x 48..144 (centre 160, 96); below them, around (160, 384), is nothing.
        Camera uiCamera;
        RecordingControl a, b;
        GameObject world;

        [TestFixtureSetUp]
        public void MakeScene()
        {
            uiCamera = UIScene.MakeCamera("dispatch camera", 0, 0);
            a = UIScene.Control("A", -2, 0);
            b = UIScene.Control("B", 0, 0);
            world = UIScene.World("W", 0, 3, 0);
            EngineHost.StepFrames(1);
        }

        [TestFixtureTearDown]
        public void DropScene()
        {
            UIScene.Destroy(uiCamera, a, b, world);
        }

        static readonly object[][] kScenarios = {
            // name, mode, scenario, frames, records of A, records of B
            new object[] { "8 px on either axis is still a tap", PointerInputMode.TouchOnly,
                           "0 0 began 64 240; 2 0 moved 68 236; 4 0 ended 68 236", 6,
                           "0:Press 1:Idle 2:Drag 3:Idle 4:Tap", "" },
            new object[] { "9 px on x is a release", PointerInputMode.TouchOnly,
                           "0 0 began 64 240; 2 0 moved 68.5 240; 4 0 ended 68.5 240", 6,
                           "0:Press 1:Idle 2:Drag 3:Idle 4:Release", "" },
            new object[] {
                "sliding from A onto B beyond the threshold", PointerInputMode.TouchOnly,
                "0 0 began 60 240; 1 0 moved 97 242; 2 0 moved 131 239; 4 0 moved 161 241; 5 0 ended 161 241", 7,
                "0:Press 1-2:Drag 3:Idle 4:Drag 5:ReleaseOutside", "5:Release"
            },
            new object[] { "sliding from A onto B within the threshold", PointerInputMode.TouchOnly,
                           "0 0 began 110 240; 2 0 moved 113 241; 3 0 ended 114 241", 5, "0:Press 1:Idle 2:Drag 3:Tap",
                           "" },
            // held over nothing, the pointer is delivered nowhere; its control still hears the end
            new object[] { "a touch that slides off keeps its control until it ends", PointerInputMode.TouchOnly,
                           "0 0 began 64 240; 1 0 moved 64 320; 2 0 moved 64 390; 4 0 ended 64 390", 6,
                           "0:Press 1-2:Drag 4:ReleaseOutside", "" },
            new object[] { "hovering A, then pressing B: no Leave for A", PointerInputMode.MouseOnly,
                           "0 mouse 64 240; 1 mouse 66 241; 3 0 began 160 240; 5 0 ended 160 240", 7,
                           "0-1:Hover 2:Idle", "3:Press 4:Idle 5:Tap 6:Idle" },
            new object[] { "a mouse moving off a control: hovers, then Leave", PointerInputMode.MouseOnly,
                           "0 mouse 60 240; 1 mouse 66 244; 2 mouse 70 250; 3 mouse 70 384; 4 mouse 72 390", 6,
                           "0-2:Hover 3:Leave", "" },
            // a checked-in recording, as a finger moves (the player plays it with --touch-script too)
            new object[] {
                "a recorded slide from A onto B, a second finger tapping on nothing", PointerInputMode.TouchOnly,
                "@slide-a-onto-b.touch", 17,
                "0:Press 1:Drag 2:Idle 3-4:Drag 5-6:Idle 7:Drag 8:Idle 9:Drag 10-11:Idle 12:Drag 13-14:Idle 15:ReleaseOutside",
                "15:Release"
            },
            new object[] { "a mouse press released over another control", PointerInputMode.MouseOnly,
                           "0 mouse 160 384; 1 0 began 64 240; 2 0 moved 100 240; 3 0 moved 160 240; 4 0 ended 160 240",
                           6, "1:Press 2-3:Drag 4:ReleaseOutside", "4:Release 5:Idle" },
        };

        UIManager manager;
        int firstFrame;

        void Start(PointerInputMode mode)
        {
            EngineHost.MoveMouse(new Vector2(320, 192));  // over nothing
            manager = UIScene.Manager(mode, uiCamera);
            manager.warnOnNonUIHits = false;
            EngineHost.StepFrames(2);
            a.Clear();
            b.Clear();
        }

        [TearDown]
        public void DropManager()
        {
            heard.Clear();
            if (manager != null) UIScene.Destroy(manager);
            manager = null;
        }

        [Test]
        public void ScriptedScenariosGiveEachControlItsRecords()
        {
            List<string> failures = new List<string>();
            foreach (object[] row in kScenarios)
            {
                Start((PointerInputMode)row[1]);
                string scenario = (string)row[2];
                if (scenario.StartsWith("@"))
                    scenario = System.IO.File.ReadAllText(System.IO.Path.Combine(
                        System.Environment.GetEnvironmentVariable("KORVA_UI_TOUCH_SCRIPTS"), scenario.Substring(1)));
                firstFrame = UIScene.Play(scenario, (int)row[3]);
                string gotA = a.Runs(firstFrame), gotB = b.Runs(firstFrame);
                if (gotA != (string)row[4] || gotB != (string)row[5])
                    failures.Add(row[0] + ": A got \"" + gotA + "\", B got \"" + gotB + "\"");
                DropManager();
            }
            Assert.IsEmpty(failures, string.Join("\n", failures.ToArray()));
        }

        // What a listener heard: "frame:slot:kind" per record.
        readonly List<string> heard = new List<string>();

        void Hear(POINTER_INFO ptr)
        {
            heard.Add(EngineHost.frameCount + ":" + ptr.index + ":" + ptr.eventKind);
        }

        [Test]
        public void TheWheelScrollsByTheRealTimeSinceThePreviousPoll()
        {
            Start(PointerInputMode.MouseOnly);
            List<float> scrolls = new List<float>();
            manager.AddPointerListener(delegate(POINTER_INFO ptr) { scrolls.Add(ptr.delta.z); });
            firstFrame = UIScene.Play("0 wheel 3", 1);
            // The default axis reads the wheel at a sensitivity of 0.1.
            Assert.AreEqual(0.1f * 3 / 30, scrolls[0], 1e-5f);
            // A query between two polls, after the clock moved on, does not split the interval.
            EngineHost.Interrupt(0.5f);
            manager.PointerHitControl(0);
            UIScene.Play("0 wheel 1", 1);
            Assert.AreEqual(0.1f * (0.5f + 1f / 30), scrolls[1], 1e-4f);
        }

        [Test]
        public void SixFingersOnFiveSlotsEachKeepASlotOfTheirOwn()
        {
            Start(PointerInputMode.TouchOnly);
            Assert.AreEqual(5, manager.PointerCount);
            manager.AddPointerListener(Hear);
            // Seven fingers: the tracker numbers them 0-6; the two beyond the slots are left out
            // until the first five lift, then ids 5 and 6 share no slot.
            firstFrame = UIScene.Play("0 0 began 30 200; 0 1 began 40 200; 0 2 began 50 200; 0 3 began 60 200; " +
                                      "0 4 began 70 200; 0 5 began 80 200; 0 6 began 90 200; " +
                                      "2 0 ended 30 200; 2 1 ended 40 200; 2 2 ended 50 200; 2 3 ended 60 200; " +
                                      "2 4 ended 70 200; 4 5 ended 80 200; 4 6 ended 90 200", 5);
            Assert.AreEqual("0:0:Press 0:1:Press 0:2:Press 0:3:Press 0:4:Press", Frame(0));
            Assert.AreEqual("3:4:Idle 3:0:Idle", Frame(3));
            Assert.AreEqual("4:4:Tap 4:0:Tap", Frame(4));
        }

        // A behaviour that updates before the manager asks about the fingers that end: the one that
        // slid from nothing onto A and ends there hit a control (in the frame before, it held
        // nothing), the one that ended over nothing did not, nor one never down. The question runs
        // the frame's dispatch, once: A hears a single release.
        [Test]
        public void TouchHitControlAnswersForEachFingerBeforeTheManagersOwnUpdate()
        {
            TouchHitAsker asker = new GameObject("asker").AddComponent<TouchHitAsker>();
            Start(PointerInputMode.TouchOnly);
            asker.manager = manager;
            asker.fingers = new[] { 0, 1, 9 };
            firstFrame = UIScene.Play("0 0 began 160 384; 0 1 began 160 400; 1 0 moved 64 300; 2 0 moved 64 240; " +
                                      "3 0 ended 64 240; 3 1 ended 160 400", 5);
            Assert.AreEqual(new[] { "0:True", "1:False", "9:False" }, asker.answers.ToArray());
            Assert.AreEqual(1, a.received.FindAll(p => p.eventKind == PointerEventKind.Release).Count, "one dispatch");
            UIScene.Destroy(asker);
        }

        // The records heard in the scenario's frame, as "frame:slot:kind".
        string Frame(int frame)
        {
            List<string> found = new List<string>();
            string prefix = (firstFrame + frame) + ":";
            foreach (string entry in heard)
                if (entry.StartsWith(prefix)) found.Add(frame + entry.Substring(prefix.Length - 1));
            return string.Join(" ", found.ToArray());
        }
    }
}
