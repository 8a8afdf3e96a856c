// The mission menu's controls built through the script API: the command buttons following the
// charge counts (capped at 99, disabled and emptied at 0, only on change, frozen while paused),
// hiding and showing the set around an overlay, and the command-type handlers.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class MenuControlsTests
    {
        GameObject root;
        MenuController menu;
        SquadController squad;
        GameObject displayHolder;

        static UIPushButton Button(string name, Transform parent)
        {
            GameObject o = new GameObject(name);
            o.transform.parent = parent;
            return o.AddComponent<UIPushButton>();
        }

        [SetUp]
        public void Build()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the controller tag is the game's");
            LevelStats.Reset();
            PauseController.paused = false;
            root = new GameObject("Menu Root");
            GameObject controller = new GameObject("Menu Test Controller");
            controller.transform.parent = root.transform;
            controller.tag = GameLiterals.ControllerTag;
            squad = controller.AddComponent<SquadController>();
            foreach (string name in new[] { GameLiterals.GeneralButton1Name, GameLiterals.GeneralButton2Name,
                                            GameLiterals.GeneralButton3Name, GameLiterals.FirstChargeButtonName,
                                            GameLiterals.SecondChargeButtonName, GameLiterals.ThirdChargeButtonName })
                Button(name, root.transform);
            displayHolder = new GameObject("Progress Holder");
            displayHolder.transform.parent = root.transform;
            GameObject display = new GameObject(GameLiterals.ProgressDisplayName);
            display.transform.parent = displayHolder.transform;
            display.AddComponent<RollingCounter>();
            menu = root.AddComponent<MenuController>();
            EngineHost.StepFrames(1);
        }

        [TearDown]
        public void Remove()
        {
            if (root == null) return;
            PauseController.paused = false;
            LevelStats.Reset();
            Object.Destroy(root);
            EngineHost.StepFrames(1);
        }

        static UIPushButton Push(GameObject o)
        {
            return o.GetComponent<UIPushButton>();
        }

        [Test]
        public void TheCommandButtonsFollowTheChargeCounts()
        {
            for (int type = 0; type < 3; type++)
                Assert.AreEqual(UIPushButton.ButtonState.Disabled, Push(Charge(type)).ControlState, "starts disabled");
            var table = new[] {
                new { counts = new[] { 150, 1, 0 }, states = new[] { 0, 0, 3 }, texts = new[] { "99", "1", "" } },
                new { counts = new[] { 0, 1, 7 }, states = new[] { 3, 0, 0 }, texts = new[] { "", "1", "7" } },
            };
            foreach (var row in table)
            {
                for (int type = 0; type < 3; type++) LevelStats.ChargeCounts[type] = row.counts[type];
                EngineHost.StepFrames(1);
                for (int type = 0; type < 3; type++)
                {
                    Assert.AreEqual((UIPushButton.ButtonState)row.states[type], Push(Charge(type)).ControlState,
                                    "type " + type);
                    Assert.AreEqual(row.texts[type], Push(Charge(type)).Text, "type " + type);
                }
            }
            // Only a change touches a button: a label written meanwhile stays.
            Push(menu.chargeButton1).Text = "kept";
            EngineHost.StepFrames(1);
            Assert.AreEqual("kept", Push(menu.chargeButton1).Text);
            // While paused the buttons keep their state.
            PauseController.paused = true;
            LevelStats.ChargeCounts[2] = 0;
            EngineHost.StepFrames(1);
            Assert.AreEqual(UIPushButton.ButtonState.Normal, Push(menu.chargeButton2).ControlState,
                            "frozen while paused");
            PauseController.paused = false;
            EngineHost.StepFrames(1);
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, Push(menu.chargeButton2).ControlState);
        }

        GameObject Charge(int type)
        {
            return type == 0 ? menu.chargeButton0 : type == 1 ? menu.chargeButton1 : menu.chargeButton2;
        }

        [Test]
        public void HidingAndShowingTheControlsAroundAnOverlay()
        {
            LevelStats.ChargeCounts[1] = 2;
            EngineHost.StepFrames(1);
            menu.HideControls();
            foreach (GameObject button in new[] { menu.generalButton1, menu.generalButton2, menu.generalButton3,
                                                  menu.chargeButton0, menu.chargeButton1, menu.chargeButton2 })
                Assert.IsTrue(Push(button).IsHidden(), button.name);
            Assert.IsFalse(displayHolder.active, "the progress display's parent is off");

            menu.ShowControls();
            foreach (GameObject button in new[] { menu.generalButton1, menu.generalButton2, menu.generalButton3,
                                                  menu.chargeButton1, menu.chargeButton2 })
                Assert.IsFalse(Push(button).IsHidden(), button.name);
            Assert.IsTrue(Push(menu.chargeButton0).IsHidden(), "command 0 without charges stays hidden");
            Assert.AreEqual(UIPushButton.ButtonState.Normal, Push(menu.generalButton1).ControlState);
            Assert.AreEqual(UIPushButton.ButtonState.Disabled, Push(menu.chargeButton2).ControlState,
                            "as the frame left it");
            Assert.IsTrue(displayHolder.active);

            LevelStats.ChargeCounts[0] = 1;
            menu.HideControls();
            menu.ShowControls();
            Assert.IsFalse(Push(menu.chargeButton0).IsHidden(), "command 0 with charges shows");
        }

        [Test]
        public void TheCommandTypeHandlersSelectAndStepOnlyWithSeveralTypes()
        {
            menu.SelectCommandType2();
            Assert.AreEqual(SpecialWeapon.Barrage, squad.selected);
            menu.SelectCommandType0();
            Assert.AreEqual(SpecialWeapon.Thrown, squad.selected);
            LevelStats.ChargeCounts[0] = 1;
            menu.NextCommandType();
            Assert.AreEqual(SpecialWeapon.Thrown, squad.selected, "one type: no step");
            LevelStats.ChargeCounts[2] = 1;
            menu.NextCommandType();
            Assert.AreEqual(SpecialWeapon.Barrage, squad.selected);
        }
    }
}
