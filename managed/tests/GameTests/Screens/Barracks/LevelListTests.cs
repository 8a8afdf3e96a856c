// The level list and the replay pages on their generated scenes: the tiles by completion and
// reach, the campaign or replay start of a tile, the tints, the page tabs' locks, the remembered
// page and a slot's replay start.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Barracks
{
    [TestFixture]
    public class LevelListTests
    {
        [SetUp]
        public void FreshState()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the level lists are scenes of the bundle run");
            BarracksState.Fresh();
        }

        static void Open(string scene)
        {
            Assert.IsTrue(EngineHost.LoadLevel(scene));
            EngineHost.StepFrames(2);
        }

        static GameObject Tile(int k)
        {
            return GameObject.Find(GameLiterals.SlotAnchorPrefix + k).transform.GetChild(0).gameObject;
        }

        [Test]
        public void APageShowsItsTilesByCompletionAndReach()
        {
            SceneNavigator.LevelPage = 0;
            SceneNavigator.HighestLevel = 4;
            int[] best = { 3, 2, 1, 0, 3, 2, 0, 0, 0, 0 };
            for (int i = 0; i < best.Length; i++)
                SceneNavigator.BestMission[i] = best[i];
            Open(GameLiterals.LevelListSceneName);
            string[] tiles = Enumerable.Range(0, 10).Select(k => Tile(k).name).ToArray();
            Assert.AreEqual(new[] { "TileThree(Clone)", "TileTwo(Clone)", "TileOne(Clone)", "TileNone(Clone)" },
                            tiles.Take(4).ToArray());
            Assert.IsTrue(tiles.Skip(4).All(t => t == "TileNone(Clone)"),
                          "levels beyond the highest show none completed");
            UIPushButton.ButtonState[] states =
                Enumerable.Range(0, 10).Select(k => Tile(k).GetComponent<UIPushButton>().ControlState).ToArray();
            Assert.IsTrue(states.Take(4).All(s => s != UIPushButton.ButtonState.Disabled));
            Assert.IsTrue(states.Skip(4).All(s => s == UIPushButton.ButtonState.Disabled));
            Assert.AreEqual(
                Enumerable.Range(0, 10).ToArray(),
                Enumerable.Range(0, 10).Select(k => Tile(k).GetComponent<LevelLoaderButton>().slot).ToArray());
            Assert.AreEqual(
                Enumerable.Range(1, 10).Select(n => "Number" + n).ToArray(),
                Enumerable.Range(0, 10)
                    .Select(
                        k =>
                            Tile(k).transform.Find(GameLiterals.TileNumberChildName).renderer.material.mainTexture.name)
                    .ToArray());
            Assert.AreEqual(Vector3.zero, Tile(3).transform.localPosition);
            Assert.AreEqual("Levels 1 to 10",
                            GameObject.Find(GameLiterals.PageTitleObjectName).GetComponent<SpriteText>().Text);
        }

        [Test]
        public void TheThirdPageIsTitledByItsNumber()
        {
            SceneNavigator.LevelPage = 2;
            SceneNavigator.HighestLevel = 30;
            SceneNavigator.BestMission[21] = 2;
            Open(GameLiterals.LevelListSceneName);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.PageTitleKeyPrefix + "3"),
                            GameObject.Find(GameLiterals.PageTitleObjectName).GetComponent<SpriteText>().Text);
            Assert.AreEqual("TileTwo(Clone)", Tile(1).name);
        }

        // level page, slot, highest -> replay, current level, campaign step (from step 9)
        [TestCase(0, 3, 4, false, 4, 4)]
        [TestCase(0, 1, 4, true, 2, 9)]   // a replay keeps the campaign where it stands
        [TestCase(1, 0, 11, false, 11, 11)]
        [TestCase(1, 0, 12, true, 11, 9)]
        [TestCase(2, 9, 30, false, 30, 30)]
        public void ATileStartsItsLevelAsCampaignOrReplay(int page, int slot, int highest, bool replay, int level,
                                                          int step)
        {
            SceneNavigator.LevelPage = page;
            SceneNavigator.HighestLevel = highest;
            SceneNavigator.CampaignStep = 9;
            GameObject holder = new GameObject("Tile");
            LevelLoaderButton loader = holder.AddComponent<LevelLoaderButton>();
            loader.slot = slot;
            loader.OnPressed();
            Assert.AreEqual(replay, SceneNavigator.ReplayMode);
            Assert.AreEqual(level, SceneNavigator.CurrentLevel);
            Assert.AreEqual(step, SceneNavigator.CampaignStep);
            Assert.AreEqual(GameLiterals.LevelListSceneName, SceneNavigator.SceneHistory.Peek());
            EngineHost.StepFrames(2);
            Assert.AreEqual(GameLiterals.BarracksSceneName, Application.loadedLevelName);
        }

        static GameObject Slot(int s)
        {
            return GameObject.Find(LevelReplayPages.SlotName(s));
        }

        static Transform Tab(int page)
        {
            return GameObject.Find(GameLiterals.ReplayTabPrefix + page).transform;
        }

        static bool Locked(int page)
        {
            Transform tab = Tab(page);
            return tab.GetComponent<UIPushButton>().ControlState == UIPushButton.ButtonState.Disabled &&
                   tab.GetComponent<SpriteText>().Color.Equals(LevelReplayPages.LockedTabColor) &&
                   tab.Find(GameLiterals.ReplayTabPrefix + page + GameLiterals.ReplayLockSuffix).localScale ==
                       new Vector3(1.2952381f, 2, 2);
        }

        [TestCase(1, true, true, true)]
        [TestCase(11, false, true, true)]
        [TestCase(12, false, false, true)]
        [TestCase(21, false, false, true)]
        [TestCase(22, false, false, false)]
        public void TheTabsLockUntilTheirFirstLevelIsCompleted(int highest, bool first, bool second, bool third)
        {
            SceneNavigator.HighestLevel = highest;
            LevelReplayPages.LastPage = 0;
            Open(GameLiterals.ReplayPagesSceneName);
            Assert.AreEqual(new[] { first, second, third }, new[] { Locked(1), Locked(2), Locked(3) });
            Assert.AreEqual(1, LevelReplayPages.LastPage, "the first visit shows page 1");
        }

        [Test]
        public void APageShowsItsCompletedLevelsAndASlotStartsTheReplay()
        {
            SceneNavigator.HighestLevel = 20;
            SceneNavigator.BestMission[13] = 2;
            LevelReplayPages.LastPage = 0;
            Open(GameLiterals.ReplayPagesSceneName);
            Assert.IsTrue(Enumerable.Range(1, 10).All(s => Slot(s).GetComponent<UIPushButton>().ControlState ==
                                                           UIPushButton.ButtonState.Disabled));
            LevelReplayPages pages = Object.FindObjectOfType(typeof(LevelReplayPages)) as LevelReplayPages;
            pages.ShowPage2();
            Assert.AreEqual(2, LevelReplayPages.LastPage);
            GameObject slot = Slot(4);
            Assert.AreEqual("page_2_2", slot.renderer.sharedMaterial.name);
            Assert.AreEqual("page_2_0", Slot(5).renderer.sharedMaterial.name);
            SpriteText label = slot.transform.Find(GameLiterals.ReplaySlotLabelChildName).GetComponent<SpriteText>();
            Assert.AreEqual("14", label.Text);
            Assert.AreEqual(ColorSwatch.CompletedTint, label.Color);
            Assert.AreEqual(
                ColorSwatch.PendingTint,
                Slot(5).transform.Find(GameLiterals.ReplaySlotLabelChildName).GetComponent<SpriteText>().Color);
            Assert.AreEqual(UIPushButton.ButtonState.Normal, slot.GetComponent<UIPushButton>().ControlState);
            label.SetText("marker");
            pages.ShowPage2();
            Assert.AreEqual("marker", label.Text, "showing the shown page again changes nothing");
            Open(GameLiterals.ReplayPagesSceneName);
            pages = Object.FindObjectOfType(typeof(LevelReplayPages)) as LevelReplayPages;
            Assert.AreEqual(2, pages.CurrentPage, "the page shown last comes back");
            pages.Slot4();
            Assert.IsTrue(SceneNavigator.ReplayMode);
            Assert.AreEqual(14, SceneNavigator.CurrentLevel);
            Assert.AreEqual(GameLiterals.LevelListSceneName, SceneNavigator.SceneHistory.Peek());
            Assert.IsTrue(Object.FindObjectsOfType(typeof(Transform)).Cast<Transform>()
                              .Any(t => t.name == "Transition Screen(Clone)" && t.position == Vector3.zero));
            for (int i = 0; i < 300 && Application.loadedLevelName != GameLiterals.BarracksSceneName; i++)
                EngineHost.StepFrames(1);
            Assert.AreEqual(GameLiterals.BarracksSceneName, Application.loadedLevelName);
        }
    }
}
