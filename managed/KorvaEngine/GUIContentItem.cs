// What a control shows: a text, an image and a tooltip. Controls pass plain texts and images
// through shared temporaries, so a call allocates nothing.
using System;

namespace KorvaEngine
{
    [Serializable]
    public class GUIContentItem
    {
        string m_Text = "";
        Texture m_Image;
        string m_Tooltip = "";

        static readonly GUIContentItem s_Text = new GUIContentItem();
        static readonly GUIContentItem s_Image = new GUIContentItem();
        static readonly GUIContentItem s_TextImage = new GUIContentItem();

        // Shown by controls given nothing; never changed.
        public static readonly GUIContentItem empty = new GUIContentItem();

        public GUIContentItem() { }

        public GUIContentItem(string text)
        {
            m_Text = text;
        }

        public GUIContentItem(Texture image)
        {
            m_Image = image;
        }

        public GUIContentItem(string text, string tooltip)
        {
            m_Text = text;
            m_Tooltip = tooltip;
        }

        public GUIContentItem(GUIContentItem source)
        {
            m_Text = source.m_Text;
            m_Image = source.m_Image;
            m_Tooltip = source.m_Tooltip;
        }

        public string text { get { return m_Text; } set { m_Text = value; } }
        public Texture image { get { return m_Image; } set { m_Image = value; } }
        public string tooltip { get { return m_Tooltip; } set { m_Tooltip = value; } }

        // The shared text temporary holding this text.
        internal static GUIContentItem Reuse(string text)
        {
            s_Text.m_Text = text;
            return s_Text;
        }

        // The shared image temporary holding this image.
        internal static GUIContentItem Reuse(Texture image)
        {
            s_Image.m_Image = image;
            return s_Image;
        }

        // The shared text-and-image temporary holding both.
        internal static GUIContentItem Reuse(string text, Texture image)
        {
            s_TextImage.m_Text = text;
            s_TextImage.m_Image = image;
            return s_TextImage;
        }

        // New items, one per text (toolbars and grids keep them for the call).
        internal static GUIContentItem[] Reuse(string[] texts)
        {
            GUIContentItem[] items = new GUIContentItem[texts.Length];
            for (int i = 0; i < texts.Length; ++i)
                items[i] = new GUIContentItem(texts[i]);
            return items;
        }

        internal static GUIContentItem[] Reuse(Texture[] images)
        {
            GUIContentItem[] items = new GUIContentItem[images.Length];
            for (int i = 0; i < images.Length; ++i)
                items[i] = new GUIContentItem(images[i]);
            return items;
        }

        // The controls' id hint: 0 for no text.
        public override int GetHashCode()
        {
            return string.IsNullOrEmpty(m_Text) ? 0 : m_Text.GetHashCode() * 37;
        }
    }
}
