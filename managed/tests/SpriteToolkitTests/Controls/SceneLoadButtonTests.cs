// The scene-load button on a bundle of two levels (two-levels.txt): the load comes the firing
// delay plus one frame after the firing event, or one frame after a loading panel's bring-in has
// ended; a loading panel outside a switcher runs its own bring-in.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    // Asks for the second level in its first update: the reference for how long a load takes to show.
    public class LoadAtUpdate : MonoBehaviour
    {
        public int requestFrame = -1;

        public void Update()
        {
            if (requestFrame >= 0) return;
            requestFrame = EngineHost.frameCount;
            Application.LoadLevel("LoadSecond");
        }
    }

    // Keeps the frame its method was invoked in.
    public class InvokeRecorder : MonoBehaviour
    {
        public int frame = -1;

        public void Fired()
        {
            frame = EngineHost.frameCount;
        }
    }

    [TestFixture]
    public class SceneLoadButtonTests
    {
        [SetUp]
        public void FirstLevel()
        {
            if (!EngineHost.hasBundle || !EngineHost.LoadLevel("LoadFirst"))
                Assert.Ignore("runs on the bundle of two-levels.txt");
            EngineHost.StepFrames(1);
            EngineHost.ClearLog();
        }

        // Steps until the second level shows; answers the frame it first showed in.
        static int FrameSecondShows(int limit)
        {
            for (int i = 0; i < limit; ++i)
            {
                EngineHost.StepFrames(1);
                if (Application.loadedLevelName == "LoadSecond") return EngineHost.frameCount;
            }
            return -1;
        }

        // How many frames after the frame of a request made in a script's update the new level shows.
        static int LoadLatency()
        {
            LoadAtUpdate loader = new GameObject("loader").AddComponent<LoadAtUpdate>();
            int shown = FrameSecondShows(20);
            int latency = shown - loader.requestFrame;
            Assert.IsTrue(EngineHost.LoadLevel("LoadFirst"));
            EngineHost.StepFrames(1);
            return latency;
        }

        static UISceneLoadButton Button()
        {
            UISceneLoadButton button = ButtonScene.Button<UISceneLoadButton>("load", 0, 0);
            button.sceneName = "LoadSecond";
            return button;
        }

        static UIBasicPanel Panel(string name, float duration)
        {
            UIBasicPanel panel = UIBasicPanel.Create(name, Vector3.zero);
            panel.holdInputWhileMoving = new bool[4];
            foreach (EZTransition t in panel.Transitions.list) ButtonScene.Timed(t, duration);
            return panel;
        }

        [Test]
        public void WithoutAPanelTheLevelLoadsTheFiringDelayAndOneFrameAfterTheTap()
        {
            int latency = LoadLatency();
            UISceneLoadButton button = Button();
            button.fireDelay = 0.2f;
            button.ReceivePointer(ButtonScene.Record(PointerEventKind.Press, PointerDevice.Touch));
            button.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            // the same delayed invoke, asked for at the same moment, as the reference
            InvokeRecorder reference = new GameObject("reference").AddComponent<InvokeRecorder>();
            reference.Invoke("Fired", button.fireDelay);
            int shown = FrameSecondShows(40);
            Assert.Greater(reference.frame, 0);
            Assert.AreEqual(reference.frame + 1 + latency, shown,
                            "the delay, one frame, then the load (latency " + latency + ")");
        }

        [Test]
        public void WithALoadingPanelTheLevelLoadsOneFrameAfterItsBringInEnded()
        {
            int latency = LoadLatency();
            GameObject holder = new GameObject("loading switcher");
            UIPanelSwitcher switcher = holder.AddComponent<UIPanelSwitcher>();
            UIBasicPanel panel = Panel("Loading", 0.3f);
            panel.transform.parent = holder.transform;
            EngineHost.StepFrames(1);
            UISceneLoadButton button = Button();
            button.loadingPanel = panel;
            button.fireDelay = 5;  // not used with a panel
            Assert.AreSame(switcher, panel.Container);
            button.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.AreSame(panel, switcher.ActivePanel, "brought in through the switcher");
            EZTransition bringIn = panel.CurrentTransition;
            Assert.AreSame(panel.FindTransition(ShowMode.EnterForward), bringIn);
            int ended = -1;
            bringIn.AddEndDelegate(delegate(EZTransition t) { ended = EngineHost.frameCount; });
            int shown = FrameSecondShows(40);
            Assert.Greater(ended, 0);
            Assert.AreEqual(ended + 1 + latency, shown, "one frame after the end, then the load");
        }

        [Test]
        public void ALoadingPanelOutsideASwitcherRunsItsOwnBringIn()
        {
            GameObject holder = new GameObject("a recording container");
            holder.AddComponent<RecordingContainer>();
            UIBasicPanel panel = Panel("Own Loading", 0.1f);
            panel.transform.parent = holder.transform;
            EngineHost.StepFrames(1);
            panel.Container = holder.GetComponent<RecordingContainer>();
            UISceneLoadButton button = Button();
            button.loadingPanel = panel;
            button.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.AreSame(panel.FindTransition(ShowMode.EnterForward), panel.CurrentTransition);
            Assert.Greater(FrameSecondShows(30), 0);
        }
    }
}
