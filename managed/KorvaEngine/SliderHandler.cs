// One call of the GUI's generic slider for one event: the sliders and scrollbars all end here.
// It reacts to presses, drags and releases, draws the track and the thumb, and repeats page
// steps while the track is held. Only the per-id drag record and the GUI-wide hot control and
// page-repeat timer outlive the call.
namespace KorvaEngine
{
    // What a slider keeps under its control id between events.
    internal sealed class SliderDragState
    {
        public float dragStartPosition;
        public float dragStartValue;
        public bool dragging;
    }

    internal struct SliderHandler
    {
        const float kPageRepeatDelay = 250;
        const float kPageRepeatInterval = 30;
        const float kThumbHitSize = 12;

        readonly Rect position;
        readonly float value;
        readonly float pageSize;
        readonly float start;
        readonly float end;
        readonly GUIStyle sliderStyle;
        readonly GUIStyle thumbStyle;
        readonly bool horizontal;
        readonly int controlId;
        Rect thumbRectCache;
        bool thumbRectCached;

        public SliderHandler(float x, float y, float width, float height, float value, float pageSize, float start,
                             float end, GUIStyle sliderStyle, GUIStyle thumbStyle, bool horizontal, int controlId)
        {
            position = new Rect(x, y, width, height);
            this.value = value;
            this.pageSize = pageSize;
            this.start = start;
            this.end = end;
            this.sliderStyle = sliderStyle;
            this.thumbStyle = thumbStyle;
            this.horizontal = horizontal;
            this.controlId = controlId;
            thumbRectCache = new Rect();
            thumbRectCached = false;
        }

        public float HandleEvent()
        {
            if (sliderStyle == null || thumbStyle == null)
                return value;
            switch (Event.current.TypeSeenByControl(controlId))
            {
                case EventType.MouseDown:
                    return HandleMouseDown();
                case EventType.MouseUp:
                    return HandleMouseUp();
                case EventType.MouseDrag:
                    return HandleMouseDrag();
                case EventType.Repaint:
                    return HandleRepaint();
            }
            return value;
        }

        // With equal ends there is no range to map pixels to: presses do nothing and no thumb is
        // drawn (its rectangle would not be finite).
        bool HasRange
        {
            get { return start != end; }
        }

        float HandleMouseDown()
        {
            Event evt = Event.current;
            if (!position.Contains(evt.mousePosition) || !HasRange)
                return value;
            GUI.pageRepeatSide = 0;
            GUIUtility.capturedControl = controlId;
            evt.Use();
            if (ThumbHitRect().Contains(evt.mousePosition))
            {
                BeginDrag(ClampedValue());
                return value;
            }
            GUI.changed = true;
            if (PagesOnTrackClick())
            {
                DragState().dragging = false;
                GUI.pageRepeatTime = GUI.RepeatClockNow() + kPageRepeatDelay;
                GUI.pageRepeatSide = SideOfMouse();
                return PageStepValue();
            }
            float v = ValueAtMouse();
            BeginDrag(v);
            return ClampValue(v);
        }

        float HandleMouseDrag()
        {
            if (GUIUtility.capturedControl != controlId)
                return value;
            SliderDragState drag = DragState();
            if (!drag.dragging)
                return value;
            GUI.changed = true;
            Event.current.Use();
            return ClampValue(drag.dragStartValue + (MouseAlong() - drag.dragStartPosition) / PixelsPerValue());
        }

        float HandleMouseUp()
        {
            if (GUIUtility.capturedControl == controlId)
            {
                Event.current.Use();
                GUIUtility.capturedControl = 0;
            }
            return value;
        }

        float HandleRepaint()
        {
            sliderStyle.Draw(position, GUIContentItem.empty, controlId);
            if (HasRange)
                thumbStyle.Draw(ThumbRectangle(), GUIContentItem.empty, controlId);
            Event evt = Event.current;
            if (GUIUtility.capturedControl != controlId || !position.Contains(evt.mousePosition) || !HasRange)
                return value;
            if (ThumbRectangle().Contains(evt.mousePosition))
            {
                // A track press stops paging once the thumb reaches the mouse.
                if (GUI.pageRepeatSide != 0)
                    GUIUtility.capturedControl = 0;
                return value;
            }
            GUI.InternalRepaintEditorWindow();
            double now = GUI.RepeatClockNow();
            if (now < GUI.pageRepeatTime)
                return value;
            if (SideOfMouse() != GUI.pageRepeatSide)
                return value;
            GUI.pageRepeatTime = now + kPageRepeatInterval;
            if (PagesOnTrackClick())
            {
                DragState().dragging = false;
                GUI.changed = true;
                return PageStepValue();
            }
            return ClampedValue();
        }

        // --- Geometry ---------------------------------------------------------------------------

        float MouseAlong()
        {
            Vector2 mouse = Event.current.mousePosition;
            return horizontal ? mouse.x - position.x : mouse.y - position.y;
        }

        float ThumbLength()
        {
            if (horizontal)
                return thumbStyle.fixedWidth != 0 ? thumbStyle.fixedWidth : thumbStyle.padding.horizontal;
            return thumbStyle.fixedHeight != 0 ? thumbStyle.fixedHeight : thumbStyle.padding.vertical;
        }

        internal float PixelsPerValue()
        {
            if (horizontal)
                return (position.width - sliderStyle.padding.horizontal - ThumbLength()) / (end - start);
            return (position.height - sliderStyle.padding.vertical - ThumbLength()) / (end - start);
        }

        float LowestValue()
        {
            return Mathf.Min(start, end);
        }

        internal float HighestValue()
        {
            return Mathf.Max(start, end) - pageSize;
        }

        float ClampValue(float v)
        {
            float low = LowestValue(), high = HighestValue();
            if (v < low)
                return low;
            return v > high ? high : v;
        }

        float ClampedValue()
        {
            return ClampValue(value);
        }

        internal Rect ThumbRectangle()
        {
            if (thumbRectCached)
                return thumbRectCache;
            float ppv = PixelsPerValue();
            EdgeOffsets pad = sliderStyle.padding;
            float cv = ClampedValue();
            float length = ThumbLength();
            Rect r;
            if (horizontal)
            {
                if (start < end)
                    r = new Rect((cv - start) * ppv + position.x + pad.left, position.y + pad.top,
                                 pageSize * ppv + length, position.height - pad.vertical);
                else
                    r = new Rect((cv + pageSize - start) * ppv + position.x + pad.left, position.y,
                                 pageSize * -ppv + length, position.height);
            }
            else
            {
                if (start < end)
                    r = new Rect(position.x + pad.left, (cv - start) * ppv + position.y + pad.top,
                                 position.width - pad.horizontal, pageSize * ppv + length);
                else
                    r = new Rect(position.x + pad.left, (cv + pageSize - start) * ppv + position.y + pad.top,
                                 position.width - pad.horizontal, pageSize * -ppv + length);
            }
            thumbRectCache = r;
            thumbRectCached = true;
            return r;
        }

        // The thumb widened to at least 12 pixels each way about its centre: small thumbs stay
        // easy to hit.
        internal Rect ThumbHitRect()
        {
            Rect r = ThumbRectangle();
            if (r.width < kThumbHitSize)
            {
                r.x -= (kThumbHitSize - r.width) / 2;
                r.width = kThumbHitSize;
            }
            if (r.height < kThumbHitSize)
            {
                r.y -= (kThumbHitSize - r.height) / 2;
                r.height = kThumbHitSize;
            }
            return r;
        }

        float ValueAtMouse()
        {
            Rect thumb = ThumbRectangle();
            float half = horizontal ? thumb.width * 0.5f : thumb.height * 0.5f;
            return (MouseAlong() - half) / PixelsPerValue() + start - pageSize * 0.5f;
        }

        int SideOfMouse()
        {
            Vector2 mouse = Event.current.mousePosition;
            Rect thumb = ThumbRectangle();
            return (horizontal ? mouse.x > thumb.x : mouse.y > thumb.y) ? 1 : -1;
        }

        bool PagesOnTrackClick()
        {
            return pageSize != 0 && GUI.usePageScrollbars;
        }

        float PageBound()
        {
            Rect thumb = ThumbRectangle();
            return horizontal ? thumb.xMax - position.x : thumb.yMax - position.y;
        }

        internal float PageStepValue()
        {
            float direction = start > end ? -1 : 1;
            float step = (float)(pageSize * direction * 0.9f);
            return ClampValue(MouseAlong() > PageBound() ? (float)(value + step) : (float)(value - step));
        }

        SliderDragState DragState()
        {
            return (SliderDragState)GUIUtility.StateForControl(typeof(SliderDragState), controlId);
        }

        void BeginDrag(float v)
        {
            SliderDragState drag = DragState();
            drag.dragStartPosition = MouseAlong();
            drag.dragStartValue = v;
            drag.dragging = true;
        }
    }
}
