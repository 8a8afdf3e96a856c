// A texture a camera can render into instead of the screen.
namespace KorvaEngine
{
    public class RenderTexture : Texture
    {
    }
}
