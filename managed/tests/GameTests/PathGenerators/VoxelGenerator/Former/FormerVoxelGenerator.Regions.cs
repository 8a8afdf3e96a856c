// The parts of this stage that were made faster, as they were before, kept so that the tests can
// compare its output with them on generated scenes; the rest is the generator's own.
// The generator's fourth stage: a watershed over the blurred distance field. From the largest
// distance down, two units at a time, the regions grow into the newly uncovered spans and every
// span still without a region seeds a new one by a flood fill. Three cells along each side of
// the grid are reserved for four border regions, which never grow.
using System.Collections.Generic;

public partial class FormerVoxelGenerator
{
    public new void BuildRegions()
    {
        VoxelBounds a = area;
        int w = a.width, d = a.depth, n = a.compactSpans.Length;
        List<int> stack = new List<int>(1024);
        ushort[] srcReg = new ushort[n], srcDist = new ushort[n], dstReg = new ushort[n], dstDist = new ushort[n];
        MarkBorderStrip(0, 3, 0, d, (ushort)(RegionBorderFlag | 1), srcReg);
        MarkBorderStrip(w - 3, w, 0, d, (ushort)(RegionBorderFlag | 2), srcReg);
        MarkBorderStrip(0, w, 0, 3, (ushort)(RegionBorderFlag | 3), srcReg);
        MarkBorderStrip(0, w, d - 3, d, (ushort)(RegionBorderFlag | 4), srcReg);
        int nextId = 5;
        uint level = (uint)((a.maxDistance + 1) & ~1);
        while (level != 0)
        {
            level = level < 2 ? 0 : level - 2;
            ushort[] result = ExpandRegions(8, level, srcReg, srcDist, dstReg, dstDist, stack);
            if (result != srcReg)
            {
                Swap(ref srcReg, ref dstReg);
                Swap(ref srcDist, ref dstDist);
            }
            for (int z = 0; z < d; z++)
            {
                int rowBase = z * w;
                for (int x = 0; x < w; x++)
                {
                    CompactVoxelCell cell = a.compactCells[rowBase + x];
                    for (int i = (int)cell.index, end = i + (int)cell.count; i < end; i++)
                        if (a.dist[i] >= level && srcReg[i] == 0 && a.areaTypes[i] != UnwalkableArea &&
                            FloodRegion(x, rowBase, i, level, (ushort)nextId, srcReg, srcDist, stack))
                            nextId++;
                }
            }
        }
        ushort[] final = ExpandRegions(64, 0, srcReg, srcDist, dstReg, dstDist, stack);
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

    public ushort[] ExpandRegions(int maxIterations, uint level, ushort[] srcReg, ushort[] srcDist, ushort[] dstReg,
                                  ushort[] dstDist, List<int> stack)
    {
        VoxelBounds a = area;
        int w = a.width, d = a.depth;
        stack.Clear();
        for (int z = 0; z < d; z++)
        {
            int rowBase = z * w;
            for (int x = 0; x < w; x++)
            {
                CompactVoxelCell cell = a.compactCells[rowBase + x];
                for (int i = (int)cell.index, end = i + (int)cell.count; i < end; i++)
                    if (a.dist[i] >= level && srcReg[i] == 0 && a.areaTypes[i] != UnwalkableArea)
                    {
                        stack.Add(x);
                        stack.Add(rowBase);
                        stack.Add(i);
                    }
            }
        }
        int iterations = 0;
        while (stack.Count > 0)
        {
            int failed = 0;
            System.Array.Copy(srcReg, dstReg, srcReg.Length);
            System.Array.Copy(srcDist, dstDist, srcDist.Length);
            for (int j = 0; j < stack.Count; j += 3)
            {
                int x = stack[j], rowBase = stack[j + 1], i = stack[j + 2];
                if (i < 0)
                {
                    failed++;
                    continue;
                }
                int r = srcReg[i];
                int best = 0xFFFF;
                int c = rowBase + x;
                for (int dir = 0; dir < 4; dir++)
                {
                    int nc;
                    int nb = Linked(c, i, dir, out nc);
                    if (nb < 0 || a.areaTypes[nb] != a.areaTypes[i])
                        continue;
                    if (srcReg[nb] > 0 && (srcReg[nb] & RegionBorderFlag) == 0 && srcDist[nb] + 2 < best)
                    {
                        r = srcReg[nb];
                        best = srcDist[nb] + 2;
                    }
                }
                if (r != 0)
                {
                    stack[j + 2] = -1;
                    dstReg[i] = (ushort)r;
                    dstDist[i] = (ushort)best;
                }
                else
                    failed++;
            }
            Swap(ref srcReg, ref dstReg);
            Swap(ref srcDist, ref dstDist);
            if (failed * 3 == stack.Count)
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

    public bool FloodRegion(int x, int rowBase, int i, uint level, ushort r, ushort[] regions, ushort[] distances,
                            List<int> stack)
    {
        VoxelBounds a = area;
        int areaValue = a.areaTypes[i];
        stack.Clear();
        stack.Add(x);
        stack.Add(rowBase);
        stack.Add(i);
        regions[i] = r;
        distances[i] = 0;
        uint lev = level < 2 ? 0 : level - 2;
        int count = 0;
        while (stack.Count > 0)
        {
            int last = stack.Count;
            int ci = stack[last - 1], cRow = stack[last - 2], cx = stack[last - 3];
            stack.RemoveRange(last - 3, 3);
            int c = cRow + cx;
            int other = 0;
            for (int dir = 0; dir < 4; dir++)
            {
                int bc;
                int b = Linked(c, ci, dir, out bc);
                if (b < 0 || a.areaTypes[b] != areaValue)
                    continue;
                int nr = regions[b];
                if ((nr & RegionBorderFlag) == RegionBorderFlag)
                    continue;
                if (nr != 0 && nr != r)
                    other = nr;
                int cc;
                int diagonal = Linked(bc, b, (dir + 1) % 4, out cc);
                if (diagonal >= 0 && a.areaTypes[diagonal] == areaValue && regions[diagonal] != 0 &&
                    regions[diagonal] != r)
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
                int bc;
                int b = Linked(c, ci, dir, out bc);
                if (b < 0 || a.areaTypes[b] != areaValue || a.dist[b] < lev || regions[b] != 0)
                    continue;
                regions[b] = r;
                distances[b] = 0;
                stack.Add(cx + a.DirectionX[dir]);
                stack.Add(cRow + a.DirectionZ[dir]);
                stack.Add(b);
            }
        }
        return count > 0;
    }

}
