// The missions' one-time information pop-ups: their texts, which of them were shown, and the
// hand-over of a request to the pop-up panel of the HUD.
using KorvaEngine;

public static class PopupRegistry
{
    public const int FlagCount = 15;
    public const int PopupCount = 14;   // indexes 0 to 13 have content; the last flag is spare

    public struct Content
    {
        public string Title;
        public string Body;
    }

    public static bool[] Shown = new bool[FlagCount];

    public static bool IsShown(int index)
    {
        return Shown[index];
    }

    public static void MarkShown(int index)
    {
        if (index >= 0 && index < PopupCount) Shown[index] = true;
    }

    public static void Reset()
    {
        Shown = new bool[FlagCount];
    }

    public static bool[] GetShownFlags()
    {
        return Shown;
    }

    public static void SetShownFlags(bool[] flags)
    {
        bool[] copy = new bool[flags.Length];
        flags.CopyTo(copy, 0);
        Shown = copy;
    }

    public static Content GetContent(int index)
    {
        Content content;
        if (index < 0 || index >= PopupCount)
        {
            content.Title = "";
            content.Body = "";
            return content;
        }
        content.Title = LocalizedText.Get(GameLiterals.PopupTitleKeyPrefix + index);
        content.Body = LocalizedText.Get(GameLiterals.PopupBodyKeyPrefix + index);
        return content;
    }

    public static void Show(int index, bool markShown, bool show, float delay)
    {
        Content content = GetContent(index);
        if (!show) return;
        GameObject root = GameObject.FindWithTag(GameLiterals.HudRootTag);
        if (root == null) return;
        Transform panel = root.transform.Find(GameLiterals.PopupPanelPath);
        if (panel == null) return;
        PopupAnimator animator = panel.GetComponent<PopupAnimator>();
        if (animator == null) return;
        animator.ShowPopup(content.Title, content.Body, delay, markShown, index);
    }
}
