// The generated scenes of the small menu screens drawn with the engine's GUI: each control
// pressed at its rectangle's centre acts, one pixel beside it nothing happens; the level grids'
// reached levels, the statistics pages wrapping, and what the text screens show.
using System.IO;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.ImmediateScreens
{
    [TestFixture]
    public class MenusTests
    {
        [SetUp]
        public void Fresh()
        {
            ScreenClicks.FreshState();
        }

        // The back buttons go to the newest scene of the history.
        static void FromMenu()
        {
            SceneNavigator.ClearHistory();
            SceneNavigator.RememberScene(GameLiterals.MenuSceneName);
        }

        static T Find<T>() where T : Component
        {
            T screen = Object.FindObjectOfType(typeof(T)) as T;
            Assert.IsNotNull(screen, typeof(T).Name);
            return screen;
        }

        // Opens the screen, presses beside the control (nothing happens), then on it: the scene
        // the press leads to.
        static string Press(string screen, Rect control, string what)
        {
            ScreenClicks.Open(screen);
            ScreenClicks.Click(ScreenClicks.JustOutside(control));
            EngineHost.StepFrames(1);
            Assert.AreEqual(screen, Application.loadedLevelName, what + ": a press beside it");
            ScreenClicks.Click(ScreenClicks.Centre(control));
            return ScreenClicks.SceneAfter(screen);
        }

        static Rect GridCell(int i, float height)
        {
            return ScreenClicks.Fraction(0.1f + 0.16f * (i % 5), 0.11f * (i / 5 + 1), 0.14f, height);
        }

        [Test]
        public void TheLevelGridReplaysReachedLevelsAndItsToggleShowsAll()
        {
            SceneNavigator.HighestLevel = 7;
            ScreenClicks.Open(GameLiterals.LevelGridSceneName);
            ImmediateMenuScreen grid = Find<ImmediateMenuScreen>();
            Assert.IsFalse(grid.showAllLevels, "shipped content shows only the reached levels");
            Assert.AreEqual(7, grid.highestLevel);
            ScreenClicks.Click(ScreenClicks.Centre(GridCell(7, 0.115f)));
            EngineHost.StepFrames(1);
            Assert.AreEqual(GameLiterals.LevelGridSceneName, Application.loadedLevelName, "level 8 has no button");

            foreach (int i in new[] { 0, 6 })
            {
                SceneNavigator.ReplayMode = false;
                Assert.AreEqual(GameLiterals.BarracksSceneName,
                                Press(GameLiterals.LevelGridSceneName, GridCell(i, 0.115f), "level " + (i + 1)));
                Assert.IsTrue(SceneNavigator.ReplayMode, "the highest level too is a replay");
                Assert.AreEqual(i + 1, SceneNavigator.CurrentLevel);
            }

            ScreenClicks.Open(GameLiterals.LevelGridSceneName);
            ScreenClicks.Click(ScreenClicks.Centre(ScreenClicks.Fraction(0.1f, 0.8f, 0.25f, 0.1f)));
            Assert.IsTrue(Find<ImmediateMenuScreen>().showAllLevels, "the toggle");
            ScreenClicks.Click(ScreenClicks.Centre(GridCell(29, 0.1f)));
            Assert.AreEqual(GameLiterals.BarracksSceneName, ScreenClicks.SceneAfter(GameLiterals.LevelGridSceneName),
                            "level 30 once all are shown");
            Assert.AreEqual(30, SceneNavigator.CurrentLevel);

            FromMenu();
            Assert.AreEqual(GameLiterals.MenuSceneName,
                            Press(GameLiterals.LevelGridSceneName, ScreenClicks.Exit(0.22f), "exit"));
        }

        [Test]
        public void TheReplayGridHasOneButtonPerReachedLevel()
        {
            SceneNavigator.HighestLevel = 7;
            Assert.AreEqual(GameLiterals.BarracksSceneName,
                            Press(GameLiterals.LevelReplayGridSceneName, GridCell(6, 0.1f), "level 7"));
            Assert.IsTrue(SceneNavigator.ReplayMode);
            Assert.AreEqual(7, SceneNavigator.CurrentLevel);
            Assert.AreEqual(0, SceneNavigator.SceneHistory.Count, "no way back to the grid");
            SceneNavigator.ReplayMode = false;
            ScreenClicks.Open(GameLiterals.LevelReplayGridSceneName);
            Assert.AreEqual(7, Find<LevelReplayScreen>().LevelCount);
            ScreenClicks.Click(ScreenClicks.Centre(GridCell(7, 0.1f)));
            EngineHost.StepFrames(1);
            Assert.AreEqual(GameLiterals.LevelReplayGridSceneName, Application.loadedLevelName,
                            "level 8 has no button");
            FromMenu();
            Assert.AreEqual(GameLiterals.MenuSceneName,
                            Press(GameLiterals.LevelReplayGridSceneName, ScreenClicks.Exit(0.22f), "back"));
        }

        [Test]
        public void StatisticsPagesWrapAround()
        {
            GameStatistics.Levels.Clear();
            GameStatistics.RecordAttempt(25, 10f, 300, true);
            ScreenClicks.Open(GameLiterals.StatisticsSceneName);
            StatisticsScreen stats = Find<StatisticsScreen>();
            Rect previous = ScreenClicks.Fraction(0.1f, 0.5f, 0.15f, 0.15f);
            Rect next = ScreenClicks.Fraction(0.75f, 0.5f, 0.15f, 0.15f);
            ScreenClicks.Click(ScreenClicks.JustOutside(previous));
            Assert.AreEqual(1, stats.Page);
            ScreenClicks.Click(ScreenClicks.Centre(previous));
            Assert.AreEqual(25, stats.Page, "before page 1 comes page 25");
            StringAssert.Contains(GameLiterals.StatisticsLabel2 + "1" + GameLiterals.LineSeparator,
                                  StatisticsScreen.PageText(25));
            ScreenClicks.Click(ScreenClicks.JustOutside(next));
            Assert.AreEqual(25, stats.Page);
            ScreenClicks.Click(ScreenClicks.Centre(next));
            Assert.AreEqual(1, stats.Page, "after page 25 comes page 1");
            ScreenClicks.Click(ScreenClicks.Centre(next));
            Assert.AreEqual(2, stats.Page);
            FromMenu();
            Assert.AreEqual(GameLiterals.MenuSceneName,
                            Press(GameLiterals.StatisticsSceneName, ScreenClicks.Exit(0.2f), "back"));
        }

        [Test]
        public void SceneButtonsOpenTheirScenesWithTheWayBack()
        {
            float w = Screen.width;
            Rect second = new Rect((int)w / 2, 0.8f * Screen.height, 0.15f * w, 0.1f * Screen.height);
            Assert.AreEqual(GameLiterals.BarracksSceneName,
                            Press(GameLiterals.SceneChoiceSceneName, ScreenClicks.Fraction(0.2f, 0.8f, 0.15f, 0.1f),
                                  "first choice"));
            Assert.AreEqual(GameLiterals.SceneChoiceSceneName, SceneNavigator.SceneHistory.Peek());
            Assert.AreEqual(GameLiterals.LevelListSceneName,
                            Press(GameLiterals.SceneChoiceSceneName, second, "second choice"));

            string[] expected = { GameLiterals.BarracksSceneName,
                                  GameLiterals.SceneListPrefix + GameLiterals.SceneListSecondEntry };
            for (int i = 0; i < expected.Length; i++)
            {
                SceneNavigator.ClearHistory();
                Rect entry = new Rect((int)w / 2, 0.12f * (i + 1) * Screen.height, 0.3f * w, 0.1f * Screen.height);
                Assert.AreEqual(expected[i], Press(GameLiterals.SceneListSceneName, entry, "entry " + i));
                Assert.AreEqual(GameLiterals.SceneListSceneName, SceneNavigator.SceneHistory.Peek());
            }
            Assert.AreEqual(GameLiterals.SceneListPrefix + GameLiterals.SceneListThirdEntry,
                            SceneListScreen.SceneOf(GameLiterals.SceneListThirdEntry));

            foreach (string scene in new[] { GameLiterals.SceneChoiceSceneName, GameLiterals.SceneListSceneName,
                                             GameLiterals.SimpleBackSceneName, GameLiterals.CollectionSceneName,
                                             GameLiterals.RosterSummarySceneName })
            {
                FromMenu();
                Assert.AreEqual(GameLiterals.MenuSceneName, Press(scene, ScreenClicks.Exit(0.2f), scene + " back"));
            }
        }

        [Test]
        public void TheTextAndValueScreensShowTheirTextsAndLeave()
        {
            ScreenClicks.Open(GameLiterals.LabelScreenSceneName);
            EngineHost.StepFrames(1);
            Assert.AreEqual(
                LocalizedText.Get(GameLiterals.LabelScreenFirstKey),
                EngineHost.TextOf(GameObject.Find(GameLiterals.LabelScreenFirstObjectName).GetComponent<GUIText>()));
            Assert.AreEqual(
                LocalizedText.Get(GameLiterals.LabelScreenSecondKey),
                EngineHost.TextOf(GameObject.Find(GameLiterals.LabelScreenSecondObjectName).GetComponent<GUIText>()));
            Assert.AreNotEqual("", LocalizedText.Get(GameLiterals.LabelScreenFirstKey));
            FromMenu();
            Assert.AreEqual(GameLiterals.MenuSceneName,
                            Press(GameLiterals.LabelScreenSceneName, ScreenClicks.Exit(0.2f), "back"));
            float w = Screen.width, h = Screen.height;
            Assert.AreEqual(GameLiterals.MainMenuSceneName,
                            Press(GameLiterals.LabelScreenSceneName, new Rect(0.2f * w, 0.8f * h, 0.3f * w, 0.1f * h),
                                  "scene button"));

            SceneNavigator.ClearHistory();
            Assert.AreEqual(GameLiterals.MenuSceneName,
                            Press(GameLiterals.ValueScreenSceneName, ScreenClicks.Exit(0.2f), "value screen exit"));
        }

        [Test]
        public void TwelveCollectedItemsBreakTheLineOnceAfterTheTenth()
        {
            bool[] flags = new bool[CollectedSetA.Count];
            for (int i = 0; i < 12; i++) flags[i * 2] = true;
            string text = CollectionScreen.ListText(flags);
            string[] lines = text.Split('\n');
            Assert.AreEqual(2, lines.Length, text);
            Assert.AreEqual(
                10, lines[0]
                        .Split(new[] { GameLiterals.CollectionSeparator }, System.StringSplitOptions.RemoveEmptyEntries)
                        .Length);
            StringAssert.StartsWith(CollectedSetA.ItemName(0) + GameLiterals.CollectionSeparator, text);
            StringAssert.EndsWith(CollectedSetA.ItemName(22) + GameLiterals.CollectionSeparator, text);
            Assert.AreEqual("", CollectionScreen.ListText(new bool[CollectedSetA.Count]));
        }

        [Test]
        public void TheRosterSummaryListsEveryRecordWithItsRank()
        {
            SoldierStorage.Reserve.Add(ScreenClicks.Soldier(7, SoldierStorage.MinExperienceOfRank(3), 4, false));
            string line = RosterSummaryScreen.LineOf(SoldierStorage.GetSortedRoster(100)[0]);
            string sep = GameLiterals.RosterSummarySeparator;
            StringAssert.StartsWith("Soldier 7" + sep, line);
            StringAssert.EndsWith(sep + "Sergeant" + sep + "4" + sep + "7" + sep + "False", line);
            ScreenClicks.Open(GameLiterals.RosterSummarySceneName);
            RosterSummaryScreen summary = Find<RosterSummaryScreen>();
            Assert.AreEqual(9, summary.RankTextures.Length);
            Assert.IsNotNull(summary.RankTextures[3], "the insignia set");
        }

        // One frame of every screen kept for a person to look at (in the folder the test run
        // names), each a PNG of the screen's size as ImageMagick reads it.
        [Test]
        public void ZLastEveryScreenIsCapturedForALook()
        {
            string folder = System.Environment.GetEnvironmentVariable("KORVA_SCREEN_CAPTURES");
            if (string.IsNullOrEmpty(folder)) Assert.Ignore("no capture folder named");
            Directory.CreateDirectory(folder);
            SoldierStorage.Reserve.Add(ScreenClicks.Soldier(3, SoldierStorage.MinExperienceOfRank(4), 12, false));
            SoldierStorage.Roster = new[] { ScreenClicks.Soldier(4, SoldierStorage.MinExperienceOfRank(2), 3, false) };
            LevelStats.StartRanks = new[] { SoldierRank.Private };
            SceneNavigator.HighestLevel = 7;
            string[] scenes = {
                GameLiterals.MissionReportSceneName,  GameLiterals.LevelGridSceneName,
                GameLiterals.LabelScreenSceneName,    GameLiterals.ValueScreenSceneName,
                GameLiterals.CollectionSceneName,     GameLiterals.StatisticsSceneName,
                GameLiterals.SceneChoiceSceneName,    GameLiterals.LevelReplayGridSceneName,
                GameLiterals.SceneListSceneName,      GameLiterals.SimpleBackSceneName,
                GameLiterals.RosterSummarySceneName,  GameLiterals.ItemShopSceneName,
                GameLiterals.RosterAndShareSceneName, GameLiterals.NewGameSceneName,
                GameLiterals.ShareSceneName,
            };
            foreach (string scene in scenes)
            {
                ScreenClicks.Open(scene);
                EngineHost.StepFrames(2);
                string path = Path.Combine(folder, scene + ".png");
                Assert.IsTrue(EngineHost.CaptureFrame(path), scene);
                Assert.AreEqual("PNG " + Screen.width + " " + Screen.height, ScreenClicks.Identify(path), scene);
            }
        }
}
}
