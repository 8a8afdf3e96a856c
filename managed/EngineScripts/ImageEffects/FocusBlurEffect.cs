// Depth of field: the focus factor from depth, an optionally blurred foreground, a blurred
// background at reduced size, and the image composed from them by the focus factor.
using KorvaEngine;

public class FocusBlurEffect : PostEffectBase
{
    public const float Unit = 1.0f / 512.0f;
    // The smallest normal float: keeps the focal band's edges apart from its centre.
    public const float Epsilon = 1.1754944e-38f;

    public Shader focusShader;
    public Material focusMaterial;
    public int downscale = 2;
    public int backPasses = 2;
    public bool blurNear = true;
    public int nearPasses = 2;
    public float spreadStep = 1.5f;
    public float focusDistance = 30.0f;
    public float focusSoftness = 1.65f;
    public bool showFocusArea = false;
    public float focalStart = 0;
    public float focalDepth = 0.2f;
    public float focalEnd = 1.0f;
    public float focalWidth = 1.0f;

    public virtual void CreateMaterials()
    {
        focusMaterial = AcquireMaterial(focusShader, focusMaterial);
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

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        CreateMaterials();
        downscale = Mathf.Clamp(downscale, 1, 4);
        backPasses = Mathf.Clamp(backPasses, 0, 4);
        Camera eye = camera;
        Transform place = eye.transform;
        Vector3 focalPoint = place.position + place.forward * focusDistance;
        float d = eye.WorldToViewportPoint(focalPoint).z / eye.farClipPlane;
        focalStart = Mathf.Min(d - Epsilon, 0);
        focalDepth = d;
        focalEnd = Mathf.Max(d + Epsilon, 1);
        focalWidth = focusSoftness * d;
        int w = source.width, h = source.height;
        float aspect = (1.0f * w) / (1.0f * h);
        RenderTexture a = RenderTexture.GetTemporary(w, h, 0);
        RenderTexture b = RenderTexture.GetTemporary(w, h, 0);
        RenderTexture m = RenderTexture.GetTemporary(w / downscale, h / downscale, 0);
        RenderTexture s = RenderTexture.GetTemporary(w / downscale, h / downscale, 0);
        focusMaterial.SetVector(EffectLiterals.FocalParameters,
                                new Vector4(focalStart, focalDepth, focalEnd, focalWidth));
        focusMaterial.SetTexture(EffectLiterals.FocusTex, a);
        if (blurNear)
        {
            Graphics.Blit(source, a, focusMaterial, 0);
            Graphics.Blit(a, m);
            for (int i = 0; i < nearPasses; i++)
            {
                focusMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(0, spreadStep * 0.75f * Unit, 0, 0));
                Graphics.Blit(m, s, focusMaterial, 3);
                focusMaterial.SetVector(EffectLiterals.BlurOffsets,
                                        new Vector4(spreadStep * 0.75f / aspect * Unit, 0, 0, 0));
                Graphics.Blit(s, m, focusMaterial, 3);
            }
            Graphics.Blit(m, b, focusMaterial, 7);
            focusMaterial.SetTexture(EffectLiterals.FocusTex, b);
        }
        else
        {
            RenderTexture.active = a;
            GL.Clear(false, true, Color.black);
        }
        Graphics.Blit(source, a, focusMaterial, 5);
        focusMaterial.SetTexture(EffectLiterals.FocusTex, a);
        Graphics.Blit(source, s);
        for (int i = 0; i < backPasses; i++)
        {
            focusMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(0, spreadStep * Unit, 0, 0));
            Graphics.Blit(s, m, focusMaterial, 6);
            focusMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(spreadStep / aspect * Unit, 0, 0, 0));
            Graphics.Blit(m, s, focusMaterial, 6);
        }
        focusMaterial.SetTexture(EffectLiterals.BlurredTex, s);
        Graphics.Blit(source, destination, focusMaterial, showFocusArea ? 4 : 1);
        RenderTexture.ReleaseTemporary(a);
        RenderTexture.ReleaseTemporary(b);
        RenderTexture.ReleaseTemporary(m);
        RenderTexture.ReleaseTemporary(s);
    }
}
