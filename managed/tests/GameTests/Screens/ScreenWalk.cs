// The walk over the game's screens on the host's device: each screen is loaded and drawn, then
// every control that takes a tap is hidden in turn and the frame drawn again, and what the
// checker (check_screen_walk.py) compares is written down: the frames, each control's screen
// rectangle, each text's rectangle with the panel it sits on, and each material's texture.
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
        // The screens a player meets on the way through the game, in that order.
        static readonly string[] Walked =
        {
            GameLiterals.BootSceneName, GameLiterals.MainMenuSceneName, GameLiterals.LevelListSceneName,
            GameLiterals.BarracksSceneName, GameLiterals.ResultsSceneName,
        };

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
                if (p.z <= 0f) return false;
                x0 = Math.Min(x0, p.x); y0 = Math.Min(y0, p.y);
                x1 = Math.Max(x1, p.x); y1 = Math.Max(y1, p.y);
            }
            rect = Rect.FromMinMax(x0, y0, x1, y1);
            return true;
        }

        static Camera CameraOf(Component c)
        {
            SpriteRoot sprite = c as SpriteRoot;
            if (sprite != null && sprite.ViewCamera != null) return sprite.ViewCamera;
            SpriteText text = c as SpriteText;
            if (text != null && text.viewCamera != null) return text.viewCamera;
            // The camera that draws the object's layer and sees it: the main one when it does.
            Camera best = null;
            foreach (Camera camera in Object.FindObjectsOfType(typeof(Camera)))
                if ((EngineHost.CullingMaskOf(camera) & (1 << c.gameObject.layer)) != 0)
                {
                    Vector3 v = camera.WorldToViewportPoint(c.transform.position);
                    if (v.z > 0f && v.x >= 0f && v.x <= 1f && v.y >= 0f && v.y <= 1f &&
                        (best == null || camera == Camera.main))
                        best = camera;
                }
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

        // The panel a text sits on: the nearest ancestor (or its sibling behind it) drawn with a
        // quad larger than the text.
        static string PanelOf(SpriteText text, Camera camera)
        {
            for (Transform t = text.transform.parent; t != null; t = t.parent)
            {
                Renderer r = t.renderer;
                if (!Shown(r) || r.GetComponent<SpriteText>() != null || t.GetComponent<SpriteRoot>() != null) continue;
                Rect rect;
                if (ScreenRect(camera, r.bounds, out rect) && OnScreen(rect))
                    return string.Format("{0} {1} {2} {3}", F(rect.xMin), F(rect.yMin), F(rect.xMax), F(rect.yMax));
            }
            return "-";
        }

        void Walk(string scene)
        {
            Assert.IsTrue(EngineHost.LoadLevel(scene), "no scene " + scene);
            EngineHost.StepFrames(3);
            manifest.AppendFormat("screen {0} {1} {2} {3}\n", scene, Screen.width, Screen.height, Capture(scene));
            foreach (Renderer r in Object.FindObjectsOfType(typeof(Renderer)))
            {
                if (!Shown(r)) continue;
                foreach (Material m in r.sharedMaterials)
                {
                    Texture t = m != null ? m.mainTexture : null;
                    manifest.AppendFormat("material {0}|{1}|{2}\n", r.name, m != null ? m.name : "-",
                                          t != null ? t.name : "-");
                }
            }
            foreach (SpriteText text in Object.FindObjectsOfType(typeof(SpriteText)))
            {
                if (!Shown(text.renderer) || string.IsNullOrEmpty(text.Text.Trim())) continue;
                Camera camera = CameraOf(text);
                Rect rect;
                if (camera == null || !ScreenRect(camera, text.renderer.bounds, out rect)) continue;
                manifest.AppendFormat("text {0} {1} {2} {3} {4}|{5}|{6}\n", F(rect.xMin), F(rect.yMin), F(rect.xMax),
                                      F(rect.yMax), PanelOf(text, camera), text.name, text.Text.Replace('\n', ' '));
            }
            // Every control that takes a tap: a toolkit control with a collider, drawn on screen.
            var controls = new List<MonoBehaviour>();
            foreach (MonoBehaviour b in Object.FindObjectsOfType(typeof(MonoBehaviour)))
                if (b is IUIObject && b.enabled && b.gameObject.active && b.collider != null &&
                    EngineHost.SwitchOf(b.collider) == 1)
                    controls.Add(b);
            foreach (MonoBehaviour control in controls)
            {
                Camera camera = CameraOf(control);
                Rect rect;
                if (camera == null || !ScreenRect(camera, control.collider.bounds, out rect) || !OnScreen(rect))
                    continue;
                var hidden = new List<Renderer>();
                foreach (Renderer r in control.GetComponentsInChildren<Renderer>())
                    if (r.enabled) { r.enabled = false; hidden.Add(r); }
                EngineHost.StepFrames(2);
                string without = Capture("without");
                foreach (Renderer r in hidden) r.enabled = true;
                EngineHost.StepFrames(2);
                manifest.AppendFormat("control {0} {1} {2} {3} {4}|{5}\n", F(rect.xMin), F(rect.yMin), F(rect.xMax),
                                      F(rect.yMax), without, control.name);
            }
        }

        [Test]
        public void EveryScreenIsDrawnControlByControl()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the screens are in the bundle run");
            folder = Environment.GetEnvironmentVariable("KORVA_SCREEN_WALK_DIR");
            Assert.IsNotNull(folder, "KORVA_SCREEN_WALK_DIR names no folder");
            Directory.CreateDirectory(folder);
            foreach (string scene in Walked) Walk(scene);
            File.WriteAllText(Path.Combine(folder, "walk.txt"), manifest.ToString());
        }
    }
}
