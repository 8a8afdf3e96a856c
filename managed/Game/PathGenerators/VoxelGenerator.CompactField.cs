// The generator's second and third stages: open spans above the walkable solid spans, linked to
// the span they step to in each direction (rows on the parallel loop), erosion by the agent
// radius and the blurred distance-to-border field the regions flood along.
using KorvaEngine;

public partial class VoxelGenerator
{
    public void BuildCompactField()
    {
        int n = area.GetWalkableSpanCount();
        area.compactSpans = new CompactVoxelSpan[n];
        area.areaTypes = new int[n];
        uint next = 0;
        for (int i = 0; i < area.cells.Length; i++)
        {
            VoxelSpan s = area.cells[i].firstSpan;
            if (s == null)
            {
                area.compactCells[i] = new CompactVoxelCell(0, 0);
                continue;
            }
            uint first = next, count = 0;
            for (; s != null; s = s.next)
            {
                if (s.area == 0)
                    continue;
                long floor = s.top;
                long ceiling = s.next != null ? s.next.bottom : VoxelBounds.MaxHeightInt;
                ushort y = (ushort)System.Math.Max(0L, System.Math.Min(65535L, floor));
                uint h = (uint)System.Math.Max(0L, System.Math.Min(255L, ceiling - floor));
                area.compactSpans[next] = new CompactVoxelSpan(y, h);
                area.areaTypes[next] = s.area;
                next++;
                count++;
            }
            area.compactCells[i] = new CompactVoxelCell(first, count);
        }
    }

    // Rows run on the parallel loop; each writes only its own spans' links. A link to a span
    // beyond the 62nd of its column cannot be stored: the rows report it and the error is logged
    // once, on the calling thread, after the loop.
    public void BuildNeighbourLinks()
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
        int[] dx = area.DirectionX, dz = area.DirectionZ;
        long agentHeight = voxelAgentHeight;
        int step = voxelStepHeight;
        bool tooLarge = false;
        for (int x = 0; x < width; x++)
        {
            CompactVoxelCell cell = cells[rowBase + x];
            for (uint i = cell.index, end = cell.index + cell.count; i < end; i++)
            {
                int sy = spans[i].y;
                long sTop = sy + (long)spans[i].h;
                uint con = 0xFFFFFFFF;
                for (int d = 0; d < 4; d++)
                {
                    int nx = x + dx[d];
                    int ni = rowBase + nx + dz[d];
                    if (nx < 0 || nx >= width || ni < 0 || ni >= cellCount)
                        continue;
                    CompactVoxelCell neighbour = cells[ni];
                    for (uint k = neighbour.index, kend = neighbour.index + neighbour.count; k < kend; k++)
                    {
                        int ny = spans[k].y;
                        long bottom = sy > ny ? sy : ny;
                        long nTop = ny + (long)spans[k].h;
                        long top = sTop < nTop ? sTop : nTop;
                        int climb = ny - sy;
                        if (top - bottom >= agentHeight && climb <= step && -climb <= step)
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
                            int shift = d * 6;
                            con = (con & ~(63u << shift)) | ((layer & 63u) << shift);
                            break;
                        }
                    }
                }
                spans[i].con = con;
            }
        }
        return tooLarge;
    }

    // The chamfer sweeps only add 2 or 3 to a neighbour's distance, so no span ends below 2 but the
    // border spans at 0: a radius of 1 or 2 erodes exactly the border, and the sweeps are skipped.
    public void ErodeWalkableArea(int radius)
    {
        ushort[] dist = NewDistances();
        if (radius == 1 || radius == 2)
            MarkBorder(dist);
        else
            ComputeDistanceField(dist);
        for (int i = 0; i < dist.Length; i++)
            if (dist[i] < radius)
                area.areaTypes[i] = UnwalkableArea;
    }

    public void BuildDistanceField()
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

    // The links are followed in place below, as Linked follows them: the span's 6-bit link in
    // direction d, 63 for none, is the place in the neighbour cell c + DirectionX[d] +
    // DirectionZ[d].
    public ushort ComputeDistanceField(ushort[] dist)
    {
        int width = area.width, depth = area.depth;
        CompactVoxelCell[] cells = area.compactCells;
        CompactVoxelSpan[] spans = area.compactSpans;
        int[] dx = area.DirectionX, dz = area.DirectionZ;
        MarkBorder(dist);
        for (int z = 0; z < depth; z++)
            for (int x = 0; x < width; x++)
            {
                int c = z * width + x;
                for (int i = (int)cells[c].index, end = i + (int)cells[c].count; i < end; i++)
                {
                    Pass(dist, spans, cells, dx, dz, c, i, 0, 3);
                    Pass(dist, spans, cells, dx, dz, c, i, 3, 2);
                }
            }
        for (int z = depth - 1; z >= 0; z--)
            for (int x = width - 1; x >= 0; x--)
            {
                int c = z * width + x;
                for (int i = (int)cells[c].index, end = i + (int)cells[c].count; i < end; i++)
                {
                    Pass(dist, spans, cells, dx, dz, c, i, 2, 1);
                    Pass(dist, spans, cells, dx, dz, c, i, 1, 0);
                }
            }
        ushort max = 0;
        foreach (ushort d in dist)
            if (d > max)
                max = d;
        return max;
    }

    // The border spans (a link missing or to a span of another area) get distance 0.
    void MarkBorder(ushort[] dist)
    {
        int cellCount = area.width * area.depth;
        CompactVoxelCell[] cells = area.compactCells;
        CompactVoxelSpan[] spans = area.compactSpans;
        int[] areas = area.areaTypes, dx = area.DirectionX, dz = area.DirectionZ;
        for (int c = 0; c < cellCount; c++)
            for (int i = (int)cells[c].index, end = i + (int)cells[c].count; i < end; i++)
            {
                uint con = spans[i].con;
                int same = 0;
                for (int d = 0; d < 4; d++)
                {
                    int link = (int)((con >> (6 * d)) & 63u);
                    if (link != NoConnection && areas[(int)cells[c + dx[d] + dz[d]].index + link] == areas[i])
                        same++;
                }
                if (same != 4)
                    dist[i] = 0;
            }
    }

    // One chamfer step: the orthogonal neighbour in d at +2, its neighbour in e (a diagonal) at +3.
    static void Pass(ushort[] dist, CompactVoxelSpan[] spans, CompactVoxelCell[] cells, int[] dx, int[] dz, int c,
                     int i, int d, int e)
    {
        int link = (int)((spans[i].con >> (6 * d)) & 63u);
        if (link == NoConnection)
            return;
        int ac = c + dx[d] + dz[d];
        int a = (int)cells[ac].index + link;
        int value = dist[a] + 2;
        if (value < dist[i])
            dist[i] = (ushort)value;
        int second = (int)((spans[a].con >> (6 * e)) & 63u);
        if (second == NoConnection)
            return;
        int b = (int)cells[ac + dx[e] + dz[e]].index + second;
        value = dist[b] + 3;
        if (value < dist[i])
            dist[i] = (ushort)value;
    }

    public ushort[] BlurDistanceField(ushort[] source, ushort[] target)
    {
        int width = area.width, depth = area.depth;
        CompactVoxelCell[] cells = area.compactCells;
        CompactVoxelSpan[] spans = area.compactSpans;
        int[] dx = area.DirectionX, dz = area.DirectionZ;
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
                    uint con = spans[i].con;
                    for (int d = 0; d < 4; d++)
                    {
                        int link = (int)((con >> (6 * d)) & 63u);
                        if (link == NoConnection)
                        {
                            sum += 2 * centre;
                            continue;
                        }
                        int ac = c + dx[d] + dz[d];
                        int a = (int)cells[ac].index + link;
                        sum += source[a];
                        int e = (d + 1) % 4;
                        int second = (int)((spans[a].con >> (6 * e)) & 63u);
                        sum += second != NoConnection ? source[(int)cells[ac + dx[e] + dz[e]].index + second] : centre;
                    }
                    target[i] = (ushort)(int)((sum + 5) / 9f);
                }
            }
        return target;
    }

    // No stage calls this: it reports a radius the distance field cannot reach and changes
    // nothing.
    public void ErodeWalkableAreaChecked(int radius)
    {
        if (radius > 255)
            Debug.LogError(GameLiterals.VoxelErosionRadiusTooLarge);
        int[] scratch = new int[area.compactSpans.Length];
        for (int c = 0; c < area.compactCells.Length; c++)
            for (int i = (int)area.compactCells[c].index, end = i + (int)area.compactCells[c].count; i < end; i++)
            {
                int links = 0;
                for (int d = 0; d < 4; d++)
                    if (area.compactSpans[i].GetConnection(d) != NoConnection)
                        links++;
                scratch[i] = area.areaTypes[i] != UnwalkableArea && links < 4 ? 0 : 255;
            }
    }
}
