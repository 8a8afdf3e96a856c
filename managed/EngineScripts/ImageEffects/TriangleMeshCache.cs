// The twin of the quad mesh cache with one triangle per pixel, in chunks of 21666 pixels
// (64998 vertices and indices per mesh).
using KorvaEngine;

public class TriangleMeshCache
{
    public const int TrianglesPerMesh = 21666;

    static readonly Vector2[] Corners = { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1) };
    static readonly int[] CornerIndices = { 0, 1, 2 };
    static readonly PointMeshSet cache = new PointMeshSet(TrianglesPerMesh, Corners, CornerIndices);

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
