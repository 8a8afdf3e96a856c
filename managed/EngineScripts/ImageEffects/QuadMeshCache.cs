// The meshes bokeh sprites are drawn with: one quad per pixel of a sprite target, cut into
// chunks that keep each mesh under 65536 vertices and indices, and kept until the target's pixel
// count changes.
using KorvaEngine;

public class QuadMeshCache
{
    // 10833 quads: 43332 vertices and 64998 indices.
    public const int QuadsPerMesh = 10833;

    // A quad's corners counter-clockwise from the bottom left, as two triangles.
    static readonly Vector2[] Corners = { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
    static readonly int[] CornerIndices = { 0, 1, 2, 0, 2, 3 };
    static readonly PointMeshSet cache = new PointMeshSet(QuadsPerMesh, Corners, CornerIndices);

    public static Mesh[] GetMeshes(int width, int height)
    {
        return cache.GetMeshes(width, height);
    }

    public static bool HasMeshes()
    {
        return cache.HasMeshes();
    }

    public static void Release()
    {
        cache.Release();
    }
}
