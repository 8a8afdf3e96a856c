// The support menu over the paused mission on the generated mission template, with the game at
// time scale 0 and the real time stepped frame by frame: the list of six supports in three rows,
// opening and the panel's slide, buying with exactly the price, the refusals and their messages,
// the buy button's rules, the map purchase, the quick buttons, the scripted first level's hints
// and their blinking, leaving the mission (also the scripted first level), the pause menu's
// buttons, and a panel whose sprite batch never becomes ready.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class SupportMenuTests
    {
        const float Frame = 1f / 30f;

        InGameMenu menu;
        MissionEventRelay relay;
        MenuSlideAnimator slide;
        Transform panel;

        [SetUp]
        public void OpenMission()
        {
            MissionScenes.OpenRunningMission(3);
            MenuLabelFactory.Shown.Clear();
            QuickSupportButton.lastTappedIndex = -1;
            menu = GameObject.Find(GameLiterals.SupportMenuObjectName).GetComponent<InGameMenu>();
            relay = GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<MissionEventRelay>();
            slide = menu.slideAnimator;
            panel = menu.transform;
            AnalyticsRecorder.Clear();
        }

        [TearDown]
        public void ResumeGame()
        {
            PauseController.Resume();
            LevelStats.Reset();
            PlayerMoney.Money = 0;
            SceneNavigator.TutorialActive = false;
        }

        static string Text(GameObject holder)
        {
            return holder.GetComponent<SpriteText>().Text;
        }

        [Test]
        public void TheListHoldsTheSixSupportsInThreeRowsOfTwoAndTheMenuParksOnItsSecondFrame()
        {
            UIItemList list = menu.listObject.GetComponent<UIItemList>();
            Assert.AreEqual(3, list.Count, "three rows");
            SupportListEntry[] entries = (SupportListEntry[])Object.FindObjectsOfType(typeof(SupportListEntry));
            CollectionAssert.AreEquivalent(new[] { 0, 1, 2, 3, 4, 5 }, entries.Select(e => e.entryIndex).ToArray());
            foreach (SupportListEntry entry in entries)
            {
                Transform slot = entry.transform.parent;
                string name = InGameMenu.SupportNames[entry.entryIndex];
                Assert.AreEqual(name, InGameMenu.MaterialBaseName(slot.renderer.sharedMaterial), "the icon");
                string price = GameUtility.GroupThousands(ItemPriceList.GetPrice(name).ToString());
                Assert.AreEqual(price, slot.Find(GameLiterals.SupportPriceTextName).GetComponent<SpriteText>().Text);
                Assert.AreEqual(0.001f, slot.Find(GameLiterals.SupportMarkerChildName).localScale.x, 1e-6f,
                                "no marker before the map is bought");
            }
            // The holder waits 10000 below the HUD while the scene starts; the park lifts it onto the
            // HUD, where the menu camera shows the menu once it slides in.
            Assert.AreEqual(0f,
                            panel.parent.position.y -
                                GameObject.Find(GameLiterals.MenuControllerObjectName).transform.position.y,
                            0.01f, "parked by 10000 up onto the HUD");
            Assert.IsFalse(menu.BuyButtonEnabled(), "nothing selected");
        }

        [Test]
        public void ASupportBoughtWithExactlyItsPriceClosesTheMenuAndTheSlideOutResumesTheGame()
        {
            Assert.IsTrue(slide.initialized, "laid out once the batches were ready");
            float shownY = slide.shownY;
            Assert.AreEqual(-1.3f * Screen.height, slide.hiddenY, 0.01f);
            menu.Open();
            Assert.IsTrue(PauseController.IsPaused());
            Assert.IsTrue(relay.IsOpen());
            EngineHost.StepFrames(1);
            float start = Time.realtimeSinceStartup;
            int frames = MissionScenes.FramesUntil(() => slide.open, 30);
            Assert.AreEqual(shownY, panel.localPosition.y, 0.001f, "at rest");
            Assert.AreEqual(1f / 3f, Time.realtimeSinceStartup - start, 2 * Frame, "a third of a second of real time");
            Assert.LessOrEqual(frames, 12);
            Renderer backdrop = slide.backdrop.renderer;
            Assert.AreEqual(0.75f, backdrop.material.color.a, 1e-4f, "the backdrop's alpha is capped");
            Camera main = Camera.main;
            Assert.AreEqual(3f, Vector3.Distance(main.transform.position, slide.backdrop.transform.position), 0.01f);

            menu.Select(0);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.Support0TitleKey), Text(menu.titleText));
            Assert.AreEqual("10,000", Text(menu.priceText));
            Assert.IsTrue(menu.BuyButtonEnabled());
            PlayerMoney.Money = 10000;
            menu.BuySelected();
            Assert.AreEqual(0, PlayerMoney.Money, "exactly the price");
            Assert.AreEqual(1,
                            Object.FindObjectsOfType(typeof(GameObject)).Count(o => o.name == "Support Unit 3(Clone)"));
            Assert.IsFalse(menu.open);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.SupportDefaultTitleKey), Text(menu.titleText),
                            "the texts reset");
            Assert.IsTrue(PauseController.IsPaused(), "paused until the panel is down");
            start = Time.realtimeSinceStartup;
            MissionScenes.FramesUntil(() => !PauseController.IsPaused(), 30);
            Assert.AreEqual(1f / 3f, Time.realtimeSinceStartup - start, 2 * Frame,
                            "the slide-out takes a third of a second");
            Assert.AreEqual(slide.hiddenY, panel.localPosition.y, 0.001f);
            Assert.AreEqual(MenuSlideAnimator.ParkedPosition, slide.backdrop.transform.position);
            Assert.AreEqual(0f, backdrop.material.color.a);
        }

        [Test]
        public void RefusalsShowTheirMessageAndKeepTheMenuOpen()
        {
            menu.Open();
            int price = ItemPriceList.GetPrice(GameLiterals.Support1Item);
            PlayerMoney.Money = price - 1;
            menu.Select(1);
            menu.BuySelected();
            Assert.AreEqual(new[] { 1 }, MenuLabelFactory.Shown.ToArray(), "not enough money");
            Assert.AreEqual(LocalizedText.Get(GameLiterals.SupportNoMoneyKey),
                            menu.descriptionText.GetComponent<SpriteText>().Text, "said in the menu");
            Assert.IsTrue(menu.open, "the menu stays open");
            Assert.AreEqual(price - 1, PlayerMoney.Money);

            // The strike without a target is refused before its price is looked at.
            foreach (GameObject member in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
                Object.Destroy(member);
            EngineHost.StepFrames(1);
            relay.Open();
            PlayerMoney.Money = 0;
            menu.Select(4);
            menu.BuySelected();
            Assert.AreEqual(new[] { 1, 5 }, MenuLabelFactory.Shown.ToArray(), "the strike cannot come");
            Assert.AreEqual(LocalizedText.Get(GameLiterals.SupportStrikeUnavailableKey),
                            menu.descriptionText.GetComponent<SpriteText>().Text, "said in the menu");
            Assert.IsTrue(menu.open);
        }

        [Test]
        public void TheBuyButtonFollowsTheSupportsRules()
        {
            TacticalMap map = GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<TacticalMap>();
            // index, scripted first level, units available, affordable, map shown -> enabled
            int[][] table = {
                new[] { 0, 0, 1, 0, 0, 1 }, new[] { 0, 0, 0, 1, 0, 0 }, new[] { 0, 1, 1, 1, 0, 0 },
                new[] { 1, 0, 1, 0, 0, 1 }, new[] { 3, 0, 1, 0, 0, 1 }, new[] { 3, 1, 1, 1, 0, 0 },
                new[] { 2, 0, 1, 0, 0, 1 }, new[] { 2, 1, 1, 1, 0, 1 }, new[] { 2, 1, 1, 0, 0, 0 },
                new[] { 2, 1, 0, 1, 0, 0 }, new[] { 4, 0, 0, 0, 0, 1 }, new[] { 4, 1, 1, 1, 0, 0 },
                new[] { 5, 0, 0, 0, 0, 1 }, new[] { 5, 0, 1, 1, 1, 0 }, new[] { 5, 1, 1, 1, 0, 0 },
            };
            foreach (int[] row in table)
            {
                menu.onScriptedFirstLevel = row[1] == 1;
                relay.UnitSupportAvailable = row[2] == 1;
                PlayerMoney.Money = row[3] == 1 ? ItemPriceList.GetPrice(InGameMenu.SupportNames[row[0]]) : 0;
                map.ShowEnemiesFlag = row[4] == 1;
                menu.Select(row[0]);
                Assert.AreEqual(row[5] == 1, menu.BuyButtonEnabled(),
                                string.Join(",", row.Select(v => v.ToString()).ToArray()));
            }
            menu.onScriptedFirstLevel = false;
            map.ShowEnemiesFlag = false;
        }

        [Test]
        public void TheBuyButtonsHighlightRisesOverThePausedMenu()
        {
            Renderer glow =
                GameObject.Find("Support Buy Button").transform.Find(GameLiterals.PulseHighlightChildName).renderer;
            Assert.AreEqual(0f, glow.material.color.a, "hidden at first");
            menu.Open();
            // One wave is 2 pi / 3 s of real time; the first one pulses.
            MissionScenes.FramesUntil(() => glow.material.color.a > 0.5f, 70);
        }

        [Test]
        public void DuringTheTutorialOpeningPlacesItsPanelAtTheEffectMarkerAndLeavesTheGameRunning()
        {
            GameObject shown = new GameObject("Tutorial Support Panel");
            menu.tutorialPrefab = shown;
            SceneNavigator.TutorialActive = true;
            Vector3 marker = GameObject.FindWithTag(GameLiterals.EffectMarkerTag).transform.position;
            menu.Open();
            Assert.IsFalse(menu.open);
            Assert.IsFalse(PauseController.IsPaused(), "the game runs on");
            GameObject[] copies = Object.FindObjectsOfType(typeof(Transform))
                                      .Cast<Transform>()
                                      .Where(t => t.name.StartsWith("Tutorial Support Panel") && t.gameObject != shown)
                                      .Select(t => t.gameObject)
                                      .ToArray();
            Assert.AreEqual(1, copies.Length, "one panel");
            Assert.AreEqual(marker + InGameMenu.TutorialPrefabOffset, copies[0].transform.position);
            Object.Destroy(copies[0]);
            Object.Destroy(shown);
            menu.tutorialPrefab = null;
        }

        [Test]
        public void TheMapPurchaseShowsItsEntrysMarkerAndDisablesTheMapAfterwards()
        {
            menu.Open();
            PlayerMoney.Money = ItemPriceList.GetPrice(GameLiterals.Support5Item);
            menu.SelectByName(GameLiterals.Support5Item);
            Assert.AreEqual(5, menu.selectedIndex);
            menu.BuySelected();
            Assert.AreEqual(0, PlayerMoney.Money);
            Assert.IsTrue(menu.mapBought);
            Assert.IsTrue(slide.menuNotice, "the briefing follows the slide-out");
            OverlayPanel briefing =
                GameObject.Find(GameLiterals.MenuControllerObjectName).GetComponent<MenuController>().briefingOverlay;
            MissionScenes.FramesUntil(() => briefing.IsShown, 30);
            Assert.IsFalse(slide.menuNotice, "handed to the briefing once");
            Assert.IsTrue(PauseController.IsPaused(), "the briefing holds the game");
            briefing.Close();
            MissionScenes.FramesUntil(() => !PauseController.IsPaused(), 30);
            SupportListEntry mapEntry =
                ((SupportListEntry[])Object.FindObjectsOfType(typeof(SupportListEntry))).Single(e => e.entryIndex == 5);
            Assert.AreEqual(Vector3.one,
                            mapEntry.transform.parent.Find(GameLiterals.SupportMarkerChildName).localScale);
            menu.Select(5);
            Assert.IsFalse(menu.BuyButtonEnabled(), "the map is bought once");
            menu.SelectByName("nothing sold here");
            Assert.AreEqual(5, menu.selectedIndex, "a name that matches nothing selects nothing");
        }

        [Test]
        public void AQuickButtonOrdersOnItsSecondTapAndTapsOnTwoButtonsOnlyMoveTheConfirmation()
        {
            menu.Open();
            QuickSupportButton[] buttons = (QuickSupportButton[])Object.FindObjectsOfType(typeof(QuickSupportButton));
            QuickSupportButton first = buttons.Single(b => b.buttonIndex == 1);
            QuickSupportButton second = buttons.Single(b => b.buttonIndex == 0);
            string confirm = LocalizedText.Get(GameLiterals.SupportConfirmKey);
            PlayerMoney.Money = 100000;
            first.Tap();
            Assert.AreEqual(confirm,
                            first.transform.Find(GameLiterals.SupportLabelChildName).GetComponent<SpriteText>().Text);
            second.Tap();
            Assert.AreEqual(0, QuickSupportButton.lastTappedIndex);
            Assert.AreEqual(100000, PlayerMoney.Money, "two buttons order nothing");
            Assert.IsTrue(menu.open);
            second.Tap();
            Assert.AreEqual(100000 - ItemPriceList.GetPrice(GameLiterals.Support0Item), PlayerMoney.Money,
                            "index 0 orders the third unit");
            Assert.AreEqual(-1, QuickSupportButton.lastTappedIndex);
            Assert.IsFalse(menu.open, "the order closes the menu");

            // Too little money buys nothing, and the button says so instead of closing the menu as
            // if it had ordered.
            menu.Open();
            PlayerMoney.Money = 10;
            first.Tap();
            first.Tap();
            Assert.AreEqual(10, PlayerMoney.Money);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.SupportNoMoneyKey),
                            first.transform.Find(GameLiterals.SupportLabelChildName).GetComponent<SpriteText>().Text);
            Assert.IsTrue(menu.open, "the menu stays open");
            Assert.AreEqual(-1, QuickSupportButton.lastTappedIndex);
        }

        // The scripted first level's hints, with a level script beside the mission: choosing
        // another support moves the hint back to the list entry, choosing the level's support moves
        // it to the buy button, buying it reports the step once; entries other than the level's are
        // grey.
        [Test]
        public void TheScriptedFirstLevelsHintsLeadToItsSupportAndItsStepIsReportedOnce()
        {
            LevelSceneScript level =
                GameObject.FindWithTag(GameLiterals.FlowControllerTag).AddComponent<LevelSceneScript>();
            EngineHost.StepFrames(1);
            menu.onScriptedFirstLevel = true;
            SupportListEntry[] entries = (SupportListEntry[])Object.FindObjectsOfType(typeof(SupportListEntry));
            foreach (SupportListEntry entry in entries) entry.onScriptedFirstLevel = true;
            menu.Open();
            EngineHost.StepFrames(2);
            foreach (SupportListEntry entry in entries)
            {
                Color shown =
                    entry.transform.parent.Find(GameLiterals.SupportPriceTextName).GetComponent<SpriteText>().Color;
                Assert.AreEqual(entry.entryIndex == 2 ? Color.white : Color.gray, shown, "entry " + entry.entryIndex);
            }

            level.Step = 4;
            level.BuyHint = true;
            menu.SelectByName(GameLiterals.Support0Item);
            Assert.IsTrue(level.EntryHint && !level.BuyHint, "another support: back to the entry");
            Assert.IsFalse(menu.BuyButtonEnabled(), "only the level's support is sold");
            PlayerMoney.Money = ItemPriceList.GetPrice(GameLiterals.Support2Item);
            menu.SelectByName(GameLiterals.Support2Item);
            Assert.IsTrue(level.BuyHint && !level.EntryHint, "the level's support: on to the buy button");
            Assert.IsTrue(menu.BuyButtonEnabled(), "affordable");
            menu.BuySelected();
            Assert.AreEqual(5, level.Step, "the step is reported");
            Assert.AreEqual(0, PlayerMoney.Money);
            Assert.IsFalse(level.BuyHint);
            level.BuyHint = true;
            menu.Open();
            PlayerMoney.Money = ItemPriceList.GetPrice(GameLiterals.Support2Item);
            menu.Select(2);
            menu.BuySelected();
            Assert.AreEqual(5, level.Step, "once");
            menu.onScriptedFirstLevel = false;
        }

        // The scripted first level's hint blinks on real time, with the game paused: the buy
        // button's tutorial highlight while the buy hint is set, the entry of the level's support
        // while the entry hint is set.
        [Test]
        public void TheScriptedFirstLevelsHintBlinksOnRealTime()
        {
            LevelSceneScript level =
                GameObject.FindWithTag(GameLiterals.FlowControllerTag).AddComponent<LevelSceneScript>();
            EngineHost.StepFrames(1);
            menu.onScriptedFirstLevel = true;
            menu.Open();
            Renderer buy = menu.buyButton.transform.Find(GameLiterals.SupportHighlightChildName).renderer;
            SupportListEntry entry =
                ((SupportListEntry[])Object.FindObjectsOfType(typeof(SupportListEntry))).Single(e => e.entryIndex == 2);
            Renderer listed = entry.transform.parent.Find(GameLiterals.SupportHighlightChildName).renderer;
            foreach (bool buyHint in new[] { true, false })
            {
                level.BuyHint = buyHint;
                level.EntryHint = !buyHint;
                Renderer blinking = buyHint ? buy : listed;
                float low = 1f, high = 0f;
                for (int frame = 0; frame < 40; frame++)
                {
                    EngineHost.StepFrames(1);
                    float expected = Mathf.Sin(InGameMenu.BlinkSpeed * Time.realtimeSinceStartup) * 0.5f + 0.5f;
                    float alpha = blinking.material.color.a;
                    Assert.AreEqual(expected, alpha, 1e-3f, (buyHint ? "buy" : "entry") + " frame " + frame);
                    low = Mathf.Min(low, alpha);
                    high = Mathf.Max(high, alpha);
                }
                Assert.Less(low, 0.1f, "it fades out");
                Assert.Greater(high, 0.9f, "and in again");
            }
            Assert.IsTrue(PauseController.IsPaused(), "all while paused");
            menu.onScriptedFirstLevel = false;
            Object.Destroy(level);
        }

        [Test]
        public void ZLeavingTheScriptedFirstLevelResetsItAndRestartsIt()
        {
            menu.onScriptedFirstLevel = true;
            menu.Open();
            LevelStats.ChargeCounts[0] = 3;
            PlayerMoney.SeparateMoney = 700;
            CampaignProgress.SeparatePoints = 4;
            menu.QuitMission();
            Assert.IsFalse(PauseController.IsPaused());
            Assert.AreEqual(0, LevelStats.ChargeCounts[0], "the level's statistics are reset");
            Assert.AreEqual(0, PlayerMoney.SeparateMoney);
            Assert.AreEqual(0, CampaignProgress.SeparatePoints);
            Assert.IsFalse(AnalyticsRecorder.events.Any(e => e.name == GameLiterals.QuitEvent),
                           "not reported abandoned");
            MissionScenes.StepUntilLoaded(GameLiterals.ScriptedFirstRestartSceneName);
        }

        [Test]
        public void ZLeavingTheMissionReportsItAbandonedAndGoesToTheExitScene()
        {
            menu.Open();
            menu.QuitMission();
            Assert.IsFalse(PauseController.IsPaused());
            Assert.IsTrue(AnalyticsRecorder.events.Any(e => e.name == GameLiterals.QuitEvent),
                          "the mission is abandoned");
            MissionScenes.StepUntilLoaded(GameLiterals.MissionExitSceneName);
        }

        [Test]
        public void ZPauseMenuButtonsLeaveThroughTheMenuOrStartThePracticeRun()
        {
            GameObject holder = new GameObject("Pause Menu");
            PauseMenuLoader loader = holder.AddComponent<PauseMenuLoader>();
            PauseController.Pause();
            loader.StartTutorial();
            Assert.IsFalse(PauseController.IsPaused());
            Assert.IsTrue(SceneNavigator.TutorialActive);
            MissionScenes.StepUntilLoaded(GameLiterals.TutorialSceneName);

            holder = new GameObject("Pause Menu");
            loader = holder.AddComponent<PauseMenuLoader>();
            PauseController.Pause();
            loader.Quit();
            Assert.IsFalse(PauseController.IsPaused());
            MissionScenes.StepUntilLoaded(GameLiterals.MainMenuSceneName);
            loader = new GameObject("Pause Menu").AddComponent<PauseMenuLoader>();
            loader.Close();
            EngineHost.StepFrames(1);
            Assert.IsNull(GameObject.Find("Pause Menu"));
        }

        [Test]
        public void APanelWhoseBatchNeverBuildsSlidesAfterASecondWithOneWarning()
        {
            GameObject holder = new GameObject("Stuck Panel");
            GameObject batch = new GameObject("Stuck Batch");
            batch.transform.parent = holder.transform;
            batch.AddComponent<SpriteBatchManager>();
            GameObject mover = new GameObject("Stuck Slide");
            mover.transform.parent = holder.transform;
            holder.transform.localPosition = new Vector3(0, 5, 0);
            EngineHost.ClearLog();
            MenuSlideAnimator stuck = mover.AddComponent<MenuSlideAnimator>();
            PauseController.Pause();
            EngineHost.StepFrames(2);
            stuck.SlideIn(0f);
            for (int frame = 0; frame < (int)(0.9f / Frame); frame++)
            {
                EngineHost.StepFrames(1);
                Assert.AreEqual(5f, holder.transform.localPosition.y, 1e-4f, "waits for the batch");
            }
            MissionScenes.FramesUntil(() => stuck.open, 30);
            Assert.AreEqual(5f, holder.transform.localPosition.y, 1e-4f, "slid in anyway");
            Assert.AreEqual(
                1, MissionScenes.CountInLog(string.Format(GameLiterals.MenuBatchNotReadyWarning, "Stuck Panel")));
            stuck.SlideOut();
            MissionScenes.FramesUntil(() => !PauseController.IsPaused(), 30);
            Object.Destroy(holder);
        }
    }
}
