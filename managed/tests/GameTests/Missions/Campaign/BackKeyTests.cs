// The desktop window's back key (Escape, the input manager's key 27 as the window sends it) on the
// game's screens: it presses the screen's own back, close or leave control (the level list's back,
// the barracks' shop back and leave, a mission's information pop-up OK, pause menu close and
// support menu close, the results' continue) and does nothing on a screen without one (the title,
// a mission with nothing open).
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Campaign
{
    [TestFixture]
    public class BackKeyTests
    {
        static void PressBack()
        {
            EngineHost.SetKey((int)KeyCode.Escape, true);
            EngineHost.StepFrames(1);
            EngineHost.SetKey((int)KeyCode.Escape, false);
            EngineHost.StepFrames(1);
        }

        static void Open(int index)
        {
            while (Application.isLoadingLevel) EngineHost.StepFrames(1);
            PauseController.Resume();
            Assert.IsTrue(EngineHost.LoadLevelAt(index), "scene " + index);
            EngineHost.StepFrames(45);
        }

        static void Settle(int frames)
        {
            for (int i = 0; i < frames; i++) EngineHost.StepFrames(1);
        }

        static string Leaves(int frames)
        {
            string from = Application.loadedLevelName;
            for (int i = 0; i < frames && Application.loadedLevelName == from; i++) EngineHost.StepFrames(1);
            return Application.loadedLevelName;
        }

        static bool Pressable(string name)
        {
            GameObject found = GameObject.Find(name);
            UIPushButton button = found != null ? found.GetComponent<UIPushButton>() : null;
            return button != null && BackKeyControl.Pressable(button);
        }

        static void Tap(string name)
        {
            Assert.IsTrue(Pressable(name), name + " can be tapped");
            UIPushButton button = GameObject.Find(name).GetComponent<UIPushButton>();
            Camera view = button.viewCamera != null ? button.viewCamera : Camera.main;
            Vector3 screen = view.WorldToScreenPoint(button.collider.bounds.center);
            Vector2 at = new Vector2(screen.x, screen.y);
            EngineHost.Touch(0, TouchPhase.Began, at, 1);
            EngineHost.StepFrames(2);
            EngineHost.Touch(0, TouchPhase.Ended, at, 1);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void A_TheTitleHasNoBackControlAndTheKeyLeavesItAsItIs()
        {
            SceneNavigator.TutorialCompleted = true;
            SceneNavigator.ClearHistory();
            Open(GameLiterals.MainMenuSceneIndex);
            PressBack();
            Assert.AreEqual(GameLiterals.MainMenuSceneName, Leaves(90));
        }

        [Test]
        public void B_TheLevelListsBackLeadsToTheTitle()
        {
            Open(GameLiterals.LevelListSceneIndex);
            Assert.IsTrue(Pressable("Back Button"));
            PressBack();
            Assert.AreEqual(GameLiterals.MainMenuSceneName, Leaves(300));
        }

        [Test]
        public void C_InAMissionTheKeyClosesThePopupThenThePauseMenuThenTheSupportMenu()
        {
            SceneNavigator.TutorialActive = false;
            SceneNavigator.ReplayMode = false;
            SoldierStorage.Roster = null;
            LevelStats.Reset();
            LevelStats.DirectStart = 1;
            Open(GameLiterals.FirstMissionSceneIndex);
            string mission = Application.loadedLevelName;
            for (int i = 0; i < 1200 && !LevelStats.SquadDeployed; i++) EngineHost.StepFrames(1);
            Assert.IsTrue(LevelStats.SquadDeployed, "the squad deploys");
            PopupAnimator popup = Object.FindObjectOfType(typeof(PopupAnimator)) as PopupAnimator;
            // The orders pop-up opens by itself once the mission runs.
            for (int i = 0; i < 900 && !(popup.Idle && Pressable("Popup Close Button")); i++) EngineHost.StepFrames(1);
            Assert.IsTrue(popup.Idle && Pressable("Popup Close Button"), "the pop-up is open");
            PressBack();
            Settle(90);
            Assert.IsFalse(popup.Idle || Pressable("Popup Close Button"), "its OK closed it");
            PressBack();
            Settle(30);
            Assert.AreEqual(mission, Application.loadedLevelName, "nothing open: the key does nothing");
            Assert.IsFalse(PauseController.IsPaused(), "nor pauses");

            Tap(GameLiterals.GeneralButton1Name);
            Settle(45);
            InGameMenu menu = Object.FindObjectOfType(typeof(InGameMenu)) as InGameMenu;
            Assert.IsTrue(menu.open, "the support menu is open");
            // A quick button's first tap reaches its own behaviour, which asks for confirmation.
            Tap("Quick Button 2");
            Settle(5);
            Assert.AreEqual(2, QuickSupportButton.lastTappedIndex, "the quick button took the tap");
            Tap("Pause Menu Button");
            Settle(45);
            Assert.IsTrue(Pressable("Pause Close Button"), "the pause menu over it");
            PressBack();
            Settle(45);
            Assert.IsFalse(Pressable("Pause Close Button"), "the pause menu closed");
            Assert.IsTrue(menu.open, "the support menu under it stays");
            PressBack();
            Settle(45);
            Assert.IsFalse(menu.open, "then the support menu closes");
            Assert.AreEqual(mission, Application.loadedLevelName);
        }

        [Test]
        public void D_TheResultsContinue()
        {
            Open(GameLiterals.ResultsSceneIndex);
            Settle(240);
            Assert.IsTrue(Pressable("Continue Button"), "the results' continue shows");
            PressBack();
            Assert.AreNotEqual(GameLiterals.ResultsSceneName, Leaves(300));
        }

        [Test]
        public void E_TheBarracksShopBackClosesTheShopAndThenTheKeyLeavesTheBarracks()
        {
            SceneNavigator.ClearHistory();
            Open(GameLiterals.BarracksSceneIndex);
            Settle(60);
            if (Pressable("Notice Close")) PressBack();
            Settle(30);
            Tap("Shop Button");
            Settle(45);
            Assert.IsTrue(Pressable("Shop Back Button"), "the shop is open");
            PressBack();
            Settle(45);
            Assert.IsFalse(Pressable("Shop Back Button"), "its back closed it");
            Assert.AreEqual(GameLiterals.BarracksSceneName, Application.loadedLevelName);
            PressBack();
            Assert.AreNotEqual(GameLiterals.BarracksSceneName, Leaves(300), "then the leave button leaves");
        }
    }
}
