// Event on the whole engine: the filtered type (enabled flag, the mouse inside or outside the
// clip stack's innermost rectangle), the type one control sees while another owns the mouse,
// key events from descriptions (every row of the key-name table), identity and text, and the
// field layout the engine copies the native input event into.
using System;
using System.Runtime.InteropServices;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GUITests
{
    [TestFixture]
    public class EventTests
    {
        [TearDown]
        public void Reset()
        {
            GUI.enabled = true;
            GUIUtility.capturedControl = 0;
            GUIUtility.keyboardControl = 0;
            if (Event.current != null)
                GUIClip.EndThroughException();
            Event.current = null;
        }

        // The current event at (5, 5), inside or outside a group at (10, 10, 20, 20).
        static Event Current(EventType type, bool insideClip)
        {
            Event e = new Event();
            e.type = type;
            e.mousePosition = insideClip ? new Vector2(15, 15) : new Vector2(5, 5);
            Event.current = e;
            GUIClip.Begin();
            GUIClip.Push(new Rect(10, 10, 20, 20));
            Assert.AreEqual(insideClip, GUIClip.enabled);
            return e;
        }

        static readonly EventType[] AllTypes = {
            EventType.MouseDown, EventType.MouseUp, EventType.MouseMove, EventType.MouseDrag,
            EventType.KeyDown, EventType.KeyUp, EventType.ScrollWheel, EventType.Repaint,
            EventType.Layout, EventType.DragUpdated, EventType.DragPerform, EventType.Ignore,
            EventType.Used
        };

        [Test]
        public void FilteredTypeFollowsTheEnabledFlagAndTheClip()
        {
            foreach (EventType stored in AllTypes)
            {
                Event inside = Current(stored, true);
                Assert.AreEqual(stored, inside.type, "inside, enabled");
                GUI.enabled = false;
                bool pass = stored == EventType.Repaint || stored == EventType.Layout || stored == EventType.Used;
                Assert.AreEqual(pass ? stored : EventType.Ignore, inside.type, "disabled " + stored);
                GUI.enabled = true;
                Reset();

                Event outside = Current(stored, false);
                bool cut = stored == EventType.MouseDown || stored == EventType.MouseUp ||
                           stored == EventType.DragUpdated || stored == EventType.DragPerform;
                Assert.AreEqual(cut ? EventType.Ignore : stored, outside.type, "outside " + stored);
                Assert.AreEqual(stored, outside.rawType);
                Reset();
            }
            // An event that is not the current one keeps its stored type.
            Event other = new Event();
            other.type = EventType.MouseDown;
            GUI.enabled = false;
            Assert.AreEqual(EventType.MouseDown, other.type);
        }

        [Test]
        public void ControlsSeeMouseAndKeysThroughOwnership()
        {
            Event drag = Current(EventType.MouseDrag, false);
            Assert.AreEqual(EventType.MouseDrag, drag.TypeSeenByControl(6), "nobody owns the mouse");
            GUIUtility.capturedControl = 5;
            Assert.AreEqual(EventType.MouseDrag, drag.TypeSeenByControl(5));
            Assert.AreEqual(EventType.Ignore, drag.TypeSeenByControl(6));
            GUI.enabled = false;
            Assert.AreEqual(EventType.Ignore, drag.TypeSeenByControl(5), "a disabled GUI");
            GUI.enabled = true;
            Reset();

            Event key = Current(EventType.KeyDown, false);
            GUIUtility.capturedControl = 5;
            GUIUtility.keyboardControl = 7;
            Assert.AreEqual(EventType.KeyDown, key.TypeSeenByControl(5));
            Assert.AreEqual(EventType.KeyDown, key.TypeSeenByControl(7), "the keyboard's owner");
            Assert.AreEqual(EventType.Ignore, key.TypeSeenByControl(6));
            Reset();

            Event repaint = Current(EventType.Repaint, false);
            GUIUtility.capturedControl = 5;
            GUI.enabled = false;
            Assert.AreEqual(EventType.Repaint, repaint.TypeSeenByControl(6), "passes are not filtered");
            Reset();

            Event down = Current(EventType.MouseDown, true);
            GUIUtility.capturedControl = 5;
            Assert.AreEqual(EventType.MouseDown, down.TypeSeenByControl(6), "inside the clip");
        }

        [Test]
        public void KeyAndMouseKindsAndModifierBits()
        {
            Assert.AreEqual(new[] { 1, 2, 4, 8, 64 },
                            new[] { (int)ModifierKeys.Shift, (int)ModifierKeys.Control, (int)ModifierKeys.Alt,
                                    (int)ModifierKeys.Command, (int)ModifierKeys.FunctionKey });
            foreach (EventType stored in AllTypes)
            {
                Event e = new Event();
                e.type = stored;
                Assert.AreEqual(stored == EventType.KeyDown || stored == EventType.KeyUp, e.isKey, stored.ToString());
                Assert.AreEqual(stored <= EventType.MouseDrag, e.isMouse, stored.ToString());
            }
            Event shifted = Event.FromKeyDescription("#a");
            Assert.IsTrue(shifted.shift);
            Assert.IsFalse(Event.FromKeyDescription("a").shift);
        }

        static void ExpectKey(string description, int modifiers, int keyCode, int character)
        {
            Event e = Event.FromKeyDescription(description);
            Assert.AreEqual(EventType.KeyDown, e.rawType, description);
            Assert.AreEqual(modifiers, (int)e.modifiers, description + " modifiers");
            Assert.AreEqual(keyCode, (int)e.keyCode, description + " key code");
            Assert.AreEqual(character, (int)e.character, description + " character");
        }

        [Test]
        public void KeyDescriptions()
        {
            ExpectKey("^a", 2, 97, 0);
            ExpectKey("a", 0, 97, 97);
            ExpectKey("A", 0, 97, 97);
            ExpectKey("#%up", 73, 273, 0);
            ExpectKey("&tab", 4, 9, 0);
            ExpectKey("enter", 0, 271, 10);
            ExpectKey("#return", 1, 13, 10);
            ExpectKey("space", 0, 32, 32);
            ExpectKey("escape", 0, 27, 0);
            ExpectKey("", 0, 0, 0);
            ExpectKey(null, 0, 0, 0);
            ExpectKey("^#&%x", 15, 120, 0);
            ExpectKey("LeftArrow", 0, 276, 0);  // a KeyCode member's name, any case
            ExpectKey("keypad5", 0, 261, 0);

            EngineHost.ClearLog();
            ExpectKey("$x", 0, 0, 0);
            StringAssert.Contains("'$x'", EngineHost.ReadLog());
            EngineHost.ClearLog();
            ExpectKey("12", 0, 0, 0);
            StringAssert.Contains("'12'", EngineHost.ReadLog(), "numbers are no key names");
        }

        // Every row of the key-name table: name, character, key code, FunctionKey (1 set, 0
        // unchanged, -1 cleared).
        static readonly object[][] KeyRows = {
            new object[] { "[0]", 48, 256, 0 }, new object[] { "[1]", 49, 257, 0 },
            new object[] { "[2]", 50, 258, 0 }, new object[] { "[3]", 51, 259, 0 },
            new object[] { "[4]", 52, 260, 0 }, new object[] { "[5]", 53, 261, 0 },
            new object[] { "[6]", 54, 262, 0 }, new object[] { "[7]", 55, 263, 0 },
            new object[] { "[8]", 56, 264, 0 }, new object[] { "[9]", 57, 265, 0 },
            new object[] { "[.]", 46, 266, 0 }, new object[] { "[/]", 47, 267, 0 },
            new object[] { "[-]", 45, 269, 0 }, new object[] { "[+]", 43, 270, 0 },
            new object[] { "[=]", 61, 272, 0 }, new object[] { "equals", 61, 272, 0 },
            new object[] { "enter", 10, 271, 0 },
            new object[] { "up", 0, 273, 1 }, new object[] { "down", 0, 274, 1 },
            new object[] { "left", 0, 276, 1 }, new object[] { "right", 0, 275, 1 },
            new object[] { "insert", 0, 277, 1 }, new object[] { "home", 0, 278, 1 },
            new object[] { "end", 0, 279, 1 }, new object[] { "page down", 0, 281, 1 },
            new object[] { "page up", 0, 280, 1 }, new object[] { "pgup", 0, 280, 1 },
            new object[] { "pgdown", 0, 281, 1 },
            new object[] { "backspace", 0, 8, 1 }, new object[] { "delete", 0, 127, 1 },
            new object[] { "tab", 0, 9, 0 },
            new object[] { "f1", 0, 282, 1 }, new object[] { "f2", 0, 283, 1 },
            new object[] { "f3", 0, 284, 1 }, new object[] { "f4", 0, 285, 1 },
            new object[] { "f5", 0, 286, 1 }, new object[] { "f6", 0, 287, 1 },
            new object[] { "f7", 0, 288, 1 }, new object[] { "f8", 0, 289, 1 },
            new object[] { "f9", 0, 290, 1 }, new object[] { "f10", 0, 291, 1 },
            new object[] { "f11", 0, 292, 1 }, new object[] { "f12", 0, 293, 1 },
            new object[] { "f13", 0, 294, 1 }, new object[] { "f14", 0, 295, 1 },
            new object[] { "f15", 0, 296, 1 },
            new object[] { "escape", 0, 27, 0 }, new object[] { "return", 10, 13, -1 },
            new object[] { "space", 32, 32, -1 }
        };

        [Test]
        public void EveryKeyNameRow()
        {
            Assert.AreEqual(49, KeyRows.Length);
            Assert.AreEqual(49, Event.KeyNameTable().Count);
            foreach (object[] row in KeyRows)
            {
                string name = (string)row[0];
                int function = (int)row[3];
                ExpectKey(name.ToUpperInvariant(), function == 1 ? 64 : 0, (int)row[2], (int)row[1]);
                // With Shift: the modifier stays; FunctionKey as the row says.
                ExpectKey("#" + name, function == 1 ? 65 : 1, (int)row[2], (int)row[1]);
            }
        }

        [Test]
        public void IdentityAndText()
        {
            Event a = Event.FromKeyDescription("^a"), b = Event.FromKeyDescription("^a");
            Assert.IsTrue(a.Equals(b));
            Assert.AreEqual(a.GetHashCode(), b.GetHashCode());
            Assert.AreEqual(97 * 37 | 2, a.GetHashCode());
            Assert.IsFalse(a.Equals(Event.FromKeyDescription("a")), "modifiers differ");
            Assert.IsFalse(a.Equals(Event.FromKeyDescription("^b")));
            Assert.IsFalse(a.Equals(null));
            Assert.IsFalse(a.Equals("^a"));

            Event down = new Event(), same = new Event();
            down.type = same.type = EventType.MouseDown;
            down.mousePosition = new Vector2(3, 4);
            same.mousePosition = new Vector2(3, 4.000001f);
            Assert.IsTrue(down.Equals(same), "positions equal under the vector's equality");
            Assert.AreEqual(down.mousePosition.GetHashCode() * 37, down.GetHashCode());
            same.type = EventType.MouseUp;
            Assert.IsFalse(down.Equals(same));

            foreach (EventType pass in new[] { EventType.Layout, EventType.Repaint })
            {
                Event one = new Event(), two = new Event();
                one.type = two.type = pass;
                Assert.IsFalse(one.Equals(two), pass.ToString());
                Assert.IsTrue(one.Equals(one));
                Assert.AreEqual(37, one.GetHashCode());
            }

            StringAssert.Contains("KeyDown", a.ToString());
            StringAssert.Contains("Control", a.ToString());
            StringAssert.Contains("KeyCode:A", a.ToString());
            StringAssert.Contains("97", Event.FromKeyDescription("a").ToString());
            StringAssert.Contains("UpArrow", Event.FromKeyDescription("#up").ToString());
            StringAssert.Contains("Shift, FunctionKey", Event.FromKeyDescription("#up").ToString());
            StringAssert.Contains("MouseDown", down.ToString());
            StringAssert.Contains("(3.0, 4.0)", down.ToString());
            Event layout = new Event();
            layout.type = EventType.Layout;
            Assert.AreEqual("Event:Layout", layout.ToString());
        }

        // The engine copies its native input event into these fields and back; the offsets are
        // those of the native record on this machine (the native test pins the same numbers).
        [Test]
        public void FieldsLieWhereTheNativeRecordHasThem()
        {
            string[] names = { "m_Type", "m_MousePosition", "m_Delta", "m_Button", "m_Modifiers", "m_Pressure",
                               "m_ClickCount", "m_Character", "m_KeyCode", "m_CommandName" };
            int[] offsets = { 0, 4, 12, 20, 24, 28, 32, 36, 38, 40 };
            for (int i = 0; i < names.Length; ++i)
                Assert.AreEqual(offsets[i], (int)Marshal.OffsetOf(typeof(Event), names[i]), names[i]);
            Assert.AreEqual(48, Marshal.SizeOf(typeof(Event)));
        }

        [Test]
        public void TheEngineCopiesEventsThroughTheClipStack()
        {
            // The clip stack's calls copy the event out, rewrite its mouse and copy it back.
            Event e = new Event();
            e.type = EventType.MouseMove;
            e.mousePosition = new Vector2(12, 25);
            e.delta = new Vector2(2, 5);
            e.modifiers = ModifierKeys.Alt;
            e.keyCode = KeyCode.F3;
            e.character = 'q';
            Event.current = e;
            GUIClip.Begin();
            GUIClip.Push(new Rect(10, 20, 100, 50));
            GUIClip.Push(new Rect(-5, 0, 30, 30));
            Assert.AreEqual(new Vector2(7, 5), e.mousePosition);
            Assert.AreEqual(new Vector2(2, 5), e.delta);
            Assert.AreEqual(ModifierKeys.Alt, e.modifiers);
            Assert.AreEqual(KeyCode.F3, e.keyCode);
            Assert.AreEqual('q', e.character);
            Assert.AreEqual(EventType.MouseMove, e.rawType);
            GUIClip.Pop();
            Assert.AreEqual(new Vector2(2, 5), e.mousePosition);
        }
    }
}
