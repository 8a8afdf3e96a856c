// The first launch of a fresh game on the generated scenes with the missions' grid, on the manual
// clock, played by taps alone: on the title the campaign buttons are disabled and a tap on Play
// leads through the loading scene into the scripted first level; there the taps of a player who
// follows its texts (TrainingTapDriver) take the squad through every step to the exit; ten
// seconds after the win the opening story comes, which a tap after its first second leaves for
// the barracks, and the title's campaign buttons are enabled from then on; the tutorial button
// starts the same level. A tapped order through the level's first barrier stops at it while it
// is closed and walks through once it is open.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Campaign
{
    [TestFixture]
    public class FirstLaunchTests
    {
        const float Frame = 1f / 30f;
        const int TrainingFrames = 30 * 600;
        const int StallFrames = 30 * 90;  // no step for this long: the taps are stuck

        static List<string> StepThrough(string scene, int frames)
        {
            var seen = new List<string> { Application.loadedLevelName };
            for (int frame = 0; frame < frames && Application.loadedLevelName != scene; frame++)
            {
                EngineHost.StepFrames(1);
                if (seen[seen.Count - 1] != Application.loadedLevelName) seen.Add(Application.loadedLevelName);
            }
            Assert.AreEqual(scene, Application.loadedLevelName, string.Join(" -> ", seen.ToArray()));
            return seen;
        }

        static UIPushButton Button(string name)
        {
            GameObject found = GameObject.Find(name);
            Assert.IsNotNull(found, name);
            return found.GetComponent<UIPushButton>();
        }

        // A finger down and up on the button's middle, where its camera draws it.
        static void TapButton(string name)
        {
            UIPushButton button = Button(name);
            Assert.IsTrue(BackKeyControl.Pressable(button), name + " can be pressed");
            Camera view = button.viewCamera != null ? button.viewCamera : Camera.main;
            Vector3 screen = view.WorldToScreenPoint(button.collider.bounds.center);
            Vector2 at = new Vector2(screen.x, screen.y);
            EngineHost.Touch(0, TouchPhase.Began, at, 1);
            EngineHost.StepFrames(2);
            EngineHost.Touch(0, TouchPhase.Ended, at, 1);
            EngineHost.StepFrames(1);
        }

        // The first level's support menu takes its taps where its buttons are drawn, as a mission's
        // does: the instruction's backdrop, hidden while the menu is open, lies over the menu's
        // bottom row and must not swallow the taps on Close and Buy there. The Close then closes
        // the menu and the level runs again.
        [Test]
        public void TheFirstLevelsSupportMenuClosesByItsCloseButton()
        {
            while (Application.isLoadingLevel) EngineHost.StepFrames(1);
            EngineHost.SetTimeScale(1);
            SceneNavigator.TutorialActive = false;
            LevelStats.Reset();
            Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.ScriptedFirstSceneIndex));
            while (Application.isLoadingLevel) EngineHost.StepFrames(1);
            EngineHost.StepFrames(120);  // the squad comes and the first instruction is typed over its backdrop
            Assert.IsTrue(LevelStats.MissionRunning, "the squad is deployed");
            InGameMenu menu = GameObject.Find(GameLiterals.SupportMenuObjectName).GetComponent<InGameMenu>();

            TapButton(GameLiterals.GeneralButton1Name);
            EngineHost.StepFrames(60);
            Assert.IsTrue(menu.open && PauseController.IsPaused(), "the support menu opens over the paused level");
            foreach (string name in new[] { "Support Close Button", "Support Buy Button", "Quick Button 2" })
            {
                UIPushButton button = Button(name);
                Vector3 screen = button.viewCamera.WorldToScreenPoint(button.collider.bounds.center);
                RaycastHit hit;
                Assert.IsTrue(Physics.Raycast(button.viewCamera.ScreenPointToRay(screen), out hit, 1000f), name);
                Assert.AreEqual(name, hit.collider.gameObject.name, "a tap on " + name + " reaches it");
            }
            TapButton("Support Close Button");
            EngineHost.StepFrames(60);
            Assert.IsFalse(menu.open, "the Close closes the menu");
            Assert.IsFalse(PauseController.IsPaused(), "the level runs again");
        }

        // A tap on the ground beyond the first barrier, where the main camera shows it, once the
        // squad stands still; then the squad's walk for up to 20 seconds.
        static void OrderBeyondTheBarrier(Vector3 beyond)
        {
            Vector3 screen = Camera.main.WorldToScreenPoint(beyond);
            Assert.IsTrue(screen.z > 0 && screen.x > 0 && screen.x < Screen.width && screen.y > 0 &&
                          screen.y < Screen.height, "the ground beyond the barrier is on the screen: " + screen);
            Vector2 at = new Vector2(screen.x, screen.y);
            EngineHost.Touch(0, TouchPhase.Began, at, 1);
            EngineHost.StepFrames(2);
            EngineHost.Touch(0, TouchPhase.Ended, at, 1);
            EngineHost.StepFrames((int)(20f / Frame));
        }

        // The first level's barriers block the squad's way while they are closed: an order through
        // the first one stops at it; once it has opened, the same order walks through.
        [Test]
        public void ATapThroughAClosedBarrierStopsAtItAndWalksThroughOnceItIsOpen()
        {
            while (Application.isLoadingLevel) EngineHost.StepFrames(1);
            EngineHost.SetTimeScale(1);
            SceneNavigator.TutorialCompleted = false;
            SceneNavigator.TutorialActive = false;
            SceneNavigator.ClearHistory();
            LevelStats.Reset();
            EngineHost.Seed(7);
            Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.MainMenuSceneIndex));
            EngineHost.StepFrames(30);
            TapButton("Play Button");
            StepThrough(GameLiterals.ScriptedFirstSceneName, 600);
            EngineHost.StepFrames(60);
            AnimatedBarrier barrier = GameObject.Find("Barrier1").GetComponent<AnimatedBarrier>();
            Assert.IsFalse(barrier.isOpen, "the first barrier starts closed");
            float wall = barrier.transform.position.z;
            // Set-up: the squad stands ten units before the barrier, on the way.
            Vector3 before = new Vector3(barrier.transform.position.x, 0f, wall - 10f);
            GameObject[] squad = SquadSoldier.GetSquad();
            for (int i = 0; i < squad.Length; i++)
                squad[i].transform.position = before + new Vector3(2f * i - 1f, 0f, 0f);
            EngineHost.StepFrames(60);
            Vector3 beyond = new Vector3(before.x, 0f, wall + 12f);
            OrderBeyondTheBarrier(beyond);
            Assert.IsFalse(barrier.isOpen, "nothing opened the barrier meanwhile (step " +
                           GameObject.FindGameObjectWithTag(GameLiterals.FlowControllerTag)
                               .GetComponent<LevelSceneScript>().Step + ")");
            Pathfinding.NavGraph grid = PathFinder.current.graphStore.graphs[0];
            string why = string.Format(" (the gate's cell walkable {0})",
                                       grid.NearestNode(new Vector3(before.x + 2f, 0f, wall)).node.walkable);
            foreach (GameObject member in SquadSoldier.GetSquad())
                Assert.Less(member.transform.position.z, wall, member.name + " stops at the closed barrier" + why);

            // Set-up: the level's script opens the gate when its step is done; here the test does.
            barrier.Open();
            EngineHost.StepFrames((int)(3f / Frame));
            OrderBeyondTheBarrier(beyond);
            Assert.Greater(SquadSoldier.SquadCentre().z, wall + 4f, "the squad walks through the open barrier");
        }

        [Test]
        public void AFreshGameIsPlayedByTapsFromTheTitleThroughTheFirstLevelToTheBarracks()
        {
            while (Application.isLoadingLevel) EngineHost.StepFrames(1);
            EngineHost.SetTimeScale(1);
            SceneNavigator.TutorialCompleted = false;
            SceneNavigator.TutorialActive = false;
            SceneNavigator.StorySeen[0] = false;
            SceneNavigator.ClearHistory();
            LevelStats.Reset();
            EngineHost.Seed(7);
            Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.MainMenuSceneIndex));
            EngineHost.StepFrames(30);
            Assert.IsFalse(Button("Level List Button").IsEnabled, "the level list waits for the first level");
            Assert.IsFalse(Button("Tutorial Button").IsEnabled, "the tutorial waits for the first level");

            TapButton("Play Button");
            CollectionAssert.AreEqual(new[] { GameLiterals.MainMenuSceneName, GameLiterals.LoadingSceneName,
                                              GameLiterals.ScriptedFirstSceneName },
                                      StepThrough(GameLiterals.ScriptedFirstSceneName, 600), "a first launch");
            EngineHost.StepFrames(1);
            GameObject[] squad = GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag);
            Assert.AreEqual(2, squad.Length, "the level's spawners bring the squad");
            LevelSceneScript level =
                GameObject.FindGameObjectWithTag(GameLiterals.FlowControllerTag).GetComponent<LevelSceneScript>();

            TrainingTapDriver driver = new TrainingTapDriver();
            // With KORVA_FRAMES_DIR set, the frame a second into each step is kept there, to be looked at.
            string frames = System.Environment.GetEnvironmentVariable("KORVA_FRAMES_DIR");
            int steps = 0, since = 0;
            for (int frame = 0; frame < TrainingFrames && !SceneNavigator.TutorialCompleted && since < StallFrames;
                 frame++)
            {
                driver.Step(level);
                EngineHost.StepFrames(1);
                since = level.Step == steps ? since + 1 : 0;
                steps = level.Step;
                if (!string.IsNullOrEmpty(frames) && since == 30)
                    EngineHost.CaptureFrame(
                        System.IO.Path.Combine(frames, string.Format("training-step-{0:D2}.png", steps)));
            }
            Assert.IsTrue(SceneNavigator.TutorialCompleted,
                          string.Format("the exit is reached by taps (step {0}, squad at {1}); taps:\n{2}", steps,
                                        SquadSoldier.SquadCentre(), string.Join("\n", driver.log.ToArray())));
            Assert.AreEqual(14, level.Step, "every step on the way");
            EngineHost.StepFrames((int)(9.5f / Frame));
            Assert.AreEqual(GameLiterals.ScriptedFirstSceneName, Application.loadedLevelName, "not before 10 s");
            string training = GameLiterals.ScriptedFirstSceneName;
            for (int frame = 0; frame < 600 && Application.loadedLevelName == training; frame++)
            {
                driver.Step(level);
                EngineHost.StepFrames(1);
            }
            Assert.AreEqual(GameLiterals.StoryOpeningSceneName, Application.loadedLevelName,
                            "the story after the win (paused " + PauseController.IsPaused() + ")");
            Assert.IsTrue(SceneNavigator.StorySeen[0], "the opening story is seen once");

            EngineHost.StepFrames((int)(1.1f / Frame));
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(100, 100), 1);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(100, 100), 1);
            StepThrough(GameLiterals.BarracksSceneName, 300);

            Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.MainMenuSceneIndex));
            EngineHost.StepFrames(30);
            Assert.IsTrue(Button("Level List Button").IsEnabled, "the level list after the first level");
            Assert.IsTrue(Button("Tutorial Button").IsEnabled, "the tutorial after the first level");

            // The tutorial button starts the same level, its squad on the way and its first marker lit.
            TapButton("Tutorial Button");
            StepThrough(GameLiterals.TutorialSceneName, 600);
            EngineHost.StepFrames(30);
            Assert.AreEqual(2, GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag).Length, "the squad");
            Assert.IsTrue(GameObject.Find("Marker1 Glow").particleEmitter.emit, "the first marker glows");
            Assert.IsNotNull(GameObject.Find("Barrier1 Wing A").renderer, "the barriers are drawn");
        }
    }
}
