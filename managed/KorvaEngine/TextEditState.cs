// What a text field keeps between events under its control id: the content being edited with a
// backup for undo, the cursor and the selection's anchor, where and how the field is drawn and
// how far it is scrolled, and the on-screen keyboard it opened. Around it, the keyboard editing
// model: 45 numbered operations, the key map that chooses them, mouse placement and word or
// line selection, and the drawing of the field with its selection and cursor kept in view.
using System.Collections;
using System.Text;

namespace KorvaEngine
{
    public class TextEditState : IKeyboardFocusListener
    {
        internal TouchScreenKeyboard keyboard;
        public GUIContentItem content = new GUIContentItem();
        public GUIStyle style = GUIStyle.plain;
        internal string backupText = "";
        public int cursorIndex;
        public int selectIndex;
        public int controlId;
        public Rect position;
        public bool multiline;
        // Cut and copy do nothing: a password never reaches the copy buffer.
        public bool isPassword;
        public Vector2 scrollOffset;
        public Vector2 cursorPixel;
        public Vector2 selectPixel;
        public bool dragSelectsWholeUnits;
        public int dragAnchorIndex;
        // 0: a whole-unit drag selects words, 1: lines.
        public byte dragUnit;
        public bool justSelectedWord;
        // A second insertion point while text is dragged inside the field; -1 for none.
        public int dropIndex = -1;
        int backupCursorIndex;
        int backupSelectIndex;
        // Text typed into the keyboard before another field took it over; the field returns it
        // at its next call.
        internal string pendingText;

        static Hashtable s_KeyBindings;

        // The displayed line's far end is found this far to the right of the index.
        const float kLineEndProbe = 5000;

        string text
        {
            get { return content.text ?? ""; }
            set { content.text = value; }
        }

        public void SaveBackup()
        {
            backupText = text;
            backupCursorIndex = cursorIndex;
            backupSelectIndex = selectIndex;
        }

        public void Undo()
        {
            text = backupText;
            cursorIndex = backupCursorIndex;
            selectIndex = backupSelectIndex;
        }

        public void ClampIndexes()
        {
            int length = text.Length;
            cursorIndex = Mathf.Clamp(cursorIndex, 0, length);
            selectIndex = Mathf.Clamp(selectIndex, 0, length);
            if (dropIndex > length)
                dropIndex = length;
        }

        public bool HasSelection()
        {
            return cursorIndex != selectIndex;
        }

        public string SelectedText()
        {
            int length = text.Length;
            if (cursorIndex > length)
                cursorIndex = length;
            if (selectIndex > length)
                selectIndex = length;
            if (cursorIndex == selectIndex)
                return "";
            int low = Mathf.Min(cursorIndex, selectIndex);
            return text.Substring(low, Mathf.Abs(cursorIndex - selectIndex));
        }

        public bool CanPaste()
        {
            return !string.IsNullOrEmpty(GUIUtility.systemCopyBuffer);
        }

        // --- Focus ------------------------------------------------------------------------------

        public void OnKeyboardFocusGained()
        {
            if (multiline)
            {
                cursorIndex = selectIndex = 0;
                return;
            }
            SelectAll();
        }

        // A password field forgets its text as it loses focus: the state outlives the field, and
        // the password must not stay in memory for the process's life. (What was typed but not
        // yet returned stays until the field's next call hands it back.)
        public void OnKeyboardFocusLost()
        {
            scrollOffset = Vector2.zero;
            if (!isPassword)
                return;
            content.text = "";
            backupText = "";
            cursorIndex = selectIndex = backupCursorIndex = backupSelectIndex = 0;
            dropIndex = -1;
        }

        // --- Editing ----------------------------------------------------------------------------

        // Deletes the selection; false when there is none.
        bool DeleteSelection()
        {
            int length = text.Length;
            if (cursorIndex > length)
                cursorIndex = length;
            if (selectIndex > length)
                selectIndex = length;
            if (cursorIndex == selectIndex)
                return false;
            int low = Mathf.Min(cursorIndex, selectIndex);
            text = text.Remove(low, Mathf.Abs(cursorIndex - selectIndex));
            cursorIndex = selectIndex = low;
            dropIndex = -1;
            return true;
        }

        public void InsertText(string inserted)
        {
            DeleteSelection();
            text = text.Insert(cursorIndex, inserted);
            cursorIndex += inserted.Length;
            selectIndex = cursorIndex;
            dropIndex = -1;
        }

        public void InsertCharacter(char c)
        {
            InsertText(c.ToString());
        }

        bool Delete()
        {
            if (DeleteSelection())
                return true;
            if (cursorIndex >= text.Length)
                return false;
            text = text.Remove(cursorIndex, 1);
            return true;
        }

        bool Backspace()
        {
            if (DeleteSelection())
                return true;
            if (cursorIndex <= 0)
                return false;
            text = text.Remove(cursorIndex - 1, 1);
            selectIndex = --cursorIndex;
            dropIndex = -1;
            return true;
        }

        bool DeleteWordBackward()
        {
            if (DeleteSelection())
                return true;
            int from = FindPreviousWordEnd(cursorIndex);
            if (from == cursorIndex)
                return false;
            text = text.Remove(from, cursorIndex - from);
            cursorIndex = selectIndex = from;
            return true;
        }

        bool DeleteWordForward()
        {
            if (DeleteSelection())
                return true;
            if (cursorIndex >= text.Length)
                return false;
            int to = FindNextWordStart(cursorIndex);
            text = text.Remove(cursorIndex, to - cursorIndex);
            return true;
        }

        bool Cut()
        {
            if (isPassword)
                return false;
            Copy();
            return DeleteSelection();
        }

        void Copy()
        {
            if (HasSelection() && !isPassword)
                GUIUtility.systemCopyBuffer = SelectedText();
        }

        bool Paste()
        {
            string buffer = GUIUtility.systemCopyBuffer;
            if (string.IsNullOrEmpty(buffer))
                return false;
            InsertText(buffer);
            return true;
        }

        void SelectAll()
        {
            cursorIndex = 0;
            selectIndex = text.Length;
            dropIndex = -1;
        }

        // --- Cursor movement --------------------------------------------------------------------

        void Collapse(int index)
        {
            cursorIndex = selectIndex = index;
        }

        int Lower
        {
            get { return Mathf.Min(cursorIndex, selectIndex); }
        }

        int Higher
        {
            get { return Mathf.Max(cursorIndex, selectIndex); }
        }

        void MoveLeft()
        {
            if (HasSelection())
                Collapse(Lower);
            else
                Collapse(Mathf.Max(cursorIndex - 1, 0));
            dropIndex = -1;
        }

        void MoveRight()
        {
            dropIndex = -1;
            if (HasSelection())
                Collapse(Higher);
            else
                Collapse(cursorIndex + 1);
            ClampIndexes();
        }

        // The index at the cursor's pixel position moved down by dy (up when negative).
        int IndexVertically(float dy)
        {
            cursorPixel = style.GetCursorPixelPosition(position, content, cursorIndex);
            cursorPixel.y += dy;
            return style.GetCursorStringIndex(position, content, cursorPixel);
        }

        void MoveUp()
        {
            Collapse(Higher);
            Collapse(IndexVertically(-1));
            if (cursorIndex == 0)
                dropIndex = -1;
        }

        void MoveDown()
        {
            Collapse(Lower);
            Collapse(IndexVertically(style.lineHeight + 5));
            if (cursorIndex == text.Length)
                dropIndex = -1;
        }

        // After the last newline before p; 0 when none.
        int LineStartBefore(int p)
        {
            return p <= 0 ? 0 : text.LastIndexOf('\n', p - 1) + 1;
        }

        // The first newline at or after p; the text's length when none.
        int NewlineFrom(int p)
        {
            if (p >= text.Length)
                return text.Length;
            int found = text.IndexOf('\n', p);
            return found < 0 ? text.Length : found;
        }

        // After the last newline at or before p - 2; 0 below 2.
        int ParagraphStartBackward(int p)
        {
            return p < 2 ? 0 : text.LastIndexOf('\n', Mathf.Min(p - 2, text.Length - 1)) + 1;
        }

        // The start and end of the displayed (wrapped) line of an index, from the style's cursor
        // queries.
        int DisplayedLineStart(int p)
        {
            Vector2 at = style.GetCursorPixelPosition(position, content, p);
            at.x = 0;
            return style.GetCursorStringIndex(position, content, at);
        }

        int DisplayedLineEnd(int p)
        {
            Vector2 at = style.GetCursorPixelPosition(position, content, p);
            at.x += kLineEndProbe;
            return style.GetCursorStringIndex(position, content, at);
        }

        // --- Word boundaries --------------------------------------------------------------------

        internal enum CharClass
        {
            LetterLike,
            WhiteSpace,
            Symbol
        }

        // Letters, decimal digits and the apostrophe make words; Unicode white space (with the
        // controls 9 to 13 and U+0085) separates them; everything else is a symbol. Word moves
        // ask this of every character they pass: the first 128 come from a table.
        internal static CharClass ClassOf(char c)
        {
            if (c < 128)
                return s_AsciiClasses[c];
            return UnicodeClassOf(c);
        }

        static CharClass UnicodeClassOf(char c)
        {
            if (char.IsLetterOrDigit(c) || c == '\'')
                return CharClass.LetterLike;
            return char.IsWhiteSpace(c) ? CharClass.WhiteSpace : CharClass.Symbol;
        }

        static readonly CharClass[] s_AsciiClasses = AsciiClasses();

        static CharClass[] AsciiClasses()
        {
            CharClass[] classes = new CharClass[128];
            for (int c = 0; c < 128; ++c)
                classes[c] = UnicodeClassOf((char)c);
            return classes;
        }

        static bool IsLetterLike(char c)
        {
            return ClassOf(c) == CharClass.LetterLike;
        }

        internal int FindWordEndAfter(int p)
        {
            string t = text;
            while (p < t.Length && !IsLetterLike(t[p]))
                ++p;
            while (p < t.Length && IsLetterLike(t[p]))
                ++p;
            return Mathf.Min(p, t.Length);
        }

        internal int FindWordStartBefore(int p)
        {
            string t = text;
            int i = Mathf.Min(p, t.Length) - 1;
            while (i >= 1 && !IsLetterLike(t[i]))
                --i;
            while (i >= 0 && IsLetterLike(t[i]))
                --i;
            return i + 1;
        }

        internal int FindNextWordStart(int p)
        {
            string t = text;
            if (p >= t.Length)
                return t.Length;
            char c = t[p];
            CharClass kind = ClassOf(c);
            if (kind == CharClass.WhiteSpace)
            {
                if (c == '\t' || c == '\n')
                    return p + 1;
            }
            else
            {
                while (p < t.Length && ClassOf(t[p]) == kind)
                    ++p;
            }
            if (p < t.Length && t[p] == ' ')
                while (p < t.Length && ClassOf(t[p]) == CharClass.WhiteSpace)
                    ++p;
            return p;
        }

        internal int FindPreviousWordEnd(int p)
        {
            string t = text;
            if (p <= 0)
                return 0;
            int i = Mathf.Min(p, t.Length) - 1;
            while (i >= 1 && t[i] == ' ')
                --i;
            if (ClassOf(t[i]) != CharClass.WhiteSpace)
            {
                CharClass kind = ClassOf(t[i]);
                while (i >= 1 && ClassOf(t[i - 1]) == kind)
                    --i;
            }
            return i;
        }

        internal int FindClassEnd(int p, int direction)
        {
            string t = text;
            if (p < 0 || p >= t.Length)
                return p;
            CharClass kind = ClassOf(t[p]);
            int i = p;
            while (true)
            {
                i += direction;
                if (i < 0)
                    return 0;
                if (i >= t.Length)
                    return t.Length;
                if (ClassOf(t[i]) != kind)
                    break;
            }
            return direction > 0 ? i : i + 1;
        }

        // --- The operations ---------------------------------------------------------------------

        // Runs an operation by number; true only when an editing operation (delete, backspace,
        // the word deletes, cut, paste) changed the text.
        public bool RunEditAction(int operation)
        {
            string t = text;
            switch (operation)
            {
                case 0: MoveLeft(); break;
                case 1: MoveRight(); break;
                case 2: MoveUp(); break;
                case 3: MoveDown(); break;
                case 4: Collapse(LineStartBefore(Lower)); break;
                case 5: Collapse(NewlineFrom(Higher)); break;
                case 6: Collapse(0); break;
                case 7: Collapse(t.Length); break;
                case 10: Collapse(DisplayedLineStart(Lower)); break;
                case 11: Collapse(DisplayedLineEnd(Higher)); break;
                case 12: Collapse(FindWordStartBefore(Lower)); break;
                case 13:
                    Collapse(FindWordEndAfter(Higher));
                    dropIndex = -1;
                    break;
                case 14:
                    {
                        int p = Higher;
                        Collapse(p + 1 <= t.Length ? NewlineFrom(p + 1) : t.Length);
                        break;
                    }
                case 15: Collapse(ParagraphStartBackward(Lower)); break;
                case 16:
                    dropIndex = -1;
                    if (HasSelection())
                        MoveRight();
                    else
                        Collapse(FindNextWordStart(cursorIndex));
                    break;
                case 17:
                    dropIndex = -1;
                    if (HasSelection())
                        MoveLeft();
                    else
                        Collapse(FindPreviousWordEnd(cursorIndex));
                    break;
                case 18:
                    if (justSelectedWord && selectIndex < cursorIndex)
                        Swap();
                    justSelectedWord = false;
                    cursorIndex = Mathf.Max(cursorIndex - 1, 0);
                    break;
                case 19:
                    if (justSelectedWord && cursorIndex < selectIndex)
                        Swap();
                    justSelectedWord = false;
                    cursorIndex = Mathf.Min(cursorIndex + 1, t.Length);
                    break;
                case 20: cursorIndex = IndexVertically(-1); break;
                case 21: cursorIndex = IndexVertically(style.lineHeight + 5); break;
                case 22: cursorIndex = 0; break;
                case 23: cursorIndex = t.Length; break;
                case 26:
                    dropIndex = -1;
                    if (cursorIndex < selectIndex)
                        cursorIndex = DisplayedLineStart(cursorIndex);
                    else
                    {
                        int other = cursorIndex;
                        cursorIndex = DisplayedLineStart(selectIndex);
                        selectIndex = other;
                    }
                    break;
                case 27:
                    dropIndex = -1;
                    if (cursorIndex > selectIndex)
                        cursorIndex = DisplayedLineEnd(cursorIndex);
                    else
                    {
                        int other = cursorIndex;
                        cursorIndex = DisplayedLineEnd(selectIndex);
                        selectIndex = other;
                    }
                    break;
                case 28:
                    dropIndex = -1;
                    cursorIndex = DisplayedLineStart(cursorIndex);
                    break;
                case 29:
                    dropIndex = -1;
                    cursorIndex = DisplayedLineEnd(cursorIndex);
                    break;
                case 30:
                    {
                        dropIndex = -1;
                        bool forward = selectIndex < cursorIndex;
                        cursorIndex = FindWordStartBefore(cursorIndex);
                        if (forward && cursorIndex < selectIndex)
                            cursorIndex = selectIndex;
                        break;
                    }
                case 31:
                    {
                        dropIndex = -1;
                        bool backward = selectIndex > cursorIndex;
                        cursorIndex = FindWordEndAfter(cursorIndex);
                        if (backward && cursorIndex > selectIndex)
                            cursorIndex = selectIndex;
                        break;
                    }
                case 32:
                    dropIndex = -1;
                    cursorIndex = FindPreviousWordEnd(cursorIndex);
                    break;
                case 33:
                    dropIndex = -1;
                    cursorIndex = FindNextWordStart(cursorIndex);
                    break;
                case 34:
                    dropIndex = -1;
                    if (cursorIndex < 2)
                        Collapse(0);
                    else
                    {
                        bool forward = selectIndex < cursorIndex;
                        cursorIndex = ParagraphStartBackward(cursorIndex);
                        if (forward && cursorIndex < selectIndex)
                            cursorIndex = selectIndex;
                    }
                    break;
                case 35:
                    dropIndex = -1;
                    if (cursorIndex < t.Length)
                    {
                        bool backward = selectIndex > cursorIndex;
                        cursorIndex = NewlineFrom(cursorIndex + 1);
                        if (backward && cursorIndex > selectIndex)
                            cursorIndex = selectIndex;
                    }
                    break;
                case 36: return Delete();
                case 37: return Backspace();
                case 38: return DeleteWordBackward();
                case 39: return DeleteWordForward();
                case 40: return Cut();
                case 41: Copy(); break;
                case 42: return Paste();
                case 43: SelectAll(); break;
                case 44:
                    selectIndex = cursorIndex;
                    dropIndex = -1;
                    break;
                default:
                    Debug.Log("Unimplemented: text editing operation " + operation);
                    break;
            }
            return false;
        }

        void Swap()
        {
            int t = cursorIndex;
            cursorIndex = selectIndex;
            selectIndex = t;
        }

        // --- Keys -------------------------------------------------------------------------------

        // Runs the operation the key event is bound to; false (the event untouched) when it is
        // bound to none. The caps-lock bit takes no part in the look-up.
        public bool HandleEditKey(Event e)
        {
            Hashtable bindings = KeyBindings();
            ModifierKeys saved = e.modifiers;
            e.modifiers = saved & ~(ModifierKeys)32;
            object operation = bindings[e];
            e.modifiers = saved;
            if (operation == null)
                return false;
            RunEditAction((int)operation);
            return true;
        }

        internal static Hashtable KeyBindings()
        {
            if (s_KeyBindings == null)
                s_KeyBindings = BuildKeyBindings((int)Application.platform);
            return s_KeyBindings;
        }

        // A later binding of one key event replaces an earlier one.
        internal static void Bind(Hashtable table, string description, int operation)
        {
            table[Event.FromKeyDescription(description)] = operation;
        }

        // Keys: "#" Shift, "^" Control, "&" Alt, "%" Command.
        internal static Hashtable BuildKeyBindings(int platform)
        {
            Hashtable table = new Hashtable();
            Bind(table, "left", 0);
            Bind(table, "right", 1);
            Bind(table, "up", 2);
            Bind(table, "down", 3);
            Bind(table, "#left", 18);
            Bind(table, "#right", 19);
            Bind(table, "#up", 20);
            Bind(table, "#down", 21);
            Bind(table, "delete", 36);
            Bind(table, "backspace", 37);
            Bind(table, "#backspace", 37);
            if (platform == 2 || platform == 5 || platform == 7)
            {
                Bind(table, "%left", 10);
                Bind(table, "%right", 11);
                Bind(table, "&left", 12);
                Bind(table, "&right", 13);
                Bind(table, "&up", 15);
                Bind(table, "&down", 14);
                Bind(table, "^left", 17);
                Bind(table, "^right", 16);
                Bind(table, "^a", 15);
                Bind(table, "^e", 14);
                Bind(table, "#&left", 32);
                Bind(table, "#&right", 33);
                Bind(table, "#&up", 34);
                Bind(table, "#&down", 35);
                Bind(table, "#%left", 28);
                Bind(table, "#%right", 29);
                Bind(table, "&delete", 39);
                Bind(table, "&backspace", 38);
                Bind(table, "%a", 43);
                Bind(table, "%x", 40);
                Bind(table, "%c", 41);
                Bind(table, "%v", 42);
                Bind(table, "^x", 40);
                Bind(table, "^c", 41);
                Bind(table, "^v", 42);
                return table;
            }
            Bind(table, "home", 10);
            Bind(table, "end", 11);
            Bind(table, "^left", 12);
            Bind(table, "^right", 13);
            Bind(table, "^up", 15);
            Bind(table, "^down", 14);
            Bind(table, "%left", 10);
            Bind(table, "%right", 11);
            Bind(table, "^home", 6);
            Bind(table, "^end", 7);
            Bind(table, "#^home", 22);
            Bind(table, "#^end", 23);
            Bind(table, "#home", 26);
            Bind(table, "#end", 27);
            Bind(table, "#^up", 34);
            Bind(table, "#^down", 35);
            Bind(table, "#^left", 30);
            Bind(table, "#^right", 31);
            Bind(table, "#&up", 34);
            Bind(table, "#&down", 35);
            Bind(table, "#%left", 26);
            Bind(table, "#%right", 27);
            Bind(table, "#%up", 22);
            Bind(table, "#%down", 23);
            Bind(table, "^a", 43);
            Bind(table, "^x", 40);
            Bind(table, "^c", 41);
            Bind(table, "^v", 42);
            Bind(table, "^d", 36);
            Bind(table, "^h", 37);
            Bind(table, "^b", 0);
            Bind(table, "^f", 1);
            Bind(table, "&home", 4);
            Bind(table, "&end", 5);
            Bind(table, "^delete", 39);
            Bind(table, "^backspace", 38);
            return table;
        }

        // --- Mouse ------------------------------------------------------------------------------

        // Points are in the field's coordinates; the scroll offset takes them into the text's.
        int IndexAtPoint(Vector2 point)
        {
            return style.GetCursorStringIndex(position, content, point + scrollOffset);
        }

        public void MoveCursorToPoint(Vector2 point)
        {
            selectIndex = IndexAtPoint(point);
            Event evt = Event.current;
            if (evt == null || !evt.shift)
                cursorIndex = selectIndex;
            ClampIndexes();
        }

        public void MoveDropIndexToPoint(Vector2 point)
        {
            dropIndex = IndexAtPoint(point);
            ClampIndexes();
        }

        public bool IsOverSelection(Vector2 point)
        {
            int p = IndexAtPoint(point);
            return p > Lower && p < Higher;
        }

        public void SetDragSelectsWholeUnits(bool on)
        {
            dragSelectsWholeUnits = on;
            dragAnchorIndex = cursorIndex;
        }

        public void SetDragUnit(byte unit)
        {
            dragUnit = unit;
        }

        public void SelectToPoint(Vector2 point)
        {
            int p = IndexAtPoint(point);
            if (!dragSelectsWholeUnits)
            {
                cursorIndex = p;
                return;
            }
            string t = text;
            if (dragUnit == 0)
            {
                if (p < dragAnchorIndex)
                {
                    cursorIndex = FindClassEnd(p, -1);
                    selectIndex = FindClassEnd(dragAnchorIndex, 1);
                }
                else
                {
                    if (p >= t.Length)
                        p = t.Length - 1;
                    cursorIndex = FindClassEnd(p, 1);
                    selectIndex = FindClassEnd(dragAnchorIndex - 1, -1);
                }
                return;
            }
            if (p < dragAnchorIndex)
            {
                cursorIndex = ParagraphStartBackward(p);
                // The anchor's end of a backward line drag is the end of the anchor's line (one
                // past its newline, or the text's end): always inside the text, also for an
                // anchor in the first line or at the end.
                int newline = dragAnchorIndex < t.Length ? t.IndexOf('\n', dragAnchorIndex) : -1;
                selectIndex = newline < 0 ? t.Length : newline + 1;
            }
            else
            {
                int newline = p + 1 <= t.Length ? t.IndexOf('\n', p + 1) : -1;
                cursorIndex = p >= t.Length || newline < 0 ? t.Length : newline + 1;
                selectIndex = ParagraphStartBackward(dragAnchorIndex);
            }
        }

        public void SelectWordAtCursor()
        {
            dropIndex = -1;
            selectIndex = cursorIndex;
            int length = text.Length;
            if (length == 0)
                return;
            if (cursorIndex >= length)
                cursorIndex = length - 1;
            if (selectIndex >= length)
                selectIndex = length - 1;
            if (cursorIndex < selectIndex)
            {
                cursorIndex = FindClassEnd(cursorIndex, -1);
                selectIndex = FindClassEnd(selectIndex, 1);
            }
            else
            {
                cursorIndex = FindClassEnd(cursorIndex, 1);
                selectIndex = FindClassEnd(selectIndex, -1);
            }
            justSelectedWord = true;
        }

        public void SelectParagraphAtCursor()
        {
            dropIndex = -1;
            string t = text;
            if (cursorIndex < t.Length)
            {
                int newline = t.IndexOf('\n', cursorIndex);
                cursorIndex = newline < 0 ? t.Length : newline + 1;
            }
            if (selectIndex != 0)
                selectIndex = t.LastIndexOf('\n', Mathf.Min(selectIndex - 1, t.Length - 1)) + 1;
        }

        public void MoveSelectionToDropIndex()
        {
            if (dropIndex == -1)
                return;
            ClampIndexes();
            string moved = SelectedText();
            int drop = dropIndex;
            text = text.Insert(drop, moved);
            if (drop < cursorIndex)
            {
                cursorIndex += moved.Length;
                selectIndex += moved.Length;
            }
            DeleteSelection();
            cursorIndex = selectIndex = drop;
            dropIndex = -1;
        }

        // --- Drawing ----------------------------------------------------------------------------

        // Draws the field with its selection (or a pending composition) and cursor, scrolled so
        // that the cursor is in view; the style's offsets and the content's text are put back.
        public void DrawText(string shown)
        {
            string remembered = content.text;
            shown = shown ?? "";
            string composition = Input.compositionString;
            bool composing = !string.IsNullOrEmpty(composition);
            if (composing)
            {
                int before = Mathf.Clamp(cursorIndex, 0, shown.Length);
                int after = Mathf.Clamp(selectIndex, 0, shown.Length);
                content.text = new StringBuilder(shown.Length + composition.Length)
                                   .Append(shown, 0, before)
                                   .Append(composition)
                                   .Append(shown, after, shown.Length - after)
                                   .ToString();
            }
            else
            {
                content.text = shown;
            }
            float lineHeight = style.lineHeight;
            cursorPixel =
                style.GetCursorPixelPosition(new Rect(0, 0, position.width, position.height), content, cursorIndex);
            Input.compositionCursorPos = cursorPixel + new Vector2(position.x, position.y + lineHeight);
            EdgeOffsets padding = style.padding;
            Rect inner = padding.Remove(position);
            Vector2 size = style.CalcSize(content);
            if (size.x < inner.width)
            {
                scrollOffset.x = 0;
            }
            else
            {
                if (scrollOffset.x + inner.width < cursorPixel.x + 1)
                    scrollOffset.x = cursorPixel.x - inner.width;
                if (cursorPixel.x < scrollOffset.x + padding.left)
                    scrollOffset.x = cursorPixel.x - padding.left;
            }
            if (size.y < inner.height)
            {
                scrollOffset.y = 0;
            }
            else
            {
                if (scrollOffset.y + inner.height + padding.top < cursorPixel.y + lineHeight)
                    scrollOffset.y = cursorPixel.y - inner.height - padding.top + lineHeight;
                if (cursorPixel.y < scrollOffset.y + padding.top)
                    scrollOffset.y = cursorPixel.y - padding.top;
            }
            if (scrollOffset.y > 0 && size.y - scrollOffset.y < inner.height)
                scrollOffset.y = size.y - inner.height - padding.top - padding.bottom;
            if (scrollOffset.y < 0)
                scrollOffset.y = 0;
            style.contentOffset = -scrollOffset;
            style.textScroll = scrollOffset;
            if (composing)
                style.DrawWithTextSelection(position, content, controlId, cursorIndex, cursorIndex + composition.Length,
                                            true);
            else
                style.DrawWithTextSelection(position, content, controlId, cursorIndex, selectIndex);
            if (dropIndex != -1)
                style.DrawCursor(position, content, controlId, dropIndex);
            style.contentOffset = Vector2.zero;
            style.textScroll = Vector2.zero;
            content.text = remembered;
        }
    }
}
