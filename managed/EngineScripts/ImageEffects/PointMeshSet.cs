// The cache the point-mesh caches share: the meshes of one shape per pixel of a target, cut into
// chunks, built again only when the pixel count changes. The caller gives the chunk size and how
// one chunk is made.
using KorvaEngine;

public class PointMeshSet
{
    // Makes the mesh of count shapes from pixel firstPixel of a width by height target.
    public delegate Mesh ChunkMaker(int count, int firstPixel, int width, int height);

    readonly int perMesh;
    readonly ChunkMaker makeChunk;
    Mesh[] meshes;
    int cachedPixels;

    public PointMeshSet(int perMesh, ChunkMaker makeChunk)
    {
        this.perMesh = perMesh;
        this.makeChunk = makeChunk;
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
            meshes[index++] = makeChunk(Mathf.Min(pixels - offset, perMesh), offset, width, height);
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

    public static Mesh NewMesh(Vector3[] vertices, Vector2[] uv, Vector2[] uv2, int[] triangles)
    {
        Mesh mesh = new Mesh();
        mesh.hideFlags = PostEffectBase.MaterialHideFlags;
        mesh.vertices = vertices;
        mesh.uv = uv;
        mesh.uv2 = uv2;
        mesh.triangles = triangles;
        return mesh;
    }
}
