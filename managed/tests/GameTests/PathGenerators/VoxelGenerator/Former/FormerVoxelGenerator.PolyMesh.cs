// The parts of this stage that were made faster, as they were before, kept so that the tests can
// compare its output with them on generated scenes; the rest is the generator's own.
// The generator's last stage: every contour of three or more vertices cut into triangles by ear
// clipping in the ground plane (the shortest diagonal first), its vertices and triangles
// appended to one mesh. Contours share no vertices.
using KorvaEngine;
using Pathfinding;

public partial class FormerVoxelGenerator
{
    const int kEarFlag = 0x40000000;
    const int kIndexMask = 0x0FFFFFFF;

    // Too many vertices leaves both arrays null, with the error logged.
    public new void BuildPolyMesh(VoxelWorkData contourSet, out VoxelMesh mesh)
    {
        mesh = new VoxelMesh();
        VoxelContour[] contours = contourSet.contours;
        long totalVertices = 0, totalTriangles = 0;
        int largest = 0;
        foreach (VoxelContour c in contours)
        {
            if (c.vertexCount < 3)
                continue;
            totalVertices += c.vertexCount;
            totalTriangles += c.vertexCount - 2;
            largest = System.Math.Max(largest, c.vertexCount);
        }
        if (totalVertices >= MaxMeshVertices)
        {
            Debug.LogError(GameLiterals.VoxelTooManyVertices);
            mesh.verts = null;
            mesh.tris = null;
            return;
        }
        Int3[] verts = new Int3[totalVertices];
        int[] tris = new int[3 * totalTriangles];
        int[] indices = new int[largest];
        int[] triangles = new int[3 * largest];
        int vertexCount = 0, triangleCount = 0;
        for (int ci = 0; ci < contours.Length; ci++)
        {
            VoxelContour c = contours[ci];
            if (c.vertexCount < 3)
                continue;
            for (int j = 0; j < c.vertexCount; j++)
            {
                indices[j] = j;
                c.verts[4 * j + 2] /= area.width;
            }
            int t = TriangulatePolygon(c.vertexCount, c.verts, ref indices, ref triangles);
            for (int k = 0; k < 3 * t; k++)
                tris[triangleCount++] = triangles[k] + vertexCount;
            for (int j = 0; j < c.vertexCount; j++)
                verts[vertexCount++] = new Int3(c.verts[4 * j], c.verts[4 * j + 1], c.verts[4 * j + 2]);
        }
        mesh.verts = new Int3[vertexCount];
        System.Array.Copy(verts, mesh.verts, vertexCount);
        mesh.tris = new int[triangleCount];
        System.Array.Copy(tris, mesh.tris, triangleCount);
    }

    // The number of triangles written; negated when no ear is left before the end.
    public new int TriangulatePolygon(int n, int[] verts, ref int[] indices, ref int[] triangles)
    {
        for (int i = 0; i < n; i++)
        {
            int i1 = NextIndex(i, n), i2 = NextIndex(i1, n);
            if (IsDiagonal(i, i2, n, verts, indices))
                indices[i1] |= kEarFlag;
        }
        int count = 0, written = 0;
        while (n > 3)
        {
            int best = -1, at = -1;
            for (int i = 0; i < n; i++)
            {
                int i1 = NextIndex(i, n);
                if ((indices[i1] & kEarFlag) == 0)
                    continue;
                int p0 = (indices[i] & kIndexMask) * 4, p2 = (indices[NextIndex(i1, n)] & kIndexMask) * 4;
                int dx = verts[p2] - verts[p0], dz = verts[p2 + 2] - verts[p0 + 2];
                int len = dx * dx + dz * dz;
                if (best < 0 || len < best)
                {
                    best = len;
                    at = i;
                }
            }
            if (at == -1)
            {
                Debug.LogError(GameLiterals.VoxelWalkError);
                return -count;
            }
            int a = at, b = NextIndex(a, n), c2 = NextIndex(b, n);
            triangles[written++] = indices[a] & kIndexMask;
            triangles[written++] = indices[b] & kIndexMask;
            triangles[written++] = indices[c2] & kIndexMask;
            count++;
            n--;
            for (int k = b; k < n; k++)
                indices[k] = indices[k + 1];
            int i1r = b >= n ? 0 : b;
            int ir = PrevIndex(i1r, n);
            if (IsDiagonal(PrevIndex(ir, n), i1r, n, verts, indices))
                indices[ir] |= kEarFlag;
            else
                indices[ir] &= kIndexMask;
            if (IsDiagonal(ir, NextIndex(i1r, n), n, verts, indices))
                indices[i1r] |= kEarFlag;
            else
                indices[i1r] &= kIndexMask;
        }
        triangles[written++] = indices[0] & kIndexMask;
        triangles[written++] = indices[1] & kIndexMask;
        triangles[written++] = indices[2] & kIndexMask;
        return count + 1;
    }

    static int Offset(int position, int[] indices)
    {
        return (indices[position] & kIndexMask) * 4;
    }

    public new static bool IsDiagonalClear(int i, int j, int n, int[] verts, int[] indices)
    {
        int d0 = Offset(i, indices), d1 = Offset(j, indices);
        for (int k = 0; k < n; k++)
        {
            int k1 = NextIndex(k, n);
            if (k == i || k1 == i || k == j || k1 == j)
                continue;
            int p0 = Offset(k, indices), p1 = Offset(k1, indices);
            if (PointsEqual(d0, p0, verts) || PointsEqual(d1, p0, verts) || PointsEqual(d0, p1, verts) ||
                PointsEqual(d1, p1, verts))
                continue;
            if (SegmentsIntersect(d0, d1, p0, p1, verts))
                return false;
        }
        return true;
    }

    public new static bool IsDiagonal(int i, int j, int n, int[] verts, int[] indices)
    {
        return IsInCone(i, j, n, verts, indices) && IsDiagonalClear(i, j, n, verts, indices);
    }
}
