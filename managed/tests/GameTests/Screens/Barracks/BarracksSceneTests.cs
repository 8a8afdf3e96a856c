// The generated barracks scene on seeded game states: the briefing, the line-up, the notices in
// their order and once each, the pending reward, the rating prompt, the variant buttons, a
// training purchase with its promotion show on the manual clock, and leaving and starting.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;

namespace GameTests.Barracks
{
    [TestFixture]
    public class BarracksSceneTests
    {
        BarracksScreen screen;

        static SoldierStorage.SoldierData[] Reserve(params float[] experiences)
        {
            SoldierStorage.Reserve.Clear();
            for (int i = 0; i < experiences.Length; i++)
                SoldierStorage.Reserve.Add(BarracksState.Soldier(i + 1, experiences[i], i + 5));
            return SoldierStorage.Reserve.ToArray();
        }

        // Seeds the campaign at the level and opens the barracks on it.
        void Open(int level)
        {
            SceneNavigator.CampaignStep = level;
            SceneNavigator.HighestLevel = level;
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.BarracksSceneName));
            EngineHost.StepFrames(3);
            screen = Object.FindObjectOfType(typeof(BarracksScreen)) as BarracksScreen;
            Assert.IsNotNull(screen);
        }

        static Transform Part(string name)
        {
            return GameObject.Find(name).transform;
        }

        static Transform[] LineUp()
        {
            Transform roster = Part(GameLiterals.RosterContainerName);
            return Enumerable.Range(0, roster.childCount).Select(i => roster.GetChild(i))
                .Where(t => t.GetComponent<Animation>() != null).ToArray();
        }

        static Transform[] Badges()
        {
            Transform roster = Part(GameLiterals.RosterContainerName);
            return Enumerable.Range(0, roster.childCount).Select(i => roster.GetChild(i))
                .Where(t => t.GetComponentInChildren<SpriteText>() != null).ToArray();
        }

        static string BadgeTexture(Transform badge)
        {
            return badge.renderer.material.mainTexture.name;
        }

        [SetUp]
        public void FreshState()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the barracks scene is in the bundle run");
            BarracksState.Fresh();
            EngineHost.SetTimeScale(1);
        }

        [Test]
        public void AStartShowsTheBriefingAndLinesUpTheSquad()
        {
            Reserve(100, 5000, 5000, 300, 9000);
            CampaignProgress.SetCollected(3, 0);
            Open(3);
            Assert.AreEqual(3, SceneNavigator.CurrentLevel);
            Assert.AreEqual("Items found: 1/2",
                            Part(GameLiterals.CollectiblesTextName).GetComponent<SpriteText>().Text);
            Assert.AreEqual("3. River Crossing", screen.LevelTitle);
            Assert.AreEqual("[#FFD200]Objective\nDefeat every enemy. Reach the extraction zone.",
                            screen.LevelDescription);
            Assert.IsTrue(screen.TitleApplied && screen.DescriptionApplied);
            Assert.AreEqual(screen.LevelTitle, Part(GameLiterals.LevelTitleTextName).GetComponent<SpriteText>().Text);
            Vector3 backdrop = Part(GameLiterals.BackdropName).localScale;
            Assert.AreEqual(20f * Screen.width / Screen.height, backdrop.x, 1e-4);
            Assert.AreEqual(new Vector3(20f * Screen.width / Screen.height, 1, 20), backdrop);
            Assert.AreEqual("LevelPicture3", Part(GameLiterals.LevelPictureName).renderer.material.mainTexture.name);
            Transform[] models = LineUp();
            Assert.AreEqual(new[] { -30f, 0f, 30f }, models.Select(m => m.position.x).ToArray());
            Assert.IsTrue(
                models.All(m => m.position.y == -76f && m.position.z == 70f && m.localScale == new Vector3(7, 7, 7)));
            Assert.AreEqual(new[] { "Soldier 5", "Soldier 3", "Soldier 2" },
                            Badges().Select(b => b.GetComponentInChildren<SpriteText>().Text).ToArray());
            Assert.AreEqual(new[] { "Rank2", "Rank1", "Rank1" }, Badges().Select(BadgeTexture).ToArray());
            Material face = models[0].Find(GameLiterals.SoldierBodyChildName).renderer.materials[1];
            Assert.AreEqual("Face9", face.mainTexture.name, "soldier 5 wears look 9");
            foreach (Transform model in models)
                foreach (AnimationState state in model.animation)
                    Assert.That(state.speed, Is.InRange(0.4f, 1.0f));
            Assert.AreEqual(new[] { 1, 4 }, SoldierStorage.Reserve.Select(s => s.id).ToArray());
            CollectionAssert.AreEqual(models.Select(m => m.gameObject).ToArray(), screen.UnitList.units);
        }

        // Each name stays inside its slot, clear of its neighbours', however long it is.
        [Test]
        public void NamesKeepToTheirSlots()
        {
            Reserve(100, 5000, 5000);
            string[] names = { "Ivanov", "Lindqvist-Oberhauser", "Vasilievskaya" };
            for (int i = 0; i < names.Length; i++)
            {
                SoldierStorage.SoldierData soldier = SoldierStorage.Reserve[i];
                soldier.name = names[i];
                SoldierStorage.Reserve[i] = soldier;
            }
            Open(3);
            Bounds[] shown = Badges().Select(b => b.GetComponentInChildren<SpriteText>().renderer.bounds)
                                 .OrderBy(b => b.center.x).ToArray();
            Assert.AreEqual(3, shown.Length);
            for (int i = 0; i < shown.Length; i++)
            {
                Assert.That(shown[i].size.x, Is.GreaterThan(0f));
                Assert.That(shown[i].size.x,
                            Is.LessThanOrEqualTo(SquadLineUp.SlotSpacing * SquadLineUp.NameRoom + 1e-3f));
                if (i > 0)
                    Assert.That(shown[i].min.x - shown[i - 1].max.x, Is.GreaterThan(0.1f * SquadLineUp.SlotSpacing),
                                "a gap between the names of slots " + (i - 1) + " and " + i);
            }
        }

        // The notices but the one naming the recruits (who fill the squad's places on every visit here).
        GameObject[] Announcements()
        {
            List<string> recruits = screen.GetComponent<RecruitLogic>().Recruited;
            string named = recruits.Count > 0 ? BarracksScreen.RecruitsText(recruits) : null;
            return BarracksState.Notices().Where(n => BarracksState.NoticeText(n) != named).ToArray();
        }

        int[] AnnouncedKinds()
        {
            return Announcements().Select(BarracksState.NoticeKind).ToArray();
        }

        [Test]
        public void TheNoticesComeOnceEachInTheirOrder()
        {
            Reserve(100, 200);
            Open(11);  // specialists of types 2, 20 and 3 are available from level 3, 7 and 11
            Assert.AreEqual(1, BarracksState.Notices().Length - Announcements().Length, "the recruit named");
            Assert.AreEqual(new[] { 7, 5 }, AnnouncedKinds());
            Assert.AreEqual(string.Format(LocalizedText.Get("barracks_intro"), "\n"),
                            BarracksState.NoticeText(Announcements()[0]));
            Assert.AreEqual(20, screen.AnnouncedItemType);
            Assert.IsTrue(NoticeFlags.IntroShown && NoticeFlags.Type20Shown && !NoticeFlags.Type2Shown);
            Assert.IsTrue(GameObject.Find(GameLiterals.ShopObjectName).GetComponent<InventoryPanel>().PulseSpecialists);
            Assert.IsTrue(CloudSaveManager.Load());
            Assert.IsTrue(NoticeFlags.Type20Shown, "the flags are saved");
            Open(11);
            Assert.AreEqual(new[] { 4 }, AnnouncedKinds(), "type 2 on the next visit");
            Assert.AreEqual(2, screen.AnnouncedItemType);
            Open(11);
            Assert.AreEqual(new[] { 2 }, AnnouncedKinds(), "then type 3");
            Open(11);
            CollectionAssert.IsEmpty(Announcements());
            Assert.AreEqual(0, screen.AnnouncedItemType);
        }

        [Test]
        public void APendingRewardIsPaidOnce()
        {
            NoticeFlags.IntroShown = true;
            SessionOptions.PendingRewardBonus = true;
            PlayerMoney.Money = 1000;
            Open(1);
            Assert.AreEqual(51000, PlayerMoney.Money);
            Assert.IsTrue(screen.RewardGranted);
            Assert.IsFalse(SessionOptions.PendingRewardBonus);
            Assert.AreEqual(new[] { 6 }, BarracksState.NoticeKinds());
            Open(1);
            Assert.AreEqual(51000, PlayerMoney.Money);
            Assert.IsFalse(screen.RewardGranted);
        }

        [Test]
        public void TheRatingPromptComesAtThreeStepsUntilTheRateButton()
        {
            NoticeFlags.IntroShown = true;
            foreach (int step in new[] { 12, 13, 14, 21, 29 })
            {
                DeviceAlerts.Shown.Clear();
                Open(step);
                Assert.AreEqual(step == 12 || step == 14 ? 0 : 1, DeviceAlerts.Shown.Count, "step " + step);
            }
            DeviceAlerts.Alert alert = DeviceAlerts.Shown[0];
            Assert.AreEqual(new[] { "Enjoying the campaign?", "Would you rate the game?", "Not now", "Rate now" },
                            new[] { alert.title, alert.message, alert.firstButton, alert.secondButton });
            EtceteraManager device = new GameObject("Device").AddComponent<EtceteraManager>();
            device.alertViewClickedButton("Not now");
            Assert.IsFalse(SceneNavigator.ExternalLinkOpened);
            DeviceAlerts.Shown.Clear();
            Open(21);
            Assert.AreEqual(1, DeviceAlerts.Shown.Count, "again until rated");
            device.alertViewClickedButton("Rate now");
            Assert.IsTrue(SceneNavigator.ExternalLinkOpened);
            Assert.AreEqual(GameLiterals.RatingAddress, EngineHost.OpenedURLs().Last());
            DeviceAlerts.Shown.Clear();
            Open(21);
            Assert.AreEqual(0, DeviceAlerts.Shown.Count);
            Object.Destroy(device.gameObject);
        }

        [Test]
        public void SpecialistsFollowTheSoldiersAndDeadRecordsStillCount()
        {
            NoticeFlags.IntroShown = true;
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.SpecialUnitC] = 2;
            Reserve(100, 200, 300);
            Open(3);
            Assert.AreEqual(new[] { -60f, -30f, 0f, 30f }, LineUp().Select(m => m.position.x).ToArray(),
                            "n counts both specialists of one type, one model shows");
            Assert.AreEqual(4, screen.UnitList.units.Length);
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.SpecialUnitD] = 1;
            SoldierStorage.ProcessMissionOutcome();
            screen.RebuildRoster(true);
            Assert.AreEqual(5, LineUp().Length);
            Assert.AreEqual(4, screen.UnitList.units.Length, "the type-4 specialist is not in the unit list");
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.SpecialUnitD] = 0;
            SoldierStorage.ProcessMissionOutcome();
            SoldierStorage.SoldierData dead = SoldierStorage.Reserve[0];
            dead.dead = true;
            SoldierStorage.Reserve[0] = dead;
            screen.RebuildRoster(true);
            Assert.AreEqual(new[] { -60f, -30f, 0f }, LineUp().Select(m => m.position.x).ToArray(),
                            "the dead record is not shown but shifts the line-up");
        }

        [Test]
        public void AVariantTapSelectsItAndReleasesTheOthers()
        {
            NoticeFlags.IntroShown = true;
            Open(1);
            Assert.AreEqual(0, screen.SelectedMission);
            MissionVariantButton[] buttons = Object.FindObjectsOfType(typeof(MissionVariantButton))
                                                 .Cast<MissionVariantButton>()
                                                 .OrderBy(b => b.VariantIndex)
                                                 .ToArray();
            Assert.IsTrue(buttons.All(b => b.Barracks == screen));
            POINTER_INFO tap = new POINTER_INFO();
            tap.eventKind = PointerEventKind.Tap;
            buttons[2].OnButtonInput(ref tap);
            Assert.AreEqual(2, screen.SelectedMission);
            EngineHost.StepFrames(1);
            Assert.AreEqual(new[] { UIPushButton.ButtonState.Normal, UIPushButton.ButtonState.Normal,
                                    UIPushButton.ButtonState.Pressed },
                            buttons.Select(b => b.GetComponent<UIPushButton>().ControlState).ToArray());
            POINTER_INFO press = new POINTER_INFO();
            press.eventKind = PointerEventKind.Press;
            buttons[1].OnButtonInput(ref press);
            Assert.AreEqual(2, screen.SelectedMission, "only a tap selects");
        }

        [Test]
        public void BuyingTrainingPromotesTheSquadWithTheShow()
        {
            NoticeFlags.IntroShown = true;
            CampaignProgress.Points = 5;
            Reserve(0, 100);
            Open(1);
            InventoryPanel shop = GameObject.Find(GameLiterals.ShopObjectName).GetComponent<InventoryPanel>();
            Assert.AreEqual((int)PlayerPurchasedStuff.ItemType.Training1, shop.AffordableTrainingItem);
            Assert.IsTrue(shop.PulseTraining);
            GameObject.Find(GameLiterals.ShopGroupName).GetComponent<MenuTouchButton>().ShowTraining();
            shop.SelectByIconName(GameLiterals.IconNameMarker + GameLiterals.Training1Item + " (Instance)");
            Assert.AreEqual(0, shop.AffordableTrainingItem, "the touched icon stops its pulse");
            Assert.AreEqual(Vector3.one, shop.BuyButtonObject.transform.localScale);
            Assert.AreEqual("3", shop.PointsPrice.Text);
            Assert.AreEqual(Color.white, shop.PointsPrice.Color);
            Assert.AreEqual("Training 1", shop.Title.Text);
            int oneShots = OneShotCount();
            shop.OnBuy();
            Assert.AreEqual(2, CampaignProgress.Points);
            Assert.AreEqual(1, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.Training1));
            Assert.AreEqual(GameLiterals.PointsPurchaseEvent, AnalyticsRecorder.events.Last().name);
            Transform owned = GameObject.FindGameObjectsWithTag(GameLiterals.ItemIconTag).Select(m => m.transform)
                .Single(m => m.parent.renderer.sharedMaterial.name == GameLiterals.Training1Item);
            Assert.AreEqual(Vector3.one, owned.localScale, "its icon in the shop's list is marked");
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, shop.BuyButton.ControlState, "owned now");
            Assert.AreEqual(new[] { "Rank0", "Rank0" }, Badges().Select(BadgeTexture).ToArray(), "the old ranks first");
            EngineHost.StepFrames(1);
            Assert.AreEqual(oneShots + 1, OneShotCount(), "the promotion sound at once");
            EngineHost.StepFrames(15);  // 0.53 s: celebrating, the badge changes at 1.0 s
            Assert.IsTrue(LineUp().All(m => m.animation.IsPlaying(GameLiterals.CelebrationClip)));
            Assert.AreEqual(new[] { "Rank0", "Rank0" }, Badges().Select(BadgeTexture).ToArray());
            EngineHost.StepFrames(17);  // 1.1 s
            Assert.AreEqual(new[] { "Rank1", "Rank1" }, Badges().Select(BadgeTexture).ToArray());
            int beforeBadgeSounds = OneShotCount();
            EngineHost.StepFrames(8);   // 1.37 s: the badge sounds came at 1.25 s
            Assert.AreEqual(beforeBadgeSounds + 2, OneShotCount(), "one badge sound per promoted soldier");
        }

        static int OneShotCount()
        {
            return Object.FindObjectsOfType(typeof(AudioSource))
                .Cast<AudioSource>()
                .Count(s => s.name == "One shot audio");
        }

        [Test]
        public void RefusedPurchasesSpendNothingAndShowTheirMessage()
        {
            NoticeFlags.IntroShown = true;
            PlayerMoney.Money = 100;
            Open(3);
            InventoryPanel shop = GameObject.Find(GameLiterals.ShopObjectName).GetComponent<InventoryPanel>();
            shop.SelectByIconName(GameLiterals.IconNameMarker + GameLiterals.EquipmentAItem);
            Assert.AreEqual(UIPushButton.ButtonState.Normal, shop.BuyButton.ControlState, "still pressable");
            Assert.AreEqual("5,000", shop.MoneyPrice.Text);
            Assert.AreNotEqual(Color.white, shop.MoneyPrice.Color);
            shop.OnBuy();
            Assert.AreEqual(new[] { 2 }, MenuLabelFactory.Shown.ToArray());
            Assert.AreEqual(100, PlayerMoney.Money);
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.EquipmentA));
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.SpecialUnitB] = 1;
            PlayerPurchasedStuff.SpecialsHeld = 1;
            shop.SelectByIconName(GameLiterals.IconNameMarker + GameLiterals.SpecialUnitEItem);
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, shop.BuyButton.ControlState, "one specialist at a time");
            PlayerMoney.Money = 100000;
            shop.SelectByIconName(GameLiterals.IconNameMarker + GameLiterals.EquipmentAItem);
            Assert.AreEqual(UIPushButton.ButtonState.Normal, shop.BuyButton.ControlState);
            Assert.AreEqual(Color.white, shop.MoneyPrice.Color);
        }

        static float Fill(Transform panel, string group, string bar)
        {
            return panel.Find(group).Find(bar).GetComponent<BarScaler>().Fill;
        }

        [Test]
        public void ThePowerBarsCompareTheSquadWithItsBest()
        {
            NoticeFlags.IntroShown = true;
            Reserve(100, 2500, 13000);
            Open(3);
            SoldierPowerPanel panel = Object.FindObjectOfType(typeof(SoldierPowerPanel)) as SoldierPowerPanel;
            float health = SoldierStorage.Roster.Sum(s => s.health);
            float bestHealth = panel.Calculator.GetMaxHealth(3), bestAttack = panel.Calculator.GetMaxPower(3);
            Assert.AreEqual(bestHealth, panel.MaxHealth, "the best of a squad of three");
            Assert.That(bestHealth, Is.GreaterThan(health));
            Assert.AreEqual(bestAttack, panel.MaxAttack);
            Assert.That(bestAttack, Is.GreaterThan(0f));
            Assert.AreEqual(health, panel.CurrentHealth);
            Transform bars = panel.transform;
            Assert.AreEqual(1f, Fill(bars, GameLiterals.HealthGroupChildName, GameLiterals.BackgroundBarChildName));
            Assert.AreEqual(health / bestHealth,
                            Fill(bars, GameLiterals.HealthGroupChildName, GameLiterals.CurrentBarChildName), 1e-6);
            Assert.AreEqual(health / bestHealth,
                            Fill(bars, GameLiterals.HealthGroupChildName, GameLiterals.PreviewBarChildName), 1e-6,
                            "no preview item: the preview bar shows the current value");
            Assert.AreEqual(panel.CurrentAttack / bestAttack,
                            Fill(bars, GameLiterals.AttackGroupChildName, GameLiterals.CurrentBarChildName), 1e-6);
            panel.Calculator.maxHealth[2] = 1000f;
            EngineHost.StepFrames(1);
            Assert.AreEqual(bestHealth, panel.MaxHealth, "the maxima are taken once");
            panel.PreviewItem = (int)PlayerPurchasedStuff.ItemType.SpecialUnitB;
            EngineHost.StepFrames(1);
            Assert.AreEqual((int)PlayerPurchasedStuff.ItemType.SpecialUnitB, panel.PreviewItem);
            PlayerPurchasedStuff.SpecialsHeld = 1;
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, panel.PreviewItem, "a second specialist cannot be previewed");
        }

        [Test]
        public void ThePanelSwitchKeepsOneGroupInViewFromTheSecondFrame()
        {
            NoticeFlags.IntroShown = true;
            SceneNavigator.ReplayMode = false;
            Open(2);
            Assert.IsFalse(SceneNavigator.BarracksReplayFlag);
            Assert.AreEqual(Vector3.zero, Part(GameLiterals.BriefingGroupName).position);
            Assert.AreEqual(new Vector3(0, 100000, 0), Part(GameLiterals.ShopGroupName).position);
            screen.ShowShop();
            EngineHost.StepFrames(1);
            Assert.AreEqual(new Vector3(0, 100000, 0), Part(GameLiterals.BriefingGroupName).position);
            Assert.AreEqual(Vector3.zero, Part(GameLiterals.ShopGroupName).position);
            InventoryPanel shop = GameObject.Find(GameLiterals.ShopObjectName).GetComponent<InventoryPanel>();
            shop.SelectByIconName(GameLiterals.IconNameMarker + GameLiterals.EquipmentBItem);
            SceneNavigator.BarracksPanelIndex = 1;
            Part("BarracksRoot").GetComponent<BarracksPanelSwitch>().ResetShop();
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, SceneNavigator.BarracksPanelIndex);
            Assert.AreEqual(Vector3.zero, Part(GameLiterals.BriefingGroupName).position);
            Assert.AreEqual(Vector3.zero, shop.BuyButtonObject.transform.localScale, "the shop is back at its heading");
            Assert.AreEqual(LocalizedText.Get("shop_heading"), shop.Title.Text);
            screen.HideItemPanel();
            Assert.AreEqual(new Vector3(300, 0, 0), Part(GameLiterals.ShopGroupName).position);
            screen.ShowItemPanel();
            Assert.AreEqual(Vector3.zero, Part(GameLiterals.ShopGroupName).position);
        }

        [Test]
        public void ZReplayBadgesCarryNoNamesAndLeavingDropsTheSquad()
        {
            NoticeFlags.IntroShown = true;
            Reserve(100, 200);
            SceneNavigator.ReplayMode = true;
            SceneNavigator.CurrentLevel = 3;
            SceneNavigator.BestMission[2] = 3;
            Open(9);
            Assert.AreEqual(3, SceneNavigator.CurrentLevel, "a replay keeps its level");
            Assert.AreEqual(2, screen.SelectedMission);
            Assert.IsTrue(SceneNavigator.BarracksReplayFlag);
            Assert.IsTrue(Badges().All(b => b.GetComponentInChildren<SpriteText>().Text == ""));
            Assert.AreEqual(new[] { -666, -665, -664 }, SoldierStorage.Roster.Select(s => s.id).ToArray());
            GameObject.Find("Leave Button").GetComponent<BackButtonHandler>().OnLeaveBarracks();
            Assert.AreEqual(0, SoldierStorage.Roster.Length);
            Assert.AreEqual(2, SoldierStorage.Reserve.Count, "replay soldiers never join the reserve");
            Assert.IsFalse(SceneNavigator.ReplayMode);
            Assert.IsNull(RosterSelection.TakeSelection());
            for (int i = 0; i < 300 && Application.loadedLevelName != GameLiterals.LevelListSceneName; i++)
                EngineHost.StepFrames(1);
            Assert.AreEqual(GameLiterals.LevelListSceneName, Application.loadedLevelName);
        }

        // Leaving and the side screen both let the squad go: a campaign squad back to the reserve,
        // a replay squad dropped (the side screen keeps its looks for the way back). Leaving saves
        // and goes back; the side screen remembers the barracks.
        [Test]
        public void ZLeavingOrOpeningTheSideScreenLetsTheSquadGo()
        {
            foreach (bool replay in new[] { false, true })
                foreach (bool side in new[] { false, true })
                {
                    string what = (replay ? "replay, " : "campaign, ") + (side ? "side screen" : "leave");
                    BarracksState.Fresh();
                    NoticeFlags.IntroShown = true;
                    Reserve(100, 200);
                    SceneNavigator.ReplayMode = replay;
                    SceneNavigator.CurrentLevel = 3;
                    SceneNavigator.RememberScene(GameLiterals.OptionsSceneName);
                    Open(3);
                    System.IO.File.Delete(CloudSaveManager.ProgressPath());  // the start may have saved a notice
                    int squad = SoldierStorage.Roster.Length;
                    Assert.AreEqual(3, squad, what);
                    if (side) screen.OpenSideScreen();
                    else screen.Leave();
                    Assert.AreEqual(0, SoldierStorage.Roster.Length, what);
                    Assert.AreEqual(replay ? 2 : squad, SoldierStorage.Reserve.Count,
                                    what + ": the squad joins the reserve, a replay squad never");
                    Assert.AreEqual(replay && side, SceneNavigator.ReplayMode, what);
                    Assert.AreEqual(replay && side, RosterSelection.TakeSelection() != null, what + ": looks kept");
                    Assert.AreEqual(!side, System.IO.File.Exists(CloudSaveManager.ProgressPath()), what + ": saved");
                    string next = side ? GameLiterals.RosterAndShareSceneName : GameLiterals.OptionsSceneName;
                    for (int i = 0; i < 300 && Application.loadedLevelName != next; i++)
                        EngineHost.StepFrames(1);
                    Assert.AreEqual(next, Application.loadedLevelName, what);
                    Assert.AreEqual(side ? new[] { GameLiterals.BarracksSceneName, GameLiterals.OptionsSceneName }
                                         : new string[0],
                                    SceneNavigator.SceneHistory.ToArray(), what);
                }
        }

        [Test]
        public void ZStartingTheMissionStoresTheVariantAndLoadsThroughTheLoadingScene()
        {
            NoticeFlags.IntroShown = true;
            Open(2);
            screen.SelectedMission = 1;
            screen.StartMission();
            Assert.AreEqual(2, LevelStats.SelectedMission);
            Assert.AreEqual(1, SceneNavigator.SelectedMissionIndex);
            Assert.AreEqual(3, PendingLevel.Index);
            EngineHost.StepFrames(2);
            Assert.AreEqual(GameLiterals.LoadingSceneName, Application.loadedLevelName);
        }

        [Test]
        public void ZZLeavingReturnsTheSquadTheGiftAndTheMoneyAndSaves()
        {
            NoticeFlags.IntroShown = true;
            Reserve(100, 200, 300);
            PlayerMoney.Money = 0;
            SceneNavigator.RememberScene(GameLiterals.LevelListSceneName);
            Open(4);
            Assert.AreEqual(1, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.SpecialUnitB),
                            "level 4 lends one");
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.EquipmentA] = 1;
            GameObject.Find("Leave Button").GetComponent<BackButtonHandler>().OnLeaveBarracks();
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(PlayerPurchasedStuff.ItemType.SpecialUnitB));
            Assert.AreEqual(5000, PlayerMoney.Money, "the equipment is refunded, the lent specialist is not paid for");
            Assert.AreEqual(3, SoldierStorage.Reserve.Count);
            Assert.AreEqual(0, SoldierStorage.Roster.Length);
            PlayerMoney.Money = 1;
            SoldierStorage.Reserve.Clear();
            Assert.IsTrue(CloudSaveManager.Load() && CloudSaveManager.LoadRoster());
            Assert.AreEqual(5000, PlayerMoney.Money);
            Assert.AreEqual(3, SoldierStorage.Reserve.Count);
            for (int i = 0; i < 300 && Application.loadedLevelName != GameLiterals.LevelListSceneName; i++)
                EngineHost.StepFrames(1);
            Assert.AreEqual(GameLiterals.LevelListSceneName, Application.loadedLevelName);
        }
    }
}
