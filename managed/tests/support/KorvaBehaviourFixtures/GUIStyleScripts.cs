// Scripts that set up GUI styles and measure with them the way the GUI's controls do.
using System;
using System.Reflection;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class GUIStyleCalls
    {
        const BindingFlags kAll =
            BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
        // Keeps the last style alive while the test reads its native record.
        public static GUIStyle kept;

        static long Pointer(GUIStyle style)
        {
            return ((IntPtr)typeof(GUIStyle).GetField("m_Ptr", kAll).GetValue(style)).ToInt64();
        }

        // A style with every cached setting changed; its native record's address.
        public static string Configured(Texture2D hoverBackground, Font font)
        {
            GUIStyle style = new GUIStyle();
            style.name = "button";
            style.normal.textColor = new Color(0.25f, 0.5f, 0.75f, 1);
            style.hover.background = hoverBackground;
            style.toggledFocused.textColor = Color.white;
            style.border.left = 1;
            style.padding.right = 2;
            style.margin.top = 3;
            style.overflow.bottom = 4;
            style.font = font;
            style.imagePlacement = ImagePosition.ImageAbove;
            style.alignment = 4;
            style.wordWrap = true;
            style.clipping = TextClipping.Overflow;
            style.contentOffset = new Vector2(5, 6);
            style.textScroll = new Vector2(7, 8);
            style.fixedWidth = 9;
            style.fixedHeight = 10;
            style.fontSize = 11;
            style.fontStyle = 2;
            kept = style;
            return Pointer(style).ToString();
        }

        // Measures through the calls: size, height, widths, line height and a cursor round trip.
        public static string Measured(string text)
        {
            GUIStyle style = new GUIStyle();
            style.padding.left = 3;
            style.padding.right = 5;
            style.padding.top = 2;
            style.padding.bottom = 4;
            kept = style;
            Vector2 size = style.CalcSize(text, null);
            float min, max;
            style.CalcMinMaxWidth(text, null, out min, out max);
            Rect box = new Rect(0, 0, 200, 40);
            Vector2 end = style.GetCursorPixelPosition(box, text, null, text.Length);
            int index = style.GetCursorStringIndex(box, text, null, end + new Vector2(1, 1));
            return Pointer(style) + " " + size.x + " " + size.y + " " + style.CalcHeight(text, null, 100) + " " + min +
                   " " + max + " " + style.lineHeight + " " + end.x + " " + end.y + " " + index;
        }

        // A style whose native record is gone raises instead of touching it.
        public static string Freed()
        {
            GUIStyle style = new GUIStyle();
            typeof(GUIStyle).GetMethod("Cleanup", kAll).Invoke(null, new object[] { style });
            return Api.Try(() => style.CalcSize("a", null).ToString());
        }

        public static void DefaultFont(Font font)
        {
            GUIStyle.SetDefaultFont(font);
        }

        public static string Flags()
        {
            Type type = typeof(GUIStyle);
            return type.GetProperty("cursorFlashOffset", kAll).GetValue(null, null) + " " +
                   type.GetProperty("anyTouchesOnScreen", kAll).GetValue(null, null);
        }
    }
}
