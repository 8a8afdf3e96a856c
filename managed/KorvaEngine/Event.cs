// One input or GUI event as the immediate-mode GUI sees it. Its fields are exactly the engine's
// native input event, in the same order after the object header: the engine copies the native
// record in before a GUI call and back afterwards, and the clip stack rewrites the mouse
// position and delta in place.
using System;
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

    [StructLayout(LayoutKind.Sequential)]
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

        public static Event current
        {
            get { return s_Current; }
            set { s_Current = value; }
        }

        public EventType rawType
        {
            get { return (EventType)m_Type; }
        }

        public EventType type
        {
            get { return (EventType)m_Type; }
            set { m_Type = (int)value; }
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

        public int modifiers
        {
            get { return m_Modifiers; }
            set { m_Modifiers = value; }
        }

        public bool shift
        {
            get { return (m_Modifiers & 1) != 0; }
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

        public void Use()
        {
            m_Type = (int)EventType.Used;
        }

        // The type the clip stack is told about: the current event's, Ignore when there is none.
        internal static int CurrentType()
        {
            return s_Current != null ? s_Current.m_Type : (int)EventType.Ignore;
        }
    }
}
