// Several UI cameras (the first that finds UI ends the search), non-UI hits and their warnings,
// and the world-space ray pointer.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class CameraAndRayTests
    {
        // Both cameras see the same screen: at points (64, 240) the first sees A, the second E; at
        // (160, 96) the world box W and the control D; at (160, 384) the world boxes W2 and W3.
        Camera first, second, rayEye;
        RecordingControl a, e, d;
        GameObject w, w2, w3;
        UIManager manager;
        readonly List<string> nonUIHits = new List<string>();

        [TestFixtureSetUp]
        public void MakeScene()
        {
            first = UIScene.MakeCamera("first camera", 0, 0);
            second = UIScene.MakeCamera("second camera", 20, 0);
            rayEye = UIScene.MakeCamera("ray eye", -2, 0);
            a = UIScene.Control("A", -2, 0);
            e = UIScene.Control("E", 18, 0);
            d = UIScene.Control("D", 20, 3);
            w = UIScene.World("W", 0, 3, 0);
            w2 = UIScene.World("W2", 0, -3, 0);
            w3 = UIScene.World("W3", 20, -3, 0);
            EngineHost.StepFrames(1);
        }

        [TestFixtureTearDown]
        public void DropScene()
        {
            UIScene.Destroy(first, second, rayEye, a, e, d, w, w2, w3);
        }

        [TearDown]
        public void DropManager()
        {
            nonUIHits.Clear();
            if (manager != null) UIScene.Destroy(manager);
            manager = null;
        }

        void Start(PointerInputMode mode, params Camera[] cameras)
        {
            if (manager != null) UIScene.Destroy(manager);
            manager = UIScene.Manager(mode, cameras);
            manager.warnOnNonUIHits = false;
            EngineHost.StepFrames(2);
            foreach (RecordingControl control in new[] { a, e, d }) control.Clear();
        }

        void RecordNonUIHit(POINTER_INFO ptr)
        {
            nonUIHits.Add(EngineHost.frameCount + ":" + ptr.index + ":" + (ptr.camera == first ? "first" : "second") +
                          ":" + ptr.hit.collider.name);
        }

        [Test]
        public void TheSecondCameraIsNotTriedOnceTheFirstFindsUI()
        {
            Start(PointerInputMode.TouchOnly, first, second);
            int start = UIScene.Play("0 0 began 64 240; 2 0 ended 64 240", 3);
            Assert.AreEqual("0:Press 1:Idle 2:Tap", a.Runs(start));
            Assert.AreEqual(3, a.CountThrough(first));
            Assert.AreEqual("", e.Runs(start));
            // where the first camera finds none, the second one's control gets the pointer
            start = UIScene.Play("0 0 began 160 96; 1 0 ended 160 96", 2);
            Assert.AreEqual("0:Press 1:Tap", d.Runs(start));
            Assert.AreEqual(2, d.CountThrough(second));
        }

        [Test]
        public void NonUIHitsAreReportedOncePerPointerAndFrameUnlessACameraFoundUI()
        {
            Start(PointerInputMode.TouchOnly, first, second);
            manager.SetNonUIHitHandler(RecordNonUIHit);
            // W under the first camera, D under the second: not reported
            UIScene.Play("0 0 began 160 96; 1 0 ended 160 96", 2);
            Assert.IsEmpty(nonUIHits);
            // W2 and W3: once per frame, from the first camera; two fingers are two reports
            int start = UIScene.Play("0 0 began 160 384; 0 1 began 150 380; 2 0 ended 160 384; 2 1 ended 150 380", 3);
            string[] expected = new string[6];
            for (int f = 0; f < 3; ++f)
            {
                expected[2 * f] = (start + f) + ":0:first:W2";
                expected[2 * f + 1] = (start + f) + ":1:first:W2";
            }
            Assert.AreEqual(expected, nonUIHits.ToArray());
            // a handler added twice and removed once still hears each hit once
            nonUIHits.Clear();
            manager.SetNonUIHitHandler(null);
            manager.AddNonUIHitHandler(RecordNonUIHit);
            manager.AddNonUIHitHandler(RecordNonUIHit);
            manager.RemoveNonUIHitHandler(RecordNonUIHit);
            UIScene.Play("0 0 began 160 384; 1 0 ended 160 384", 2);
            Assert.AreEqual(2, nonUIHits.Count);
        }

        static int Count(string text, string part)
        {
            int count = 0;
            for (int at = text.IndexOf(part); at >= 0; at = text.IndexOf(part, at + part.Length)) ++count;
            return count;
        }

        [Test]
        public void AFingerHeldStillOverTheWorldWarnsOnce()
        {
            Start(PointerInputMode.TouchOnly, first);
            manager.warnOnNonUIHits = true;
            EngineHost.ClearLog();
            UIScene.Play("0 0 began 160 384; 10 0 ended 160 384", 11);
            Assert.AreEqual(1, Count(EngineHost.ReadLog(), ToolkitLiterals.UIMessages.NonUIHit + "W2"));
            // resting on another world object warns again, once
            EngineHost.ClearLog();
            UIScene.Play("0 0 began 160 384; 2 0 moved 160 96; 5 0 ended 160 96", 6);
            string log = EngineHost.ReadLog();
            Assert.AreEqual(1, Count(log, ToolkitLiterals.UIMessages.NonUIHit + "W2"));
            Assert.AreEqual(1, Count(log, ToolkitLiterals.UIMessages.NonUIHit + "W\n"));
            // a hovering mouse warns whenever it moves, as the setting says
            Start(PointerInputMode.MouseOnly, first);
            manager.warnOnNonUIHits = true;
            EngineHost.ClearLog();
            UIScene.Play("0 mouse 160 384; 1 mouse 161 384; 2 mouse 162 384", 5);
            Assert.AreEqual(3, Count(EngineHost.ReadLog(), ToolkitLiterals.UIMessages.NonUIHit + "W2"));
        }

        void StartRay()
        {
            if (manager != null) UIScene.Destroy(manager);
            GameObject holder = new GameObject("UI Manager");
            holder.active = false;
            manager = holder.AddComponent<UIManager>();
            manager.inputMode = PointerInputMode.RayOnly;
            manager.pointerCameras[0].camera = first;
            manager.rayCamera = rayEye;
            manager.rayButtonName = "";
            manager.rayLength = 40;
            manager.warnOnNonUIHits = false;
            holder.active = true;
            rayEye.transform.rotation = Quaternion.identity;  // along +z, onto A
            EngineHost.StepFrames(2);
            a.Clear();
        }

        [Test]
        public void TheRayPointerHitsControlsWhileItHasATarget()
        {
            StartRay();
            Assert.IsTrue(manager.PointerHitControl(-1));
            Assert.IsTrue(manager.AnyPointerHitControl());
            rayEye.transform.rotation = Quaternion.Euler(new Vector3(0, 90, 0));  // along +x: nothing
            EngineHost.StepFrames(1);
            Assert.IsFalse(manager.PointerHitControl(-1));
            Assert.AreEqual(PointerEventKind.Leave, a.received[a.received.Count - 1].eventKind);
            rayEye.transform.rotation = Quaternion.identity;
            manager.RayState = RayButtonState.Held;
            EngineHost.StepFrames(1);
            rayEye.transform.rotation = Quaternion.Euler(new Vector3(0, 90, 0));
            EngineHost.StepFrames(1);
            Assert.IsTrue(manager.PointerHitControl(-1), "a held ray keeps its control wherever it points");
            manager.RayState = RayButtonState.Off;
            EngineHost.StepFrames(1);
            Assert.IsFalse(manager.PointerHitControl(-1));
            Assert.AreEqual(PointerEventKind.ReleaseOutside, a.received[a.received.Count - 1].eventKind);
            Assert.AreEqual(PointerDevice.Ray, a.received[0].device);
            Assert.AreEqual(-1, a.received[0].index);
        }

        [Test]
        public void AMomentaryRayStateIsDownForOnePoll()
        {
            StartRay();
            int start = EngineHost.frameCount;
            manager.RayState = RayButtonState.Momentary;
            EngineHost.StepFrames(3);
            Assert.AreEqual(RayButtonState.Off, manager.RayState);
            Assert.AreEqual("0:Press 1:Tap 2:Idle", a.Runs(start));
            // the ray point moving more than the threshold makes the press a release
            a.Clear();
            start = EngineHost.frameCount;
            manager.RayState = RayButtonState.Held;
            EngineHost.StepFrames(1);
            rayEye.transform.position = new Vector3(-2, -0.3f, -10);  // the point at 40 moves 0.3
            EngineHost.StepFrames(1);
            rayEye.transform.rotation = Quaternion.Euler(new Vector3(-6, 0, 0));  // about 3.9 at 40
            EngineHost.StepFrames(1);
            manager.RayState = RayButtonState.Off;
            EngineHost.StepFrames(1);
            rayEye.transform.position = new Vector3(-2, 0, -10);
            rayEye.transform.rotation = Quaternion.identity;
            Assert.AreEqual("0:Press 1-2:Drag 3:Release", a.Runs(start));
        }

        [Test]
        public void TheSearchEndsWithTheRayPointer()
        {
            StartRay();
            POINTER_INFO found;
            Assert.IsTrue(manager.GetPointerTargeting(a, out found));
            Assert.AreEqual(PointerDevice.Ray, found.device);
            Assert.AreEqual(-1, found.index);
            manager.ReplaceTarget(a, e);
            Assert.IsTrue(manager.GetPointerTargeting(e, out found));
            manager.ClearPointerTarget(e);
            Assert.IsFalse(manager.PointerHitControl(-1));
        }
    }
}
