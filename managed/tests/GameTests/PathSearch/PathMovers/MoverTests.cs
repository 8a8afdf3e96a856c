// The path mover's steering (nearest segment, waypoint radius and arrival, height ignored, no
// speed towards a waypoint behind, the turn rate, the request cycle without a target, one error
// without anything to move with) and the click target setter.
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace PathMoverTests
{
    public class CountingMover : PathMover
    {
        public int arrivals;
        public override void OnArrived() { arrivals++; }
    }

    [TestFixture]
    public class MoverTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        [TearDown]
        public void Remove()
        {
            foreach (GameObject o in made)
                if (o != null)
                    KorvaEngine.Object.Destroy(o);
            made.Clear();
            EngineHost.StepFrames(1);
        }

        static Vector3 V(float x, float y, float z) { return new Vector3(x, y, z); }

        CountingMover Mover(Vector3 at, bool withController)
        {
            GameObject o = new GameObject("Mover");
            made.Add(o);
            o.transform.position = at;
            if (withController)
                o.AddComponent<CharacterController>();
            CountingMover mover = o.AddComponent<CountingMover>();
            EngineHost.StepFrames(1); // start-up
            return mover;
        }

        static Path PathOf(params Vector3[] points)
        {
            Path path = new Path();
            path.points = points;
            return path;
        }

        [Test]
        public void ArrivingPathsSteerToTheFarEndOfTheNearestSegment()
        {
            CountingMover mover = Mover(V(9, 0, 5), false);
            mover.OnPathReady(PathOf(V(0, 0, 0), V(10, 0, 0), V(10, 0, 10)));
            Assert.AreEqual(2, mover.waypointIndex);
            Vector3[] kept = mover.waypoints;
            Path failed = PathOf(V(1, 0, 1), V(2, 0, 2));
            failed.failed = true;
            mover.OnPathReady(failed);
            Assert.AreSame(kept, mover.waypoints, "a failed path keeps the old waypoints");
            mover.OnPathReady(PathOf(V(3, 0, 3)));
            Assert.AreEqual(2, mover.waypointIndex, "one point: the index stays");
        }

        [Test]
        public void TheLastWaypointIsReachedWithinAFifthOfTheRadius()
        {
            CountingMover mover = Mover(V(0, 0, 0), false);
            mover.OnPathReady(PathOf(V(-5, 0, 0), V(0.5f, 0, 0)));
            using (LogCapture log = new LogCapture())
            {
                mover.Step();
                mover.Step();
                Assert.AreEqual(new[] { GameLiterals.MoverCannotMove + "Mover" }, log.messages.ToArray(),
                                "one error without a clamp or a controller");
            }
            Assert.AreEqual(1, mover.waypointIndex, "still heading for the last point");
            Assert.AreEqual(0, mover.arrivals);
            mover.OnPathReady(PathOf(V(-5, 0, 0), V(0.19f, 0, 0)));
            mover.Step();
            Assert.AreEqual(1, mover.arrivals);
            Assert.AreEqual(2, mover.waypointIndex, "one past the end");
            mover.Step();
            Assert.AreEqual(1, mover.arrivals, "and nothing more until a new path");

            // Heights do not count: 3 above and 0.5 across is passed.
            mover.OnPathReady(PathOf(V(-5, 0, 0), V(0.5f, 3f, 0), V(0, 0, 8)));
            Assert.AreEqual(1, mover.waypointIndex);
            mover.Step();
            Assert.AreEqual(2, mover.waypointIndex);
            mover.StopFollowing();
            mover.Step();
            Assert.AreEqual(-1, mover.waypointIndex);
        }

        [Test]
        public void AWaypointBehindTurnsTheMoverWithoutMovingIt()
        {
            CountingMover mover = Mover(V(20, 1, 0), true);
            mover.OnPathReady(PathOf(V(20, 1, 5), V(20, 1, -10)));
            mover.waypointIndex = 1;
            mover.transform.rotation = Quaternion.identity;
            mover.turnSpeed = 0.02f / Time.deltaTime; // 2 % of the way in this frame
            Vector3 before = mover.transform.position;
            mover.Step();
            Vector3 moved = mover.transform.position - before;
            Assert.AreEqual(0f, new Vector2(moved.x, moved.z).magnitude, 1e-4f, "no speed towards a waypoint behind");
            // A waypoint to the right: 2 % of the 90 degree turn, about the vertical axis only.
            mover.transform.rotation = Quaternion.identity;
            mover.OnPathReady(PathOf(V(20, 1, 0), V(40, 1, 0)));
            mover.waypointIndex = 1;
            mover.Step();
            Vector3 euler = mover.transform.eulerAngles;
            Assert.AreEqual(1.8f, euler.y, 0.01f);
            Assert.AreEqual(0f, euler.x, 1e-4f);
            Assert.AreEqual(0f, euler.z, 1e-4f);
        }

        [Test]
        public void WithoutATargetTheRequestCycleKeepsPolling()
        {
            CountingMover mover = Mover(V(0, 0, 0), false);
            float first = mover.lastRepathTime;
            Assert.AreEqual(Time.time, first, 0.05f, "a request at start-up");
            EngineHost.StepFrames(12);
            Assert.Greater(mover.lastRepathTime, first + 0.2f, "asked again every interval");
        }

        static Event MouseDown(Vector2 guiPosition, int clicks)
        {
            // The engine's Event has no setters for these; the host carries what the fields hold.
            Event e = new Event();
            const BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Instance;
            typeof(Event).GetField("m_Type", flags).SetValue(e, (int)EventType.MouseDown);
            typeof(Event).GetField("m_ClickCount", flags).SetValue(e, clicks);
            typeof(Event).GetField("m_MousePosition", flags).SetValue(e, guiPosition);
            return e;
        }

        [Test]
        public void TheClickTargetSetterPutsTheTargetWhereThePointerIs()
        {
            GameObject eye = new GameObject("Click Camera");
            made.Add(eye);
            eye.tag = "MainCamera";
            eye.transform.position = V(100, 20, 100);
            eye.transform.rotation = Quaternion.Euler(90f, 0f, 0f);
            eye.AddComponent<Camera>();
            GameObject ground = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            made.Add(ground);
            ground.transform.position = V(100, -0.5f, 100);
            ground.transform.localScale = V(40, 1, 40);
            GameObject marker = new GameObject("Marker");
            made.Add(marker);
            GameObject o = new GameObject("Clicker");
            made.Add(o);
            ClickTargetSetter setter = o.AddComponent<ClickTargetSetter>();
            setter.target = marker.transform;
            EngineHost.StepFrames(2);
            Assert.IsNotNull(setter.viewCamera);
            Vector3 centre = setter.viewCamera.WorldToScreenPoint(V(100, 0, 100));
            EngineHost.MoveMouse(new Vector2(centre.x, centre.y));
            EngineHost.StepFrames(1);
            Assert.Less((marker.transform.position - V(100, 0, 100)).magnitude, 0.05f, "every frame");

            setter.onDoubleClickOnly = true;
            Vector3 aside = setter.viewCamera.WorldToScreenPoint(V(105, 0, 97));
            EngineHost.MoveMouse(new Vector2(aside.x, aside.y));
            Vector2 gui = new Vector2(aside.x, Screen.height - aside.y);
            EngineHost.QueueGUIEvent(MouseDown(gui, 1));
            EngineHost.StepFrames(1);
            Assert.Less((marker.transform.position - V(100, 0, 100)).magnitude, 0.05f, "a single click does nothing");
            EngineHost.QueueGUIEvent(MouseDown(gui, 2));
            EngineHost.StepFrames(1);
            Assert.Less((marker.transform.position - V(105, 0, 97)).magnitude, 0.05f, "a double click moves it");
        }
    }
}
