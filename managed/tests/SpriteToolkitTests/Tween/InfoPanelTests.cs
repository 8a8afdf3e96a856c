// The tween samples' information panel on the whole engine. Its object's own GUI pass would use
// the built-in skin, so a probe runs the panel's GUI code inside a pass of its own with a skin
// made in managed code whose labels are 100 x 20 and buttons 200 x 30 pixels: the layout puts the
// title at the top, then a row of the note and the button (the same calls in the layout and the
// event passes, no GUI error), and a tap on the button opens the panel's address once.
using System;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace SpriteToolkitTests
{
    public class InfoPanelProbe : MonoBehaviour
    {
        [NonSerialized] public SampleInfoPanel panel;
        [NonSerialized] public GUISkin skin;
        static readonly MethodInfo kPanelGUI =
            typeof(SampleInfoPanel).GetMethod("OnGUI", BindingFlags.Instance | BindingFlags.NonPublic);

        void OnGUI()
        {
            GUI.skin = skin;
            kPanelGUI.Invoke(panel, null);
        }
    }

    [TestFixture]
    public class InfoPanelTests
    {
        GameObject holder;

        [TestFixtureSetUp]
        public void Open()
        {
            holder = new GameObject("Info Panel");
            SampleInfoPanel panel = holder.AddComponent<SampleInfoPanel>();
            panel.enabled = false;
            InfoPanelProbe probe = holder.AddComponent<InfoPanelProbe>();
            probe.panel = panel;
            probe.skin = new GUISkin();
            probe.skin.label = new GUIStyle { fixedWidth = 100, fixedHeight = 20 };
            probe.skin.button = new GUIStyle { fixedWidth = 200, fixedHeight = 30 };
            EngineHost.StepFrames(2);
        }

        [TestFixtureTearDown]
        public void Close()
        {
            Object.Destroy(holder);
            EngineHost.StepFrames(1);
        }

        // A tap at a point of the GUI (pixels, y down): whether it pressed a control.
        static bool Tap(float x, float y)
        {
            Vector2 at = new Vector2(x, Screen.height - y);
            EngineHost.Touch(0, TouchPhase.Began, at);
            EngineHost.StepFrames(1);
            bool pressed = GUIUtility.capturedControl != 0;
            EngineHost.Touch(0, TouchPhase.Ended, at);
            EngineHost.StepFrames(1);
            return pressed;
        }

        [Test]
        public void TheButtonInTheRowUnderTheTitleOpensTheAddressOnce()
        {
            EngineHost.ClearLog();
            int opened = EngineHost.OpenedURLs().Length;
            Assert.IsFalse(Tap(50, 10), "the title");
            Assert.IsFalse(Tap(150, 10), "nothing right of the title");
            Assert.IsFalse(Tap(50, 35), "the note, first in the row");
            Assert.AreEqual(opened, EngineHost.OpenedURLs().Length);
            Assert.IsTrue(Tap(200, 35), "the button after the note");
            string[] urls = EngineHost.OpenedURLs();
            Assert.AreEqual(opened + 1, urls.Length, "one tap, one address");
            Assert.AreEqual(SampleInfoPanel.Address, urls[urls.Length - 1]);
            Assert.IsFalse(Tap(200, 60), "nothing under the row");
            Assert.AreEqual(opened + 1, EngineHost.OpenedURLs().Length);
            StringAssert.DoesNotContain("GUI Error", EngineHost.ReadLog());
            StringAssert.DoesNotContain("Exception", EngineHost.ReadLog());
        }
    }
}
