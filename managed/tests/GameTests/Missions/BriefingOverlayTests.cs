// The mission briefing overlay on a panel built through the script API: the first update only
// counts a frame, the objective rows and icons by the objectives' values (done ones faded), the
// opening and closing slides on real time at time scale 0 with the dimmer's plateau, the tactical
// map opened over the map picture mirrored for the immediate-mode GUI, the reopened support menu
// only after a request, the readiness wait timed out, and the menu controller's handlers.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    public class SupportMenuProbe : MonoBehaviour
    {
        public int opened;
        public string selected;

        void Open()
        {
            opened++;
        }

        void SelectByName(string name)
        {
            selected = name;
        }
    }

    [TestFixture]
    public class BriefingOverlayTests
    {
        GameObject root, eyeHolder, dimmerPrefab, controller, missionObject, mapImage;
        Transform heading, row1, row2, row3;
        OverlayPanel overlay;
        TacticalMap map;
        MissionController mission;
        Camera eye;
        Texture2D ring, hostage, extraction;

        [TestFixtureSetUp]
        public void OpenAQuietScene()
        {
            if (!EngineHost.hasBundle) return;
            MissionScenes.SettlePendingLoads();
            MissionScenes.Open(MissionScenes.StatsNoHud);
        }

        static void Label(GameObject holder)
        {
            SpriteText text = holder.AddComponent<SpriteText>();
            TextAsset font = Resources.Load("Tests/briefing_font", typeof(TextAsset)) as TextAsset;
            Assert.IsNotNull(font, "the test scenes' font");
            text.SetFont(font, null);
        }

        static Transform Row(string name, Transform parent)
        {
            GameObject row = new GameObject(name);
            row.transform.parent = parent;
            Label(row);
            GameObject icon = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            icon.transform.parent = row.transform;
            return row.transform;
        }

        void Build(bool neverReady)
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the controller and mission tags are the game's");
            PauseController.paused = false;
            Time.timeScale = 1f;
            eyeHolder = new GameObject("Briefing Test Eye");
            eyeHolder.transform.position = new Vector3(0, 0, -10);
            eye = eyeHolder.AddComponent<Camera>();
            eye.orthographic = true;
            eye.orthographicSize = 5;
            eyeHolder.tag = "MainCamera";
            dimmerPrefab = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            dimmerPrefab.name = "Briefing Test Dimmer";
            dimmerPrefab.renderer.material.color = new Color(0, 0, 0, 0);

            ring = new Texture2D(2, 2);
            hostage = new Texture2D(2, 2);
            extraction = new Texture2D(2, 2);
            controller = new GameObject("Briefing Test Controller");
            controller.tag = GameLiterals.ControllerTag;
            map = controller.AddComponent<TacticalMap>();
            map.enabled = false;
            map.RingIcon = ring;
            map.HostageIcon = hostage;
            map.ExtractionIcon = extraction;
            missionObject = new GameObject("Briefing Test Mission");
            missionObject.tag = GameLiterals.FlowControllerTag;
            mission = missionObject.AddComponent<MissionController>();
            mission.enabled = false;

            root = new GameObject("Briefing Test Root");
            root.transform.localPosition = new Vector3(0.5f, 0.4f, 2f);
            GameObject holder = new GameObject("Briefing");
            holder.transform.parent = root.transform;
            heading = new GameObject("Heading").transform;
            heading.parent = root.transform;
            row1 = Row("Row 1", root.transform);
            row2 = Row("Row 2", root.transform);
            row3 = Row("Row 3", root.transform);
            mapImage = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            mapImage.name = "Briefing Test Map";
            mapImage.transform.position = new Vector3(1, 2, 0);
            mapImage.transform.localScale = new Vector3(2, 1, 1);
            if (neverReady)
            {
                // A sprite waiting for a batch that never finishes its set-up (it has no skinned
                // renderer) never gets ready.
                GameObject batch = new GameObject("Briefing Test Batch");
                batch.transform.parent = root.transform;
                SpriteBatchManager manager = batch.AddComponent<SpriteBatchManager>();
                GameObject sprite = new GameObject("Briefing Test Sprite");
                sprite.transform.parent = root.transform;
                sprite.active = false;
                SingleFrameSprite waiting = sprite.AddComponent<SingleFrameSprite>();
                waiting.managed = true;
                waiting.batchManager = manager;
                sprite.active = true;
            }
            overlay = holder.AddComponent<OverlayPanel>();
            overlay.Dimmer = dimmerPrefab.transform;
            overlay.MapImage = mapImage.transform;
            overlay.ObjectivesHeading = heading;
            overlay.ObjectiveRow1 = row1;
            overlay.ObjectiveRow2 = row2;
            overlay.ObjectiveRow3 = row3;
            GameObject title = new GameObject("Title");
            title.transform.parent = root.transform;
            Label(title);
            overlay.TitleText = title.transform;
        }

        [TearDown]
        public void Remove()
        {
            PauseController.Resume();
            PauseController.paused = false;
            Time.timeScale = 1f;
            foreach (GameObject o in new[] { root, eyeHolder, dimmerPrefab, controller, missionObject, mapImage,
                                             overlay != null && overlay.Dimmer != null ? overlay.Dimmer.gameObject
                                                                                       : null })
                if (o != null) Object.Destroy(o);
            foreach (Texture2D t in new[] { ring, hostage, extraction })
                if (t != null) Object.Destroy(t);
            root = null;
            overlay = null;
            EngineHost.StepFrames(1);
        }

        float RootY()
        {
            return root.transform.localPosition.y;
        }

        float DimAlpha()
        {
            return overlay.Dimmer.renderer.material.color.a;
        }

        static Texture Icon(Transform row)
        {
            return row.GetChild(0).renderer.material.mainTexture;
        }

        [Test]
        public void TheBriefingSlidesOnRealTimeAndOpensTheMapOverItsPicture()
        {
            Build(false);
            EngineHost.StepFrames(1);
            Assert.IsFalse(overlay.Initialized, "the first update only counts a frame");
            EngineHost.StepFrames(1);
            Assert.IsTrue(overlay.Initialized);
            float hidden = -1.3f * Screen.height;
            Assert.AreEqual(hidden, RootY(), 1e-3f);
            Assert.AreEqual(0.4f, overlay.ShownY, 1e-5f);

            mission.ObjectiveDone[(int)ObjectiveType.RescueHostages] = true;
            overlay.ShowObjectives("Briefing Title",
                                   new[] { ObjectiveType.RescueHostages, ObjectiveType.ReachExtraction }, 0f);
            EngineHost.StepFrames(1);
            Assert.IsTrue(PauseController.IsPaused(), "the game waits behind the briefing");
            Assert.AreSame(hostage, Icon(row1));
            Assert.AreEqual(0.35f, row1.GetComponent<SpriteText>().Color.a, 1e-6f, "a done objective is faded");
            Assert.AreSame(extraction, Icon(row2));
            Assert.AreEqual(1f, row2.GetComponent<SpriteText>().Color.a, 1e-6f);
            Assert.IsFalse(row3.gameObject.active);
            Assert.IsTrue(heading.gameObject.active);

            // 1/3 s of real time while the game's clock stands still.
            EngineHost.StepFrames(9);
            Assert.IsTrue(overlay.Opening);
            EngineHost.StepFrames(2);
            Assert.IsFalse(overlay.Opening);
            Assert.IsTrue(overlay.IsShown);
            Assert.AreEqual(0.4f, RootY(), 1e-3f);
            Assert.AreEqual(0.75f, DimAlpha(), 1e-6f);
            // The picture spans world x 0..2 and y 1.5..2.5; the GUI's y runs down from the top.
            float w = Screen.width, h = Screen.height, halfWidth = 5f * w / h;
            Assert.IsTrue(map.IsOpen);
            Assert.AreEqual((0f + halfWidth) / (2f * halfWidth) * w, map.MapRect.x, 0.5f);
            Assert.AreEqual(2.5f / 10f * h, map.MapRect.y, 0.5f);
            Assert.AreEqual(2f / (2f * halfWidth) * w, map.MapRect.width, 0.5f);
            Assert.AreEqual(1f / 10f * h, map.MapRect.height, 0.5f);

            // Closing: the dimmer holds its alpha until t falls to 0.75, then follows it down.
            GameObject support = new GameObject(GameLiterals.SupportMenuObjectName);
            SupportMenuProbe probe = support.AddComponent<SupportMenuProbe>();
            overlay.RequestMenuOnClose();
            overlay.Close();
            Assert.IsFalse(map.IsOpen, "the map closes with the briefing");
            EngineHost.StepFrames(2);
            Assert.AreEqual(0.75f, DimAlpha(), 1e-6f);
            EngineHost.StepFrames(3);
            Assert.AreEqual(0.5f, DimAlpha(), 0.04f);
            Assert.IsTrue(PauseController.IsPaused());
            EngineHost.StepFrames(7);
            Assert.IsFalse(overlay.Closing);
            Assert.IsFalse(PauseController.IsPaused(), "the close gives the game back");
            Assert.AreEqual(hidden, RootY(), 1e-3f);
            Assert.AreEqual(1, probe.opened, "the requested menu opens after the slide-out");
            Assert.AreEqual(InGameMenu.SupportNames[InGameMenu.MapSupport], probe.selected);

            // A second close without a new request opens no menu.
            overlay.ShowObjectives("Again", new ObjectiveType[0], 0f);
            EngineHost.StepFrames(12);
            Assert.IsFalse(heading.gameObject.active, "no objective: no heading");
            overlay.Close();
            EngineHost.StepFrames(12);
            Assert.AreEqual(1, probe.opened);
            Object.Destroy(support);
        }

        [Test]
        public void ObjectiveIconsFollowTheirValues()
        {
            Build(false);
            EngineHost.StepFrames(2);
            var table = new[] {
                new { value = 0, texture = (Texture)null, shown = false },
                new { value = 7, texture = (Texture)null, shown = false },
                new { value = 1, texture = (Texture)ring, shown = true },
                new { value = 2, texture = (Texture)ring, shown = true },
                new { value = 9, texture = (Texture)ring, shown = true },
                new { value = 4, texture = (Texture)hostage, shown = true },
                new { value = 5, texture = (Texture)hostage, shown = true },
                new { value = 8, texture = (Texture)extraction, shown = true },
                new { value = 3, texture = (Texture)null, shown = true },
                new { value = 6, texture = (Texture)null, shown = true },
            };
            foreach (var row in table)
            {
                Renderer icon = row1.GetChild(0).renderer;
                icon.enabled = true;
                icon.material.mainTexture = null;
                overlay.SetObjectiveIcon(row1, (ObjectiveType)row.value);
                Assert.AreEqual(row.shown, icon.enabled, "value " + row.value);
                Assert.AreSame(row.texture, icon.material.mainTexture, "value " + row.value);
            }
            // More than three objectives leave the rows as they are.
            row1.GetComponent<SpriteText>().SetText("kept");
            overlay.ShowObjectives("Many", new[] { ObjectiveType.KillAllEnemies, ObjectiveType.RescueHostages,
                                                   ObjectiveType.ReachExtraction, ObjectiveType.SurviveWaves }, 0f);
            EngineHost.StepFrames(1);
            Assert.AreEqual("kept", row1.GetComponent<SpriteText>().Text);
            Assert.IsTrue(row3.gameObject.active);
        }

        [Test]
        public void APanelWhoseSpritesNeverGetReadyIsSetUpAfterOneSecond()
        {
            Build(true);
            overlay.ShowObjectives("Late", new ObjectiveType[0], 0f);
            EngineHost.ClearLog();
            EngineHost.StepFrames(10);
            Assert.IsFalse(overlay.Initialized);
            Assert.IsTrue(PauseController.IsPaused());
            EngineHost.StepFrames(30);
            Assert.IsTrue(overlay.Initialized, "timed out");
            StringAssert.Contains(GameLiterals.BriefingNotReadyWarning, EngineHost.ReadLog());
            EngineHost.StepFrames(12);
            Assert.IsTrue(overlay.IsShown);
            overlay.Close();
            EngineHost.StepFrames(12);
            Assert.IsFalse(PauseController.IsPaused());
        }

        [Test]
        public void TheMenuControllerOpensAndClosesTheBriefingOfItsParent()
        {
            Build(false);
            // Without a parent overlay nothing opens.
            GameObject lone = new GameObject("Briefing Test Lone Menu");
            MenuController loneMenu = lone.AddComponent<MenuController>();
            GameObject menuHolder = new GameObject(GameLiterals.MenuControllerObjectName);
            menuHolder.transform.parent = overlay.transform;
            MenuController menu = menuHolder.AddComponent<MenuController>();
            EngineHost.StepFrames(2);
            Assert.IsNull(loneMenu.briefingOverlay);
            loneMenu.OpenBriefing();
            EngineHost.StepFrames(1);
            Assert.IsFalse(PauseController.IsPaused());

            Assert.AreSame(overlay, menu.briefingOverlay);
            mission.Objectives = new[] { ObjectiveType.ReachExtraction };
            menu.OpenBriefing();
            EngineHost.StepFrames(12);
            Assert.IsTrue(overlay.IsShown);
            Assert.AreSame(extraction, Icon(row1));
            Assert.IsFalse(row2.gameObject.active);
            int level = SceneNavigator.CurrentLevel;
            Assert.AreEqual(level + GameLiterals.ResultsTitleSeparator +
                            LocalizedText.Get(GameLiterals.LevelKeyPrefix + level + GameLiterals.LevelNameKeySuffix),
                            MenuTitleShown());
            menu.CloseBriefingAndReopenMenu();
            Assert.IsTrue(overlay.ReopenMenuOnClose);
            Assert.IsTrue(overlay.Closing);
            EngineHost.StepFrames(12);
            Assert.IsFalse(PauseController.IsPaused());
            Object.Destroy(lone);
        }

        string MenuTitleShown()
        {
            return overlay.TitleText.GetComponent<SpriteText>().Text;
        }

        // Last: it leaves the first mission loaded.
        [Test]
        public void ZLastTheMissionTemplateOpensItsBriefingAndATapClosesIt()
        {
            SceneNavigator.CurrentLevel = 1;
            EngineHost.ClearLog();
            MissionScenes.OpenRunningMission(3);
            GameObject hud = GameObject.Find(GameLiterals.MenuControllerObjectName);
            MenuController menu = hud.GetComponent<MenuController>();
            OverlayPanel briefing = menu.briefingOverlay;
            Assert.IsNotNull(briefing, "the menu controller finds the briefing as its parent's");
            Assert.IsTrue(briefing.Initialized, "set up without waiting out the readiness");
            StringAssert.DoesNotContain(GameLiterals.BriefingNotReadyWarning, EngineHost.ReadLog());
            Texture map = briefing.MapImage.renderer.material.GetTexture(GameLiterals.MapTextureProperty);
            Assert.AreSame(Resources.Load(GameLiterals.MapImagePrefix + 1, typeof(Texture)), map,
                           "the level's map picture");
            Assert.IsNotNull(map);
            Camera menuCamera = GameObject.Find("Menu Camera").camera;
            Vector3 menuView = menuCamera.transform.position - hud.transform.position;

            menu.OpenBriefing();
            EngineHost.StepFrames(12);
            Assert.IsTrue(briefing.IsShown);
            Assert.IsTrue(PauseController.IsPaused());
            Assert.AreEqual(menuView, menuCamera.transform.position - hud.transform.position,
                            "the menu's camera rides with the HUD");
            Transform row1 = briefing.ObjectiveRow1;
            Assert.AreEqual(LocalizedText.Get(GameLiterals.ObjectiveKeyPrefix + ObjectiveType.KillAllEnemies),
                            row1.GetComponent<SpriteText>().Text);
            Assert.AreNotEqual(GameLiterals.ObjectiveKeyPrefix + ObjectiveType.KillAllEnemies,
                               row1.GetComponent<SpriteText>().Text, "a named objective");
            Assert.IsFalse(row1.GetChild(0).renderer.enabled, "no icon for defeating every enemy");
            Transform row2 = briefing.ObjectiveRow2;
            Assert.IsTrue(row2.gameObject.active, "then the walk to the extraction");
            Assert.AreEqual(LocalizedText.Get(GameLiterals.ObjectiveKeyPrefix + ObjectiveType.ReachExtraction),
                            row2.GetComponent<SpriteText>().Text);
            Assert.IsTrue(row2.GetChild(0).renderer.enabled);
            Assert.AreSame(
                GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<TacticalMap>().ExtractionIcon,
                row2.GetChild(0).renderer.material.mainTexture, "the extraction's icon");
            Assert.IsFalse(briefing.ObjectiveRow3.gameObject.active);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.BriefingHeadingKey),
                            briefing.ObjectivesHeading.GetComponent<SpriteText>().Text,
                            "the heading in the player's language");
            TacticalMap tactical = GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<TacticalMap>();
            Assert.IsTrue(tactical.IsOpen, "the tactical map over the picture");
            Camera view = GameObject.Find("Briefing Camera").camera;
            Vector3 corner = view.WorldToScreenPoint(briefing.MapImage.collider.bounds.min);
            Assert.AreEqual(corner.x, tactical.MapRect.x, 1f);
            Assert.AreEqual(Screen.height - view.WorldToScreenPoint(briefing.MapImage.collider.bounds.max).y,
                            tactical.MapRect.y, 1f);

            MissionScenes.TapButton("Briefing Close Button");
            Assert.IsTrue(briefing.Closing, "the tap closes the briefing");
            EngineHost.StepFrames(12);
            Assert.IsFalse(PauseController.IsPaused());
            Assert.IsFalse(tactical.IsOpen);
            Assert.AreEqual(-1.3f * Screen.height, briefing.transform.parent.localPosition.y, 1e-3f);
        }
    }
}
