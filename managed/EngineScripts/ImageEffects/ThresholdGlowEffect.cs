// A glow of the image's bright parts: a half-size bright pass, a quarter-size blur twice over,
// composited at full size and weighted by a last bright-pass stage.
using KorvaEngine;

public class ThresholdGlowEffect : PostEffectBase
{
    public const float Unit = 1.0f / 512.0f;

    public Shader compositeShader;
    public Material compositeMaterial;
    public Shader blurShader;
    public Material blurMaterial;
    public Shader brightPassShader;
    public Material brightPassMaterial;
    public float firstWeight = 0.375f;
    public float finalWeight = 0.2f;
    public float secondWeight = 0.1f;
    public float spread = 1.5f;

    public virtual void CreateMaterials()
    {
        compositeMaterial = AcquireMaterial(compositeShader, compositeMaterial);
        blurMaterial = AcquireMaterial(blurShader, blurMaterial);
        brightPassMaterial = AcquireMaterial(brightPassShader, brightPassMaterial);
    }

    void Start()
    {
        CreateMaterials();
        VerifySupport(false);
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        CreateMaterials();
        int w = source.width, h = source.height;
        float aspect = (1.0f * w) / (1.0f * h);
        RenderTexture full = RenderTexture.GetTemporary(w, h, 0);
        RenderTexture half = RenderTexture.GetTemporary(w / 2, h / 2, 0);
        RenderTexture first = RenderTexture.GetTemporary(w / 4, h / 4, 0);
        RenderTexture second = RenderTexture.GetTemporary(w / 4, h / 4, 0);
        Graphics.Blit(source, half, brightPassMaterial, 0);
        Graphics.Blit(half, first);
        for (int i = 0; i < 2; i++)
        {
            blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(0, spread * Unit, 0, 0));
            Graphics.Blit(first, second, blurMaterial);
            blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(spread * Unit / aspect, 0, 0, 0));
            Graphics.Blit(second, first, blurMaterial);
        }
        compositeMaterial.SetFloat(EffectLiterals.FirstWeight, firstWeight);
        compositeMaterial.SetFloat(EffectLiterals.SecondWeight, secondWeight);
        compositeMaterial.SetTexture(EffectLiterals.CompositeTex, first);
        Graphics.Blit(source, full, compositeMaterial);
        brightPassMaterial.SetFloat(EffectLiterals.FinalWeight, finalWeight);
        Graphics.Blit(full, destination, brightPassMaterial, 1);
        RenderTexture.ReleaseTemporary(full);
        RenderTexture.ReleaseTemporary(half);
        RenderTexture.ReleaseTemporary(first);
        RenderTexture.ReleaseTemporary(second);
    }
}
