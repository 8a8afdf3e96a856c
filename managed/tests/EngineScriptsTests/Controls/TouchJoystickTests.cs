// The joystick on the whole engine: a GUITexture knob of 100 x 100 pixels at (100, 100), touches
// through the host's touch tracker, one frame at a time.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Controls
{
    [TestFixture]
    public class TouchJoystickTests
    {
        static int s_Finger;

        internal static TouchJoystick MakeJoystick(string name, Rect inset, bool pad)
        {
            // A GUI element spans its transform's scale of the screen besides its pixel inset: a
            // scale of zero leaves the inset alone.
            var go = new GameObject(name);
            go.transform.localScale = Vector3.zero;
            var knob = go.AddComponent<GUITexture>();
            knob.texture = (Texture)Resources.Load("korva-testhost/White");
            knob.pixelInset = inset;
            var stick = go.AddComponent<TouchJoystick>();
            stick.padMode = pad;
            return stick;
        }

        static void Press(int finger, float x, float y)
        {
            EngineHost.Touch(finger, TouchPhase.Began, new Vector2(x, y));
        }
        static void Move(int finger, float x, float y)
        {
            EngineHost.Touch(finger, TouchPhase.Moved, new Vector2(x, y));
        }
        static void Lift(int finger, float x, float y)
        {
            EngineHost.Touch(finger, TouchPhase.Ended, new Vector2(x, y));
        }

        TouchJoystick m_Stick;

        [SetUp]
        public void MakeKnob()
        {
            m_Stick = MakeJoystick("Knob", new Rect(100, 100, 100, 100), false);
            EngineHost.StepFrames(1);
        }

        [TearDown]
        public void DropKnob()
        {
            EngineHost.StepFrames(1);
            Object.Destroy(m_Stick.gameObject);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void StartPlacesTheTravelBoxHalfTheKnobAroundItsRest()
        {
            Assert.AreEqual(new Vector2(50, 50), m_Stick.halfSize);
            Assert.AreEqual(new Vector2(150, 150), m_Stick.restCentre);
            Assert.AreEqual(new Vector2(50, 50), m_Stick.travel.min);
            Assert.AreEqual(new Vector2(150, 150), m_Stick.travel.max);
        }

        // The knob's lower-left corner follows the finger minus half the knob; x = 250 is past
        // full travel, x = 155 a raw 0.1, 180 a raw 0.6, 50 a raw -1.
        [TestCase(0f, 0f, false, 250f, 1f)]
        [TestCase(0.2f, 0.2f, true, 155f, 0f)]
        [TestCase(0.2f, 0.2f, true, 180f, 0.5f)]
        [TestCase(0.2f, 0.2f, true, 50f, -1f)]
        [TestCase(0.2f, 0.2f, false, 180f, 0.6f)]
        [TestCase(0.2f, 0.2f, false, 155f, 0f)]
        public void DeadBandAndNormalising(float bandX, float bandY, bool normalise, float fingerX, float expected)
        {
            m_Stick.deadBand = new Vector2(bandX, bandY);
            m_Stick.normaliseOutput = normalise;
            int finger = s_Finger++ % 10;
            Press(finger, 150, 150);
            EngineHost.StepFrames(1);
            Move(finger, fingerX, 150);
            EngineHost.StepFrames(1);
            Assert.AreEqual(expected, m_Stick.axes.x, 1e-5);
            Assert.AreEqual(0, m_Stick.axes.y, 1e-5);
            Lift(finger, fingerX, 150);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void LiftingEveryFingerPutsTheKnobBackInThatFrame()
        {
            Press(0, 150, 150);
            EngineHost.StepFrames(1);
            Move(0, 190, 120);
            EngineHost.StepFrames(1);
            Assert.IsTrue(m_Stick.IsHeld());
            Assert.AreNotEqual(Vector2.zero, m_Stick.axes);
            Lift(0, 190, 120);
            EngineHost.StepFrames(1);
            Assert.IsFalse(m_Stick.IsHeld());
            Assert.AreEqual(Vector2.zero, m_Stick.axes);
            Assert.AreEqual(new Rect(100, 100, 100, 100), m_Stick.knob.pixelInset);
        }

        [Test]
        public void TwoFingersPressingTheKnobInOneFrameLeaveTheLaterHeld()
        {
            Press(3, 140, 140);
            Press(4, 160, 160);
            EngineHost.StepFrames(1);
            Assert.AreEqual(2, Input.touchCount);
            Assert.AreEqual(Input.GetTouch(1).fingerId, m_Stick.heldFingerId);
            Lift(3, 140, 140);
            Lift(4, 160, 160);
            EngineHost.StepFrames(1);
        }

        // Presses at 0 and 0.2 s count two taps; the window opened by the first press closes at
        // 0.3 s (the counter falls at the next frame), and a press at 0.5 s counts one.
        [Test]
        public void TapsCountWithinTheFirstPressWindow()
        {
            EngineHost.StepFrames(30);  // any earlier window has run out
            Press(0, 150, 150);
            EngineHost.StepFrames(1);
            Lift(0, 150, 150);
            EngineHost.StepFrames(1);
            EngineHost.StepFrames(4);
            Press(0, 150, 150);
            EngineHost.StepFrames(1);  // frame 6: 0.2 s after the first press
            Assert.AreEqual(2, m_Stick.taps);
            Lift(0, 150, 150);
            EngineHost.StepFrames(1);
            EngineHost.StepFrames(4);  // 0.4 s
            Assert.AreEqual(0, m_Stick.taps);
            EngineHost.StepFrames(3);
            Press(0, 150, 150);
            EngineHost.StepFrames(1);  // 0.5 s
            Assert.AreEqual(1, m_Stick.taps);
            Lift(0, 150, 150);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void AFingerBelongsToTheJoystickItLastPressedInto()
        {
            TouchJoystick other = MakeJoystick("Other knob", new Rect(400, 100, 100, 100), false);
            EngineHost.StepFrames(1);
            Press(0, 150, 150);
            EngineHost.StepFrames(1);
            int finger = Input.GetTouch(0).fingerId;
            Assert.AreEqual(finger, m_Stick.heldFingerId);
            Move(0, 450, 150);
            EngineHost.StepFrames(1);
            Assert.AreEqual(finger, other.heldFingerId);
            Assert.IsFalse(m_Stick.IsHeld());
            Lift(0, 450, 150);
            EngineHost.StepFrames(1);
            Object.Destroy(other.gameObject);
        }

        // A listed joystick that was destroyed is not called again: the list is made anew.
        [Test]
        public void ADestroyedJoystickLeavesTheOthersWorking()
        {
            TouchJoystick other = MakeJoystick("Short-lived knob", new Rect(400, 100, 100, 100), false);
            EngineHost.StepFrames(1);
            Object.Destroy(other.gameObject);
            EngineHost.ClearLog();
            Press(0, 150, 150);
            EngineHost.StepFrames(2);
            Assert.IsTrue(m_Stick.IsHeld());
            StringAssert.DoesNotContain("Exception", EngineHost.ReadLog());
            Lift(0, 150, 150);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void APadReadsTheFingersOffsetFromItsPressAndShowsWhenHeld()
        {
            TouchJoystick pad = MakeJoystick("Pad", new Rect(300, 300, 200, 100), true);
            EngineHost.StepFrames(1);
            Assert.AreEqual(new Rect(300, 300, 200, 100), pad.padArea);
            Press(0, 400, 350);
            EngineHost.StepFrames(1);
            Assert.AreEqual(0.15f, pad.knob.color.a, 1e-6);
            Move(0, 450, 350);
            EngineHost.StepFrames(1);
            Assert.AreEqual(0.5f, pad.axes.x, 1e-5);
            Lift(0, 450, 350);
            EngineHost.StepFrames(1);
            Assert.AreEqual(0.025f, pad.knob.color.a, 1e-6);
            Object.Destroy(pad.gameObject);
        }

        [Test]
        public void AKnobWithoutSizeReadsZeroWithOneWarning()
        {
            TouchJoystick flat = MakeJoystick("Flat knob", new Rect(300, 500, 0, 0), false);
            EngineHost.ClearLog();
            EngineHost.StepFrames(3);
            Assert.AreEqual(Vector2.zero, flat.axes);
            string log = EngineHost.ReadLog();
            int first = log.IndexOf(TouchJoystick.ZeroSizeWarning);
            Assert.GreaterOrEqual(first, 0);
            Assert.AreEqual(-1, log.IndexOf(TouchJoystick.ZeroSizeWarning, first + 1));
            Object.Destroy(flat.gameObject);
        }

        // Loads a level: last of the assembly by name. The new level's joysticks are listed
        // afresh, and none of the old level's is called again.
        [Test]
        public void Z_AfterALevelLoadTheNewLevelsJoysticksWork()
        {
            Assert.IsTrue(EngineHost.LoadLevel("Level1"));
            EngineHost.StepFrames(1);
            m_Stick = MakeJoystick("Knob after the load", new Rect(100, 100, 100, 100), false);
            EngineHost.StepFrames(1);
            EngineHost.ClearLog();
            Press(0, 150, 150);
            EngineHost.StepFrames(1);
            Move(0, 250, 150);
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, m_Stick.axes.x, 1e-5);
            StringAssert.DoesNotContain("Exception", EngineHost.ReadLog());
            Lift(0, 250, 150);
            EngineHost.StepFrames(1);
        }
    }
}
