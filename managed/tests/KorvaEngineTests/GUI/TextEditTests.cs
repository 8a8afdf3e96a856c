// Text editing on the whole engine: one table over the numbered operations, word classes against
// Python's unicodedata, the key map on events built from key descriptions and queued through the
// GUI manager, mouse placement and word or line selection, undo, focus, and the drawing of a
// field with its scroll, composition and drop cursor.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GUITests
{
    [TestFixture]
    public class TextEditTests
    {
        GUIPass m_Pass;

        [TestFixtureSetUp]
        public void Start()
        {
            m_Pass = new GUIPass("text edit probe");
        }

        [TestFixtureTearDown]
        public void Stop()
        {
            m_Pass.Dispose();
            GUIUtility.systemCopyBuffer = "";
            EngineHost.SetCompositionString("");
        }

        static TextEditState State(string text, int cursor, int select)
        {
            TextEditState state = new TextEditState();
            state.content.text = text;
            state.cursorIndex = cursor;
            state.selectIndex = select;
            state.style = new GUIStyle();
            state.position = new Rect(0, 0, 400, 100);
            return state;
        }

        struct Case
        {
            public string text;
            public int cursor, select, operation;
            public bool result;
            public string after;
            public int cursorAfter, selectAfter;

            public Case(string text, int cursor, int select, int operation, int cursorAfter, int selectAfter,
                        bool result = false, string after = null)
            {
                this.text = text;
                this.cursor = cursor;
                this.select = select;
                this.operation = operation;
                this.cursorAfter = cursorAfter;
                this.selectAfter = selectAfter;
                this.result = result;
                this.after = after ?? text;
            }
        }

        [Test]
        public void TheNumberedOperations()
        {
            const string lines = "ab\ncd\nef";
            Case[] cases = {
                new Case("abcdef", 3, 3, 0, 2, 2),
                new Case("abcdef", 5, 2, 0, 2, 2),
                new Case("ab", 0, 0, 0, 0, 0),
                new Case("abcdef", 3, 3, 1, 4, 4),
                new Case("abcdef", 2, 5, 1, 5, 5),
                new Case("ab", 2, 2, 1, 2, 2),
                new Case(lines, 4, 4, 4, 3, 3),
                new Case(lines, 4, 4, 5, 5, 5),
                new Case(lines, 1, 1, 5, 2, 2),
                new Case(lines, 4, 4, 6, 0, 0),
                new Case(lines, 4, 4, 7, 8, 8),
                new Case("ab cd", 0, 0, 13, 2, 2),
                new Case("abc'd efgh", 0, 0, 13, 5, 5),
                new Case("ab  cd", 6, 6, 12, 4, 4),
                new Case(lines, 1, 1, 14, 2, 2),
                new Case(lines, 2, 2, 14, 5, 5),
                new Case(lines, 7, 7, 15, 6, 6),
                new Case(lines, 4, 4, 15, 3, 3),
                new Case(lines, 1, 1, 15, 0, 0),
                new Case("ab cd", 0, 0, 16, 3, 3),
                new Case("a\tb", 1, 1, 16, 2, 2),
                new Case("ab  cd", 6, 6, 17, 4, 4),
                new Case("abcdef", 3, 3, 18, 2, 3),
                new Case("abcdef", 3, 3, 19, 4, 3),
                new Case("abcdef", 0, 2, 18, 0, 2),
                new Case("abcdef", 3, 1, 22, 0, 1),
                new Case("abcdef", 3, 1, 23, 6, 1),
                new Case("ab cd", 4, 3, 30, 3, 3),
                new Case("ab cd", 5, 4, 30, 4, 4),
                new Case("ab cd", 0, 1, 31, 1, 1),
                new Case("ab cd", 0, 0, 31, 2, 0),
                new Case("ab cd", 5, 5, 32, 3, 5),
                new Case("ab cd", 0, 0, 33, 3, 0),
                new Case(lines, 7, 7, 34, 6, 7),
                new Case(lines, 1, 4, 34, 0, 0),
                new Case(lines, 4, 1, 34, 3, 1),
                new Case(lines, 0, 0, 35, 2, 0),
                new Case(lines, 0, 1, 35, 1, 1),
                new Case(lines, 8, 8, 35, 8, 8),
                new Case("abc", 1, 1, 36, 1, 1, true, "ac"),
                new Case("abcdef", 1, 3, 36, 1, 1, true, "adef"),
                new Case("ab", 2, 2, 36, 2, 2, false),
                new Case("abc", 2, 2, 37, 1, 1, true, "ac"),
                new Case("ab", 0, 0, 37, 0, 0, false),
                new Case("ab cd", 5, 5, 38, 3, 3, true, "ab "),
                new Case("ab", 0, 0, 38, 0, 0, false),
                new Case("ab cd", 0, 0, 39, 0, 0, true, "cd"),
                new Case("ab", 2, 2, 39, 2, 2, false),
                new Case("abcdef", 4, 1, 43, 0, 6),
                new Case("abcdef", 4, 1, 44, 4, 4),
                new Case("abcdef", 4, 1, 8, 4, 1),
                new Case("abcdef", 4, 1, 9, 4, 1),
                new Case("abcdef", 4, 1, 24, 4, 1),
                new Case("abcdef", 4, 1, 25, 4, 1),
                new Case("abcdef", 4, 1, 45, 4, 1),
                new Case("abcdef", 4, 1, 99, 4, 1),
            };
            foreach (Case c in cases)
            {
                TextEditState state = State(c.text, c.cursor, c.select);
                string name = "operation " + c.operation + " on \"" + c.text.Replace("\n", "\\n") + "\" " + c.cursor +
                              ".." + c.select;
                EngineHost.ClearLog();
                Assert.AreEqual(c.result, state.RunEditAction(c.operation), name);
                Assert.AreEqual(c.after, state.content.text, name);
                Assert.AreEqual(new[] { c.cursorAfter, c.selectAfter }, new[] { state.cursorIndex, state.selectIndex },
                                name);
                bool missing =
                    c.operation == 8 || c.operation == 9 || c.operation == 24 || c.operation == 25 || c.operation >= 45;
                if (missing)
                    StringAssert.Contains("operation " + c.operation, EngineHost.ReadLog(), name);
            }
        }

        [Test]
        public void CutCopyPasteAndUndo()
        {
            GUIUtility.systemCopyBuffer = "kept";
            TextEditState secret = State("hunter2", 0, 7);
            secret.isPassword = true;
            Assert.IsFalse(secret.RunEditAction(40), "no cut of a password");
            Assert.IsFalse(secret.RunEditAction(41));
            Assert.AreEqual("kept", GUIUtility.systemCopyBuffer);
            Assert.AreEqual("hunter2", secret.content.text);
            Assert.IsTrue(secret.RunEditAction(42), "pasting still works");
            Assert.AreEqual("kept", secret.content.text);

            TextEditState state = State("abcdef", 1, 3);
            state.SaveBackup();
            Assert.IsTrue(state.RunEditAction(40));
            Assert.AreEqual("bc", GUIUtility.systemCopyBuffer);
            Assert.AreEqual("adef", state.content.text);
            state.cursorIndex = 4;
            state.selectIndex = 4;
            Assert.IsTrue(state.RunEditAction(42));
            Assert.AreEqual("adefbc", state.content.text);
            Assert.AreEqual(6, state.cursorIndex);
            state.Undo();
            Assert.AreEqual("abcdef", state.content.text);
            Assert.AreEqual(new[] { 1, 3 }, new[] { state.cursorIndex, state.selectIndex });
            GUIUtility.systemCopyBuffer = "";
            Assert.IsFalse(State("ab", 1, 1).RunEditAction(42), "an empty buffer pastes nothing");
            Assert.IsFalse(State("ab", 1, 1).CanPaste());
        }

        const string kClasses = @"
import sys, unicodedata
for line in sys.stdin:
    c = chr(int(line, 16))
    cat = unicodedata.category(c)
    if cat.startswith('L') or cat == 'Nd' or c == ""'"":
        print('L')
    elif cat in ('Zs', 'Zl', 'Zp') or 9 <= ord(c) <= 13 or ord(c) == 0x85:
        print('W')
    else:
        print('S')
";

        [Test]
        public void WordClassesMatchUnicodeAndTheMovesFollowThem()
        {
            string sample = "Привет мир\u0085\u0663\u0664 x-y 'ok'\u2028\u3000漢字\u00a0é\t_.1";
            StringBuilder input = new StringBuilder();
            foreach (char c in sample)
                input.Append(((int)c).ToString("x")).Append('\n');
            string[] expected = PythonOracle.Run(kClasses, input.ToString());
            Assert.AreEqual(sample.Length, expected.Length);
            for (int i = 0; i < sample.Length; ++i)
            {
                TextEditState.CharClass kind = TextEditState.ClassOf(sample[i]);
                string ours = kind == TextEditState.CharClass.LetterLike   ? "L"
                              : kind == TextEditState.CharClass.WhiteSpace ? "W"
                                                                           : "S";
                Assert.AreEqual(expected[i], ours, "U+" + ((int)sample[i]).ToString("X4"));
            }
            // Cyrillic words, the next-line control as a separator, Arabic-Indic digits as a word.
            TextEditState state = State(sample, 0, 0);
            Assert.AreEqual(6, state.FindWordEndAfter(0));
            Assert.AreEqual(10, state.FindWordEndAfter(6));
            Assert.AreEqual(13, state.FindWordEndAfter(10), "U+0085 separates, the digits make a word");
            Assert.AreEqual(11, state.FindWordStartBefore(13));
            Assert.AreEqual(7, state.FindNextWordStart(0));
        }

        [Test]
        public void KeysChooseOperationsThroughTheMap()
        {
            Assert.AreEqual(RuntimePlatform.IPhonePlayer, Application.platform, "this platform answers 8");
            Assert.AreEqual(8, (int)Application.platform);
            TextEditState state = State("ab cd", 0, 0);
            Assert.IsTrue(state.HandleEditKey(Event.FromKeyDescription("^right")), "word right");
            Assert.AreEqual(2, state.cursorIndex);
            Assert.IsTrue(state.HandleEditKey(Event.FromKeyDescription("#^left")), "select word left");
            Assert.AreEqual(new[] { 0, 2 }, new[] { state.cursorIndex, state.selectIndex });
            Assert.IsTrue(state.HandleEditKey(Event.FromKeyDescription("^a")));
            Assert.AreEqual(new[] { 0, 5 }, new[] { state.cursorIndex, state.selectIndex });

            // The caps-lock bit takes no part and is put back.
            Event shifted = Event.FromKeyDescription("end");
            shifted.modifiers |= (ModifierKeys)32;
            Assert.IsTrue(state.HandleEditKey(shifted));
            Assert.AreEqual(5, state.cursorIndex);
            Assert.AreEqual(32, (int)shifted.modifiers & 32);
            Event unbound = Event.FromKeyDescription("^q");
            Assert.IsFalse(state.HandleEditKey(unbound));
            Assert.AreEqual(EventType.KeyDown, unbound.rawType);

            // This platform's branch: the text start and end, the Emacs keys.
            Hashtable map = TextEditState.KeyBindings();
            Assert.AreEqual(6, map[Event.FromKeyDescription("^home")]);
            Assert.AreEqual(0, map[Event.FromKeyDescription("^b")]);
            Assert.IsNull(map[Event.FromKeyDescription("%x")], "Command-X belongs to the other branch");
            Assert.AreEqual(40, TextEditState.BuildKeyBindings(2)[Event.FromKeyDescription("%x")]);
            // A later binding of one key replaces the earlier.
            Hashtable table = new Hashtable();
            TextEditState.Bind(table, "^k", 36);
            TextEditState.Bind(table, "^k", 39);
            Assert.AreEqual(1, table.Count);
            Assert.AreEqual(39, table[Event.FromKeyDescription("^k")]);
        }

        [Test]
        public void KeysQueuedThroughTheGUIManagerEditAField()
        {
            TextEditState state = State("hello world", 11, 11);
            m_Pass.probe.draw = () =>
            {
                Event evt = Event.current;
                if (evt.type == EventType.KeyDown && state.HandleEditKey(evt))
                    evt.Use();
            };
            foreach (string key in new[] { "^backspace", "backspace", "left", "#home" })
                EngineHost.QueueGUIEvent(Event.FromKeyDescription(key));
            EngineHost.StepFrames(1);
            m_Pass.probe.draw = null;
            // Delete word backward, backspace, left, then Shift+Home selects to the line start.
            Assert.AreEqual("hello", state.content.text);
            Assert.AreEqual(new[] { 0, 4 }, new[] { state.cursorIndex, state.selectIndex });
        }

        [Test]
        public void MousePlacementAndWholeUnitSelections()
        {
            m_Pass.InRepaint(() =>
            {
                TextEditState state = State("one two three", 0, 0);
                GUIStyle style = state.style;
                GUIContentItem content = state.content;
                Vector2 atTwo = style.GetCursorPixelPosition(state.position, content, 5);
                GUIPass.With(GUIPass.Mouse(EventType.MouseDown, atTwo.x, atTwo.y),
                             () => state.MoveCursorToPoint(atTwo));
                Assert.AreEqual(new[] { 5, 5 }, new[] { state.cursorIndex, state.selectIndex });
                Vector2 atThree = style.GetCursorPixelPosition(state.position, content, 9);
                GUIPass.With(Event.FromKeyDescription("#a"), () => state.MoveCursorToPoint(atThree));
                Assert.AreEqual(new[] { 5, 9 }, new[] { state.cursorIndex, state.selectIndex },
                                "Shift moves only the select index");
                Assert.IsTrue(state.IsOverSelection(style.GetCursorPixelPosition(state.position, content, 7)));
                Assert.IsFalse(state.IsOverSelection(atTwo));

                // Word drags from inside "two": forward to "three" and back to "one".
                state.cursorIndex = state.selectIndex = 5;
                state.SelectWordAtCursor();
                Assert.AreEqual(new[] { 7, 4 }, new[] { state.cursorIndex, state.selectIndex });
                Assert.IsTrue(state.justSelectedWord);
                state.cursorIndex = 5;
                state.SetDragSelectsWholeUnits(true);
                state.SetDragUnit(0);
                state.SelectToPoint(style.GetCursorPixelPosition(state.position, content, 10));
                Assert.AreEqual(new[] { 13, 4 }, new[] { state.cursorIndex, state.selectIndex });
                state.SelectToPoint(style.GetCursorPixelPosition(state.position, content, 1));
                Assert.AreEqual(new[] { 0, 7 }, new[] { state.cursorIndex, state.selectIndex });

                // Line drags on three lines, the anchor in the middle one.
                TextEditState lines = State("one\ntwo\nthree", 5, 5);
                lines.SetDragSelectsWholeUnits(true);
                lines.SetDragUnit(1);
                lines.SelectToPoint(lines.style.GetCursorPixelPosition(lines.position, lines.content, 10));
                Assert.AreEqual(new[] { 13, 4 }, new[] { lines.cursorIndex, lines.selectIndex });
                lines.SelectToPoint(lines.style.GetCursorPixelPosition(lines.position, lines.content, 1));
                Assert.AreEqual(new[] { 0, 8 }, new[] { lines.cursorIndex, lines.selectIndex },
                                "back to the first line: the anchor's line end");
                // An anchor in the last line stays inside the text.
                lines.cursorIndex = 13;
                lines.SetDragSelectsWholeUnits(true);
                lines.SelectToPoint(lines.style.GetCursorPixelPosition(lines.position, lines.content, 2));
                Assert.AreEqual(new[] { 0, 13 }, new[] { lines.cursorIndex, lines.selectIndex });

                lines.cursorIndex = lines.selectIndex = 5;
                lines.SelectParagraphAtCursor();
                Assert.AreEqual(new[] { 8, 4 }, new[] { lines.cursorIndex, lines.selectIndex });

                // Dragging "two" behind "three".
                TextEditState moving = State("one two three", 7, 4);
                moving.MoveDropIndexToPoint(style.GetCursorPixelPosition(moving.position, moving.content, 13));
                Assert.AreEqual(13, moving.dropIndex);
                moving.MoveSelectionToDropIndex();
                Assert.AreEqual("one  threetwo", moving.content.text);
                Assert.AreEqual(-1, moving.dropIndex);
            });
        }

        [Test]
        public void FocusSelectsAllOrTheStartAndAPasswordIsForgotten()
        {
            TextEditState single = State("abc", 1, 1);
            single.OnKeyboardFocusGained();
            Assert.AreEqual(new[] { 0, 3 }, new[] { single.cursorIndex, single.selectIndex });
            TextEditState multi = State("abc", 2, 2);
            multi.multiline = true;
            multi.OnKeyboardFocusGained();
            Assert.AreEqual(new[] { 0, 0 }, new[] { multi.cursorIndex, multi.selectIndex });
            multi.scrollOffset = new Vector2(5, 6);
            multi.OnKeyboardFocusLost();
            Assert.AreEqual(Vector2.zero, multi.scrollOffset);
            Assert.AreEqual("abc", multi.content.text, "an ordinary field keeps its text");

            // A password field's state: marked, so no copy; cleared as the focus moves on.
            int field = 0;
            m_Pass.probe.draw = () =>
            {
                GUI.PasswordField(new Rect(10, 10, 200, 30), "hunter2", '*');
                field = GUIUtility.keyboardControl;
            };
            GUIUtility.keyboardControl = 0;
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(20, KorvaEngine.Screen.height - 20));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(20, KorvaEngine.Screen.height - 20));
            EngineHost.StepFrames(1);
            m_Pass.probe.draw = null;
            Assert.AreNotEqual(0, field);
            TextEditState secret = (TextEditState)GUIUtility.FindStateForControl(typeof(TextEditState), field);
            Assert.IsTrue(secret.isPassword);
            Assert.IsFalse(secret.RunEditAction(41));
            GUIUtility.keyboardControl = 0;
            Assert.AreEqual("", secret.content.text);
            Assert.AreEqual("", secret.backupText);
            EngineHost.HideKeyboard();
            GUI.hotTextField = -1;
        }

        // A field's selection from the first line into the third, and a drop cursor after it, on
        // a captured frame: the three quads and the cursor where the style's cursor queries put
        // them (the text itself is transparent, so only the quads show).
        [Test]
        public void ASelectionOverThreeLinesAndTheDropCursorOnScreen()
        {
            GUISettings settings = m_Pass.probe.skin.settings;
            settings.cursorFlashSpeed = 0;
            TextEditState state = State("first line\nsecond line\nthird line", 27, 3);
            state.multiline = true;
            // Below what the other fixtures' objects draw.
            state.position = new Rect(40, 800, 400, 120);
            state.controlId = 4711;
            state.dropIndex = 30;
            state.style.normal.textColor = new Color(0, 0, 0, 0);
            Vector2 a = new Vector2(), b = new Vector2(), drop = new Vector2();
            float lh = 0;
            m_Pass.probe.draw = () =>
            {
                if (Event.current.type != EventType.Repaint)
                    return;
                GUIUtility.keyboardControl = 4711;
                state.DrawText(state.content.text);
                a = state.style.GetCursorPixelPosition(state.position, state.content, 3);
                b = state.style.GetCursorPixelPosition(state.position, state.content, 27);
                drop = state.style.GetCursorPixelPosition(state.position, state.content, 30);
                lh = state.style.lineHeight;
            };
            EngineHost.StepFrames(2);
            string path =
                Path.Combine(Path.GetTempPath(), "korva-gui-selection-" + Guid.NewGuid().ToString("N") + ".png");
            Assert.IsTrue(EngineHost.CaptureFrame(path));
            m_Pass.probe.draw = null;
            GUIUtility.keyboardControl = 0;
            settings.cursorFlashSpeed = -1;
            try
            {
                float x0 = state.position.x, x1 = state.position.xMax;
                Assert.Greater(b.y, a.y + lh, "three lines apart");
                var probes = new List<KeyValuePair<Vector2, string>> {
                    new KeyValuePair<Vector2, string>(new Vector2(a.x, a.y + lh / 2), "selected"),
                    new KeyValuePair<Vector2, string>(new Vector2(a.x - 1, a.y + lh / 2), "black"),
                    new KeyValuePair<Vector2, string>(new Vector2(x1 - 1, a.y + lh / 2), "selected"),
                    new KeyValuePair<Vector2, string>(new Vector2(x1 + 1, a.y + lh / 2), "black"),
                    new KeyValuePair<Vector2, string>(new Vector2(x0, a.y + lh + 1), "selected"),
                    new KeyValuePair<Vector2, string>(new Vector2(x1 - 1, b.y - 1), "selected"),
                    new KeyValuePair<Vector2, string>(new Vector2(x0, b.y + lh / 2), "selected"),
                    new KeyValuePair<Vector2, string>(new Vector2(b.x, b.y + lh / 2), "selected"),
                    new KeyValuePair<Vector2, string>(new Vector2(b.x + 1, b.y + lh / 2), "black"),
                    // A one-pixel quad: the pixel whose centre it covers.
                    new KeyValuePair<Vector2, string>(new Vector2(Mathf.Floor(drop.x + 0.5f), drop.y + lh / 2),
                                                      "white"),
                    new KeyValuePair<Vector2, string>(new Vector2(Mathf.Floor(drop.x + 0.5f) + 1, drop.y + lh / 2),
                                                      "black"),
                    new KeyValuePair<Vector2, string>(new Vector2(Mathf.Floor(drop.x + 0.5f) - 1, drop.y + lh / 2),
                                                      "black"),
                };
                foreach (var probe in probes)
                {
                    Color32 c = EngineHost.PixelOfPng(path, (int)probe.Key.x,
                                                      (int)(KorvaEngine.Screen.height - 1 - probe.Key.y));
                    string seen = c.r > 200 && c.g > 200 && c.b > 200   ? "white"
                                  : c.b > 200 && c.r > 100 && c.r < 160 ? "selected"
                                  : c.r < 30 && c.g < 30 && c.b < 30    ? "black"
                                                                        : "other " + c;
                    Assert.AreEqual(probe.Value, seen, "at " + probe.Key);
                }
            }
            finally
            {
                File.Delete(path);
            }
        }

        [Test]
        public void DrawingScrollsTheCursorIntoViewAndShowsTheComposition()
        {
            m_Pass.InRepaint(() =>
            {
                GUIStyle style = new GUIStyle();
                style.padding.left = 2;
                TextEditState state = State("short", 5, 5);
                state.style = style;
                state.position = new Rect(10, 20, 200, 30);
                state.scrollOffset = new Vector2(40, 0);
                state.DrawText("short");
                Assert.AreEqual(0f, state.scrollOffset.x, "narrower than the field: no scroll");
                Assert.AreEqual(Vector2.zero, style.contentOffset, "put back after drawing");

                string longText = new string('w', 80);
                state.cursorIndex = state.selectIndex = 80;
                state.DrawText(longText);
                Vector2 end = style.GetCursorPixelPosition(new Rect(0, 0, 200, 30), GUIContentItem.Reuse(longText), 80);
                Assert.AreEqual(end.x - 198, state.scrollOffset.x, "the cursor at the field's right edge");
                state.cursorIndex = state.selectIndex = 0;
                state.DrawText(longText);
                Assert.AreEqual(0f, state.scrollOffset.x, "back at the start");

                // A pending composition shows between the two indexes; the candidate window goes
                // below the cursor.
                EngineHost.SetCompositionString("XY");
                state.content.text = "kept";
                state.cursorIndex = state.selectIndex = 2;
                state.dropIndex = 1;
                state.DrawText("abcd");
                Assert.AreEqual("kept", state.content.text, "the remembered text is put back");
                float[] candidate = EngineHost.CompositionCursor();
                Vector2 cursor =
                    style.GetCursorPixelPosition(new Rect(0, 0, 200, 30), GUIContentItem.Reuse("abXYcd"), 2);
                Assert.AreEqual(cursor.x + 10, candidate[0], 1e-3f);
                Assert.AreEqual(cursor.y + 20 + style.lineHeight, candidate[1], 1e-3f);
                EngineHost.SetCompositionString("");
            });
        }
    }
}
