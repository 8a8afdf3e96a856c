// Darkens the image's edges: where the brightness changes faster than the threshold.
using KorvaEngine;

public class EdgeThresholdEffect : ShaderEffectBase
{
    public float threshold = 0.2f;

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        material.SetFloat(SceneEffectProperties.Threshold, threshold * threshold);
        Graphics.Blit(source, destination, material);
    }
}
