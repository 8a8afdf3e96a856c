// A mask made from the camera's depth, blurred at half size and composited over the image.
using KorvaEngine;

public class DepthMaskBlurEffect : PostEffectBase
{
    public const float Unit = 1.0f / 512.0f;

    public Shader blurShader;
    public Material blurMaterial;
    public Shader maskShader;
    public Material maskMaterial;
    public Shader compositeShader;
    public Material compositeMaterial;
    public float intensity = 0.5f;
    public int iterations = 1;
    public float spread = 1.0f;

    public virtual void CreateMaterials()
    {
        blurMaterial = AcquireMaterial(blurShader, blurMaterial);
        maskMaterial = AcquireMaterial(maskShader, maskMaterial);
        compositeMaterial = AcquireMaterial(compositeShader, compositeMaterial);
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
        int w = source.width, h = source.height;
        float aspect = (1.0f * w) / (1.0f * h);
        RenderTexture mask = RenderTexture.GetTemporary(w, h, 0);
        RenderTexture a = RenderTexture.GetTemporary(w / 2, h / 2, 0);
        RenderTexture b = RenderTexture.GetTemporary(w / 2, h / 2, 0);
        Graphics.Blit(source, mask, maskMaterial);
        Graphics.Blit(mask, a);
        for (int i = 0; i < iterations; i++)
        {
            blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(0, spread * Unit, 0, 0));
            Graphics.Blit(a, b, blurMaterial);
            blurMaterial.SetVector(EffectLiterals.BlurOffsets, new Vector4(spread * Unit / aspect, 0, 0, 0));
            Graphics.Blit(b, a, blurMaterial);
        }
        compositeMaterial.SetTexture(EffectLiterals.MaskTex, mask);
        compositeMaterial.SetTexture(EffectLiterals.BlurredTex, a);
        compositeMaterial.SetFloat(EffectLiterals.Intensity, intensity);
        Graphics.Blit(source, destination, compositeMaterial);
        RenderTexture.ReleaseTemporary(mask);
        RenderTexture.ReleaseTemporary(a);
        RenderTexture.ReleaseTemporary(b);
    }
}
