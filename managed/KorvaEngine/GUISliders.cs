// Sliders and scrollbars: a slider is a track with a thumb between two values; a scrollbar is a
// slider whose thumb covers a page of the range, between two arrow buttons that step while held.
namespace KorvaEngine
{
    public partial class GUI
    {
        // Suffixes of the styles a named scrollbar style brings: "horizontalscrollbar" + "thumb"
        // is the skin's own horizontal thumb slot, and so on.
        const string kThumbSuffix = "thumb";
        const string kLeftButtonSuffix = "leftbutton";
        const string kRightButtonSuffix = "rightbutton";
        const string kUpButtonSuffix = "upbutton";
        const string kDownButtonSuffix = "downbutton";

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSlider(position, value, leftValue, rightValue, skin.horizontalSlider,
                                    skin.horizontalSliderThumb);
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue,
                                             GUIStyle slider, GUIStyle thumb)
        {
            int id = GUIUtility.AllocateControlId(sliderHint, FocusKind.Interactive, position);
            return Slider(position, value, 0, leftValue, rightValue, slider, thumb, true, id);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return VerticalSlider(position, value, topValue, bottomValue, skin.verticalSlider,
                                  skin.verticalSliderThumb);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue,
                                           GUIStyle slider, GUIStyle thumb)
        {
            int id = GUIUtility.AllocateControlId(sliderHint, FocusKind.Interactive, position);
            return Slider(position, value, 0, topValue, bottomValue, slider, thumb, false, id);
        }

        // The generic slider every slider and scrollbar ends in.
        public static float Slider(Rect position, float value, float size, float start, float end, GUIStyle slider,
                                   GUIStyle thumb, bool horiz, int id)
        {
            GUIUtility.RequireInOnGUI();
            SliderHandler handler = new SliderHandler(position.x, position.y, position.width, position.height, value,
                                                      size, start, end, slider, thumb, horiz, id);
            return handler.HandleEvent();
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                                float rightValue)
        {
            GUISkin s = skin;
            return Scroller(position, value, size, leftValue, rightValue, s.horizontalScrollbar,
                            s.horizontalScrollbarThumb, s.horizontalScrollbarLeftButton,
                            s.horizontalScrollbarRightButton, true);
        }

        // The thumb and the buttons are the skin's styles named after the style with a suffix.
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue,
                                                float rightValue, GUIStyle style)
        {
            GUISkin s = skin;
            string name = style != null ? style.name : "";
            return Scroller(position, value, size, leftValue, rightValue, style, s.StyleOrError(name + kThumbSuffix),
                            s.StyleOrError(name + kLeftButtonSuffix), s.StyleOrError(name + kRightButtonSuffix), true);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
        {
            GUISkin s = skin;
            return Scroller(position, value, size, topValue, bottomValue, s.verticalScrollbar, s.verticalScrollbarThumb,
                            s.verticalScrollbarUpButton, s.verticalScrollbarDownButton, false);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                                              GUIStyle style)
        {
            GUISkin s = skin;
            string name = style != null ? style.name : "";
            return Scroller(position, value, size, topValue, bottomValue, style, s.StyleOrError(name + kThumbSuffix),
                            s.StyleOrError(name + kUpButtonSuffix), s.StyleOrError(name + kDownButtonSuffix), false);
        }

        // A scrollbar: the track between its two arrow buttons, whose sizes are the buttons'
        // fixed sizes along the bar.
        internal static float Scroller(Rect position, float value, float size, float start, float end, GUIStyle slider,
                                       GUIStyle thumb, GUIStyle decrease, GUIStyle increase, bool horiz)
        {
            GUIUtility.RequireInOnGUI();
            int id = GUIUtility.AllocateControlId(sliderHint, FocusKind.Unfocusable, position);
            Rect track, decreaseRect, increaseRect;
            if (horiz)
            {
                track = new Rect(position.x + decrease.fixedWidth, position.y,
                                 position.width - decrease.fixedWidth - increase.fixedWidth, position.height);
                decreaseRect = new Rect(position.x, position.y, decrease.fixedWidth, position.height);
                increaseRect =
                    new Rect(position.xMax - increase.fixedWidth, position.y, increase.fixedWidth, position.height);
            }
            else
            {
                track = new Rect(position.x, position.y + decrease.fixedHeight, position.width,
                                 position.height - decrease.fixedHeight - increase.fixedHeight);
                decreaseRect = new Rect(position.x, position.y, position.width, decrease.fixedHeight);
                increaseRect =
                    new Rect(position.x, position.yMax - increase.fixedHeight, position.width, increase.fixedHeight);
            }
            value = Slider(track, value, size, start, end, slider, thumb, horiz, id);
            bool released = Event.current.type == EventType.MouseUp;
            float direction = end <= start ? -1 : 1;
            if (ScrollerArrowStep(id, decreaseRect, decrease))
                value -= scrollStepSize * direction;
            if (ScrollerArrowStep(id, increaseRect, increase))
                value += scrollStepSize * direction;
            if (released && Event.current.type == EventType.Used)
                scrollControlID = 0;
            if (end <= start)
                return Mathf.Clamp(value, end, start - size);
            return Mathf.Clamp(value, start, end - size);
        }

        // An arrow of a scrollbar: steps on the first repaint after the press, again 250 ms
        // later, then every 30 ms while held.
        static bool ScrollerArrowStep(int scrollerID, Rect position, GUIStyle style)
        {
            if (!RepeatButtonCore(position, GUIContentItem.empty, style, FocusKind.Unfocusable))
                return false;
            int previous = scrollControlID;
            scrollControlID = scrollerID;
            bool step;
            double now = RepeatClockNow();
            if (previous == scrollerID)
            {
                step = now >= pageRepeatTime;
                if (step)
                {
                    changed = true;
                    pageRepeatTime = now + 30;
                }
            }
            else
            {
                step = true;
                changed = true;
                pageRepeatTime = now + 250;
            }
            if (Event.current.type == EventType.Repaint)
                InternalRepaintEditorWindow();
            return step;
        }
    }
}
