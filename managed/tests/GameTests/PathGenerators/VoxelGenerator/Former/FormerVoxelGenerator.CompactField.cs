// The parts of this stage that were made faster, as they were before, kept so that the tests can
// compare its output with them on generated scenes; the rest is the generator's own.
// The generator's second and third stages: open spans above the walkable solid spans, linked to
// the span they step to in each direction (rows on the parallel loop), erosion by the agent
// radius and the blurred distance-to-border field the regions flood along.
using KorvaEngine;

public partial class FormerVoxelGenerator
{
    // Rows run on the parallel loop; each writes only its own spans' links. A link to a span
    // beyond the 62nd of its column cannot be stored: the rows report it and the error is logged
    // once, on the calling thread, after the loop.
    public new void BuildNeighbourLinks()
    {
        int depth = area.depth;
        bool[] layerTooLarge = new bool[depth];
        ParallelLoopRunner.RunRange(0, depth, z => layerTooLarge[z] = LinkRow(z));
        foreach (bool tooLarge in layerTooLarge)
            if (tooLarge)
            {
                Debug.LogError(GameLiterals.VoxelLayerTooLarge);
                break;
            }
    }

    bool LinkRow(int z)
    {
        int width = area.width, cellCount = width * area.depth, rowBase = z * width;
        CompactVoxelCell[] cells = area.compactCells;
        CompactVoxelSpan[] spans = area.compactSpans;
        bool tooLarge = false;
        for (int x = 0; x < width; x++)
        {
            CompactVoxelCell cell = cells[rowBase + x];
            for (uint i = cell.index, end = cell.index + cell.count; i < end; i++)
            {
                CompactVoxelSpan s = spans[i];
                spans[i].con = 0xFFFFFFFF;
                for (int d = 0; d < 4; d++)
                {
                    int nx = x + area.DirectionX[d];
                    int ni = rowBase + nx + area.DirectionZ[d];
                    if (nx < 0 || nx >= width || ni < 0 || ni >= cellCount)
                        continue;
                    CompactVoxelCell neighbour = cells[ni];
                    for (uint k = neighbour.index, kend = neighbour.index + neighbour.count; k < kend; k++)
                    {
                        CompactVoxelSpan ns = spans[k];
                        long bottom = System.Math.Max(s.y, ns.y);
                        long top = System.Math.Min(s.y + (long)s.h, ns.y + (long)ns.h);
                        if (top - bottom >= voxelAgentHeight && System.Math.Abs(ns.y - s.y) <= voxelStepHeight)
                        {
                            uint layer = k - neighbour.index;
                            if (layer > MaxLayerIndex)
                            {
                                tooLarge = true;
                                continue;
                            }
                            // The first (lowest) match is the floor the span carries on to; a
                            // later one would be a shelf over it, whose own link comes back to
                            // this span's lowest match, not to this span.
                            spans[i].SetConnection(d, layer);
                            break;
                        }
                    }
                }
            }
        }
        return tooLarge;
    }

    public new void ErodeWalkableArea(int radius)
    {
        ushort[] dist = NewDistances();
        ComputeDistanceField(dist);
        for (int i = 0; i < dist.Length; i++)
            if (dist[i] < radius)
                area.areaTypes[i] = UnwalkableArea;
    }

    public new void BuildDistanceField()
    {
        ushort[] dist = NewDistances();
        area.maxDistance = ComputeDistanceField(dist);
        area.dist = BlurDistanceField(dist, new ushort[dist.Length]);
    }

    ushort[] NewDistances()
    {
        ushort[] dist = new ushort[area.compactSpans.Length];
        for (int i = 0; i < dist.Length; i++)
            dist[i] = 0xFFFF;
        return dist;
    }

    // The linked span of span i (in cell c) in direction d, or -1.
    int Linked(int c, int i, int d, out int cell)
    {
        cell = c + area.DirectionX[d] + area.DirectionZ[d];
        int link = area.compactSpans[i].GetConnection(d);
        if (link == NoConnection)
            return -1;
        return (int)area.compactCells[cell].index + link;
    }

    static void Lower(ushort[] dist, int i, int value)
    {
        if (value < dist[i])
            dist[i] = (ushort)value;
    }

    public new ushort ComputeDistanceField(ushort[] dist)
    {
        int width = area.width, depth = area.depth, cellCount = width * depth;
        CompactVoxelCell[] cells = area.compactCells;
        for (int c = 0; c < cellCount; c++)
            for (int i = (int)cells[c].index, end = i + (int)cells[c].count; i < end; i++)
            {
                int same = 0;
                for (int d = 0; d < 4; d++)
                {
                    int nc;
                    int a = Linked(c, i, d, out nc);
                    if (a >= 0 && area.areaTypes[a] == area.areaTypes[i])
                        same++;
                }
                if (same != 4)
                    dist[i] = 0;
            }
        for (int z = 0; z < depth; z++)
            for (int x = 0; x < width; x++)
            {
                int c = z * width + x;
                for (int i = (int)cells[c].index, end = i + (int)cells[c].count; i < end; i++)
                {
                    Pass(dist, c, i, 0, 3);
                    Pass(dist, c, i, 3, 2);
                }
            }
        for (int z = depth - 1; z >= 0; z--)
            for (int x = width - 1; x >= 0; x--)
            {
                int c = z * width + x;
                for (int i = (int)cells[c].index, end = i + (int)cells[c].count; i < end; i++)
                {
                    Pass(dist, c, i, 2, 1);
                    Pass(dist, c, i, 1, 0);
                }
            }
        ushort max = 0;
        foreach (ushort d in dist)
            if (d > max)
                max = d;
        return max;
    }

    // One chamfer step: the orthogonal neighbour in d at +2, its neighbour in e (a diagonal) at +3.
    void Pass(ushort[] dist, int c, int i, int d, int e)
    {
        int ac;
        int a = Linked(c, i, d, out ac);
        if (a < 0)
            return;
        Lower(dist, i, dist[a] + 2);
        int bc;
        int b = Linked(ac, a, e, out bc);
        if (b >= 0)
            Lower(dist, i, dist[b] + 3);
    }

    public new ushort[] BlurDistanceField(ushort[] source, ushort[] target)
    {
        int width = area.width, depth = area.depth;
        CompactVoxelCell[] cells = area.compactCells;
        for (int z = depth - 1; z >= 0; z--)
            for (int x = width - 1; x >= 0; x--)
            {
                int c = z * width + x;
                for (int i = (int)cells[c].index, end = i + (int)cells[c].count; i < end; i++)
                {
                    int centre = source[i];
                    if (centre < 20)
                    {
                        target[i] = (ushort)centre;
                        continue;
                    }
                    int sum = centre;
                    for (int d = 0; d < 4; d++)
                    {
                        int ac;
                        int a = Linked(c, i, d, out ac);
                        if (a < 0)
                        {
                            sum += 2 * centre;
                            continue;
                        }
                        sum += source[a];
                        int bc;
                        int b = Linked(ac, a, (d + 1) % 4, out bc);
                        sum += b >= 0 ? source[b] : centre;
                    }
                    target[i] = (ushort)(int)((sum + 5) / 9f);
                }
            }
        return target;
    }

}
