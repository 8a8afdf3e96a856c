// A style drawn with a control id on the whole engine, read from captured frames: the state it
// shows follows a touch over it, the control that owns the mouse and the keyboard control, and a
// touch over it marks the mouse used; the cursor it draws flashes at the skin's speed from the
// last press or release.
using System;
using System.IO;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GUITests
{
    [TestFixture]
    public class GUIStyleDrawTests
    {
        static readonly Rect kBox = new Rect(100, 100, 100, 50);
        static readonly Vector2 kBoxCentre = new Vector2(150, 125);
        static readonly Rect kField = new Rect(100, 300, 200, 30);
        GameObject m_Object;
        GUIProbe m_Probe;
        GUIStyle m_Style;
        int m_Id;
        bool m_MouseUsed;
        // Set in the probe's pass before drawing: the mouse owner (0 none, 1 the style's id, 2
        // another id) and whether the style's id has the keyboard.
        int m_Owner;
        bool m_Focus;

        static Texture2D Solid(Color color)
        {
            Texture2D texture = new Texture2D(4, 4);
            Color[] texels = new Color[16];
            for (int i = 0; i < texels.Length; ++i)
                texels[i] = color;
            texture.SetPixels(texels);
            texture.filterMode = FilterMode.Point;
            texture.Apply();
            return texture;
        }

        [TestFixtureSetUp]
        public void MakeProbe()
        {
            m_Style = new GUIStyle();
            m_Style.normal.background = Solid(Color.red);
            m_Style.hover.background = Solid(Color.green);
            m_Style.active.background = Solid(Color.blue);
            m_Style.focused.background = Solid(new Color(1, 1, 0, 1));
            m_Object = new GameObject("GUI style draw probe");
            m_Probe = m_Object.AddComponent<GUIProbe>();
            m_Probe.skin = new GUISkin();
            m_Probe.draw = () =>
            {
                m_Id = GUIUtility.AllocateControlId(7, FocusKind.Unfocusable);
                if (Event.current.type != EventType.Repaint)
                    return;
                GUIUtility.capturedControl = m_Owner == 0 ? 0 : m_Owner == 1 ? m_Id : m_Id + 1000;
                GUIUtility.keyboardControl = m_Focus ? m_Id : 0;
                GUIUtility.mouseUsed = false;
                m_Style.Draw(kBox, GUIContentItem.empty, m_Id);
                GUIUtility.capturedControl = 0;
                m_MouseUsed = GUIUtility.mouseUsed;
            };
            EngineHost.StepFrames(2);
        }

        [TestFixtureTearDown]
        public void DropProbe()
        {
            KorvaEngine.Object.DestroyImmediate(m_Object);
        }

        static Color32 CapturedPixel(float x, float y)
        {
            string path = Path.Combine(Path.GetTempPath(), "korva-gui-style-" + Guid.NewGuid().ToString("N") + ".png");
            Assert.IsTrue(EngineHost.CaptureFrame(path));
            try
            {
                return EngineHost.PixelOfPng(path, (int)x, (int)(Screen.height - 1 - y));
            }
            finally
            {
                File.Delete(path);
            }
        }

        static string Name(Color32 c)
        {
            return c.r > 200 && c.g > 200 && c.b<50 ? "focused" : c.r> 200 ? "normal"
                   : c.g > 200                                             ? "hover"
                   : c.b > 200                                             ? "active"
                                                                           : "none " + c;
        }

        static Vector2 Touchpoint()
        {
            return new Vector2(kBoxCentre.x, Screen.height - kBoxCentre.y);
        }

        // Two frames in the current settings (a held finger stays down) before a capture: one
        // frame's capture still showed the look before the change.
        static void Settle(bool fingerDown)
        {
            for (int i = 0; i < 2; ++i)
            {
                if (fingerDown)
                    EngineHost.Touch(0, TouchPhase.Stationary, Touchpoint());
                EngineHost.StepFrames(1);
            }
        }

        [Test]
        public void TheStateFollowsTheTouchTheMouseOwnerAndTheKeyboardControl()
        {
            m_Owner = 0;
            m_Focus = false;
            Settle(false);
            Assert.AreEqual("normal", Name(CapturedPixel(kBoxCentre.x, kBoxCentre.y)), "no touch");
            Assert.IsFalse(m_MouseUsed);

            EngineHost.Touch(0, TouchPhase.Began, Touchpoint());
            EngineHost.StepFrames(1);
            Settle(true);
            Assert.AreEqual("hover", Name(CapturedPixel(kBoxCentre.x, kBoxCentre.y)),
                            "a touch over it, the mouse free");
            Assert.IsTrue(m_MouseUsed, "a touch over the style uses the mouse");

            m_Owner = 1;
            Settle(true);
            Assert.AreEqual("active", Name(CapturedPixel(kBoxCentre.x, kBoxCentre.y)), "the control owns the mouse");

            m_Owner = 2;
            Settle(true);
            Assert.AreEqual("normal", Name(CapturedPixel(kBoxCentre.x, kBoxCentre.y)),
                            "another control owns the mouse");
            Assert.IsTrue(m_MouseUsed, "still over the style");

            m_Owner = 0;
            EngineHost.Touch(0, TouchPhase.Ended, Touchpoint());
            EngineHost.StepFrames(1);
            m_Focus = true;
            Settle(false);
            Assert.AreEqual("focused", Name(CapturedPixel(kBoxCentre.x, kBoxCentre.y)), "the keyboard control");
            Assert.IsFalse(m_MouseUsed, "no touch, no use");
            m_Focus = false;
        }

        [Test]
        public void TheCursorFlashesFromTheLastPressAtTheSkinsSpeed()
        {
            // An opaque field: nothing clears the screen of these levels between frames.
            GUIStyle field = new GUIStyle();
            field.normal.background = Solid(Color.black);
            Vector2 cursor = Vector2.zero;
            Action drawBox = m_Probe.draw;
            m_Probe.draw = () =>
            {
                drawBox();
                if (Event.current.type != EventType.Repaint)
                    return;
                GUIContentItem text = GUIContentItem.Reuse("abc");
                cursor = field.GetCursorPixelPosition(kField, text, 1);
                field.Draw(kField, text, false, false, false, false);
                field.DrawCursor(kField, text, m_Id, 1);
            };
            try
            {
                // The press and release (off the box) restart the flash; 2 s a period, shown in
                // the first half. Frames are 1/30 s.
                Vector2 away = new Vector2(600, 50);
                EngineHost.Touch(0, TouchPhase.Began, away);
                EngineHost.StepFrames(1);
                EngineHost.Touch(0, TouchPhase.Ended, away);
                EngineHost.StepFrames(1);
                int[] after = { 5, 40, 65 };
                bool[] shown = { true, false, true };
                int stepped = 0;
                for (int i = 0; i < after.Length; ++i)
                {
                    EngineHost.StepFrames(after[i] - stepped);
                    stepped = after[i];
                    Color32 at = CapturedPixel(cursor.x, cursor.y + 3);
                    Assert.AreEqual(shown[i], at.r > 200 && at.g > 200 && at.b > 200,
                                    after[i] + " frames after the release: " + at);
                }
            }
            finally
            {
                m_Probe.draw = drawBox;
            }
        }
    }
}
