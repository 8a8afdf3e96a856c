// The camera behaviours, the camera rigs and the small motion behaviours: their arithmetic as
// tables, and their effect on objects of an empty level.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Controls
{
    [TestFixture]
    public class CameraAndMotionTests
    {
        [TestCase(370f, 10f)]
        [TestCase(-400f, -20f)]
        [TestCase(100f, 80f)]
        [TestCase(-30f, -20f)]
        [TestCase(45f, 45f)]
        public void OrbitPitchClamps(float angle, float expected)
        {
            Assert.AreEqual(expected, OrbitCamera.ClampAngle(angle, -20, 80), 1e-5);
        }

        // 24 cells in one row at 10 cells a second.
        [TestCase(0f, 0)]
        [TestCase(0.5f, 5)]
        [TestCase(2.4f, 0)]
        public void TheSpriteSheetCellAtATime(float time, int cell)
        {
            var go = new GameObject("Sheet");
            var scroller = go.AddComponent<TextureScroller>();
            scroller.enabled = false;
            Assert.AreEqual(cell, scroller.CellIndex(time));
            Vector2 offset, scale;
            scroller.CellAt(time, out offset, out scale);
            Assert.AreEqual(cell / 24f, offset.x, 1e-6);
            Assert.AreEqual(0, offset.y, 1e-6);
            Assert.AreEqual(new Vector2(1 / 24f, 1), scale);
            Object.Destroy(go);
        }

        [Test]
        public void ALevelDeviceTiltsNothingAndASidewaysTiltPushesAlongX()
        {
            Assert.AreEqual(Vector3.zero, TiltControl.TiltForce(new Vector3(0, 0, -1)));
            Assert.AreEqual(new Vector3(-0.5f, 0, 0.25f), TiltControl.TiltForce(new Vector3(0.25f, 0.5f, -0.8f)));
        }

        [Test]
        public void LayerCullDistancesSetOnlyTheTopFourLayers()
        {
            // The camera's distances can only be written: the test reads what the behaviour
            // handed it.
            var go = new GameObject("Culling camera");
            go.AddComponent<Camera>();
            LayerCullDistances cull = go.AddComponent<LayerCullDistances>();
            EngineHost.ClearLog();
            EngineHost.StepFrames(1);
            float[] distances = cull.distances;
            Assert.AreEqual(32, distances.Length);
            for (int i = 0; i < 28; i++)
                Assert.AreEqual(0, distances[i], "layer " + i);
            Assert.AreEqual(new float[] { 100, 300, 500, 1000 },
                            new[] { distances[28], distances[29], distances[30], distances[31] });
            StringAssert.DoesNotContain("Exception", EngineHost.ReadLog());
            Object.Destroy(go);
            EngineHost.StepFrames(1);
        }

        [TestCase(10f, false)]
        [TestCase(7.9f, true)]
        [TestCase(12.1f, true)]
        public void AFollowerMovesOnlyOutsideItsRange(float away, bool moves)
        {
            var target = new GameObject("Followed");
            target.transform.rotation = Quaternion.Euler(0, 90, 0);
            var follower = new GameObject("Follower");
            follower.transform.position = new Vector3(0, 0, -away);
            follower.AddComponent<FollowCamera>().target = target.transform;
            EngineHost.StepFrames(2);
            bool moved = (follower.transform.position - new Vector3(0, 0, -away)).magnitude > 1e-4;
            Assert.AreEqual(moves, moved);
            Object.Destroy(target);
            Object.Destroy(follower);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void ALookAtWithoutSmoothingFacesTheTargetInTheSameFrame()
        {
            var target = new GameObject("Looked at");
            target.transform.position = new Vector3(5, 0, 5);
            var looker = new GameObject("Looker");
            LookAtTarget look = looker.AddComponent<LookAtTarget>();
            look.target = target.transform;
            look.smooth = false;
            EngineHost.StepFrames(1);
            Vector3 forward = looker.transform.forward;
            Assert.AreEqual(new Vector3(1, 0, 1).normalized.x, forward.x, 1e-4);
            Assert.AreEqual(new Vector3(1, 0, 1).normalized.z, forward.z, 1e-4);
            Object.Destroy(target);
            Object.Destroy(looker);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void ARotationLimiterSnapsBackToTheNearerLimit()
        {
            var go = new GameObject("Limited");
            RotationLimiter limiter = go.AddComponent<RotationLimiter>();
            limiter.axis = 1;
            limiter.minimumAngle = -30;
            limiter.maximumAngle = 30;
            EngineHost.StepFrames(1);
            go.transform.localEulerAngles = new Vector3(0, 20, 0);
            EngineHost.StepFrames(1);
            Assert.AreEqual(20, go.transform.localEulerAngles.y, 1e-3);
            go.transform.localEulerAngles = new Vector3(0, 40, 0);
            EngineHost.StepFrames(1);
            Assert.AreEqual(30, go.transform.localEulerAngles.y, 1e-3);
            Object.Destroy(go);
            EngineHost.StepFrames(1);
        }

        // The near plane through a point 2 units below a camera at the origin looking along +z:
        // the hand-derived clip plane is (0, -1, 0, -2) in camera space (the camera looks down -z
        // there); its scaled copy minus row 3 replaces row 2.
        [Test]
        public void AnObliqueNearPlaneRewritesRowTwoOfTheProjection()
        {
            Matrix4x4 view = Matrix4x4.identity;
            view[2, 2] = -1;  // world to camera: z flips
            float f = 1 / Mathf.Tan(30 * 0.017453292f), near = 0.3f, far = 100;
            Matrix4x4 projection = Matrix4x4.identity;
            projection[0, 0] = f / 1.5f;
            projection[1, 1] = f;
            projection[2, 2] = (far + near) / (near - far);
            projection[2, 3] = 2 * far * near / (near - far);
            projection[3, 2] = -1;
            projection[3, 3] = 0;
            Vector3 point = new Vector3(0, -2, 5);
            Matrix4x4 result = ObliqueClipCamera.ClippedProjection(view, projection, point);
            Vector4 c = new Vector4(0, -1, 0, -2);
            Vector4 q = projection.inverse * new Vector4(1, -1, 1, 1);
            Vector4 scaled = c * (2.0f / Vector4.Dot(c, q));
            for (int j = 0; j < 4; j++)
            {
                Assert.AreEqual(scaled[j] - projection[3, j], result[2, j], 1e-4, "row 2, column " + j);
                Assert.AreEqual(projection[0, j], result[0, j]);
                Assert.AreEqual(projection[3, j], result[3, j]);
            }
        }

        // A rig pivot (the line cast's origin) with the camera 5 units behind it, looking at it.
        [Test]
        public void AZoomRigClampsItsZoomSeeksSmoothlyDownAndAtOnceUpAndIgnoresLayersTwoAndEight()
        {
            var pivot = new GameObject("Zoom pivot");
            pivot.transform.position = new Vector3(500, 1, 0);
            var eye = new GameObject("Zoom camera");
            eye.transform.parent = pivot.transform;
            eye.transform.localPosition = new Vector3(0, 0, -5);
            CameraZoomRig rig = eye.AddComponent<CameraZoomRig>();
            rig.origin = pivot.transform;
            EngineHost.StepFrames(2);
            rig.zoom = 9;
            EngineHost.StepFrames(1);
            Assert.AreEqual(5, rig.zoom, "clamped");
            Assert.AreEqual(5, rig.currentZoom, 1e-4, "a larger zoom is taken at once");
            Assert.AreEqual(0, eye.transform.localPosition.z, 1e-3);
            rig.zoom = 2;
            EngineHost.StepFrames(1);
            Assert.Less(rig.currentZoom, 5);
            Assert.Greater(rig.currentZoom, 2.5f, "a smaller zoom is sought smoothly");
            EngineHost.StepFrames(90);
            Assert.AreEqual(2, rig.currentZoom, 0.05f);

            // A box between the pivot and the wanted place: ignored on layer 8, in the way on 0.
            GameObject wall = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            wall.transform.position = new Vector3(500, 1, -2.5f);
            wall.transform.localScale = new Vector3(4, 4, 0.2f);
            wall.layer = 8;
            rig.zoom = 1;
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, rig.targetZoom, 1e-4, "layer 8 is not cast against");
            wall.layer = 0;
            EngineHost.StepFrames(1);
            // Hit at z = -2.4: its point one unit forward lies 3.6 from the rest place.
            Assert.AreEqual(3.6f, rig.targetZoom, 1e-3);
            Assert.AreEqual(3.6f, rig.currentZoom, 1e-3);
            Object.Destroy(wall);
            Object.Destroy(pivot);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void FollowersKeepToTheirTargets()
        {
            var target = new GameObject("Leader");
            target.transform.position = new Vector3(3, 4, 5);
            target.transform.rotation = Quaternion.Euler(0, 90, 0);
            var exact = new GameObject("Exact follower");
            TransformFollower follower = exact.AddComponent<TransformFollower>();
            follower.target = target.transform;
            follower.followRotation = true;
            var lagging = new GameObject("Lagging follower");
            lagging.transform.position = new Vector3(0, 0, -7);
            lagging.AddComponent<SmoothFollowXY>().target = target.transform;
            EngineHost.StepFrames(1);
            Assert.AreEqual(target.transform.position, exact.transform.position);
            Assert.AreEqual(1, exact.transform.forward.x, 1e-4);
            Vector3 first = lagging.transform.position;
            Assert.Greater(first.x, 0);
            Assert.Less(first.x, 3);
            Assert.AreEqual(-7, first.z, "z stays");
            EngineHost.StepFrames(90);
            Assert.AreEqual(3, lagging.transform.position.x, 0.01f);
            Assert.AreEqual(4, lagging.transform.position.y, 0.01f);
            Object.Destroy(target);
            Object.Destroy(exact);
            Object.Destroy(lagging);
            EngineHost.StepFrames(1);
        }

        // The orbit turns by the frame's axis values (the first finger drives the mouse) times
        // its speeds and the fixed factor 0.02, and keeps its distance from the target.
        [Test]
        public void AnOrbitTurnsByTheAxesTimesItsSpeedsAndTheFixedFactor()
        {
            var target = new GameObject("Orbited");
            target.transform.position = new Vector3(700, 0, 0);
            var eye = new GameObject("Orbit camera");
            OrbitCamera orbit = eye.AddComponent<OrbitCamera>();
            orbit.target = target.transform;
            EngineHost.StepFrames(2);
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(300, 400));
            EngineHost.StepFrames(2);  // the mouse jumps to the finger first
            float yaw = orbit.yaw, pitch = orbit.pitch;
            EngineHost.Touch(0, TouchPhase.Moved, new Vector2(340, 380));
            EngineHost.StepFrames(1);
            float x = Input.GetAxis(OrbitCamera.HorizontalAxis), y = Input.GetAxis(OrbitCamera.VerticalAxis);
            Assert.AreNotEqual(0, x, "the finger moved the mouse");
            Assert.AreEqual(yaw + x * 250 * 0.02f, orbit.yaw, 1e-3);
            Assert.AreEqual(OrbitCamera.ClampAngle(pitch - y * 120 * 0.02f, -20, 80), orbit.pitch, 1e-3);
            Assert.AreEqual(10, Vector3.Distance(eye.transform.position, target.transform.position), 1e-3);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(340, 380));
            EngineHost.StepFrames(1);
            Object.Destroy(target);
            Object.Destroy(eye);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void ATiltedDevicePushesTheBallAndItRollsByTheDistanceOverItsCircumference()
        {
            GameObject ball = GameObject.CreatePrimitive(PrimitiveShape.Sphere);
            ball.transform.position = new Vector3(800, 5, 0);
            Rigidbody body = ball.AddComponent<Rigidbody>();
            body.isKinematic = true;
            TiltControl tilt = ball.AddComponent<TiltControl>();
            tilt.forceScale = 10;
            EngineHost.StepFrames(1);
            Assert.AreEqual(6.2831855f * 0.5f, tilt.circumference, 1e-4);
            EngineHost.Accelerate(new Vector3(0.25f, 0.5f, -0.8f));
            ball.transform.position += new Vector3(1, 0, 0);
            Quaternion before = ball.transform.rotation;
            EngineHost.StepFrames(1);
            Assert.AreEqual(new Vector3(-0.5f, 0, 0.25f), tilt.force);
            float rolled = Quaternion.Angle(before, ball.transform.rotation);
            Assert.AreEqual(360 / tilt.circumference, rolled, 0.01f, "one unit rolled");
            EngineHost.Accelerate(new Vector3(0, 0, -1));
            Object.Destroy(ball);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void AnAxisMoverFollowsTheFirstAxisOnXAndTheSecondOnZ()
        {
            var go = new GameObject("Axis mover");
            go.AddComponent<AxisMover>();
            EngineHost.StepFrames(1);
            EngineHost.SetKey((int)KeyCode.RightArrow, true);
            float moved = 0;
            for (int i = 0; i < 10; i++)
            {
                EngineHost.StepFrames(1);
                moved += Input.GetAxis(AxisMover.FirstAxis);
            }
            EngineHost.SetKey((int)KeyCode.RightArrow, false);
            Assert.Greater(moved, 0);
            Assert.AreEqual(moved, go.transform.position.x, 1e-4, "the sum of the frames' axis values");
            Assert.AreEqual(0, go.transform.position.z, 1e-6);
            EngineHost.StepFrames(30);
            Object.Destroy(go);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void ASmoothLookAtTurnsPartOfTheWayEachFrame()
        {
            var target = new GameObject("Looked at smoothly");
            target.transform.position = new Vector3(5, 0, 0);
            var looker = new GameObject("Smooth looker");
            looker.AddComponent<LookAtTarget>().target = target.transform;
            EngineHost.StepFrames(1);
            float first = Vector3.Angle(looker.transform.forward, Vector3.right);
            Assert.Greater(first, 1, "not there at once");
            Assert.Less(first, 89);
            EngineHost.StepFrames(60);
            Assert.Less(Vector3.Angle(looker.transform.forward, Vector3.right), 0.5f);
            Object.Destroy(target);
            Object.Destroy(looker);
            EngineHost.StepFrames(1);
        }
    }
}
