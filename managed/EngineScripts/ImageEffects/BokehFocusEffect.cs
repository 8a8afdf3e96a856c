// Depth of field that keeps a focal band sharp, blurs the background and optionally the
// foreground, and can scatter bokeh sprites (one textured quad per pixel of a small bright-spot
// image) over the blurred result.
using KorvaEngine;

public class BokehFocusEffect : PostEffectBase
{
    public const int downsamplePass = 6;
    public const float spriteBlurBoost = 2.0f;
    // The focal curves' reciprocals go to the shader: a curve of 0 would turn the image into NaN.
    public const float MinimumCurve = 1e-4f;

    public Transform focusObject;
    public Shader blurShader;
    public Material blurMaterial;
    public Shader focusShader;
    public Material focusMaterial;
    public Shader spriteShader;
    public Texture2D spriteTexture;
    public Material spriteMaterial;
    public RenderTexture foreTexture;
    public RenderTexture mediumTexture;
    public RenderTexture defocusTexture;
    public RenderTexture lowTexture;
    public RenderTexture spriteTarget;
    public RenderTexture spriteSource;
    public int blurQuality = 1;
    public int detail = 4;
    public bool simpleMode = true;
    public float focusDistance = 1.0f;
    public float focusSoftness = 0.5f;
    public float advancedDistance = 0;
    public float nearCurve = 1.0f;
    public float farCurve = 1.0f;
    public float activeNearCurve = 2.0f;
    public float activeFarCurve = 2.0f;
    public float focusDepth01 = 0.1f;
    public float focusSize = 0;
    public int blurPasses = 2;
    public float blurReach = 1.75f;
    public float foregroundSpread = 1.15f;
    public bool showFocus = false;
    public int spriteTargets = 1;
    public float aspect = 1.25f;
    public float unit = 1.0f / 512.0f;
    public bool spritesOn = false;
    public bool spritesSupported = true;
    public float spriteScale = 2.4f;
    public float spriteIntensity = 0.15f;
    public float spriteContrastLimit = 0.1f;
    public float spriteLumaLimit = 0.55f;
    public int spriteDownsample = 1;

    public virtual void CreateMaterials()
    {
        blurMaterial = AcquireMaterial(blurShader, blurMaterial);
        focusMaterial = AcquireMaterial(focusShader, focusMaterial);
        spritesSupported = spriteShader && spriteShader.isSupported;
        if (spritesOn && spritesSupported && spriteShader)
            spriteMaterial = AcquireMaterial(spriteShader, spriteMaterial);
    }

    void Start()
    {
        CreateMaterials();
        VerifySupport(true);
    }

    void OnEnable()
    {
        camera.depthTextureMode |= 1;
    }

    void OnDisable()
    {
        QuadMeshCache.Release();
    }

    public float FocalDepth01(float distance)
    {
        Camera eye = camera;
        Transform place = eye.transform;
        Vector3 point = place.position + place.forward * (distance - eye.nearClipPlane);
        return eye.WorldToViewportPoint(point).z / (eye.farClipPlane - eye.nearClipPlane);
    }

    public int Divider()
    {
        return detail == 3 || detail == 4 ? 2 : 1;
    }

    public int LowDivider(int divider)
    {
        return detail == 2 || detail == 4 ? divider * 2 : divider;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        CreateMaterials();
        if (focusSoftness < 0)
            focusSoftness = 0;
        spritesOn = spritesOn && spritesSupported;
        float boost = spritesOn ? spriteBlurBoost : 1.0f;
        bool withForeground = blurQuality > 1;
        Camera eye = camera;
        float band = focusSize / (eye.farClipPlane - eye.nearClipPlane);

        if (focusObject)
            focusDepth01 = eye.WorldToViewportPoint(focusObject.position).z / eye.farClipPlane;
        else
            focusDepth01 = FocalDepth01(simpleMode ? focusDistance : advancedDistance);
        if (simpleMode)
        {
            activeNearCurve = Mathf.Max(focusDepth01 * focusSoftness, MinimumCurve);
            activeFarCurve = activeNearCurve;
        }
        else
        {
            activeNearCurve = nearCurve;
            activeFarCurve = farCurve;
        }

        int w = source.width, h = source.height;
        aspect = (1.0f * w) / (1.0f * h);
        unit = 0.001953125f;
        focusMaterial.SetFloat(EffectLiterals.ForegroundSpread, foregroundSpread);
        if (simpleMode)
            focusMaterial.SetVector(
                EffectLiterals.CurveParameters,
                new Vector4(1.0f / activeNearCurve, 1.0f / activeFarCurve, band * 0.5f, focusDepth01));
        else
            focusMaterial.SetVector(EffectLiterals.CurveParameters,
                                    new Vector4(activeNearCurve, activeFarCurve, band * 0.5f, focusDepth01));
        focusMaterial.SetVector(EffectLiterals.TexelSize, new Vector4(1.0f / w, 1.0f / h, 0, 0));

        int divider = Divider();
        int low = LowDivider(divider);
        foreTexture = withForeground ? RenderTexture.GetTemporary(w, h, 0) : null;
        mediumTexture = RenderTexture.GetTemporary(w / divider, h / divider, 0);
        defocusTexture = RenderTexture.GetTemporary(w / divider, h / divider, 0);
        lowTexture = RenderTexture.GetTemporary(w / low, h / low, 0);
        spriteTarget = null;
        spriteSource = null;
        if (spritesOn)
        {
            spriteTarget = RenderTexture.GetTemporary(w / (low * spriteDownsample), h / (low * spriteDownsample), 0);
            spriteSource = RenderTexture.GetTemporary(w / (low * spriteDownsample), h / (low * spriteDownsample), 0);
            spriteTarget.filterMode = FilterMode.Bilinear;
            spriteSource.filterMode = FilterMode.Bilinear;
            RenderTexture.active = spriteSource;
            GL.Clear(false, true, new Color(0, 0, 0, 0));
        }
        source.filterMode = FilterMode.Bilinear;
        if (foreTexture)
            foreTexture.filterMode = FilterMode.Bilinear;
        mediumTexture.filterMode = FilterMode.Bilinear;
        defocusTexture.filterMode = FilterMode.Bilinear;
        lowTexture.filterMode = FilterMode.Bilinear;

        Graphics.Blit(source, source, focusMaterial, 3);
        Downsample(source, mediumTexture);
        Blur(mediumTexture, mediumTexture, 1, 4, blurReach);

        bool backgroundSprites = spritesOn && (spriteTargets & 1) != 0;
        if (backgroundSprites)
        {
            focusMaterial.SetVector(EffectLiterals.SpriteThresholds,
                                    new Vector4(spriteContrastLimit, spriteLumaLimit, 0.95f, 0));
            Graphics.Blit(mediumTexture, spriteSource, focusMaterial, 11);
            Graphics.Blit(mediumTexture, lowTexture, focusMaterial, 10);
            Blur(lowTexture, lowTexture, blurPasses, 0, blurReach * boost);
        }
        else
        {
            Downsample(mediumTexture, lowTexture);
            Blur(lowTexture, lowTexture, blurPasses, 0, blurReach);
        }
        blurMaterial.SetTexture(EffectLiterals.LowTex, lowTexture);
        blurMaterial.SetTexture(EffectLiterals.MediumTex, mediumTexture);
        Graphics.Blit(null, defocusTexture, blurMaterial, 3);
        if (backgroundSprites)
            AddSprites(spriteSource, spriteTarget, defocusTexture);

        focusMaterial.SetTexture(EffectLiterals.DefocusTex, defocusTexture);
        focusMaterial.SetTexture(EffectLiterals.MediumTex, mediumTexture);
        Graphics.Blit(source, withForeground ? foreTexture : destination, focusMaterial, showFocus ? 2 : 0);

        if (withForeground)
        {
            Graphics.Blit(foreTexture, source, focusMaterial, 5);
            Downsample(source, mediumTexture);
            ForegroundBlur(mediumTexture, mediumTexture, 1, 2, blurReach);
            bool foregroundSprites = spritesOn && (spriteTargets & 2) != 0;
            if (foregroundSprites)
            {
                focusMaterial.SetVector(EffectLiterals.SpriteThresholds,
                                        new Vector4(spriteContrastLimit * 0.5f, spriteLumaLimit, 0, 0));
                Graphics.Blit(mediumTexture, spriteSource, focusMaterial, 11);
                Graphics.Blit(mediumTexture, lowTexture, focusMaterial, 10);
                ForegroundBlur(lowTexture, lowTexture, blurPasses, 1, blurReach * boost);
            }
            else
            {
                ForegroundBlur(mediumTexture, lowTexture, blurPasses, 1, blurReach);
            }
            Graphics.Blit(lowTexture, defocusTexture);
            focusMaterial.SetTexture(EffectLiterals.DefocusTex, defocusTexture);
            Graphics.Blit(source, destination, focusMaterial, showFocus ? 1 : 4);
            if (foregroundSprites)
                AddSprites(spriteSource, spriteTarget, destination);
        }

        ReleaseWorkTextures();
    }

    void ReleaseWorkTextures()
    {
        if (foreTexture)
            RenderTexture.ReleaseTemporary(foreTexture);
        if (mediumTexture)
            RenderTexture.ReleaseTemporary(mediumTexture);
        if (defocusTexture)
            RenderTexture.ReleaseTemporary(defocusTexture);
        if (lowTexture)
            RenderTexture.ReleaseTemporary(lowTexture);
        if (spriteTarget)
            RenderTexture.ReleaseTemporary(spriteTarget);
        if (spriteSource)
            RenderTexture.ReleaseTemporary(spriteSource);
        foreTexture = mediumTexture = defocusTexture = lowTexture = spriteTarget = spriteSource = null;
    }

    void Blur(RenderTexture from, RenderTexture to, int iterations, int pass, float spread)
    {
        RenderTexture t = RenderTexture.GetTemporary(to.width, to.height);
        float s = spread * unit, a = spread / aspect * unit;
        if (iterations < 2)
        {
            blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(0, s, 0, 0));
            Graphics.Blit(from, t, blurMaterial, pass);
            blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(a, 0, 0, 0));
            Graphics.Blit(t, to, blurMaterial, pass);
        }
        else
        {
            SixTapBlur(from, to, pass, s, a, t);
            if (iterations > 2)
            {
                blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(0, s, 0, 0));
                Graphics.Blit(to, t, blurMaterial, pass);
                blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(a, 0, 0, 0));
                Graphics.Blit(t, to, blurMaterial, pass);
            }
        }
        RenderTexture.ReleaseTemporary(t);
    }

    void ForegroundBlur(RenderTexture from, RenderTexture to, int iterations, int pass, float spread)
    {
        blurMaterial.SetTexture(EffectLiterals.ForegroundTex, from);
        Blur(from, to, iterations, pass, spread);
    }

    void SixTapBlur(RenderTexture from, RenderTexture to, int pass, float s, float a, RenderTexture t)
    {
        blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(0, s, 0, 0));
        Graphics.Blit(from, t, blurMaterial, pass);
        blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(a, 0, 0, 0));
        Graphics.Blit(t, to, blurMaterial, pass);
        blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(a, s, 0, 0));
        Graphics.Blit(to, t, blurMaterial, pass);
        blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(a, -s, 0, 0));
        Graphics.Blit(t, to, blurMaterial, pass);
    }

    void Downsample(RenderTexture from, RenderTexture to)
    {
        focusMaterial.SetVector(EffectLiterals.TexelSize, new Vector4(1.0f / to.width, 1.0f / to.height, 0, 0));
        Graphics.Blit(from, to, focusMaterial, downsamplePass);
    }

    void AddSprites(RenderTexture info, RenderTexture target, RenderTexture final)
    {
        if (!spriteMaterial)
            return;
        Mesh[] meshes = QuadMeshCache.GetMeshes(target.width, target.height);
        RenderTexture.active = target;
        GL.Clear(false, true, new Color(0, 0, 0, 0));
        GL.PushMatrix();
        GL.LoadIdentity();
        info.filterMode = FilterMode.Point;
        // Whole pixels per row, as the shape's aspect has always been taken.
        float a = info.width / info.height;
        float size = 2.0f / info.width + spriteScale * blurReach * spriteBlurBoost * unit;
        spriteMaterial.SetTexture(EffectLiterals.SpriteInfoTex, info);
        spriteMaterial.SetTexture(EffectLiterals.SpriteShapeTex, spriteTexture);
        spriteMaterial.SetVector(EffectLiterals.SpriteSize, new Vector4(size, size * a, 0.5f, 0.5f * a));
        spriteMaterial.SetFloat(EffectLiterals.SpriteIntensity, spriteIntensity);
        spriteMaterial.SetPass(0);
        for (int i = 0; i < meshes.Length; i++)
            if (meshes[i])
                Graphics.DrawMeshNow(meshes[i], Matrix4x4.identity);
        GL.PopMatrix();
        Graphics.Blit(target, final, focusMaterial, 8);
        info.filterMode = FilterMode.Bilinear;
    }
}
