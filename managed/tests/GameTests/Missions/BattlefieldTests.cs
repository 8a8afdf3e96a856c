// The first mission as the player sees it once the squad is deployed: where the squad stands, how
// fast a soldier walks, the ground's map picture against the tactical map's, how big the squad's
// models stand on the screen and what the battle camera shows.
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
        Transform[] families;
        Vector3[] atDeployment, settled;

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
            SquadDeployer deploying = GameObject.Find("Squad Deployer").GetComponent<SquadDeployer>();
            deployer = deploying.transform.position;
            families = new[] { deploying.SoldierPrefab,         deploying.SpecialistPrefabType1,
                               deploying.SpecialistPrefabType2, deploying.SpecialistPrefabType3,
                               deploying.SpecialistPrefabType4, deploying.SpecialistPrefabType20 };
            for (int i = 0; i < 30 * 12 && !LevelStats.SquadDeployed; i++) StepRunning(1);
            Assert.IsTrue(LevelStats.SquadDeployed, "the squad is deployed");
            StepRunning(1);
            // What the player sees the moment the squad lands: each soldier's feet and head on the
            // screen, before the camera has had time to settle.
            atDeployment = SquadOnScreen();
            // The camera settles on the squad.
            StepRunning(30 * 3);
            settled = SquadOnScreen();
            squad = SquadSoldier.GetSquad();
            Assert.That(squad.Length, Is.GreaterThan(0));
        }

        // Each soldier's feet and head (7.5 above) as screen points, in pairs.
        static Vector3[] SquadOnScreen()
        {
            return SquadSoldier.GetSquad()
                .SelectMany(member => new[] { member.transform.position,
                                              member.transform.position + new Vector3(0, 7.5f, 0) })
                .Select(point => Camera.main.WorldToScreenPoint(point))
                .ToArray();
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
                Assert.That(new Vector2(at.x - deployer.x, at.z - deployer.z).magnitude, Is.LessThan(8f),
                            member.name + " at " + at);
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

            // The briefing's picture is the ground's layout drawn smaller: block by block it matches
            // the ground's picture far better than the same picture turned half round would.
            Texture2D painted = (Texture2D)ground.renderer.sharedMaterial.mainTexture;
            Texture2D briefing = (Texture2D)Resources.Load(GameLiterals.MapImagePrefix + 1, typeof(Texture));
            Assert.IsNotNull(briefing, "the briefing's map picture");
            Assert.That(painted.width / ground.renderer.bounds.size.x, Is.AtLeast(2.5f), "texels a unit on the ground");
            Color[] big = painted.GetPixels(), small = briefing.GetPixels();
            const int Blocks = 32;
            float same = 0, turned = 0;
            for (int by = 0; by < Blocks; by++)
                for (int bx = 0; bx < Blocks; bx++)
                {
                    Color g = BlockMean(big, painted.width, bx, by, Blocks),
                          m = BlockMean(small, briefing.width, bx, by, Blocks);
                    Color t = BlockMean(small, briefing.width, Blocks - 1 - bx, Blocks - 1 - by, Blocks);
                    same += Mathf.Abs(g.r - m.r) + Mathf.Abs(g.g - m.g) + Mathf.Abs(g.b - m.b);
                    turned += Mathf.Abs(g.r - t.r) + Mathf.Abs(g.g - t.g) + Mathf.Abs(g.b - t.b);
                }
            Assert.That(same * 3, Is.LessThan(turned), "the briefing's picture matches the ground's");
        }

        // The mean colour of block (bx, by) of a square picture cut into blocks × blocks.
        static Color BlockMean(Color[] texels, int size, int bx, int by, int blocks)
        {
            int side = size / blocks;
            Color sum = new Color(0, 0, 0, 0);
            for (int y = by * side; y < (by + 1) * side; y++)
                for (int x = bx * side; x < (bx + 1) * side; x++)
                    sum += texels[y * size + x];
            float n = side * side;
            return new Color(sum.r / n, sum.g / n, sum.b / n, sum.a / n);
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

        // Every unit family of the mission (each object, placed or a template, whose skinned model
        // sits on a child of it): standing at least 24 points high on the phone's 480-point height
        // where the camera shows the deployed squad (12 for the low creatures), with the clips the
        // unit code plays by name, and a health bar where it has a health.
        [Test]
        public void D_EveryUnitFamilyStandsOutOnTheScreen()
        {
            if (!EngineHost.hasBundle) return;
            var units = Resources.FindObjectsOfTypeAll(typeof(SkinnedMeshRenderer)).Cast<SkinnedMeshRenderer>()
                .Where(model => model.transform.parent != null).Select(model => model.transform.parent.gameObject)
                .GroupBy(unit => unit.name).Select(named => named.First()).ToList();
            foreach (Transform family in families)
                Assert.IsTrue(units.Any(unit => unit.name == family.name), family.name + " has a model");
            foreach (GameObject unit in units)
            {
                SkinnedMeshRenderer model = unit.GetComponentsInChildren<SkinnedMeshRenderer>(true).First();
                bool creature = unit.transform.Find(model.name + "/Torso") != null;
                float tall = model.sharedMesh.bounds.size.y * model.transform.lossyScale.y;
                Vector3 at = squad[0].transform.position;
                Vector3 feet = Camera.main.WorldToScreenPoint(at),
                        head = Camera.main.WorldToScreenPoint(at + new Vector3(0, tall, 0));
                Assert.That((head - feet).magnitude * 480f / Screen.height, Is.AtLeast(creature ? 12f : 24f),
                            unit.name);
                string[] played = creature ? new[] { "idle", "run", "walk", "bite", "death" }
                                           : new[] { "idle", "run", "walk", "walkaim", "aim", "fire", "hit", "death",
                                                     "dying", "deadpose" };
                if (unit.CompareTag(GameLiterals.SquadTag)) played = played.Concat(new[] { "cheer" }).ToArray();
                Assert.IsNotNull(unit.animation, unit.name + "'s clips");
                foreach (string clip in played)
                    Assert.IsNotNull(unit.animation[clip], unit.name + " plays " + clip);
                if (unit.GetComponent<UnitHealth>() != null)
                {
                    Transform bar = unit.transform.Find(GameLiterals.HealthBarChildName);
                    Assert.IsTrue(bar != null && bar.GetComponent<HealthBar>() != null, unit.name + "'s health bar");
                }
            }
        }

        // The camera's screen corners look down onto drawn ground, the map's or the field round
        // it, so no sky shows past the map's edge; every soldier is on the screen.
        [Test]
        public void E_TheCameraShowsTheSquadOverGround()
        {
            if (!EngineHost.hasBundle) return;
            Camera view = Camera.main;
            string[] sheets = { "Ground Look", "Field NW", "Field N", "Field NE", "Field W", "Field E", "Field SW",
                                "Field S", "Field SE", "Field North", "Field South", "Field West", "Field East" };
            foreach (Vector2 corner in new[] { new Vector2(0, 0), new Vector2(Screen.width - 1, 0),
                                               new Vector2(0, Screen.height - 1),
                                               new Vector2(Screen.width - 1, Screen.height - 1) })
            {
                Ray ray = view.ScreenPointToRay(new Vector3(corner.x, corner.y, 0));
                Assert.That(ray.direction.y, Is.LessThan(0f), "corner " + corner + " looks down");
                Vector3 hit = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
                Assert.IsTrue(sheets.Any(name => OnSheet(GameObject.Find(name), hit)),
                              "corner " + corner + " on ground at " + hit);
            }
            // Every soldier on the screen once the camera has settled (before the walk above took
            // the leader away), and already at the moment of deployment: no glide in from afar with
            // the soldiers as specks.
            foreach (Vector3[] shot in new[] { settled, atDeployment })
            {
                Assert.That(shot.Length, Is.GreaterThan(0));
                string when = shot == settled ? " once settled" : " at deployment";
                for (int i = 0; i < shot.Length; i += 2)
                {
                    Vector3 feet = shot[i], head = shot[i + 1];
                    Assert.That(new[] { feet.x / Screen.width, feet.y / Screen.height, head.y / Screen.height },
                                Has.All.InRange(0f, 1f), "soldier " + i / 2 + " on the screen" + when);
                    Assert.That(feet.z, Is.GreaterThan(0f), "soldier " + i / 2 + " before the camera" + when);
                    Assert.That((head - feet).magnitude * 480f / Screen.height, Is.AtLeast(24f),
                                "soldier " + i / 2 + "'s height" + when);
                }
            }
        }

        // A hit on a soldier flashes the screen's border red: four strips, clear until the hit, seen
        // a few frames after it and clear again once the flash is over.
        [Test]
        public void F_AHitSoldierFlashesTheScreensBorder()
        {
            if (!EngineHost.hasBundle) return;
            DamageFlashOverlay flash =
                GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<DamageFlashOverlay>();
            Assert.IsNotNull(flash, "the mission's damage flash");
            GUITexture[] strips = flash.Edges.Where(edge => edge != null).Select(edge => edge.guiTexture).ToArray();
            Assert.AreEqual(4, strips.Count(strip => strip != null), "four strips");
            Assert.That(strips.Select(strip => strip.color.a), Has.All.EqualTo(0f), "clear before a hit");
            SquadSoldier soldier = squad[squad.Length - 1].GetComponent<SquadSoldier>();
            soldier.TakeDamage(1, null, false, soldier.transform.position, 0, 0, false, 0);
            StepRunning(3);
            Assert.That(strips.Select(strip => strip.color.a), Has.All.GreaterThan(0f), "seen after the hit");
            StepRunning(30);
            Assert.That(strips.Select(strip => strip.color.a), Has.All.EqualTo(0f), "clear again");
        }

        static bool OnSheet(GameObject sheet, Vector3 point)
        {
            Bounds b = sheet.renderer.bounds;
            return point.x >= b.min.x && point.x <= b.max.x && point.z >= b.min.z && point.z <= b.max.z;
        }
    }
}
