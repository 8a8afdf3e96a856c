// The automatic-layout forms of the controls: each reserves its rectangle in the current layout
// group (sized by its style for its content) and draws the rectangle-based control there.
namespace KorvaEngine
{
    public static class LayoutGUI
    {
        public static void Label(string text, params LayoutOption[] options)
        {
            LabelCore(GUIContentItem.Reuse(text), GUI.skin.label, options);
        }

        public static void LabelCore(GUIContentItem content, GUIStyle style, LayoutOption[] options)
        {
            GUI.LabelCore(LayoutUtility.GetRect(content, style, options), content, style);
        }

        public static bool Button(string text, params LayoutOption[] options)
        {
            return ButtonCore(GUIContentItem.Reuse(text), GUI.skin.button, options);
        }

        public static bool Button(GUIContentItem content, params LayoutOption[] options)
        {
            return ButtonCore(content, GUI.skin.button, options);
        }

        public static bool Button(string text, GUIStyle style, params LayoutOption[] options)
        {
            return ButtonCore(GUIContentItem.Reuse(text), style, options);
        }

        public static bool ButtonCore(GUIContentItem content, GUIStyle style, LayoutOption[] options)
        {
            return GUI.ButtonCore(LayoutUtility.GetRect(content, style, options), content, style);
        }

        public static string TextField(string text, params LayoutOption[] options)
        {
            return TextFieldCore(text, -1, false, GUI.skin.textField, options);
        }

        // Sized for the text being composed while the field has the keyboard.
        public static string TextFieldCore(string text, int maxLength, bool multiline, GUIStyle style,
                                           LayoutOption[] options)
        {
            int id = GUIUtility.AllocateControlId(FocusKind.Keyboard);
            bool focused = GUIUtility.keyboardControl == id;
            GUIContentItem content = GUIContentItem.Reuse(focused ? text + Input.compositionString : text);
            Rect position = LayoutUtility.GetRect(content, style, options);
            if (focused)
                content.text = text;
            GUI.TextFieldCore(position, id, content, multiline, maxLength, style);
            return content.text;
        }

        public static bool Toggle(bool value, GUIContentItem content, params LayoutOption[] options)
        {
            return ToggleCore(value, content, GUI.skin.toggle, options);
        }

        public static bool ToggleCore(bool value, GUIContentItem content, GUIStyle style, LayoutOption[] options)
        {
            return GUI.Toggle(LayoutUtility.GetRect(content, style, options), value, content, style);
        }

        public static void Space(float pixels)
        {
            GUIUtility.RequireInOnGUI();
            if (LayoutUtility.current.topGroup.vertical)
                LayoutUtility.GetRect(0, pixels, LayoutUtility.spaceStyle, new LayoutOption[] { Height(pixels) });
            else
                LayoutUtility.GetRect(pixels, 0, LayoutUtility.spaceStyle, new LayoutOption[] { Width(pixels) });
        }

        public static void StretchSpace()
        {
            GUIUtility.RequireInOnGUI();
            LayoutOption option = LayoutUtility.current.topGroup.vertical
                                      ? new LayoutOption(LayoutOptionKind.StretchHeight, 10000)
                                      : new LayoutOption(LayoutOptionKind.StretchWidth, 10000);
            LayoutUtility.GetRect(0, 0, LayoutUtility.spaceStyle, new LayoutOption[] { option });
        }

        public static void BeginHorizontal(params LayoutOption[] options)
        {
            BeginHorizontalWithStyle(GUIContentItem.empty, GUIStyle.plain, options);
        }

        public static void BeginHorizontalWithStyle(GUIContentItem content, GUIStyle style, LayoutOption[] options)
        {
            LayoutGroup group = LayoutUtility.BeginGroup(style, options, typeof(LayoutGroup));
            group.vertical = false;
            if (!ReferenceEquals(style, GUIStyle.plain))
                GUI.Box(group.rect, content, style);
        }

        public static void EndHorizontal()
        {
            LayoutUtility.EndGroup();
        }

        public static LayoutOption Width(float width)
        {
            return new LayoutOption(LayoutOptionKind.FixedWidth, width);
        }

        public static LayoutOption Height(float height)
        {
            return new LayoutOption(LayoutOptionKind.FixedHeight, height);
        }

        public static LayoutOption MaxWidth(float width)
        {
            return new LayoutOption(LayoutOptionKind.MaxWidth, width);
        }

        public static LayoutOption ExpandWidth(bool expand)
        {
            return new LayoutOption(LayoutOptionKind.StretchWidth, expand ? 1 : 0);
        }

        public static LayoutOption ExpandHeight(bool expand)
        {
            return new LayoutOption(LayoutOptionKind.StretchHeight, expand ? 1 : 0);
        }
    }
}
