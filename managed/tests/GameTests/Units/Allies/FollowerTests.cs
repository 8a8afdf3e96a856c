// Followers keeping near a leader on the level's ground: the two follow distances, the repath once
// a second only when the leader moved, facing the leader while standing, the choice of a living
// leader and the return to the waypoints.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Allies
{
    [TestFixture]
    public class FollowerTests
    {
        [TestFixtureSetUp]
        public void ScanTheGrid()
        {
            if (EngineHost.hasBundle) AllyScene.Grid();
        }

        [TearDown]
        public void Clear()
        {
            if (EngineHost.hasBundle) AllyScene.Clear();
        }

        static UnitBase Soldier(Vector3 at)
        {
            return AllyScene.Spawn<UnitBase>(AllyScene.Prefabs.soldier, at, GameLiterals.SquadTag);
        }

        static ScriptedUnitVariant Follower(Vector3 at)
        {
            return AllyScene.Spawn<ScriptedUnitVariant>(AllyScene.Prefabs.follower, at,
                                                        GameLiterals.SecondScriptedUnitTag);
        }

        // Runs the follower's next repath now and reports whether it asked for a path.
        static bool Repaths(ScriptedUnitVariant follower)
        {
            follower.repathTimer = 0;
            follower.moving = false;
            follower.destination = new Vector3(999, 0, 999);
            EngineHost.StepFrames(1);
            return follower.destination != new Vector3(999, 0, 999);
        }

        [Test]
        public void AnAssignedLeaderIsFollowedBeyondSixAndAFoundOneBeyondTen()
        {
            if (!EngineHost.hasBundle) return;
            // leader distance, assigned, follows
            object[][] table = {
                new object[] { 5f, true, false }, new object[] { 8f, true, true },
                new object[] { 8f, false, false }, new object[] { 12f, false, true },
            };
            foreach (object[] row in table)
            {
                UnitBase leader = Soldier(new Vector3(0, 0, 0));
                ScriptedUnitVariant follower = Follower(new Vector3(0, 0, -(float)row[0]));
                if ((bool)row[1]) follower.Follow(leader.gameObject);
                follower.StartFollowing();
                Assert.AreEqual(leader.gameObject, follower.leader);
                Assert.AreEqual(row[1], follower.leaderAssigned);
                Assert.AreEqual(row[2], Repaths(follower), row[0] + " " + row[1]);
                if ((bool)row[2])
                {
                    Assert.AreEqual(leader.transform.position, follower.destination);
                    Assert.IsTrue(follower.moving);
                }
                AllyScene.Clear();
            }
        }

        [Test]
        public void TheRepathComesOnceASecondAndOnlyWhenTheLeaderMovedOrWalks()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase leader = Soldier(new Vector3(20, 0, 20));
            ScriptedUnitVariant follower = Follower(new Vector3(20, 0, 0));
            follower.Follow(leader.gameObject);
            follower.StartFollowing();
            follower.repathTimer = 0;
            EngineHost.StepFrames(1);
            Assert.AreEqual(leader.transform.position, follower.destination);
            Assert.AreEqual(1.0f, follower.repathTimer + Time.fixedDeltaTime, 0.07f, "the interval is set again");

            // The leader stands where the follower is already going: no new request.
            follower.repathTimer = 0;
            follower.moving = false;
            EngineHost.StepFrames(1);
            Assert.IsFalse(follower.moving, "no path for a leader that stayed");
            // It walks: a new request even to the same point.
            leader.moving = true;
            follower.repathTimer = 0;
            EngineHost.StepFrames(1);
            Assert.IsTrue(follower.moving);
            leader.moving = false;
            // Moved: the next request only after a second.
            leader.transform.position = new Vector3(25, 0, 20);
            EngineHost.StepFrames(10);
            Assert.AreEqual(new Vector3(20, 0, 20), follower.destination, "within the second");
            for (int i = 0; i < 30 && follower.destination != leader.transform.position; ++i) EngineHost.StepFrames(1);
            Assert.AreEqual(leader.transform.position, follower.destination, "after it");
        }

        [Test]
        public void AStandingFollowerFacesItsLeaderLevel()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase leader = Soldier(new Vector3(-20, 3, 10));
            ScriptedUnitVariant follower = Follower(new Vector3(-24, 0, 7));
            follower.Follow(leader.gameObject);
            follower.StartFollowing();
            EngineHost.StepFrames(2);
            Assert.IsFalse(follower.moving, "within 6");
            Vector3 toLeader = (new Vector3(-20, 0, 10) - new Vector3(-24, 0, 7)).normalized;
            Assert.AreEqual(0f, Vector3.Distance(toLeader, follower.transform.forward), 1e-4f);
        }

        [Test]
        public void TheLeaderFoundIsTheFirstLivingSquadMemberAndStoppingResumesTheWaypoints()
        {
            if (!EngineHost.hasBundle) return;
            UnitBase fallen = Soldier(new Vector3(30, 0, -30));
            UnitBase living = Soldier(new Vector3(35, 0, -30));
            fallen.health.Current = 0;
            ScriptedUnitVariant follower = Follower(new Vector3(30, 0, -40));
            follower.FindLeader();
            Assert.AreEqual(living.gameObject, follower.leader);
            Assert.AreEqual(living, follower.leaderUnit);
            Assert.IsFalse(follower.leaderAssigned);
            living.health.Current = 0;
            follower.leader = null;
            follower.FindLeader();
            Assert.IsNull(follower.leader, "nobody alive: nothing changes");

            follower.behaviourMode = 2;
            follower.waypoints = new[] { AllyScene.Point("Home", new Vector3(30, 0, -60)) };
            follower.waypointIndex = 0;
            follower.following = true;
            follower.StopFollowing();
            Assert.IsFalse(follower.following);
            Assert.IsTrue(follower.moving);
            Assert.AreEqual(new Vector3(30, 0, -60), follower.destination);
        }
    }
}
