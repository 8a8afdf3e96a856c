// The tiled water's material: its shader level of detail by quality, and the depth effects
// (their keywords, and a depth texture from the cameras that draw the water).
using KorvaEngine;

public class WaterMaterialControl : MonoBehaviour
{
    public const int DepthFlag = 1;

    public Material waterMaterial;
    public WaterQualityLevel quality = WaterQualityLevel.HighQuality;
    public bool useDepthEffects = true;

    void Update()
    {
        if (waterMaterial)
            ApplyShaderSettings();
    }

    public void ApplyShaderSettings()
    {
        int level = (int)quality;
        waterMaterial.shader.maximumLOD = level > 1 ? 501 : level > 0 ? 301 : 201;
        if (useDepthEffects)
        {
            Shader.EnableKeyword(PlanarMirror.DepthOnKeyword);
            Shader.DisableKeyword(PlanarMirror.DepthOffKeyword);
            Camera main = Camera.main;
            if (main)
                main.depthTextureMode |= DepthFlag;
        }
        else
        {
            Shader.EnableKeyword(PlanarMirror.DepthOffKeyword);
            Shader.DisableKeyword(PlanarMirror.DepthOnKeyword);
        }
    }

    public void OnTileRendered(Transform patch, Camera viewing)
    {
        if (viewing && useDepthEffects)
            viewing.depthTextureMode |= DepthFlag;
    }
}
