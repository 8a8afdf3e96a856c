// Maps every colour channel, moved by an offset, through a ramp texture.
using KorvaEngine;

public class RampOffsetEffect : ShaderEffectBase
{
    public Texture rampTexture;
    public float rampOffset;

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        material.SetTexture(SceneEffectProperties.RampTexture, rampTexture);
        material.SetFloat(SceneEffectProperties.RampOffset, rampOffset);
        Graphics.Blit(source, destination, material);
    }
}
