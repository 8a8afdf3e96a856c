// Gives this object's text the font of the one language that needs its own font, once, the
// first frame it runs: highlighted texts also take the highlighted material and colour; every
// switched text is set a little narrower.
using KorvaEngine;

public class LanguageFontSwitch : MonoBehaviour
{
    public static readonly Color HighlightedColor = new Color(0.96484375f, 0.56640625f, 0.1171875f, 1f);
    public const float SwitchedSpacing = 0.9f;

    public bool highlighted;
    public bool applied;

    void Update()
    {
        if (applied) return;
        applied = true;
        if (LocalizedText.language != GameLiterals.LanguageCodeF) return;
        SpriteText text = GetComponent<SpriteText>();
        if (text == null) return;
        if (text.ViewCamera == null)
        {
            GameObject holder = GameObject.FindWithTag(GameLiterals.TransitionCameraTag);
            if (holder != null && holder.camera != null) text.ViewCamera = holder.camera;
        }
        TextAsset definition = Load<TextAsset>(GameLiterals.LanguageFontDefinitionPath);
        Material material = Load<Material>(highlighted ? GameLiterals.LanguageFontHighlightedMaterialPath
                                                       : GameLiterals.LanguageFontPlainMaterialPath);
        text.SetFont(definition, material);
        if (highlighted) text.SetColor(HighlightedColor);
        text.SetCharacterSpacing(SwitchedSpacing);
    }

    static T Load<T>(string path) where T : Object
    {
        Object found = Resources.Load(path);
        T wanted = found as T;
        if (found != null && wanted == null) Debug.LogError(path + GameLiterals.WrongResourceKindSuffix);
        return wanted;
    }
}
