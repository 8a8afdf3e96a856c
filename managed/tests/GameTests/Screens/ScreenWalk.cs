// The walk over the game's screens on the host's device: each screen is loaded and drawn, then
// every control that takes a tap is hidden in turn and the frame drawn again, and what the
// checker (check_screen_walk.py) compares is written down: the frames, each control's screen
// rectangle, each text's rectangle with the panel it sits on, each text the immediate-mode GUI
// drew with the box it was placed in, and each material's texture.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Screens
{
    [TestFixture]
    public class ScreenWalk
    {
        // A stop of the walk: a screen as the player meets it, its scene and what the player did
        // on it before it is looked at (open a menu, switch a panel), by the method a button calls.
        sealed class Stop
        {
            public string name, scene;
            public Action setUp;
            public int frames = 3;

            public Stop(string name, string scene, Action setUp = null, int frames = 3)
            {
                this.name = name;
                this.scene = scene;
                this.setUp = setUp;
                this.frames = frames;
            }
        }

        static readonly string FirstMission = GameLiterals.MissionScenePrefix + "01";

        // The walks, each run by a host process of its own: the menu screens in the order a player
        // meets them, the screens without a mission and the mission's HUD with its menus.
        static readonly Dictionary<string, Stop[]> Walks = new Dictionary<string, Stop[]> {
            { "menus",
              new[] {
                  new Stop("Boot", GameLiterals.BootSceneName),
                  new Stop("Title", GameLiterals.MainMenuSceneName),
                  new Stop("LevelList", GameLiterals.LevelListSceneName),
                  new Stop("Barracks", GameLiterals.BarracksSceneName),
                  new Stop("BarracksNoticeClosed", null, () => Call("Notice Popup(Clone)", "Close")),
                  new Stop("BarracksShop", null, () => Call(GameLiterals.BarracksObjectName, "ShowShop")),
                  new Stop("BarracksShopSpecialists", null, () => Call(GameLiterals.ShopGroupName, "ShowSpecialists")),
                  new Stop("BarracksShopTraining", null, () => Call(GameLiterals.ShopGroupName, "ShowTraining")),
                  new Stop("Loading", GameLiterals.LoadingSceneName),
                  new Stop("Results", GameLiterals.ResultsSceneName),
                  new Stop("MissionReport", GameLiterals.MissionReportSceneName),
              } },
            { "extras",
              new[] {
                  new Stop("Options", GameLiterals.OptionsSceneName),
                  new Stop("OptionsGame", null, () => Call("Options", "OpenPanelA")),
                  new Stop("OptionsLinks", GameLiterals.OptionsSceneName, () => Call("Options", "OpenPanelB")),
                  new Stop("Credits", GameLiterals.CreditsSceneName),
                  new Stop("RewardCode", GameLiterals.RewardCodeSceneName),
                  new Stop("RosterList", GameLiterals.RosterAndShareSceneName),
                  new Stop("RosterListFilled", null, FillRoster),
                  new Stop("NewGame", GameLiterals.NewGameSceneName),
                  new Stop("Share", GameLiterals.ShareSceneName),
                  new Stop("Story", GameLiterals.StoryOpeningSceneName),
                  new Stop("ReplayPages", GameLiterals.ReplayPagesSceneName),
                  new Stop("ReplayPagesPlayed", null, ReplayPagePlayed),
              } },
            { "mission",
              new[] {
                  new Stop("Hud", FirstMission, null, 90),
                  new Stop("Briefing", null, () => Call(GameLiterals.MenuControllerObjectName, "OpenBriefing"), 40),
                  new Stop("SupportMenu", FirstMission, () => Call(GameLiterals.SupportMenuObjectName, "Open"), 40),
                  new Stop("PauseMenu", null, () => Call("Controller", "OpenOverlays"), 30),
                  new Stop("WaveMessage", FirstMission, ShowWaveMessage, 30),
              } },
        };

        // The in-game message a wave mission brings up between its waves, as the mission shows it.
        static void ShowWaveMessage()
        {
            var mission = Object.FindObjectOfType(typeof(MissionController)) as MissionController;
            Assert.IsNotNull(mission, "no mission controller");
            var show = typeof(MissionController).GetMethod(
                "ShowWaveMessage", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic);
            Assert.IsTrue((bool)show.Invoke(mission, null), "no in-game message in the bundle");
        }

        // Six soldiers in the reserve and two fallen, the roster list opened again.
        static void FillRoster()
        {
            string[] names = { "Miller", "Novak", "Garcia", "Ivanova", "Okafor", "Larsen", "Tanaka", "Moreau" };
            for (int i = 0; i < names.Length; i++)
            {
                var soldier = new SoldierStorage.SoldierData { name = names[i], kills = 3 * i, dead = i >= 6 };
                if (soldier.dead)
                    SoldierStorage.AddToFallen(soldier);
                else
                    SoldierStorage.AddToReserve(soldier);
            }
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.RosterAndShareSceneName), "no roster list");
            EngineHost.StepFrames(2);
        }

        // Levels 1-12 completed with each best mission in turn, the pages opened again: the first
        // page's slots swap their pictures for those of their best missions and the second page's
        // tab is open.
        static void ReplayPagePlayed()
        {
            SceneNavigator.HighestLevel = 13;
            for (int level = 0; level < 12; level++)
                SceneNavigator.RecordBestMission(level, 1 + level % 3);
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.ReplayPagesSceneName), "no replay pages");
            EngineHost.StepFrames(2);
        }

        // Calls the method a button would call on the named object's behaviours.
        static void Call(string objectName, string method)
        {
            GameObject target = GameObject.Find(objectName);
            Assert.IsNotNull(target, "no object " + objectName + " for " + method);
            foreach (MonoBehaviour b in target.GetComponents<MonoBehaviour>())
            {
                var m = b.GetType().GetMethod(method, Type.EmptyTypes);
                if (m == null)
                    continue;
                m.Invoke(b, null);
                return;
            }
            Assert.Fail("no behaviour of " + objectName + " has " + method);
        }

        readonly StringBuilder manifest = new StringBuilder();
        string folder;
        int frame;

        static string F(float v)
        {
            return v.ToString("0.#", CultureInfo.InvariantCulture);
        }

        string Capture(string what)
        {
            string path = Path.Combine(
                folder, string.Format(CultureInfo.InvariantCulture, "frame-{0:D4}-{1}.png", frame++, what));
            Assert.IsTrue(EngineHost.CaptureFrame(path), "no frame for " + what);
            return path;
        }

        // The screen rectangle (pixels from the bottom left) of a box seen by a camera; false
        // when it lies behind the camera.
        static bool ScreenRect(Camera camera, Bounds box, out Rect rect)
        {
            float x0 = float.MaxValue, y0 = float.MaxValue, x1 = float.MinValue, y1 = float.MinValue;
            rect = new Rect();
            for (int i = 0; i < 8; i++)
            {
                Vector3 corner = new Vector3((i & 1) != 0 ? box.max.x : box.min.x, (i & 2) != 0 ? box.max.y : box.min.y,
                                             (i & 4) != 0 ? box.max.z : box.min.z);
                Vector3 p = camera.WorldToScreenPoint(corner);
                if (p.z <= 0f)
                    return false;
                x0 = Math.Min(x0, p.x);
                y0 = Math.Min(y0, p.y);
                x1 = Math.Max(x1, p.x);
                y1 = Math.Max(y1, p.y);
            }
            rect = Rect.FromMinMax(x0, y0, x1, y1);
            return true;
        }

        static bool Sees(Camera camera, Component c)
        {
            if (!camera.enabled || (EngineHost.CullingMaskOf(camera) & (1 << c.gameObject.layer)) == 0)
                return false;
            Vector3 v = camera.WorldToViewportPoint(c.transform.position);
            return v.z > 0f && v.x >= 0f && v.x <= 1f && v.y >= 0f && v.y <= 1f;
        }

        // The camera that draws the object: its control's or text's own camera when that sees it
        // (a list's entries keep the main camera they were made with), else the camera that draws
        // its layer and sees it, the main one when it does.
        static Camera CameraOf(Component c)
        {
            SpriteRoot sprite = c as SpriteRoot;
            if (sprite != null && sprite.ViewCamera != null && Sees(sprite.ViewCamera, c))
                return sprite.ViewCamera;
            SpriteText text = c as SpriteText;
            if (text != null && text.viewCamera != null && Sees(text.viewCamera, c))
                return text.viewCamera;
            Camera best = null;
            foreach (Camera camera in Object.FindObjectsOfType(typeof(Camera)))
                if (Sees(camera, c) && (best == null || camera == Camera.main))
                    best = camera;
            return best ?? Camera.main;
        }

        static bool Shown(Renderer r)
        {
            return r != null && r.enabled && r.gameObject.active;
        }

        static bool OnScreen(Rect r)
        {
            return r.xMax > 0 && r.yMax > 0 && r.xMin < Screen.width && r.yMin < Screen.height && r.width >= 1 &&
                   r.height >= 1;
        }

        // The panel a text sits on: the nearest ancestor drawn with a quad under the text's
        // middle (a caption beside or below its parent's picture sits on no panel).
        static string PanelOf(SpriteText text, Camera camera)
        {
            for (Transform t = text.transform.parent; t != null; t = t.parent)
            {
                Renderer r = t.renderer;
                if (!Shown(r) || r.GetComponent<SpriteText>() != null || t.GetComponent<SpriteRoot>() != null)
                    continue;
                Rect rect;
                Rect own;
                if (ScreenRect(camera, r.bounds, out rect) && OnScreen(rect) &&
                    ScreenRect(camera, text.renderer.bounds, out own) &&
                    rect.Contains(new Vector2((own.xMin + own.xMax) / 2, (own.yMin + own.yMax) / 2)))
                    return string.Format("{0} {1} {2} {3}", F(rect.xMin), F(rect.yMin), F(rect.xMax), F(rect.yMax));
            }
            return "-";
        }

        // The height in pixels of a line of the text's characters (its character size as seen).
        static float LineHeight(SpriteText text, Camera camera)
        {
            Vector3 foot = text.transform.position;
            Vector3 head = foot + text.transform.up * (text.characterSize * text.transform.lossyScale.y);
            Vector3 a = camera.WorldToScreenPoint(foot), b = camera.WorldToScreenPoint(head);
            return (float)Math.Sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
        }

        // The screen rectangle of a GUI texture: its place on the screen, its share of the
        // screen and its pixel inset.
        static Rect GuiRect(GUITexture t)
        {
            Vector3 p = t.transform.position, s = t.transform.localScale;
            Rect inset = t.pixelInset;
            float w = Screen.width, h = Screen.height;
            return new Rect(p.x * w - s.x * w / 2 + inset.x, p.y * h - s.y * h / 2 + inset.y, s.x * w + inset.width,
                            s.y * h + inset.height);
        }

        // A panel that may lie over the control's middle: drawn by another camera than the main one
        // (the overlays' cameras draw after it), or by the same camera nearer to it; the control's
        // own panel (an ancestor) does not count. The checker then forgives only a control that
        // draws nothing: one that draws is seen whatever lies around it.
        static bool Covered(Component control, Camera camera, Rect rect, List<Renderer> panels)
        {
            Vector2 middle = new Vector2(rect.xMin + rect.width / 2, rect.yMin + rect.height / 2);
            float depth = camera.WorldToScreenPoint(control.collider.bounds.center).z;
            foreach (Renderer panel in panels)
            {
                if (control.transform.IsChildOf(panel.transform) || panel.transform.IsChildOf(control.transform))
                    continue;
                Camera over = CameraOf(panel);
                Rect box;
                if (over == null || !ScreenRect(over, panel.bounds, out box) || !box.Contains(middle))
                    continue;
                if ((over != camera && over != Camera.main) ||
                    (over == camera && over.WorldToScreenPoint(panel.bounds.center).z < depth - 0.01f))
                    return true;
            }
            return false;
        }

        // The controls nested with this one (a list and its entries, a button and its parts), by
        // their names joined with ";", or "-": a tap there is the inner one's, not two controls'.
        static string Owners(Component control, List<Component> controls)
        {
            var names = new List<string>();
            foreach (Component other in controls)
                if (other != control && other.gameObject != control.gameObject &&
                    (control.transform.IsChildOf(other.transform) || other.transform.IsChildOf(control.transform)))
                    names.Add(other.name);
            return names.Count > 0 ? string.Join(";", names.ToArray()) : "-";
        }

        void Walk(Stop stop)
        {
            if (stop.scene != null)
                Assert.IsTrue(EngineHost.LoadLevel(stop.scene), "no scene " + stop.scene);
            EngineHost.StepFrames(2);
            if (stop.setUp != null)
                stop.setUp();
            EngineHost.StepFrames(stop.frames);
            EngineHost.GUITextsDrawn();
            EngineHost.StepFrames(1);
            string[] guiTexts = EngineHost.GUITextsDrawn();
            manifest.AppendFormat("screen {0} {1} {2} {3} {4}\n", stop.name, Screen.width, Screen.height,
                                  EngineHost.glassTurn, Capture(stop.name));
            // The immediate-mode GUI's texts of one frame, each once.
            var once = new HashSet<string>();
            foreach (string drawn in guiTexts)
                if (once.Add(drawn))
                    manifest.AppendFormat("guitext {0}\n", drawn.Replace('\n', ' '));
            foreach (Renderer r in Object.FindObjectsOfType(typeof(Renderer)))
            {
                if (!Shown(r))
                    continue;
                foreach (Material m in r.sharedMaterials)
                {
                    Texture t = m != null ? m.mainTexture : null;
                    manifest.AppendFormat("material {0}|{1}|{2}\n", r.name, m != null ? m.name : "-",
                                          t != null ? t.name : "-");
                }
                Camera seen = CameraOf(r);
                Rect box;
                if (seen != null && ScreenRect(seen, r.bounds, out box) && OnScreen(box))
                    manifest.AppendFormat("drawn {0} {1} {2} {3}|{4}|{5}\n", F(box.xMin), F(box.yMin), F(box.xMax),
                                          F(box.yMax), r.name, r.sharedMaterial != null ? r.sharedMaterial.name : "-");
            }
            foreach (SpriteText text in Object.FindObjectsOfType(typeof(SpriteText)))
            {
                if (!Shown(text.renderer) || string.IsNullOrEmpty(text.Text.Trim()))
                    continue;
                Camera camera = CameraOf(text);
                Rect rect;
                if (camera == null || !ScreenRect(camera, text.renderer.bounds, out rect))
                    continue;
                manifest.AppendFormat("text {0} {1} {2} {3} {4} {5}|{6}|{7}\n", F(rect.xMin), F(rect.yMin),
                                      F(rect.xMax), F(rect.yMax), F(LineHeight(text, camera)), PanelOf(text, camera),
                                      text.name, text.Text.Replace('\n', ' '));
            }
            // Every control that takes a tap: a toolkit control with a collider, drawn on screen,
            // and the HUD's buttons (GUI textures with a behaviour that swaps their pictures).
            var controls = new List<Component>();
            foreach (MonoBehaviour b in Object.FindObjectsOfType(typeof(MonoBehaviour)))
                if (b is IUIObject && b.enabled && b.gameObject.active && b.collider != null &&
                    EngineHost.SwitchOf(b.collider) == 1)
                    controls.Add(b);
            foreach (GUITexture t in Object.FindObjectsOfType(typeof(GUITexture)))
                if (t.enabled && t.gameObject.active && t.GetComponent<MonoBehaviour>() != null)
                    controls.Add(t);
            // The opaque panels of the modal pop-ups (drawn with the panel art): a control under
            // one is hidden by it, and the pop-up's way back is the one to take first.
            var panels = new List<Renderer>();
            foreach (Renderer r in Object.FindObjectsOfType(typeof(Renderer)))
            {
                Texture art = Shown(r) && r.sharedMaterial != null ? r.sharedMaterial.mainTexture : null;
                if (art != null && art.name.Contains("Panel"))
                    panels.Add(r);
            }
            foreach (Renderer panel in panels)
            {
                Camera seen = CameraOf(panel);
                Rect box;
                if (seen != null && ScreenRect(seen, panel.bounds, out box) && OnScreen(box))
                    manifest.AppendFormat("panel {0} {1} {2} {3}|{4}\n", F(box.xMin), F(box.yMin), F(box.xMax),
                                          F(box.yMax), panel.name);
            }
            foreach (Component control in controls)
            {
                Rect rect;
                bool covered = false;
                GUITexture picture = control as GUITexture;
                if (picture != null)
                    rect = GuiRect(picture);
                else
                {
                    Camera camera = CameraOf(control);
                    if (camera == null || !ScreenRect(camera, control.collider.bounds, out rect))
                        continue;
                    covered = Covered(control, camera, rect, panels);
                }
                if (!OnScreen(rect))
                    continue;
                var hidden = new List<Renderer>();
                foreach (Renderer r in control.GetComponentsInChildren<Renderer>())
                    if (r.enabled)
                    {
                        r.enabled = false;
                        hidden.Add(r);
                    }
                if (picture != null)
                    picture.enabled = false;
                EngineHost.StepFrames(2);
                string without = Capture("without");
                foreach (Renderer r in hidden)
                    r.enabled = true;
                if (picture != null)
                    picture.enabled = true;
                EngineHost.StepFrames(2);
                manifest.AppendFormat("{0} {1} {2} {3} {4} {5}|{6}|{7}\n", covered ? "covered" : "control",
                                      F(rect.xMin), F(rect.yMin), F(rect.xMax), F(rect.yMax), without, control.name,
                                      Owners(control, controls));
            }
        }

        [Test]
        public void EveryScreenIsDrawnControlByControl()
        {
            if (!EngineHost.hasBundle)
                Assert.Ignore("the screens are in the bundle run");
            folder = Environment.GetEnvironmentVariable("KORVA_SCREEN_WALK_DIR");
            Assert.IsNotNull(folder, "KORVA_SCREEN_WALK_DIR names no folder");
            Directory.CreateDirectory(folder);
            string walk = Environment.GetEnvironmentVariable("KORVA_SCREEN_WALK") ?? "menus";
            Assert.IsTrue(Walks.ContainsKey(walk), "no walk " + walk);
            foreach (Stop stop in Walks[walk])
                Walk(stop);
            File.WriteAllText(Path.Combine(folder, "walk.txt"), manifest.ToString());
        }
    }
}
