// Maps every colour channel through a ramp texture.
using KorvaEngine;

public class RampColorCorrectionEffect : ShaderEffectBase
{
    public Texture rampTexture;

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        material.SetTexture(SceneEffectProperties.RampTexture, rampTexture);
        Graphics.Blit(source, destination, material);
    }
}
