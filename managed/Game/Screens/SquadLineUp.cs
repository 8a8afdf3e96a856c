// The squad standing in a row, as the barracks and the results screens show it: slots 30 apart
// centred on 0, each figure turned to face the camera, scaled and with its clips at random
// speeds, and rank badges whose insignia change with a promotion effect in front of them.
using KorvaEngine;

public static class SquadLineUp
{
    public const float SlotSpacing = 30f;
    public const float FigureY = -76f;
    public const float BadgeY = -26f;
    public const float FigureScale = 7f;
    public const float SlowestClip = 0.4f;
    public const float EffectLead = -5f;  // the promotion effect sits this far in front of the badge
    public const int CelebrationLayer = 200;

    static readonly Vector3 TurnAxis = new Vector3(0f, 1f, -0.06f);

    // The slot's x: the line-up is centred on 0.
    public static float SlotX(int slot, int count)
    {
        return SlotSpacing * (slot - (count - 1) / 2f);
    }

    // A copy of the prefab in its slot at the line-up's depth (under the parent, when given),
    // turned half round and scaled, its clips drawn at speeds in [0.4, fastestClip).
    public static GameObject PlaceFigure(GameObject prefab, float x, float z, float fastestClip, Transform parent)
    {
        GameObject figure = (GameObject)Object.Instantiate(prefab, new Vector3(x, FigureY, z), Quaternion.identity);
        if (parent != null) figure.transform.parent = parent;
        figure.transform.RotateAroundLocal(TurnAxis, (float)System.Math.PI);
        figure.transform.localScale = new Vector3(FigureScale, FigureScale, FigureScale);
        Animation clips = figure.animation;
        if (clips != null)
            foreach (AnimationState state in clips)
                state.speed = Random.Range(SlowestClip, fastestClip);
        return figure;
    }

    // A soldier's name under his badge takes at most his slot less a gap, so that neighbours' names
    // never run together into one: a name too long for it is set smaller.
    public const float NameRoom = 0.85f;

    public static void ShowName(SpriteText label, string name)
    {
        label.SetText(name);
        float scale = label.transform.lossyScale.x;
        float width = label.GetWidth(name);
        if (scale <= 0f || width <= 0f) return;
        float room = SlotSpacing * NameRoom / scale;
        if (width > room) label.SetCharacterSize(label.characterSize * room / width);
    }

    public static GameObject PlaceBadge(GameObject prefab, float x, float z, int rank)
    {
        GameObject badge = (GameObject)Object.Instantiate(prefab, new Vector3(x, BadgeY, z), prefab.transform.rotation);
        ShowRank(badge, rank);
        return badge;
    }

    public static void ShowRank(GameObject badge, int rank)
    {
        Renderer shown = badge.renderer;
        if (shown != null && shown.material != null)
            shown.material.SetTexture(GameLiterals.MainTextureProperty, ResourceLoader.GetRankTexture(rank, false));
    }

    // Plays the figure's celebration once, over every other clip; false when it has none.
    public static bool Celebrate(GameObject figure, string clip)
    {
        Animation clips = figure != null ? figure.animation : null;
        AnimationState state = clips != null ? clips[clip] : null;
        if (state == null) return false;
        state.wrapMode = WrapMode.Once;
        state.layer = CelebrationLayer;
        clips.CrossFade(clip);
        return true;
    }

    // The badge's promotion: the effect in front of it, then the new insignia.
    public static void Promote(GameObject badge, GameObject effectPrefab, int newRank)
    {
        if (effectPrefab != null)
            Object.Instantiate(effectPrefab, badge.transform.position + new Vector3(0f, 0f, EffectLead),
                               effectPrefab.transform.rotation);
        ShowRank(badge, newRank);
    }
}
