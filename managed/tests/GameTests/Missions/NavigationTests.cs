// The scene history on the generated scenes: real loads walk it back, immediately or through the
// scene transition, an empty history leads to the main menu, a scene without a transition loads
// nothing, and the best missions and a progress reset.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Missions
{
    [TestFixture]
    public class NavigationTests
    {
        int frameRate;

        // The title scene, which these tests pass through, sets the frame rate when it wakes and
        // starts the game up on its first visit: the rate is put back after each test, and the
        // start-up (the title's own tests cover it) is skipped.
        [SetUp]
        public void EmptyHistory()
        {
            SceneNavigator.ClearHistory();
            EngineHost.ClearLog();
            frameRate = Application.targetFrameRate;
            SceneNavigator.AnalyticsStarted = true;
        }

        [TearDown]
        public void KeepTheFrameRate()
        {
            Application.targetFrameRate = frameRate;
        }

        static int TransitionScreensAt(float depth)
        {
            return Object.FindObjectsOfType(typeof(Transform)).Cast<Transform>()
                .Count(t => t.name == "Transition Screen(Clone)" && t.position == new Vector3(0, 0, depth));
        }

        [Test]
        public void BestMissionsKeepTheLargestAndIgnoreIndicesPastTheLevels()
        {
            SceneNavigator.ClearBestMissions();
            SceneNavigator.RecordBestMission(4, 3);
            SceneNavigator.RecordBestMission(4, 2);
            Assert.AreEqual(3, SceneNavigator.GetBestMission(4));
            SceneNavigator.RecordBestMission(29, 1);
            SceneNavigator.RecordBestMission(30, 3);
            SceneNavigator.RecordBestMission(-1, 3);
            Assert.AreEqual(1, SceneNavigator.GetBestMission(29));
            Assert.AreEqual(4, SceneNavigator.BestMission.Sum());
            SceneNavigator.ClearBestMissions();
            Assert.AreEqual(0, SceneNavigator.BestMission.Sum());
        }

        [Test]
        public void AProgressResetLeavesTheResetValues()
        {
            SceneNavigator.CurrentLevel = 12;
            SceneNavigator.HighestLevel = 14;
            SceneNavigator.CampaignStep = 13;
            SceneNavigator.AttemptCount = 4;
            SceneNavigator.RecordBestMission(3, 2);
            SceneNavigator.TutorialCompleted = true;
            SceneNavigator.StorySeen[1] = true;
            SceneNavigator.ExternalLinkOpened = true;
            SessionOptions.RewardRegistered = true;
            SessionOptions.RewardCode = "1a2b3c4";
            SessionOptions.PendingRewardBonus = true;
            CloudSaveManager.ResetProgress();
            Assert.AreEqual(new[] { 1, 1, 1, 0 }, new[] { SceneNavigator.CurrentLevel, SceneNavigator.HighestLevel,
                                                          SceneNavigator.CampaignStep, SceneNavigator.AttemptCount });
            Assert.AreEqual(new int[30], SceneNavigator.BestMission);
            Assert.AreEqual(new bool[3], SceneNavigator.StorySeen);
            Assert.IsFalse(SceneNavigator.TutorialCompleted);
            Assert.AreEqual(GameLiterals.DefaultRewardCode, SessionOptions.RewardCode);
            Assert.IsFalse(SessionOptions.RewardRegistered || SessionOptions.PendingRewardBonus);
            Assert.IsTrue(SceneNavigator.ExternalLinkOpened, "not part of the progress");
            SceneNavigator.ExternalLinkOpened = false;
            System.IO.File.Delete(CloudSaveManager.ProgressPath());
        }

        [Test]
        public void LoadedValuesOutsideTheirRangesAreClampedWithOneWarning()
        {
            var rows = new[] {
                new { current = 0, step = 31, highest = 32, best = 7, expect = new[] { 1, 30, 31, 3 }, changed = true },
                new { current = -5, step = 0, highest = 0, best = -1, expect = new[] { 1, 1, 1, 0 }, changed = true },
                new { current = 30, step = 30, highest = 31, best = 3, expect = new[] { 30, 30, 31, 3 },
                      changed = false },
                new { current = 1, step = 1, highest = 1, best = 0, expect = new[] { 1, 1, 1, 0 }, changed = false },
            };
            foreach (var row in rows)
            {
                EngineHost.ClearLog();
                SceneNavigator.CurrentLevel = row.current;
                SceneNavigator.CampaignStep = row.step;
                SceneNavigator.HighestLevel = row.highest;
                SceneNavigator.BestMission[9] = row.best;
                SceneNavigator.AttemptCount = 17;
                Assert.AreEqual(row.changed, SceneNavigator.ClampLoadedValues());
                Assert.AreEqual(row.expect, new[] { SceneNavigator.CurrentLevel, SceneNavigator.CampaignStep,
                                                    SceneNavigator.HighestLevel, SceneNavigator.BestMission[9] });
                Assert.AreEqual(17, SceneNavigator.AttemptCount, "other values are kept");
                Assert.AreEqual(row.changed ? 1 : 0,
                                MissionScenes.CountInLog(GameLiterals.SavedProgressClampedWarning));
            }
            SceneNavigator.ResetProgress();
        }

        [Test]
        public void Z1_TheHistoryReturnsThroughTheRememberedScenesInReverse()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the scenes are the bundle's");
            MissionScenes.Open(GameLiterals.MainMenuSceneName);
            SceneNavigator.RememberCurrentScene();
            MissionScenes.Open(GameLiterals.LevelListSceneName);
            SceneNavigator.RememberCurrentScene();
            MissionScenes.Open(GameLiterals.OptionsSceneName);
            Assert.AreEqual(new[] { GameLiterals.LevelListSceneName, GameLiterals.MainMenuSceneName },
                            SceneNavigator.SceneHistory.ToArray());

            SceneNavigator.GoBackImmediately();
            EngineHost.StepFrames(1);
            Assert.AreEqual(GameLiterals.LevelListSceneName, Application.loadedLevelName,
                            "loaded before the next frame");
            SceneNavigator.GoBackImmediately();
            EngineHost.StepFrames(1);
            Assert.AreEqual(GameLiterals.MainMenuSceneName, Application.loadedLevelName);
            Assert.AreEqual(0, SceneNavigator.SceneHistory.Count);
            Assert.AreEqual(0, MissionScenes.CountInLog(GameLiterals.EmptyHistoryWarning));
        }

        [Test]
        public void Z2_GoingBackPlacesTheTransitionScreenAndLoadsInTheBackground()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the scenes are the bundle's");
            MissionScenes.Open(GameLiterals.OptionsSceneName);
            SceneNavigator.RememberScene(GameLiterals.BarracksSceneName);
            SceneNavigator.GoBack(-550f);
            Assert.AreEqual(1, TransitionScreensAt(-550f));
            Assert.AreEqual(GameLiterals.OptionsSceneName, Application.loadedLevelName,
                            "the scene stays while the next loads");
            MissionScenes.StepUntilLoaded(GameLiterals.BarracksSceneName);
            Assert.AreEqual(0, SceneNavigator.SceneHistory.Count);
            // The barracks saves the notices it shows once; the save tests expect a process
            // without a save file.
            System.IO.File.Delete(CloudSaveManager.ProgressPath());
        }

        [Test]
        public void Z3_AnEmptyHistoryLeadsToTheMainMenuWithOneWarning()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the scenes are the bundle's");
            MissionScenes.Open(GameLiterals.OptionsSceneName);
            SceneNavigator.GoBackImmediately();
            EngineHost.StepFrames(1);
            Assert.AreEqual(GameLiterals.MainMenuSceneName, Application.loadedLevelName);
            Assert.AreEqual(1, MissionScenes.CountInLog(GameLiterals.EmptyHistoryWarning));

            EngineHost.ClearLog();
            MissionScenes.Open(GameLiterals.OptionsSceneName);
            SceneNavigator.GoBack(3f);
            Assert.AreEqual(1, TransitionScreensAt(3f));
            MissionScenes.StepUntilLoaded(GameLiterals.MainMenuSceneName);
            Assert.AreEqual(1, MissionScenes.CountInLog(GameLiterals.EmptyHistoryWarning));
        }

        [Test]
        public void Z4_WithoutASceneTransitionGoingBackLogsAndKeepsTheHistory()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the scenes are the bundle's");
            MissionScenes.Open(MissionScenes.StatsNoHud);
            SceneNavigator.RememberScene(GameLiterals.BarracksSceneName);
            SceneNavigator.GoBack(0f);
            EngineHost.StepFrames(2);
            Assert.AreEqual(MissionScenes.StatsNoHud, Application.loadedLevelName);
            Assert.AreEqual(1, SceneNavigator.SceneHistory.Count);
            Assert.AreEqual(1, MissionScenes.CountInLog(GameLiterals.MissingSceneTransitionError));
            SceneNavigator.ClearHistory();
        }

        // A forward load behind the transition fails as going back does, whether the scene has no
        // transition or its level does not even declare the tag (the empty level without a bundle).
        [Test]
        public void Z5_WithoutASceneTransitionAForwardLoadLogsAndLoadsNothing()
        {
            if (EngineHost.hasBundle) MissionScenes.Open(MissionScenes.StatsNoHud);
            string scene = Application.loadedLevelName;
            Assert.IsFalse(SceneNavigator.LoadScene(GameLiterals.BarracksSceneName, 0f));
            EngineHost.StepFrames(2);
            Assert.AreEqual(scene, Application.loadedLevelName);
            Assert.AreEqual(0, TransitionScreensAt(0f));
            Assert.AreEqual(1, MissionScenes.CountInLog(GameLiterals.MissingSceneTransitionError));
        }
    }
}
