// A glow of the image's bright parts at quarter size with optional lens flares (tinted ghosts or
// stretched streaks), screen-blended over the image.
using KorvaEngine;

public class FlareGlowEffect : PostEffectBase
{
    public const float Unit = 1.0f / 512.0f;

    public Shader tintShader;
    public Material tintMaterial;
    public Shader addShader;
    public Material addMaterial;
    public Shader blurShader;
    public Material blurMaterial;
    public Shader finalAddShader;
    public Material finalAddMaterial;
    public Shader screenBlendShader;
    public Material screenBlendMaterial;
    public Shader stretchShader;
    public Material stretchMaterial;
    public Shader brightPassShader;
    public Material brightPassMaterial;
    public int blendPassIndex = 0;
    public float spreadStep = 1.5f;
    public float brightFactor = 0.5f;
    public float glowIntensity = 1.0f;
    public float glowThreshold = 0.5f;
    public int glowIterations = 2;
    public bool flaresOn = false;
    public int stretchIterations = 2;
    public int flareMode = 1;
    public float streakWidth = 3.5f;
    public float flareIntensity = 1.0f;
    public float flareThreshold = 0.3f;
    public Color flareColourA = new Color(0.4f, 0.4f, 0.8f, 0.75f);
    public Color flareColourB = new Color(0.4f, 0.8f, 0.8f, 0.75f);
    public Color flareColourC = new Color(0.8f, 0.4f, 0.8f, 0.75f);
    public Color flareColourD = new Color(0.8f, 0.4f, 0.0f, 0.75f);

    public virtual void CreateMaterials()
    {
        tintMaterial = AcquireMaterial(tintShader, tintMaterial);
        addMaterial = AcquireMaterial(addShader, addMaterial);
        blurMaterial = AcquireMaterial(blurShader, blurMaterial);
        finalAddMaterial = AcquireMaterial(finalAddShader, finalAddMaterial);
        screenBlendMaterial = AcquireMaterial(screenBlendShader, screenBlendMaterial);
        stretchMaterial = AcquireMaterial(stretchShader, stretchMaterial);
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
        RenderTexture half = RenderTexture.GetTemporary(w / 2, h / 2, 0);
        RenderTexture q = RenderTexture.GetTemporary(w / 4, h / 4, 0);
        RenderTexture q2 = RenderTexture.GetTemporary(w / 4, h / 4, 0);
        RenderTexture q3 = RenderTexture.GetTemporary(w / 4, h / 4, 0);
        Graphics.Blit(source, half, screenBlendMaterial, 2);
        Graphics.Blit(half, q, screenBlendMaterial, 2);
        RenderTexture.ReleaseTemporary(half);

        BrightPass(glowThreshold, brightFactor, q, q2);
        if (glowIterations < 1)
            glowIterations = 1;
        for (int i = 0; i < glowIterations; i++)
        {
            float spread = glowIterations * 1.0f * spreadStep;
            blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(0, spread * Unit, 0, 0));
            Graphics.Blit(i == 0 ? q2 : q, q3, blurMaterial);
            blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(spread * Unit / aspect, 0, 0, 0));
            Graphics.Blit(q3, q, blurMaterial);
        }

        if (flaresOn)
        {
            if (flareMode == 0)
            {
                BrightPass(flareThreshold, 0, q2, q3);
                blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(0, 2 / (1.0f * q.height), 0, 0));
                Graphics.Blit(q3, q2, blurMaterial);
                blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(2 / (1.0f * q.width), 0, 0, 0));
                Graphics.Blit(q2, q3, blurMaterial);
                AddStep(0.975f, q3, q2);
                TintStep(q2, q);
            }
            else
            {
                stretchMaterial.SetVector(EffectLiterals.Threshold,
                                          new Vector4(flareThreshold, 1.0f / (1.0f - flareThreshold), 0, 0));
                stretchMaterial.SetVector(EffectLiterals.StretchColour,
                                          (Vector4)flareColourA * (flareColourA.a * flareIntensity));
                Graphics.Blit(q3, q2, stretchMaterial, 2);
                Graphics.Blit(q2, q3, stretchMaterial, 3);
                stretchMaterial.SetVector(EffectLiterals.BlurOffsets,
                                          new Vector4(spreadStep * 1.0f / aspect * Unit, 0, 0, 0));
                stretchMaterial.SetFloat(EffectLiterals.StretchWidth, streakWidth);
                Graphics.Blit(q3, q2, stretchMaterial, 1);
                stretchMaterial.SetFloat(EffectLiterals.StretchWidth, streakWidth * 2);
                Graphics.Blit(q2, q3, stretchMaterial, 1);
                stretchMaterial.SetFloat(EffectLiterals.StretchWidth, streakWidth * 4);
                Graphics.Blit(q3, q2, stretchMaterial, 1);
                for (int i = 0; i < stretchIterations; i++)
                {
                    blurMaterial.SetVector(EffectLiterals.BlurOffsets,
                                           new Vector4(streakWidth * 2 / aspect * Unit, 0, 0, 0));
                    Graphics.Blit(q2, q3, blurMaterial);
                    Graphics.Blit(q3, q2, blurMaterial);
                }
                if (flareMode != 1)
                {
                    AddStep(1.0f, q2, q3);
                    TintStep(q3, q2);
                }
            }
            finalAddMaterial.SetFloat(EffectLiterals.AddFactor, 1.0f);
            Graphics.Blit(q2, q, finalAddMaterial);
        }

        screenBlendMaterial.SetFloat(EffectLiterals.GlowIntensity, glowIntensity);
        screenBlendMaterial.SetTexture(EffectLiterals.SourceTex, source);
        Graphics.Blit(q, destination, screenBlendMaterial, blendPassIndex);
        RenderTexture.ReleaseTemporary(q);
        RenderTexture.ReleaseTemporary(q2);
        RenderTexture.ReleaseTemporary(q3);
    }

    void BrightPass(float threshold, float factor, RenderTexture from, RenderTexture to)
    {
        brightPassMaterial.SetVector(EffectLiterals.Threshold, new Vector4(threshold, 1.0f / (1.0f - threshold), 0, 0));
        brightPassMaterial.SetFloat(EffectLiterals.BrightFactor, factor);
        Graphics.Blit(from, to, brightPassMaterial);
    }

    void AddStep(float factor, RenderTexture from, RenderTexture to)
    {
        addMaterial.SetFloat(EffectLiterals.AddFactor, factor);
        Graphics.Blit(from, to, addMaterial);
    }

    void TintStep(RenderTexture from, RenderTexture to)
    {
        tintMaterial.SetVector(EffectLiterals.TintA, (Vector4)flareColourA * flareIntensity);
        tintMaterial.SetVector(EffectLiterals.TintB, (Vector4)flareColourB * flareIntensity);
        tintMaterial.SetVector(EffectLiterals.TintC, (Vector4)flareColourC * flareIntensity);
        tintMaterial.SetVector(EffectLiterals.TintD, (Vector4)flareColourD * flareIntensity);
        Graphics.Blit(from, to, tintMaterial);
    }
}
