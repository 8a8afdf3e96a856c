// The cache the point-mesh caches share: the meshes of one shape per pixel of a target, cut into
// chunks, built again only when the pixel count changes. The caller gives the chunk size and the
// shape: its corners' uvs and the corner indices of its triangles.
using KorvaEngine;

public class PointMeshSet
{
    readonly int perMesh;
    readonly Vector2[] cornerUVs;
    readonly int[] cornerIndices;
    Mesh[] meshes;
    int cachedPixels;

    public PointMeshSet(int perMesh, Vector2[] cornerUVs, int[] cornerIndices)
    {
        this.perMesh = perMesh;
        this.cornerUVs = cornerUVs;
        this.cornerIndices = cornerIndices;
    }

    public Mesh[] GetMeshes(int width, int height)
    {
        if (HasMeshes() && cachedPixels == width * height)
            return meshes;
        // The meshes of the old size belong to nobody else.
        Release();
        int pixels = width * height;
        cachedPixels = pixels;
        meshes = new Mesh[(pixels + perMesh - 1) / perMesh];
        int index = 0;
        for (int offset = 0; offset < pixels; offset += perMesh)
            meshes[index++] = MakeChunk(Mathf.Min(pixels - offset, perMesh), offset, width, height);
        return meshes;
    }

    public bool HasMeshes()
    {
        if (meshes == null)
            return false;
        for (int i = 0; i < meshes.Length; i++)
            if (!meshes[i])
                return false;
        return true;
    }

    public void Release()
    {
        if (meshes == null)
            return;
        for (int i = 0; i < meshes.Length; i++)
        {
            if (meshes[i])
                Object.DestroyImmediate(meshes[i]);
            meshes[i] = null;
        }
        meshes = null;
    }

    // The pixel's place in the target, each coordinate in 0..1.
    public static Vector2 PixelPlace(int pixel, int width, int height)
    {
        return new Vector2(Mathf.Floor(pixel % width) / width, Mathf.Floor(pixel / width) / height);
    }

    // The mesh of count shapes from pixel firstPixel of a width by height target: every corner of a
    // shape sits at the pixel's place in clip space, its second uv the place itself.
    Mesh MakeChunk(int count, int firstPixel, int width, int height)
    {
        int corners = cornerUVs.Length, indices = cornerIndices.Length;
        Vector3[] vertices = new Vector3[count * corners];
        Vector2[] uv = new Vector2[count * corners];
        Vector2[] uv2 = new Vector2[count * corners];
        int[] triangles = new int[count * indices];
        for (int i = 0; i < count; i++)
        {
            Vector2 place = PixelPlace(firstPixel + i, width, height);
            Vector3 position = new Vector3(place.x * 2 - 1, place.y * 2 - 1, 1.0f);
            int v = i * corners;
            for (int corner = 0; corner < corners; corner++)
            {
                vertices[v + corner] = position;
                uv2[v + corner] = place;
                uv[v + corner] = cornerUVs[corner];
            }
            for (int k = 0; k < indices; k++)
                triangles[i * indices + k] = v + cornerIndices[k];
        }
        Mesh mesh = new Mesh();
        mesh.hideFlags = PostEffectBase.MaterialHideFlags;
        mesh.vertices = vertices;
        mesh.uv = uv;
        mesh.uv2 = uv2;
        mesh.triangles = triangles;
        return mesh;
    }
}
