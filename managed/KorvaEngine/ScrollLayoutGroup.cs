// A layout group whose content may be larger than the room it gets: it measures the content's
// natural sizes, asks for at most 32 pixels along a scrolling axis, and when placed in less room
// than the content needs shows a scrollbar and lays the content out at its natural size.
namespace KorvaEngine
{
    internal sealed class ScrollLayoutGroup : LayoutGroup
    {
        public GUIStyle horizontalScrollbarStyle = GUIStyle.plain, verticalScrollbarStyle = GUIStyle.plain;
        public float naturalMinWidth, naturalMaxWidth, naturalMinHeight, naturalMaxHeight;
        public float viewWidth, viewHeight;
        public bool scrollHorizontally = true, scrollVertically = true;
        public bool showHorizontalScrollbar;
        public bool showVerticalScrollbar = false;

        float HorizontalBarThickness()
        {
            return horizontalScrollbarStyle.fixedHeight + horizontalScrollbarStyle.margin.top;
        }

        float VerticalBarThickness()
        {
            return verticalScrollbarStyle.fixedWidth + verticalScrollbarStyle.margin.left;
        }

        public override void MeasureWidth()
        {
            float oldMin = minWidth, oldMax = maxWidth;
            if (scrollHorizontally)
            {
                minWidth = 0;
                maxWidth = 0;
            }
            base.MeasureWidth();
            naturalMinWidth = minWidth;
            naturalMaxWidth = maxWidth;
            if (scrollHorizontally)
            {
                if (minWidth > 32)
                    minWidth = 32;
                if (oldMin != 0)
                    minWidth = oldMin;
                if (oldMax != 0)
                {
                    maxWidth = oldMax;
                    stretchWidth = 0;
                }
            }
        }

        public override void PlaceHorizontally(float x, float width)
        {
            float cw = width - (showVerticalScrollbar ? VerticalBarThickness() : 0);
            if (scrollHorizontally && cw < naturalMinWidth)
            {
                showHorizontalScrollbar = true;
                minWidth = naturalMinWidth;
                maxWidth = naturalMaxWidth;
                base.PlaceHorizontally(x, naturalMinWidth);
                rect.width = width;
                viewWidth = naturalMinWidth;
            }
            else
            {
                showHorizontalScrollbar = false;
                if (scrollHorizontally)
                {
                    minWidth = naturalMinWidth;
                    maxWidth = naturalMaxWidth;
                }
                base.PlaceHorizontally(x, cw);
                rect.width = width;
                viewWidth = cw;
            }
        }

        public override void MeasureHeight()
        {
            float oldMin = minHeight, oldMax = maxHeight;
            if (scrollVertically)
            {
                minHeight = 0;
                maxHeight = 0;
            }
            base.MeasureHeight();
            naturalMinHeight = minHeight;
            naturalMaxHeight = maxHeight;
            if (showHorizontalScrollbar)
            {
                minHeight += HorizontalBarThickness();
                maxHeight += HorizontalBarThickness();
            }
            if (scrollVertically)
            {
                if (minHeight > 32)
                    minHeight = 32;
                if (oldMin != 0)
                    minHeight = oldMin;
                if (oldMax != 0)
                {
                    maxHeight = oldMax;
                    stretchHeight = 0;
                }
            }
        }

        public override void PlaceVertically(float y, float height)
        {
            float ch = height - (showHorizontalScrollbar ? HorizontalBarThickness() : 0);
            if (scrollVertically && ch < naturalMinHeight)
            {
                if (!showHorizontalScrollbar && !showVerticalScrollbar)
                {
                    viewWidth = rect.width - VerticalBarThickness();
                    if (viewWidth < naturalMinWidth)
                        viewWidth = naturalMinWidth;
                    float width = rect.width;
                    PlaceHorizontally(rect.x, viewWidth);
                    MeasureHeight();
                    rect.width = width;
                }
                float oldMin = minHeight, oldMax = maxHeight;
                minHeight = naturalMinHeight;
                maxHeight = naturalMaxHeight;
                base.PlaceVertically(y, naturalMinHeight);
                minHeight = oldMin;
                maxHeight = oldMax;
                rect.height = height;
                viewHeight = naturalMinHeight;
            }
            else
            {
                if (scrollVertically)
                {
                    minHeight = naturalMinHeight;
                    maxHeight = naturalMaxHeight;
                }
                base.PlaceVertically(y, ch);
                rect.height = height;
                viewHeight = ch;
            }
        }
    }
}
