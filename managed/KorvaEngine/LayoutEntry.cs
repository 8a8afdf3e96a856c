// One leaf of the automatic layout tree: the sizes a control asked for, how much of the spare
// room it takes (stretch weights), its style, and the rectangle the layout pass hands it. The
// options that constrain an entry are LayoutOption pairs of a kind and a boxed value.
using System;
using System.Text;

namespace KorvaEngine
{
    public enum LayoutOptionKind
    {
        FixedWidth = 0,
        FixedHeight = 1,
        MinWidth = 2,
        MaxWidth = 3,
        MinHeight = 4,
        MaxHeight = 5,
        StretchWidth = 6,
        StretchHeight = 7,
        AlignStart = 8,
        AlignMiddle = 9,
        AlignEnd = 10,
        AlignJustify = 11,
        EqualSize = 12,
        Spacing = 13
    }

    public sealed class LayoutOption
    {
        internal LayoutOptionKind kind;
        internal object value;

        internal LayoutOption(LayoutOptionKind kind, object value)
        {
            this.kind = kind;
            this.value = value;
        }
    }

    internal class LayoutEntry
    {
        public float minWidth, maxWidth, minHeight, maxHeight;
        public Rect rect = new Rect(0, 0, 0, 0);
        public int stretchWidth, stretchHeight;
        GUIStyle m_Style = GUIStyle.plain;

        internal static readonly Rect placeholderRect = new Rect(0, 0, 1, 1);
        protected static int indent;

        public LayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style ?? GUIStyle.plain;
        }

        public LayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
                           LayoutOption[] options)
            : this(minWidth, maxWidth, minHeight, maxHeight, style)
        {
            ApplyLayoutOptions(options);
        }

        public GUIStyle style
        {
            get { return m_Style; }
            set
            {
                m_Style = value;
                ApplyStyle(value);
            }
        }

        public virtual void ApplyLayoutOptions(LayoutOption[] options)
        {
            if (options == null)
                return;
            foreach (LayoutOption option in options)
            {
                switch (option.kind)
                {
                    case LayoutOptionKind.FixedWidth:
                        minWidth = maxWidth = (float)option.value;
                        stretchWidth = 0;
                        break;
                    case LayoutOptionKind.FixedHeight:
                        minHeight = maxHeight = (float)option.value;
                        stretchHeight = 0;
                        break;
                    case LayoutOptionKind.MinWidth:
                        minWidth = (float)option.value;
                        if (maxWidth < minWidth)
                            maxWidth = minWidth;
                        break;
                    case LayoutOptionKind.MaxWidth:
                        maxWidth = (float)option.value;
                        if (maxWidth < minWidth)
                            minWidth = maxWidth;
                        stretchWidth = 0;
                        break;
                    case LayoutOptionKind.MinHeight:
                        minHeight = (float)option.value;
                        if (maxHeight < minHeight)
                            maxHeight = minHeight;
                        break;
                    case LayoutOptionKind.MaxHeight:
                        maxHeight = (float)option.value;
                        if (maxHeight < minHeight)
                            minHeight = maxHeight;
                        stretchHeight = 0;
                        break;
                    case LayoutOptionKind.StretchWidth:
                        stretchWidth = (int)option.value;
                        break;
                    case LayoutOptionKind.StretchHeight:
                        stretchHeight = (int)option.value;
                        break;
                }
            }
            if (maxWidth != 0 && maxWidth < minWidth)
                maxWidth = minWidth;
            if (maxHeight != 0 && maxHeight < minHeight)
                maxHeight = minHeight;
        }

        protected virtual void ApplyStyle(GUIStyle style)
        {
            stretchWidth = style.fixedWidth == 0 && style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight == 0 && style.stretchHeight ? 1 : 0;
            m_Style = style;
        }

        public virtual void PlaceVertically(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        public virtual void PlaceHorizontally(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        public virtual void MeasureHeight()
        {
        }

        public virtual void MeasureWidth()
        {
        }

        public virtual EdgeOffsets GetMargin()
        {
            return m_Style.margin;
        }

        internal bool IsSpace()
        {
            return ReferenceEquals(m_Style, LayoutUtility.spaceStyleNoReset);
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.Append(' ', indent);
            string styleName =
                m_Style != null && !string.IsNullOrEmpty(m_Style.name) ? m_Style.name : "<unnamed style>";
            text.AppendFormat("{0} {1} ({2}, {3}, {4}, {5}) - W: {6}-{7}{8}, H: {9}-{10}{11}",
                              styleName, GetType().Name, rect.x, rect.xMax, rect.y, rect.yMax,
                              minWidth, maxWidth, stretchWidth != 0 ? "+" : "",
                              minHeight, maxHeight, stretchHeight != 0 ? "+" : "");
            return text.ToString();
        }
    }
}
