// Stretches the image's contrast around a brightness that follows the scene's over time: the
// frame's mean luminance, reduced by halving to one pixel, moves the adapted value kept in two
// one-pixel textures (one read, one written, swapped every frame).
using KorvaEngine;

public class AdaptiveContrastEffect : MonoBehaviour
{
    public Shader luminanceShader;
    public Shader reductionShader;
    public Shader adaptationShader;
    public Shader applicationShader;
    public float adaptationSpeed = 0.02f;
    public float minimumLimit = 0.2f;
    public float maximumLimit = 0.6f;

    readonly RenderTexture[] adaptationTextures = new RenderTexture[2];
    int currentIndex;
    Material luminanceMaterial, reductionMaterial, adaptationMaterial, applicationMaterial;

    void Start()
    {
        if (!SystemInfo.supportsImageEffects)
        {
            enabled = false;
            return;
        }
        if (!Supported(adaptationShader) || !Supported(applicationShader) || !Supported(luminanceShader) ||
            !Supported(reductionShader))
            enabled = false;
    }

    static bool Supported(Shader shader)
    {
        return shader && shader.isSupported;
    }

    void OnEnable()
    {
        for (int i = 0; i < 2; i++)
            if (adaptationTextures[i] == null)
            {
                adaptationTextures[i] = new RenderTexture(1, 1, 32);
                adaptationTextures[i].hideFlags = SceneEffectProperties.MaterialHideFlags;
            }
    }

    void OnDisable()
    {
        for (int i = 0; i < 2; i++)
        {
            if (adaptationTextures[i])
                DestroyImmediate(adaptationTextures[i]);
            adaptationTextures[i] = null;
        }
        ScreenEffectUtil.DestroyMaterial(luminanceMaterial);
        ScreenEffectUtil.DestroyMaterial(reductionMaterial);
        ScreenEffectUtil.DestroyMaterial(adaptationMaterial);
        ScreenEffectUtil.DestroyMaterial(applicationMaterial);
        luminanceMaterial = reductionMaterial = adaptationMaterial = applicationMaterial = null;
    }

    static Material Made(ref Material material, Shader shader)
    {
        if (material == null)
            material = ScreenEffectUtil.MakeMaterial(shader);
        return material;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        RenderTexture luminance = RenderTexture.GetTemporary(source.width, source.height, 0);
        Graphics.Blit(source, luminance, Made(ref luminanceMaterial, luminanceShader));
        while (luminance.width > 1 || luminance.height > 1)
        {
            RenderTexture half = RenderTexture.GetTemporary(System.Math.Max(1, luminance.width / 2),
                                                            System.Math.Max(1, luminance.height / 2), 0);
            Graphics.Blit(luminance, half, Made(ref reductionMaterial, reductionShader));
            RenderTexture.ReleaseTemporary(luminance);
            luminance = half;
        }
        Adapt(luminance);
        Material apply = Made(ref applicationMaterial, applicationShader);
        apply.SetTexture(SceneEffectProperties.AdaptationTexture, adaptationTextures[currentIndex]);
        Graphics.Blit(source, destination, apply);
        RenderTexture.ReleaseTemporary(luminance);
    }

    void Adapt(RenderTexture luminance)
    {
        int previous = currentIndex;
        currentIndex = (currentIndex + 1) % 2;
        float rate = 1 - Mathf.Pow(1 - adaptationSpeed, 30 * Time.deltaTime);
        rate = Mathf.Clamp(rate, 0.01f, 1);
        Material adapt = Made(ref adaptationMaterial, adaptationShader);
        adapt.SetTexture(SceneEffectProperties.CurrentTexture, luminance);
        adapt.SetVector(SceneEffectProperties.AdaptationParameters, new Vector4(rate, minimumLimit, maximumLimit, 0));
        Graphics.Blit(adaptationTextures[previous], adaptationTextures[currentIndex], adapt);
    }
}
