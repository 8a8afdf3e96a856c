// One input or GUI event as the immediate-mode GUI sees it. Its fields are exactly the engine's
// native input event, in the same order after the object header: the engine copies the native
// record in before a GUI call and back afterwards, and the clip stack rewrites the mouse
// position and delta in place.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    public enum EventType
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        DragUpdated = 9,
        DragPerform = 10,
        Ignore = 11,
        Used = 12
    }

    // Bits of Event.modifiers.
    [Flags]
    public enum ModifierKeys
    {
        None = 0,
        Shift = 1,
        Control = 2,
        Alt = 4,
        Command = 8,
        // A function, navigation or editing key.
        FunctionKey = 64
    }

    [StructLayout(LayoutKind.Sequential, CharSet = CharSet.Unicode)]
    public sealed class Event
    {
        int m_Type;
        Vector2 m_MousePosition;
        Vector2 m_Delta;
        int m_Button;
        int m_Modifiers;
        float m_Pressure;
        int m_ClickCount;
        char m_Character;
        short m_KeyCode;
        // The native event's command name; owned by the native side, never read here.
        IntPtr m_CommandName;

        static Event s_Current;
        static Dictionary<string, int> s_KeyNameTable;

        public static Event current
        {
            get { return s_Current; }
            set { s_Current = value; }
        }

        public EventType rawType
        {
            get { return (EventType)m_Type; }
        }

        // The current event's type as controls see it: a disabled GUI sees only passes and used
        // events; presses, releases and drops outside the innermost clip are not for it. Other
        // events keep their stored type.
        public EventType type
        {
            get
            {
                EventType stored = (EventType)m_Type;
                if (this != s_Current)
                    return stored;
                if (!GUI.enabled)
                    return stored == EventType.Repaint || stored == EventType.Layout || stored == EventType.Used
                               ? stored
                               : EventType.Ignore;
                if (GUIClip.enabled)
                    return stored;
                switch (stored)
                {
                    case EventType.MouseDown:
                    case EventType.MouseUp:
                    case EventType.DragUpdated:
                    case EventType.DragPerform:
                        return EventType.Ignore;
                    default:
                        return stored;
                }
            }
            set { m_Type = (int)value; }
        }

        // The type as one control sees it: while a control owns the mouse it keeps its mouse
        // events outside the clip (and the keyboard's owner its keys), the others get Ignore.
        public EventType TypeSeenByControl(int controlID)
        {
            int captured = GUIUtility.capturedControl;
            if (captured == 0)
                return type;
            EventType stored = (EventType)m_Type;
            switch (stored)
            {
                case EventType.MouseDown:
                case EventType.MouseUp:
                case EventType.MouseMove:
                case EventType.MouseDrag:
                    if (!GUI.enabled)
                        return EventType.Ignore;
                    return GUIClip.enabled || controlID == captured ? stored : EventType.Ignore;
                case EventType.KeyDown:
                case EventType.KeyUp:
                case EventType.ScrollWheel:
                    if (!GUI.enabled)
                        return EventType.Ignore;
                    return GUIClip.enabled || controlID == captured || controlID == GUIUtility.keyboardControl
                               ? stored
                               : EventType.Ignore;
                default:
                    return stored;
            }
        }

        public Vector2 mousePosition
        {
            get { return m_MousePosition; }
            set { m_MousePosition = value; }
        }

        public Vector2 delta
        {
            get { return m_Delta; }
            set { m_Delta = value; }
        }

        public int button
        {
            get { return m_Button; }
        }

        public ModifierKeys modifiers
        {
            get { return (ModifierKeys)m_Modifiers; }
            set { m_Modifiers = (int)value; }
        }

        public bool shift
        {
            get { return (m_Modifiers & (int)ModifierKeys.Shift) != 0; }
        }

        public int clickCount
        {
            get { return m_ClickCount; }
        }

        public char character
        {
            get { return m_Character; }
            set { m_Character = value; }
        }

        public KeyCode keyCode
        {
            get { return (KeyCode)m_KeyCode; }
            set { m_KeyCode = (short)value; }
        }

        public bool isKey
        {
            get
            {
                EventType t = type;
                return t == EventType.KeyDown || t == EventType.KeyUp;
            }
        }

        public bool isMouse
        {
            get
            {
                EventType t = type;
                return t == EventType.MouseDown || t == EventType.MouseUp || t == EventType.MouseMove ||
                       t == EventType.MouseDrag;
            }
        }

        public void Use()
        {
            m_Type = (int)EventType.Used;
        }

        // The type the clip stack is told about: the current event's, Ignore when there is none.
        internal static int CurrentType()
        {
            return s_Current != null ? s_Current.m_Type : (int)EventType.Ignore;
        }

        // A key press from a description: modifier prefixes ("#" Shift, "^" Control, "&" Alt,
        // "%" Command) followed by a key name of the table below, a single character, or the name
        // of a KeyCode member.
        public static Event FromKeyDescription(string description)
        {
            Event e = new Event();
            e.m_Type = (int)EventType.KeyDown;
            if (string.IsNullOrEmpty(description))
                return e;
            int at = 0;
            for (; at < description.Length; ++at)
            {
                char c = description[at];
                if (c == '#')
                    e.m_Modifiers |= (int)ModifierKeys.Shift;
                else if (c == '^')
                    e.m_Modifiers |= (int)ModifierKeys.Control;
                else if (c == '&')
                    e.m_Modifiers |= (int)ModifierKeys.Alt;
                else if (c == '%')
                    e.m_Modifiers |= (int)ModifierKeys.Command;
                else
                    break;
            }
            string name = description.Substring(at).ToLowerInvariant();
            int row;
            if (KeyNameTable().TryGetValue(name, out row))
            {
                KeyRow key = s_KeyRows[row];
                e.m_Character = key.character;
                e.m_KeyCode = (short)key.keyCode;
                if (key.functionKey > 0)
                    e.m_Modifiers |= (int)ModifierKeys.FunctionKey;
                else if (key.functionKey < 0)
                    e.m_Modifiers &= ~(int)ModifierKeys.FunctionKey;
            }
            else if (name.Length == 1)
            {
                e.m_Character = name[0];
                e.m_KeyCode = (short)name[0];
                if (e.m_Modifiers != 0)
                    e.m_Character = '\0';
            }
            else
            {
                e.m_KeyCode = (short)KeyCodeNamed(name, description);
            }
            return e;
        }

        // The member of that name, any case; None (with an error) when there is none. Numbers are
        // no names here.
        static KeyCode KeyCodeNamed(string name, string description)
        {
            foreach (string member in Enum.GetNames(typeof(KeyCode)))
                if (string.Equals(member, name, StringComparison.OrdinalIgnoreCase))
                    return (KeyCode)Enum.Parse(typeof(KeyCode), member);
            Debug.LogError("Unable to find a key name that matches '" + description + "'");
            return KeyCode.None;
        }

        public override int GetHashCode()
        {
            int h = 1;
            if (isKey)
                h = (ushort)m_KeyCode;
            if (isMouse)
                h = m_MousePosition.GetHashCode();
            return h * 37 | m_Modifiers;
        }

        // Key events by key and modifiers, mouse events by position and modifiers; no two other
        // events (layouts, repaints) are ever equal.
        public override bool Equals(object obj)
        {
            if (obj == null)
                return false;
            if (ReferenceEquals(this, obj))
                return true;
            Event other = obj as Event;
            if (other == null)
                return false;
            if (type != other.type || m_Modifiers != other.m_Modifiers)
                return false;
            if (isKey)
                return m_KeyCode == other.m_KeyCode;
            if (isMouse)
                return m_MousePosition == other.m_MousePosition;
            return false;
        }

        public override string ToString()
        {
            if (isKey)
            {
                if (m_Character == '\0')
                    return String.Format("Event:{0}   Modifiers:{1}   KeyCode:{2}", type, modifiers, keyCode);
                return String.Format("Event:{0}   Character:{1}   Modifiers:{2}   KeyCode:{3}", type, (int)m_Character,
                                     modifiers, keyCode);
            }
            if (isMouse)
                return String.Format("Event:{0}   Position:{1} Modifiers:{2}", type, m_MousePosition, modifiers);
            return "Event:" + type;
        }

        struct KeyRow
        {
            public readonly string name;
            public readonly char character;
            public readonly int keyCode;
            // 1 sets FunctionKey, -1 clears it, 0 leaves it.
            public readonly int functionKey;

            public KeyRow(string name, char character, int keyCode, int functionKey)
            {
                this.name = name;
                this.character = character;
                this.keyCode = keyCode;
                this.functionKey = functionKey;
            }
        }

        // The key names, in their fixed order (the names are the input manager's).
        static readonly KeyRow[] s_KeyRows = {
            new KeyRow("[0]", '0', 256, 0), new KeyRow("[1]", '1', 257, 0),
            new KeyRow("[2]", '2', 258, 0), new KeyRow("[3]", '3', 259, 0),
            new KeyRow("[4]", '4', 260, 0), new KeyRow("[5]", '5', 261, 0),
            new KeyRow("[6]", '6', 262, 0), new KeyRow("[7]", '7', 263, 0),
            new KeyRow("[8]", '8', 264, 0), new KeyRow("[9]", '9', 265, 0),
            new KeyRow("[.]", '.', 266, 0), new KeyRow("[/]", '/', 267, 0),
            new KeyRow("[-]", '-', 269, 0), new KeyRow("[+]", '+', 270, 0),
            new KeyRow("[=]", '=', 272, 0), new KeyRow("equals", '=', 272, 0),
            new KeyRow("enter", '\n', 271, 0),
            new KeyRow("up", '\0', 273, 1), new KeyRow("down", '\0', 274, 1),
            new KeyRow("left", '\0', 276, 1), new KeyRow("right", '\0', 275, 1),
            new KeyRow("insert", '\0', 277, 1), new KeyRow("home", '\0', 278, 1),
            new KeyRow("end", '\0', 279, 1), new KeyRow("page down", '\0', 281, 1),
            new KeyRow("page up", '\0', 280, 1), new KeyRow("pgup", '\0', 280, 1),
            new KeyRow("pgdown", '\0', 281, 1),
            new KeyRow("backspace", '\0', 8, 1), new KeyRow("delete", '\0', 127, 1),
            new KeyRow("tab", '\0', 9, 0),
            new KeyRow("f1", '\0', 282, 1), new KeyRow("f2", '\0', 283, 1),
            new KeyRow("f3", '\0', 284, 1), new KeyRow("f4", '\0', 285, 1),
            new KeyRow("f5", '\0', 286, 1), new KeyRow("f6", '\0', 287, 1),
            new KeyRow("f7", '\0', 288, 1), new KeyRow("f8", '\0', 289, 1),
            new KeyRow("f9", '\0', 290, 1), new KeyRow("f10", '\0', 291, 1),
            new KeyRow("f11", '\0', 292, 1), new KeyRow("f12", '\0', 293, 1),
            new KeyRow("f13", '\0', 294, 1), new KeyRow("f14", '\0', 295, 1),
            new KeyRow("f15", '\0', 296, 1),
            new KeyRow("escape", '\0', 27, 0), new KeyRow("return", '\n', 13, -1),
            new KeyRow("space", ' ', 32, -1)
        };

        // The key names and their rows, built on first use.
        internal static Dictionary<string, int> KeyNameTable()
        {
            if (s_KeyNameTable == null)
            {
                Dictionary<string, int> table = new Dictionary<string, int>(49);
                for (int i = 0; i < s_KeyRows.Length; ++i)
                    table[s_KeyRows[i].name] = i;
                s_KeyNameTable = table;
            }
            return s_KeyNameTable;
        }
    }
}
