// Scales a textured quad to its texture's aspect ratio, to a set width or height (the height
// wins when both are set; 0 or less is not set).
using KorvaEngine;

public class TextureScaleFitter : MonoBehaviour
{
    public float targetWidth = -1f;
    public float targetHeight = -1f;

    void Start()
    {
        Texture texture = GetComponent<Renderer>().sharedMaterial.GetTexture(GameLiterals.MainTextureProperty);
        float width = texture.width;
        float height = texture.height;
        if (targetWidth > 0f) transform.localScale = new Vector3(targetWidth, targetWidth * height / width, 0f);
        if (targetHeight > 0f) transform.localScale = new Vector3(targetHeight * width / height, targetHeight, 0f);
    }
}
