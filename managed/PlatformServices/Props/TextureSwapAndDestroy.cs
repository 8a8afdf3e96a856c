// Shows one of its textures on its renderer's own material copy, or removes its object.
using KorvaEngine;

public class TextureSwapAndDestroy : MonoBehaviour
{
    public Texture[] textures;

    // An index outside the list keeps the current texture: a prefab with fewer icons than its
    // callers ask for shows the old one instead of failing the caller.
    public void SetTexture(int index)
    {
        if (textures == null || index < 0 || index >= textures.Length)
        {
            Debug.LogWarning(
                string.Format(GameLiterals.TextureIndexOutsideLine, index, textures != null ? textures.Length : 0));
            return;
        }
        Renderer shown = renderer;
        if (shown != null) shown.material.mainTexture = textures[index];
    }

    public void DestroySelf()
    {
        Object.Destroy(gameObject);
    }
}
