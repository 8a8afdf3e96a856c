// A motion blur: every frame is laid over an image kept from the frames before it, which then
// becomes the frame shown.
using KorvaEngine;

public class AccumulationBlurEffect : ShaderEffectBase
{
    public RenderTexture accumulationTexture;
    public float blurAmount = 0.8f;
    public bool extraBlur;

    protected override void Start()
    {
        if (!SystemInfo.supportsRenderTextures)
        {
            enabled = false;
            return;
        }
        base.Start();
    }

    protected override void OnDisable()
    {
        base.OnDisable();
        if (accumulationTexture)
            DestroyImmediate(accumulationTexture);
        accumulationTexture = null;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (accumulationTexture == null || accumulationTexture.width != source.width ||
            accumulationTexture.height != source.height)
        {
            if (accumulationTexture)
                DestroyImmediate(accumulationTexture);
            accumulationTexture = new RenderTexture(source.width, source.height, 0);
            accumulationTexture.hideFlags = SceneEffectProperties.MaterialHideFlags;
            ScreenEffectUtil.CopyBlit(source, accumulationTexture);
        }
        if (extraBlur)
        {
            RenderTexture quarter = RenderTexture.GetTemporary(source.width / 4, source.height / 4, 0);
            ScreenEffectUtil.CopyBlit(accumulationTexture, quarter);
            ScreenEffectUtil.CopyBlit(quarter, accumulationTexture);
            RenderTexture.ReleaseTemporary(quarter);
        }
        blurAmount = Mathf.Clamp(blurAmount, 0, 0.92f);
        material.SetTexture(SceneEffectProperties.MainTex, accumulationTexture);
        material.SetFloat(SceneEffectProperties.Blend, 1 - blurAmount);
        Graphics.Blit(source, accumulationTexture, material);
        ScreenEffectUtil.CopyBlit(accumulationTexture, destination);
    }
}
