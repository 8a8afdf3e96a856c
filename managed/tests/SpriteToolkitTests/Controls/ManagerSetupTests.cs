// The UI manager's set-up: the one instance, the slots each input mode and device give, the
// cameras it falls back to, and a bad input mode.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    // Asks for the manager from its awake, before a manager later on the same object has woken.
    public class InstanceAsker : MonoBehaviour
    {
        public UIManager found;
        public PointerInputMode modeSeen;

        void Awake()
        {
            found = UIManager.Instance;
            if (found != null) modeSeen = found.inputMode;
        }
    }

    [TestFixture]
    public class ManagerSetupTests
    {
        Camera uiCamera;

        [TestFixtureSetUp]
        public void MakeCamera()
        {
            uiCamera = UIScene.MakeCamera("setup camera", 0, 0);
        }

        [TestFixtureTearDown]
        public void DropCamera()
        {
            UIScene.Destroy(uiCamera);
        }

        [TearDown]
        public void PlayerAnswers()
        {
            EngineHost.SetEditor(false, true);
            EngineHost.SetDeviceMachine("iPhone4,1");
        }

        [Test]
        public void ASecondManagerLogsAnErrorAndTheFirstStaysTheInstance()
        {
            UIManager first = UIScene.Manager(PointerInputMode.TouchOnly, uiCamera);
            EngineHost.ClearLog();
            UIManager second = UIScene.SecondManager(PointerInputMode.MouseOnly, uiCamera);
            StringAssert.Contains(ToolkitLiterals.UIMessages.SecondManager, EngineHost.ReadLog());
            Assert.AreSame(first, UIManager.Instance);
            EngineHost.StepFrames(2);
            Assert.AreEqual(1, second.PointerCount, "the second one runs its own set-up");
            UIScene.Destroy(first, second);
            Assert.IsFalse(UIManager.Exists);
            Assert.IsNull(UIManager.Instance);
        }

        [Test]
        public void InstanceFindsAndWakesAManagerThatHasNotWoken()
        {
            GameObject holder = new GameObject("asker and manager");
            holder.active = false;
            InstanceAsker asker = holder.AddComponent<InstanceAsker>();
            UIManager manager = holder.AddComponent<UIManager>();
            manager.pointerCameras[0].camera = uiCamera;
            holder.active = true;  // the asker wakes first
            Assert.AreSame(manager, asker.found);
            Assert.AreEqual(PointerInputMode.TouchOnly, asker.modeSeen, "its awake ran: TouchAuto is TouchOnly here");
            UIScene.Destroy(holder);
        }

        [Test]
        public void WithoutAManagerInstanceIsNullAndOnlyTheEditorLogs()
        {
            EngineHost.StepFrames(1);
            EngineHost.ClearLog();
            Assert.IsNull(UIManager.Instance);
            Assert.IsFalse(UIManager.Exists);
            StringAssert.DoesNotContain(ToolkitLiterals.UIMessages.NoManager, EngineHost.ReadLog());
            EngineHost.SetEditor(true, true);
            EngineHost.StepFrames(1);
            Assert.IsNull(UIManager.Instance);
            StringAssert.Contains(ToolkitLiterals.UIMessages.NoManager, EngineHost.ReadLog());
        }

        static readonly object[][] kSlots = {
            // mode, editor, machine, mode after awake, pointer slots
            new object[] { PointerInputMode.TouchAuto, false, "iPhone4,1", PointerInputMode.TouchOnly, 5 },
            new object[] { PointerInputMode.TouchAuto, true, "iPhone4,1", PointerInputMode.TouchAuto, 12 },
            new object[] { PointerInputMode.TouchOnly, false, "iPad2,1", PointerInputMode.TouchOnly, 11 },
            new object[] { PointerInputMode.TouchAndRay, false, "iPad2,1", PointerInputMode.TouchAndRay, 11 },
            new object[] { PointerInputMode.TouchAndRay, false, "iPod4,1", PointerInputMode.TouchAndRay, 5 },
            new object[] { PointerInputMode.MouseOnly, false, "iPad2,1", PointerInputMode.MouseOnly, 1 },
            new object[] { PointerInputMode.RayOnly, false, "iPhone4,1", PointerInputMode.RayOnly, 1 },
            new object[] { PointerInputMode.MouseAndRay, true, "iPhone4,1", PointerInputMode.MouseAndRay, 1 },
        };

        [Test]
        public void EachModeAndDeviceGiveItsSlots()
        {
            foreach (object[] row in kSlots)
            {
                EngineHost.SetEditor((bool)row[1], true);
                EngineHost.SetDeviceMachine((string)row[2]);
                UIManager manager = UIScene.Manager((PointerInputMode)row[0], uiCamera);
                EngineHost.StepFrames(1);
                string label = row[0] + " editor=" + row[1] + " " + row[2];
                Assert.AreEqual(row[3], manager.inputMode, label);
                Assert.AreEqual(row[4], manager.PointerCount, label);
                UIScene.Destroy(manager);
            }
        }

        [Test]
        public void TouchAutoInTheEditorClampsFingerIdsToItsElevenTouchSlots()
        {
            EngineHost.SetEditor(true, true);
            RecordingControl control = UIScene.Control("editor control", 0, 0);
            UIManager manager = UIScene.Manager(PointerInputMode.TouchAuto, uiCamera);
            manager.warnOnNonUIHits = false;
            EngineHost.StepFrames(2);
            // twelve fingers down: the tracker numbers them 0-11; the one numbered 11 gets the
            // last touch slot, 10, once finger 10 has lifted; the twelfth slot, the mouse's,
            // never takes a touch
            string script = "";
            for (int f = 0; f < 12; ++f) script += "0 " + f + " began " + (150 + f) + " 240; ";
            script += "2 10 ended 160 240; 4 11 ended 161 240";
            for (int f = 0; f < 10; ++f) script += "; 4 " + f + " ended " + (150 + f) + " 240";
            int start = UIScene.Play(script, 5);
            Assert.AreEqual(12, manager.PointerCount);
            int lateSlotTen = 0;
            for (int i = 0; i < control.received.Count; ++i)
            {
                Assert.Less(control.received[i].index, 11);
                Assert.AreEqual(PointerDevice.Touch, control.received[i].device);
                if (control.frames[i] - start == 3 && control.received[i].index == 10) ++lateSlotTen;
            }
            Assert.AreEqual(1, lateSlotTen);
            UIScene.Destroy(manager, control);
        }

        [Test]
        public void EmptyCamerasTakeTheMainCamera()
        {
            Camera main = UIScene.MakeCamera("main camera", 0, 0);
            main.gameObject.tag = "MainCamera";
            GameObject holder = new GameObject("UI Manager");
            holder.active = false;
            UIManager manager = holder.AddComponent<UIManager>();
            manager.pointerCameras = new UIRayCamera[0];
            holder.active = true;
            Assert.AreEqual(1, manager.pointerCameras.Length);
            Assert.AreSame(main, manager.pointerCameras[0].camera);
            Assert.AreSame(main, manager.rayCamera);
            UIScene.Destroy(manager);

            holder = new GameObject("UI Manager");
            holder.active = false;
            manager = holder.AddComponent<UIManager>();
            manager.pointerCameras = new[] { new UIRayCamera(), new UIRayCamera() };
            manager.pointerCameras[0].camera = uiCamera;
            holder.active = true;
            Assert.AreSame(uiCamera, manager.pointerCameras[0].camera);
            Assert.AreSame(main, manager.pointerCameras[1].camera);
            Assert.AreSame(uiCamera, manager.rayCamera, "the ray camera is the first UI camera's");
            UIScene.Destroy(manager, main);
        }

        [Test]
        public void AnInputModeOutsideTheTableLogsAndTheManagerKeepsRunning()
        {
            RecordingControl control = UIScene.Control("mode control", 0, 0);
            EngineHost.ClearLog();
            UIManager bad = UIScene.Manager((PointerInputMode)9, uiCamera);
            EngineHost.StepFrames(3);
            string log = EngineHost.ReadLog();
            StringAssert.Contains(ToolkitLiterals.UIMessages.BadInputMode + "9", log);
            StringAssert.DoesNotContain("Exception", log);
            Assert.IsFalse(bad.AnyPointerHitControl());
            UIScene.Destroy(bad);

            // a running mouse manager keeps its poller when a later set-up meets a bad mode
            UIManager manager = UIScene.Manager(PointerInputMode.MouseOnly, uiCamera);
            EngineHost.StepFrames(2);
            manager.inputMode = (PointerInputMode)9;
            EngineHost.ClearLog();
            manager.ReplaceUICamera(0, uiCamera);
            StringAssert.Contains(ToolkitLiterals.UIMessages.BadInputMode, EngineHost.ReadLog());
            control.Clear();
            int start = UIScene.Play("0 mouse 160 240; 1 mouse 162 240", 2);
            Assert.AreEqual("0-1:Hover", control.Runs(start));
            UIScene.Destroy(manager, control);
        }
    }
}
