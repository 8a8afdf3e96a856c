// Merges mesh parts into one new mesh: every vertex channel of every part, moved into the target
// space, and the parts' indices as one triangle list or one continuous triangle strip.
using System.Collections.Generic;
using KorvaEngine;

public static class MeshMerger
{
    public const string MergedMeshName = "CombinedMesh";

    public static Mesh Merge(MeshPart[] parts, bool buildStrips)
    {
        var present = new List<MeshPart>();
        foreach (MeshPart part in parts)
            if (part.mesh)
                present.Add(part);

        int vertexCount = 0;
        foreach (MeshPart part in present)
            vertexCount += part.mesh.vertexCount;

        bool strips = buildStrips;
        int stripLength = 0;
        var partStrips = new List<int[]>();
        if (strips)
            foreach (MeshPart part in present)
            {
                int[] partStrip = part.mesh.GetTriangleStrip(part.subMesh);
                if (partStrip.Length == 0)
                {
                    strips = false;
                    stripLength = 0;
                    break;
                }
                if (stripLength != 0)
                    stripLength += stripLength % 2 == 1 ? 3 : 2;
                stripLength += partStrip.Length;
                partStrips.Add(partStrip);
            }
        int triangleLength = 0;
        var partTriangles = new List<int[]>();
        if (!strips)
            foreach (MeshPart part in present)
            {
                int[] list = part.mesh.GetTriangles(part.subMesh);
                triangleLength += list.Length;
                partTriangles.Add(list);
            }

        var positions = new Vector3[vertexCount];
        var normals = new Vector3[vertexCount];
        var tangents = new Vector4[vertexCount];
        var uv = new Vector2[vertexCount];
        var uv2 = new Vector2[vertexCount];
        var colours = new Color[vertexCount];
        var triangles = new int[triangleLength];
        var strip = new int[stripLength];

        int offset = 0;
        foreach (MeshPart part in present)
            CopyPoints(part.mesh.vertexCount, part.mesh.vertices, positions, ref offset, part.toTarget);
        offset = 0;
        foreach (MeshPart part in present)
            CopyDirections(part.mesh.vertexCount, part.mesh.normals, normals, ref offset,
                           part.toTarget.inverse.transpose);
        offset = 0;
        foreach (MeshPart part in present)
            CopyTangents(part.mesh.vertexCount, part.mesh.tangents, tangents, ref offset,
                         part.toTarget.inverse.transpose);
        offset = 0;
        foreach (MeshPart part in present)
            CopyPairs(part.mesh.vertexCount, part.mesh.uv, uv, ref offset);
        offset = 0;
        foreach (MeshPart part in present)
            CopyPairs(part.mesh.vertexCount, part.mesh.uv2, uv2, ref offset);
        offset = 0;
        foreach (MeshPart part in present)
            CopyColours(part.mesh.vertexCount, part.mesh.colors, colours, ref offset);

        int o = 0, s = 0, t = 0;
        for (int p = 0; p < present.Count; p++)
        {
            if (strips)
            {
                int[] q = partStrips[p];
                if (s != 0)
                {
                    // Degenerate joins that start every part's strip at an even position, so that
                    // its triangles keep their winding.
                    if (s % 2 == 1)
                    {
                        strip[s] = strip[s - 1];
                        strip[s + 1] = q[0] + o;
                        strip[s + 2] = q[0] + o;
                        s += 3;
                    }
                    else
                    {
                        strip[s] = strip[s - 1];
                        strip[s + 1] = q[0] + o;
                        s += 2;
                    }
                }
                for (int i = 0; i < q.Length; i++)
                    strip[s + i] = q[i] + o;
                s += q.Length;
            }
            else
            {
                int[] q = partTriangles[p];
                for (int i = 0; i < q.Length; i++)
                    triangles[t + i] = q[i] + o;
                t += q.Length;
            }
            o += present[p].mesh.vertexCount;
        }

        Mesh merged = new Mesh();
        merged.name = MergedMeshName;
        merged.vertices = positions;
        merged.normals = normals;
        merged.colors = colours;
        merged.uv = uv;
        merged.uv2 = uv2;
        merged.tangents = tangents;
        if (strips)
            merged.SetTriangleStrip(strip, 0);
        else
            merged.triangles = triangles;
        return merged;
    }

    public static void CopyPoints(int vertexCount, Vector3[] source, Vector3[] destination, ref int offset,
                                  Matrix4x4 transform)
    {
        for (int i = 0; i < source.Length; i++)
            destination[offset + i] = transform.MultiplyPoint(source[i]);
        offset += vertexCount;
    }

    public static void CopyDirections(int vertexCount, Vector3[] source, Vector3[] destination, ref int offset,
                                      Matrix4x4 transform)
    {
        for (int i = 0; i < source.Length; i++)
            destination[offset + i] = transform.MultiplyVector(source[i]).normalized;
        offset += vertexCount;
    }

    public static void CopyTangents(int vertexCount, Vector4[] source, Vector4[] destination, ref int offset,
                                    Matrix4x4 transform)
    {
        for (int i = 0; i < source.Length; i++)
        {
            Vector4 tangent = source[i];
            Vector3 direction = transform.MultiplyVector(new Vector3(tangent.x, tangent.y, tangent.z)).normalized;
            destination[offset + i] = new Vector4(direction.x, direction.y, direction.z, tangent.w);
        }
        offset += vertexCount;
    }

    public static void CopyPairs(int vertexCount, Vector2[] source, Vector2[] destination, ref int offset)
    {
        for (int i = 0; i < source.Length; i++)
            destination[offset + i] = source[i];
        offset += vertexCount;
    }

    public static void CopyColours(int vertexCount, Color[] source, Color[] destination, ref int offset)
    {
        for (int i = 0; i < source.Length; i++)
            destination[offset + i] = source[i];
        offset += vertexCount;
    }
}
