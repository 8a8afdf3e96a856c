// Draws the mesh of its object's mesh filter with its materials.
namespace KorvaEngine
{
    public class MeshRenderer : Renderer
    {
    }
}
