// What the first mission shows besides the fight, in captured frames: a soldier's muzzle flash
// shows after a shot and is gone with its clip, not left floating where the gun fired; the floor
// runs on past the map's north edge without a step. KORVA_STALE_EFFECT_FRAMES names a folder for
// the frames (a temporary one by default).
using System;
using System.IO;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class StaleEffectsTests
    {
        string folder;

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
            folder = System.Environment.GetEnvironmentVariable("KORVA_STALE_EFFECT_FRAMES");
            if (string.IsNullOrEmpty(folder))
                folder = Path.Combine(Path.GetTempPath(),
                                      "stale-effects-" + System.Diagnostics.Process.GetCurrentProcess().Id);
            Directory.CreateDirectory(folder);
            // No information pop-up opens over the battle: each counts as seen in the campaign.
            for (int i = 0; i < PopupRegistry.Shown.Length; i++) PopupRegistry.MarkShown(i);
            MissionScenes.SettlePendingLoads();
            PauseController.Resume();
            SceneNavigator.TutorialActive = false;
            SoldierStorage.Roster = null;
            LevelStats.Reset();
            LevelStats.DirectStart = 1;
            LevelStats.SquadDeployed = false;
            Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.FirstMissionSceneIndex));
            for (int i = 0; i < 30 * 12 && !LevelStats.SquadDeployed; i++) StepRunning(1);
            Assert.IsTrue(LevelStats.SquadDeployed, "the squad is deployed");
            StepRunning(30 * 3);  // the camera settles on the squad
        }

        [TestFixtureTearDown]
        public void ResetState()
        {
            PauseController.Resume();
            PopupRegistry.Reset();
            LevelStats.Reset();
        }

        string Capture(string what)
        {
            string path = Path.Combine(folder, what + ".png");
            Assert.IsTrue(EngineHost.CaptureFrame(path), "no frame for " + what);
            return path;
        }

        // How many of a 9 x 9 grid of points in the square around the centre differ between the frames.
        static int Changed(string before, string after, Vector3 centre, float half)
        {
            int changed = 0;
            for (int i = 0; i < 9; i++)
                for (int j = 0; j < 9; j++)
                {
                    int x = (int)Mathf.Clamp(centre.x - half + i * half / 4, 0, Screen.width - 1);
                    int y = (int)Mathf.Clamp(centre.y - half + j * half / 4, 0, Screen.height - 1);
                    Color32 a = EngineHost.PixelOfScreen(before, x, y), b = EngineHost.PixelOfScreen(after, x, y);
                    if (System.Math.Abs(a.r - b.r) + System.Math.Abs(a.g - b.g) + System.Math.Abs(a.b - b.b) > 60)
                        changed++;
                }
            return changed;
        }

        // The mean brightness of the frame's pixels from rows above to rows below the line through
        // the two screen points (every 8th column, rows counted up from the line).
        static float Brightness(string frame, Vector3 a, Vector3 b, int above, int below)
        {
            float sum = 0;
            int count = 0;
            for (int x = 4; x < Screen.width; x += 8)
            {
                float line = a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
                for (int row = above; row <= below; row += 2)
                {
                    int y = (int)line + row;
                    if (y < 0 || y >= Screen.height) continue;
                    Color32 c = EngineHost.PixelOfScreen(frame, x, y);
                    sum += c.r + c.g + c.b;
                    count++;
                }
            }
            Assert.That(count, Is.GreaterThan(0), "rows on the screen");
            return sum / count;
        }

        // Across the map's north edge (z = 0), where the battle camera looks past it at the start,
        // the floor does not change: the rows of pixels two above and two below the edge's line
        // are as bright on the whole as two rows of the map's floor as far apart just below it (a
        // darker ring round the map made every column a step darker). The floor's own patches
        // cross the line here and there either way, so a small difference is the floor's.
        [Test]
        public void AFloorRunsOnPastTheMapsEdgeWithoutAStep()
        {
            if (!EngineHost.hasBundle) return;
            Camera view = Camera.main;
            Vector3 a = view.WorldToScreenPoint(new Vector3(0, 0, 0)),
                    b = view.WorldToScreenPoint(new Vector3(400, 0, 0));
            Assert.That(a.z > 0 && b.z > 0 && a.y > 20 && a.y < Screen.height - 20,
                        "the edge is on the screen at " + a + " " + b);
            string frame = Capture("map-edge");
            float across = Brightness(frame, a, b, 2, 2) - Brightness(frame, a, b, -2, -2);
            float within = Brightness(frame, a, b, -6, -6) - Brightness(frame, a, b, -10, -10);
            Assert.That(Mathf.Abs(across), Is.LessThan(Mathf.Abs(within) + 8),
                        "across the edge " + across + ", within the map " + within + " (of 765)");
        }

        // How many pixels of every second row and column round the place are bright, as the
        // popups' white text is against the field.
        static int BrightPoints(string frame, Vector3 centre, float halfWidth, float halfHeight)
        {
            int bright = 0;
            for (int x = (int)(centre.x - halfWidth); x <= centre.x + halfWidth; x += 2)
                for (int y = (int)(centre.y - halfHeight); y <= centre.y + halfHeight; y += 2)
                {
                    if (x < 0 || y < 0 || x >= Screen.width || y >= Screen.height) continue;
                    Color32 c = EngineHost.PixelOfScreen(frame, x, y);
                    if (c.r > 180 && c.g > 180 && c.b > 180) bright++;
                }
            return bright;
        }

        // The hint popup's texts are seen where a player looks: a label over a fallen soldier (a
        // world point) and a message in the middle of the screen both draw their white words in
        // the captured frame, over the field where they were put (before, they were placed behind
        // their camera and drawn nowhere). The field has a few light specks of its own.
        [Test]
        public void ALabelAndAMessageOfTheHintPopupShowOverTheField()
        {
            if (!EngineHost.hasBundle) return;
            HintPopup popup = GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<HintPopup>();
            Camera view = Camera.main;
            Vector3 over =
                SquadSoldier.GetSquad()[0].transform.position + new Vector3(0, DeathHandler.SoldierDownHeight, 0);
            popup.ShowAt(DeathHandler.SoldierDownMessage, 2f, over);
            popup.ShowCentered(19, 2f);
            StepRunning(10);
            string shown = Capture("label-and-message");
            // The label rises as it grows: it stands above the point it was put at.
            Vector3 label = view.WorldToScreenPoint(over) + new Vector3(0, 12, 0);
            int labelPoints = BrightPoints(shown, label, 50, 8),
                messagePoints = BrightPoints(shown, new Vector3(Screen.width / 2, Screen.height / 2, 0), 70, 6);
            Console.WriteLine("bright points: label {0}, message {1}", labelPoints, messagePoints);
            Assert.That(labelPoints, Is.GreaterThan(25), "the label at " + label);
            Assert.That(messagePoints, Is.GreaterThan(25), "the message");
            foreach (Object found in Object.FindObjectsOfType(typeof(WorldToScreenFollower)))
                Object.Destroy(((WorldToScreenFollower)found).gameObject);
            StepRunning(1);
        }

        // One shot straight ahead, at a mark 30 units in front of the soldier so that it does not
        // turn, and without its bullet, which would hit the soldiers standing in front: the flash's
        // square changes in the frame after the shot and is back a second later.
        [Test]
        public void AMuzzleFlashIsGoneASecondAfterTheShot()
        {
            if (!EngineHost.hasBundle) return;
            SquadSoldier soldier = SquadSoldier.GetSquad()[0].GetComponent<SquadSoldier>();
            Assert.IsNotNull(soldier.muzzleFlash, "the soldier's muzzle flash");
            GameObject mark = new GameObject("Shot Mark");
            mark.transform.position = soldier.transform.position + soldier.transform.forward * 30;
            Transform target = soldier.target, bullet = soldier.bulletPrefab;
            try
            {
                soldier.target = mark.transform;
                soldier.bulletPrefab = null;
                soldier.gun.LookAt(mark.transform.position + new Vector3(0, 1, 0));
                StepRunning(1);
                Vector3 at = soldier.muzzleFlash.position;
                Camera view = Camera.main;
                Vector3 centre = view.WorldToScreenPoint(at);
                float half =
                    Mathf.Max(6, (view.WorldToScreenPoint(at + view.transform.right * 1.2f) - centre).magnitude);
                string before = Capture("before-shot");
                soldier.shotsLeft = 1;
                soldier.FireShot();
                StepRunning(4);  // the flash's 0.2 s are not over
                string flash = Capture("flash");
                StepRunning(30);
                string after = Capture("a-second-later");
                int seen = Changed(before, flash, centre, half), left = Changed(before, after, centre, half);
                Assert.That(seen, Is.GreaterThan(10), "the flash is seen at " + centre);
                // A left-behind flash stays as bright as it was; the soldier's own stance may move a few points.
                Assert.That(left, Is.LessThan(seen / 3), "the flash is gone a second later (" + seen + " seen)");
            }
            finally
            {
                soldier.target = target;
                soldier.bulletPrefab = bullet;
                Object.Destroy(mark);
            }
        }
    }
}
