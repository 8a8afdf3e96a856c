// The layout entry of a control whose height depends on its width (word-wrapped text): its
// widths come from the style's minimum and maximum useful widths, its height is measured at the
// width the horizontal placement gave it.
namespace KorvaEngine
{
    internal sealed class WordWrapSizer : LayoutEntry
    {
        readonly GUIContentItem m_Content;
        readonly float m_FixedMinHeight, m_FixedMaxHeight;

        public WordWrapSizer(GUIStyle style, GUIContentItem content, LayoutOption[] options)
            : base(0, 0, 0, 0, style)
        {
            m_Content = new GUIContentItem(content);
            ApplyLayoutOptions(options);
            m_FixedMinHeight = minHeight;
            m_FixedMaxHeight = maxHeight;
        }

        public override void MeasureWidth()
        {
            if (minWidth != 0 && maxWidth != 0)
                return;
            float min, max;
            style.CalcMinMaxWidth(m_Content, out min, out max);
            if (minWidth == 0)
                minWidth = min;
            if (maxWidth == 0)
                maxWidth = max;
        }

        public override void MeasureHeight()
        {
            if (m_FixedMinHeight != 0 && m_FixedMaxHeight != 0)
                return;
            float h = style.CalcHeight(m_Content, rect.width);
            minHeight = m_FixedMinHeight != 0 ? m_FixedMinHeight : h;
            maxHeight = m_FixedMaxHeight != 0 ? m_FixedMaxHeight : h;
        }
    }
}
