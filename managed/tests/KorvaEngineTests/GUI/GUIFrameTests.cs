// The OnGUI frame on the whole engine: the dispatch's passes, control ids, keyboard focus and
// the Tab search, the bracket's errors, and the pointer controls driven by real touches (the
// shell turns the first finger into GUI mouse events).
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GUITests
{
    [TestFixture]
    public class GUIFrameTests
    {
        GameObject m_Object;
        GUIProbe m_Probe;

        [TestFixtureSetUp]
        public void MakeProbe()
        {
            m_Object = new GameObject("GUI probe");
            m_Probe = m_Object.AddComponent<GUIProbe>();
            m_Probe.skin = new GUISkin();
            EngineHost.StepFrames(1);
        }

        [SetUp]
        public void Reset()
        {
            m_Probe.draw = null;
            m_Probe.seen.Clear();
            m_Probe.useGUILayout = true;
            GUIUtility.capturedControl = 0;
        }

        // A touch at GUI pixels (top left, y down) as the host takes them (bottom left).
        static Vector2 Screen(float x, float y)
        {
            return new Vector2(x, KorvaEngine.Screen.height - y);
        }

        [Test]
        public void EachFrameLaysOutThenRepaints()
        {
            EngineHost.StepFrames(1);
            CollectionAssert.AreEqual(new[] { EventType.Layout, EventType.Repaint }, m_Probe.seen);
            m_Probe.seen.Clear();
            m_Probe.useGUILayout = false;
            EngineHost.StepFrames(1);
            CollectionAssert.AreEqual(new[] { EventType.Repaint }, m_Probe.seen,
                                      "no layout pass without automatic layout");
        }

        [Test]
        public void IdsFollowTheHintSequence()
        {
            // A B, then A C B: A keeps its id; C and B take fresh ones that hold from then on.
            int[] hints = { 1, 2 };
            List<int> ids = new List<int>();
            m_Probe.draw = () =>
            {
                if (Event.current.rawType != EventType.Repaint)
                    return;
                ids.Clear();
                foreach (int hint in hints)
                    ids.Add(GUIUtility.AllocateControlId(hint, FocusKind.Interactive));
            };
            EngineHost.StepFrames(1);
            int a = ids[0], b = ids[1];
            hints = new[] { 1, 3, 2 };
            EngineHost.StepFrames(1);
            Assert.AreEqual(a, ids[0]);
            Assert.AreNotEqual(b, ids[2], "after a fresh id the rest of the pass is fresh too");
            int c = ids[1], b2 = ids[2];
            EngineHost.StepFrames(1);
            CollectionAssert.AreEqual(new[] { a, c, b2 }, ids);

            int usedId = 0;
            m_Probe.draw = () =>
            {
                if (Event.current.rawType != EventType.Repaint)
                    return;
                Event.current.Use();
                usedId = GUIUtility.AllocateControlId(1, FocusKind.Interactive);
            };
            EngineHost.StepFrames(1);
            Assert.AreEqual(-1, usedId, "a used event hands out no id");
        }

        [Test]
        public void AListThatLostItsNativeSideIsMadeAgain()
        {
            IDList seen = null, broken = null;
            m_Probe.draw = () =>
            {
                seen = GUIUtility.currentIDList;
                if (broken == null)
                {
                    broken = seen;
                    seen.m_Ptr = IntPtr.Zero;
                    GUIUtility.ExitGUI();
                }
            };
            EngineHost.ClearLog();
            EngineHost.StepFrames(1);
            StringAssert.Contains("GUI ID List is invalid. Recreating GUI ID List: GUI probe class: GUITests.GUIProbe",
                                  EngineHost.ReadLog());
            Assert.AreNotSame(broken, seen);
            Assert.AreNotEqual(IntPtr.Zero, seen.m_Ptr);
        }

        [Test]
        public void ButtonsActOnTheReleaseInside()
        {
            Rect box = new Rect(100, 100, 200, 50);
            int clicks = 0;
            m_Probe.draw = () =>
            {
                if (GUI.Button(box, "Go"))
                    ++clicks;
            };
            EngineHost.ClearLog();
            EngineHost.Touch(0, TouchPhase.Began, Screen(150, 120));
            EngineHost.StepFrames(1);
            Assert.AreNotEqual(0, GUIUtility.capturedControl, "the press captures the mouse");
            EngineHost.Touch(0, TouchPhase.Ended, Screen(160, 125));
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, clicks);
            Assert.AreEqual(0, GUIUtility.capturedControl);

            // Pressed inside, released outside: no click, both events used.
            List<EventType> afterButton = new List<EventType>();
            m_Probe.draw = () =>
            {
                EventType before = Event.current.rawType;
                if (GUI.Button(box, "Go"))
                    ++clicks;
                if (before == EventType.MouseDown || before == EventType.MouseUp)
                    afterButton.Add(Event.current.rawType);
            };
            EngineHost.Touch(0, TouchPhase.Began, Screen(150, 120));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, Screen(500, 500));
            EngineHost.StepFrames(1);
            Assert.AreEqual(1, clicks);
            CollectionAssert.AreEqual(new[] { EventType.Used, EventType.Used }, afterButton);
            Assert.AreEqual(0, GUIUtility.capturedControl);
        }

        [Test]
        public void TogglesRepeatButtonsAndToolbars()
        {
            bool on = false;
            bool changed = false;
            int repeats = 0;
            int selected = 0;
            GUIStyle tool = new GUIStyle();
            tool.name = "button";
            m_Probe.draw = () =>
            {
                on = GUI.Toggle(new Rect(0, 0, 100, 40), on, "Sound");
                changed |= GUI.changed;
                if (GUI.RepeatButton(new Rect(0, 100, 100, 40), "More"))
                    ++repeats;
                selected = GUI.Toolbar(new Rect(0, 200, 400, 40), selected, new[] { "a", "b", "c", "d" });
            };
            EngineHost.Touch(0, TouchPhase.Began, Screen(10, 10));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, Screen(10, 10));
            EngineHost.StepFrames(1);
            Assert.IsTrue(on);
            Assert.IsTrue(changed);

            EngineHost.Touch(0, TouchPhase.Began, Screen(10, 110));
            EngineHost.StepFrames(3);
            Assert.AreEqual(3, repeats, "true in every repaint while held");
            EngineHost.Touch(0, TouchPhase.Ended, Screen(10, 110));
            EngineHost.StepFrames(1);
            Assert.AreEqual(4, repeats, "and once more on the release inside");

            // Released outside every element: the nearest one is selected.
            EngineHost.Touch(0, TouchPhase.Began, Screen(250, 210));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, Screen(390, 400));
            EngineHost.StepFrames(1);
            Assert.AreEqual(3, selected);
        }

        // The key as the keyboard sends it: with its character, which the dispatch looks at.
        static Event TabKey(string description)
        {
            Event key = Event.FromKeyDescription(description);
            key.character = '\t';
            return key;
        }

        [Test]
        public void TabMovesKeyboardFocusAcrossTextFields()
        {
            List<int> fields = new List<int>();
            m_Probe.draw = () =>
            {
                fields.Clear();
                for (int i = 0; i < 3; ++i)
                {
                    GUI.TextField(new Rect(0, 40 * i, 100, 30), "text");
                    fields.Add(GUIUtility.AllocateControlId(0, FocusKind.Unfocusable));
                }
            };
            EngineHost.StepFrames(1);
            // The field's id is the one before each marker.
            int first = fields[0] - 1, last = fields[2] - 1;
            GUIUtility.Internal_SetKeyboardControl(last);
            EngineHost.QueueGUIEvent(TabKey("tab"));
            EngineHost.StepFrames(1);
            Assert.AreEqual(first, GUIUtility.keyboardControl, "Tab on the last field wraps to the first");
            EngineHost.QueueGUIEvent(TabKey("#tab"));
            EngineHost.StepFrames(1);
            Assert.AreEqual(last, GUIUtility.keyboardControl, "Shift+Tab on the first wraps to the last");
            GUIUtility.Internal_SetKeyboardControl(0);
            EngineHost.QueueGUIEvent(TabKey("#tab"));
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, GUIUtility.keyboardControl, "Shift+Tab with nothing focused focuses nothing");
        }

        [Test]
        public void ExitGUIEndsThePassQuietlyAndOtherErrorsAreLogged()
        {
            m_Probe.draw = () => GUIUtility.ExitGUI();
            EngineHost.ClearLog();
            EngineHost.StepFrames(1);
            StringAssert.DoesNotContain("GUIExitSignal", EngineHost.ReadLog());
            Assert.IsFalse(GUIUtility.inOnGUI);

            m_Probe.draw = () => { throw new InvalidOperationException("broken panel"); };
            EngineHost.StepFrames(1);
            StringAssert.Contains("broken panel", EngineHost.ReadLog());
            // The failed pass is closed: GUI calls from outside OnGUI are refused, and no
            // script's id list is left in use.
            Assert.IsFalse(GUIUtility.inOnGUI);
            Assert.IsNull(GUIUtility.currentIDList);
            Assert.Throws<ArgumentException>(() => GUI.Box(new Rect(0, 0, 1, 1), "x"));

            m_Probe.draw = () => GUI.BeginGroup(new Rect(0, 0, 50, 50));
            EngineHost.ClearLog();
            EngineHost.StepFrames(1);
            StringAssert.Contains("pushing more", EngineHost.ReadLog());
            Assert.IsNull(Event.current);
        }

        [Test]
        public void AutomaticLayoutPlacesARow()
        {
            List<Rect> placed = new List<Rect>();
            GUIStyle fixedStyle = new GUIStyle();
            fixedStyle.stretchWidth = false;
            m_Probe.draw = () =>
            {
                placed.Clear();
                LayoutGUI.BeginHorizontal(new LayoutOption(LayoutOptionKind.Spacing, 4));
                for (int i = 0; i < 3; ++i)
                    placed.Add(LayoutUtility.GetRect(50, 20, fixedStyle, null));
                LayoutGUI.EndHorizontal();
            };
            EngineHost.StepFrames(1);
            CollectionAssert.AreEqual(
                new[] { new Rect(0, 0, 50, 20), new Rect(54, 0, 50, 20), new Rect(108, 0, 50, 20) }, placed);
        }
    }
}
