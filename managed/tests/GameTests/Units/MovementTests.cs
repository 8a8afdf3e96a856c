// Walking on the level's ground with a scanned grid: the patrol's path requests, the exact step
// and turn along the delivered corners, the stop at the last corner and after the last waypoint,
// a squad member facing its target, a failed answer; then the ground shadow and the trail over
// real ground colliders.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace GameTests.Units
{
    [TestFixture]
    public class MovementTests
    {
        [TestFixtureSetUp]
        public void ScanTheGrid()
        {
            if (EngineHost.hasBundle) UnitScene.Grid();
        }

        [TearDown]
        public void Clear()
        {
            if (EngineHost.hasBundle) UnitScene.Clear();
        }

        static Transform Point(string name, Vector3 at)
        {
            return UnitScene.Tagged(name, UnitScene.Stranger, at).transform;
        }

        // Steps frames until the answer to the unit's latest request has come back, at most a
        // second: a new path, or a failure.
        static void AwaitPath(UnitBase unit)
        {
            Pathfinding.Path before = unit.path;
            for (int i = 0; i < 30 && unit.path == before && !unit.pathFailed; ++i)
                EngineHost.StepFrames(1);
        }

        // Steps frames until the unit has set out and stopped again, at most six seconds.
        static void Walk(UnitBase unit)
        {
            for (int i = 0; i < 30 && !unit.moving; ++i) EngineHost.StepFrames(1);
            Assert.IsTrue(unit.moving, "set out");
            for (int i = 0; i < 180 && unit.moving; ++i) EngineHost.StepFrames(1);
        }

        [Test]
        public void EachStepMovesSpeedTimesTheFixedStepAndTurnsThirtyPercentTowardTheNextCorner()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase unit = UnitScene.Spawn(new Vector3(0, 0, 0), GameLiterals.EnemySoldierTag);
            unit.waypoints = new[] { Point("A", new Vector3(0, 0, 20)) };
            unit.waypointIndex = -1;
            unit.RequestMove();
            Assert.AreEqual(new Vector3(0, 0, 20), unit.destination);
            AwaitPath(unit);
            Assert.IsNotNull(unit.path, "a path over the grid");
            Assert.IsTrue(unit.moving, "walking after the delay of 0");

            // One step by hand, from a known place and heading, toward a corner with one after it.
            unit.moving = false;
            unit.path.points = new[] { new Vector3(0, 0, 10), new Vector3(10, 0, 10) };
            unit.pathCornerIndex = 0;
            unit.transform.position = Vector3.zero;
            unit.transform.rotation = Quaternion.identity;
            unit.FollowPath();
            float step = 600f * Time.fixedDeltaTime * 0.025f;
            Assert.AreEqual(0f, Vector3.Distance(new Vector3(0, 0, step), unit.transform.position), 1e-4f, "the step");
            Vector3 toNext = new Vector3(10, 0, 10) - Vector3.zero;
            float closed = 0.3f * GameUtility.SignedAngle(Vector3.forward, toNext.normalized, Vector3.up);
            Assert.AreEqual(closed, unit.transform.eulerAngles.y, 1e-3f, "30 % of the angle to the next corner");

            // The last corner: no turn, the corner advances within 3 and the walk ends after it.
            unit.transform.rotation = Quaternion.identity;
            unit.pathCornerIndex = 1;
            unit.transform.position = new Vector3(8, 0, 10);
            unit.FollowPath();
            Assert.AreEqual(0f, unit.transform.eulerAngles.y, 1e-4f);
            Assert.AreEqual(2, unit.pathCornerIndex, "reached within 3.0");
            unit.moving = true;
            unit.FollowPath();
            Assert.IsFalse(unit.moving);
            Assert.AreEqual(0, unit.pathCornerIndex);
        }

        [Test]
        public void APatrolWalksItsWaypointsAndStopsAfterTheLastWithoutLooping()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase unit = UnitScene.Spawn(new Vector3(-10, 0, -10), GameLiterals.EnemySoldierTag);
            GameObject a = Point("A", new Vector3(-10, 0, 5)).gameObject;
            WaypointMarker marker = a.AddComponent<WaypointMarker>();
            unit.waypoints = new[] { a.transform, Point("B", new Vector3(5, 0, 5)) };
            unit.waypointIndex = -1;
            unit.RequestMove();
            Assert.IsTrue(marker.visited);
            Walk(unit);
            Assert.IsFalse(unit.moving, "arrived");
            Assert.Less(UnitScene.Horizontal(unit.transform.position, a.transform.position), 3.0f);
            unit.RequestMove();
            Walk(unit);
            Assert.Less(UnitScene.Horizontal(unit.transform.position, new Vector3(5, 0, 5)), 3.0f);
            Vector3 there = unit.transform.position;
            unit.RequestMove();
            EngineHost.StepFrames(10);
            Assert.IsFalse(unit.moving, "no loop: nothing after the last waypoint");
            Assert.AreEqual(there, unit.transform.position);
        }

        [Test]
        public void AFailedAnswerStopsTheUnitInsteadOfSendingItAlongItsOldPath()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase unit = UnitScene.Spawn(new Vector3(0, 0, -20), GameLiterals.EnemySoldierTag);
            unit.waypoints = new[] { Point("Far", new Vector3(0, 0, 25)), Point("Next", new Vector3(20, 0, 25)) };
            unit.waypointIndex = -1;
            unit.RequestMove();
            AwaitPath(unit);
            EngineHost.StepFrames(5);
            Assert.IsTrue(unit.moving);
            // The next request, re-asked for no graph at all: the search finds no node and the
            // requester delivers the path failed.
            unit.RequestMove();
            unit.pathRequester.RequestPath(unit.transform.position, unit.destination, unit.OnPathComplete, 0);
            AwaitPath(unit);
            Assert.IsTrue(unit.pathFailed, "a failed answer");
            Vector3 at = unit.transform.position;
            EngineHost.StepFrames(10);
            Assert.IsFalse(unit.moving);
            Assert.IsNull(unit.path);
            Assert.AreEqual(at, unit.transform.position, "stands where the answer found it");
        }

        [Test]
        public void ASquadMemberKeepsFacingALivingTargetAndTurnsOnceItIsDead()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase soldier = UnitScene.Spawn(Vector3.zero, GameLiterals.SquadTag);
            UnitBase enemy = UnitScene.Spawn(new Vector3(-20, 0, 0), GameLiterals.EnemySoldierTag);
            soldier.target = enemy.transform;
            soldier.path = new Path();
            soldier.path.points = new[] { new Vector3(0, 0, 10), new Vector3(10, 0, 10) };
            soldier.pathCornerIndex = 0;
            soldier.transform.rotation = Quaternion.identity;
            soldier.FollowPath();
            Assert.AreEqual(0f, soldier.transform.eulerAngles.y, 1e-4f, "no turn toward the path");
            enemy.dead = true;
            soldier.FollowPath();
            Assert.AreEqual(13.5f, soldier.transform.eulerAngles.y, 0.5f, "turns once the target is dead");
        }

        [Test]
        public void TheShadowGrowsAndFadesWithTheHeightAndIsPlacedOnceWhileStanding()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase unit = UnitScene.Spawn(new Vector3(20, 0, 20), GameLiterals.EnemySoldierTag);
            Transform shadow = unit.groundShadow;
            Vector3 baseScale = unit.shadowBaseScale;
            Assert.IsTrue(unit.shadowPlaced);
            Assert.AreEqual(0f, Vector3.Distance(new Vector3(20, 0.3f, 20), shadow.position), 1e-3f);
            Assert.AreEqual(baseScale, shadow.localScale);
            Assert.AreEqual(1f, shadow.renderer.material.color.a, 1e-4f);

            // Standing, the shadow stays where it was placed.
            unit.transform.position = new Vector3(20, 26.5f, 20);
            EngineHost.StepFrames(1);
            Assert.AreEqual(0f, Vector3.Distance(new Vector3(20, 0.3f, 20), shadow.position), 1e-3f);

            // Moving (or dying), it follows: at 26.5 above the ground scale x (1 + 5 / 2), alpha 0.5.
            unit.dying = true;
            EngineHost.StepFrames(1);
            Assert.AreEqual(0f, Vector3.Distance(baseScale * 3.5f, shadow.localScale), 1e-3f);
            Assert.AreEqual(0.5f, shadow.renderer.material.color.a, 1e-3f);
            Assert.AreEqual(0f, Vector3.Distance(new Vector3(20, 0.3f, 20), shadow.position), 1e-3f);

            // Beyond the ray's reach the ground is not found: the shadow waits at the offset above.
            unit.transform.position = new Vector3(20, 60f, 20);
            EngineHost.StepFrames(1);
            Assert.AreEqual(0f, Vector3.Distance(new Vector3(20, 60.3f, 20), shadow.position), 1e-3f);
            unit.dying = false;
        }

        [Test]
        public void TheTrailEmitsOnlyWithinTwoOfTheTrailGroundAtTheSlowPace()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase unit = UnitScene.Spawn(new Vector3(60, 0.1f, -60), GameLiterals.EnemySoldierTag);
            ParticleEmitter trail = unit.trailEmitter.particleEmitter;
            trail.emit = false;
            unit.SetSlowPace();
            Assert.AreEqual(300f, unit.speed);
            EngineHost.StepFrames(1);
            Assert.IsTrue(trail.emit, "on the mud");
            Assert.AreEqual(0f, Vector3.Distance(new Vector3(60, 0.3f, -60), unit.trailEmitter.position), 1e-3f);
            unit.transform.position = new Vector3(60, 3f, -60);
            EngineHost.StepFrames(1);
            Assert.IsFalse(trail.emit, "2.9 above the mud");
            unit.SetNormalPace();
            Assert.AreEqual(600f, unit.speed);
            Assert.IsFalse(unit.slowPace);
        }
    }
}
