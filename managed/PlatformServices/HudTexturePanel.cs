// The controller object's picture popups: each message kind (0 to 20) picks a picture from the
// resources (in the player's language), sizes the copy's inset by the kind's height, places it
// on the screen or at a world point and configures its tracker; queued messages wait a cooldown.
// The HUD marker the missions ask for maps onto it, and what was asked is kept in order.
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using KorvaEngine;

public class HudTexturePanel : MessagePanel
{
    public const float ListX = 0.5f;
    public const float ListTop = 0.6f;
    public const float NameHoldFactor = 2.6f;
    public const float NameRaiseHeights = 4f;
    public const float MessageHeight = 0.1f;
    public const float SmallMessageHeight = 0.08f;
    public const float WorldHeight = 0.025f;
    public const float LargeWorldHeight = 0.03f;
    public const float NameHeight = 0.02f;

    public GameObject popupPrefab;
    public float lineSpacing = 80.0f;

    public struct ShownMarker
    {
        public int kind;
        public float duration;  // seconds
        public Vector3 position;
        public int count;
        public float time;      // Time.time when asked
    }

    public readonly List<ShownMarker> markers = new List<ShownMarker>();

    // The centred inset of a picture of the height (pixels) and aspect (height / width).
    public static Rect InsetForHeight(float height, float aspect)
    {
        float width = aspect != 0f ? height / aspect : 0f;
        return new Rect(-width / 2f, -height / 2f, width, height);
    }

    // --- the queue ---

    protected override void ShowMessage(int kind, float duration, Vector3 position, int variant, int mode)
    {
        Show(kind, duration, position, DefaultItem, 0, variant, 0, 0f, mode);
    }

    protected override void ShowHeaderPair(int kind, float duration, int variant)
    {
        Show(9, duration, new Vector3(0.5f, HeaderY, 0f), DefaultItem, 0, NoVariant, 0, 0f, 0);
        Show(kind, duration, new Vector3(0.5f, HeaderY - lineSpacing / Screen.height, 0f), DefaultItem, 0, variant, 0,
             0f, 0);
    }

    public void ShowList(int kind, float duration, int[] variants)
    {
        int count = variants != null ? variants.Length : 0;
        Show(10, duration * (count == 0 ? 1.0f : HintPopup.HeaderScale(count)), new Vector3(0.5f, ListTop, 0f),
             DefaultItem, 0, NoVariant, 0, 0f, 0);
        float y = ListTop;
        for (int i = 0; i < count; i++)
        {
            y -= lineSpacing / Screen.height;
            Show(kind, duration, new Vector3(ListX, y, 0f), DefaultItem, 0, variants[i], 0,
                 i * GameSettings.PopupItemTime, 3);
        }
        cooldown = messageInterval;
    }

    // --- at once ---

    public void ShowAt(int kind, float duration, Vector3 position)
    {
        Show(kind, duration, position, DefaultItem, 0, NoVariant, 0, 0f, 1);
    }

    // The form that names kind 11's picture by the extra number.
    public void ShowAt(int kind, float duration, Vector3 position, int extra)
    {
        Show(kind, duration, position, DefaultItem, 0, NoVariant, extra, 0f, 1);
    }

    public void ShowAtWithItem(int kind, float duration, Vector3 position, int itemId, int count)
    {
        Show(kind, duration, position, itemId, count, NoVariant, 0, 0f, 1);
    }

    public void ShowCentered(int kind, float duration)
    {
        Show(kind, duration, Centre, DefaultItem, 0, NoVariant, 0, 0f, 2);
    }

    // The HUD marker of the missions: the kind's picture at the world point, named by the count.
    public void ShowMarker(int kind, float duration, Vector3 position, int count)
    {
        ShownMarker marker = new ShownMarker();
        marker.kind = kind;
        marker.duration = duration;
        marker.position = position;
        marker.count = count;
        marker.time = Time.time;
        markers.Add(marker);
        ShowAt(kind, duration, position, count);
    }

    // --- the kinds ---

    static string Number(int value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }

    public static float VariantHeight(int variant)
    {
        return variant == 8 || variant == 9 ? SmallMessageHeight : MessageHeight;
    }

    // The picture of a kind (null: none), its height factor, whether it sits at a world point and
    // whether it is an item picture (drawn at the item depth).
    public static string Picture(int kind, int variant, int extra, out float height, out bool world, out bool header)
    {
        height = MessageHeight;
        world = false;
        header = false;
        switch (kind)
        {
            case 0: case 9: case 10: case 15: case 16: case 17:
                if (variant >= 0 && variant <= 9)
                {
                    height = VariantHeight(variant);
                    return GameLiterals.HudVariantPicturePrefix + Number(variant);
                }
                if (kind == 0) return null;
                header = kind != 17;
                return GameLiterals.HudKindPicturePrefix + Number(kind);
            case 1:
            case 2:
                return GameLiterals.HudKindPicturePrefix + Number(kind);
            case 4: case 5: case 6: case 13: case 14:
                world = true;
                height = kind == 13 ? LargeWorldHeight : WorldHeight;
                return GameLiterals.HudKindPicturePrefix + Number(kind == 14 ? 5 : kind);
            case 11:
                world = true;
                height = WorldHeight;
                return GameLiterals.HudItemPicturePrefix + Number(extra) + GameLiterals.HudMarkerPictureSuffix;
            default:
                return null;
        }
    }

    public static string NamePicture(int itemId)
    {
        switch (itemId)
        {
            case 13: case 15: case 18: return GameLiterals.HudNamePicturePrefix + "13";
            case 16: case 21: return GameLiterals.HudNamePicturePrefix + Number(itemId);
            default: return null;
        }
    }

    static Texture2D Load(string picture)
    {
        return Resources.Load(GameLiterals.HudPicturePath + GameSettings.HudTexturePathPart + picture,
                              typeof(Texture2D)) as Texture2D;
    }

    GuiTextureTracker Copy(Vector3 position)
    {
        if (popupPrefab == null) return null;
        GameObject copy = (GameObject)Object.Instantiate(popupPrefab, position, popupPrefab.transform.rotation);
        return copy.GetComponent<GuiTextureTracker>();
    }

    // The picture onto the copy, its inset by the height factor and its depth; a missing texture
    // leaves the copy's own.
    static void Dress(GuiTextureTracker tracker, string picture, float height, float depth)
    {
        Texture2D texture = Load(picture);
        GUITexture shown = tracker.guiTexture;
        if (texture == null || shown == null) return;
        shown.texture = texture;
        shown.pixelInset =
            InsetForHeight(Screen.height * height, texture.width != 0 ? (float)texture.height / texture.width : 1f);
        Vector3 at = tracker.transform.position;
        at.z = depth;
        tracker.transform.position = at;
    }

    public void Show(int kind, float duration, Vector3 position, int itemId, int count, int variant, int extra,
                     float delay, int mode)
    {
        if (kind == 3)
        {
            ShowItem(duration, position, itemId, count, mode);
            return;
        }
        GuiTextureTracker tracker = Copy(position);
        if (tracker == null) return;
        float height;
        bool world, header;
        string picture = Picture(kind, variant, extra, out height, out world, out header);
        if (picture == null) return;  // the bare copy
        Dress(tracker, picture, height, kind == 11 ? GameSettings.PanelDepthB : GameSettings.PanelDepthA);
        tracker.mode = mode;
        tracker.holdTime = duration;
        if (world) tracker.worldPosition = position;
        bool slides = kind == 0 || kind == 9 || kind == 10 || (kind >= 15 && kind <= 17);
        if (slides && !header) tracker.slideDelay = delay;
    }

    void ShowItem(float duration, Vector3 position, int itemId, int count, int mode)
    {
        GuiTextureTracker tracker = Copy(position);
        if (tracker == null || itemId == 14 || itemId == 17 || itemId >= 27) return;  // the bare copy
        string name = NamePicture(itemId);
        Dress(tracker, GameLiterals.HudItemPicturePrefix + Number(count), WorldHeight, GameSettings.PanelDepthB);
        tracker.mode = mode;
        tracker.holdTime = name != null ? duration * GameSettings.PopupTimeScale : duration;
        tracker.worldPosition = position;
        if (name == null) return;
        GuiTextureTracker label = Copy(position);
        if (label == null) return;
        Dress(label, name, NameHeight, GameSettings.PanelDepthB);
        label.mode = mode;
        label.holdTime = duration * NameHoldFactor;
        label.worldPosition = position;
        label.screenYOffset = NameRaiseHeights * Screen.height * NameHeight;
    }
}
