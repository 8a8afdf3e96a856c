// The twin of the quad mesh cache with one triangle per pixel, in chunks of 21666 pixels
// (64998 vertices and indices per mesh).
using KorvaEngine;

public class TriangleMeshCache
{
    public const int TrianglesPerMesh = 21666;

    static readonly PointMeshSet cache = new PointMeshSet(TrianglesPerMesh, MakeChunk);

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

    static Mesh MakeChunk(int count, int firstPixel, int width, int height)
    {
        Vector3[] vertices = new Vector3[count * 3];
        Vector2[] uv = new Vector2[count * 3];
        Vector2[] uv2 = new Vector2[count * 3];
        int[] triangles = new int[count * 3];
        for (int i = 0; i < count; i++)
        {
            Vector2 place = PointMeshSet.PixelPlace(firstPixel + i, width, height);
            Vector3 position = new Vector3(place.x * 2 - 1, place.y * 2 - 1, 1.0f);
            int v = i * 3;
            for (int corner = 0; corner < 3; corner++)
            {
                vertices[v + corner] = position;
                uv2[v + corner] = place;
                triangles[v + corner] = v + corner;
            }
            uv[v] = new Vector2(0, 0);
            uv[v + 1] = new Vector2(1, 0);
            uv[v + 2] = new Vector2(0, 1);
        }
        return PointMeshSet.NewMesh(vertices, uv, uv2, triangles);
    }
}
