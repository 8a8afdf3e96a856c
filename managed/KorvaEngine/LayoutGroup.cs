// A group of the automatic layout tree: children stacked top to bottom or left to right, with
// spacing between them. Measuring sums the children's sizes and stretch weights along the axis
// (the larger of two touching margins is the gap) and takes the widest across it; placing hands
// out the room by one common interpolation between minimum and maximum, then the spare room by
// stretch weight, rounded to whole pixels along the axis.
using System;
using System.Collections.Generic;
using System.Text;

namespace KorvaEngine
{
    internal class LayoutGroup : LayoutEntry
    {
        public List<LayoutEntry> entries = new List<LayoutEntry>();
        public EdgeOffsets margin = new EdgeOffsets();
        public bool vertical = true;
        public float spacing;
        public int windowId = -1;
        public int cursor;
        public int contentStretchWidth = 100, contentStretchHeight = 100;
        public bool hasWidthOption, hasHeightOption;
        public float contentMinWidth = 100, contentMaxWidth = 100, contentMinHeight = 100, contentMaxHeight = 100;

        public LayoutGroup()
            : base(0, 0, 0, 0, GUIStyle.plain)
        {
        }

        public override EdgeOffsets GetMargin()
        {
            return margin;
        }

        public override void ApplyLayoutOptions(LayoutOption[] options)
        {
            if (options == null)
                return;
            base.ApplyLayoutOptions(options);
            foreach (LayoutOption option in options)
            {
                switch (option.kind)
                {
                    case LayoutOptionKind.FixedWidth:
                    case LayoutOptionKind.MinWidth:
                    case LayoutOptionKind.MaxWidth:
                        hasWidthOption = true;
                        break;
                    case LayoutOptionKind.FixedHeight:
                    case LayoutOptionKind.MinHeight:
                    case LayoutOptionKind.MaxHeight:
                        hasHeightOption = true;
                        break;
                    case LayoutOptionKind.Spacing:
                        spacing = (int)option.value;
                        break;
                }
            }
        }

        protected override void ApplyStyle(GUIStyle style)
        {
            base.ApplyStyle(style);
            if (margin == null)
                margin = new EdgeOffsets();
            margin.left = style.margin.left;
            margin.right = style.margin.right;
            margin.top = style.margin.top;
            margin.bottom = style.margin.bottom;
        }

        public void Add(LayoutEntry entry)
        {
            entries.Add(entry);
        }

        public void Rewind()
        {
            cursor = 0;
        }

        public LayoutEntry GetNext()
        {
            if (cursor < entries.Count)
                return entries[cursor++];
            throw new ArgumentException("Getting control " + cursor + "'s position in a group with only " +
                                        entries.Count + " controls when doing " + Event.current.rawType + "\nAborting");
        }

        bool PlainStyle()
        {
            return ReferenceEquals(style, GUIStyle.plain);
        }

        public override void MeasureWidth()
        {
            MeasureAxis(true);
        }

        public override void MeasureHeight()
        {
            MeasureAxis(false);
        }

        static float Min(LayoutEntry e, bool horizontal) { return horizontal ? e.minWidth : e.minHeight; }
        static float Max(LayoutEntry e, bool horizontal) { return horizontal ? e.maxWidth : e.maxHeight; }
        static int Stretch(LayoutEntry e, bool horizontal) { return horizontal ? e.stretchWidth : e.stretchHeight; }
        static int Near(EdgeOffsets m, bool horizontal) { return horizontal ? m.left : m.top; }
        static int Far(EdgeOffsets m, bool horizontal) { return horizontal ? m.right : m.bottom; }

        // One axis of the measuring: widths when horizontal is true, heights otherwise.
        void MeasureAxis(bool horizontal)
        {
            EdgeOffsets padding = style.padding;
            if (entries.Count == 0)
            {
                float pad = Near(padding, horizontal) + Far(padding, horizontal);
                if (horizontal)
                    minWidth = maxWidth = pad;
                else
                    minHeight = maxHeight = pad;
                return;
            }
            float contentMin = 0, contentMax = 0;
            int contentStretch = 0;
            int nearMargin = 0, farMargin = 0;
            bool alongAxis = horizontal != vertical;
            if (!alongAxis)
            {
                bool first = true;
                foreach (LayoutEntry child in entries)
                {
                    if (horizontal)
                        child.MeasureWidth();
                    else
                        child.MeasureHeight();
                    EdgeOffsets m = child.GetMargin();
                    if (!child.IsSpace())
                    {
                        if (first)
                        {
                            nearMargin = Near(m, horizontal);
                            farMargin = Far(m, horizontal);
                            first = false;
                        }
                        else
                        {
                            nearMargin = Math.Min(nearMargin, Near(m, horizontal));
                            farMargin = Math.Min(farMargin, Far(m, horizontal));
                        }
                        if (horizontal)
                        {
                            contentMin = Math.Max(contentMin, child.minWidth + m.left + m.right);
                            contentMax = Math.Max(contentMax, child.maxWidth + m.left + m.right);
                        }
                        else
                        {
                            contentMin = Math.Max(contentMin, child.minHeight);
                            contentMax = Math.Max(contentMax, child.maxHeight);
                        }
                    }
                    contentStretch += Stretch(child, horizontal);
                }
                if (horizontal)
                {
                    contentMin -= nearMargin + farMargin;
                    contentMax -= nearMargin + farMargin;
                }
            }
            else
            {
                int lastFar = 0;
                bool firstNonSpace = true;
                foreach (LayoutEntry child in entries)
                {
                    if (horizontal)
                        child.MeasureWidth();
                    else
                        child.MeasureHeight();
                    EdgeOffsets m = child.GetMargin();
                    if (child.IsSpace())
                    {
                        contentMin += Min(child, horizontal);
                        contentMax += Max(child, horizontal);
                    }
                    else
                    {
                        int gap = firstNonSpace ? 0 : Math.Max(lastFar, Near(m, horizontal));
                        firstNonSpace = false;
                        contentMin += Min(child, horizontal) + spacing + gap;
                        contentMax += Max(child, horizontal) + spacing + gap;
                        lastFar = Far(m, horizontal);
                    }
                    contentStretch += Stretch(child, horizontal);
                }
                contentMin -= spacing;
                contentMax -= spacing;
                nearMargin = Near(entries[0].GetMargin(), horizontal);
                farMargin = lastFar;
            }

            float nearPad = 0, farPad = 0;
            bool paddedByStyle = !PlainStyle() || (horizontal ? hasHeightOption : hasWidthOption);
            if (paddedByStyle)
            {
                nearPad = Math.Max(Near(padding, horizontal), nearMargin);
                farPad = Math.Max(Far(padding, horizontal), farMargin);
            }
            else if (horizontal)
            {
                margin.left = nearMargin;
                margin.right = farMargin;
            }
            else
            {
                margin.top = nearMargin;
                margin.bottom = farMargin;
            }

            if (horizontal)
            {
                contentMinWidth = contentMin;
                contentMaxWidth = contentMax;
                contentStretchWidth = contentStretch;
                minWidth = Math.Max(minWidth, contentMin + nearPad + farPad);
                if (maxWidth == 0)
                {
                    stretchWidth += contentStretch + (style.stretchWidth ? 1 : 0);
                    maxWidth = contentMax + nearPad + farPad;
                }
                else
                {
                    stretchWidth = 0;
                }
                maxWidth = Math.Max(maxWidth, minWidth);
                if (style.fixedWidth != 0)
                {
                    minWidth = maxWidth = style.fixedWidth;
                    stretchWidth = 0;
                }
            }
            else
            {
                contentMinHeight = contentMin;
                contentMaxHeight = contentMax;
                contentStretchHeight = contentStretch;
                minHeight = Math.Max(minHeight, contentMin + nearPad + farPad);
                if (maxHeight == 0)
                {
                    stretchHeight += contentStretch + (style.stretchHeight ? 1 : 0);
                    maxHeight = contentMax + nearPad + farPad;
                }
                else
                {
                    stretchHeight = 0;
                }
                maxHeight = Math.Max(maxHeight, minHeight);
                if (style.fixedHeight != 0)
                {
                    minHeight = maxHeight = style.fixedHeight;
                    stretchHeight = 0;
                }
            }
        }

        public override void PlaceHorizontally(float x, float width)
        {
            base.PlaceHorizontally(x, width);
            PlaceAxis(true, x, width);
        }

        public override void PlaceVertically(float y, float height)
        {
            base.PlaceVertically(y, height);
            if (entries.Count == 0)
                return;
            PlaceAxis(false, y, height);
        }

        static void Place(LayoutEntry child, bool horizontal, float position, float size)
        {
            if (horizontal)
                child.PlaceHorizontally(position, size);
            else
                child.PlaceVertically(position, size);
        }

        void PlaceAxis(bool horizontal, float start, float size)
        {
            float pos = start;
            EdgeOffsets padding = style.padding;
            bool alongAxis = horizontal != vertical;
            if (!alongAxis)
            {
                if (PlainStyle())
                {
                    int ml = Near(margin, horizontal);
                    int mlr = ml + Far(margin, horizontal);
                    foreach (LayoutEntry child in entries)
                    {
                        EdgeOffsets m = child.GetMargin();
                        float childSize = size + mlr - (Near(m, horizontal) + Far(m, horizontal));
                        if (Stretch(child, horizontal) == 0)
                            childSize = Mathf.Clamp(childSize, Min(child, horizontal), Max(child, horizontal));
                        Place(child, horizontal, pos - ml + Near(m, horizontal), childSize);
                    }
                }
                else
                {
                    foreach (LayoutEntry child in entries)
                    {
                        EdgeOffsets m = child.GetMargin();
                        int l = Math.Max(Near(m, horizontal), Near(padding, horizontal));
                        int r = Math.Max(Far(m, horizontal), Far(padding, horizontal));
                        float childSize = size - r - l;
                        if (Stretch(child, horizontal) == 0)
                            childSize = Mathf.Clamp(childSize, Min(child, horizontal), Max(child, horizontal));
                        Place(child, horizontal, pos + l, childSize);
                    }
                }
                return;
            }

            float avail = size;
            if (!PlainStyle())
            {
                float pl = Near(padding, horizontal);
                float pr = Far(padding, horizontal);
                if (entries.Count > 0)
                {
                    pl = Math.Max(pl, Near(entries[0].GetMargin(), horizontal));
                    pr = Math.Max(pr, Far(entries[entries.Count - 1].GetMargin(), horizontal));
                }
                pos += pl;
                avail = size - (pr + pl);
            }
            avail -= spacing * (entries.Count - 1);
            float contentMin = horizontal ? contentMinWidth : contentMinHeight;
            float contentMax = horizontal ? contentMaxWidth : contentMaxHeight;
            int contentStretch = horizontal ? contentStretchWidth : contentStretchHeight;
            float t = 0;
            if (contentMin != contentMax)
                t = Mathf.Clamp((avail - contentMin) / (contentMax - contentMin), 0, 1);
            float extra = 0;
            if (avail > contentMax && contentStretch > 0)
                extra = (avail - contentMax) / contentStretch;
            int lastFar = 0;
            bool firstNonSpace = true;
            foreach (LayoutEntry child in entries)
            {
                float childSize =
                    Mathf.Lerp(Min(child, horizontal), Max(child, horizontal), t) + extra * Stretch(child, horizontal);
                if (!child.IsSpace())
                {
                    EdgeOffsets m = child.GetMargin();
                    int near = firstNonSpace ? 0 : Near(m, horizontal);
                    firstNonSpace = false;
                    pos += Math.Max(lastFar, near);
                    lastFar = Far(m, horizontal);
                }
                Place(child, horizontal, Mathf.Round(pos), Mathf.Round(childSize));
                pos += childSize + spacing;
            }
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder(base.ToString());
            text.Append(" [content min height ").Append(contentMinHeight).Append("]\n");
            indent += 4;
            foreach (LayoutEntry child in entries)
                text.Append(child.ToString()).Append('\n');
            indent -= 4;
            return text.ToString();
        }
    }
}
