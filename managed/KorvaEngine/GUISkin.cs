// A skin: the styles the immediate-mode controls draw with, one slot per kind of control plus
// named custom styles, the font of styles that name none, and the text fields' settings. Styles
// are found by name in any case; a name no style has gives the red error style.
using System;
using System.Collections;

namespace KorvaEngine
{
    [Serializable]
    [SerializePrivateVariables]
    public sealed class GUISkin : ScriptableObject
    {
        // Stored fields, in their stored order.
        Font m_Font;
        GUIStyle m_box;
        GUIStyle m_button;
        GUIStyle m_toggle;
        GUIStyle m_label;
        GUIStyle m_textField;
        GUIStyle m_textArea;
        GUIStyle m_window;
        GUIStyle m_horizontalSlider;
        GUIStyle m_horizontalSliderThumb;
        GUIStyle m_verticalSlider;
        GUIStyle m_verticalSliderThumb;
        GUIStyle m_horizontalScrollbar;
        GUIStyle m_horizontalScrollbarThumb;
        GUIStyle m_horizontalScrollbarLeftButton;
        GUIStyle m_horizontalScrollbarRightButton;
        GUIStyle m_verticalScrollbar;
        GUIStyle m_verticalScrollbarThumb;
        GUIStyle m_verticalScrollbarUpButton;
        GUIStyle m_verticalScrollbarDownButton;
        GUIStyle m_ScrollView;
        internal GUIStyle[] m_CustomStyles;
        GUISettings m_Settings = new GUISettings();

        // Lower-case name to style, built on the first lookup and kept.
        [NonSerialized] Hashtable m_Styles;

        static GUIStyle s_Error;
        static GUISkin s_Current;

        public GUISkin()
        {
            m_CustomStyles = new GUIStyle[1];
        }

        public Font font { get { return m_Font; } set { m_Font = value; } }
        public GUIStyle box { get { return m_box; } set { m_box = value; } }
        public GUIStyle button { get { return m_button; } set { m_button = value; } }
        public GUIStyle toggle { get { return m_toggle; } set { m_toggle = value; } }
        public GUIStyle label { get { return m_label; } set { m_label = value; } }
        public GUIStyle textField { get { return m_textField; } set { m_textField = value; } }
        public GUIStyle textArea { get { return m_textArea; } set { m_textArea = value; } }
        public GUIStyle window { get { return m_window; } set { m_window = value; } }
        public GUIStyle horizontalSlider { get { return m_horizontalSlider; } set { m_horizontalSlider = value; } }
        public GUIStyle horizontalSliderThumb
        {
            get {
                return m_horizontalSliderThumb;
            }
            set {
                m_horizontalSliderThumb = value;
            }
        }
        public GUIStyle verticalSlider { get { return m_verticalSlider; } set { m_verticalSlider = value; } }
        public GUIStyle verticalSliderThumb
        {
            get {
                return m_verticalSliderThumb;
            }
            set {
                m_verticalSliderThumb = value;
            }
        }
        public GUIStyle horizontalScrollbar
        {
            get {
                return m_horizontalScrollbar;
            }
            set {
                m_horizontalScrollbar = value;
            }
        }
        public GUIStyle horizontalScrollbarThumb
        {
            get {
                return m_horizontalScrollbarThumb;
            }
            set {
                m_horizontalScrollbarThumb = value;
            }
        }
        public GUIStyle horizontalScrollbarLeftButton
        {
            get {
                return m_horizontalScrollbarLeftButton;
            }
            set {
                m_horizontalScrollbarLeftButton = value;
            }
        }
        public GUIStyle horizontalScrollbarRightButton
        {
            get {
                return m_horizontalScrollbarRightButton;
            }
            set {
                m_horizontalScrollbarRightButton = value;
            }
        }
        public GUIStyle verticalScrollbar { get { return m_verticalScrollbar; } set { m_verticalScrollbar = value; } }
        public GUIStyle verticalScrollbarThumb
        {
            get {
                return m_verticalScrollbarThumb;
            }
            set {
                m_verticalScrollbarThumb = value;
            }
        }
        public GUIStyle verticalScrollbarUpButton
        {
            get {
                return m_verticalScrollbarUpButton;
            }
            set {
                m_verticalScrollbarUpButton = value;
            }
        }
        public GUIStyle verticalScrollbarDownButton
        {
            get {
                return m_verticalScrollbarDownButton;
            }
            set {
                m_verticalScrollbarDownButton = value;
            }
        }
        public GUIStyle scrollView { get { return m_ScrollView; } set { m_ScrollView = value; } }
        public GUIStyle[] customStyles { get { return m_CustomStyles; } set { m_CustomStyles = value; } }
        public GUISettings settings { get { return m_Settings; } }

        // The skin of the GUI code running now (the last one activated).
        public static GUISkin current { get { return s_Current; } }

        // What a name no style has gives: red normal text, stretching in height.
        public static GUIStyle error
        {
            get
            {
                if (s_Error == null)
                    s_Error = new GUIStyle();
                return s_Error;
            }
        }

        // Fills empty slots with new styles and builds the lookup by lower-case name: the slots
        // under their fixed names, then the custom styles (a later one of a name wins).
        internal void Apply()
        {
            string[] names = {
                "box", "button", "toggle", "label", "window", "textfield", "textarea",
                "horizontalslider", "horizontalsliderthumb", "verticalslider", "verticalsliderthumb",
                "horizontalscrollbar", "horizontalscrollbarthumb", "horizontalscrollbarleftbutton",
                "horizontalscrollbarrightbutton", "verticalscrollbar", "verticalscrollbarthumb",
                "verticalscrollbarupbutton", "verticalscrollbardownbutton", "scrollview"
            };
            GUIStyle[] slots = {
                m_box = m_box ?? new GUIStyle(), m_button = m_button ?? new GUIStyle(),
                m_toggle = m_toggle ?? new GUIStyle(), m_label = m_label ?? new GUIStyle(),
                m_window = m_window ?? new GUIStyle(), m_textField = m_textField ?? new GUIStyle(),
                m_textArea = m_textArea ?? new GUIStyle(),
                m_horizontalSlider = m_horizontalSlider ?? new GUIStyle(),
                m_horizontalSliderThumb = m_horizontalSliderThumb ?? new GUIStyle(),
                m_verticalSlider = m_verticalSlider ?? new GUIStyle(),
                m_verticalSliderThumb = m_verticalSliderThumb ?? new GUIStyle(),
                m_horizontalScrollbar = m_horizontalScrollbar ?? new GUIStyle(),
                m_horizontalScrollbarThumb = m_horizontalScrollbarThumb ?? new GUIStyle(),
                m_horizontalScrollbarLeftButton = m_horizontalScrollbarLeftButton ?? new GUIStyle(),
                m_horizontalScrollbarRightButton = m_horizontalScrollbarRightButton ?? new GUIStyle(),
                m_verticalScrollbar = m_verticalScrollbar ?? new GUIStyle(),
                m_verticalScrollbarThumb = m_verticalScrollbarThumb ?? new GUIStyle(),
                m_verticalScrollbarUpButton = m_verticalScrollbarUpButton ?? new GUIStyle(),
                m_verticalScrollbarDownButton = m_verticalScrollbarDownButton ?? new GUIStyle(),
                m_ScrollView = m_ScrollView ?? new GUIStyle()
            };
            Hashtable styles = new Hashtable();
            for (int i = 0; i < names.Length; ++i)
            {
                slots[i].name = names[i];
                styles[names[i]] = slots[i];
            }
            if (m_CustomStyles != null)
                foreach (GUIStyle custom in m_CustomStyles)
                    if (custom != null && custom.name != null)
                        styles[custom.name.ToLowerInvariant()] = custom;
            error.stretchHeight = true;
            error.normal.textColor = Color.red;
            m_Styles = styles;
        }

        // The style of that name in any case; none when no style has it.
        public GUIStyle LookupStyle(string name)
        {
            if (IsDestroyed())
            {
                Debug.LogError("GUISkin is NULL");
                return null;
            }
            if (m_Styles == null)
                Apply();
            return (GUIStyle)m_Styles[name != null ? name.ToLowerInvariant() : ""];
        }

        // The style of that name, else (with a warning) the error style.
        public GUIStyle StyleOrError(string name)
        {
            GUIStyle style = LookupStyle(name);
            if (style == null)
            {
                Debug.LogWarning("Unable to find style '" + name + "' in skin '" +
                                 (GetInstanceID() != 0 && !IsDestroyed() ? this.name : "") + "' " +
                                 (Event.current != null ? Event.current.rawType.ToString() : "<called outside OnGUI>"));
                style = error;
            }
            return style;
        }

        // A skin that had an engine object which is gone; one made only in managed code has none.
        bool IsDestroyed()
        {
            return GetInstanceID() != 0 && this == null;
        }

        // Makes this the current skin; its font (none: the built-in one) becomes the GUI's default.
        internal void Activate()
        {
            if (m_Styles == null && !IsDestroyed())
                Apply();
            s_Current = this;
            GUIStyle.SetDefaultFont(m_Font);
        }
    }
}
