// The first mission as the player sees it once the squad is deployed: where the squad stands, how
// fast a soldier walks, the ground's layout against the briefing's map picture, how big the
// squad's models stand on the screen and what the battle camera shows; then every mission's start.
using System.Collections.Generic;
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
            OpenDeployed(GameLiterals.FirstMissionSceneIndex, out atDeployment, out settled, deploying =>
            {
                deployer = deploying.transform.position;
                families = new[] { deploying.SoldierPrefab,         deploying.SpecialistPrefabType1,
                                   deploying.SpecialistPrefabType2, deploying.SpecialistPrefabType3,
                                   deploying.SpecialistPrefabType4, deploying.SpecialistPrefabType20 };
            });
            squad = SquadSoldier.GetSquad();
            Assert.That(squad.Length, Is.GreaterThan(0));
        }

        // Loads the mission scene and lets its squad deploy: what the player sees the moment the squad
        // lands (each soldier's feet and head on the screen, before the camera has had time to
        // settle) and once the camera has settled on it; the deployer is shown to beforehand before
        // it goes.
        static void OpenDeployed(int sceneIndex, out Vector3[] landing, out Vector3[] later,
                                 System.Action<SquadDeployer> beforehand = null)
        {
            MissionScenes.SettlePendingLoads();
            PauseController.Resume();
            SceneNavigator.TutorialActive = false;
            SoldierStorage.Roster = null;
            LevelStats.Reset();
            LevelStats.DirectStart = 1;
            LevelStats.SquadDeployed = false;  // the last mission's squad
            Assert.IsTrue(EngineHost.LoadLevelAt(sceneIndex));
            EngineHost.StepFrames(1);
            if (beforehand != null) beforehand(GameObject.Find("Squad Deployer").GetComponent<SquadDeployer>());
            for (int i = 0; i < 30 * 12 && !LevelStats.SquadDeployed; i++) StepRunning(1);
            Assert.IsTrue(LevelStats.SquadDeployed, "the squad is deployed in " + Application.loadedLevelName);
            StepRunning(1);
            landing = SquadOnScreen();
            StepRunning(30 * 3);
            later = SquadOnScreen();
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

        // The briefing's map picture shows the ground's layout where the tactical map puts it, not
        // turned half round: the middle line of each road and the middle of each pond on the ground
        // fall on road and water in the picture (the turned places mostly do not), and so do the
        // targets' and the zone's marks; the briefing shows all of it; the floor is sharp at the
        // battle camera's zoom.
        [Test]
        public void B_TheGroundsLayoutIsTheMapsPicture()
        {
            if (!EngineHost.hasBundle) return;
            GameObject ground = GameObject.Find("Ground Look");
            Texture floor = ground.renderer.sharedMaterial.mainTexture;
            float repeats = ground.GetComponent<MeshFilter>().sharedMesh.uv.Max(uv => uv.x);
            Assert.That(floor.width * repeats / ground.renderer.bounds.size.x, Is.AtLeast(8f),
                        "texels a unit on the ground");
            LayoutIsOnTheMap(1);
            // The briefing shows the whole picture, not a corner of it.
            Vector2[] shown = GameObject.Find("Briefing Map").GetComponent<MeshFilter>().sharedMesh.uv;
            Assert.That(new[] { shown.Min(uv => uv.x), shown.Min(uv => uv.y) }, Has.All.EqualTo(0f).Within(0.01f));
            Assert.That(new[] { shown.Max(uv => uv.x), shown.Max(uv => uv.y) }, Has.All.EqualTo(1f).Within(0.01f));
        }

        // The map point of a world position as a texel of the level's map picture, or of the position
        // turned half round about the map's middle.
        static Color OnMap(TacticalMap map, Texture2D picture, Color[] texels, Vector3 world, bool turned)
        {
            Vector2 onMap = map.WorldToMap(world);
            float u = (onMap.x - map.MapRect.x) / map.MapRect.width;
            float v = 1f - (onMap.y - map.MapRect.y) / map.MapRect.height;
            if (turned)
            {
                u = 1f - u;
                v = 1f - v;
            }
            int x = Mathf.Clamp((int)(u * picture.width), 0, picture.width - 1);
            int y = Mathf.Clamp((int)(v * picture.height), 0, picture.height - 1);
            return texels[y * picture.width + x];
        }

        static bool Road(Color c) { return c.r > 0.65f && c.r > c.b + 0.2f; }
        static bool Water(Color c) { return c.b > c.r + 0.1f && c.b > c.g; }
        static bool Zone(Color c) { return c.g > 0.8f && c.r < 0.5f; }
        static bool Target(Color c) { return c.r > 0.7f && c.b < 0.3f && c.g < 0.7f; }

        // The share of the points whose texel passes, as laid and turned half round.
        static void Share(string what, List<Vector3> points, System.Func<Color, bool> passes, TacticalMap map,
                          Texture2D picture, Color[] texels, float least, float turnedAtMost)
        {
            if (points.Count == 0) return;
            float laid = points.Count(p => passes(OnMap(map, picture, texels, p, false))) / (float)points.Count;
            float turned = points.Count(p => passes(OnMap(map, picture, texels, p, true))) / (float)points.Count;
            string missed = string.Join(" ", points.Where(p => !passes(OnMap(map, picture, texels, p, false)))
                                                   .Select(p => Mathf.Round(p.x) + "," + Mathf.Round(p.z)).ToArray());
            Assert.That(laid, Is.AtLeast(least),
                        what + " on the map of " + Application.loadedLevelName + ", not at " + missed);
            Assert.That(turned, Is.AtMost(turnedAtMost), what + " turned half round, " + Application.loadedLevelName);
        }

        // The loaded mission's roads, ponds, targets and zone against its map picture (level's).
        static void LayoutIsOnTheMap(int level)
        {
            TacticalMap map = GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<TacticalMap>();
            if (map.MapRect.width <= 0) map.MapRect = new Rect(0, 0, 100, 100);
            Texture2D picture = (Texture2D)Resources.Load(GameLiterals.MapImagePrefix + level, typeof(Texture));
            Assert.IsNotNull(picture, "the briefing's map picture of level " + level);
            Color[] texels = picture.GetPixels();
            Bounds area = GameObject.Find("Ground").collider.bounds;
            var roads = new List<Vector3>();
            var ponds = new List<Vector3>();
            foreach (MeshFilter sheet in Object.FindObjectsOfType(typeof(MeshFilter)).Cast<MeshFilter>())
            {
                if (sheet.name.StartsWith("Road "))
                {
                    // The strip's vertices come in pairs across it: their middles, and half way between.
                    Vector3[] sides =
                        sheet.sharedMesh.vertices.Select(p => sheet.transform.TransformPoint(p)).ToArray();
                    for (int i = 0; i + 3 < sides.Length; i += 2)
                        for (int step = 0; step < 4; step++)
                        {
                            Vector3 a = (sides[i] + sides[i + 1]) / 2, b = (sides[i + 2] + sides[i + 3]) / 2;
                            roads.Add(Vector3.Lerp(a, b, step / 4f));
                        }
                }
                else if (sheet.name.StartsWith("Pond "))
                {
                    ponds.Add(sheet.transform.position);
                }
            }
            // Points just inside the edge are held there by the tactical map's margin.
            roads = roads.Where(p => p.x > area.min.x + 10 && p.x < area.max.x - 10 && p.z > area.min.z + 10 &&
                                     p.z < area.max.z - 10).ToList();
            Assert.That(roads.Count, Is.GreaterThan(10), "road on " + Application.loadedLevelName);
            Share("road", roads, Road, map, picture, texels, 0.9f, 0.5f);
            Share("ponds", ponds, Water, map, picture, texels, 1f, 0.5f);
            var targets = GameObject.FindGameObjectsWithTag(GameLiterals.ObjectiveTag)
                              .Select(t => t.transform.position).ToList();
            Share("targets", targets, Target, map, picture, texels, 1f, 0.5f);
            MissionController mission =
                GameObject.FindWithTag(GameLiterals.FlowControllerTag).GetComponent<MissionController>();
            if (mission.Objectives.Contains(ObjectiveType.ReachExtraction))
                Share("zone", new List<Vector3> { mission.transform.position }, Zone, map, picture, texels, 1f, 0f);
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
        // sits on a child of it): standing at least 24 points high on the phone, held upright or
        // sideways, where the camera shows the deployed squad (12 for the low creatures and the
        // emplacements' guns, which play no clips), with the clips the unit code plays by name, and
        // a health bar where it has a health.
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
                bool gun = unit.GetComponent<TurretBase>() != null;
                Assert.That(Points(head - feet), Is.AtLeast(creature || gun ? 12f : 24f), unit.name);
                if (gun) continue;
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
            CameraShowsTheSquadOverGround(atDeployment, settled);
        }

        static void CameraShowsTheSquadOverGround(Vector3[] atDeployment, Vector3[] settled)
        {
            string level = " in " + Application.loadedLevelName;
            Camera view = Camera.main;
            string[] sheets = { "Ground Look", "Field NW", "Field N", "Field NE", "Field W", "Field E", "Field SW",
                                "Field S", "Field SE", "Field North", "Field South", "Field West", "Field East" };
            foreach (Vector2 corner in new[] { new Vector2(0, 0), new Vector2(Screen.width - 1, 0),
                                               new Vector2(0, Screen.height - 1),
                                               new Vector2(Screen.width - 1, Screen.height - 1) })
            {
                Ray ray = view.ScreenPointToRay(new Vector3(corner.x, corner.y, 0));
                Assert.That(ray.direction.y, Is.LessThan(0f), "corner " + corner + " looks down" + level);
                Vector3 hit = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
                Assert.IsTrue(sheets.Any(name => OnSheet(GameObject.Find(name), hit)),
                              "corner " + corner + " on ground at " + hit + level);
            }
            // Every soldier on the screen once the camera has settled, and already at the moment of
            // deployment: no glide in from afar with the soldiers as specks.
            foreach (Vector3[] shot in new[] { settled, atDeployment })
            {
                Assert.That(shot.Length, Is.GreaterThan(0));
                string when = (shot == settled ? " once settled" : " at deployment") + level;
                for (int i = 0; i < shot.Length; i += 2)
                {
                    Vector3 feet = shot[i], head = shot[i + 1];
                    Assert.That(new[] { feet.x / Screen.width, feet.y / Screen.height, head.y / Screen.height },
                                Has.All.InRange(0f, 1f), "soldier " + i / 2 + " on the screen" + when);
                    Assert.That(feet.z, Is.GreaterThan(0f), "soldier " + i / 2 + " before the camera" + when);
                    Assert.That(Points(head - feet), Is.AtLeast(24f),
                                "soldier " + i / 2 + "'s height" + when);
                }
            }
        }

        // A hit on a soldier flashes the screen's border red: four strips, clear until the hit, seen
        // a few frames after it and clear again once the flash is over. The battle goes on meanwhile
        // and its own hits on the squad would flash the border too, so only the test's hit is let
        // through to the overlay: a flash from an earlier shot ends first.
        [Test]
        public void F_AHitSoldierFlashesTheScreensBorder()
        {
            if (!EngineHost.hasBundle) return;
            DamageFlashOverlay flash =
                GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<DamageFlashOverlay>();
            Assert.IsNotNull(flash, "the mission's damage flash");
            GUITexture[] strips = flash.Edges.Where(edge => edge != null).Select(edge => edge.guiTexture).ToArray();
            Assert.AreEqual(4, strips.Count(strip => strip != null), "four strips");
            SquadSoldier[] living =
                SquadSoldier.GetSquad().Select(member => member.GetComponent<SquadSoldier>()).ToArray();
            Assert.That(living.Select(member => member.damageFlash), Has.All.SameAs(flash), "each soldier's flash");
            SquadSoldier[] soldiers = Object.FindObjectsOfType(typeof(SquadSoldier)).Cast<SquadSoldier>().ToArray();
            try
            {
                foreach (SquadSoldier member in soldiers) member.damageFlash = null;
                for (int i = 0; i < 60 && flash.Active; i++) StepRunning(1);
                Assert.That(strips.Select(strip => strip.color.a), Has.All.EqualTo(0f), "clear before a hit");
                SquadSoldier soldier = living[living.Length - 1];
                soldier.damageFlash = flash;
                soldier.TakeDamage(1, null, false, soldier.transform.position, 0, 0, false, 0);
                soldier.damageFlash = null;
                StepRunning(3);
                Assert.That(strips.Select(strip => strip.color.a), Has.All.GreaterThan(0f), "seen after the hit");
                StepRunning(30);
                Assert.That(strips.Select(strip => strip.color.a), Has.All.EqualTo(0f), "clear again");
            }
            finally
            {
                foreach (SquadSoldier member in soldiers)
                    if (member != null) member.damageFlash = flash;
            }
        }

        // Every mission of the campaign at its start: the camera shows the deployed squad over
        // ground with no sky, the ground's layout is its map picture's, and no two missions share
        // a layout. KORVA_BATTLEFIELD_FRAMES names a folder for each mission's settled frame.
        [Test]
        public void G_EveryMissionOpensOnItsOwnGround()
        {
            if (!EngineHost.hasBundle) return;
            string frames = System.Environment.GetEnvironmentVariable("KORVA_BATTLEFIELD_FRAMES");
            var layouts = new HashSet<string>();
            for (int level = 1; level <= SceneNavigator.LevelCount; level++)
            {
                Vector3[] landing, later;
                OpenDeployed(GameLiterals.FirstMissionSceneIndex + level - 1, out landing, out later);
                CameraShowsTheSquadOverGround(landing, later);
                LayoutIsOnTheMap(level);
                Mesh road = GameObject.Find("Road 1").GetComponent<MeshFilter>().sharedMesh;
                string layout = string.Join(";", road.vertices.Select(p => Mathf.Round(p.x) + "," + Mathf.Round(p.z))
                                                     .ToArray()) + " ponds " +
                                Object.FindObjectsOfType(typeof(MeshFilter)).Cast<MeshFilter>()
                                    .Count(sheet => sheet.name.StartsWith("Pond "));
                Assert.IsTrue(layouts.Add(layout), Application.loadedLevelName + " has another mission's layout");
                if (!string.IsNullOrEmpty(frames))
                    EngineHost.CaptureFrame(System.IO.Path.Combine(frames, "mission" + level.ToString("D2") + ".png"));
            }
        }

        // A length on the screen in the points of a phone's 320-point short side: on the portrait
        // phone the same as its 480-point height, on the landscape one its 320-point height.
        static float Points(Vector3 length)
        {
            return length.magnitude * 320f / Mathf.Min(Screen.width, Screen.height);
        }

        static bool OnSheet(GameObject sheet, Vector3 point)
        {
            Bounds b = sheet.renderer.bounds;
            return point.x >= b.min.x && point.x <= b.max.x && point.z >= b.min.z && point.z <= b.max.z;
        }
    }
}
