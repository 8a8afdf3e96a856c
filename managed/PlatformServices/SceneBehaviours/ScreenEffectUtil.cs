// The blits the camera effects share: a distortion through its material, a plain copy, a copy
// through a material, and the hidden material an effect makes from a shader.
using KorvaEngine;

public static class ScreenEffectUtil
{
    public const float DegreesToRadians = 0.017453292f;

    public static void DistortionBlit(Material material, RenderTexture source, RenderTexture destination,
                                      float angle, Vector2 center, Vector2 radius)
    {
        // An image stored upside down turns the other way about the mirrored centre.
        if (source.texelSize.y < 0)
        {
            center.y = 1 - center.y;
            angle = -angle;
        }
        Matrix4x4 rotation = Matrix4x4.TRS(Vector3.zero, Quaternion.Euler(0, 0, angle), Vector3.one);
        material.SetMatrix(SceneEffectProperties.RotationMatrix, rotation);
        material.SetVector(SceneEffectProperties.CenterRadius, new Vector4(center.x, center.y, radius.x, radius.y));
        material.SetFloat(SceneEffectProperties.Angle, angle * DegreesToRadians);
        Graphics.Blit(source, destination, material);
    }

    public static void CopyBlit(Texture source, RenderTexture destination)
    {
        Graphics.Blit(source, destination);
    }

    public static void MaterialBlit(Material material, Texture source, RenderTexture destination)
    {
        Graphics.Blit(source, destination, material);
    }

    // None for a missing shader.
    public static Material MakeMaterial(Shader shader)
    {
        if (!shader)
            return null;
        Material made = new Material(shader);
        made.hideFlags = SceneEffectProperties.MaterialHideFlags;
        return made;
    }

    public static void DestroyMaterial(Material material)
    {
        if (material)
            Object.DestroyImmediate(material);
    }
}
