// The test host's staging of input and switches, as scripts read them through the engine API.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    // Reads the frame's input in its Update.
    public class InputProbe : MonoBehaviour
    {
        public string typed;
        public bool deleteDown;
        public float wheel;
        public Vector3 mouse;
        public int touches;

        void Update()
        {
            typed = Input.inputString;
            deleteDown = Input.GetKeyDown(127);
            wheel = Input.GetAxis(ToolkitLiterals.UIInput.ScrollAxis);
            mouse = Input.mousePosition;
            touches = Input.touchCount;
        }
    }

    [TestFixture]
    public class HostInputTests
    {
        [Test]
        public void StagedInputReachesTheNextFrameOnly()
        {
            InputProbe probe = new GameObject("input probe").AddComponent<InputProbe>();
            EngineHost.TypeString("ab\b");
            EngineHost.SetKey(127, true);
            EngineHost.ScrollWheel(2);
            EngineHost.MoveMouse(new Vector2(30, 40));
            EngineHost.StepFrames(1);
            Assert.AreEqual("ab\b", probe.typed);
            Assert.IsTrue(probe.deleteDown);
            Assert.AreEqual(0.2f, probe.wheel, 1e-5f);  // the default axis's sensitivity
            Assert.AreEqual(new Vector3(30, 40, 0), probe.mouse);
            EngineHost.StepFrames(1);
            Assert.AreEqual("", probe.typed);
            Assert.IsFalse(probe.deleteDown, "held, not pressed again");
            Assert.AreEqual(new Vector3(30, 40, 0), probe.mouse);
            EngineHost.SetKey(127, false);
            // a touch script's frame 0 is the next frame
            EngineHost.PlayTouchScript("0 0 began 10 10\n2 0 ended 10 10");
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, probe.touches);
            EngineHost.StepFrames(2);
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, probe.touches);
            Assert.Throws<System.ArgumentException>(delegate { EngineHost.PlayTouchScript("0 0 moved 10 10"); });
            UIScene.Destroy(probe);
        }

        [Test]
        public void TheEditorAndReachabilitySwitchesAnswerUntilTheyAreReset()
        {
            Assert.IsFalse(Application.isEditor);
            Assert.IsTrue(Application.isPlaying);
            EngineHost.SetEditor(true, false);
            Assert.IsTrue(Application.isEditor);
            Assert.IsFalse(Application.isPlaying);
            EngineHost.SetEditor(false, true);
            Assert.IsFalse(Application.isEditor);
            Assert.IsTrue(Application.isPlaying);
            EngineHost.SetReachability(0);
            Assert.AreEqual(NetworkReachability.NotReachable, Application.internetReachability);
            EngineHost.SetReachability(2);
            Assert.AreEqual(NetworkReachability.ReachableViaLocalAreaNetwork, Application.internetReachability);
            EngineHost.SetReachability(-1);
        }
    }
}
