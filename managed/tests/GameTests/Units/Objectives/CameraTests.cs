// The battle camera on the level's main camera, on the manual clock: the damped follow behind and
// above the point ahead of the focus as the formulas give it frame by frame, the clamp to the
// rectangle, the search for the squad, the refocus coroutines, the shake and its offset limits;
// then the zoom by pinches fed through the engine's touch input, the automatic and the hold zoom.
using System.Collections;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Objectives
{
    [TestFixture]
    public class CameraTests
    {
        const float Frame = 1f / 30f;
        BattleCamera follow;
        CameraZoomControl zoom;
        GameObject focus;

        [TestFixtureSetUp]
        public void FindTheCamera()
        {
            if (!EngineHost.hasBundle) return;
            follow = Camera.main.GetComponent<BattleCamera>();
            zoom = Camera.main.GetComponent<CameraZoomControl>();
        }

        [SetUp]
        public void PlaceAFocus()
        {
            if (!EngineHost.hasBundle) return;
            focus = new GameObject("Focus");
            focus.transform.position = new Vector3(500, 0, 500);
            follow.focus = focus.transform;
            follow.hasSquadTarget = true;
            follow.shakeOffset = Vector3.zero;
        }

        [TearDown]
        public void Clear()
        {
            if (!EngineHost.hasBundle) return;
            foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.SquadTag)) Object.Destroy(o);
            Object.Destroy(focus);
            LevelStats.SquadDeployed = false;
            PauseController.paused = false;
            EngineHost.StepFrames(1);
        }

        [Test]
        public void TheCameraStaysBehindAndAboveThePointAheadApproachingItByTheDampedLerps()
        {
            if (!EngineHost.hasBundle) return;
            Transform cam = follow.transform;
            cam.position = new Vector3(480, 40, 400);
            follow.focusPoint = new Vector3(490, 0, 500);
            Vector3 point = follow.focusPoint;
            float height = cam.position.y;
            Vector3 goal = new Vector3(500, 0, 520);  // 20 ahead along the focus's forward (+z)
            for (int frame = 0; frame < 5; ++frame)
            {
                EngineHost.StepFrames(1);
                point = Vector3.Lerp(point, goal, 1.2f * Frame);
                height = Mathf.Lerp(height, goal.y + 75, 2.0f * Frame);
                Vector3 expected = new Vector3(point.x, height, point.z - 110);
                Assert.AreEqual(0f, Vector3.Distance(expected, cam.position), 1e-3f, "frame " + frame);
                Assert.AreEqual(0f, Vector3.Distance(point, follow.focusPoint), 1e-3f);
                Assert.AreEqual(0f, Vector3.Angle(point - cam.position, cam.forward), 0.05f, "looking at the point");
            }
            EngineHost.StepFrames(300);
            Assert.AreEqual(0f, Vector3.Distance(new Vector3(500, 75, 410), cam.position), 0.01f,
                            "110 behind, 75 above");

            // The rectangle: x and z held to [0, 1000].
            foreach (float x in new[] { -5f, 1200f })
            {
                focus.transform.position = new Vector3(x, 0, 500);
                follow.focusPoint = new Vector3(x, 0, 520);
                Assert.IsTrue(follow.FollowAndTestBounds(), "more than 0.1 outside at " + x);
                EngineHost.StepFrames(1);
                Assert.AreEqual(x < 0 ? 0f : 1000f, cam.position.x, 1e-4f);
            }
            focus.transform.position = new Vector3(500, 0, 500);
            follow.focusPoint = new Vector3(500, 0, 520);
            Assert.IsFalse(follow.FollowAndTestBounds());
        }

        [Test]
        public void WithoutAFocusItLooksForTheSquadEveryFourSecondsAndTheDeployedFlagTakesItOnce()
        {
            if (!EngineHost.hasBundle) return;
            Object.Destroy(focus);
            EngineHost.StepFrames(1);
            follow.retryTimer = 4f;
            Vector3 still = follow.transform.position;
            GameObject soldier = new GameObject("Soldier");
            soldier.tag = GameLiterals.SquadTag;
            soldier.transform.position = new Vector3(300, 0, 300);
            follow.hasSquadTarget = false;
            EngineHost.StepFrames(118);
            Assert.IsTrue(follow.focus == null, "3.9 s");
            Assert.AreEqual(still, follow.transform.position, "the camera does not move");
            EngineHost.StepFrames(3);
            Assert.AreEqual(soldier.transform, follow.focus, "after 4 s");
            Assert.IsTrue(follow.hasSquadTarget);

            // The deployed flag hands the squad over once; after that a set focus stays.
            GameObject other = new GameObject("Other");
            follow.focus = other.transform;
            follow.hasSquadTarget = false;
            LevelStats.SquadDeployed = true;
            EngineHost.StepFrames(1);
            Assert.AreEqual(soldier.transform, follow.focus);
            follow.focus = other.transform;
            EngineHost.StepFrames(2);
            Assert.AreEqual(other.transform, follow.focus);
            Object.Destroy(other);
        }

        [Test]
        public void BothRefocusesTakeTheGivenTransformElseTheFirstLivingSoldier()
        {
            if (!EngineHost.hasBundle) return;
            GameObject dead = new GameObject("Dead");
            dead.tag = GameLiterals.SquadTag;
            dead.AddComponent<UnitBase>().dead = true;
            GameObject living = new GameObject("Living");
            living.tag = GameLiterals.SquadTag;
            living.AddComponent<UnitBase>();
            EngineHost.StepFrames(1);
            dead.GetComponent<UnitBase>().dead = true;
            follow.StartCoroutine(follow.RefocusAfterShake(null));
            EngineHost.StepFrames(21);
            Assert.AreEqual(focus.transform, follow.focus, "not before the shake time");
            EngineHost.StepFrames(3);
            Assert.AreEqual(living.transform, follow.focus, "the first living soldier");
            follow.StartCoroutine(follow.RefocusAfterShake(focus.transform));
            EngineHost.StepFrames(24);
            Assert.AreEqual(focus.transform, follow.focus, "the given transform");
            follow.StartCoroutine(follow.RefocusOnSquadAfter(0.5f));
            EngineHost.StepFrames(16);
            Assert.AreEqual(GameObject.FindGameObjectWithTag(GameLiterals.SquadTag).transform, follow.focus);
        }

        [Test]
        public void AShakeIsATweenOfTheSettingsAmountsAndNothingWithoutAFocus()
        {
            if (!EngineHost.hasBundle) return;
            int before = follow.GetComponents(typeof(Tween)).Length;
            follow.focus = null;
            follow.Shake();
            Assert.AreEqual(before, follow.GetComponents(typeof(Tween)).Length, "no focus: no shake");
            follow.focus = focus.transform;
            follow.Shake();
            Component[] tweens = follow.GetComponents(typeof(Tween));
            Assert.AreEqual(before + 1, tweens.Length);
            Tween shake = (Tween)tweens[tweens.Length - 1];
            Hashtable args = shake.args ?? shake.attachedArgs;
            Assert.AreEqual(
                new Vector3(GameSettings.ShakeAmountX, GameSettings.ShakeAmountY, GameSettings.ShakeAmountZ),
                args[Tween.Keys.Amount]);
            Assert.AreEqual(GameSettings.ShakeTime, args[Tween.Keys.Duration]);
            Assert.AreEqual(Tween.Kinds.Shake, args[Tween.Keys.Kind]);
            EngineHost.StepFrames(30);
        }

        [Test]
        public void TheShakeOffsetIsTakenOnlyWithinItsLimits()
        {
            if (!EngineHost.hasBundle) return;
            // delta from zero, taken
            object[][] table = {
                new object[] { new Vector3(29.9f, 0, 0), true }, new object[] { new Vector3(30f, 0, 0), false },
                new object[] { new Vector3(-30f, 0, 0), false }, new object[] { new Vector3(0, -19.9f, 0), true },
                new object[] { new Vector3(0, -20f, 0), false }, new object[] { new Vector3(0, 500f, 0), true },
                new object[] { new Vector3(0, 0, 19.9f), true }, new object[] { new Vector3(0, 0, 20f), false },
                new object[] { new Vector3(0, 0, -500f), true },
            };
            foreach (object[] row in table)
            {
                follow.shakeOffset = Vector3.zero;
                follow.AddShakeOffset((Vector3)row[0]);
                Assert.AreEqual((bool)row[1] ? (Vector3)row[0] : Vector3.zero, follow.shakeOffset, row[0].ToString());
            }
            follow.shakeOffset = new Vector3(0, 2, 0);
            follow.focusPoint = new Vector3(500, 0, 520);
            EngineHost.StepFrames(1);
            Assert.AreEqual(0f,
                            Vector3.Angle(follow.focusPoint + new Vector3(0, 2, 0) - follow.transform.position,
                                          follow.transform.forward),
                            0.05f, "the offset moves the looked-at point too");
            follow.shakeOffset = Vector3.zero;
        }

        // Two fingers at the pixel positions (from the bottom left), for the next frame.
        static void Fingers(TouchPhase phase, float left, float right)
        {
            EngineHost.Touch(0, phase, new Vector2(left, 480), 1);
            EngineHost.Touch(1, phase, new Vector2(right, 480), 1);
        }

        [Test]
        public void APinchZoomsBySeventyAScreenWidthAfterItsFirstFrameAndStopsWhenPausedOrSwitchedOff()
        {
            if (!EngineHost.hasBundle) return;
            EngineHost.SetMultiTouch(true);
            zoom.zoom = 48.5f;
            zoom.autoZoom = false;
            zoom.holdZoom = false;
            Fingers(TouchPhase.Began, 200, 300);
            EngineHost.StepFrames(1);
            Assert.AreEqual(48.5f, zoom.zoom, "the first frame only records");
            Assert.AreEqual(100f, zoom.lastPinchDistance, 1e-3f);
            Fingers(TouchPhase.Moved, 168, 332);  // 64 pixels wider: a tenth of the 640 wide screen
            EngineHost.StepFrames(1);
            Assert.AreEqual(48.5f - 7f, zoom.zoom, 1e-3f);
            Assert.AreEqual(41.5f, Camera.main.fieldOfView, 1e-3f, "written to the camera");
            Fingers(TouchPhase.Moved, 0, 640);
            EngineHost.StepFrames(1);
            Assert.AreEqual(30f, zoom.zoom, "clamped");

            // Paused, held or switched off: the pinch does nothing (a hold zooms on by itself).
            foreach (int gate in new[] { 0, 1, 2 })
            {
                PauseController.paused = gate == 0;
                zoom.holdZoom = gate == 1;
                zoom.zoomEnabled = gate != 2;
                zoom.zoom = 30f;
                float recorded = zoom.lastPinchDistance;
                Fingers(TouchPhase.Moved, 300, 340);
                EngineHost.StepFrames(1);
                Assert.AreEqual(recorded, zoom.lastPinchDistance, "gate " + gate);
                if (gate != 1) Assert.AreEqual(30f, zoom.zoom, "gate " + gate);
            }
            zoom.zoom = 30f;
            PauseController.paused = false;
            zoom.holdZoom = false;
            zoom.zoomEnabled = true;

            // Lifting a finger resets the pinch: the next two-finger frame records again.
            EngineHost.Touch(0, TouchPhase.Stationary, new Vector2(300, 480), 1);
            EngineHost.Touch(1, TouchPhase.Ended, new Vector2(340, 480), 1);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Stationary, new Vector2(300, 480), 1);
            EngineHost.StepFrames(1);
            Assert.AreEqual(-1f, zoom.lastPinchDistance);
            float before = zoom.zoom;
            EngineHost.Touch(0, TouchPhase.Stationary, new Vector2(300, 480), 1);
            EngineHost.Touch(1, TouchPhase.Began, new Vector2(310, 480), 1);
            EngineHost.StepFrames(1);
            Assert.AreEqual(before, zoom.zoom, "only recorded");
            Assert.AreEqual(10f, zoom.lastPinchDistance, 1e-3f);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(300, 480), 1);
            EngineHost.Touch(1, TouchPhase.Ended, new Vector2(310, 480), 1);
            EngineHost.StepFrames(2);
        }

        [Test]
        public void TheAutomaticZoomRunsAtTwentyASecondAndTheHoldZoomDecaysDownToTen()
        {
            if (!EngineHost.hasBundle) return;
            zoom.zoomSpeed = 20f;
            zoom.zoom = 40f;
            zoom.StartAutoZoom(false);
            Assert.IsFalse(zoom.IsZoomOutMode());
            EngineHost.StepFrames(3);
            Assert.AreEqual(40f - 3 * Frame * 20f, zoom.zoom, 1e-3f, "in");
            zoom.ZoomOut();
            Assert.IsTrue(zoom.IsZoomOutMode());
            EngineHost.StepFrames(3);
            Assert.AreEqual(40f, zoom.zoom, 1e-3f, "and out");
            EngineHost.StepFrames(30);
            Assert.AreEqual(48.5f, zoom.zoom, "held at the widest");

            // The hold: the speed scaled by (zoom / 48.5)^2, decaying per fixed step to 1.4.
            zoom.zoom = 24.25f;
            zoom.StartAutoZoom(true);
            Assert.AreEqual(5f, zoom.zoomSpeed, 1e-4f);
            EngineHost.StepFrames(3);
            // Three frames hold four to six fixed steps: the one count whose decayed run matches.
            bool matched = false;
            float value = 0;
            for (int steps = 4; steps <= 6 && !matched; ++steps)
            {
                float speed = 5f;
                value = 24.25f;
                for (int i = 0; i < steps; ++i)
                {
                    if (speed > 1.4f) speed *= 0.975f;
                    value -= Time.fixedDeltaTime * speed;
                }
                matched = System.Math.Abs(speed - zoom.zoomSpeed) < 1e-4f && System.Math.Abs(value - zoom.zoom) < 1e-4f;
            }
            Assert.IsTrue(matched, "0.975 per fixed step: " + zoom.zoomSpeed + " " + zoom.zoom);
            Assert.AreEqual(value, Camera.main.fieldOfView, 1e-4f);
            EngineHost.StepFrames(900);
            Assert.AreEqual(1.4f, zoom.zoomSpeed, 0.04f, "the floor of the speed");
            Assert.AreEqual(10f, zoom.zoom, "never below 10");
            zoom.zoom = 5f;
            zoom.zoomSpeed = 0.5f;
            zoom.StartAutoZoom(true);
            Assert.AreEqual(1.4f, zoom.zoomSpeed, "raised to the floor");
            zoom.autoZoom = false;
            zoom.holdZoom = false;
            zoom.zoomOutMode = true;
            zoom.zoom = 48.5f;
            zoom.zoomSpeed = 20f;
        }
    }
}
