// The tap-to-move controller's gestures from real touches, a camera rig looking straight down
// at a ground box, and the rigidbody dragger under the emulated mouse.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Controls
{
    [TestFixture]
    public class PlatformControllerTests
    {
        GameObject m_Ground, m_Rig, m_Pivot, m_Button;
        PlatformController m_Controller;
        static readonly Vector2 Centre = new Vector2(320, 480);

        [TestFixtureSetUp]
        public void MakeScene()
        {
            m_Ground = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            m_Ground.name = "Platform ground";
            m_Ground.transform.localScale = new Vector3(40, 1, 40);
            m_Ground.transform.position = new Vector3(200, -0.5f, 0);
            m_Pivot = new GameObject("Rig pivot");
            m_Rig = new GameObject("Rig camera");
            m_Rig.transform.position = new Vector3(200, 20, 0);
            m_Rig.transform.rotation = Quaternion.Euler(90, 0, 0);
            m_Rig.AddComponent<Camera>();
            m_Rig.AddComponent<CameraZoomRig>().origin = m_Rig.transform;
            m_Button = new GameObject("Jump button");
            m_Button.transform.localScale = Vector3.zero;
            GUITexture button = m_Button.AddComponent<GUITexture>();
            button.texture = (Texture)Resources.Load("korva-testhost/White");
            button.pixelInset = new Rect(540, 20, 80, 80);
            var character = new GameObject("Tap character");
            character.transform.position = new Vector3(200, 1.2f, 8);
            character.AddComponent<CharacterController>();
            m_Controller = character.AddComponent<PlatformController>();
            m_Controller.cameraRig = m_Rig;
            m_Controller.rigPivot = m_Pivot.transform;
            m_Controller.jumpButton = button;
            m_Controller.walkSpeed = 3;
            m_Controller.takeOffSpeed = 6;
            EngineHost.StepFrames(30);
        }

        [TestFixtureTearDown]
        public void DropScene()
        {
            foreach (GameObject go in new[] { m_Ground, m_Rig, m_Pivot, m_Button, m_Controller.gameObject })
                Object.Destroy(go);
            EngineHost.StepFrames(1);
        }

        static Vector2 Turned(Vector2 v, float degrees)
        {
            float r = degrees * 0.017453292f;
            return new Vector2(v.x * Mathf.Cos(r) - v.y * Mathf.Sin(r), v.x * Mathf.Sin(r) + v.y * Mathf.Cos(r));
        }

        void Settings(float twistThreshold, float pinchThreshold)
        {
            m_Controller.twistOn = m_Controller.pinchOn = true;
            m_Controller.twistThreshold = twistThreshold;
            m_Controller.pinchThreshold = pinchThreshold;
        }

        [Test]
        public void AQuickTapSteersTowardsTheTappedGround()
        {
            m_Controller.walking = false;
            EngineHost.Touch(0, TouchPhase.Began, Centre);
            EngineHost.StepFrames(1);
            Assert.AreEqual(PlatformController.OneFinger, m_Controller.gestureState);
            EngineHost.Touch(0, TouchPhase.Ended, Centre);
            EngineHost.StepFrames(1);
            Assert.AreEqual(PlatformController.Steering, m_Controller.gestureState);
            Assert.IsTrue(m_Controller.walking);
            Assert.AreEqual(200, m_Controller.moveTarget.x, 0.05f);
            Assert.AreEqual(0, m_Controller.moveTarget.z, 0.05f);
            EngineHost.StepFrames(1);
            Assert.AreEqual(PlatformController.Idle, m_Controller.gestureState, "no finger: reset");
        }

        [Test]
        public void AFingerHeldPastTheHoldTimeSteers()
        {
            EngineHost.Touch(0, TouchPhase.Began, Centre);
            EngineHost.StepFrames(5);
            Assert.AreEqual(PlatformController.OneFinger, m_Controller.gestureState);
            EngineHost.StepFrames(4);  // 0.3 s down
            Assert.AreEqual(PlatformController.Steering, m_Controller.gestureState);
            EngineHost.Touch(0, TouchPhase.Ended, Centre);
            EngineHost.StepFrames(2);
        }

        // Two fingers 240 pixels apart; the second then moves to the given turn and length.
        [TestCase(1f, 5f, 0.5f, 240f, PlatformController.TwoFingers)]
        [TestCase(1f, 5f, 10f, 240f, PlatformController.Twisting)]
        [TestCase(1f, 0f, 0f, 260f, PlatformController.Pinching)]
        [TestCase(1f, 30f, 0f, 260f, PlatformController.TwoFingers)]
        public void TwoFingerGestures(float twistThreshold, float pinchThreshold, float turn, float length, int state)
        {
            Settings(twistThreshold, pinchThreshold);
            Vector2 a = new Vector2(200, 480);
            EngineHost.Touch(0, TouchPhase.Began, a);
            EngineHost.StepFrames(1);
            EngineHost.Touch(1, TouchPhase.Began, a + new Vector2(240, 0));
            EngineHost.StepFrames(1);
            Assert.AreEqual(PlatformController.TwoFingers, m_Controller.gestureState);
            EngineHost.Touch(1, TouchPhase.Moved, a + Turned(new Vector2(length, 0), turn));
            EngineHost.StepFrames(1);
            Assert.AreEqual(state, m_Controller.gestureState);
            // The lifted finger still counts in its last frame; it is lost in the next.
            EngineHost.Touch(0, TouchPhase.Ended, a);
            EngineHost.StepFrames(2);
            Assert.AreEqual(PlatformController.WaitForLift, m_Controller.gestureState,
                            "losing the first finger waits for every finger to lift");
            EngineHost.Touch(1, TouchPhase.Ended, a + Turned(new Vector2(length, 0), turn));
            EngineHost.StepFrames(2);
            Assert.AreEqual(PlatformController.Idle, m_Controller.gestureState);
        }

        [Test]
        public void ATwistTurnsTheRigByTheFingersTurn()
        {
            Settings(1, 1000);
            float yawBefore = m_Controller.rigYawTarget;
            Vector2 a = new Vector2(200, 480);
            EngineHost.Touch(0, TouchPhase.Began, a);
            EngineHost.StepFrames(1);
            EngineHost.Touch(1, TouchPhase.Began, a + new Vector2(240, 0));
            EngineHost.StepFrames(1);
            EngineHost.Touch(1, TouchPhase.Moved, a + Turned(new Vector2(240, 0), 20));
            EngineHost.StepFrames(1);
            Assert.AreEqual(PlatformController.Twisting, m_Controller.gestureState);
            EngineHost.Touch(1, TouchPhase.Moved, a + Turned(new Vector2(240, 0), 30));
            EngineHost.StepFrames(1);
            // The twist runs from the frame it is recognised in: 20 degrees, then 10 more.
            float turned = Mathf.DeltaAngle(yawBefore, m_Controller.rigYawTarget);
            Assert.AreEqual(30, Mathf.Abs(turned), 0.5f);
            Assert.IsFalse(float.IsNaN(m_Pivot.transform.eulerAngles.y));
            EngineHost.Touch(0, TouchPhase.Ended, a);
            EngineHost.Touch(1, TouchPhase.Ended, a + Turned(new Vector2(240, 0), 30));
            EngineHost.StepFrames(2);
        }

        [Test]
        public void ATapOnTheJumpButtonJumpsAndSetsNoWalkTarget()
        {
            m_Controller.walking = false;
            m_Controller.takeOffSpeed = 20;  // above the frame of gravity every move adds
            float standing = m_Controller.transform.position.y;
            Vector2 button = new Vector2(580, 60);
            EngineHost.Touch(0, TouchPhase.Began, button);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, button);
            EngineHost.StepFrames(4);
            Assert.Greater(m_Controller.transform.position.y, standing + 0.5f);
            Assert.IsFalse(m_Controller.walking);
            m_Controller.takeOffSpeed = 6;
            for (int i = 0; i < 60 && !m_Controller.character.isGrounded; i++)
                EngineHost.StepFrames(1);
        }

        [Test]
        public void ATargetCloserThanAUnitEndsTheWalkButStillMovesByTheRemainder()
        {
            Vector3 start = m_Controller.transform.position;
            m_Controller.moveTarget = start + new Vector3(0.5f, 0, 0);
            m_Controller.walking = true;
            EngineHost.StepFrames(1);
            Assert.IsFalse(m_Controller.walking);
            Assert.AreEqual(start.x + 0.5f / 30, m_Controller.transform.position.x, 2e-3);
        }

        [Test]
        public void TheRigPivotTurnsTowardsItsYawTargetOverAboutAThirdOfASecond()
        {
            m_Controller.rigYawTarget = 90;
            EngineHost.StepFrames(3);
            float early = m_Pivot.transform.eulerAngles.y;
            Assert.Greater(early, 1);
            Assert.Less(early, 89);
            EngineHost.StepFrames(60);
            Assert.AreEqual(90, m_Pivot.transform.eulerAngles.y, 0.5f);
            m_Controller.rigYawTarget = 0;
            EngineHost.StepFrames(60);
        }

        [Test]
        public void Z_EndControlStopsTheController()
        {
            // Last by name: the controller stays off for the rest of the fixture.
            m_Controller.EndControl();
            Assert.IsFalse(m_Controller.enabled);
        }
    }
}
