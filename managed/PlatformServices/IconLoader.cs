// The modal notice: a popup from the resources showing one localised text and, by its kind, one
// of several icons (or none); it stays until its close control is used. Notices shown while one is
// open wait hidden and come one after the other, in the order they were shown.
using System;
using System.Collections.Generic;
using KorvaEngine;
using Object = KorvaEngine.Object;

public class IconLoader : MonoBehaviour
{
    public const int BonusKind = 6;
    public const float PopupDepth = -5f;
    public const float BonusPopupDepth = -10f;

    // The notices open now, oldest first; only the first is on view. They all lie at one place, so
    // two on view at once mixed their texts (each label stands before both panels) and one tap on
    // the close control they share closed them all.
    static readonly List<IconLoader> open = new List<IconLoader>();

    // The open notices, the one on view first and then those waiting behind it.
    public static IconLoader[] Open
    {
        get
        {
            open.RemoveAll(notice => notice == null);
            return open.ToArray();
        }
    }

    public static void Show(string text)
    {
        Show(text, 0);
    }

    public static void Show(string text, int kind)
    {
        GameObject prefab = Resources.Load(GameLiterals.NoticePopupPath, typeof(GameObject)) as GameObject;
        if (prefab == null)
        {
            Debug.LogError(GameLiterals.NoticePopupPath + GameLiterals.MissingNoticePopupText);
            return;
        }
        Vector3 position = new Vector3(0f, 0f, kind == BonusKind ? BonusPopupDepth : PopupDepth);
        GameObject popup = (GameObject)Object.Instantiate(prefab, position, Quaternion.identity);
        // Notices left behind by a scene that has gone are gone with it.
        open.RemoveAll(notice => notice == null);
        IconLoader own = popup.GetComponent<IconLoader>();
        if (own != null)
        {
            if (open.Count > 0) popup.SetActiveRecursively(false);
            open.Add(own);
        }
        string shown = kind == BonusKind ? string.Format(text, Environment.NewLine, GameSettings.GiftMoney)
                                         : string.Format(text, Environment.NewLine);
        Transform label = popup.transform.Find(GameLiterals.NoticeLabelChildName);
        if (label != null)
        {
            SpriteText sprite = label.GetComponent<SpriteText>();
            if (sprite != null) sprite.SetText(shown);
            TextHolder holder = label.GetComponent<TextHolder>();
            if (holder != null) holder.SetText(shown);
        }
        Transform icon = popup.transform.Find(GameLiterals.NoticeIconChildName);
        TextureSwapAndDestroy swap = icon != null ? icon.GetComponent<TextureSwapAndDestroy>() : null;
        if (swap == null) return;
        if (kind == 0) swap.DestroySelf();
        else if (kind >= 2 && kind <= 7) swap.SetTexture(kind - 2);
    }

    public void Close()
    {
        open.Remove(this);
        open.RemoveAll(notice => notice == null);
        Object.Destroy(gameObject);
        if (open.Count > 0 && !open[0].gameObject.active) open[0].gameObject.SetActiveRecursively(true);
    }
}
