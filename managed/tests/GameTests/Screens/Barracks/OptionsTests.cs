// The options screen on its generated scene, pressed through the sprite toolkit's buttons: the
// panel switcher's three states, the web links, and the scene buttons (the post-ending scene,
// resetting the game, the main menu).
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Barracks
{
    [TestFixture]
    public class OptionsTests
    {
        PanelSwitcher switcher;

        [SetUp]
        public void FreshState()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the options scene is in the bundle run");
            BarracksState.Fresh();
            EngineHost.SetTimeScale(1);
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.OptionsSceneName));
            EngineHost.StepFrames(2);
            switcher = GameObject.Find("Options").GetComponent<PanelSwitcher>();
        }

        static void Press(string name)
        {
            Release(name);
            EngineHost.StepFrames(1);
        }

        // Up to the frame the button fires in.
        static void Release(string name)
        {
            Vector3 at = Camera.main.WorldToScreenPoint(GameObject.Find(name).transform.position);
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(at.x, at.y), 1);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(at.x, at.y), 1);
            EngineHost.StepFrames(1);
        }

        string Shown()
        {
            GameObject[] panels = { switcher.MainPanel, switcher.PanelA, switcher.PanelACompanion, switcher.PanelB,
                                    switcher.PanelBCompanion };
            return string.Join(" ", panels.Select(p => p.active ? "1" : "0").ToArray());
        }

        string ExtrasShown()
        {
            return string.Join(" ", switcher.Extras.Select(p => p.active ? "1" : "0").ToArray());
        }

        [Test]
        public void ThePanelsFollowTheThreeStateTable()
        {
            // main, A, A's companion, B, B's companion
            Assert.AreEqual(1, switcher.State);
            Assert.AreEqual("1 0 0 0 0", Shown(), "the side panels start hidden");
            switcher.Back();
            Assert.AreEqual(1, switcher.State);
            Assert.AreEqual("1 0 0 0 0", Shown(), "back in the main view changes nothing");
            switcher.HideExtras();
            Assert.AreEqual("0 0 0", ExtrasShown());
            Press("Open Panel A");
            Assert.AreEqual(2, switcher.State);
            Assert.AreEqual("0 1 1 0 0", Shown());
            switcher.OpenPanelA();
            Assert.AreEqual(2, switcher.State);
            Assert.AreEqual("1 0 1 0 0", Shown(), "opening again toggles back");
            switcher.OpenPanelB();
            Assert.AreEqual(3, switcher.State);
            Assert.AreEqual("0 0 1 1 1", Shown());
            switcher.Back();
            Assert.AreEqual(1, switcher.State);
            Assert.AreEqual("1 0 1 0 0", Shown(), "back closes B and its companion only");
            Assert.AreEqual("1 1 1", ExtrasShown());
            switcher.PanelACompanion.SetActiveRecursively(false);
            Press("Open Panel B");
            Assert.AreEqual("0 0 0 1 1", Shown());
            switcher.HideExtras();
            Press("Back B");
            Assert.AreEqual(1, switcher.State);
            Assert.AreEqual("1 0 0 0 0", Shown());
            Assert.AreEqual("1 1 1", ExtrasShown());
        }

        [Test]
        public void TheLinksOpenTheirLocalisedAddresses()
        {
            Press("Open Panel B");
            int before = EngineHost.OpenedURLs().Length;
            Press("Link 1");
            Press("Link 2");
            Press("Link 3");
            Assert.AreEqual(
                new[] { "link_news", "link_support", "link_more_games" }.Select(LocalizedText.Get).ToArray(),
                EngineHost.OpenedURLs().Skip(before).ToArray());
            Assert.AreEqual("https://korva.example/news", LocalizedText.Get("link_news"));
        }

        static int TransitionScreensAt(float z)
        {
            return Object.FindObjectsOfType(typeof(Transform)).Cast<Transform>()
                .Count(t => t.name.StartsWith("Transition Screen") && t.position.z == z);
        }

        [Test]
        public void Z1_ResetGameResetsProgressAndRosterAndGoesToTheMainMenu()
        {
            SceneNavigator.HighestLevel = 12;
            SceneNavigator.CampaignStep = 12;
            PlayerMoney.Money = 5000;
            SoldierStorage.Reserve.Add(BarracksState.Soldier(1, 100, 1));
            Press("Open Panel A");
            Release("Reset Button");
            Assert.AreEqual(1, SceneNavigator.HighestLevel, "progress reset");
            Assert.AreEqual(0, SoldierStorage.Reserve.Count, "roster reset");
            Assert.AreEqual(1, TransitionScreensAt(-70f));
            for (int i = 0; i < 30 && Application.loadedLevelName != GameLiterals.MainMenuSceneName; i++)
                EngineHost.StepFrames(1);
            Assert.AreEqual(GameLiterals.MainMenuSceneName, Application.loadedLevelName);
        }

        [Test]
        public void Z2_ThePostEndingButtonRemembersTheScreen()
        {
            Release("Post Ending Button");
            Assert.AreEqual(GameLiterals.OptionsSceneName, SceneNavigator.SceneHistory.Peek());
            Assert.AreEqual(1, TransitionScreensAt(-70f));
            for (int i = 0; i < 30 && Application.loadedLevelName != GameLiterals.PostEndingSceneName; i++)
                EngineHost.StepFrames(1);
            Assert.AreEqual(GameLiterals.PostEndingSceneName, Application.loadedLevelName);
        }

        [Test]
        public void Z3_TheMainMenuButtonLoadsTheTitle()
        {
            Release("Main Menu Button");
            Assert.AreEqual(1, TransitionScreensAt(-70f));
            for (int i = 0; i < 30 && Application.loadedLevelName != GameLiterals.MainMenuSceneName; i++)
                EngineHost.StepFrames(1);
            Assert.AreEqual(GameLiterals.MainMenuSceneName, Application.loadedLevelName);
        }
    }
}
