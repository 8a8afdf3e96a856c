// The mission HUD's toolkit controls on the generated mission template, answered through real
// taps on the menu camera: the command buttons with their charge counts, the general buttons
// (the support menu over hidden controls, the next command type), the progress display, a
// support chosen and bought by taps, the pause menu over the support menu, the in-game message
// between waves, the pulse on the scripted first level, and the marker field.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class MissionHudTests
    {
        MenuController hud;
        SquadController squad;
        InGameMenu menu;
        Camera menuCamera;
        Camera overlayCamera;

        [SetUp]
        public void OpenMission()
        {
            MissionScenes.OpenRunningMission(3);
            hud = GameObject.Find(GameLiterals.MenuControllerObjectName).GetComponent<MenuController>();
            squad = GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<SquadController>();
            menu = GameObject.Find(GameLiterals.SupportMenuObjectName).GetComponent<InGameMenu>();
            menuCamera = GameObject.Find("Menu Camera").camera;
            overlayCamera = GameObject.Find("Overlay Camera").camera;
        }

        [TearDown]
        public void ResumeGame()
        {
            PauseController.Resume();
            LevelStats.Reset();
            PlayerMoney.Money = 0;
            LevelSessionFlags.FirstCounter = 0;
            LevelSessionFlags.SecondCounter = 0;
        }

        // A finger down and up on the object's centre as the menu camera (or the overlays') shows it.
        void Tap(GameObject target)
        {
            Tap(target, menuCamera);
        }

        static void Tap(GameObject target, Camera camera)
        {
            Assert.IsNotNull(target);
            Vector3 at = camera.WorldToScreenPoint(target.transform.position);
            Assert.That(at.x, Is.InRange(0f, (float)Screen.width), target.name + " on the screen");
            Assert.That(at.y, Is.InRange(0f, (float)Screen.height), target.name + " on the screen");
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(at.x, at.y), 1);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(at.x, at.y), 1);
            EngineHost.StepFrames(2);
        }

        static UIPushButton Push(GameObject button)
        {
            return button.GetComponent<UIPushButton>();
        }

        GameObject[] Controls()
        {
            return new[] { hud.generalButton1, hud.generalButton2, hud.generalButton3, hud.chargeButton0,
                           hud.chargeButton1, hud.chargeButton2 };
        }

        [Test]
        public void TheCommandButtonsShowTheChargesAndTapsSelectAndStepTheCommandType()
        {
            foreach (GameObject button in Controls()) Assert.IsNotNull(button, "every control is in the template");
            for (int type = 0; type < 3; type++)
                Assert.AreEqual(UIPushButton.ButtonState.Disabled, Push(Charge(type)).ControlState, "no charges yet");
            LevelStats.ChargeCounts[0] = 150;
            LevelStats.ChargeCounts[1] = 2;
            EngineHost.StepFrames(1);
            Assert.AreEqual("99", Push(hud.chargeButton0).Text);
            Assert.AreEqual("99", hud.chargeButton0.GetComponentInChildren<SpriteText>().Text, "the label shows it");
            Assert.AreEqual("2", Push(hud.chargeButton1).Text);
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, Push(hud.chargeButton2).ControlState);

            Tap(hud.chargeButton1);
            Assert.AreEqual(SpecialWeapon.Launched, squad.selected, "the second command type");
            Tap(hud.generalButton3);
            Assert.AreEqual(SpecialWeapon.Thrown, squad.selected, "on to the next type with charges");
            LevelStats.ChargeCounts[1] = 0;
            EngineHost.StepFrames(1);
            Assert.AreEqual("", Push(hud.chargeButton1).Text, "spent: emptied");
            Tap(hud.generalButton3);
            Assert.AreEqual(SpecialWeapon.Thrown, squad.selected, "one type left: no step");
        }

        GameObject Charge(int type)
        {
            return type == 0 ? hud.chargeButton0 : type == 1 ? hud.chargeButton1 : hud.chargeButton2;
        }

        [Test]
        public void TheSupportButtonOpensTheMenuOverHiddenControlsAndItsCloseGivesThemBack()
        {
            Transform progressHolder = hud.progressDisplay.transform.parent;
            PlayerMoney.Money = 150;
            MissionScenes.FramesUntil(() => hud.progressDisplay.shownAmount == 150, 60);
            Assert.AreEqual("150", string.Concat(hud.progressDisplay.amountDigits.Select(d => d.Text).ToArray()),
                            "the progress display shows the money");
            LevelStats.ChargeCounts[0] = 1;
            EngineHost.StepFrames(1);

            Tap(hud.generalButton1);
            Assert.IsTrue(menu.open, "the support menu opened");
            Assert.IsTrue(PauseController.IsPaused());
            foreach (GameObject button in Controls()) Assert.IsTrue(Push(button).IsHidden(), button.name + " hidden");
            Assert.IsFalse(progressHolder.gameObject.active, "the progress display is off");
            MenuSlideAnimator slide = menu.slideAnimator;
            MissionScenes.FramesUntil(() => slide.open, 30);
            Vector3 panel = menuCamera.WorldToViewportPoint(menu.transform.position);
            Assert.That(panel.y, Is.InRange(0f, 1f), "the panel shows through the menu camera");

            menu.Close();
            MissionScenes.FramesUntil(() => !PauseController.IsPaused(), 30);
            foreach (GameObject button in Controls())
                Assert.IsFalse(Push(button).IsHidden(), button.name + " shown again");
            Assert.IsTrue(progressHolder.gameObject.active);
        }

        [Test]
        public void ASupportIsChosenFromTheListAndBoughtByTaps()
        {
            Tap(hud.generalButton1);
            MissionScenes.FramesUntil(() => menu.slideAnimator.open, 30);
            SupportListEntry entry =
                ((SupportListEntry[])Object.FindObjectsOfType(typeof(SupportListEntry))).Single(e => e.entryIndex == 1);
            Tap(entry.transform.parent.gameObject);
            Assert.AreEqual(1, menu.selectedIndex, "the tapped entry is chosen");
            Assert.AreEqual(LocalizedText.Get(GameLiterals.Support1TitleKey),
                            menu.titleText.GetComponent<SpriteText>().Text);
            int price = ItemPriceList.GetPrice(GameLiterals.Support1Item);
            PlayerMoney.Money = price;
            Tap(menu.buyButton);
            Assert.AreEqual(0, PlayerMoney.Money, "bought with exactly its price");
            Assert.IsNotNull(GameObject.Find("Support Unit 1(Clone)"), "delivered");
            Assert.IsFalse(menu.open, "the purchase closes the menu");
            MissionScenes.FramesUntil(() => !PauseController.IsPaused(), 30);
        }

        // The support menu opened by its HUD button, the support chosen from the list and bought
        // with exactly its price.
        void BuyByTaps(int index, string item)
        {
            Tap(hud.generalButton1);
            MissionScenes.FramesUntil(() => menu.slideAnimator.open, 30);
            SupportListEntry entry = ((SupportListEntry[])Object.FindObjectsOfType(typeof(SupportListEntry)))
                                         .Single(e => e.entryIndex == index);
            Tap(entry.transform.parent.gameObject);
            Assert.AreEqual(index, menu.selectedIndex, "the tapped entry is chosen");
            PlayerMoney.Money = ItemPriceList.GetPrice(item);
            Tap(menu.buyButton);
        }

        // The briefing that follows the map purchase keeps its way back to the map's entry disabled,
        // while the controls the closing menu gives back work again.
        [Test]
        public void BuyingTheMapOpensTheBriefingWithTheMapButtonDisabled()
        {
            GameObject mapButton = GameObject.Find(GameLiterals.BriefingScriptedButtonName);
            Assert.IsNotNull(mapButton, "the template has the map button");
            Assert.AreEqual(UIPushButton.ButtonState.Normal, Push(mapButton).ControlState);
            BuyByTaps(InGameMenu.MapSupport, GameLiterals.Support5Item);
            Assert.AreEqual(0, PlayerMoney.Money, "the map is bought");
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, Push(mapButton).ControlState, "at once");

            OverlayPanel briefing = mapButton.transform.parent.GetComponentInChildren<OverlayPanel>();
            Assert.That(MissionScenes.FramesUntil(() => briefing.IsShown, 60), Is.LessThan(60), "the briefing follows");
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, Push(mapButton).ControlState, "and stays disabled");
            Assert.AreEqual(UIPushButton.ButtonState.Normal, Push(hud.generalButton1).ControlState,
                            "the controls work again");
            briefing.Close();
            MissionScenes.FramesUntil(() => !PauseController.IsPaused(), 60);
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, Push(mapButton).ControlState, "after the briefing too");
        }

        // The template's own squad: a lone specialist in the first mission is one unit, below the
        // two drops a held specialist allows there, so the strike comes and is bought by taps.
        [Test]
        public void TheDeployedSquadLetsTheStrikeBeBoughtByTaps()
        {
            SoldierStorage.ClearRoster();
            PlayerPurchasedStuff.Init();
            PlayerPurchasedStuff.AddOne(PlayerPurchasedStuff.ItemType.SpecialUnitA);
            int directStart = LevelStats.DirectStart;
            LevelStats.DirectStart = 0;  // no stand-in squad of the level's size
            try
            {
                MissionScenes.SettlePendingLoads();
                Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.FirstMissionSceneIndex));
                LevelStats.MissionRunning = true;
                MissionScenes.FramesUntil(() => GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag).Length > 0,
                                          900);
                hud = GameObject.Find(GameLiterals.MenuControllerObjectName).GetComponent<MenuController>();
                menu = GameObject.Find(GameLiterals.SupportMenuObjectName).GetComponent<InGameMenu>();
                menuCamera = GameObject.Find("Menu Camera").camera;
                MissionEventRelay relay =
                    GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<MissionEventRelay>();
                GameObject[] squadUnits = GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag);
                Assert.AreEqual(1, squadUnits.Length, "the specialist alone is deployed");
                Assert.IsInstanceOf<SquadSoldier>(squadUnits[0].GetComponent<UnitBase>(), "a squad soldier");
                Assert.AreEqual(1, relay.TargetedSupport.CountSquadStrength());

                BuyByTaps(InGameMenu.StrikeSupport, GameLiterals.Support4Item);
                Assert.IsTrue(relay.TargetedSupportAvailable, "the strike could come");
                Assert.AreEqual(0, PlayerMoney.Money, "bought with exactly its price");
                Assert.IsNotNull(GameObject.Find("Support Strike(Clone)"), "dropped over the squad");
                Assert.IsFalse(menu.open);
                MissionScenes.FramesUntil(() => !PauseController.IsPaused(), 30);
            }
            finally
            {
                LevelStats.DirectStart = directStart;
                PlayerPurchasedStuff.ClearSpecials();
            }
        }

        [Test]
        public void ThePauseMenuOpensOverTheSupportMenuClosesAndOpensAgain()
        {
            Tap(hud.generalButton1);
            MissionScenes.FramesUntil(() => menu.slideAnimator.open, 30);
            GameObject opener = GameObject.Find("Pause Menu Button");
            Tap(opener);
            Assert.AreEqual(1, PauseMenus().Length, "the pause menu shows");
            Assert.IsTrue(SceneNavigator.OverlayShown);
            SpriteText quitCaption = PauseMenus()[0]
                                         .transform.Find("Pause Quit Button")
                                         .Find("Pause Quit Button Label")
                                         .GetComponent<SpriteText>();
            Assert.AreEqual(LocalizedText.Get(GameLiterals.PauseQuitKey), quitCaption.Text, "in the player's language");
            Tap(opener);
            Assert.AreEqual(1, PauseMenus().Length, "once");
            Tap(PauseMenus()[0].transform.Find("Pause Close Button").gameObject, overlayCamera);
            Assert.AreEqual(0, PauseMenus().Length, "closed");
            Assert.IsTrue(menu.open, "the support menu stays");
            Tap(opener);
            Assert.AreEqual(1, PauseMenus().Length, "and opens again");
            menu.Close();
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, PauseMenus().Length, "closing the support menu takes it away");
            MissionScenes.FramesUntil(() => !PauseController.IsPaused(), 30);
        }

        static PauseMenuLoader[] PauseMenus()
        {
            return (PauseMenuLoader[])Object.FindObjectsOfType(typeof(PauseMenuLoader));
        }

        [Test]
        public void TheInGameMessagePausesShowsItsCountersSpawnsAndGivesTheGameBack()
        {
            LevelSessionFlags.FirstCounter = 3;
            LevelSessionFlags.SecondCounter = 17;
            hud.HideControls();
            GameObject message = (GameObject)Object.Instantiate(Resources.Load(GameLiterals.InGameMessagePath));
            EngineHost.StepFrames(1);
            Assert.IsTrue(PauseController.IsPaused(), "the message pauses");
            Assert.AreEqual(message, GameObject.FindWithTag(GameLiterals.InGameMessageTag));
            SpriteText[] texts = message.GetComponentsInChildren<SpriteText>();
            Assert.AreEqual("3", texts.Single(t => t.name == "Message Counter 1").Text);
            Assert.AreEqual("17", texts.Single(t => t.name == "Message Counter 2").Text);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.WaveLabelKey) + GameLiterals.WaveLabelSeparator + "0",
                            texts.Single(t => t.name == "Message Wave").Text, "no wave controller: wave 0");

            Tap(message.transform.Find("Message Spawn B Button").gameObject, overlayCamera);
            GameObject spawned = GameObject.Find("Message Spawn B(Clone)");
            Assert.IsNotNull(spawned, "the second button spawns its prefab");
            Assert.AreEqual(GameObject.FindWithTag(GameLiterals.EffectMarkerTag).transform.position,
                            spawned.transform.position, "at the effect marker");
            Assert.IsNull(GameObject.Find("Message Spawn A(Clone)"));

            Tap(message.transform.Find("Message Close Button").gameObject, overlayCamera);
            Assert.IsFalse(PauseController.IsPaused(), "the game resumes");
            Assert.IsNull(GameObject.FindWithTag(GameLiterals.InGameMessageTag), "the message is gone");
            Assert.IsFalse(Push(hud.generalButton1).IsHidden(), "the controls are back");
            Object.Destroy(spawned);
        }

        // On the scripted first level a pulsing button drops its own highlight at start and
        // leaves the tutorial highlight beside it to the level's hints.
        [Test]
        public void ZOnTheScriptedFirstLevelThePulseDropsItsHighlight()
        {
            MissionScenes.Open(GameLiterals.ScriptedFirstSceneName);
            GameObject button = new GameObject("Pulsing Buy Button");
            button.AddComponent<UIPushButton>();
            foreach (string child in new[] { GameLiterals.PulseHighlightChildName,
                                             GameLiterals.SupportHighlightChildName })
            {
                GameObject glow = GameObject.CreatePrimitive(PrimitiveShape.Cube);
                glow.name = child;
                glow.transform.parent = button.transform;
            }
            ButtonHighlightPulse pulse = button.AddComponent<ButtonHighlightPulse>();
            PauseController.Pause();
            EngineHost.StepFrames(2);
            Assert.IsNull(button.transform.Find(GameLiterals.PulseHighlightChildName), "the pulse's highlight is gone");
            Assert.IsNull(pulse.highlight);
            Renderer tutorial = button.transform.Find(GameLiterals.SupportHighlightChildName).renderer;
            Color before = tutorial.material.color;
            EngineHost.StepFrames(20);
            Assert.AreEqual(before, tutorial.material.color, "the tutorial highlight is left alone");
        }

        [Test]
        public void ZTheMarkerFieldPlacesOneMarkerPerFallenSoldierInCellsOfItsOwn()
        {
            SoldierStorage.Fallen.Clear();
            for (int i = 0; i < 5; i++) SoldierStorage.Fallen.Add(new SoldierStorage.SoldierData());
            Random.seed = 77;
            float before = Random.value;
            Random.seed = 77;
            MissionScenes.Open(GameLiterals.MarkerFieldSceneName);
            Transform field = GameObject.Find("Marker Field").transform;
            Assert.AreEqual(5, field.childCount, "one marker per fallen soldier");
            Vector3[] cells =
                Enumerable.Range(0, field.childCount).Select(i => field.GetChild(i).localPosition).ToArray();
            Assert.AreEqual(5, cells.Distinct().Count(), "no two in one cell");
            foreach (Vector3 cell in cells)
            {
                Assert.That(cell.x, Is.InRange(-4f, 3.6f + 1e-4f));
                Assert.AreEqual(0f, (cell.x + 4f) / 0.4f - Mathf.Round((cell.x + 4f) / 0.4f), 1e-3f, "on the grid");
            }
            Assert.AreEqual(before, Random.value, "the shared generator is untouched");
            SoldierStorage.Fallen.Clear();
        }
    }
}
