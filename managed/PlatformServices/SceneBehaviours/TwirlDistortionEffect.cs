// Turns the image about a centre, most at the centre and not at all beyond the radius.
using KorvaEngine;

public class TwirlDistortionEffect : ShaderEffectBase
{
    public Vector2 radius = new Vector2(0.3f, 0.3f);
    public float angle = 50;
    public Vector2 center = new Vector2(0.5f, 0.5f);

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        ScreenEffectUtil.DistortionBlit(material, source, destination, angle, center, radius);
    }
}
