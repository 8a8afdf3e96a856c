// The base of the single-shader camera effects: the scene's shader, the material made from it on
// first use, the start-up support check and the material's end when the effect is disabled.
using KorvaEngine;

public class ShaderEffectBase : MonoBehaviour
{
    public Shader shader;
    Material cachedMaterial;

    protected virtual void Start()
    {
        if (!SystemInfo.supportsImageEffects)
        {
            enabled = false;
            return;
        }
        if (!shader || !shader.isSupported)
            enabled = false;
    }

    protected Material material
    {
        get
        {
            if (cachedMaterial == null)
                cachedMaterial = ScreenEffectUtil.MakeMaterial(shader);
            return cachedMaterial;
        }
    }

    protected virtual void OnDisable()
    {
        if (cachedMaterial)
            DestroyImmediate(cachedMaterial);
        cachedMaterial = null;
    }
}
