// The voxel generator's first stages written as plainly as C# allows, with no engine call, for the
// stage benchmark's floor: the work of the generator's own stages and nothing more, on the same
// triangles, box, cell sizes and limits. The vertices go to voxel units (less the box's corner,
// times the inverse cell sizes), each triangle is marked walkable by its normal's slope and cut
// into the grid's columns (the triangle clipped to each column's x slab, the piece to each row's z
// slab, its lowest and highest y giving the span) whose solid spans are merged as they arrive (a
// span joins every span it overlaps or touches, taking the higher area of those whose tops lie
// within a climb of the result's); the ledge and head-room filters, the compact field of open
// spans above the walkable ones, each span's four links to the lowest neighbour span it can step
// to, erosion of the border spans (a radius of 2 is the border exactly: the distance field below
// never ends under 2 away from it), the chamfer distance field and its 3 x 3 blur. Spans lie in one
// pool of structs linked by index; the compact field is parallel arrays. The benchmark's set-up
// checks every span, link, area and distance against the generator's.
using System;
using KorvaEngine;

namespace KorvaVoxelBench
{
    public sealed class VoxelStagesFloor
    {
        public struct Span
        {
            public int bottom, top, area, next; // next: a pool index, 0 for none
        }

        const int MaxHeight = 65536;
        const int NoLink = 63;

        public int width, depth, agentHeight, climb;
        // Per cell: its first span's pool index (0: none); the pool's entry 0 is never used.
        public int[] first;
        public Span[] pool = new Span[1024];
        int used, free;
        public int[] cellIndex, cellCount, spanY, spanH, spanArea, dist;
        public uint[] spanLinks;
        public int spanTotal, maxDistance, regionCount;
        public int[] regions; // per open span, after the last expansion

        static readonly int[] Dx = { -1, 0, 1, 0 }, DzRows = { 0, 1, 0, -1 };
        int[] dz;

        // The stages as the benchmark's RunThrough numbers them: 11 rasterise; 12 and the filters;
        // 13 and the compact field; 1 and the links; 2 erosion and the distance field; 3 the regions.
        // Returns the same output sizes.
        public long Run(Vector3[] vertices, int[] triangles, float side, int stages)
        {
            const float cellSize = 0.5f, cellHeight = 0.4f;
            agentHeight = (int)(2.0 / cellHeight);
            climb = (int)Math.Round(0.5f / cellHeight);
            float boxX = side + 4f, boxY = 10f, boxZ = side + 4f;
            float originX = 0f - boxX * 0.5f, originY = 2f - boxY * 0.5f, originZ = 0f - boxZ * 0.5f;
            float invSize = 1f / cellSize, invHeight = 1f / cellHeight;
            width = (int)Math.Round(boxX * invSize);
            depth = (int)Math.Round(boxZ * invSize);
            dz = new[] { 0, width, 0, -width };
            float[] v = new float[vertices.Length * 3];
            for (int i = 0; i < vertices.Length; i++)
            {
                v[3 * i] = (vertices[i].x - originX) * invSize;
                v[3 * i + 1] = (vertices[i].y - originY) * invHeight;
                v[3 * i + 2] = (vertices[i].z - originZ) * invSize;
            }
            Rasterise(v, triangles, (float)Math.Cos(30f * 0.017453292f));
            if (stages == 11)
                return WalkableSpans();
            FilterLedges();
            FilterLowHeadRoom();
            if (stages == 12)
                return WalkableSpans();
            BuildCompactField();
            if (stages == 13)
                return spanTotal;
            Link();
            if (stages == 1)
                return spanTotal;
            Erode();
            DistanceField();
            if (stages == 2)
                return maxDistance;
            Regions();
            return regionCount;
        }

        void Rasterise(float[] v, int[] triangles, float slopeLimit)
        {
            first = new int[width * depth];
            used = 1;
            free = 0;
            float[] triangle = new float[9], inX = new float[21], inZ = new float[21], inCell = new float[21];
            // Per column, the triangle's piece in it (up to 7 vertices at 21 x), its size and rows.
            float[] pieces = new float[width * 21];
            int[] pieceSize = new int[width], pieceRow0 = new int[width], pieceRow1 = new int[width];
            for (int t = 0; t + 2 < triangles.Length; t += 3)
            {
                for (int k = 0; k < 3; k++)
                    for (int axis = 0; axis < 3; axis++)
                        triangle[3 * k + axis] = v[3 * triangles[t + k] + axis];
                float e1x = triangle[3] - triangle[0], e1y = triangle[4] - triangle[1], e1z = triangle[5] - triangle[2];
                float e2x = triangle[6] - triangle[0], e2y = triangle[7] - triangle[1], e2z = triangle[8] - triangle[2];
                float nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
                float length = (float)Math.Sqrt(nx * nx + ny * ny + nz * nz);
                float up = length > 9.99999975e-06f ? ny / length : 0f;
                int area = up >= slopeLimit ? 1 : 0;
                float minX = Math.Min(Math.Min(triangle[0], triangle[3]), triangle[6]);
                float maxX = Math.Max(Math.Max(triangle[0], triangle[3]), triangle[6]);
                int x0 = Math.Max(0, Math.Min(width - 1, (int)Math.Floor(minX)));
                int x1 = Math.Max(0, Math.Min(width - 1, (int)Math.Ceiling(maxX)));
                // The triangle's piece in each column first, then the cells row by row, so that
                // the spans lie in the pool in the order the later passes walk the grid.
                int rowFirst = depth, rowLast = -1;
                for (int x = x0; x <= x1; x++)
                {
                    pieceSize[x] = 0;
                    int m = Clip(triangle, 0, 3, inX, 0, 1f, -x + 0.5f, 0);
                    if (m < 3)
                        continue;
                    m = Clip(inX, 0, m, pieces, x * 21, -1f, x + 0.5f, 0);
                    if (m < 3)
                        continue;
                    pieceSize[x] = m;
                    float minZ = pieces[x * 21 + 2], maxZ = minZ;
                    for (int i = 1; i < m; i++)
                    {
                        float z = pieces[x * 21 + 3 * i + 2];
                        minZ = z < minZ ? z : minZ;
                        maxZ = z > maxZ ? z : maxZ;
                    }
                    pieceRow0[x] = Math.Max(0, Math.Min(depth - 1, (int)Math.Round(minZ)));
                    pieceRow1[x] = Math.Max(0, Math.Min(depth - 1, (int)Math.Round(maxZ)));
                    rowFirst = pieceRow0[x] < rowFirst ? pieceRow0[x] : rowFirst;
                    rowLast = pieceRow1[x] > rowLast ? pieceRow1[x] : rowLast;
                }
                for (int z = rowFirst; z <= rowLast; z++)
                    for (int x = x0; x <= x1; x++)
                    {
                        if (pieceSize[x] == 0 || z < pieceRow0[x] || z > pieceRow1[x])
                            continue;
                        int k = Clip(pieces, x * 21, pieceSize[x], inZ, 0, 1f, -z + 0.5f, 2);
                        if (k < 3)
                            continue;
                        k = Clip(inZ, 0, k, inCell, 0, -1f, z + 0.5f, 2);
                        if (k < 3)
                            continue;
                        float minY = inCell[1], maxY = minY;
                        for (int i = 1; i < k; i++)
                        {
                            float y = inCell[3 * i + 1];
                            minY = y < minY ? y : minY;
                            maxY = y > maxY ? y : maxY;
                        }
                        int top = (int)Math.Ceiling(maxY);
                        if (top < 0)
                            continue;
                        float low = minY + 1f;
                        int bottom = (int)Math.Floor(low);
                        AddSpan(z * width + x, bottom < 0 ? 0 : bottom, top, area);
                    }
            }
        }

        // Keeps the part of the polygon (three floats a vertex, from input[from]) where
        // pn * coordinate + pd >= 0, written from output[to]; returns its vertex count.
        static int Clip(float[] input, int from, int n, float[] output, int to, float pn, float pd, int axis)
        {
            int m = 0;
            float dj = pn * input[from + 3 * (n - 1) + axis] + pd;
            for (int i = 0, j = n - 1; i < n; j = i, i++)
            {
                int vi = from + 3 * i, vj = from + 3 * j;
                float di = pn * input[vi + axis] + pd;
                if ((dj >= 0f) != (di >= 0f))
                {
                    float s = dj / (dj - di);
                    for (int k = 0; k < 3; k++)
                        output[to + 3 * m + k] = input[vj + k] + (input[vi + k] - input[vj + k]) * s;
                    m++;
                }
                if (di >= 0f)
                {
                    output[to + 3 * m] = input[vi];
                    output[to + 3 * m + 1] = input[vi + 1];
                    output[to + 3 * m + 2] = input[vi + 2];
                    m++;
                }
                dj = di;
            }
            return m;
        }

        int NewSpan()
        {
            if (free != 0)
            {
                int reused = free;
                free = pool[reused].next;
                return reused;
            }
            if (used == pool.Length)
                Array.Resize(ref pool, pool.Length * 2);
            return used++;
        }

        // A piece thinner than a cell may come with its bottom above its top: it covers the heights
        // between them.
        void AddSpan(int cell, int bottom, int top, int area)
        {
            int low = Math.Min(bottom, top), high = Math.Max(bottom, top);
            int previous = 0, current = first[cell];
            while (current != 0 && pool[current].bottom <= high)
            {
                int next = pool[current].next;
                if (pool[current].top < low)
                {
                    previous = current;
                    current = next;
                    continue;
                }
                bottom = Math.Min(bottom, pool[current].bottom);
                top = Math.Max(top, pool[current].top);
                if (Math.Abs(top - pool[current].top) <= climb)
                    area = Math.Max(area, pool[current].area);
                if (previous == 0)
                    first[cell] = next;
                else
                    pool[previous].next = next;
                pool[current].next = free;
                free = current;
                current = next;
                low = Math.Min(low, bottom);
                high = Math.Max(high, top);
            }
            int s = NewSpan();
            pool[s].bottom = bottom;
            pool[s].top = top;
            pool[s].area = area;
            if (previous == 0)
            {
                pool[s].next = first[cell];
                first[cell] = s;
            }
            else
            {
                pool[s].next = pool[previous].next;
                pool[previous].next = s;
            }
        }

        int WalkableSpans()
        {
            int count = 0;
            for (int c = 0; c < first.Length; c++)
                for (int s = first[c]; s != 0; s = pool[s].next)
                    if (pool[s].area != 0)
                        count++;
            return count;
        }

        int Ceiling(int s)
        {
            int next = pool[s].next;
            return next != 0 ? pool[next].bottom : MaxHeight;
        }

        // A walkable span stays so only where every side has a floor within a climb of it that the
        // agent fits over, and the floors it can reach lie within a climb of each other; spans on
        // the grid's edge are not walkable.
        void FilterLedges()
        {
            for (int z = 0; z < depth; z++)
                for (int x = 0; x < width; x++)
                    for (int s = first[z * width + x]; s != 0; s = pool[s].next)
                    {
                        if (pool[s].area == 0)
                            continue;
                        int bottom = pool[s].top, top = Ceiling(s);
                        int lowestDrop = MaxHeight, lowest = bottom, highest = bottom;
                        bool edge = false;
                        for (int d = 0; d < 4 && !edge; d++)
                        {
                            int nx = x + Dx[d], nz = z + DzRows[d];
                            if (nx < 0 || nx >= width || nz < 0 || nz >= depth)
                            {
                                edge = true;
                                break;
                            }
                            int n = first[nz * width + nx];
                            // The open space below the neighbour's first span.
                            int floor = -climb, ceiling = n != 0 ? pool[n].bottom : MaxHeight;
                            if (Math.Min(top, ceiling) - Math.Max(bottom, floor) > agentHeight)
                                lowestDrop = Math.Min(lowestDrop, floor - bottom);
                            for (; n != 0; n = pool[n].next)
                            {
                                floor = pool[n].top;
                                ceiling = Ceiling(n);
                                if (Math.Min(top, ceiling) - Math.Max(bottom, floor) > agentHeight)
                                {
                                    lowestDrop = Math.Min(lowestDrop, floor - bottom);
                                    if (Math.Abs(floor - bottom) <= climb)
                                    {
                                        lowest = Math.Min(lowest, floor);
                                        highest = Math.Max(highest, floor);
                                    }
                                }
                            }
                        }
                        if (edge || lowestDrop < -climb || highest - lowest > climb)
                            pool[s].area = 0;
                    }
        }

        void FilterLowHeadRoom()
        {
            for (int c = 0; c < first.Length; c++)
                for (int s = first[c]; s != 0; s = pool[s].next)
                {
                    int room = Ceiling(s) - pool[s].top;
                    if (room <= 0 || room < agentHeight)
                        pool[s].area = 0;
                }
        }

        void BuildCompactField()
        {
            int cells = width * depth;
            spanTotal = WalkableSpans();
            cellIndex = new int[cells];
            cellCount = new int[cells];
            spanY = new int[spanTotal];
            spanH = new int[spanTotal];
            spanArea = new int[spanTotal];
            int next = 0;
            for (int c = 0; c < cells; c++)
            {
                cellIndex[c] = next;
                for (int s = first[c]; s != 0; s = pool[s].next)
                {
                    if (pool[s].area == 0)
                        continue;
                    int floor = pool[s].top;
                    spanY[next] = Math.Max(0, Math.Min(65535, floor));
                    spanH[next] = Math.Max(0, Math.Min(255, Ceiling(s) - floor));
                    spanArea[next] = pool[s].area;
                    next++;
                }
                cellCount[c] = next - cellIndex[c];
            }
        }

        // Each span's link in direction d (6 bits at 6d) is the place in the neighbour column of
        // the lowest span the agent fits beside and can step to, 63 for none.
        void Link()
        {
            spanLinks = new uint[spanTotal];
            int cells = width * depth;
            for (int z = 0; z < depth; z++)
                for (int x = 0; x < width; x++)
                {
                    int c = z * width + x;
                    for (int i = cellIndex[c], end = i + cellCount[c]; i < end; i++)
                    {
                        int y = spanY[i], top = y + spanH[i];
                        uint links = 0xFFFFFFFF;
                        for (int d = 0; d < 4; d++)
                        {
                            int nx = x + Dx[d], n = c + Dx[d] + dz[d];
                            if (nx < 0 || nx >= width || n < 0 || n >= cells)
                                continue;
                            for (int k = cellIndex[n], kEnd = k + cellCount[n]; k < kEnd; k++)
                            {
                                int ny = spanY[k], nTop = ny + spanH[k];
                                int room = (top < nTop ? top : nTop) - (y > ny ? y : ny);
                                if (room >= agentHeight && ny - y <= climb && y - ny <= climb)
                                {
                                    int layer = k - cellIndex[n];
                                    if (layer > 62)
                                        continue;
                                    links = (links & ~(63u << (6 * d))) | ((uint)layer << (6 * d));
                                    break;
                                }
                            }
                        }
                        spanLinks[i] = links;
                    }
                }
        }

        // The span linked from span i (in cell c) in direction d, or -1.
        int Neighbour(int c, int i, int d)
        {
            int link = (int)(spanLinks[i] >> (6 * d)) & 63;
            return link == NoLink ? -1 : cellIndex[c + Dx[d] + dz[d]] + link;
        }

        // Distance 0 for the spans with a side not linked to a span of their own area, else 0xFFFF.
        int[] BorderDistances()
        {
            int[] distances = new int[spanTotal];
            for (int c = 0; c < width * depth; c++)
                for (int i = cellIndex[c]; i < cellIndex[c] + cellCount[c]; i++)
                {
                    int same = 0;
                    for (int d = 0; d < 4; d++)
                    {
                        int n = Neighbour(c, i, d);
                        if (n >= 0 && spanArea[n] == spanArea[i])
                            same++;
                    }
                    distances[i] = same == 4 ? 0xFFFF : 0;
                }
            return distances;
        }

        void Erode()
        {
            int[] border = BorderDistances();
            for (int i = 0; i < spanTotal; i++)
                if (border[i] < 2)
                    spanArea[i] = 0;
        }

        // The orthogonal neighbour in d at +2, its neighbour in e at +3.
        void Chamfer(int[] distances, int c, int i, int d, int e)
        {
            int a = Neighbour(c, i, d);
            if (a < 0)
                return;
            distances[i] = Math.Min(distances[i], distances[a] + 2);
            int b = Neighbour(c + Dx[d] + dz[d], a, e);
            if (b >= 0)
                distances[i] = Math.Min(distances[i], distances[b] + 3);
        }

        void DistanceField()
        {
            int[] distances = BorderDistances();
            for (int z = 0; z < depth; z++)
                for (int x = 0; x < width; x++)
                {
                    int c = z * width + x;
                    for (int i = cellIndex[c]; i < cellIndex[c] + cellCount[c]; i++)
                    {
                        Chamfer(distances, c, i, 0, 3);
                        Chamfer(distances, c, i, 3, 2);
                    }
                }
            for (int z = depth - 1; z >= 0; z--)
                for (int x = width - 1; x >= 0; x--)
                {
                    int c = z * width + x;
                    for (int i = cellIndex[c]; i < cellIndex[c] + cellCount[c]; i++)
                    {
                        Chamfer(distances, c, i, 2, 1);
                        Chamfer(distances, c, i, 1, 0);
                    }
                }
            maxDistance = 0;
            foreach (int d in distances)
                maxDistance = Math.Max(maxDistance, d);
            // The blur: spans near the border keep their distance, the others take the rounded mean
            // of the 3 x 3 around them, a missing side counting as the span's own.
            dist = new int[spanTotal];
            for (int c = 0; c < width * depth; c++)
                for (int i = cellIndex[c]; i < cellIndex[c] + cellCount[c]; i++)
                {
                    int centre = distances[i];
                    if (centre < 20)
                    {
                        dist[i] = centre;
                        continue;
                    }
                    int sum = centre;
                    for (int d = 0; d < 4; d++)
                    {
                        int a = Neighbour(c, i, d);
                        if (a < 0)
                        {
                            sum += 2 * centre;
                            continue;
                        }
                        sum += distances[a];
                        int b = Neighbour(c + Dx[d] + dz[d], a, (d + 1) % 4);
                        sum += b >= 0 ? distances[b] : centre;
                    }
                    dist[i] = (sum + 5) / 9;
                }
        }

        const int BorderRegion = 0x8000;
        int[] region, regionDistance, nextRegion, nextDistance;
        int[] stack = new int[3 * 1024];
        int stackCount;

        void Push(int cell, int span)
        {
            if (stackCount + 2 > stack.Length)
                Array.Resize(ref stack, stack.Length * 2);
            stack[stackCount++] = cell;
            stack[stackCount++] = span;
        }

        // The watershed: from the largest distance down, two at a time, the regions grow into the
        // spans newly uncovered, and each span still without one floods a new region; three cells
        // along each side of the grid belong to four border regions, which never grow.
        void Regions()
        {
            region = new int[spanTotal];
            regionDistance = new int[spanTotal];
            nextRegion = new int[spanTotal];
            nextDistance = new int[spanTotal];
            BorderStrip(0, 3, 0, depth, BorderRegion | 1);
            BorderStrip(width - 3, width, 0, depth, BorderRegion | 2);
            BorderStrip(0, width, 0, 3, BorderRegion | 3);
            BorderStrip(0, width, depth - 3, depth, BorderRegion | 4);
            int id = 5;
            int level = (maxDistance + 1) & ~1;
            while (level != 0)
            {
                level = level < 2 ? 0 : level - 2;
                Expand(8, level);
                for (int c = 0; c < width * depth; c++)
                    for (int i = cellIndex[c], end = i + cellCount[c]; i < end; i++)
                        if (dist[i] >= level && region[i] == 0 && spanArea[i] != 0 && Flood(c, i, level, id))
                            id++;
            }
            Expand(64, 0);
            regionCount = id;
            regions = region;
        }

        void BorderStrip(int x0, int x1, int z0, int z1, int id)
        {
            for (int z = Math.Max(0, z0); z < Math.Min(depth, z1); z++)
                for (int x = Math.Max(0, x0); x < Math.Min(width, x1); x++)
                {
                    int c = z * width + x;
                    for (int i = cellIndex[c], end = i + cellCount[c]; i < end; i++)
                        if (spanArea[i] != 0)
                            region[i] = id;
                }
        }

        // Spans at the level or above without a region take the region of the nearest neighbour
        // (by the grown distance) of their area, in rounds that each see the last round's regions,
        // until a round grows none or, above level 0, after the rounds given.
        void Expand(int rounds, int level)
        {
            stackCount = 0;
            for (int c = 0; c < width * depth; c++)
                for (int i = cellIndex[c], end = i + cellCount[c]; i < end; i++)
                    if (dist[i] >= level && region[i] == 0 && spanArea[i] != 0)
                        Push(c, i);
            for (int round = 0; stackCount > 0;)
            {
                int grown = 0;
                Array.Copy(region, nextRegion, spanTotal);
                Array.Copy(regionDistance, nextDistance, spanTotal);
                for (int j = 0; j < stackCount; j += 2)
                {
                    int c = stack[j], i = stack[j + 1];
                    if (i < 0)
                        continue;
                    int r = region[i], best = 0xFFFF;
                    for (int d = 0; d < 4; d++)
                    {
                        int n = Neighbour(c, i, d);
                        if (n < 0 || spanArea[n] != spanArea[i])
                            continue;
                        if (region[n] > 0 && (region[n] & BorderRegion) == 0 && regionDistance[n] + 2 < best)
                        {
                            r = region[n];
                            best = regionDistance[n] + 2;
                        }
                    }
                    if (r != 0)
                    {
                        stack[j + 1] = -1;
                        nextRegion[i] = r;
                        nextDistance[i] = best;
                        grown++;
                    }
                }
                int[] t = region;
                region = nextRegion;
                nextRegion = t;
                t = regionDistance;
                regionDistance = nextDistance;
                nextDistance = t;
                if (grown == 0)
                    break;
                if (level > 0 && ++round >= rounds)
                    break;
            }
        }

        // Floods region id from span i over the spans of its area down to two below the level that
        // have none; a span beside (or diagonally beside) another region is left out.
        bool Flood(int cell, int i, int level, int id)
        {
            int areaValue = spanArea[i], low = level < 2 ? 0 : level - 2, count = 0;
            stackCount = 0;
            Push(cell, i);
            region[i] = id;
            regionDistance[i] = 0;
            while (stackCount > 0)
            {
                int s = stack[--stackCount], c = stack[--stackCount];
                int other = 0;
                for (int d = 0; d < 4; d++)
                {
                    int n = Neighbour(c, s, d);
                    if (n < 0 || spanArea[n] != areaValue)
                        continue;
                    int nr = region[n];
                    if ((nr & BorderRegion) != 0)
                        continue;
                    if (nr != 0 && nr != id)
                        other = nr;
                    int diagonal = Neighbour(c + Dx[d] + dz[d], n, (d + 1) % 4);
                    if (diagonal >= 0 && spanArea[diagonal] == areaValue && region[diagonal] != 0 &&
                        region[diagonal] != id)
                        other = region[diagonal];
                }
                if (other != 0)
                {
                    region[s] = 0;
                    continue;
                }
                count++;
                for (int d = 0; d < 4; d++)
                {
                    int n = Neighbour(c, s, d);
                    if (n < 0 || spanArea[n] != areaValue || dist[n] < low || region[n] != 0)
                        continue;
                    region[n] = id;
                    regionDistance[n] = 0;
                    Push(c + Dx[d] + dz[d], n);
                }
            }
            return count > 0;
        }
    }
}
