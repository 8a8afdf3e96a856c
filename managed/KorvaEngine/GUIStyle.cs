// How one kind of GUI control looks: a background and text colour per interaction state, fixed
// borders, padding, margin and overflow, the font with its size and style, the content's
// placement, wrapping and clipping. The settings live here; a native record mirrors what
// drawing and measuring need and is rewritten whenever a setting changes.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    public enum ImagePosition
    {
        ImageLeft = 0,
        ImageAbove = 1,
        ImageOnly = 2,
        TextOnly = 3
    }

    public enum TextClipping
    {
        Overflow = 0,
        Clip = 1
    }

    // One interaction state of a style: its background image and text colour.
    [Serializable]
    [SerializePrivateVariables]
    public sealed class GUIStateAppearance
    {
        internal Texture m_Background;
        internal Color m_TextColor = Color.black;
        [NonSerialized] internal GUIStyle m_Owner;

        public Texture background
        {
            get { return m_Background; }
            set { m_Background = value; Apply(); }
        }

        public Color textColor
        {
            get { return m_TextColor; }
            set { m_TextColor = value; Apply(); }
        }

        void Apply()
        {
            if (m_Owner != null)
                m_Owner.Apply();
        }
    }

    // Four edges in pixels around a rectangle.
    [Serializable]
    [SerializePrivateVariables]
    public sealed class EdgeOffsets
    {
        int m_Left;
        int m_Right;
        int m_Top;
        int m_Bottom;
        [NonSerialized] internal GUIStyle m_Owner;

        public EdgeOffsets()
        {
        }

        public EdgeOffsets(int left, int right, int top, int bottom)
        {
            m_Left = left;
            m_Right = right;
            m_Top = top;
            m_Bottom = bottom;
        }

        public int left { get { return m_Left; } set { m_Left = value; Apply(); } }
        public int right { get { return m_Right; } set { m_Right = value; Apply(); } }
        public int top { get { return m_Top; } set { m_Top = value; Apply(); } }
        public int bottom { get { return m_Bottom; } set { m_Bottom = value; Apply(); } }
        public int horizontal { get { return m_Left + m_Right; } }
        public int vertical { get { return m_Top + m_Bottom; } }

        public Rect Add(Rect rect)
        {
            return new Rect(rect.x - m_Left, rect.y - m_Top, rect.width + m_Left + m_Right,
                            rect.height + m_Top + m_Bottom);
        }

        public Rect Remove(Rect rect)
        {
            return new Rect(rect.x + m_Left, rect.y + m_Top, rect.width - m_Left - m_Right,
                            rect.height - m_Top - m_Bottom);
        }

        public override string ToString()
        {
            return String.Format("EdgeOffsets (l:{0} r:{1} t:{2} b:{3})", m_Left, m_Right, m_Top, m_Bottom);
        }

        void Apply()
        {
            if (m_Owner != null)
                m_Owner.Apply();
        }
    }

    [Serializable]
    [SerializePrivateVariables]
    public sealed class GUIStyle
    {
        // The native record; the first field (the engine reads and writes it there).
        [NonSerialized] internal IntPtr m_Ptr;

        // Declaration order is what the native cache copy reads.
        string m_Name = "";
        GUIStateAppearance m_Normal, m_Hover, m_Active, m_Focused;
        GUIStateAppearance m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
        EdgeOffsets m_Border, m_Padding, m_Margin, m_Overflow;
        Font m_Font;
        ImagePosition m_ImagePosition;
        int m_Alignment;
        bool m_WordWrap;
        TextClipping m_TextClipping = TextClipping.Clip;
        Vector2 m_ContentOffset;
        Vector2 m_ClipOffset;
        float m_FixedWidth;
        float m_FixedHeight;
        int m_FontSize;
        int m_FontStyle;
        bool m_StretchWidth = true;
        bool m_StretchHeight;

        public GUIStyle()
        {
            m_Normal = NewState();
            m_Hover = NewState();
            m_Active = NewState();
            m_Focused = NewState();
            m_OnNormal = NewState();
            m_OnHover = NewState();
            m_OnActive = NewState();
            m_OnFocused = NewState();
            m_Border = NewOffsets();
            m_Padding = NewOffsets();
            m_Margin = NewOffsets();
            m_Overflow = NewOffsets();
            Init(this);
            Apply();
        }

        ~GUIStyle()
        {
            Cleanup(this);
        }

        GUIStateAppearance NewState()
        {
            GUIStateAppearance state = new GUIStateAppearance();
            state.m_Owner = this;
            return state;
        }

        EdgeOffsets NewOffsets()
        {
            EdgeOffsets offsets = new EdgeOffsets();
            offsets.m_Owner = this;
            return offsets;
        }

        static GUIStyle s_None;

        // One shared style with the default settings: draws nothing, measures only the content.
        public static GUIStyle none
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }

        // The style that entries and groups without a style of their own have.
        public static GUIStyle plain
        {
            get { return none; }
        }

        // Whether controls draw their keyboard-focus look; only the focused window's do while
        // window functions run.
        internal static bool markKeyboardFocus = true;

        // The style of that name in the current skin (the error style, logged, without one).
        public static implicit operator GUIStyle(string name)
        {
            if (ReferenceEquals(GUISkin.current, null))
            {
                Debug.LogError(
                    "Unable to use a named GUIStyle without a current skin. Most likely you need to move your GUIStyle initialization code to OnGUI");
                return GUISkin.error;
            }
            return GUISkin.current.StyleOrError(name);
        }

        // Also after a read, whose states and offsets are new objects that know no owner yet.
        internal void Apply()
        {
            GUIStateAppearance[] states = { m_Normal,   m_Hover,   m_Active,   m_Focused,
                                            m_OnNormal, m_OnHover, m_OnActive, m_OnFocused };
            foreach (GUIStateAppearance state in states)
                if (state != null)
                    state.m_Owner = this;
            EdgeOffsets[] offsets = { m_Border, m_Padding, m_Margin, m_Overflow };
            foreach (EdgeOffsets edges in offsets)
                if (edges != null)
                    edges.m_Owner = this;
            Internal_ApplyToCache(this);
        }

        public string name { get { return m_Name; } set { m_Name = value; } }
        public GUIStateAppearance normal { get { return m_Normal; } }
        public GUIStateAppearance hover { get { return m_Hover; } }
        public GUIStateAppearance active { get { return m_Active; } }
        public GUIStateAppearance focused { get { return m_Focused; } }
        public GUIStateAppearance toggledNormal { get { return m_OnNormal; } }
        public GUIStateAppearance toggledHover { get { return m_OnHover; } }
        public GUIStateAppearance toggledActive { get { return m_OnActive; } }
        public GUIStateAppearance toggledFocused { get { return m_OnFocused; } }
        public EdgeOffsets border { get { return m_Border; } }
        public EdgeOffsets padding { get { return m_Padding; } }
        public EdgeOffsets margin { get { return m_Margin; } }
        public EdgeOffsets overflow { get { return m_Overflow; } }
        public Font font { get { return m_Font; } set { m_Font = value; Apply(); } }
        public ImagePosition imagePlacement
        {
            get {
                return m_ImagePosition;
            }
            set {
                m_ImagePosition = value;
                Apply();
            }
        }
        // 0 upper left ... 8 lower right, row by row.
        public int alignment { get { return m_Alignment; } set { m_Alignment = value; Apply(); } }
        public bool wordWrap { get { return m_WordWrap; } set { m_WordWrap = value; Apply(); } }
        public TextClipping clipping { get { return m_TextClipping; } set { m_TextClipping = value; Apply(); } }
        public Vector2 contentOffset { get { return m_ContentOffset; } set { m_ContentOffset = value; Apply(); } }
        public Vector2 textScroll { get { return m_ClipOffset; } set { m_ClipOffset = value; Apply(); } }
        public float fixedWidth { get { return m_FixedWidth; } set { m_FixedWidth = value; Apply(); } }
        public float fixedHeight { get { return m_FixedHeight; } set { m_FixedHeight = value; Apply(); } }
        public int fontSize { get { return m_FontSize; } set { m_FontSize = value; Apply(); } }
        public int fontStyle { get { return m_FontStyle; } set { m_FontStyle = value; Apply(); } }
        public bool stretchWidth { get { return m_StretchWidth; } set { m_StretchWidth = value; } }
        public bool stretchHeight { get { return m_StretchHeight; } set { m_StretchHeight = value; } }

        public float lineHeight
        {
            get { return Mathf.Round(Internal_GetLineHeight(m_Ptr)); }
        }

        public bool wrapsToWidth
        {
            get { return m_FixedHeight == 0 && m_WordWrap && m_ImagePosition != ImagePosition.ImageOnly; }
        }

        public override string ToString()
        {
            return String.Format("GUIStyle '{0}'", m_Name);
        }

        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Draw(position, GUIContentItem.empty, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIContentItem content, bool isHover, bool isActive, bool on,
                         bool hasKeyboardFocus)
        {
            Draw(position, content.text, content.image, isHover, isActive, on, hasKeyboardFocus);
        }

        public void Draw(Rect position, GUIContentItem content, int controlID)
        {
            Draw(position, content, controlID, false);
        }

        // The looks follow the control's id: hover while a touch is down over it and nothing else
        // owns the mouse, pressed while it owns the mouse, focused while it has the keyboard.
        public void Draw(Rect position, GUIContentItem content, int controlID, bool on)
        {
            Event evt = Event.current;
            bool candidate = position.Contains(evt.mousePosition) && anyTouchesOnScreen;
            bool clipEnabled = GUIClip.enabled;
            int captured = GUIUtility.capturedControl;
            bool mouseOver = candidate && clipEnabled && (captured == controlID || captured == 0);
            if (candidate && clipEnabled)
                GUIUtility.mouseUsed = true;
            bool pressed = captured == controlID && GUI.enabled && candidate;
            bool keyboardFocus = GUIUtility.keyboardControl == controlID && GUI.enabled && markKeyboardFocus;
            Draw(position, content.text, content.image, mouseOver, pressed, on, keyboardFocus);
        }

        // The skin's cursor colour, or transparent in the second half of every flash period.
        static Color FlashingCursorColor()
        {
            GUISettings settings = !ReferenceEquals(GUISkin.current, null) ? GUISkin.current.settings : null;
            Color cursor = settings != null ? settings.cursorColor : Color.white;
            float speed = settings != null ? settings.cursorFlashSpeed : GUISettings.Internal_GetCursorFlashSpeed();
            if (speed == 0)
                return cursor;
            float phase = ((Time.realtimeSinceStartup - cursorFlashOffset) % speed) / speed;
            return phase < 0.5f ? cursor : new Color(0, 0, 0, 0);
        }

        public void DrawCursor(Rect position, GUIContentItem content, int controlID, int index)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            DrawCursor(position, content.text, content.image, index, FlashingCursorColor());
        }

        public void DrawWithTextSelection(Rect position, GUIContentItem content, int controlID,
                                          int firstSelectedCharacter, int lastSelectedCharacter)
        {
            DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        public void DrawWithTextSelection(Rect position, GUIContentItem content, int controlID,
                                          int firstSelectedCharacter, int lastSelectedCharacter, bool asComposition)
        {
            GUISettings settings = !ReferenceEquals(GUISkin.current, null) ? GUISkin.current.settings : null;
            Color selection = settings != null ? settings.selectionColor : new Color(0.5f, 0.5f, 1, 1);
            bool mouseOver = position.Contains(Event.current.mousePosition);
            bool pressed = GUIUtility.capturedControl == controlID;
            bool keyboardFocus = GUIUtility.keyboardControl == controlID && markKeyboardFocus;
            DrawWithTextSelection(position, content.text, content.image, mouseOver, pressed, false, keyboardFocus,
                                  asComposition, firstSelectedCharacter, lastSelectedCharacter, FlashingCursorColor(),
                                  selection);
        }

        public Vector2 CalcSize(GUIContentItem content)
        {
            return CalcSize(content.text, content.image);
        }

        public float CalcHeight(GUIContentItem content, float width)
        {
            return CalcHeight(content.text, content.image, width);
        }

        public void CalcMinMaxWidth(GUIContentItem content, out float minWidth, out float maxWidth)
        {
            CalcMinMaxWidth(content.text, content.image, out minWidth, out maxWidth);
        }

        public Vector2 GetCursorPixelPosition(Rect position, GUIContentItem content, int cursorStringIndex)
        {
            return GetCursorPixelPosition(position, content.text, content.image, cursorStringIndex);
        }

        public int GetCursorStringIndex(Rect position, GUIContentItem content, Vector2 cursorPixelPosition)
        {
            return GetCursorStringIndex(position, content.text, content.image, cursorPixelPosition);
        }

        public void Draw(Rect position, string text, Texture image, bool isHover, bool isActive, bool on,
                         bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.image = image;
            arguments.style = m_Ptr;
            arguments.position = position;
            Internal_Draw(ref arguments, text, isHover, isActive, on, hasKeyboardFocus);
        }

        public void DrawWithTextSelection(Rect position, string text, Texture image, bool isHover, bool isActive,
                                          bool on, bool hasKeyboardFocus, bool asComposition,
                                          int firstSelectedCharacter, int lastSelectedCharacter, Color cursorColor,
                                          Color selectionColor)
        {
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.style = m_Ptr;
            arguments.image = image;
            arguments.position = position;
            arguments.firstPos = firstSelectedCharacter;
            arguments.lastPos = lastSelectedCharacter;
            arguments.cursorColor = cursorColor;
            arguments.selectionColor = selectionColor;
            Internal_DrawWithTextSelection(ref arguments, text, isHover, isActive, on, hasKeyboardFocus, asComposition);
        }

        public void DrawCursor(Rect position, string text, Texture image, int index, Color cursorColor)
        {
            Apply();
            INTERNAL_CALL_Internal_DrawCursor(m_Ptr, ref position, text, image, index, ref cursorColor);
        }

        public Vector2 CalcSize(string text, Texture image)
        {
            Vector2 size;
            Internal_CalcSize(m_Ptr, text, image, out size);
            return size;
        }

        public float CalcHeight(string text, Texture image, float width)
        {
            return Internal_CalcHeight(m_Ptr, text, image, width);
        }

        public void CalcMinMaxWidth(string text, Texture image, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(m_Ptr, text, image, out minWidth, out maxWidth);
        }

        public Vector2 GetCursorPixelPosition(Rect position, string text, Texture image, int cursorStringIndex)
        {
            Apply();
            Vector2 result;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, ref position, text, image, cursorStringIndex,
                                                          out result);
            return result;
        }

        public int GetCursorStringIndex(Rect position, string text, Texture image, Vector2 cursorPixelPosition)
        {
            Apply();
            return INTERNAL_CALL_Internal_GetCursorStringIndex(m_Ptr, ref position, text, image,
                                                               ref cursorPixelPosition);
        }

        internal static float cursorFlashOffset
        {
            get { return Internal_GetCursorFlashOffset(); }
        }

        internal static bool anyTouchesOnScreen
        {
            get { return Internal_AnyTouchesOnScreen(); }
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct Internal_DrawArguments
        {
            public Texture image;
            public IntPtr style;
            public Rect position;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct Internal_DrawWithTextSelectionArguments
        {
            public IntPtr style;
            public Texture image;
            public Rect position;
            public int firstPos;
            public int lastPos;
            public Color cursorColor;
            public Color selectionColor;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Init(GUIStyle self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Cleanup(GUIStyle self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ApplyToCache(GUIStyle self);

        // Null selects the built-in "Arial.ttf".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDefaultFont(Font font);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Draw(ref Internal_DrawArguments arguments, string text, bool isHover, bool isActive,
                                         bool on, bool hasKeyboardFocus);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawWithTextSelection(ref Internal_DrawWithTextSelectionArguments arguments,
                                                          string text, bool isHover, bool isActive, bool on,
                                                          bool hasKeyboardFocus, bool asComposition);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr style, ref Rect position, string text,
                                                             Texture image, int pos, ref Color cursorColor);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CalcSize(IntPtr style, string text, Texture image, out Vector2 size);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_CalcHeight(IntPtr style, string text, Texture image, float width);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CalcMinMaxWidth(IntPtr style, string text, Texture image, out float minWidth,
                                                    out float maxWidth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr style, ref Rect position, string text,
                                                                         Texture image, int cursorStringIndex,
                                                                         out Vector2 result);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr style, ref Rect position, string text,
                                                                      Texture image, ref Vector2 cursorPixelPosition);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_GetLineHeight(IntPtr style);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_GetCursorFlashOffset();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Internal_AnyTouchesOnScreen();
    }
}
