// Stand-in for the notice pop-up loader, of which only the asking is needed yet: it records each
// notice asked for (text and kind, in order) until the pop-up's own issue shows them. Its owner
// replaces this file with the whole behaviour.
using System.Collections.Generic;

public static class IconLoader
{
    public struct Notice
    {
        public string text;
        public int kind;  // 0-7: the icon; 6 fills the server reward into the text
    }

    public static readonly List<Notice> Shown = new List<Notice>();

    public static void ShowNotice(string text, int kind)
    {
        Notice notice;
        notice.text = text;
        notice.kind = kind;
        Shown.Add(notice);
    }
}
