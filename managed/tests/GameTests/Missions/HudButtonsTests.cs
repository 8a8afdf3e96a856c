// The HUD's three corner buttons built through the script API: their size and corners on the
// running screen (the small-screen run checks the 38.4-pixel case), the strict hit test, a table
// of single-finger sequences (pressed images, the release acting on the button under the finger,
// sliding from one button to another, dragging off the command button), two fingers ignored, the
// command image by type, the buttons back once the tactical map closes, and no reaction without
// the controller object.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class HudButtonsTests
    {
        GameObject holder, controller;
        GameObject[] prefabs;
        HudButtons buttons;
        SquadController squad;
        TacticalMap map;
        MissionEventRelay relay;
        Texture2D[] images;

        [TestFixtureSetUp]
        public void OpenAQuietScene()
        {
            if (!EngineHost.hasBundle) return;
            MissionScenes.SettlePendingLoads();
            MissionScenes.Open(MissionScenes.StatsNoHud);
        }

        Texture2D Image(int i)
        {
            return images[i];
        }

        GameObject Prefab(string name, bool command)
        {
            GameObject o = new GameObject(name);
            o.AddComponent<GUITexture>();
            if (command)
            {
                CommandTextureSet set = o.AddComponent<CommandTextureSet>();
                set.noType = Image(0);
                set.typeZero = Image(1);
                set.typeZeroOfSeveral = Image(2);
                set.typeOne = Image(3);
                set.typeOneOfSeveral = Image(4);
            }
            else
            {
                ButtonTextureSet set = o.AddComponent<ButtonTextureSet>();
                set.pressed = Image(command ? 0 : name.Contains("Map") ? 5 : 7);
                set.normal = Image(name.Contains("Map") ? 6 : 8);
            }
            return o;
        }

        void Build(bool withController)
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the controller tag is the game's");
            PauseController.paused = false;
            Time.timeScale = 1f;
            LevelStats.Reset();
            LevelStats.MissionRunning = true;
            images = new Texture2D[9];
            for (int i = 0; i < images.Length; i++) images[i] = new Texture2D(2, 2);
            if (withController)
            {
                controller = new GameObject("Hud Test Controller");
                controller.tag = GameLiterals.ControllerTag;
                squad = controller.AddComponent<SquadController>();
                map = controller.AddComponent<TacticalMap>();
                map.enabled = false;
                relay = controller.AddComponent<MissionEventRelay>();
            }
            prefabs = new[] { Prefab("Hud Test Map", false), Prefab("Hud Test Pause", false),
                              Prefab("Hud Test Command", true) };
            holder = new GameObject("Hud Test Buttons");
            buttons = holder.AddComponent<HudButtons>();
            buttons.mapButton = prefabs[0].transform;
            buttons.pauseButton = prefabs[1].transform;
            buttons.commandButton = prefabs[2].transform;
            EngineHost.StepFrames(1);
        }

        [TearDown]
        public void Remove()
        {
            PauseController.Resume();
            PauseController.paused = false;
            Time.timeScale = 1f;
            LevelStats.Reset();
            if (buttons != null)
                foreach (Transform clone in new[] { buttons.mapButton, buttons.pauseButton, buttons.commandButton })
                    if (clone != null) Object.Destroy(clone.gameObject);
            foreach (GameObject o in new[] { holder, controller }) if (o != null) Object.Destroy(o);
            if (prefabs != null) foreach (GameObject o in prefabs) Object.Destroy(o);
            if (images != null) foreach (Texture2D t in images) Object.Destroy(t);
            holder = controller = null;
            buttons = null;
            prefabs = null;
            EngineHost.StepFrames(1);
        }

        // The centre of a button in screen pixels.
        static Vector2 Centre(Transform clone)
        {
            return new Vector2(clone.position.x * Screen.width, clone.position.y * Screen.height);
        }

        void Tap(Vector2 at)
        {
            EngineHost.Touch(0, TouchPhase.Began, at);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, at);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void TheButtonsSitInTheirCornersAndTheirBordersMiss()
        {
            Build(true);
            float h = 0.12f * Screen.height, w = Screen.width, H = Screen.height;
            if (H == 320f) Assert.AreEqual(38.4f, h, 1e-4f);
            foreach (GUITexture texture in new[] { buttons.mapTexture, buttons.pauseTexture, buttons.commandTexture })
            {
                Assert.AreEqual(new Rect(-0.5f * h, -0.5f * h, h, h), texture.pixelInset);
                Assert.IsTrue(texture.enabled);
            }
            var corners = new[] {
                new { clone = buttons.commandButton, x = w - 0.5f * h, y = H - 0.5f * h },
                new { clone = buttons.pauseButton, x = w - 0.5f * h, y = 0.5f * h },
                new { clone = buttons.mapButton, x = 0.5f * h, y = 0.5f * h },
            };
            foreach (var c in corners)
            {
                Vector2 at = Centre(c.clone);
                Assert.AreEqual(c.x, at.x, 1e-2f, c.clone.name);
                Assert.AreEqual(c.y, at.y, 1e-2f, c.clone.name);
            }
            var hits = new[] {
                new { x = w - 0.5f * h, y = H - 0.5f * h, button = HudButtons.Command },
                new { x = w - h + 0.5f, y = H - 0.5f, button = HudButtons.Command },
                new { x = 0f, y = 0.5f * h, button = HudButtons.None },            // the map's left border
                new { x = 0.5f * h, y = 0f, button = HudButtons.None },            // and its bottom border
                new { x = 0.5f, y = 0.5f * h, button = HudButtons.Map },
                new { x = 1f, y = 1f, button = HudButtons.Map },
                new { x = h, y = 0.5f * h, button = HudButtons.None },
                new { x = w - 1f, y = 1f, button = HudButtons.Pause },
                new { x = 0.5f * w, y = 0.5f * H, button = HudButtons.None },
            };
            foreach (var hit in hits)
                Assert.AreEqual(hit.button, buttons.ButtonAt(hit.x, hit.y), hit.x + "," + hit.y);
        }

        [Test]
        public void SingleFingerSequencesActOnTheButtonUnderTheFinger()
        {
            Build(true);
            Vector2 mapAt = Centre(buttons.mapButton), pauseAt = Centre(buttons.pauseButton);
            Vector2 commandAt = Centre(buttons.commandButton),
                    away = new Vector2(0.5f * Screen.width, 0.5f * Screen.height);

            // A finger that never reaches a button changes nothing.
            EngineHost.Touch(0, TouchPhase.Began, away);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Moved, away + new Vector2(10, 0));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, away + new Vector2(10, 0));
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, buttons.pressedButton);
            Assert.IsTrue(buttons.buttonsShown);
            Assert.IsFalse(PauseController.IsPaused());

            // Two fingers on the pause button are ignored.
            EngineHost.Touch(0, TouchPhase.Began, pauseAt);
            EngineHost.Touch(1, TouchPhase.Began, pauseAt + new Vector2(2, 2));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, pauseAt);
            EngineHost.Touch(1, TouchPhase.Ended, pauseAt + new Vector2(2, 2));
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, buttons.pressedButton);
            Assert.IsFalse(PauseController.IsPaused());

            // Pressed images while down; from the map to the pause button and lifted there: paused.
            EngineHost.Touch(0, TouchPhase.Began, mapAt);
            EngineHost.StepFrames(1);
            Assert.AreEqual(HudButtons.Map, buttons.pressedButton);
            Assert.AreSame(Image(5), buttons.mapTexture.texture, "the map shows pressed");
            EngineHost.Touch(0, TouchPhase.Moved, pauseAt);
            EngineHost.StepFrames(1);
            Assert.AreEqual(HudButtons.Pause, buttons.pressedButton);
            Assert.AreSame(Image(7), buttons.pauseTexture.texture, "the pause shows pressed");
            EngineHost.Touch(0, TouchPhase.Ended, pauseAt);
            EngineHost.StepFrames(1);
            Assert.AreSame(Image(8), buttons.pauseTexture.texture, "released");
            Assert.IsTrue(PauseController.IsPaused());
            Assert.IsFalse(buttons.buttonsShown);
            Assert.IsFalse(buttons.commandTexture.enabled);
            Assert.IsTrue(relay.IsOpen(), "the pause button opens the support menu");

            // Touches while the menu is open are the menu's; its close brings the buttons back.
            Tap(mapAt);
            Assert.IsFalse(buttons.buttonsShown);
            relay.Close();
            relay.Resume();
            Assert.IsTrue(buttons.buttonsShown);
            Assert.IsTrue(buttons.pauseTexture.enabled);
            Assert.IsFalse(PauseController.IsPaused());

            // The map button hides the buttons; they come back when the map closes.
            Tap(mapAt);
            Assert.IsFalse(buttons.buttonsShown);
            map.Close();
            Assert.IsTrue(buttons.buttonsShown);
            Assert.IsTrue(buttons.mapTexture.enabled);

            // A tap on the command button selects the next type with charges; a drag off it arms.
            LevelStats.ChargeCounts[0] = 2;
            LevelStats.ChargeCounts[1] = 3;
            squad.selected = SpecialWeapon.Thrown;
            Tap(commandAt);
            Assert.AreEqual(SpecialWeapon.Launched, squad.selected);
            Assert.IsFalse(squad.armed);
            EngineHost.Touch(0, TouchPhase.Began, commandAt);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Moved, away);
            EngineHost.StepFrames(1);
            Assert.IsTrue(squad.armed, "placement starts once the finger leaves the command button");
            Assert.AreEqual(HudButtons.Command, buttons.pressedButton);
            EngineHost.Touch(0, TouchPhase.Ended, away);
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, buttons.pressedButton);
            Assert.AreEqual(SpecialWeapon.Launched, squad.selected, "a release off every button does nothing");
        }

        [Test]
        public void TheCommandImageFollowsTheSelectedType()
        {
            Build(true);
            var table = new[] {
                new { type = SpecialWeapon.None, counts = new[] { 1, 0, 0 }, image = 0 },
                new { type = SpecialWeapon.Thrown, counts = new[] { 1, 0, 0 }, image = 1 },
                new { type = SpecialWeapon.Thrown, counts = new[] { 1, 1, 0 }, image = 2 },
                new { type = SpecialWeapon.Launched, counts = new[] { 0, 1, 0 }, image = 3 },
                new { type = SpecialWeapon.Launched, counts = new[] { 0, 1, 1 }, image = 4 },
                new { type = SpecialWeapon.Barrage, counts = new[] { 0, 0, 1 }, image = 4 },   // unchanged
            };
            foreach (var row in table)
            {
                for (int t = 0; t < 3; t++) LevelStats.ChargeCounts[t] = row.counts[t];
                squad.selected = row.type;
                EngineHost.StepFrames(1);
                Assert.AreSame(Image(row.image), buttons.commandTexture.texture,
                               row.type + " " +
                                   string.Join(",", System.Array.ConvertAll(row.counts, c => c.ToString())));
            }
        }

        [Test]
        public void WithoutTheControllerTheButtonsArePlacedButNeverReact()
        {
            Build(false);
            Assert.IsNull(buttons.squad);
            Assert.IsTrue(buttons.pauseTexture.enabled);
            Tap(Centre(buttons.pauseButton));
            Assert.IsFalse(PauseController.IsPaused());
            Assert.IsTrue(buttons.buttonsShown);
        }

        [Test]
        public void ZLastTheMissionTemplateCarriesTheCornerButtons()
        {
            MissionScenes.OpenRunningMission(3);
            HudButtons hud = Object.FindObjectOfType(typeof(HudButtons)) as HudButtons;
            Assert.IsNotNull(hud, "the mission's corner buttons");
            float side = HudButtons.HeightShare * Screen.height;
            var corners = new[] {
                new { texture = hud.commandTexture, x = Screen.width - side / 2, y = Screen.height - side / 2,
                      image = "HudCommandNone" },
                new { texture = hud.pauseTexture, x = Screen.width - side / 2, y = side / 2, image = "HudPauseUp" },
                new { texture = hud.mapTexture, x = side / 2, y = side / 2, image = "HudMapUp" },
            };
            foreach (var corner in corners)
            {
                Assert.IsNotNull(corner.texture, corner.image);
                Assert.IsTrue(corner.texture.enabled, corner.image);
                Assert.AreEqual(corner.image, corner.texture.texture.name);
                Vector2 at = new Vector2(corner.texture.transform.position.x * Screen.width,
                                         corner.texture.transform.position.y * Screen.height);
                Assert.AreEqual(corner.x, at.x + corner.texture.pixelInset.x + side / 2, 0.5f, corner.image + " x");
                Assert.AreEqual(corner.y, at.y + corner.texture.pixelInset.y + side / 2, 0.5f, corner.image + " y");
                Assert.AreEqual(side, corner.texture.pixelInset.width, 0.01f, corner.image);
                // What the engine draws and hits is the inset alone, not the screen's size added.
                Assert.IsTrue(corner.texture.HitTest(new Vector3(corner.x, corner.y, 0)),
                              corner.image + " at its centre");
                Assert.IsFalse(corner.texture.HitTest(new Vector3(Screen.width / 2f, Screen.height / 2f, 0)),
                               corner.image + " at the screen's middle");
            }
            Assert.AreEqual("HudMapDown", hud.mapImages.pressed.name);
            Assert.AreEqual("HudPauseDown", hud.pauseImages.pressed.name);
            Assert.AreEqual("HudCommandOneSeveral", hud.commandImages.typeOneOfSeveral.name);

            // The mission's own controller answers: the pause button opens its support menu, and
            // the menu's close gives the buttons back.
            Assert.IsNotNull(hud.squad, "the mission's squad controller");
            Assert.IsNotNull(hud.eventRelay, "the mission's support menu");
            Tap(Centre(hud.pauseButton));
            Assert.IsTrue(PauseController.IsPaused());
            Assert.IsTrue(hud.eventRelay.IsOpen());
            Assert.IsFalse(hud.pauseTexture.enabled);
            hud.eventRelay.Close();
            hud.eventRelay.Resume();
            Assert.IsTrue(hud.buttonsShown);
            Assert.IsFalse(PauseController.IsPaused());
        }

        // On the mission, as a player sees it: the pause freezes the mission under the support
        // menu, which slides onto the screen and gives the game back when it closes; the map button
        // shows the briefing's panel with the tactical map drawn over the mission's map, without
        // the tap walking the squad, and the panel's close gives the buttons back.
        [Test]
        public void ZLastThePauseShowsTheSupportMenuAndTheMapButtonTheTacticalMap()
        {
            MissionScenes.OpenRunningMission(3);
            HudButtons hud = Object.FindObjectOfType(typeof(HudButtons)) as HudButtons;
            InGameMenu menu = GameObject.Find(GameLiterals.SupportMenuObjectName).GetComponent<InGameMenu>();
            GameObject buy = GameObject.Find("Support Buy Button");
            Camera view = buy.GetComponent<UIPushButton>().viewCamera;
            System.Func<bool> buyOnScreen = () => {
                Vector3 at = view.WorldToScreenPoint(buy.transform.position);
                return at.x > 0 && at.x < Screen.width && at.y > 0 && at.y < Screen.height;
            };
            Assert.IsFalse(buyOnScreen(), "the support menu waits off screen");
            Tap(Centre(hud.pauseButton));
            Assert.IsTrue(PauseController.IsPaused(), "paused");
            Assert.IsTrue(menu.open, "the support menu opened");
            Assert.That(MissionScenes.FramesUntil(buyOnScreen, 90), Is.LessThan(90), "the menu on screen");
            Assert.IsFalse(hud.pauseTexture.enabled, "the corner buttons are not drawn over the menu");
            UIPushButton commandType = GameObject.Find("Command Type Button").GetComponent<UIPushButton>();
            Assert.IsTrue(commandType.IsHidden(), "nor the command type's button");
            menu.Close();
            Assert.That(MissionScenes.FramesUntil(() => !PauseController.IsPaused(), 90), Is.LessThan(90),
                        "the closed menu resumes the mission");
            Assert.IsTrue(hud.buttonsShown && hud.mapTexture.enabled, "the corner buttons back");
            Assert.IsFalse(commandType.IsHidden(), "the command type's button back");

            TouchCommandInput moves =
                GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<TouchCommandInput>();
            OverlayPanel briefing = Object.FindObjectOfType(typeof(OverlayPanel)) as OverlayPanel;
            Vector3 target = moves.lastMoveTarget;
            Tap(Centre(hud.mapButton));
            Assert.AreEqual(target, moves.lastMoveTarget, "the map button's tap gave no move order");
            Assert.That(MissionScenes.FramesUntil(() => briefing.IsShown, 90), Is.LessThan(90), "the map's panel up");
            Assert.IsTrue(hud.tacticalMap.IsOpen, "the tactical map drawn over it");
            Assert.IsFalse(hud.mapTexture.enabled, "the corner buttons are not drawn over the map");
            MissionScenes.TapButton("Briefing Close Button");
            Assert.That(MissionScenes.FramesUntil(() => !briefing.Closing, 90), Is.LessThan(90), "the panel away");
            Assert.IsFalse(hud.tacticalMap.IsOpen, "the map closed");
            Assert.IsTrue(hud.buttonsShown && hud.mapTexture.enabled, "the corner buttons back after the map");
            Assert.AreEqual(target, moves.lastMoveTarget, "the close's tap gave no move order");
        }

        [Test]
        public void ZLastTheMissionTemplateShowsItsMessagePanels()
        {
            MissionScenes.OpenRunningMission(3);
            GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
            HintPopup hints = controller.GetComponent<HintPopup>();
            HudTexturePanel pictures = controller.GetComponent<HudTexturePanel>();
            int texts = Object.FindObjectsOfType(typeof(WorldToScreenFollower)).Length;
            int shownPictures = Object.FindObjectsOfType(typeof(GuiTextureTracker)).Length;
            EngineHost.ClearLog();
            hints.ShowCentered(0, 1f);
            pictures.Show(1, 5f, new Vector3(0.25f, 0.5f, 0), 17, 0, 11, 0, 0f, 0);
            EngineHost.StepFrames(2);
            StringAssert.DoesNotContain(GameLiterals.MissingHudAnchorError, EngineHost.ReadLog());
            Assert.AreEqual(texts + 1, Object.FindObjectsOfType(typeof(WorldToScreenFollower)).Length, "a text popup");
            Assert.AreEqual(shownPictures + 1, Object.FindObjectsOfType(typeof(GuiTextureTracker)).Length,
                            "a picture popup");
        }
    }
}
