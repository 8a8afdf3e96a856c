// Input locks, target replacement and cancellation, the search for a pointer targeting an
// object, camera list changes, and the level load that unlocks input (last: it clears the scene).
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class TargetAndLockTests
    {
        // As in the dispatch tests: A around points (64, 240), B around (160, 240), nothing at
        // (160, 384). The second camera sees C where the first sees nothing, at (160, 384).
        Camera first, second;
        RecordingControl a, b, c;
        UIManager manager;

        [TestFixtureSetUp]
        public void MakeScene()
        {
            first = UIScene.MakeCamera("target camera", 0, 0);
            second = UIScene.MakeCamera("target camera 2", 30, 0);
            a = UIScene.Control("A", -2, 0);
            b = UIScene.Control("B", 0, 0);
            c = UIScene.Control("C", 30, -3);
            EngineHost.StepFrames(1);
        }

        [TestFixtureTearDown]
        public void DropScene()
        {
            UIScene.Destroy(first, second, a, b, c);
        }

        [TearDown]
        public void DropManager()
        {
            if (manager != null) UIScene.Destroy(manager);
            manager = null;
        }

        void Start(PointerInputMode mode, params Camera[] cameras)
        {
            EngineHost.MoveMouse(new Vector2(320, 192));
            manager = UIScene.Manager(mode, cameras);
            manager.warnOnNonUIHits = false;
            EngineHost.StepFrames(2);
            a.Clear();
            b.Clear();
            c.Clear();
        }

        static readonly object[][] kLocked = {
            // name, mode, scenario, lock from frame, unlock at frame, records of A, records of B
            new object[] { "a locked press takes no target and delivers nothing", PointerInputMode.TouchOnly,
                           "0 0 began 64 240; 2 0 ended 64 240", 0, 3, "", "" },
            new object[] { "held pointers deliver nothing; the release still reaches the control",
                           PointerInputMode.TouchOnly, "0 0 began 64 240; 2 0 moved 70 240; 4 0 ended 70 240", 1, 5,
                           "0:Press 4:Release", "" },
            new object[] { "a tap ending over another control still counts for the pressed one",
                           PointerInputMode.TouchOnly, "0 0 began 110 240; 2 0 moved 113 240; 3 0 ended 113 240", 1, 4,
                           "0:Press 3:Tap", "" },
            new object[] { "an up pointer takes no new target and sends no Leave over a hit",
                           PointerInputMode.MouseOnly, "0 mouse 64 240; 2 mouse 160 240; 3 mouse 161 240", 1, 5,
                           "0:Hover", "" },
            new object[] { "an up pointer whose ray misses still sends Leave", PointerInputMode.MouseOnly,
                           "0 mouse 64 240; 2 mouse 64 384", 1, 4, "0:Hover 2:Leave", "" },
            new object[] { "a release onto another control gives only the pressed one its end",
                           PointerInputMode.TouchOnly,
                           "0 0 began 64 240; 1 0 moved 120 240; 2 0 moved 160 240; 3 0 ended 160 240", 1, 5,
                           "0:Press 3:ReleaseOutside", "" },
        };

        [Test]
        public void LockedInputFollowsItsRules()
        {
            List<string> failures = new List<string>();
            foreach (object[] row in kLocked)
            {
                Start((PointerInputMode)row[1], first);
                int lockFrom = (int)row[3], unlockAt = (int)row[4];
                // Locks and unlocks come between frames, as a transition's start and end would;
                // only the records up to the unlock count.
                int start = UIScene.Play((string)row[2], unlockAt, delegate(int f) {
                    if (f == lockFrom) manager.SuspendInput();
                });
                manager.ResumeInput();
                string gotA = a.Runs(start), gotB = b.Runs(start);
                if (gotA != (string)row[5] || gotB != (string)row[6])
                    failures.Add(row[0] + ": A got \"" + gotA + "\", B got \"" + gotB + "\"");
                DropManager();
            }
            Assert.IsEmpty(failures, string.Join("\n", failures.ToArray()));
        }

        [Test]
        public void LocksAreCounted()
        {
            Start(PointerInputMode.TouchOnly, first);
            manager.SuspendInput();
            manager.SuspendInput();
            manager.ResumeInput();
            int start = UIScene.Play("0 0 began 64 240; 1 0 ended 64 240", 2);
            Assert.AreEqual("", a.Runs(start), "still locked");
            manager.ResumeInput();
            manager.ResumeInput();  // one too many: no lock is left over below zero
            start = UIScene.Play("0 0 began 64 240; 1 0 ended 64 240", 2);
            Assert.AreEqual("0:Press 1:Tap", a.Runs(start));
            manager.SuspendInput();
            a.Clear();
            start = UIScene.Play("0 0 began 64 240; 1 0 ended 64 240", 2);
            Assert.AreEqual("", a.Runs(start), "one suspend locks again");
        }

        [Test]
        public void TargetsAreReplacedClearedAndCancelled()
        {
            Start(PointerInputMode.TouchOnly, first);
            int start = UIScene.Play("0 0 began 64 240; 0 1 began 160 240; 2 0 moved 70 240; 4 0 ended 70 240; " +
                                     "4 1 ended 160 240", 5, delegate(int f) {
                if (f == 1) ReplaceClearAndCancel();
            });
            // the held fingers delivered nothing more; their ends come as releases over controls
            Assert.AreEqual("4:Release", a.Runs(start));
            Assert.AreEqual("", b.Runs(start), "a tap over a control that was not pressed goes nowhere");
        }

        // After the presses on A (finger 0) and B (finger 1).
        void ReplaceClearAndCancel()
        {
            POINTER_INFO found;
            Assert.IsTrue(manager.GetPointerTargeting(a, out found));
            int slotOfA = found.index;
            manager.ReplaceTarget(a, c);
            Assert.IsFalse(manager.GetPointerTargeting(a, out found));
            Assert.IsTrue(manager.GetPointerTargeting(c, out found));
            Assert.AreEqual(slotOfA, found.index);
            manager.ClearPointerTarget(c);
            Assert.IsFalse(manager.GetPointerTargeting(c, out found));
            Assert.AreEqual(0, found.index + found.pressSerial + (int)found.eventKind,
                            "a zeroed record when none is found");
            manager.ReplaceTarget(null, a);  // A's finger is the only one without a target

            // cancelling the other pointers: B's finger ends with ReleaseOutside, A keeps its own
            a.Clear();
            b.Clear();
            manager.CancelOtherPointers(slotOfA);
            Assert.AreEqual(1, b.received.Count);
            Assert.AreEqual(PointerEventKind.ReleaseOutside, b.received[0].eventKind);
            Assert.IsFalse(b.received[0].stillTap);
            Assert.IsFalse(manager.GetPointerTargeting(b, out found));
            Assert.IsTrue(manager.GetPointerTargeting(a, out found));
            Assert.AreEqual(0, a.received.Count);
            manager.CancelPointer(slotOfA);
            Assert.AreEqual(PointerEventKind.ReleaseOutside, a.received[0].eventKind);
            Assert.IsFalse(manager.GetPointerTargeting(a, out found));
            a.Clear();
            b.Clear();
        }

        [Test]
        public void TheSearchGoesThroughPointersFirstThenCameras()
        {
            Start(PointerInputMode.TouchOnly, first, second);
            // one finger reaches C only through the second camera, the other presses A on the
            // first; the dispatch order (pointers outer, cameras inner) tells which comes first
            List<POINTER_INFO> order = new List<POINTER_INFO>();
            manager.AddPointerListener(delegate(POINTER_INFO ptr) {
                if (ptr.target != null) order.Add(ptr);
            });
            UIScene.Play("0 0 began 160 384; 0 1 began 64 240; 1 0 ended 160 384; 1 1 ended 64 240", 2,
                         delegate(int f) {
                if (f != 1) return;
                POINTER_INFO found;
                manager.ReplaceTarget(a, c);
                Assert.AreEqual(2, order.Count);
                Assert.IsTrue(manager.GetPointerTargeting(c, out found));
                Assert.AreEqual(order[0].index, found.index, "active pointers are the outer loop");
                Assert.AreSame(order[0].camera, found.camera);
                Assert.AreNotEqual(order[0].camera, order[1].camera);
                manager.ClearPointerTarget(c);
            });
        }

        [Test]
        public void ACameraListChangeRebuildsEveryRecord()
        {
            Start(PointerInputMode.MouseOnly, first);
            UIScene.Play("0 mouse 64 240", 1);
            POINTER_INFO found;
            Assert.IsTrue(manager.GetPointerTargeting(a, out found));
            Camera extra = UIScene.MakeCamera("extra camera", 50, 0);
            manager.AddUICamera(extra, 0x10, 7, 99);  // clamped: appended
            Assert.IsFalse(manager.GetPointerTargeting(a, out found), "targets are lost");
            Assert.AreEqual(2, manager.pointerCameras.Length);
            Assert.AreSame(extra, manager.pointerCameras[1].camera);
            Assert.AreEqual(0x10, manager.pointerCameras[1].rayMask);
            Assert.AreEqual(7f, manager.pointerCameras[1].rayLength);
            manager.AddUICamera(second, -1, float.PositiveInfinity, -3);  // clamped: first
            Assert.AreSame(second, manager.pointerCameras[0].camera);
            manager.ReplaceUICamera(40, first);  // clamped: the last
            Assert.AreSame(first, manager.pointerCameras[2].camera);
            manager.RemoveUICamera(-1);  // clamped: the first
            Assert.AreEqual(2, manager.pointerCameras.Length);
            Assert.AreSame(first, manager.pointerCameras[0].camera);
            manager.RemoveUICamera(1);
            Assert.AreSame(first, manager.pointerCameras[0].camera);
            // the rebuilt records work: the mouse over A hovers it again
            a.Clear();
            int start = UIScene.Play("0 mouse 66 240", 1);
            Assert.AreEqual("0:Hover", a.Runs(start));
            UIScene.Destroy(extra);
        }

        [Test]
        public void ZLevelLoadUnlocksInput()
        {
            Start(PointerInputMode.TouchOnly, first);
            Object.DontDestroyOnLoad(manager.gameObject);
            manager.SuspendInput();
            manager.SuspendInput();
            Assert.IsTrue(EngineHost.LoadLevel("Level1"));
            RecordingControl late = UIScene.Control("after load", 0, 0);
            Camera camera = UIScene.MakeCamera("camera after load", 0, 0);
            manager.ReplaceUICamera(0, camera);
            EngineHost.StepFrames(1);
            int start = UIScene.Play("0 0 began 160 240; 1 0 ended 160 240", 2);
            Assert.AreEqual("0:Press 1:Tap", late.Runs(start));
            UIScene.Destroy(late, camera);
            first = second = null;
            a = b = c = null;
        }
    }
}
