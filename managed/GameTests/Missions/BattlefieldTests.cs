// The first mission as the player sees it once the squad is deployed: where the squad stands and
// the ground's map picture against the tactical map's.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Missions
{
    [TestFixture]
    public class BattlefieldTests
    {
        GameObject[] squad;
        Vector3 deployer;

        // Pop-ups and the briefing pause the game; the deployment waits on game time.
        static void StepRunning(int frames)
        {
            for (int i = 0; i < frames; i++)
            {
                PauseController.Resume();
                EngineHost.StepFrames(1);
            }
        }

        [TestFixtureSetUp]
        public void DeployTheSquad()
        {
            if (!EngineHost.hasBundle) return;
            MissionScenes.SettlePendingLoads();
            PauseController.Resume();
            SceneNavigator.TutorialActive = false;
            SoldierStorage.Roster = null;
            LevelStats.Reset();
            LevelStats.DirectStart = 1;
            Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.FirstMissionSceneIndex));
            EngineHost.StepFrames(1);
            deployer = GameObject.Find("Squad Deployer").transform.position;
            for (int i = 0; i < 30 * 12 && !LevelStats.SquadDeployed; i++) StepRunning(1);
            Assert.IsTrue(LevelStats.SquadDeployed, "the squad is deployed");
            // The camera settles on the squad.
            StepRunning(30 * 3);
            squad = SquadSoldier.GetSquad();
            Assert.That(squad.Length, Is.GreaterThan(0));
        }

        [TestFixtureTearDown]
        public void ResetState()
        {
            PauseController.Resume();
            LevelStats.Reset();
        }

        [Test]
        public void A_TheSquadStandsAroundTheDeployersPlace()
        {
            if (!EngineHost.hasBundle) return;
            foreach (GameObject member in squad)
            {
                Vector3 at = member.transform.position;
                Assert.That(new Vector2(at.x - deployer.x, at.z - deployer.z).magnitude, Is.LessThan(8f), member.name + " at " + at);
            }
        }

        // Each texel of the ground's picture lies where the tactical map puts the same point of the
        // briefing's picture: the picture's left is the map's west and its top the map's north.
        [Test]
        public void B_TheGroundsPictureIsLaidAsTheMapsPicture()
        {
            if (!EngineHost.hasBundle) return;
            TacticalMap map = GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<TacticalMap>();
            if (map.MapRect.width <= 0) map.MapRect = new Rect(0, 0, 100, 100);
            GameObject ground = GameObject.Find("Ground Look");
            Mesh mesh = ground.GetComponent<MeshFilter>().sharedMesh;
            Vector3[] vertices = mesh.vertices;
            Vector2[] uvs = mesh.uv;
            int inside = 0;
            for (int i = 0; i < vertices.Length; i++)
            {
                // Points on the area's edge are held inside it by the map's margin.
                if (uvs[i].x <= 0f || uvs[i].x >= 1f || uvs[i].y <= 0f || uvs[i].y >= 1f) continue;
                Vector3 world = ground.transform.TransformPoint(vertices[i]);
                Vector2 onMap = map.WorldToMap(world);
                float u = (onMap.x - map.MapRect.x) / map.MapRect.width;
                float v = 1f - (onMap.y - map.MapRect.y) / map.MapRect.height;
                Assert.AreEqual(u, uvs[i].x, 1e-3f, "u at " + world);
                Assert.AreEqual(v, uvs[i].y, 1e-3f, "v at " + world);
                inside++;
            }
            Assert.That(inside, Is.GreaterThan(0));
        }

        // A soldier walking a path over open ground goes at its normal pace: 15 units a second of
        // game time (the path is handed over as the path search would, this bundle has no grid).
        [Test]
        public void C_ASoldierWalksAtFifteenUnitsASecond()
        {
            if (!EngineHost.hasBundle) return;
            SquadSoldier soldier = squad[0].GetComponent<SquadSoldier>();
            Vector3 from = soldier.transform.position;
            Pathfinding.Path walk = new Pathfinding.Path();
            walk.points = new[] { from + new Vector3(60, 0, 0), from + new Vector3(120, 0, -20) };
            soldier.OnPathComplete(walk);
            soldier.moving = true;
            StepRunning(10);
            Vector3 start = soldier.transform.position;
            float startTime = Time.time;
            StepRunning(60);
            Vector3 end = soldier.transform.position;
            float speed = new Vector2(end.x - start.x, end.z - start.z).magnitude / (Time.time - startTime);
            Assert.AreEqual(15f, speed, 1f, "walking speed");
        }
    }
}
