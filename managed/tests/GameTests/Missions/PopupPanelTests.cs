// The missions' one-time information pop-ups on a panel built through the script API: the
// registry's flags and texts, triggers firing once, the panel's slides on real time (1/3 s each
// way, also at time scale 0), the pause around an open pop-up, the readiness wait that times out,
// and the small mission behaviours (the command drag, the far copy, the frame-counted fade).
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class PopupPanelTests
    {
        const float Frame = 1f / 30f;
        GameObject hud, panel, squadMember, dimmerPrefab;
        PopupAnimator animator;
        Camera eye;

        [TestFixtureSetUp]
        public void OpenAQuietScene()
        {
            if (!EngineHost.hasBundle) return;
            MissionScenes.SettlePendingLoads();
            MissionScenes.Open(MissionScenes.StatsNoHud);
        }

        // A HUD root with the pop-up panel and its content, a camera, a dimmer prefab and a squad
        // soldier; `never ready` adds a sprite batch that never gets ready.
        void Build(bool withSquad, bool neverReady)
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the HUD root and squad tags are the game's");
            PopupRegistry.Reset();
            PauseController.paused = false;
            Time.timeScale = 1f;
            LevelStats.Reset();
            GameObject holder = new GameObject("Popup Test Eye");
            holder.transform.position = new Vector3(0, 0, -10);
            eye = holder.AddComponent<Camera>();
            holder.tag = "MainCamera";
            dimmerPrefab = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            dimmerPrefab.name = "Popup Test Dimmer";
            dimmerPrefab.renderer.material.color = new Color(0, 0, 0, 0);
            hud = new GameObject("Popup Test HUD");
            hud.tag = GameLiterals.HudRootTag;
            string[] path = GameLiterals.PopupPanelPath.Split('/');
            panel = new GameObject(path[0]);
            panel.transform.parent = hud.transform;
            panel.transform.localPosition = new Vector3(0, 0.5f, 0);
            GameObject content = new GameObject(path[1]);
            content.transform.parent = panel.transform;
            content.transform.localPosition = new Vector3(0.25f, 0.5f, 0);
            BoxCollider box = content.AddComponent<BoxCollider>();
            box.size = new Vector3(4, 1.5f, 1);
            if (neverReady)
            {
                // A batch without its skinned renderer never finishes its set-up.
                GameObject batch = new GameObject("Popup Test Batch");
                batch.transform.parent = panel.transform;
                batch.AddComponent<SpriteBatchManager>();
            }
            animator = content.AddComponent<PopupAnimator>();
            animator.Dimmer = dimmerPrefab.transform;
            if (withSquad)
            {
                squadMember = new GameObject("Popup Test Soldier");
                squadMember.tag = GameLiterals.SquadTag;
            }
            EngineHost.StepFrames(1);
        }

        [TearDown]
        public void Remove()
        {
            PauseController.Resume();
            PauseController.paused = false;
            Time.timeScale = 1f;
            LevelStats.Reset();
            PopupRegistry.Reset();
            foreach (GameObject o in new[] { hud, squadMember, dimmerPrefab, eye != null ? eye.gameObject : null,
                                             animator != null && animator.Dimmer != null ? animator.Dimmer.gameObject
                                                                                         : null })
                if (o != null) Object.Destroy(o);
            hud = squadMember = dimmerPrefab = null;
            animator = null;
            eye = null;
            EngineHost.StepFrames(1);
        }

        float PanelY()
        {
            return panel.transform.localPosition.y;
        }

        float DimAlpha()
        {
            return animator.Dimmer.renderer.material.color.a;
        }

        [Test]
        public void TheRegistryKeepsItsFlagsAndTexts()
        {
            PopupRegistry.Reset();
            PopupRegistry.MarkShown(13);
            PopupRegistry.MarkShown(14);
            PopupRegistry.MarkShown(-1);
            bool[] flags = PopupRegistry.GetShownFlags();
            Assert.AreEqual(15, flags.Length);
            for (int i = 0; i < flags.Length; i++) Assert.AreEqual(i == 13, flags[i], "flag " + i);

            bool[] given = new bool[15];
            given[2] = true;
            PopupRegistry.SetShownFlags(given);
            given[3] = true;
            Assert.IsTrue(PopupRegistry.IsShown(2));
            Assert.IsFalse(PopupRegistry.IsShown(3), "the registry keeps a copy");

            PopupRegistry.Content none = PopupRegistry.GetContent(14);
            Assert.AreEqual("", none.Title);
            Assert.AreEqual("", none.Body);
            if (!EngineHost.hasBundle) return;
            for (int i = 0; i < PopupRegistry.PopupCount; i++)
            {
                PopupRegistry.Content content = PopupRegistry.GetContent(i);
                Assert.AreEqual(LocalizedText.Get(GameLiterals.PopupTitleKeyPrefix + i), content.Title);
                Assert.AreEqual(LocalizedText.Get(GameLiterals.PopupBodyKeyPrefix + i), content.Body);
                Assert.AreNotEqual("", content.Title, "index " + i);
                Assert.AreNotEqual("", content.Body, "index " + i);
            }
        }

        [Test]
        public void AStartTriggerOpensItsPopupOnceAfterItsDelayAndTheCloseResumesOnRealTime()
        {
            Build(true, false);
            Assert.IsTrue(animator.Ready, "no sprite batch to wait for");
            Assert.AreEqual(-3f, animator.HiddenY, 1e-5f, "twice the collider's height below");
            Assert.AreEqual(0.5f, animator.ShownY, 1e-5f);
            Assert.AreEqual(-3f, PanelY(), 1e-5f, "laid out hidden");
            GameObject triggerHolder = new GameObject("Popup Test Trigger");
            PopupTrigger trigger = triggerHolder.AddComponent<PopupTrigger>();
            trigger.PopupIndex = 3;
            trigger.OnMissionStart = true;
            EngineHost.StepFrames(5);
            Assert.IsFalse(trigger.Triggered, "not before the mission runs");
            LevelStats.MissionRunning = true;
            EngineHost.StepFrames(1);
            Assert.IsTrue(trigger.Triggered);
            // The delay is 3 s of game time.
            EngineHost.StepFrames(85);
            Assert.IsFalse(PauseController.IsPaused(), "still waiting");
            Assert.IsFalse(PopupRegistry.IsShown(3));
            EngineHost.StepFrames(10);
            Assert.IsTrue(PauseController.IsPaused(), "opened: the game waits");
            Assert.IsTrue(PopupRegistry.IsShown(3));
            Assert.IsTrue(animator.Opening);
            Vector3 dimAt = animator.Dimmer.position;
            Assert.AreEqual(-7f, dimAt.z, 1e-4f, "3 units in front of the camera");

            // The slide-in runs on real time while the game stands still.
            EngineHost.StepFrames(12);
            Assert.IsTrue(animator.Idle);
            Assert.AreEqual(0.5f, PanelY(), 1e-5f);
            Assert.AreEqual(0.75f, DimAlpha(), 1e-5f, "the dimmer stops at its highest alpha");

            animator.Close();
            EngineHost.StepFrames(5);
            Assert.IsTrue(animator.Closing);
            Assert.IsTrue(PauseController.IsPaused());
            float halfway = PanelY();
            Assert.Less(halfway, 0.5f);
            Assert.Greater(halfway, -3f);
            EngineHost.StepFrames(7);
            Assert.IsFalse(animator.Closing);
            Assert.IsFalse(PauseController.IsPaused(), "the close gives the game back");
            Assert.AreEqual(-3f, PanelY(), 1e-5f);
            Assert.AreEqual(new Vector3(999, 999, 999), animator.Dimmer.position);

            // Fired once: the running mission asks for nothing more.
            EngineHost.StepFrames(120);
            Assert.IsFalse(PauseController.IsPaused());
            Object.Destroy(triggerHolder);
        }

        [Test]
        public void EntryTriggersFireOnTheFirstSoldierAndShownPopupsStayClosed()
        {
            Build(true, false);
            GameObject entry = new GameObject("Popup Test Entry");
            PopupTrigger trigger = entry.AddComponent<PopupTrigger>();
            trigger.PopupIndex = 7;
            GameObject stranger = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            GameObject soldier = GameObject.CreatePrimitive(PrimitiveShape.Sphere);
            soldier.tag = GameLiterals.SquadTag;
            LevelStats.MissionRunning = true;
            EngineHost.StepFrames(2);
            Assert.IsFalse(trigger.Triggered, "an entry trigger ignores the mission start");
            entry.SendMessage("OnTriggerEnter", stranger.collider);
            Assert.IsFalse(trigger.Triggered, "only the squad counts");
            entry.SendMessage("OnTriggerEnter", soldier.collider);
            Assert.IsTrue(trigger.Triggered);
            EngineHost.StepFrames(2);
            Assert.IsTrue(PopupRegistry.IsShown(7), "no delay on entry");
            Assert.IsTrue(PauseController.IsPaused());
            animator.Close();
            EngineHost.StepFrames(12);
            Assert.IsFalse(PauseController.IsPaused());

            // A second trigger of a shown pop-up does nothing.
            GameObject again = new GameObject("Popup Test Entry Again");
            PopupTrigger second = again.AddComponent<PopupTrigger>();
            second.PopupIndex = 7;
            EngineHost.StepFrames(1);
            again.SendMessage("OnTriggerEnter", soldier.collider);
            EngineHost.StepFrames(2);
            Assert.IsTrue(second.Triggered);
            Assert.IsFalse(PauseController.IsPaused());
            Assert.IsFalse(animator.Opening);
            foreach (GameObject o in new[] { entry, again, stranger, soldier }) Object.Destroy(o);
        }

        [Test]
        public void WithoutASquadOnlyTheAlwaysAllowedPopupOpens()
        {
            Build(false, false);
            PopupRegistry.Show(2, true, true, 0f);
            EngineHost.StepFrames(2);
            Assert.IsFalse(PopupRegistry.IsShown(2));
            Assert.IsFalse(PauseController.IsPaused());
            PopupRegistry.Show(PopupAnimator.AlwaysAllowedIndex, true, true, 0f);
            EngineHost.StepFrames(2);
            Assert.IsTrue(PopupRegistry.IsShown(PopupAnimator.AlwaysAllowedIndex));
            Assert.IsTrue(PauseController.IsPaused());
            // Asked without marking, a pop-up opens and stays unmarked.
            animator.Close();
            EngineHost.StepFrames(12);
            PopupRegistry.Show(PopupAnimator.AlwaysAllowedIndex + 1, false, true, 0f);
            EngineHost.StepFrames(2);
            Assert.IsFalse(PopupRegistry.IsShown(PopupAnimator.AlwaysAllowedIndex + 1));
        }

        [Test]
        public void APanelWhoseSpritesNeverGetReadyIsLaidOutAfterOneSecondAndStillResumes()
        {
            Build(true, true);
            Assert.IsFalse(animator.Ready);
            PopupRegistry.Show(1, true, true, 0f);
            EngineHost.StepFrames(2);
            Assert.IsTrue(PauseController.IsPaused());
            Assert.AreEqual(0.5f, PanelY(), 1e-5f, "the panel does not move before the layout");
            EngineHost.ClearLog();
            EngineHost.StepFrames(30);
            Assert.IsTrue(animator.Ready, "timed out");
            StringAssert.Contains(GameLiterals.PopupNotReadyWarning, EngineHost.ReadLog());
            EngineHost.StepFrames(12);
            Assert.IsTrue(animator.Idle);
            animator.Close();
            EngineHost.StepFrames(12);
            Assert.IsFalse(PauseController.IsPaused(), "a close always resumes");
        }

        [Test]
        public void TheSmallMissionBehaviours()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the controller tag is the game's");
            // The fade: +0.01 a frame to the first single-precision value of 0.85 or more; the
            // frame that finds it there only stops the fade; a new start begins at 0.
            GameObject faded = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            faded.renderer.material.color = new Color(0.2f, 0.4f, 0.6f, 1f);
            MaterialFadeIn fade = faded.AddComponent<MaterialFadeIn>();
            EngineHost.StepFrames(1);
            float expected = 0f;
            int steps = 0;
            while (expected < 0.85f)
            {
                expected += 0.01f;
                steps++;
            }
            fade.StartFade();
            EngineHost.StepFrames(10);
            fade.StartFade();
            Assert.AreEqual(0f, fade.alpha, "restarts from 0");
            EngineHost.StepFrames(steps);
            Assert.IsTrue(fade.fading, "the last step is not the end yet");
            Assert.AreEqual(expected, fade.alpha);
            Assert.AreEqual(expected, faded.renderer.material.color.a, 1e-6f);
            Assert.AreEqual(0.6f, faded.renderer.material.color.b, 1e-6f);
            EngineHost.StepFrames(1);
            Assert.IsFalse(fade.fading);

            // The far copy.
            GameObject prefab = new GameObject("Popup Test Far Prefab");
            prefab.transform.rotation = Quaternion.Euler(0, 45, 0);
            GameObject spawner = new GameObject("Popup Test Spawner");
            SpawnAtStart spawn = spawner.AddComponent<SpawnAtStart>();
            spawn.prefab = prefab;
            EngineHost.StepFrames(1);
            GameObject copy = GameObject.Find("Popup Test Far Prefab(Clone)");
            Assert.IsNotNull(copy);
            Assert.AreEqual(new Vector3(999, 999, 999), copy.transform.position);
            Assert.AreEqual(45f, copy.transform.eulerAngles.y, 1e-3f);

            // The command drag: one finger on a touch device selects the type and arms it.
            GameObject controller = new GameObject("Popup Test Controller");
            controller.tag = GameLiterals.ControllerTag;
            SquadController squad = controller.AddComponent<SquadController>();
            GameObject buttonObject = new GameObject("Popup Test Command Button");
            buttonObject.AddComponent<UIPushButton>();
            CommandTypeButton command = buttonObject.AddComponent<CommandTypeButton>();
            command.commandType = 1;
            EngineHost.StepFrames(1);
            Assert.AreSame(squad, command.squad);
            POINTER_INFO drag = new POINTER_INFO();
            drag.eventKind = PointerEventKind.Drag;
            drag.device = PointerDevice.Touch;
            var rows = new[] {
                new { fingers = 2, kind = PointerEventKind.Drag, device = PointerDevice.Touch, arms = false },
                new { fingers = 1, kind = PointerEventKind.Press, device = PointerDevice.Touch, arms = false },
                new { fingers = 1, kind = PointerEventKind.Drag, device = PointerDevice.Mouse, arms = false },
                new { fingers = 1, kind = PointerEventKind.Drag, device = PointerDevice.Touch, arms = true },
            };
            foreach (var row in rows)
            {
                for (int f = 0; f < row.fingers; f++)
                    EngineHost.Touch(f, TouchPhase.Began, new Vector2(100 + 40 * f, 100));
                EngineHost.StepFrames(1);
                squad.selected = SpecialWeapon.Thrown;
                drag.eventKind = row.kind;
                drag.device = row.device;
                command.OnInput(ref drag);
                Assert.AreEqual(row.arms ? SpecialWeapon.Launched : SpecialWeapon.Thrown, squad.selected,
                                row.fingers + " " + row.kind + " " + row.device);
                Assert.AreEqual(row.arms, squad.armed);
                for (int f = 0; f < row.fingers; f++)
                    EngineHost.Touch(f, TouchPhase.Ended, new Vector2(100 + 40 * f, 100));
                EngineHost.StepFrames(1);
            }
            foreach (GameObject o in new[] { faded, prefab, spawner, copy, controller, buttonObject })
                Object.Destroy(o);
        }

        // Last: it leaves the first mission loaded. The extraction's pop-up opens when a soldier
        // stands in the open zone, not while the zone is shut nor near it, and a tap on its button
        // closes it.
        [Test]
        public void ZLastTheMissionTemplatesPopupOpensOnEntryAndATapClosesIt()
        {
            PopupRegistry.Reset();
            MissionScenes.OpenRunningMission(3);
            PopupAnimator shown = GameObject.FindWithTag(GameLiterals.HudRootTag).transform
                                      .Find(GameLiterals.PopupPanelPath).GetComponent<PopupAnimator>();
            MenuController menu = GameObject.Find(GameLiterals.MenuControllerObjectName).GetComponent<MenuController>();
            Assert.AreSame(shown.gameObject, menu.popupPanel, "the menu's pop-up button closes this panel");
            Assert.IsTrue(shown.Ready);
            Transform popupPanel = shown.transform.parent;
            Camera view = GameObject.Find("Menu Camera").camera;
            Vector3 hiddenAt = view.WorldToScreenPoint(popupPanel.Find("Popup Back").renderer.bounds.max);
            Assert.Less(hiddenAt.y, 0f, "hidden below the view");

            GameObject walker = GameObject.CreatePrimitive(PrimitiveShape.Sphere);
            walker.tag = GameLiterals.SquadTag;
            walker.AddComponent<Rigidbody>().isKinematic = true;
            MissionController mission =
                GameObject.Find(GameLiterals.MissionObjectName).GetComponent<MissionController>();
            Vector3 zone = mission.transform.position;
            Assert.IsFalse(mission.ExtractionActive);
            // Where the zone will open, and round it, while it is shut: no pop-up.
            foreach (Vector3 at in new[] { new Vector3(0, 1, -100), new Vector3(-10, 1, -10), new Vector3(0, 1, 0) })
            {
                walker.transform.position = zone + at;
                EngineHost.StepFrames(2);
                Assert.IsFalse(PopupRegistry.IsShown(8), "no pop-up at " + at + " with the zone shut");
                Assert.IsFalse(PauseController.IsPaused());
            }
            walker.transform.position = zone + new Vector3(0, 1, -100);
            EngineHost.StepFrames(2);
            mission.ForceExtraction();
            EngineHost.StepFrames(2);
            // Near the open zone but outside its disc: still none.
            walker.transform.position = zone + new Vector3(-20, 1, -10);
            EngineHost.StepFrames(2);
            Assert.IsFalse(PopupRegistry.IsShown(8), "no pop-up beside the open zone");
            walker.transform.position = zone + new Vector3(-5, 1, -5);
            EngineHost.StepFrames(2);
            Assert.IsTrue(PopupRegistry.IsShown(8), "the extraction's pop-up");
            Assert.IsTrue(PauseController.IsPaused());
            EngineHost.StepFrames(12);
            Assert.IsTrue(shown.Idle);
            Assert.AreEqual(PopupRegistry.GetContent(8).Title, shown.TitleLabel.GetComponent<SpriteText>().Text);
            Vector3 shownAt = view.WorldToScreenPoint(popupPanel.Find("Popup Back").renderer.bounds.center);
            Assert.AreEqual(Screen.height / 2f, shownAt.y, 2f, "in the middle of the view");

            MissionScenes.TapButton("Popup Close Button");
            Assert.IsTrue(shown.Closing, "the tap closes the pop-up");
            EngineHost.StepFrames(12);
            Assert.IsFalse(PauseController.IsPaused());

            // The command type button hands its screen rectangle to the settings.
            GameObject command = GameObject.Find("Command Type Button");
            Vector3 low = view.WorldToScreenPoint(command.collider.bounds.min);
            Vector3 high = view.WorldToScreenPoint(command.collider.bounds.max);
            Assert.AreEqual(high.x - low.x, GameSettings.SpecialButtonRect.width, 1f, "its width");
            Assert.AreEqual(low.y, GameSettings.SpecialButtonRect.y, 1f, "its lower edge");
            Object.Destroy(walker);
        }
    }
}
