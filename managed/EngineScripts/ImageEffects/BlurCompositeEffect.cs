// A quarter-size separable blur of the image composited back over it with two weights.
using KorvaEngine;

public class BlurCompositeEffect : PostEffectBase
{
    public Shader blurShader;
    public Material blurMaterial;
    public Shader compositeShader;
    public Material compositeMaterial;
    public float compositeFirst = 0.5f;
    public float compositeSecond = 0;
    public float spread = 1.0f;

    public virtual void CreateMaterials()
    {
        blurMaterial = AcquireMaterial(blurShader, blurMaterial);
        compositeMaterial = AcquireMaterial(compositeShader, compositeMaterial);
    }

    void Start()
    {
        CreateMaterials();
        VerifySupport(false);
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        CreateMaterials();
        float w = source.width, h = source.height;
        RenderTexture half = RenderTexture.GetTemporary((int)(w / 2), (int)(h / 2), 0);
        RenderTexture first = RenderTexture.GetTemporary((int)(w / 4), (int)(h / 4), 0);
        RenderTexture second = RenderTexture.GetTemporary((int)(w / 4), (int)(h / 4), 0);
        Graphics.Blit(source, half);
        Graphics.Blit(half, first);
        blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(0, 1.0f * spread / first.height, 0, 0));
        Graphics.Blit(first, second, blurMaterial);
        blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(1.0f * spread / first.width, 0, 0, 0));
        Graphics.Blit(second, first, blurMaterial);
        compositeMaterial.SetTexture(EffectLiterals.CompositeTex, first);
        compositeMaterial.SetFloat(EffectLiterals.CompositeFirst, compositeFirst);
        compositeMaterial.SetFloat(EffectLiterals.CompositeSecond, compositeSecond);
        Graphics.Blit(source, destination, compositeMaterial);
        RenderTexture.ReleaseTemporary(half);
        RenderTexture.ReleaseTemporary(first);
        RenderTexture.ReleaseTemporary(second);
    }
}
