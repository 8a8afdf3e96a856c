// Fades the renderer's material in, one hundredth of alpha a frame up to 0.85, when asked.
using KorvaEngine;

public class MaterialFadeIn : MonoBehaviour
{
    public const float TargetAlpha = 0.85f;
    public const float Step = 0.01f;

    public bool fading;
    public float alpha;
    public Color baseColor;
    public Color currentColor;

    void Start()
    {
        if (renderer != null) baseColor = renderer.material.color;
    }

    public void StartFade()
    {
        fading = true;
        alpha = 0f;
        currentColor = baseColor;
    }

    void Update()
    {
        if (!fading) return;
        if (alpha < TargetAlpha)
        {
            alpha += Step;
            currentColor.a = alpha;
            if (renderer != null) renderer.material.color = currentColor;
        }
        else
        {
            fading = false;
        }
    }
}
