// Controls and keyboard focus on the whole engine: text fields over the on-screen keyboard (its
// platform side driven here), the password field's mask, tooltips, focus listeners and named
// controls, the Tab search's loose ends, and the geometry of textures, grids and toolbars.
using System;
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GUITests
{
    [TestFixture]
    public class GUIControlTests
    {
        GUIProbe m_Probe;

        [TestFixtureSetUp]
        public void MakeProbe()
        {
            m_Probe = new GameObject("control probe").AddComponent<GUIProbe>();
            m_Probe.skin = new GUISkin();
            EngineHost.StepFrames(1);
        }

        [TearDown]
        public void StopDrawing()
        {
            m_Probe.draw = null;
            EngineHost.StepFrames(1);
        }

        static Vector2 Screen(float x, float y)
        {
            return new Vector2(x, KorvaEngine.Screen.height - y);
        }

        static void Tap(float x, float y)
        {
            EngineHost.Touch(0, TouchPhase.Began, Screen(x, y));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, Screen(x, y));
            EngineHost.StepFrames(1);
        }

        sealed class Listener : IKeyboardFocusListener
        {
            public readonly List<string> calls = new List<string>();
            public void OnKeyboardFocusGained() { calls.Add("gained"); }
            public void OnKeyboardFocusLost() { calls.Add("lost"); }
        }

        [Test]
        public void FocusListenersNamedControlsAndTheTabSearch()
        {
            Listener listener = (Listener)GUIUtility.StateForControl(typeof(Listener), 4242);
            Assert.AreSame(listener, GUIUtility.StateForControl(typeof(Listener), 4242));
            Assert.IsNull(GUIUtility.FindStateForControl(typeof(TextEditState), 4242));
            GUIUtility.keyboardControl = 4242;
            GUIUtility.keyboardControl = 4242;
            CollectionAssert.AreEqual(new[] { "gained", "lost", "gained" }, listener.calls,
                                      "setting the same value still tells both");
            GUIUtility.Internal_SetKeyboardControl(0);
            Assert.AreEqual("", GUI.FocusedControlName());

            int named = 0;
            bool focus = false;
            m_Probe.draw = () =>
            {
                GUI.NameNextControl("name field");
                GUI.TextField(new Rect(0, 0, 100, 30), "x");
                named = GUIUtility.AllocateControlId(FocusKind.Unfocusable) - 1;
                if (focus && Event.current.type == EventType.Repaint)
                {
                    GUI.FocusNamed("name field");
                    focus = false;
                }
            };
            EngineHost.StepFrames(1);
            focus = true;
            EngineHost.StepFrames(1);
            Assert.AreEqual(named, GUIUtility.keyboardControl);
            Assert.AreEqual("name field", GUI.FocusedControlName());
            Assert.AreEqual(-1, GUI.focusedWindow, "a name given outside windows clears the window focus");

            // Past the last field with hand-on: the dispatch is asked to move on, focus stays.
            int direction = 0, focusedAfter = 0;
            m_Probe.draw = () =>
            {
                GUI.TextField(new Rect(0, 0, 100, 30), "a");
                GUI.TextField(new Rect(0, 40, 100, 30), "b");
                if (Event.current.rawType == EventType.KeyDown)
                {
                    int last = (int)GUIUtility.currentIDList.focusList[1];
                    GUIUtility.Internal_SetKeyboardControl(last);
                    GUIUtility.MoveFocusFrom(last, true, true);
                    direction = GUIUtility.GetKeyboardDirection();
                    focusedAfter = GUIUtility.keyboardControl - last;
                    GUIUtility.SetKeyboardDirection(0);
                }
            };
            EngineHost.QueueGUIEvent(Event.FromKeyDescription("a"));
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, direction);
            Assert.AreEqual(0, focusedAfter);

            GUIUtility.tabSearchState = TabSearchState.Idle;
            EngineHost.ClearLog();
            GUIUtility.EndTabControlSearch(1);
            StringAssert.Contains("EndTabControlSearch(1)", EngineHost.ReadLog());

            Assert.IsTrue(GUIUtility.EndGUIFromException(new TargetInvocationException(new GUIExitSignal())),
                          "the exit signal wrapped once");
            Assert.IsFalse(GUIUtility.EndGUIFromException(new InvalidOperationException()));
        }

        [Test]
        public void AnUnusedPressDropsKeyboardFocus()
        {
            m_Probe.draw = () => GUI.Label(new Rect(0, 0, 50, 20), "only a label");
            GUIUtility.Internal_SetKeyboardControl(777);
            Tap(300, 600);
            Assert.AreEqual(0, GUIUtility.keyboardControl);
        }

        [Test]
        public void TextFieldsEditThroughTheOnScreenKeyboard()
        {
            string name = "abcdef", other = "second", cut = null;
            m_Probe.draw = () =>
            {
                cut = GUI.TextField(new Rect(0, 400, 200, 30), "abcdef", 3);
                name = GUI.TextField(new Rect(0, 0, 200, 30), name);
                other = GUI.TextField(new Rect(0, 100, 200, 30), other);
            };
            EngineHost.StepFrames(1);
            Assert.AreEqual("abc", cut, "cut to the maximum length");

            Tap(20, 10);
            StringAssert.StartsWith("type=0 autocorrection=1 multiline=0 secure=0 alert=0 placeholder= text=abcdef",
                                    EngineHost.KeyboardControlState());
            EngineHost.TypeKeyboardText("hello");
            EngineHost.StepFrames(1);
            Assert.AreEqual("hello", name, "typed text arrives with the next repaint");

            // Typed, then another field pressed before any repaint: the first field keeps the text.
            EngineHost.Touch(0, TouchPhase.Began, Screen(20, 110));
            EngineHost.TypeKeyboardText("hello world");
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, Screen(20, 110));
            EngineHost.StepFrames(1);
            Assert.AreEqual("hello world", name);
            StringAssert.Contains("text=second", EngineHost.KeyboardControlState(),
                                  "the second field's keyboard is the open one");
        }

        [Test]
        public void PasswordFieldsShowTheMaskAndChangeOnlyWhenDone()
        {
            string password = "pw", drawn = null;
            m_Probe.draw = () =>
            {
                password = GUI.PasswordField(new Rect(0, 200, 200, 30), password, '*');
                if (Event.current.type == EventType.Repaint)
                    drawn = LastFieldText();
            };
            Tap(20, 210);
            StringAssert.Contains("secure=1", EngineHost.KeyboardControlState());
            StringAssert.Contains("text=pw", EngineHost.KeyboardControlState(),
                                  "the keyboard edits the password itself");
            EngineHost.TypeKeyboardText("secret");
            EngineHost.StepFrames(2);
            Assert.AreEqual("pw", password, "unchanged until the keyboard is done");
            Assert.AreEqual("**", drawn, "the field works on the mask: one character per password character");
            EngineHost.PressKeyboardDone();
            EngineHost.StepFrames(1);
            Assert.AreEqual("secret", password);
        }

        // What the last text field drew: its state's content (the field's own drawing text).
        static string LastFieldText()
        {
            foreach (object entry in IDList.stateObjects.Values)
            {
                TextEditState state = entry as TextEditState;
                if (state != null && state.position.y == 200)
                    return state.content.text;
            }
            return null;
        }

        [Test]
        public void OnlyLabelsRecordTooltips()
        {
            string afterButton = null, afterLabel = null;
            m_Probe.draw = () =>
            {
                GUI.Button(new Rect(0, 500, 100, 40), new GUIContentItem("b", "button tip"));
                afterButton = GUI.tooltip;
                GUI.Label(new Rect(0, 500, 100, 40), new GUIContentItem("l", "label tip"));
                afterLabel = GUI.tooltip;
            };
            EngineHost.Touch(0, TouchPhase.Began, Screen(10, 510));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, Screen(10, 510));
            EngineHost.StepFrames(1);
            Assert.AreEqual("", afterButton);
            Assert.AreEqual("label tip", afterLabel);
        }

        [Test]
        public void TexturesGridsAndToolbarsHaveTheirGeometry()
        {
            Texture2D wide = new Texture2D(200, 100);
            Rect screen, source;
            GUI.TextureRects(new Rect(0, 0, 100, 100), wide, TextureFitMode.Crop, 0, out screen, out source);
            Assert.AreEqual(new Rect(0.25f, 0, 0.5f, 1), source);
            GUI.TextureRects(new Rect(0, 0, 100, 100), wide, TextureFitMode.Fit, 0, out screen, out source);
            Assert.AreEqual(new Rect(0, 25, 100, 50), screen);

            // Five contents in three columns: two rows, the vertical spacing counted once.
            GUIStyle style = new GUIStyle();
            style.margin.top = 4;
            style.margin.bottom = 6;
            float height = (100 - 6) / 2f;
            Rect[] grid = GUI.ElementRects(new Rect(0, 0, 300, 100), 5, 3, 100, height, style, style, style, style);
            Assert.AreEqual(0, grid[2].y);
            Assert.AreEqual(height + 6, grid[3].y);
            Assert.AreEqual(0, grid[3].x);

            GUIStyle first = new GUIStyle(), mid = new GUIStyle(), last = new GUIStyle();
            first.margin.right = 2;
            mid.margin.left = 3;
            mid.margin.right = 4;
            last.margin.left = 1;
            float spacing = GUI.TotalHorizontalSpacing(4, mid, first, mid, last);
            Assert.AreEqual(11, spacing);
            Rect[] bar =
                GUI.ElementRects(new Rect(0, 0, 411, 30), 4, 4, (411 - spacing) / 4, 30, mid, first, mid, last);
            Assert.AreEqual(new[] { 0f, 103f, 206f, 308f }, new[] { bar[0].x, bar[1].x, bar[2].x, bar[3].x });
            Assert.AreEqual(100, bar[3].width);

            Rect[] two = { new Rect(0, 0, 10, 10), new Rect(50, 0, 10, 10) };
            Assert.AreEqual(1, GUI.MouseSelection(two, new Vector2(40, 30), true), "nearest on");
            Assert.AreEqual(-1, GUI.MouseSelection(two, new Vector2(40, 30), false));
        }

        [Test]
        public void PivotTransformsCompose()
        {
            Vector3 scaled = Vector3.zero, rotated = Vector3.zero;
            m_Probe.draw = () =>
            {
                if (Event.current.type != EventType.Repaint)
                    return;
                GUIUtility.ScaleGUIAbout(new Vector2(2, 2), new Vector2(100, 100));
                scaled = GUI.matrix.MultiplyPoint(new Vector3(150, 100, 0));
                GUI.matrix = Matrix4x4.identity;
                GUIUtility.RotateGUIAbout(90, new Vector2(100, 100));
                rotated = GUI.matrix.MultiplyPoint(new Vector3(110, 100, 0));
                GUI.matrix = Matrix4x4.identity;
            };
            EngineHost.StepFrames(1);
            Assert.AreEqual(200, scaled.x, 1e-4);
            Assert.AreEqual(100, scaled.y, 1e-4);
            Assert.AreEqual(100, rotated.x, 1e-3);
            Assert.AreEqual(110, rotated.y, 1e-3);
        }
    }
}
