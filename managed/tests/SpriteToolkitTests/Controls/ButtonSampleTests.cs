// The button sample's scene (managed/samples/ButtonSample) in the test host: its tap script shows the
// button's state frames through the sprite mesh's UVs, and a firing reports in its order: the
// click starts, the change handlers run, and the receiver's method runs after the delay. The
// sounds: the hover sound once per entry into Highlighted, the click only on the firing record
// when the button repeats.
using System.IO;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class ButtonSampleTests
    {
        UIPushButton button;
        MonoBehaviour receiver;

        [TestFixtureSetUp]
        public void FindScene()
        {
            GameObject found = GameObject.Find("Button");
            if (!EngineHost.hasBundle || found == null) Assert.Ignore("runs on the button sample's bundle");
            button = found.GetComponent<UIPushButton>();
            receiver = (MonoBehaviour)GameObject.Find("Receiver").GetComponent("ButtonReceiver");
        }

        int Fired()
        {
            return (int)receiver.GetType().GetField("times").GetValue(receiver);
        }

        // The state whose frame the sprite's mesh shows, by the frames' UV rectangles.
        int Shown()
        {
            Vector2[] uv = button.GetComponent<MeshFilter>().sharedMesh.uv;
            for (int i = 0; i < UIPushButton.StateCount; ++i)
            {
                Rect r = button.stateAnimations[i].frames[0].frameUV;
                if (uv[1] == new Vector2(r.x, r.y) && uv[3] == new Vector2(r.x + r.width, r.y + r.height)) return i;
            }
            return -1;
        }

        [Test]
        public void ATheTapScriptPressesTheButtonAndItFiresInOrderAfterTheDelay()
        {
            Assert.AreEqual(0.5f, button.fireDelay);
            Assert.IsNotNull(button.clickSound);
            string script = File.ReadAllText(
                Path.Combine(System.Environment.GetEnvironmentVariable("KORVA_BUTTON_SAMPLE"), "tap.touch"));
            int[] shown = new int[48];
            int clicksAtHandlers = -1, firedAtHandlers = -1, clicksBefore = EngineHost.OneShotsOf(button.clickSound);
            float handlersTime = 0;
            button.SetChangeHandler(delegate(IUIObject o) {
                clicksAtHandlers = EngineHost.OneShotsOf(button.clickSound);
                firedAtHandlers = Fired();
                handlersTime = Time.time;
            });
            UIScene.Play(script, 48, delegate(int f) { shown[f] = Shown(); });
            button.SetChangeHandler(null);
            for (int f = 0; f < 48; ++f)
            {
                // the finger is down from frame 10 to frame 25, seen in those frames
                int expected =
                    f >= 11 && f <= 25 ? (int)UIPushButton.ButtonState.Pressed : (int)UIPushButton.ButtonState.Normal;
                Assert.AreEqual(expected, shown[f], "before frame " + f);
            }
            Assert.AreEqual(clicksBefore + 1, clicksAtHandlers, "the click started before the handlers ran");
            Assert.AreEqual(0, firedAtHandlers, "the method runs after the handlers");
            Assert.AreEqual(1, Fired(), "once");
            StringAssert.Contains("The button fired at ", EngineHost.ReadLog());
        }

        [Test]
        public void BTheHoverSoundPlaysOncePerEntryIntoHighlighted()
        {
            button.hoverSound = button.clickSound;
            int before = EngineHost.OneShotsOf(button.hoverSound);
            POINTER_INFO hover = ButtonScene.Record(PointerEventKind.Hover, PointerDevice.Mouse);
            button.ReceivePointer(hover);
            button.ReceivePointer(hover);
            Assert.AreEqual(before + 1, EngineHost.OneShotsOf(button.hoverSound));
            Assert.AreEqual((int)UIPushButton.ButtonState.Highlighted, Shown());
            button.ReceivePointer(ButtonScene.Record(PointerEventKind.Leave, PointerDevice.Mouse));
            button.ReceivePointer(hover);
            Assert.AreEqual(before + 2, EngineHost.OneShotsOf(button.hoverSound));
            button.ReceivePointer(ButtonScene.Record(PointerEventKind.Leave, PointerDevice.Mouse));
            button.hoverSound = null;
        }

        [Test]
        public void CRepeatingClicksOnlyOnTheFiringRecord()
        {
            button.autoRepeat = true;
            int handled = 0;
            button.SetChangeHandler(delegate(IUIObject o) { ++handled; });
            int before = EngineHost.OneShotsOf(button.clickSound);
            foreach (PointerEventKind kind in new[] { PointerEventKind.Press, PointerEventKind.Drag,
                                                      PointerEventKind.Drag })
                button.ReceivePointer(ButtonScene.Record(kind, PointerDevice.Touch));
            Assert.AreEqual(3, handled);
            Assert.AreEqual(before, EngineHost.OneShotsOf(button.clickSound), "no click on the repeats");
            button.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.AreEqual(4, handled, "the tap that ends the hold fires too");
            Assert.AreEqual(before + 1, EngineHost.OneShotsOf(button.clickSound), "with its click");
            button.SetChangeHandler(null);
            button.autoRepeat = false;
            EngineHost.StepFrames(1);
        }
    }
}
