// The meshes bokeh sprites are drawn with: one quad per pixel of a sprite target, cut into
// chunks that keep each mesh under 65536 vertices and indices, and kept until the target's pixel
// count changes.
using KorvaEngine;

public class QuadMeshCache
{
    // 10833 quads: 43332 vertices and 64998 indices.
    public const int QuadsPerMesh = 10833;

    static readonly PointMeshSet cache = new PointMeshSet(QuadsPerMesh, MakeChunk);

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

    static Mesh MakeChunk(int quads, int firstPixel, int width, int height)
    {
        Vector3[] vertices = new Vector3[quads * 4];
        Vector2[] uv = new Vector2[quads * 4];
        Vector2[] uv2 = new Vector2[quads * 4];
        int[] triangles = new int[quads * 6];
        for (int i = 0; i < quads; i++)
        {
            Vector2 place = PointMeshSet.PixelPlace(firstPixel + i, width, height);
            Vector3 position = new Vector3(place.x * 2 - 1, place.y * 2 - 1, 1.0f);
            int v = i * 4;
            for (int corner = 0; corner < 4; corner++)
            {
                vertices[v + corner] = position;
                uv2[v + corner] = place;
            }
            uv[v] = new Vector2(0, 0);
            uv[v + 1] = new Vector2(1, 0);
            uv[v + 2] = new Vector2(1, 1);
            uv[v + 3] = new Vector2(0, 1);
            int t = i * 6;
            triangles[t] = v;
            triangles[t + 1] = v + 1;
            triangles[t + 2] = v + 2;
            triangles[t + 3] = v;
            triangles[t + 4] = v + 2;
            triangles[t + 5] = v + 3;
        }
        return PointMeshSet.NewMesh(vertices, uv, uv2, triangles);
    }
}
