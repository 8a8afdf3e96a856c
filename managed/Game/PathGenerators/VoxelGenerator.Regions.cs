// The generator's fourth stage: a watershed over the blurred distance field. From the largest
// distance down, two units at a time, the regions grow into the newly uncovered spans and every
// span still without a region seeds a new one by a flood fill. Three cells along each side of
// the grid are reserved for four border regions, which never grow.
public partial class VoxelGenerator
{
    // The spans waiting in a watershed step, two ints each (the cell, the span); an array, not a
    // list, since the steps push and read it in their innermost loops.
    int[] regionStack = new int[2 * 1024];
    int regionStackCount;

    void PushRegionSpan(int cell, int span)
    {
        if (regionStackCount + 2 > regionStack.Length)
            System.Array.Resize(ref regionStack, regionStack.Length * 2);
        regionStack[regionStackCount++] = cell;
        regionStack[regionStackCount++] = span;
    }

    public void BuildRegions()
    {
        VoxelBounds a = area;
        int w = a.width, d = a.depth, n = a.compactSpans.Length;
        ushort[] srcReg = new ushort[n], srcDist = new ushort[n], dstReg = new ushort[n], dstDist = new ushort[n];
        MarkBorderStrip(0, 3, 0, d, (ushort)(RegionBorderFlag | 1), srcReg);
        MarkBorderStrip(w - 3, w, 0, d, (ushort)(RegionBorderFlag | 2), srcReg);
        MarkBorderStrip(0, w, 0, 3, (ushort)(RegionBorderFlag | 3), srcReg);
        MarkBorderStrip(0, w, d - 3, d, (ushort)(RegionBorderFlag | 4), srcReg);
        int nextId = 5;
        CompactVoxelCell[] cells = a.compactCells;
        ushort[] dist = a.dist;
        int[] areas = a.areaTypes;
        int cellCount = w * d;
        uint level = (uint)((a.maxDistance + 1) & ~1);
        while (level != 0)
        {
            level = level < 2 ? 0 : level - 2;
            ushort[] result = ExpandRegions(8, level, srcReg, srcDist, dstReg, dstDist);
            if (result != srcReg)
            {
                Swap(ref srcReg, ref dstReg);
                Swap(ref srcDist, ref dstDist);
            }
            for (int c = 0; c < cellCount; c++)
                for (int i = (int)cells[c].index, end = i + (int)cells[c].count; i < end; i++)
                    if (dist[i] >= level && srcReg[i] == 0 && areas[i] != UnwalkableArea &&
                        FloodRegion(c, i, level, (ushort)nextId, srcReg, srcDist))
                        nextId++;
        }
        ushort[] final = ExpandRegions(64, 0, srcReg, srcDist, dstReg, dstDist);
        a.maxRegions = nextId;
        for (int i = 0; i < n; i++)
            a.compactSpans[i].reg = final[i];
    }

    static void Swap(ref ushort[] x, ref ushort[] y)
    {
        ushort[] t = x;
        x = y;
        y = t;
    }

    public void MarkBorderStrip(int minX, int maxX, int minZ, int maxZ, ushort region, ushort[] regions)
    {
        VoxelBounds a = area;
        for (int z = minZ; z < maxZ; z++)
            for (int x = minX; x < maxX; x++)
            {
                if (x < 0 || x >= a.width || z < 0 || z >= a.depth)
                    continue;
                CompactVoxelCell cell = a.compactCells[z * a.width + x];
                for (int i = (int)cell.index, end = i + (int)cell.count; i < end; i++)
                    if (a.areaTypes[i] != UnwalkableArea)
                        regions[i] = region;
            }
    }

    // The spans at the level or above without a region take the region of their nearest
    // neighbour of the same area (by the distance grown so far), in rounds that each see the last
    // round's regions, until a round grows none or, above level 0, after maxIterations rounds.
    // Returns the array that holds the result (srcReg or dstReg).
    public ushort[] ExpandRegions(int maxIterations, uint level, ushort[] srcReg, ushort[] srcDist, ushort[] dstReg,
                                  ushort[] dstDist)
    {
        VoxelBounds a = area;
        int cellCount = a.width * a.depth;
        CompactVoxelCell[] cells = a.compactCells;
        CompactVoxelSpan[] spans = a.compactSpans;
        int[] areas = a.areaTypes, dx = a.DirectionX, dz = a.DirectionZ;
        ushort[] dist = a.dist;
        regionStackCount = 0;
        for (int c = 0; c < cellCount; c++)
            for (int i = (int)cells[c].index, end = i + (int)cells[c].count; i < end; i++)
                if (dist[i] >= level && srcReg[i] == 0 && areas[i] != UnwalkableArea)
                    PushRegionSpan(c, i);
        int[] stack = regionStack;
        int count = regionStackCount;
        int iterations = 0;
        while (count > 0)
        {
            int failed = 0;
            System.Array.Copy(srcReg, dstReg, srcReg.Length);
            System.Array.Copy(srcDist, dstDist, srcDist.Length);
            for (int j = 0; j < count; j += 2)
            {
                int c = stack[j], i = stack[j + 1];
                if (i < 0)
                {
                    failed++;
                    continue;
                }
                int r = srcReg[i];
                int best = 0xFFFF;
                uint con = spans[i].con;
                int areaValue = areas[i];
                for (int dir = 0; dir < 4; dir++)
                {
                    int link = (int)((con >> (6 * dir)) & 63u);
                    if (link == NoConnection)
                        continue;
                    int nb = (int)cells[c + dx[dir] + dz[dir]].index + link;
                    if (areas[nb] != areaValue)
                        continue;
                    int nr = srcReg[nb];
                    if (nr > 0 && (nr & RegionBorderFlag) == 0 && srcDist[nb] + 2 < best)
                    {
                        r = nr;
                        best = srcDist[nb] + 2;
                    }
                }
                if (r != 0)
                {
                    stack[j + 1] = -1;
                    dstReg[i] = (ushort)r;
                    dstDist[i] = (ushort)best;
                }
                else
                    failed++;
            }
            Swap(ref srcReg, ref dstReg);
            Swap(ref srcDist, ref dstDist);
            if (failed * 2 == count)
                break;
            if (level > 0)
            {
                iterations++;
                if (iterations >= maxIterations)
                    break;
            }
        }
        return srcReg;
    }

    // Floods region r from span i (in cell c) over the spans of its area, down to two below the
    // level, that have none; a span beside (or diagonally beside) another region is left out.
    // Whether any span was taken.
    public bool FloodRegion(int c, int i, uint level, ushort r, ushort[] regions, ushort[] distances)
    {
        VoxelBounds a = area;
        CompactVoxelCell[] cells = a.compactCells;
        CompactVoxelSpan[] spans = a.compactSpans;
        int[] areas = a.areaTypes, dx = a.DirectionX, dz = a.DirectionZ;
        ushort[] dist = a.dist;
        int areaValue = areas[i];
        regionStackCount = 0;
        PushRegionSpan(c, i);
        regions[i] = r;
        distances[i] = 0;
        uint lev = level < 2 ? 0 : level - 2;
        int count = 0;
        while (regionStackCount > 0)
        {
            int ci = regionStack[--regionStackCount], cc = regionStack[--regionStackCount];
            uint con = spans[ci].con;
            int other = 0;
            for (int dir = 0; dir < 4; dir++)
            {
                int link = (int)((con >> (6 * dir)) & 63u);
                if (link == NoConnection)
                    continue;
                int bc = cc + dx[dir] + dz[dir];
                int b = (int)cells[bc].index + link;
                if (areas[b] != areaValue)
                    continue;
                int nr = regions[b];
                if ((nr & RegionBorderFlag) == RegionBorderFlag)
                    continue;
                if (nr != 0 && nr != r)
                    other = nr;
                int e = (dir + 1) & 3;
                int second = (int)((spans[b].con >> (6 * e)) & 63u);
                if (second == NoConnection)
                    continue;
                int diagonal = (int)cells[bc + dx[e] + dz[e]].index + second;
                if (areas[diagonal] == areaValue && regions[diagonal] != 0 && regions[diagonal] != r)
                    other = regions[diagonal];
            }
            if (other != 0)
            {
                regions[ci] = 0;
                continue;
            }
            count++;
            for (int dir = 0; dir < 4; dir++)
            {
                int link = (int)((con >> (6 * dir)) & 63u);
                if (link == NoConnection)
                    continue;
                int bc = cc + dx[dir] + dz[dir];
                int b = (int)cells[bc].index + link;
                if (areas[b] != areaValue || dist[b] < lev || regions[b] != 0)
                    continue;
                regions[b] = r;
                distances[b] = 0;
                PushRegionSpan(bc, b);
            }
        }
        return count > 0;
    }

    // No stage calls this: clears the regions below regionCount + 1 that hold fewer spans than
    // the minimum size.
    public void FilterSmallRegions(ushort[] regions, int minimumSize, int regionCount)
    {
        int[] counts = new int[regionCount + 1];
        foreach (ushort id in regions)
            if (id < regionCount + 1)
                counts[id]++;
        for (int i = 0; i < regions.Length; i++)
            if (regions[i] < regionCount + 1 && counts[regions[i]] < minimumSize)
                regions[i] = 0;
    }
}
