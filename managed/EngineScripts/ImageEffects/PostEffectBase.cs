// The base of the camera image effects: whether the device runs them, the materials an effect
// makes from its shaders and owns, switching the effect off with a message when a shader or the
// device falls short, and one-pixel border lines drawn with every pass of a material.
using System.Collections.Generic;
using KorvaEngine;

public class PostEffectBase : MonoBehaviour
{
    // Materials made here are never saved with the scene.
    public const int MaterialHideFlags = 4;
    public const int DepthFormat = 1;

    // The materials this effect made; a replaced one is destroyed, as nothing else holds it.
    readonly List<Object> madeObjects = new List<Object>();

    public virtual void DrawBorderLines(RenderTexture destination, Material material)
    {
        ScreenQuadPasses.DrawBorderLines(destination, material);
    }

    // An effect already off does not report again: one effect with several unsupported shaders
    // says once that it switched off.
    public virtual void DisableUnsupported()
    {
        if (enabled)
            Debug.LogError(EffectLiterals.DisabledEffect + ToString() + EffectLiterals.DisabledEffectClosing);
        enabled = false;
    }

    public virtual bool ReportShaderSupport(Shader shader)
    {
        Debug.Log(EffectLiterals.UnsupportedShader + shader.ToString() + EffectLiterals.UnsupportedShaderMiddle +
                  ToString() + EffectLiterals.ReportShaderClosing);
        if (!shader.isSupported)
            DisableUnsupported();
        return false;
    }

    public virtual bool VerifySupport(bool needDepth)
    {
        if (!SystemInfo.supportsImageEffects || !SystemInfo.supportsRenderTextures)
        {
            DisableUnsupported();
            return false;
        }
        if (needDepth && !SystemInfo.SupportsRenderTextureFormat(DepthFormat))
        {
            DisableUnsupported();
            return false;
        }
        return true;
    }

    public virtual bool VerifySupport()
    {
        return VerifySupport(false);
    }

    public virtual Material TryCreateMaterial(Shader shader, Material material)
    {
        if (material && material.shader == shader)
            return material;
        ReleaseReplaced(material);
        if (!shader)
        {
            Debug.Log(EffectLiterals.MissingShader + ToString());
            return null;
        }
        if (!shader.isSupported)
            return null;
        return NewMaterial(shader);
    }

    public virtual Material AcquireMaterial(Shader shader, Material material)
    {
        if (material && material.shader == shader)
            return material;
        ReleaseReplaced(material);
        if (!shader)
        {
            Debug.Log(EffectLiterals.MissingShader + ToString());
            enabled = false;
            return null;
        }
        if (!shader.isSupported)
        {
            DisableUnsupported();
            Debug.LogError(EffectLiterals.UnsupportedShader + shader.ToString() +
                           EffectLiterals.UnsupportedShaderMiddle + ToString() +
                           EffectLiterals.UnsupportedShaderClosing);
            return null;
        }
        return NewMaterial(shader);
    }

    Material NewMaterial(Shader shader)
    {
        Material made = new Material(shader);
        made.hideFlags = MaterialHideFlags;
        if (!made)
            return null;
        madeObjects.Add(made);
        return made;
    }

    void ReleaseReplaced(Material material)
    {
        if (material && madeObjects.Remove(material))
            DestroyImmediate(material);
    }

    // What an effect makes for itself beside its materials (lookup textures): kept out of the
    // scene's unloading like them, so it goes with the effect too.
    protected T Owned<T>(T made) where T : Object
    {
        madeObjects.Add(made);
        return made;
    }

    // The materials and objects an effect made are kept out of the scene's unloading, so they go
    // with the effect; one a scene set is not the effect's.
    protected virtual void OnDestroy()
    {
        foreach (Object made in madeObjects)
            if (made)
                DestroyImmediate(made);
        madeObjects.Clear();
    }
}
