// The generator's last stage: every contour of three or more vertices cut into triangles by ear
// clipping in the ground plane (the shortest diagonal first), its vertices and triangles
// appended to one mesh. Contours share no vertices.
using KorvaEngine;
using Pathfinding;

public partial class VoxelGenerator
{
    // Mesh indices are 16-bit downstream: at this many vertices the build gives up.
    public const int MaxMeshVertices = 65534;
    const int kEarFlag = 0x40000000;
    const int kIndexMask = 0x0FFFFFFF;

    // Too many vertices leaves both arrays null, with the error logged.
    public void BuildPolyMesh(VoxelWorkData contourSet, out VoxelMesh mesh)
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
    public int TriangulatePolygon(int n, int[] verts, ref int[] indices, ref int[] triangles)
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

    public static int PrevIndex(int i, int n)
    {
        return i == 0 ? n - 1 : i - 1;
    }

    public static int NextIndex(int i, int n)
    {
        return i + 1 == n ? 0 : i + 1;
    }

    // The geometry takes vertex offsets into verts (x at the offset, z two further on).
    public static int SignedArea2(int a, int b, int c, int[] v)
    {
        return (v[b] - v[a]) * (v[c + 2] - v[a + 2]) - (v[c] - v[a]) * (v[b + 2] - v[a + 2]);
    }

    public static bool IsLeft(int a, int b, int c, int[] v)
    {
        return SignedArea2(a, b, c, v) < 0;
    }

    public static bool IsLeftOn(int a, int b, int c, int[] v)
    {
        return SignedArea2(a, b, c, v) <= 0;
    }

    public static bool IsCollinear(int a, int b, int c, int[] v)
    {
        return SignedArea2(a, b, c, v) == 0;
    }

    public static bool SegmentsCrossProperly(int a, int b, int c, int d, int[] v)
    {
        if (IsCollinear(a, b, c, v) || IsCollinear(a, b, d, v) || IsCollinear(c, d, a, v) || IsCollinear(c, d, b, v))
            return false;
        return (IsLeft(a, b, c, v) ^ IsLeft(a, b, d, v)) && (IsLeft(c, d, a, v) ^ IsLeft(c, d, b, v));
    }

    public static bool IsBetween(int a, int b, int c, int[] v)
    {
        if (!IsCollinear(a, b, c, v))
            return false;
        if (v[a] != v[b])
            return (v[a] <= v[c] && v[c] <= v[b]) || (v[a] >= v[c] && v[c] >= v[b]);
        return (v[a + 2] <= v[c + 2] && v[c + 2] <= v[b + 2]) || (v[a + 2] >= v[c + 2] && v[c + 2] >= v[b + 2]);
    }

    public static bool SegmentsIntersect(int a, int b, int c, int d, int[] v)
    {
        return SegmentsCrossProperly(a, b, c, d, v) || IsBetween(a, b, c, v) || IsBetween(a, b, d, v) ||
               IsBetween(c, d, a, v) || IsBetween(c, d, b, v);
    }

    public static bool PointsEqual(int a, int b, int[] v)
    {
        return v[a] == v[b] && v[a + 2] == v[b + 2];
    }

    static int Offset(int position, int[] indices)
    {
        return (indices[position] & kIndexMask) * 4;
    }

    // SegmentsIntersect against every edge not touching the diagonal, written out: each of the
    // four areas it tests is worked once per edge, in the same integer arithmetic. An edge wholly
    // to one side of the diagonal's bounding box can neither cross it nor have an end on it (nor
    // the diagonal an end on the edge), so it is passed over; each edge's far end is the next
    // one's near end. Not so for a segment of no length: the betweenness test then compares
    // only z, and counts any point in its row as on it.
    public static bool IsDiagonalClear(int i, int j, int n, int[] verts, int[] indices)
    {
        int d0 = Offset(i, indices), d1 = Offset(j, indices);
        int ax = verts[d0], az = verts[d0 + 2], bx = verts[d1], bz = verts[d1 + 2];
        int minX = ax < bx ? ax : bx, maxX = ax < bx ? bx : ax, minZ = az < bz ? az : bz, maxZ = az < bz ? bz : az;
        bool boxed = ax != bx || az != bz;
        int p = (indices[0] & kIndexMask) * 4;
        int cx = verts[p], cz = verts[p + 2], dx, dz;
        for (int k = 0; k < n; k++, cx = dx, cz = dz)
        {
            int k1 = k + 1 == n ? 0 : k + 1;
            p = (indices[k1] & kIndexMask) * 4;
            dx = verts[p];
            dz = verts[p + 2];
            if (boxed && (cx != dx || cz != dz) &&
                ((cx < minX && dx < minX) || (cx > maxX && dx > maxX) || (cz < minZ && dz < minZ) ||
                 (cz > maxZ && dz > maxZ)))
                continue;
            if (k == i || k1 == i || k == j || k1 == j)
                continue;
            if ((ax == cx && az == cz) || (bx == cx && bz == cz) || (ax == dx && az == dz) || (bx == dx && bz == dz))
                continue;
            int abc = (bx - ax) * (cz - az) - (cx - ax) * (bz - az);
            int abd = (bx - ax) * (dz - az) - (dx - ax) * (bz - az);
            int cda = (dx - cx) * (az - cz) - (ax - cx) * (dz - cz);
            int cdb = (dx - cx) * (bz - cz) - (bx - cx) * (dz - cz);
            if (abc != 0 && abd != 0 && cda != 0 && cdb != 0)
            {
                if (((abc < 0) ^ (abd < 0)) && ((cda < 0) ^ (cdb < 0)))
                    return false;
                continue;
            }
            if ((abc == 0 && Within(ax, az, bx, bz, cx, cz)) || (abd == 0 && Within(ax, az, bx, bz, dx, dz)) ||
                (cda == 0 && Within(cx, cz, dx, dz, ax, az)) || (cdb == 0 && Within(cx, cz, dx, dz, bx, bz)))
                return false;
        }
        return true;
    }

    // IsBetween's range test for a point c already on the line through a and b.
    static bool Within(int ax, int az, int bx, int bz, int cx, int cz)
    {
        if (ax != bx)
            return (ax <= cx && cx <= bx) || (ax >= cx && cx >= bx);
        return (az <= cz && cz <= bz) || (az >= cz && cz >= bz);
    }

    public static bool IsInCone(int i, int j, int n, int[] verts, int[] indices)
    {
        int pi = Offset(i, indices), pj = Offset(j, indices);
        int next = Offset(NextIndex(i, n), indices), prev = Offset(PrevIndex(i, n), indices);
        if (IsLeftOn(prev, pi, next, verts))
            return IsLeft(pi, pj, prev, verts) && IsLeft(pj, pi, next, verts);
        return !(IsLeftOn(pi, pj, next, verts) && IsLeftOn(pj, pi, prev, verts));
    }

    public static bool IsDiagonal(int i, int j, int n, int[] verts, int[] indices)
    {
        return IsInCone(i, j, n, verts, indices) && IsDiagonalClear(i, j, n, verts, indices);
    }
}
