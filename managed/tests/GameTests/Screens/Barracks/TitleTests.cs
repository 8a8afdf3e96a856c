// The generated title scene: the one-time start-up on the first visit of a run and none on a
// later one, the disabled campaign buttons, where Play and the other buttons lead (the scene
// history included), the web pages and the debug scene grid's layout and where it exists.
using System.Linq;
using System.Runtime.InteropServices;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;

namespace GameTests.Barracks
{
    [TestFixture]
    public class TitleTests
    {
        [DllImport("__Internal")] static extern void _korvaPluginsReset();
        [DllImport("__Internal")] static extern int _korvaPluginsJournalCount();
        [DllImport("__Internal")] static extern string _korvaPluginsJournalName(int index);

        static string[] JournalNames()
        {
            return Enumerable.Range(0, _korvaPluginsJournalCount()).Select(i => _korvaPluginsJournalName(i)).ToArray();
        }

        StartupScreen title;

        void OpenTitle()
        {
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.MainMenuSceneName));
            EngineHost.StepFrames(1);
            title = Object.FindObjectOfType(typeof(StartupScreen)) as StartupScreen;
            Assert.IsNotNull(title);
        }

        static UIPushButton.ButtonState StateOf(string button)
        {
            return GameObject.Find(button).GetComponent<UIPushButton>().ControlState;
        }

        static void StepUntil(string scene)
        {
            for (int i = 0; i < 300 && Application.loadedLevelName != scene; i++)
                EngineHost.StepFrames(1);
            Assert.AreEqual(scene, Application.loadedLevelName);
        }

        [SetUp]
        public void FreshState()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the title scene is in the bundle run");
            BarracksState.Fresh();
            SceneNavigator.TutorialCompleted = false;
            SceneNavigator.TutorialActive = false;
            for (int i = 0; i < SceneNavigator.StorySeen.Length; i++) SceneNavigator.StorySeen[i] = false;
        }

        [Test]
        public void TheFirstVisitStartsTheGameUpOnceAndEveryVisitResetsTheScreen()
        {
            SceneNavigator.AnalyticsStarted = false;
            LevelTable.SquadSizes[0] = 0;
            _korvaPluginsReset();
            OpenTitle();
            Assert.AreEqual(60, Application.targetFrameRate);
            Assert.IsTrue(SceneNavigator.AnalyticsStarted);
            Assert.AreEqual(2, LevelTable.SquadSizes[0], "the level table filled");
            Assert.IsTrue(LocalizedText.IsLoaded);
            Assert.AreEqual(1, JournalNames().Count(n => n == "_flurryStartSession"));
            Assert.AreEqual(1, JournalNames().Count(n => n == "activateLantrelUI"));
            CollectionAssert.AreEqual(new[] { GameLiterals.TutorialSceneName, GameLiterals.BarracksSceneName,
                                              GameLiterals.OptionsSceneName, GameLiterals.RewardCodeSceneName,
                                              GameLiterals.LevelListSceneName, GameLiterals.RosterAndShareSceneName },
                                      title.sceneNames);
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, StateOf("Level List Button"));
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, StateOf("Tutorial Button"));
            Assert.AreNotEqual(UIPushButton.ButtonState.Disabled, StateOf("Play Button"),
                               "a first launch plays the scripted first level");
            Assert.IsFalse(title.showSceneGrid, "no scene grid on the title");

            // Back later in the run: nothing is set up again; the buttons follow the tutorial.
            LevelTable.SquadSizes[0] = 9;
            SceneNavigator.TutorialCompleted = true;
            SceneNavigator.TutorialActive = true;
            OpenTitle();
            Assert.AreEqual(9, LevelTable.SquadSizes[0], "the level table is not filled twice");
            Assert.AreEqual(1, JournalNames().Count(n => n == "_flurryStartSession"), "analytics starts once a run");
            Assert.AreEqual(2, JournalNames().Count(n => n == "activateLantrelUI"));
            Assert.AreNotEqual(UIPushButton.ButtonState.Disabled, StateOf("Level List Button"));
            Assert.AreNotEqual(UIPushButton.ButtonState.Disabled, StateOf("Tutorial Button"));
            Assert.IsFalse(SceneNavigator.TutorialActive);
            Assert.AreEqual(1, Object.FindObjectsOfType(typeof(RewardBonusWatcher)).Length,
                            "one reward watcher however often the title shows");
            LevelTable.Fill();
        }

        [Test]
        public void TheSceneGridHasThreeRowsOfTwoAndOnlyTheDebugMenuDrawsIt()
        {
            float[][] expected = {
                new[] { 40f, 73.6f }, new[] { 360f, 73.6f }, new[] { 40f, 147.2f },
                new[] { 360f, 147.2f }, new[] { 40f, 220.8f }, new[] { 360f, 220.8f },
            };
            int row = 0;
            for (int i = 0; i < 6; i++)
            {
                if (i % 2 == 0) row++;
                Rect r = StartupScreen.GridButton(i, row, 960, 640);
                Assert.AreEqual(expected[i][0], r.x, 1e-3, "x of " + i);
                Assert.AreEqual(expected[i][1], r.y, 1e-3, "y of " + i);
                Assert.AreEqual(240f, r.width, 1e-3);
                Assert.AreEqual(64f, r.height, 1e-3);
            }
            // W / 6 is an integer division: 1000 / 6 = 166, not 166.67.
            Assert.AreEqual(41f, StartupScreen.GridButton(0, 1, 1000, 640).x, 1e-3);
            SceneNavigator.AnalyticsStarted = true;
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.DebugMenusSceneName));
            EngineHost.StepFrames(1);
            Assert.IsTrue(((StartupScreen)Object.FindObjectOfType(typeof(StartupScreen))).showSceneGrid);
        }

        [Test]
        public void ZWebPagesCloseTheOverlayFirst()
        {
            SceneNavigator.AnalyticsStarted = true;
            OpenTitle();
            _korvaPluginsReset();
            title.OnWebPageA();
            title.OnWebPageB();
            CollectionAssert.AreEqual(new[] { "deactivateLantrelUI", "deactivateLantrelUI" },
                                      JournalNames().Where(n => n.Contains("Lantrel")).ToArray());
            string[] opened = EngineHost.OpenedURLs();
            CollectionAssert.AreEqual(new[] { GameLiterals.WebPageAddressA, GameLiterals.WebPageAddressB },
                                      opened.Skip(opened.Length - 2).ToArray());
        }

        public class PlayCase
        {
            public string name;
            public bool tutorialDone;
            public int level = 1;
            public bool storySeen;
            public string action = "play";
            // Expected:
            public string next;
            public int pending = -1;
            public string[] history;
            public bool tutorialActive;

            public override string ToString()
            {
                return name;
            }
        }

        public static readonly PlayCase[] PlayCases = {
            new PlayCase { name = "first launch", next = GameLiterals.LoadingSceneName,
                           pending = GameLiterals.ScriptedFirstSceneIndex,
                           history = new[] { GameLiterals.MainMenuSceneName } },
            new PlayCase { name = "level 1, opening story unseen", tutorialDone = true,
                           next = GameLiterals.StoryOpeningSceneName,
                           history = new[] { GameLiterals.MainMenuSceneName } },
            new PlayCase { name = "level 1, story seen", tutorialDone = true, storySeen = true,
                           next = GameLiterals.BarracksSceneName, history = new[] { GameLiterals.MainMenuSceneName } },
            new PlayCase { name = "level 5", tutorialDone = true, level = 5, next = GameLiterals.BarracksSceneName,
                           history = new[] { GameLiterals.MainMenuSceneName } },
            new PlayCase { name = "tutorial", action = "tutorial", next = GameLiterals.LoadingSceneName,
                           pending = GameLiterals.TutorialSceneIndex, history = new string[0], tutorialActive = true },
            new PlayCase { name = "level list", action = "list", tutorialDone = true,
                           next = GameLiterals.LevelListSceneName, history = new string[0] },
        };

        [Test, TestCaseSource("PlayCases")]
        public void ZPlayAndTheOtherButtonsLeadOn(PlayCase c)
        {
            SceneNavigator.AnalyticsStarted = true;
            SceneNavigator.TutorialCompleted = c.tutorialDone;
            SceneNavigator.CurrentLevel = c.level;
            SceneNavigator.StorySeen[0] = c.storySeen;
            PendingLevel.Index = -1;
            OpenTitle();
            if (c.action == "play") title.OnPlay();
            else if (c.action == "tutorial") title.OnTutorial();
            else title.OnLevelList();
            Assert.AreEqual(c.pending, PendingLevel.Index, "the level behind the loading scene");
            Assert.AreEqual(c.tutorialActive, SceneNavigator.TutorialActive);
            CollectionAssert.AreEqual(c.history, SceneNavigator.SceneHistory.ToArray(),
                                      "the title is remembered once at most");
            StepUntil(c.next);
            if (c.name.StartsWith("level 1, opening"))
                Assert.IsTrue(SceneNavigator.StorySeen[0], "the opening story shows once");
            if (c.action == "list")
            {
                // Nothing was remembered: going back from the list falls back to the title.
                SceneNavigator.GoBackImmediately();
                StepUntil(GameLiterals.MainMenuSceneName);
            }
            // What the loading scene started ends before the next case.
            for (int i = 0; i < 300 && Application.isLoadingLevel; i++)
                EngineHost.StepFrames(1);
        }
    }
}
