// The joystick controls and the tap-to-move controller moving a real character controller over a
// ground box; the joysticks they read are switched off, so each test sets their axes and taps.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Controls
{
    [TestFixture]
    public class CharacterControlsTests
    {
        const float Frame = 1 / 30f;
        GameObject m_Ground;

        [TestFixtureSetUp]
        public void MakeGround()
        {
            m_Ground = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            m_Ground.name = "Ground";
            m_Ground.transform.localScale = new Vector3(200, 1, 200);
            m_Ground.transform.position = new Vector3(0, -0.5f, 0);
        }

        [TestFixtureTearDown]
        public void DropGround()
        {
            Object.Destroy(m_Ground);
            EngineHost.StepFrames(1);
        }

        static TouchJoystick IdleStick(string name)
        {
            var go = new GameObject(name);
            var stick = go.AddComponent<TouchJoystick>();
            stick.enabled = false;
            return stick;
        }

        static T Character<T>(Vector3 at) where T : MonoBehaviour
        {
            var go = new GameObject("Character");
            go.transform.position = at;
            go.AddComponent<CharacterController>();
            return go.AddComponent<T>();
        }

        static void Drop(params Component[] parts)
        {
            foreach (Component part in parts)
                Object.Destroy(part.gameObject);
            EngineHost.StepFrames(1);
        }

        static void Settle(CharacterController character)
        {
            for (int i = 0; i < 90 && !character.isGrounded; i++)
                EngineHost.StepFrames(1);
            Assert.IsTrue(character.isGrounded, "the character reaches the ground");
        }

        JoystickWalkControl Walker(Vector3 at, out TouchJoystick walk, out TouchJoystick turn)
        {
            walk = IdleStick("Walk stick");
            turn = IdleStick("Turn stick");
            var pivot = new GameObject("Pivot");
            JoystickWalkControl walker = Character<JoystickWalkControl>(at);
            walker.walkStick = walk;
            walker.turnStick = turn;
            walker.viewPivot = pivot.transform;
            walker.viewFrame = pivot.transform;
            EngineHost.StepFrames(1);
            Settle(walker.character);
            return walker;
        }

        [Test]
        public void AWalkerAtRestOnlyPressesTheGround()
        {
            TouchJoystick walk, turn;
            JoystickWalkControl walker = Walker(new Vector3(0, 1.2f, 0), out walk, out turn);
            Vector3 before = walker.transform.position;
            EngineHost.StepFrames(5);
            Vector3 after = walker.transform.position;
            Assert.AreEqual(before.x, after.x, 1e-4);
            Assert.AreEqual(before.z, after.z, 1e-4);
            Assert.IsTrue(walker.character.isGrounded);
            Assert.AreEqual(Vector3.zero, walker.carriedVelocity);
            Drop(walker, walk, turn, walker.viewPivot);
        }

        [Test]
        public void ADiagonalStickWalksAtRunSpeedTimesTheLargerAxis()
        {
            TouchJoystick walk, turn;
            JoystickWalkControl walker = Walker(new Vector3(10, 1.2f, 0), out walk, out turn);
            walk.axes = new Vector2(0.7f, 0.7f);
            EngineHost.StepFrames(1);
            Vector3 before = walker.transform.position;
            EngineHost.StepFrames(1);
            Vector3 step = walker.transform.position - before;
            float expected = walker.runSpeed * 0.7f * Frame / Mathf.Sqrt(2);
            Assert.AreEqual(expected, step.x, 2e-3);
            Assert.AreEqual(expected, step.z, 2e-3);
            Drop(walker, walk, turn, walker.viewPivot);
        }

        [Test]
        public void OnlyASecondTapJumpsAndOnlyOnceUntilTheStickIsFree()
        {
            TouchJoystick walk, turn;
            JoystickWalkControl walker = Walker(new Vector3(20, 1.2f, 0), out walk, out turn);
            // Each frame adds one frame of gravity besides the carried speed: the default take-off
            // speed of 8 starts a jump that never leaves the ground, 16 lifts off.
            walker.takeOffSpeed = 16;
            float standing = walker.transform.position.y;
            turn.taps = 1;
            turn.heldFingerId = 0;
            EngineHost.StepFrames(3);
            Assert.IsTrue(walker.character.isGrounded, "a single tap does not jump");
            turn.taps = 2;
            EngineHost.StepFrames(1);
            Assert.IsFalse(walker.jumpArmed);
            EngineHost.StepFrames(3);
            Assert.Greater(walker.transform.position.y, standing + 0.5f, "took off");
            // In the air the stick steers at a quarter of its ground speed.
            walk.axes = new Vector2(1, 0);
            EngineHost.StepFrames(1);
            Vector3 before = walker.transform.position;
            EngineHost.StepFrames(1);
            Assert.IsFalse(walker.character.isGrounded);
            Assert.AreEqual(walker.runSpeed * walker.airControl * Frame, walker.transform.position.x - before.x, 2e-3);
            walk.axes = Vector2.zero;
            Settle(walker.character);
            EngineHost.StepFrames(2);
            Assert.IsTrue(walker.character.isGrounded, "the held stick does not jump again");
            turn.heldFingerId = -1;
            turn.taps = 0;  // the tap window has run out
            EngineHost.StepFrames(1);
            Assert.IsTrue(walker.jumpArmed, "re-armed once the stick is free");
            Drop(walker, walk, turn, walker.viewPivot);
        }

        [Test]
        public void AFirstPersonStickPulledBackMovesAtTheReverseSpeed()
        {
            TouchJoystick walk = IdleStick("Walk stick"), turn = IdleStick("Turn stick");
            var pivot = new GameObject("Pivot");
            JoystickFirstPersonControl walker = Character<JoystickFirstPersonControl>(new Vector3(30, 1.2f, 0));
            walker.walkStick = walk;
            walker.turnStick = turn;
            walker.viewPivot = pivot.transform;
            EngineHost.StepFrames(1);
            Settle(walker.character);
            walk.axes = new Vector2(0, -1);
            EngineHost.StepFrames(1);
            Vector3 before = walker.transform.position;
            EngineHost.StepFrames(1);
            Vector3 step = walker.transform.position - before;
            Assert.AreEqual(-walker.reverseSpeed * Frame, step.z, 2e-3);
            Assert.AreEqual(0, step.x, 1e-3);
            Drop(walker, walk, turn, pivot.transform);
        }

        // (acceleration x, y, z) → turn (yaw, pitch) before the turn rate.
        [TestCase(0f, 0f, -1f, 0f, 0f)]
        [TestCase(-0.8f, 0f, -0.5f, 0f, 0.5f)]
        [TestCase(-0.2f, 0f, -0.5f, 0f, -0.5f)]
        [TestCase(-0.5f, 0f, -0.5f, 0f, 0f)]
        [TestCase(-0.8f, 0f, 0.5f, 0f, 0f)]
        [TestCase(0f, 0.55f, -1f, -0.5f, 0f)]
        [TestCase(0f, 0.05f, -1f, 0f, 0f)]
        public void TiltSteering(float ax, float ay, float az, float yaw, float pitch)
        {
            var go = new GameObject("Tilt");
            var control = go.AddComponent<JoystickFirstPersonControl>();
            control.enabled = false;
            Vector2 turn = control.TiltTurn(new Vector3(ax, ay, az));
            Assert.AreEqual(yaw, turn.x, 1e-5);
            Assert.AreEqual(pitch, turn.y, 1e-5);
            Object.Destroy(go);
        }

        [Test]
        public void ASideScrollerJumpsAtOnceAndAgainOnlyAfterAReleaseOnTheGround()
        {
            TouchJoystick walk = IdleStick("Walk stick"), pad = IdleStick("Jump pad");
            JoystickSideScrollControl scroller = Character<JoystickSideScrollControl>(new Vector3(40, 1.2f, 0));
            scroller.walkStick = walk;
            scroller.jumpPad = pad;
            EngineHost.StepFrames(1);
            Settle(scroller.character);
            float standing = scroller.transform.position.y;
            pad.heldFingerId = 1;
            EngineHost.StepFrames(1);
            Assert.IsFalse(scroller.jumpArmed);
            EngineHost.StepFrames(3);
            Assert.Greater(scroller.transform.position.y, standing + 0.5f);
            Settle(scroller.character);
            EngineHost.StepFrames(2);
            Assert.IsTrue(scroller.character.isGrounded, "the held pad does not jump again");
            pad.heldFingerId = -1;
            EngineHost.StepFrames(1);
            pad.heldFingerId = 1;
            EngineHost.StepFrames(1);
            Assert.IsFalse(scroller.character.isGrounded, "a new touch jumps again");
            Drop(scroller, walk, pad);
        }

        [Test]
        public void CosinesStayInsideTheRangeOfTheArcCosine()
        {
            Assert.AreEqual(1, PlatformController.CosineBetween(Vector2.zero, new Vector2(1, 0)));
            Assert.AreEqual(-1,
                            PlatformController.CosineBetween(new Vector2(1e-3f, 1e-20f), new Vector2(-3e7f, -1e-12f)));
            Assert.IsFalse(float.IsNaN(
                Mathf.Acos(PlatformController.CosineBetween(new Vector2(0.1f, 0.3f), new Vector2(0.1f, 0.3f)))));
        }

        // Backing off slides the pivot back by three quarters of the stick; side-stepping moves it
        // against the step by half of it.
        [TestCase(0f, -1f, 0f, -0.75f)]
        [TestCase(1f, 0f, -0.5f, 0f)]
        public void AChaseCameraPivotSlidesWithTheStick(float x, float y, float pivotX, float pivotZ)
        {
            TouchJoystick walk = IdleStick("Walk stick"), turn = IdleStick("Turn stick");
            var pivot = new GameObject("Chase pivot");
            JoystickChaseControl chaser = Character<JoystickChaseControl>(new Vector3(50, 1.2f, 0));
            chaser.walkStick = walk;
            chaser.turnStick = turn;
            chaser.viewPivot = pivot.transform;
            EngineHost.StepFrames(1);
            Settle(chaser.character);
            walk.axes = new Vector2(x, y);
            EngineHost.StepFrames(90);
            Assert.AreEqual(pivotX, pivot.transform.localPosition.x, 0.01f);
            Assert.AreEqual(pivotZ, pivot.transform.localPosition.z, 0.01f);
            chaser.EndControl();
            Assert.IsFalse(chaser.enabled);
            Assert.IsFalse(walk.gameObject.active, "ending control hides the joysticks");
            Drop(chaser, walk, turn, pivot.transform);
        }

        [Test]
        public void TheTurnStickTurnsThePivotAtItsRatesAndTheWalkerFacesItsTravel()
        {
            TouchJoystick walk, turn;
            JoystickWalkControl walker = Walker(new Vector3(60, 1.2f, 0), out walk, out turn);
            turn.axes = new Vector2(1, 0.5f);
            walk.axes = new Vector2(1, 0);
            EngineHost.StepFrames(3);
            Vector3 angles = walker.viewPivot.eulerAngles;
            Assert.AreEqual(3 * 50 * Frame, angles.y, 1e-3, "yaw at 50 degrees a second");
            Assert.AreEqual(3 * 12.5f * Frame, angles.x, 1e-3, "pitch at 25 degrees a second");
            turn.axes = Vector2.zero;
            EngineHost.StepFrames(2);
            Vector3 velocity = walker.character.velocity;
            velocity.y = 0;
            Assert.Greater(velocity.magnitude, CharacterMotion.TurnToTravelSpeed);
            Assert.AreEqual(velocity.normalized.x, walker.transform.forward.x, 1e-3, "faces its travel");
            Assert.AreEqual(velocity.normalized.z, walker.transform.forward.z, 1e-3);
            Drop(walker, walk, turn, walker.viewPivot);
        }
    }
}
