// One pass of the scene's shader over the image.
using KorvaEngine;

public class PlainShaderEffect : ShaderEffectBase
{
    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        Graphics.Blit(source, destination, material);
    }
}
