// The generator's fifth stage: the border of every region traced cell edge by cell edge into raw
// points, simplified to the points where the neighbour region changes plus those needed to stay
// within the tolerance, long wall edges split, repeated points removed; holes are merged into an
// outline of their region.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

public partial class VoxelGenerator
{
    public const int MaxTraceSteps = 40000;
    public const int MaxSplitOutline = 200;

    public void BuildContours(float maxError, VoxelWorkData target, int buildFlags)
    {
        VoxelBounds a = area;
        int w = a.width, d = a.depth;
        List<VoxelContour> contours = new List<VoxelContour>(8);
        int[] flags = new int[a.compactSpans.Length];
        for (int c = 0; c < w * d; c++)
        {
            CompactVoxelCell cell = a.compactCells[c];
            for (int i = (int)cell.index, end = i + (int)cell.count; i < end; i++)
            {
                int reg = a.compactSpans[i].reg;
                if (reg == 0 || (reg & RegionBorderFlag) != 0)
                {
                    flags[i] = 0;
                    continue;
                }
                int inside = 0;
                for (int dir = 0; dir < 4; dir++)
                {
                    int nc;
                    int b = Linked(c, i, dir, out nc);
                    if (b >= 0 && a.compactSpans[b].reg == reg)
                        inside |= 1 << dir;
                }
                flags[i] = inside ^ 0xF;
            }
        }
        List<int> raw = new List<int>(256), simplified = new List<int>(64);
        for (int z = 0; z < d; z++)
        {
            int rowBase = z * w;
            for (int x = 0; x < w; x++)
            {
                CompactVoxelCell cell = a.compactCells[rowBase + x];
                for (int i = (int)cell.index, end = i + (int)cell.count; i < end; i++)
                {
                    if (flags[i] == 0 || flags[i] == 0xF)
                    {
                        flags[i] = 0;
                        continue;
                    }
                    int reg = a.compactSpans[i].reg;
                    if (reg == 0 || (reg & RegionBorderFlag) != 0)
                        continue;
                    raw.Clear();
                    simplified.Clear();
                    TraceContour(x, rowBase, i, flags, raw);
                    SimplifyContour(raw, simplified, maxError, buildFlags);
                    RemoveDegenerateSegments(simplified);
                    VoxelContour contour = new VoxelContour();
                    contour.vertexCount = simplified.Count / 4;
                    contour.verts = simplified.ToArray();
                    contour.rawVertices = raw.ToArray();
                    contour.reg = reg;
                    contour.area = a.areaTypes[i];
                    contours.Add(contour);
                }
            }
        }
        MergeHoles(contours);
        target.contours = contours.ToArray();
    }

    // Public for tests that hand it chosen contours.
    public void MergeHoles(List<VoxelContour> contours)
    {
        for (int i = 0; i < contours.Count; i++)
        {
            VoxelContour hole = contours[i];
            if (ContourArea(hole.verts, hole.vertexCount) >= 0)
                continue;
            int outer = -1;
            for (int j = 0; j < contours.Count; j++)
            {
                if (j == i)
                    continue;
                VoxelContour c = contours[j];
                if (c.vertexCount > 0 && c.reg == hole.reg && ContourArea(c.verts, c.vertexCount) > 0)
                {
                    outer = j;
                    break;
                }
            }
            if (outer < 0)
            {
                Debug.LogError(GameLiterals.VoxelHoleWithoutOutline + i + GameLiterals.VoxelContourMessageEnd);
                continue;
            }
            Debug.LogWarning(GameLiterals.VoxelMergingHole);
            VoxelContour outline = contours[outer];
            int ia, ib;
            FindClosestVertexPair(outline.verts, outline.vertexCount, hole.verts, hole.vertexCount, out ia, out ib);
            if (ia == -1 || ib == -1)
            {
                Debug.LogWarning(GameLiterals.VoxelNoMergePoints + i + GameLiterals.VoxelMergeMiddle + outer +
                                 GameLiterals.VoxelContourMessageEnd);
                continue;
            }
            Debug.DrawLine(ContourPointToWorld(outline.verts, ia), ContourPointToWorld(hole.verts, ib),
                           new Color(0f, 1f, 0f, 1f));
            if (!MergeContours(ref outline, ref hole, ia, ib))
            {
                Debug.LogWarning(GameLiterals.VoxelMergeFailed + i + GameLiterals.VoxelMergeMiddle + outer +
                                 GameLiterals.VoxelContourMessageEnd);
                continue;
            }
            contours[outer] = outline;
            contours[i] = hole;
        }
    }

    Vector3 ContourPointToWorld(int[] verts, int index)
    {
        return Vector3.Scale(new Vector3(verts[4 * index], verts[4 * index + 1], verts[4 * index + 2] / area.width),
                             CellScale) +
               gridOrigin;
    }

    public void TraceContour(int x, int rowBase, int i, int[] flags, List<int> points)
    {
        VoxelBounds a = area;
        int w = a.width;
        int dir = 0;
        while ((flags[i] & (1 << dir)) == 0)
            dir++;
        int startDir = dir, start = i, areaValue = a.areaTypes[i];
        for (int iterations = 0;; iterations++)
        {
            if (iterations >= MaxTraceSteps)
                return;
            int c = rowBase + x;
            if ((flags[i] & (1 << dir)) != 0)
            {
                bool isBorderVertex = false, isAreaBorder = false;
                int px = x, py = GetCornerHeight(x, rowBase, i, dir, ref isBorderVertex), pz = rowBase;
                switch (dir)
                {
                case 0:
                    pz += w;
                    break;
                case 1:
                    px += 1;
                    pz += w;
                    break;
                case 2:
                    px += 1;
                    break;
                }
                int r = 0;
                int nc;
                int b = Linked(c, i, dir, out nc);
                if (b >= 0)
                {
                    r = a.compactSpans[b].reg;
                    isAreaBorder = a.areaTypes[b] != areaValue;
                }
                if (isBorderVertex)
                    r |= BorderVertexFlag;
                if (isAreaBorder)
                    r |= AreaBorderFlag;
                points.Add(px);
                points.Add(py);
                points.Add(pz);
                points.Add(r);
                flags[i] &= ~(1 << dir);
                dir = (dir + 1) % 4;
            }
            else
            {
                int nc;
                int b = Linked(c, i, dir, out nc);
                if (b < 0)
                {
                    Debug.LogError(GameLiterals.VoxelWalkError);
                    return;
                }
                x += a.DirectionX[dir];
                rowBase += a.DirectionZ[dir];
                i = b;
                dir = (dir + 3) % 4;
            }
            if (i == start && dir == startDir)
                return;
        }
    }

    uint RegionAndArea(int span)
    {
        return (uint)area.compactSpans[span].reg | ((uint)area.areaTypes[span] << 16);
    }

    public int GetCornerHeight(int x, int rowBase, int i, int dir, ref bool isBorderVertex)
    {
        VoxelBounds a = area;
        int c = rowBase + x;
        int height = a.compactSpans[i].y;
        int e = (dir + 1) % 4;
        uint[] regs = new uint[4];
        regs[0] = RegionAndArea(i);
        int ac;
        int s1 = Linked(c, i, dir, out ac);
        if (s1 >= 0)
        {
            height = System.Math.Max(height, a.compactSpans[s1].y);
            regs[1] = RegionAndArea(s1);
            int bc;
            int s2 = Linked(ac, s1, e, out bc);
            if (s2 >= 0)
            {
                height = System.Math.Max(height, a.compactSpans[s2].y);
                regs[2] = RegionAndArea(s2);
            }
        }
        int ec;
        int s3 = Linked(c, i, e, out ec);
        if (s3 >= 0)
        {
            height = System.Math.Max(height, a.compactSpans[s3].y);
            regs[3] = RegionAndArea(s3);
            int bc;
            int s4 = Linked(ec, s3, dir, out bc);
            if (s4 >= 0)
            {
                height = System.Math.Max(height, a.compactSpans[s4].y);
                regs[2] = RegionAndArea(s4);
            }
        }
        for (int j = 0; j < 4; j++)
        {
            uint p = regs[j], q = regs[(j + 1) % 4], u = regs[(j + 2) % 4], v = regs[(j + 3) % 4];
            if ((p & q & RegionBorderFlag) != 0 && p == q && ((u | v) & RegionBorderFlag) == 0 && u >> 16 == v >> 16 &&
                p != 0 && q != 0 && u != 0 && v != 0)
            {
                isBorderVertex = true;
                break;
            }
        }
        return height;
    }

    static bool AfterInLexicalOrder(int ax, int az, int bx, int bz)
    {
        return bx > ax || (bx == ax && bz > az);
    }

    public void SimplifyContour(List<int> raw, List<int> simplified, float maxError, int buildFlags)
    {
        int n = raw.Count / 4;
        int w = area.width;
        bool hasConnections = false;
        for (int i = 0; i < n; i++)
            if ((raw[4 * i + 3] & ContourRegionMask) != 0)
            {
                hasConnections = true;
                break;
            }
        if (hasConnections)
        {
            for (int i = 0; i < n; i++)
            {
                int ii = (i + 1) % n;
                bool differentRegion = (raw[4 * i + 3] & ContourRegionMask) != (raw[4 * ii + 3] & ContourRegionMask);
                bool differentArea = (raw[4 * i + 3] & AreaBorderFlag) != (raw[4 * ii + 3] & AreaBorderFlag);
                if (differentRegion || differentArea)
                    AddSimplified(simplified, simplified.Count, raw, i);
            }
        }
        if (simplified.Count == 0 && n > 0)
        {
            int ll = 0, ur = 0;
            for (int i = 1; i < n; i++)
            {
                int x = raw[4 * i], z = raw[4 * i + 2];
                if (x < raw[4 * ll] || (x == raw[4 * ll] && z < raw[4 * ll + 2]))
                    ll = i;
                if (x > raw[4 * ur] || (x == raw[4 * ur] && z > raw[4 * ur + 2]))
                    ur = i;
            }
            AddSimplified(simplified, 0, raw, ll);
            AddSimplified(simplified, 4, raw, ur);
        }
        float e2 = maxError * maxError;
        for (int i = 0; i < simplified.Count / 4 && n > 0;)
        {
            int ii = (i + 1) % (simplified.Count / 4);
            int ax = simplified[4 * i], az = simplified[4 * i + 2], ai = simplified[4 * i + 3];
            int bx = simplified[4 * ii], bz = simplified[4 * ii + 2], bi = simplified[4 * ii + 3];
            int c, step, end;
            if (AfterInLexicalOrder(ax, az, bx, bz))
            {
                step = 1;
                c = (ai + 1) % n;
                end = bi;
            }
            else
            {
                step = n - 1;
                c = (bi + n - 1) % n;
                end = ai;
                int t = ax;
                ax = bx;
                bx = t;
                t = az;
                az = bz;
                bz = t;
            }
            float maxDist = 0f;
            int maxIndex = -1;
            if ((raw[4 * c + 3] & ContourRegionMask) == 0 || (raw[4 * c + 3] & AreaBorderFlag) != 0)
            {
                while (c != end)
                {
                    float dd = PathGeometry.DistancePointSegmentSquared(raw[4 * c], raw[4 * c + 2] / w, ax, az / w, bx,
                                                                        bz / w);
                    if (dd > maxDist)
                    {
                        maxDist = dd;
                        maxIndex = c;
                    }
                    c = (c + step) % n;
                }
            }
            if (maxIndex != -1 && maxDist > e2)
                AddSimplified(simplified, 4 * (i + 1), raw, maxIndex);
            else
                i++;
        }
        float lmax = maxEdgeLength / cellSize;
        if (lmax > 0f && (buildFlags & (SplitWallEdges | SplitAreaEdges)) != 0)
        {
            for (int i = 0; i < simplified.Count / 4 && simplified.Count / 4 <= MaxSplitOutline;)
            {
                int ii = (i + 1) % (simplified.Count / 4);
                int ax = simplified[4 * i], az = simplified[4 * i + 2], ai = simplified[4 * i + 3];
                int bx = simplified[4 * ii], bz = simplified[4 * ii + 2], bi = simplified[4 * ii + 3];
                int split = -1;
                int c = (ai + 1) % n;
                bool tess = ((buildFlags & SplitWallEdges) != 0 && (raw[4 * c + 3] & ContourRegionMask) == 0) ||
                            ((buildFlags & SplitAreaEdges) != 0 && (raw[4 * c + 3] & AreaBorderFlag) != 0);
                if (tess)
                {
                    int dx = bx - ax, dz = bz / w - az / w;
                    if (lmax * lmax < dx * dx + dz * dz)
                    {
                        int k = bi >= ai ? bi - ai : bi + n - ai;
                        if (k > 1)
                            split = AfterInLexicalOrder(ax, az, bx, bz) ? (ai + k / 2) % n : (ai + (k + 1) / 2) % n;
                    }
                }
                if (split != -1)
                    AddSimplified(simplified, 4 * (i + 1), raw, split);
                else
                    i++;
            }
        }
        for (int i = 0; i < simplified.Count / 4; i++)
        {
            int r = simplified[4 * i + 3];
            simplified[4 * i + 3] =
                (raw[4 * ((r + 1) % n) + 3] & ContourRegionMask) | (raw[4 * r + 3] & BorderVertexFlag);
        }
    }

    static void AddSimplified(List<int> simplified, int at, List<int> raw, int rawIndex)
    {
        simplified.InsertRange(at, new[] { raw[4 * rawIndex], raw[4 * rawIndex + 1], raw[4 * rawIndex + 2], rawIndex });
    }

    public void RemoveDegenerateSegments(List<int> simplified)
    {
        for (int i = 0; i < simplified.Count / 4; i++)
        {
            int ni = i + 1 >= simplified.Count / 4 ? 0 : i + 1;
            if (simplified[4 * i] == simplified[4 * ni] && simplified[4 * i + 2] == simplified[4 * ni + 2])
                simplified.RemoveRange(4 * i, 4);
        }
    }

    public int ContourArea(int[] verts, int count)
    {
        int w = area.width;
        int sum = 0;
        for (int i = 0, j = count - 1; i < count; j = i++)
            sum += verts[4 * i] * (verts[4 * j + 2] / w) - verts[4 * j] * (verts[4 * i + 2] / w);
        return (sum + 1) / 2;
    }

    // Every outline point against every hole point: the hole's x and rows are taken once, not
    // once per outline point, and the two side tests are written out with the outline's three
    // points held (IsLeftOfOrOn on the same numbers).
    public void FindClosestVertexPair(int[] va, int na, int[] vb, int nb, out int ia, out int ib)
    {
        int w = area.width;
        ia = -1;
        ib = -1;
        int best = 0x0FFFFFFF;
        if (na <= 0 || nb <= 0)
            return;
        int[] holeX = MeshGraphType.Scratch(ref s_HoleX, nb), holeBase = MeshGraphType.Scratch(ref s_HoleBase, nb),
              holeRow = MeshGraphType.Scratch(ref s_HoleRow, nb);
        for (int j = 0; j < nb; j++)
        {
            holeX[j] = vb[4 * j];
            holeBase[j] = vb[4 * j + 2];
            holeRow[j] = vb[4 * j + 2] / w;
        }
        for (int i = 0; i < na; i++)
        {
            int next = (i + 1) % na, prev = (i + na - 1) % na;
            long px = va[4 * prev], pz = va[4 * prev + 2], ox = va[4 * i], oz = va[4 * i + 2];
            long nx = va[4 * next], nz = va[4 * next + 2];
            int x = va[4 * i], row = va[4 * i + 2] / w;
            for (int j = 0; j < nb; j++)
            {
                long cx = holeX[j], cz = holeBase[j];
                if ((ox - px) * (cz - pz) - (cx - px) * (oz - pz) > 0 ||
                    (nx - ox) * (cz - oz) - (cx - ox) * (nz - oz) > 0)
                    continue;
                int dx = holeX[j] - x, dz = holeRow[j] - row;
                int dd = dx * dx + dz * dz;
                if (dd < best)
                {
                    ia = i;
                    ib = j;
                    best = dd;
                }
            }
        }
    }

    // The hole's points for FindClosestVertexPair, per thread, grown as needed.
    [System.ThreadStatic] static int[] s_HoleX, s_HoleBase, s_HoleRow;

    // On the stored row bases: the sign is the same as on z.
    public static bool IsLeftOfOrOn(int[] av, int a, int[] bv, int b, int[] cv, int c)
    {
        long ax = av[4 * a], az = av[4 * a + 2], bx = bv[4 * b], bz = bv[4 * b + 2], cx = cv[4 * c], cz = cv[4 * c + 2];
        return (bx - ax) * (cz - az) - (cx - ax) * (bz - az) <= 0;
    }

    public bool MergeContours(ref VoxelContour a, ref VoxelContour b, int ia, int ib)
    {
        int[] verts = new int[(a.vertexCount + b.vertexCount + 2) * 4];
        int at = 0;
        for (int k = 0; k <= a.vertexCount; k++)
        {
            int src = (ia + k) % a.vertexCount;
            for (int q = 0; q < 4; q++)
                verts[at++] = a.verts[4 * src + q];
        }
        for (int k = 0; k <= b.vertexCount; k++)
        {
            int src = (ib + k) % b.vertexCount;
            for (int q = 0; q < 4; q++)
                verts[at++] = b.verts[4 * src + q];
        }
        a.verts = verts;
        a.vertexCount = a.vertexCount + b.vertexCount + 2;
        b.verts = new int[0];
        b.vertexCount = 0;
        return true;
    }
}
