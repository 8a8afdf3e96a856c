// The modal notice: a popup from the resources showing one localised text and, by its kind, one
// of several icons (or none); it stays until its close control is used.
using System;
using KorvaEngine;
using Object = KorvaEngine.Object;

public class IconLoader : MonoBehaviour
{
    public const int BonusKind = 6;
    public const float PopupDepth = -5f;
    public const float BonusPopupDepth = -10f;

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
        Object.Destroy(gameObject);
    }
}
