// A screen filter of two strengths, the horizontal one scaled by the image's aspect.
using KorvaEngine;

public class AspectStrengthEffect : PostEffectBase
{
    public const float StrengthScale = 0.15625f;

    public Shader strengthShader;
    public Material strengthMaterial;
    public float strengthX = 0.05f;
    public float strengthY = 0.05f;

    public virtual void CreateMaterials()
    {
        strengthMaterial = AcquireMaterial(strengthShader, strengthMaterial);
    }

    void Start()
    {
        CreateMaterials();
        VerifySupport(false);
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        CreateMaterials();
        float aspect = (1.0f * source.width) / (1.0f * source.height);
        float x = strengthX * aspect * StrengthScale, y = strengthY * StrengthScale;
        strengthMaterial.SetVector(EffectLiterals.Strengths, new Vector4(x, y, x, y));
        Graphics.Blit(source, destination, strengthMaterial);
    }
}
