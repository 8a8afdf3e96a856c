// The tactical map on its generated scene: the snapshot taken on opening and on revealing, and
// the icons drawn where the snapshot says, checked on a rendered frame with solid-colour icons.
using System;
using System.IO;
using Object = KorvaEngine.Object;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Missions
{
    [TestFixture]
    public class TacticalMapDrawingTests
    {
        TacticalMap map;

        static Texture2D Solid(Color colour)
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 4; x++)
                    texture.SetPixel(x, y, colour);
            texture.Apply();
            return texture;
        }

        [SetUp]
        public void OpenTheScene()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the scene is the bundle's");
            MissionScenes.Open("MapScene");
            map = GameObject.Find("Map").GetComponent<TacticalMap>();
            map.SquadIcon = Solid(Color.red);
            map.TargetIcon = Solid(Color.green);
            map.HostageIcon = Solid(Color.blue);
            map.ExtractionIcon = Solid(new Color(1, 1, 0, 1));
            map.EnemyIcon = Solid(new Color(1, 0, 1, 1));
            map.StructureIcon = Solid(new Color(0, 1, 1, 1));
            map.OtherIcon = Solid(Color.white);
        }

        [Test]
        public void TheSnapshotIsTakenOnOpeningAndOnRevealingOnly()
        {
            Assert.IsNotNull(map.Mission, "found by the mission object's name");
            map.Open(100, 200, 400, 400);
            Assert.AreEqual(new Vector2(100 + 110, 200 + 120), map.SquadPoint, "the squad's mean position");
            Assert.AreEqual(new Vector2(100 + 350, 200 + 350), map.ExtractionPoint);
            Assert.AreEqual(new Vector2(100 + 60, 200 + 300), map.HostagePointA, "the hostages' mean");
            Assert.AreEqual(new[] { new Vector2(100 + 300, 200 + 100) }, map.TargetPoints);
            Assert.AreEqual(0, map.EnemyPoints.Length, "not revealed");
            GameObject.Find("Soldier 1").transform.position = new Vector3(300, 0, -300);
            EngineHost.StepFrames(2);
            Assert.AreEqual(new Vector2(210, 320), map.SquadPoint, "drawn from the snapshot");
            map.ShowEnemies();
            Assert.AreEqual(new Vector2(100 + 210, 200 + 220), map.SquadPoint);
            Assert.AreEqual(new[] { new Vector2(300, 450) }, map.EnemyPoints);
            Assert.AreEqual(new[] { new Vector2(480, 220) }, map.OtherPoints);
            Assert.IsTrue(map.ShowStructures);
            Assert.AreEqual(new[] { new Vector2(350, 250) }, map.StructureAPoints);
            Assert.IsFalse(map.ShowTargets, "the targets are the objective's");
        }

        [Test]
        public void TheIconsAreDrawnAtTheirPoints()
        {
            map.Open(100, 200, 400, 400);
            map.ShowEnemies();
            EngineHost.StepFrames(2);
            string path = Path.Combine(Path.GetTempPath(), "korva-map-" + Guid.NewGuid().ToString("N") + ".png");
            Assert.IsTrue(EngineHost.CaptureFrame(path));
            try
            {
                var icons = new[] {
                    new { point = map.SquadPoint, colour = Color.red, what = "squad" },
                    new { point = map.TargetPoints[0], colour = Color.green, what = "target" },
                    new { point = map.HostagePointA, colour = Color.blue, what = "hostages" },
                    new { point = map.ExtractionPoint, colour = new Color(1, 1, 0, 1), what = "extraction" },
                    new { point = map.EnemyPoints[0], colour = new Color(1, 0, 1, 1), what = "enemy" },
                    new { point = map.StructureAPoints[0], colour = new Color(0, 1, 1, 1), what = "structure" },
                    new { point = map.OtherPoints[0], colour = Color.white, what = "other" },
                };
                foreach (var icon in icons)
                {
                    // GUI points run from the top left, the capture's pixels from the bottom left.
                    Color32 pixel =
                        EngineHost.PixelOfScreen(path, (int)icon.point.x, Screen.height - 1 - (int)icon.point.y);
                    Assert.AreEqual(icon.colour.r > 0.5f, pixel.r > 128, icon.what + " red " + pixel);
                    Assert.AreEqual(icon.colour.g > 0.5f, pixel.g > 128, icon.what + " green " + pixel);
                    Assert.AreEqual(icon.colour.b > 0.5f, pixel.b > 128, icon.what + " blue " + pixel);
                }
                map.Close();
            }
            finally
            {
                File.Delete(path);
            }
        }
        [Test]
        public void MarkedTargetsAreDrawnOnceByTheirOwnObjectiveWithARing()
        {
            GameObject marked = new GameObject("Marked Target");
            marked.tag = GameLiterals.ObjectiveTag;
            marked.transform.position = new Vector3(100, 0, -350);
            marked.AddComponent<ObjectiveTarget>().statKind = ObjectiveTarget.MarkedKind;
            map.Mission.Objectives = new[] { ObjectiveType.DestroyMarkedTargets };
            map.RingIcon = Solid(new Color(0.5f, 0.5f, 0.5f, 1));
            map.Open(100, 200, 400, 400);
            map.ShowEnemies();
            Assert.AreEqual(new[] { new Vector2(200, 550) }, map.MarkedTargetPoints);
            Assert.IsTrue(map.ShowTargets);
            Assert.AreEqual(new[] { new Vector2(400, 300) }, map.TargetPoints, "the unmarked target only");
            EngineHost.StepFrames(2);
            string path = Path.Combine(Path.GetTempPath(), "korva-map-" + Guid.NewGuid().ToString("N") + ".png");
            Assert.IsTrue(EngineHost.CaptureFrame(path));
            try
            {
                Color32 ring = EngineHost.PixelOfScreen(path, 200, Screen.height - 1 - 550);
                Color32 plain = EngineHost.PixelOfScreen(path, 400, Screen.height - 1 - 300);
                Assert.IsTrue(ring.r > 90 && ring.r < 160 && ring.g > 90 && ring.g < 160,
                              "the ring over the marked target " + ring);
                Assert.IsTrue(plain.g > 128 && plain.r < 128 && plain.b < 128, "the plain target icon " + plain);
            }
            finally
            {
                File.Delete(path);
                map.Close();
                Object.Destroy(marked);
            }
        }

        [Test]
        public void TheOpenExitOfTheTutorialLevelIsShownAsTheExtraction()
        {
            MissionScenes.Open(GameLiterals.ScriptedFirstSceneName);
            GameObject flow = GameObject.FindGameObjectWithTag(GameLiterals.FlowControllerTag);
            flow.transform.position = new Vector3(300, 0, -100);
            LevelSceneScript script = flow.GetComponent<LevelSceneScript>();
            GameObject area = new GameObject("Map");
            BoxCollider box = area.AddComponent<BoxCollider>();
            box.size = new Vector3(400, 10, 400);
            box.center = new Vector3(200, 0, -200);
            TacticalMap tutorialMap = area.AddComponent<TacticalMap>();
            EngineHost.StepFrames(1);
            tutorialMap.Open(0, 0, 400, 400);
            Assert.AreEqual(Vector2.zero, tutorialMap.ExtractionPoint, "the exit is closed");
            script.ExitOpen = true;
            tutorialMap.Open(0, 0, 400, 400);
            Assert.AreEqual(new Vector2(300, 100), tutorialMap.ExtractionPoint);
        }
    }
}
