// The controls of the immediate-mode GUI. Pointer controls own the mouse (capturedControl) from
// their press to their release and act on the release inside; they draw through their style
// with their id, which gives the hover, pressed and focused looks. Text and image forms pass
// through the shared content temporaries, so the common call allocates nothing.
using System;

namespace KorvaEngine
{
    public partial class GUI
    {
        // --- Labels and textures ----------------------------------------------------------------

        public static void Label(Rect position, string text)
        {
            LabelCore(position, GUIContentItem.Reuse(text), skin.label);
        }
        public static void Label(Rect position, Texture image)
        {
            LabelCore(position, GUIContentItem.Reuse(image), skin.label);
        }
        public static void Label(Rect position, GUIContentItem content) { LabelCore(position, content, skin.label); }
        public static void Label(Rect position, string text, GUIStyle style)
        {
            LabelCore(position, GUIContentItem.Reuse(text), style);
        }
        public static void Label(Rect position, Texture image, GUIStyle style)
        {
            LabelCore(position, GUIContentItem.Reuse(image), style);
        }
        public static void Label(Rect position, GUIContentItem content, GUIStyle style)
        {
            LabelCore(position, content, style);
        }

        // Labels are the only controls that record tooltips.
        public static void LabelCore(Rect position, GUIContentItem content, GUIStyle style)
        {
            GUIUtility.RequireInOnGUI();
            Event evt = Event.current;
            if (evt.type != EventType.Repaint)
                return;
            style.Draw(position, content, false, false, false, false);
            string tip = content.tooltip;
            if (!string.IsNullOrEmpty(tip) && position.Contains(evt.mousePosition) &&
                GUIClip.visibleRect.Contains(evt.mousePosition))
            {
                s_HoverTooltip = lastTooltip = tip;
                Vector2 corner = GUIUtility.LocalToScreenPoint(new Vector2(position.x, position.y));
                s_TooltipRect = new Rect(corner.x, corner.y, position.width, position.height);
            }
        }

        public static void DrawTexture(Rect position, Texture image)
        {
            DrawTexture(position, image, TextureFitMode.Stretch, true, 0);
        }

        public static void DrawTexture(Rect position, Texture image, TextureFitMode scaleMode)
        {
            DrawTexture(position, image, scaleMode, true, 0);
        }

        public static void DrawTexture(Rect position, Texture image, TextureFitMode scaleMode, bool alphaBlend)
        {
            DrawTexture(position, image, scaleMode, alphaBlend, 0);
        }

        public static void DrawTexture(Rect position, Texture image, TextureFitMode scaleMode, bool alphaBlend,
                                       float imageAspect)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            Rect screen, source;
            if (!TextureRects(position, image, scaleMode, imageAspect, out screen, out source))
                return;
            DrawTextureRecord(screen, image, source, alphaBlend);
        }

        // Where a texture goes in the rectangle and which part of it shows, by fit mode; false
        // for an unknown mode.
        internal static bool TextureRects(Rect position, Texture image, TextureFitMode scaleMode, float imageAspect,
                                          out Rect screen, out Rect source)
        {
            if (imageAspect == 0)
                imageAspect = (float)image.width / (float)image.height;
            float destinationAspect = position.width / position.height;
            screen = position;
            source = new Rect(0, 0, 1, 1);
            switch (scaleMode)
            {
                case TextureFitMode.Stretch:
                    return true;
                case TextureFitMode.Crop:
                    if (imageAspect < destinationAspect)
                    {
                        float s = imageAspect / destinationAspect;
                        source = new Rect(0, (1 - s) * 0.5f, 1, s);
                    }
                    else
                    {
                        float s = destinationAspect / imageAspect;
                        source = new Rect(0.5f - s * 0.5f, 0, s, 1);
                    }
                    return true;
                case TextureFitMode.Fit:
                    if (imageAspect < destinationAspect)
                    {
                        float s = imageAspect / destinationAspect;
                        screen = new Rect(position.x + position.width * (1 - s) * 0.5f, position.y, s * position.width,
                                          position.height);
                    }
                    else
                    {
                        float s = destinationAspect / imageAspect;
                        screen = new Rect(position.x, position.y + position.height * (1 - s) * 0.5f, position.width,
                                          s * position.height);
                    }
                    return true;
                default:
                    return false;
            }
        }

        public static void DrawTextureRegion(Rect position, Texture image, Rect texCoords)
        {
            DrawTextureRegion(position, image, texCoords, true);
        }

        public static void DrawTextureRegion(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            DrawTextureRecord(position, image, texCoords, alphaBlend);
        }

        static void DrawTextureRecord(Rect screen, Texture image, Rect source, bool alphaBlend)
        {
            DrawTextureParams record = new DrawTextureParams();
            record.screenRect = screen;
            record.texture = image;
            record.sourceRect = source;
            record.color = s_Color;
            record.mat = alphaBlend ? blendMaterial : blitMaterial;
            Graphics.DrawTexture(ref record);
        }

        // --- Boxes and buttons ------------------------------------------------------------------

        public static void Box(Rect position, string text) { Box(position, GUIContentItem.Reuse(text), skin.box); }
        public static void Box(Rect position, Texture image) { Box(position, GUIContentItem.Reuse(image), skin.box); }
        public static void Box(Rect position, GUIContentItem content) { Box(position, content, skin.box); }
        public static void Box(Rect position, string text, GUIStyle style)
        {
            Box(position, GUIContentItem.Reuse(text), style);
        }
        public static void Box(Rect position, Texture image, GUIStyle style)
        {
            Box(position, GUIContentItem.Reuse(image), style);
        }

        public static void Box(Rect position, GUIContentItem content, GUIStyle style)
        {
            GUIUtility.RequireInOnGUI();
            int id = GUIUtility.AllocateControlId(boxHint, FocusKind.Unfocusable);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        public static bool Button(Rect position, string text)
        {
            return ButtonCore(position, GUIContentItem.Reuse(text), skin.button);
        }
        public static bool Button(Rect position, Texture image)
        {
            return ButtonCore(position, GUIContentItem.Reuse(image), skin.button);
        }
        public static bool Button(Rect position, GUIContentItem content)
        {
            return ButtonCore(position, content, skin.button);
        }
        public static bool Button(Rect position, string text, GUIStyle style)
        {
            return ButtonCore(position, GUIContentItem.Reuse(text), style);
        }
        public static bool Button(Rect position, Texture image, GUIStyle style)
        {
            return ButtonCore(position, GUIContentItem.Reuse(image), style);
        }
        public static bool Button(Rect position, GUIContentItem content, GUIStyle style)
        {
            return ButtonCore(position, content, style);
        }

        // True only from the release in which the button owned the mouse and the mouse is inside.
        public static bool ButtonCore(Rect position, GUIContentItem content, GUIStyle style)
        {
            GUIUtility.RequireInOnGUI();
            int id = GUIUtility.AllocateControlId(buttonHint, FocusKind.Interactive, position);
            Event evt = Event.current;
            EventType type = evt.TypeSeenByControl(id);
            if (type != EventType.Repaint)
                return ClickedInside(position, id, evt, type);
            style.Draw(position, content, id);
            return false;
        }

        // The mouse handling of a control clicked like a button: a press inside captures the mouse,
        // a drag while captured is used, and the release of the capture is used and answers whether
        // it came inside. Every other event, the press and the drag answer false.
        static bool ClickedInside(Rect position, int id, Event evt, EventType type)
        {
            switch (type)
            {
                case EventType.MouseDown:
                    if (position.Contains(evt.mousePosition))
                    {
                        GUIUtility.capturedControl = id;
                        evt.Use();
                    }
                    break;
                case EventType.MouseDrag:
                    if (GUIUtility.capturedControl == id)
                        evt.Use();
                    break;
                case EventType.MouseUp:
                    if (GUIUtility.capturedControl == id)
                    {
                        GUIUtility.capturedControl = 0;
                        evt.Use();
                        return position.Contains(evt.mousePosition);
                    }
                    break;
            }
            return false;
        }

        public static bool RepeatButton(Rect position, string text)
        {
            return RepeatButtonCore(position, GUIContentItem.Reuse(text), skin.button, FocusKind.Interactive);
        }
        public static bool RepeatButton(Rect position, Texture image)
        {
            return RepeatButtonCore(position, GUIContentItem.Reuse(image), skin.button, FocusKind.Interactive);
        }
        public static bool RepeatButton(Rect position, GUIContentItem content)
        {
            return RepeatButtonCore(position, content, skin.button, FocusKind.Interactive);
        }
        public static bool RepeatButton(Rect position, string text, GUIStyle style)
        {
            return RepeatButtonCore(position, GUIContentItem.Reuse(text), style, FocusKind.Interactive);
        }
        public static bool RepeatButton(Rect position, Texture image, GUIStyle style)
        {
            return RepeatButtonCore(position, GUIContentItem.Reuse(image), style, FocusKind.Interactive);
        }
        public static bool RepeatButton(Rect position, GUIContentItem content, GUIStyle style)
        {
            return RepeatButtonCore(position, content, style, FocusKind.Interactive);
        }

        // True in every repaint while held inside, and on the release inside.
        internal static bool RepeatButtonCore(Rect position, GUIContentItem content, GUIStyle style, FocusKind focus)
        {
            GUIUtility.RequireInOnGUI();
            int id = GUIUtility.AllocateControlId(repeatButtonHint, focus, position);
            Event evt = Event.current;
            switch (evt.TypeSeenByControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(evt.mousePosition))
                    {
                        GUIUtility.capturedControl = id;
                        evt.Use();
                    }
                    return false;
                case EventType.MouseUp:
                    if (GUIUtility.capturedControl == id)
                    {
                        GUIUtility.capturedControl = 0;
                        evt.Use();
                        return position.Contains(evt.mousePosition);
                    }
                    return false;
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return id == GUIUtility.capturedControl && position.Contains(evt.mousePosition);
            }
            return false;
        }

        // --- Toggles ----------------------------------------------------------------------------

        public static bool Toggle(Rect position, bool value, string text)
        {
            return Toggle(position, value, GUIContentItem.Reuse(text), skin.toggle);
        }
        public static bool Toggle(Rect position, bool value, Texture image)
        {
            return Toggle(position, value, GUIContentItem.Reuse(image), skin.toggle);
        }
        public static bool Toggle(Rect position, bool value, GUIContentItem content)
        {
            return Toggle(position, value, content, skin.toggle);
        }
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style)
        {
            return Toggle(position, value, GUIContentItem.Reuse(text), style);
        }
        public static bool Toggle(Rect position, bool value, Texture image, GUIStyle style)
        {
            return Toggle(position, value, GUIContentItem.Reuse(image), style);
        }

        public static bool Toggle(Rect position, bool value, GUIContentItem content, GUIStyle style)
        {
            GUIUtility.RequireInOnGUI();
            int id = GUIUtility.AllocateControlId(toggleHint, FocusKind.Interactive, position);
            return ToggleCore(position, id, value, content, style);
        }

        internal static bool ToggleCore(Rect position, int id, bool value, GUIContentItem content, GUIStyle style)
        {
            Event evt = Event.current;
            EventType type = evt.TypeSeenByControl(id);
            if (type == EventType.Repaint)
            {
                style.Draw(position, content, id, value);
            }
            else if (ClickedInside(position, id, evt, type))
            {
                s_Changed = true;
                return !value;
            }
            return value;
        }

        // --- Text fields ------------------------------------------------------------------------

        public static string TextField(Rect position, string text)
        {
            return TextFieldSimple(position, text, -1, false, skin.textField);
        }
        public static string TextField(Rect position, string text, int maxLength)
        {
            return TextFieldSimple(position, text, maxLength, false, skin.textField);
        }
        public static string TextField(Rect position, string text, GUIStyle style)
        {
            return TextFieldSimple(position, text, -1, false, style);
        }
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style)
        {
            return TextFieldSimple(position, text, maxLength, true, style);
        }
        public static string TextArea(Rect position, string text)
        {
            return TextFieldSimple(position, text, -1, true, skin.textArea);
        }
        public static string TextArea(Rect position, string text, int maxLength)
        {
            return TextFieldSimple(position, text, maxLength, true, skin.textArea);
        }
        public static string TextArea(Rect position, string text, GUIStyle style)
        {
            return TextFieldSimple(position, text, -1, true, style);
        }
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style)
        {
            return TextFieldSimple(position, text, maxLength, false, style);
        }

        public static string TextField(Rect position, GUIContentItem content, int maxLength, GUIStyle style)
        {
            int id = GUIUtility.AllocateControlId(FocusKind.Keyboard, position);
            GUIContentItem temporary = GUIContentItem.Reuse(content.text, content.image);
            TextFieldCore(position, id, temporary, false, maxLength, style);
            return temporary.text;
        }

        static string TextFieldSimple(Rect position, string text, int maxLength, bool multiline, GUIStyle style)
        {
            int id = GUIUtility.AllocateControlId(FocusKind.Keyboard, position);
            GUIContentItem content = GUIContentItem.Reuse(text);
            TextFieldCore(position, id, content, multiline, maxLength, style);
            return content.text;
        }

        public static string PasswordField(Rect position, string password, char maskChar)
        {
            return PasswordField(position, password, maskChar, -1, skin.textField);
        }
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength)
        {
            return PasswordField(position, password, maskChar, maxLength, skin.textField);
        }
        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style)
        {
            return PasswordField(position, password, maskChar, -1, style);
        }

        // Shows the mask in repaints and presses; the password comes back unchanged until the
        // keyboard reports done.
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength, GUIStyle style)
        {
            EventType type = Event.current.type;
            string shown = type == EventType.Repaint || type == EventType.MouseDown
                               ? new string(maskChar, password.Length)
                               : password;
            GUIContentItem content = GUIContentItem.Reuse(shown);
            bool saved = s_Changed;
            s_Changed = false;
            int id = GUIUtility.AllocateControlId(FocusKind.Keyboard);
            TextFieldCore(position, id, content, false, maxLength, style, password, maskChar);
            string result = s_Changed ? content.text : password;
            s_Changed = s_Changed || saved;
            return result;
        }

        internal static void TextFieldCore(Rect position, int id, GUIContentItem content, bool multiline, int maxLength,
                                           GUIStyle style)
        {
            TextFieldCore(position, id, content, multiline, maxLength, style, null, '\0');
        }


        // Fields edit through the on-screen keyboard: a press opens it, and what was typed shows
        // from the next repaint on. A secure field (a password) draws what is being typed as its
        // mask, never in the clear.
        internal static void TextFieldCore(Rect position, int id, GUIContentItem content, bool multiline, int maxLength,
                                           GUIStyle style, string secureText, char maskChar)
        {
            if (maxLength >= 0 && content.text.Length > maxLength)
                content.text = content.text.Substring(0, maxLength);
            GUIUtility.RequireInOnGUI();
            TextEditState state = (TextEditState)GUIUtility.StateForControl(typeof(TextEditState), id);
            state.content.text = content.text;
            state.SaveBackup();
            state.position = position;
            state.style = style;
            state.multiline = multiline;
            state.controlId = id;
            // A password never reaches the copy buffer, and its state forgets it with the focus.
            state.isPassword = secureText != null;
            state.ClampIndexes();
            if (state.pendingText != null)
            {
                // Typed into this field's keyboard before another field took it over.
                content.text = maxLength >= 0 && state.pendingText.Length > maxLength
                                   ? state.pendingText.Substring(0, maxLength)
                                   : state.pendingText;
                state.pendingText = null;
                s_Changed = true;
            }
            Event evt = Event.current;
            switch (evt.type)
            {
                case EventType.MouseDown:
                    if (!position.Contains(evt.mousePosition))
                        break;
                    GUIUtility.capturedControl = id;
                    if (hotTextField != -1 && hotTextField != id)
                        CloseFieldKeyboard(hotTextField);
                    hotTextField = id;
                    if (GUIUtility.keyboardControl != id)
                        GUIUtility.keyboardControl = id;
                    state.keyboard =
                        TouchScreenKeyboard.Open(secureText ?? content.text, TouchScreenKeyboardType.Default, true,
                                                 multiline, secureText != null);
                    evt.Use();
                    break;
                case EventType.Repaint:
                    if (state.keyboard != null)
                    {
                        content.text = state.keyboard.text;
                        if (maxLength >= 0 && content.text.Length > maxLength)
                            content.text = content.text.Substring(0, maxLength);
                        if (state.keyboard.done)
                        {
                            state.keyboard = null;
                            s_Changed = true;
                        }
                        if (secureText != null)
                        {
                            string typed = content.text;
                            content.text = new string(maskChar, typed.Length);
                            style.Draw(position, content, id, false);
                            content.text = typed;
                            break;
                        }
                    }
                    style.Draw(position, content, id, false);
                    break;
            }
        }

        // A press on another field: what was typed into the old field's keyboard since its last
        // repaint is kept in its state (the old field returns it at its next call) before the
        // new keyboard takes the device's one keyboard over, so nothing typed is lost.
        static void CloseFieldKeyboard(int fieldID)
        {
            TextEditState old = GUIUtility.FindStateForControl(typeof(TextEditState), fieldID) as TextEditState;
            if (old == null || old.keyboard == null)
                return;
            string typed = old.keyboard.text;
            if (typed != old.content.text)
                old.pendingText = typed;
            old.keyboard = null;
        }

        // --- Toolbars and selection grids -------------------------------------------------------

        public static int Toolbar(Rect position, int selected, string[] texts)
        {
            return Toolbar(position, selected, GUIContentItem.Reuse(texts), skin.button);
        }
        public static int Toolbar(Rect position, int selected, Texture[] images)
        {
            return Toolbar(position, selected, GUIContentItem.Reuse(images), skin.button);
        }
        public static int Toolbar(Rect position, int selected, GUIContentItem[] contents)
        {
            return Toolbar(position, selected, contents, skin.button);
        }
        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style)
        {
            return Toolbar(position, selected, GUIContentItem.Reuse(texts), style);
        }
        public static int Toolbar(Rect position, int selected, Texture[] images, GUIStyle style)
        {
            return Toolbar(position, selected, GUIContentItem.Reuse(images), style);
        }

        public static int Toolbar(Rect position, int selected, GUIContentItem[] contents, GUIStyle style)
        {
            GUIStyle first, mid, last;
            FindStyles(ref style, out first, out mid, out last, "left", "mid", "right");
            return ButtonGridCore(position, selected, contents, contents.Length, style, first, mid, last);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int columns)
        {
            return SelectionGrid(position, selected, GUIContentItem.Reuse(texts), columns, null);
        }
        public static int SelectionGrid(Rect position, int selected, Texture[] images, int columns)
        {
            return SelectionGrid(position, selected, GUIContentItem.Reuse(images), columns, null);
        }
        public static int SelectionGrid(Rect position, int selected, GUIContentItem[] contents, int columns)
        {
            return SelectionGrid(position, selected, contents, columns, null);
        }
        public static int SelectionGrid(Rect position, int selected, string[] texts, int columns, GUIStyle style)
        {
            return SelectionGrid(position, selected, GUIContentItem.Reuse(texts), columns, style);
        }
        public static int SelectionGrid(Rect position, int selected, Texture[] images, int columns, GUIStyle style)
        {
            return SelectionGrid(position, selected, GUIContentItem.Reuse(images), columns, style);
        }

        public static int SelectionGrid(Rect position, int selected, GUIContentItem[] contents, int columns,
                                        GUIStyle style)
        {
            if (style == null)
                style = skin.button;
            return ButtonGridCore(position, selected, contents, columns, style, style, style, style);
        }

        // The first, middle and last styles of a toolbar: the skin's styles named after the
        // style with a suffix, each falling back to the middle one (the middle to the style).
        internal static void FindStyles(ref GUIStyle style, out GUIStyle first, out GUIStyle mid, out GUIStyle last,
                                        string firstSuffix, string midSuffix, string lastSuffix)
        {
            if (style == null)
                style = skin.button;
            string name = style.name;
            mid = skin.LookupStyle(name + midSuffix) ?? style;
            first = skin.LookupStyle(name + firstSuffix) ?? mid;
            last = skin.LookupStyle(name + lastSuffix) ?? mid;
        }

        internal static int ButtonGridCore(Rect position, int selected, GUIContentItem[] contents, int columns,
                                           GUIStyle style, GUIStyle first, GUIStyle mid, GUIStyle last)
        {
            GUIUtility.RequireInOnGUI();
            int count = contents.Length;
            if (count == 0)
                return selected;
            int id = GUIUtility.AllocateControlId(buttonGridHint, FocusKind.Interactive, position);
            int rows = count / columns + (count % columns != 0 ? 1 : 0);
            float horizontalSpacing = TotalHorizontalSpacing(columns, style, first, mid, last);
            float verticalSpacing = Math.Max(style.margin.top, style.margin.bottom) * (rows - 1);
            float elementWidth = (position.width - horizontalSpacing) / columns;
            float elementHeight = (position.height - verticalSpacing) / rows;
            if (style.fixedWidth != 0)
                elementWidth = style.fixedWidth;
            if (style.fixedHeight != 0)
                elementHeight = style.fixedHeight;
            Event evt = Event.current;
            switch (evt.TypeSeenByControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(evt.mousePosition))
                    {
                        Rect[] rects = ElementRects(position, count, columns, elementWidth, elementHeight, style, first,
                                                    mid, last);
                        if (MouseSelection(rects, evt.mousePosition, true) != -1)
                        {
                            GUIUtility.capturedControl = id;
                            evt.Use();
                        }
                    }
                    break;
                case EventType.MouseDrag:
                    if (GUIUtility.capturedControl == id)
                        evt.Use();
                    break;
                case EventType.MouseUp:
                    if (GUIUtility.capturedControl == id)
                    {
                        GUIUtility.capturedControl = 0;
                        evt.Use();
                        Rect[] rects = ElementRects(position, count, columns, elementWidth, elementHeight, style, first,
                                                    mid, last);
                        s_Changed = true;
                        return MouseSelection(rects, evt.mousePosition, true);
                    }
                    break;
                case EventType.Repaint:
                    DrawGrid(position, id, selected, contents, columns, elementWidth, elementHeight, style, first, mid,
                             last);
                    break;
            }
            return selected;
        }

        static void DrawGrid(Rect position, int id, int selected, GUIContentItem[] contents, int columns,
                             float elementWidth, float elementHeight, GUIStyle style, GUIStyle first, GUIStyle mid,
                             GUIStyle last)
        {
            int count = contents.Length;
            GUIClip.Push(position);
            try
            {
                Rect area = new Rect(0, 0, position.width, position.height);
                Rect[] rects = ElementRects(area, count, columns, elementWidth, elementHeight, style, first, mid, last);
                Vector2 mouse = Event.current.mousePosition;
                bool owning = GUIUtility.capturedControl == id;
                int over = MouseSelection(rects, mouse, owning);
                GUIUtility.mouseUsed = GUIUtility.mouseUsed || area.Contains(mouse);
                bool hoverAllowed = (GUIClip.enabled || owning) && (owning || GUIUtility.capturedControl == 0);
                for (int i = 0; i < count; ++i)
                {
                    if (i == selected)
                        continue;
                    GUIStyle elementStyle = ElementStyle(i, count, style, first, mid, last);
                    elementStyle.Draw(rects[i], contents[i], i == over && hoverAllowed, owning && enabled, false,
                                      false);
                }
                if (selected >= 0 && selected < count)
                {
                    GUIStyle elementStyle = ElementStyle(selected, count, style, first, mid, last);
                    bool pressed = owning || (selected == over && GUIUtility.capturedControl == 0);
                    elementStyle.Draw(rects[selected], contents[selected], selected == over && hoverAllowed, pressed,
                                      true, false);
                }
            }
            finally
            {
                GUIClip.Pop();
            }
        }

        static GUIStyle ElementStyle(int i, int count, GUIStyle style, GUIStyle first, GUIStyle mid, GUIStyle last)
        {
            if (count == 1)
                return style;
            if (i == 0)
                return first;
            if (i == count - 1)
                return last;
            return mid;
        }

        internal static float TotalHorizontalSpacing(int columns, GUIStyle style, GUIStyle first, GUIStyle mid,
                                                     GUIStyle last)
        {
            if (columns < 2)
                return 0;
            if (columns == 2)
                return Math.Max(first.margin.right, last.margin.left);
            int between = Math.Max(mid.margin.left, mid.margin.right);
            return Math.Max(first.margin.right, mid.margin.left) + Math.Max(mid.margin.right, last.margin.left) +
                   (columns - 3) * between;
        }

        // The gap after every element uses the first style's right margin (the grid's own style
        // for a single element), whatever the element's own style.
        internal static Rect[] ElementRects(Rect area, int count, int columns, float elementWidth, float elementHeight,
                                            GUIStyle style, GUIStyle first, GUIStyle mid, GUIStyle last)
        {
            Rect[] rects = new Rect[count];
            GUIStyle gapStyle = count > 1 ? first : style;
            float x = area.x, y = area.y;
            int column = 0;
            for (int i = 0; i < count; ++i)
            {
                Rect r = new Rect(x, y, elementWidth, elementHeight);
                r.width = Mathf.Round(r.xMax) - Mathf.Round(r.x);
                r.x = Mathf.Round(r.x);
                rects[i] = r;
                GUIStyle next = i == count - 2 ? last : mid;
                x += elementWidth + Math.Max(gapStyle.margin.right, next.margin.left);
                if (++column >= columns)
                {
                    column = 0;
                    y += elementHeight + Math.Max(style.margin.top, style.margin.bottom);
                    x = area.x;
                }
            }
            return rects;
        }

        internal static int MouseSelection(Rect[] rects, Vector2 point, bool nearest)
        {
            for (int i = 0; i < rects.Length; ++i)
                if (rects[i].Contains(point))
                    return i;
            if (!nearest)
                return -1;
            float best = 10000000f;
            int found = -1;
            for (int i = 0; i < rects.Length; ++i)
            {
                Rect r = rects[i];
                float cx = Mathf.Clamp(point.x, r.xMin, r.xMax);
                float cy = Mathf.Clamp(point.y, r.yMin, r.yMax);
                float d = (point.x - cx) * (point.x - cx) + (point.y - cy) * (point.y - cy);
                if (d < best)
                {
                    best = d;
                    found = i;
                }
            }
            return found;
        }

        // --- Groups -----------------------------------------------------------------------------

        public static void BeginGroup(Rect position) { BeginGroup(position, GUIContentItem.empty, GUIStyle.plain); }
        public static void BeginGroup(Rect position, string text)
        {
            BeginGroup(position, GUIContentItem.Reuse(text), GUIStyle.plain);
        }
        public static void BeginGroup(Rect position, Texture image)
        {
            BeginGroup(position, GUIContentItem.Reuse(image), GUIStyle.plain);
        }
        public static void BeginGroup(Rect position, GUIContentItem content)
        {
            BeginGroup(position, content, GUIStyle.plain);
        }
        public static void BeginGroup(Rect position, GUIStyle style)
        {
            BeginGroup(position, GUIContentItem.empty, style);
        }
        public static void BeginGroup(Rect position, string text, GUIStyle style)
        {
            BeginGroup(position, GUIContentItem.Reuse(text), style);
        }
        public static void BeginGroup(Rect position, Texture image, GUIStyle style)
        {
            BeginGroup(position, GUIContentItem.Reuse(image), style);
        }

        // Until the matching EndGroup, controls use coordinates from the rectangle's corner and
        // are clipped to it.
        public static void BeginGroup(Rect position, GUIContentItem content, GUIStyle style)
        {
            GUIUtility.RequireInOnGUI();
            int id = GUIUtility.AllocateControlId(beginGroupHint, FocusKind.Unfocusable);
            if (!ReferenceEquals(content, GUIContentItem.empty) || !ReferenceEquals(style, GUIStyle.plain))
            {
                Event evt = Event.current;
                if (evt.type == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (position.Contains(evt.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position);
        }

        public static void EndGroup()
        {
            GUIClip.Pop();
        }
    }
}
