// A glow over the image: a tinted quarter-size copy, blurred by cone passes and added back.
using KorvaEngine;

public class BloomGlowEffect : MonoBehaviour
{
    public Shader compositeShader;
    public Shader blurShader;
    public Shader downsampleShader;
    public float glowIntensity = 1.5f;
    public int blurIterations = 3;
    public float blurSpread = 0.7f;
    public Color glowTint = new Color(1, 1, 1, 0);

    Material compositeMaterial, blurMaterial, downsampleMaterial;

    Material CompositeMaterial
    {
        get {
            return compositeMaterial != null ? compositeMaterial
                                             : (compositeMaterial = ScreenEffectUtil.MakeMaterial(compositeShader));
        }
    }

    Material BlurMaterial
    {
        get { return blurMaterial != null ? blurMaterial : (blurMaterial = ScreenEffectUtil.MakeMaterial(blurShader)); }
    }

    Material DownsampleMaterial
    {
        get {
            return downsampleMaterial != null ? downsampleMaterial
                                              : (downsampleMaterial = ScreenEffectUtil.MakeMaterial(downsampleShader));
        }
    }

    static bool Supported(Material material)
    {
        return material != null && material.shader.isSupported;
    }

    void Start()
    {
        if (!SystemInfo.supportsImageEffects)
        {
            enabled = false;
            return;
        }
        if (!downsampleShader)
        {
            Debug.Log(SceneEffectProperties.MissingBloomDownsampleLine);
            enabled = false;
            return;
        }
        // All three are checked (and made) even when the first already fails.
        bool blur = Supported(BlurMaterial), composite = Supported(CompositeMaterial),
             downsample = Supported(DownsampleMaterial);
        if (!blur || !composite || !downsample)
            enabled = false;
    }

    void OnDisable()
    {
        ScreenEffectUtil.DestroyMaterial(compositeMaterial);
        ScreenEffectUtil.DestroyMaterial(blurMaterial);
        ScreenEffectUtil.DestroyMaterial(downsampleMaterial);
        compositeMaterial = blurMaterial = downsampleMaterial = null;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        glowIntensity = Mathf.Clamp(glowIntensity, 0, 10);
        blurIterations = Mathf.Clamp(blurIterations, 0, 30);
        blurSpread = Mathf.Clamp(blurSpread, 0.5f, 1);
        RenderTexture a = RenderTexture.GetTemporary(source.width / 4, source.height / 4, 0);
        RenderTexture b = RenderTexture.GetTemporary(source.width / 4, source.height / 4, 0);

        Color tint = glowTint;
        tint.a /= 4;
        DownsampleMaterial.SetColor(SceneEffectProperties.Color, tint);
        Graphics.Blit(source, a, DownsampleMaterial);

        float boost = Mathf.Clamp01((glowIntensity - 1) / 4);
        BlurMaterial.SetColor(SceneEffectProperties.Color, new Color(1, 1, 1, 0.25f + boost));
        bool lastInA = true;
        for (int i = 0; i < blurIterations; i++)
        {
            float o = 0.5f + i * blurSpread;
            Vector2[] taps = { new Vector2(o, o), new Vector2(-o, o), new Vector2(o, -o), new Vector2(-o, -o) };
            if (i % 2 == 0)
                Graphics.BlitMultiTap(a, b, BlurMaterial, taps);
            else
                Graphics.BlitMultiTap(b, a, BlurMaterial, taps);
            lastInA = i % 2 != 0;
        }

        Graphics.Blit(source, destination);
        CompositeMaterial.SetColor(SceneEffectProperties.Color, new Color(1, 1, 1, Mathf.Clamp01(glowIntensity)));
        Graphics.Blit(lastInA ? a : b, destination, CompositeMaterial);
        RenderTexture.ReleaseTemporary(a);
        RenderTexture.ReleaseTemporary(b);
    }
}
