// The voxel generator's stages written as plainly as C# allows, with no engine call, for the
// stage benchmark's floor: the work of the generator's own stages and nothing more, on the same
// triangles, box, cell sizes and limits. The vertices go to voxel units (less the box's corner,
// times the inverse cell sizes), each triangle is marked walkable by its normal's slope and cut
// into the grid's columns (the triangle clipped to each column's x slab, the piece to each row's z
// slab, its lowest and highest y giving the span) whose solid spans are merged as they arrive (a
// span joins every span it overlaps or touches, taking the higher area of those whose tops lie
// within a climb of the result's); the ledge and head-room filters, the compact field of open
// spans above the walkable ones, each span's four links to the lowest neighbour span it can step
// to, erosion of the border spans (a radius of 2 is the border exactly: the distance field below
// never ends under 2 away from it), the chamfer distance field and its 3 x 3 blur, the regions'
// watershed, their contours, and the mesh of every contour cut into triangles by ear clipping
// (the shortest ear first); the contours' raw points are not kept, as nothing after the contours
// reads them. Spans lie in one pool of structs linked by index, the compact field in parallel
// arrays. The benchmark's set-up checks every span, link, area, distance, region, contour and the
// mesh against the generator's.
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
        // Per contour: its vertices (x, y, z and the flags word, four ints each), their count, the
        // region and area.
        public int[][] contourVertices = new int[16][];
        public int[] contourSize = new int[16], contourRegion = new int[16], contourArea = new int[16];
        public int contourCount;
        // The mesh: x, y, z per vertex and three vertex numbers per triangle.
        public int[] meshVertices, meshTriangles;
        public int meshVertexCount, meshTriangleCount;

        static readonly int[] Dx = { -1, 0, 1, 0 }, DzRows = { 0, 1, 0, -1 };
        int[] dz;

        // The stages as the benchmark's RunThrough numbers them: 11 rasterise; 12 and the filters;
        // 13 and the compact field; 1 and the links; 2 erosion and the distance field; 3 the regions;
        // 4 the contours; 5 the mesh. Returns the same output sizes.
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
            if (stages == 3)
                return regionCount;
            Contours(2f, 20f / cellSize);
            if (stages == 4)
                return contourCount;
            Mesh();
            return meshVertices == null ? -1 : meshTriangleCount / 3;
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

        const int BorderVertex = 0x10000, AreaBorder = 0x20000, RegionMask = 0xFFFF;
        int[] raw = new int[1024], simple = new int[256];
        int rawCount, simpleCount; // in ints, four a point

        // Each region's outline traced along the cell edges it shares with other regions, simplified
        // to where the neighbour changes and to the points the tolerance needs, long wall edges
        // split, repeated points dropped; a hole (an outline running the other way) is joined to an
        // outline of its region.
        void Contours(float maxError, float maxEdge)
        {
            int[] sides = new int[spanTotal];
            for (int c = 0; c < width * depth; c++)
                for (int i = cellIndex[c], end = i + cellCount[c]; i < end; i++)
                {
                    int r = region[i];
                    if (r == 0 || (r & BorderRegion) != 0)
                        continue;
                    int open = 0xF;
                    for (int d = 0; d < 4; d++)
                    {
                        int n = Neighbour(c, i, d);
                        if (n >= 0 && region[n] == r)
                            open &= ~(1 << d);
                    }
                    sides[i] = open;
                }
            contourCount = 0;
            for (int z = 0; z < depth; z++)
                for (int x = 0; x < width; x++)
                {
                    int c = z * width + x;
                    for (int i = cellIndex[c], end = i + cellCount[c]; i < end; i++)
                    {
                        if (sides[i] == 0 || sides[i] == 0xF)
                        {
                            sides[i] = 0;
                            continue;
                        }
                        rawCount = 0;
                        simpleCount = 0;
                        Trace(x, z, i, sides);
                        Simplify(maxError, maxEdge);
                        for (int k = 0; k < simpleCount / 4; k++)
                        {
                            int next = k + 1 >= simpleCount / 4 ? 0 : k + 1;
                            if (simple[4 * k] == simple[4 * next] && simple[4 * k + 2] == simple[4 * next + 2])
                            {
                                Array.Copy(simple, 4 * k + 4, simple, 4 * k, simpleCount - 4 * k - 4);
                                simpleCount -= 4;
                            }
                        }
                        if (contourCount == contourSize.Length)
                        {
                            Array.Resize(ref contourVertices, contourCount * 2);
                            Array.Resize(ref contourSize, contourCount * 2);
                            Array.Resize(ref contourRegion, contourCount * 2);
                            Array.Resize(ref contourArea, contourCount * 2);
                        }
                        int[] verts = new int[simpleCount];
                        Array.Copy(simple, verts, simpleCount);
                        contourVertices[contourCount] = verts;
                        contourSize[contourCount] = simpleCount / 4;
                        contourRegion[contourCount] = region[i];
                        contourArea[contourCount] = spanArea[i];
                        contourCount++;
                    }
                }
            MergeHoles();
        }

        void AddRaw(int x, int y, int z, int flags)
        {
            if (rawCount + 4 > raw.Length)
                Array.Resize(ref raw, raw.Length * 2);
            raw[rawCount++] = x;
            raw[rawCount++] = y;
            raw[rawCount++] = z;
            raw[rawCount++] = flags;
        }

        // Walks the region's border from span i with the open side on the left: at an open side
        // the corner ahead is a point (with the region across and whether the area changes there),
        // else the walk steps across.
        void Trace(int x, int z, int i, int[] sides)
        {
            int d = 0;
            while ((sides[i] & (1 << d)) == 0)
                d++;
            int startSide = d, start = i, areaValue = spanArea[i];
            for (int steps = 0; steps < 40000; steps++)
            {
                int c = z * width + x;
                int n = Neighbour(c, i, d);
                if ((sides[i] & (1 << d)) != 0)
                {
                    bool borderVertex;
                    int y = CornerHeight(c, i, d, out borderVertex);
                    int px = d == 1 || d == 2 ? x + 1 : x, pz = d == 0 || d == 1 ? z + 1 : z;
                    int flags = 0;
                    if (n >= 0)
                    {
                        flags = region[n];
                        if (spanArea[n] != areaValue)
                            flags |= AreaBorder;
                    }
                    if (borderVertex)
                        flags |= BorderVertex;
                    AddRaw(px, y, pz, flags);
                    sides[i] &= ~(1 << d);
                    d = (d + 1) % 4;
                }
                else
                {
                    if (n < 0)
                        return;
                    x += Dx[d];
                    z += DzRows[d];
                    i = n;
                    d = (d + 3) % 4;
                }
                if (i == start && d == startSide)
                    return;
            }
        }

        // The highest floor of the four spans round the corner ahead-left of side d, and whether the
        // corner lies where two spans of one border region meet two of one area outside it.
        int CornerHeight(int c, int i, int d, out bool borderVertex)
        {
            int e = (d + 1) % 4, height = spanY[i];
            int r0 = region[i] | spanArea[i] << 16, r1 = 0, r2 = 0, r3 = 0;
            int a = Neighbour(c, i, d);
            if (a >= 0)
            {
                height = Math.Max(height, spanY[a]);
                r1 = region[a] | spanArea[a] << 16;
                int b = Neighbour(c + Dx[d] + dz[d], a, e);
                if (b >= 0)
                {
                    height = Math.Max(height, spanY[b]);
                    r2 = region[b] | spanArea[b] << 16;
                }
            }
            a = Neighbour(c, i, e);
            if (a >= 0)
            {
                height = Math.Max(height, spanY[a]);
                r3 = region[a] | spanArea[a] << 16;
                int b = Neighbour(c + Dx[e] + dz[e], a, d);
                if (b >= 0)
                {
                    height = Math.Max(height, spanY[b]);
                    r2 = region[b] | spanArea[b] << 16;
                }
            }
            borderVertex = BorderPair(r0, r1, r2, r3) || BorderPair(r1, r2, r3, r0) || BorderPair(r2, r3, r0, r1) ||
                           BorderPair(r3, r0, r1, r2);
            return height;
        }

        static bool BorderPair(int p, int q, int u, int v)
        {
            return (p & q & BorderRegion) != 0 && p == q && ((u | v) & BorderRegion) == 0 && u >> 16 == v >> 16 &&
                   p != 0 && q != 0 && u != 0 && v != 0;
        }

        // Puts raw point k before simplified place at (in points).
        void InsertSimple(int at, int k)
        {
            if (simpleCount + 4 > simple.Length)
                Array.Resize(ref simple, simple.Length * 2);
            Array.Copy(simple, 4 * at, simple, 4 * at + 4, simpleCount - 4 * at);
            simple[4 * at] = raw[4 * k];
            simple[4 * at + 1] = raw[4 * k + 1];
            simple[4 * at + 2] = raw[4 * k + 2];
            simple[4 * at + 3] = k;
            simpleCount += 4;
        }

        static bool After(int ax, int az, int bx, int bz)
        {
            return bx > ax || bx == ax && bz > az;
        }

        void Simplify(float maxError, float maxEdge)
        {
            int n = rawCount / 4;
            bool connected = false;
            for (int k = 0; k < n && !connected; k++)
                connected = (raw[4 * k + 3] & RegionMask) != 0;
            if (connected)
                for (int k = 0; k < n; k++)
                {
                    int a = raw[4 * k + 3], b = raw[4 * ((k + 1) % n) + 3];
                    if ((a & RegionMask) != (b & RegionMask) || (a & AreaBorder) != (b & AreaBorder))
                        InsertSimple(simpleCount / 4, k);
                }
            if (simpleCount == 0 && n > 0)
            {
                // No neighbour anywhere: the lowest-left and the highest-right points.
                int lowest = 0, highest = 0;
                for (int k = 1; k < n; k++)
                {
                    int x = raw[4 * k], z = raw[4 * k + 2];
                    if (x < raw[4 * lowest] || x == raw[4 * lowest] && z < raw[4 * lowest + 2])
                        lowest = k;
                    if (x > raw[4 * highest] || x == raw[4 * highest] && z > raw[4 * highest + 2])
                        highest = k;
                }
                InsertSimple(0, lowest);
                InsertSimple(1, highest);
            }
            // Between two kept points along a wall or an area's edge, the raw point farthest from
            // their segment is kept while it lies beyond the tolerance; the segment is always walked
            // from its lexically lower end, so that both sides of a shared edge agree.
            float limit = maxError * maxError;
            for (int k = 0; k < simpleCount / 4 && n > 0;)
            {
                int next = (k + 1) % (simpleCount / 4);
                int ax = simple[4 * k], az = simple[4 * k + 2], ai = simple[4 * k + 3];
                int bx = simple[4 * next], bz = simple[4 * next + 2], bi = simple[4 * next + 3];
                int p, step, end;
                if (After(ax, az, bx, bz))
                {
                    step = 1;
                    p = (ai + 1) % n;
                    end = bi;
                }
                else
                {
                    step = n - 1;
                    p = (bi + n - 1) % n;
                    end = ai;
                    int t = ax;
                    ax = bx;
                    bx = t;
                    t = az;
                    az = bz;
                    bz = t;
                }
                float farthest = 0f;
                int far = -1;
                if ((raw[4 * p + 3] & RegionMask) == 0 || (raw[4 * p + 3] & AreaBorder) != 0)
                    for (; p != end; p = (p + step) % n)
                    {
                        float dx = bx - ax, dz = bz - az, length = dx * dx + dz * dz;
                        float t = length > 0f ? ((raw[4 * p] - ax) * dx + (raw[4 * p + 2] - az) * dz) / length : 0f;
                        t = t < 0f ? 0f : t > 1f ? 1f : t;
                        float ex = ax + t * dx - raw[4 * p], ez = az + t * dz - raw[4 * p + 2];
                        float distance = ex * ex + ez * ez;
                        if (distance > farthest)
                        {
                            farthest = distance;
                            far = p;
                        }
                    }
                if (far != -1 && farthest > limit)
                    InsertSimple(k + 1, far);
                else
                    k++;
            }
            // Wall edges longer than the limit are halved at their middle raw point.
            for (int k = 0; k < simpleCount / 4 && simpleCount / 4 <= 200;)
            {
                int next = (k + 1) % (simpleCount / 4);
                int ax = simple[4 * k], az = simple[4 * k + 2], ai = simple[4 * k + 3];
                int bx = simple[4 * next], bz = simple[4 * next + 2], bi = simple[4 * next + 3];
                int split = -1;
                if ((raw[4 * ((ai + 1) % n) + 3] & RegionMask) == 0)
                {
                    int dx = bx - ax, dz = bz - az;
                    if (maxEdge * maxEdge < dx * dx + dz * dz)
                    {
                        int between = bi >= ai ? bi - ai : bi + n - ai;
                        if (between > 1)
                            split = After(ax, az, bx, bz) ? (ai + between / 2) % n : (ai + (between + 1) / 2) % n;
                    }
                }
                if (split != -1)
                    InsertSimple(k + 1, split);
                else
                    k++;
            }
            // Each point takes the region of the edge that leaves it and keeps its border mark.
            for (int k = 0; k < simpleCount / 4; k++)
            {
                int r = simple[4 * k + 3];
                simple[4 * k + 3] = (raw[4 * ((r + 1) % n) + 3] & RegionMask) | (raw[4 * r + 3] & BorderVertex);
            }
        }

        int Area(int c)
        {
            int[] v = contourVertices[c];
            int sum = 0;
            for (int i = 0, j = contourSize[c] - 1; i < contourSize[c]; j = i++)
                sum += v[4 * i] * v[4 * j + 2] - v[4 * j] * v[4 * i + 2];
            return (sum + 1) / 2;
        }

        static bool LeftOfOrOn(int[] av, int a, int[] bv, int b, int[] cv, int c)
        {
            return (bv[4 * b] - av[4 * a]) * (cv[4 * c + 2] - av[4 * a + 2]) -
                   (cv[4 * c] - av[4 * a]) * (bv[4 * b + 2] - av[4 * a + 2]) <= 0;
        }

        void MergeHoles()
        {
            for (int h = 0; h < contourCount; h++)
            {
                if (Area(h) >= 0)
                    continue;
                int outer = -1;
                for (int j = 0; j < contourCount && outer < 0; j++)
                    if (j != h && contourSize[j] > 0 && contourRegion[j] == contourRegion[h] && Area(j) > 0)
                        outer = j;
                if (outer < 0)
                    continue;
                // The closest pair of an outline point and a hole point that the outline's corner
                // there can see.
                int[] o = contourVertices[outer], hole = contourVertices[h];
                int on = contourSize[outer], hn = contourSize[h], ia = -1, ib = -1, best = 0x0FFFFFFF;
                for (int i = 0; i < on; i++)
                    for (int j = 0; j < hn; j++)
                    {
                        if (!LeftOfOrOn(o, (i + on - 1) % on, o, i, hole, j) ||
                            !LeftOfOrOn(o, i, o, (i + 1) % on, hole, j))
                            continue;
                        int dx = hole[4 * j] - o[4 * i], dz = hole[4 * j + 2] - o[4 * i + 2];
                        if (dx * dx + dz * dz < best)
                        {
                            ia = i;
                            ib = j;
                            best = dx * dx + dz * dz;
                        }
                    }
                if (ia < 0 || ib < 0)
                    continue;
                int[] merged = new int[(on + hn + 2) * 4];
                int at = 0;
                for (int k = 0; k <= on; k++, at += 4)
                    Array.Copy(o, 4 * ((ia + k) % on), merged, at, 4);
                for (int k = 0; k <= hn; k++, at += 4)
                    Array.Copy(hole, 4 * ((ib + k) % hn), merged, at, 4);
                contourVertices[outer] = merged;
                contourSize[outer] = on + hn + 2;
                contourVertices[h] = new int[0];
                contourSize[h] = 0;
            }
        }

        // Every contour of three points or more cut into triangles, its points and triangles
        // appended (contours share no points); 65 534 points or more make no mesh.
        void Mesh()
        {
            int points = 0, triangles = 0, largest = 0;
            for (int c = 0; c < contourCount; c++)
                if (contourSize[c] >= 3)
                {
                    points += contourSize[c];
                    triangles += contourSize[c] - 2;
                    largest = Math.Max(largest, contourSize[c]);
                }
            meshVertexCount = meshTriangleCount = 0;
            meshVertices = meshTriangles = null;
            if (points >= 65534)
                return;
            meshVertices = new int[3 * points];
            meshTriangles = new int[3 * triangles];
            int[] polygon = new int[largest];
            bool[] ear = new bool[largest];
            for (int c = 0; c < contourCount; c++)
            {
                int n = contourSize[c];
                if (n < 3)
                    continue;
                int[] v = contourVertices[c];
                int first = meshVertexCount, firstTriangle = meshTriangleCount;
                for (int k = 0; k < n; k++)
                {
                    polygon[k] = k;
                    meshVertices[3 * meshVertexCount] = v[4 * k];
                    meshVertices[3 * meshVertexCount + 1] = v[4 * k + 1];
                    meshVertices[3 * meshVertexCount + 2] = v[4 * k + 2];
                    meshVertexCount++;
                }
                for (int k = 0; k < n; k++)
                    ear[(k + 1) % n] = Diagonal(k, (k + 2) % n, n, v, polygon);
                while (n > 3)
                {
                    int best = -1, at = -1;
                    for (int k = 0; k < n; k++)
                    {
                        if (!ear[(k + 1) % n])
                            continue;
                        int p0 = 4 * polygon[k], p2 = 4 * polygon[(k + 2) % n];
                        int dx = v[p2] - v[p0], dz = v[p2 + 2] - v[p0 + 2];
                        if (best < 0 || dx * dx + dz * dz < best)
                        {
                            best = dx * dx + dz * dz;
                            at = k;
                        }
                    }
                    if (at < 0)
                    {
                        // No ear: the polygon crosses itself; its points stay, without triangles.
                        meshTriangleCount = firstTriangle;
                        break;
                    }
                    int middle = (at + 1) % n;
                    meshTriangles[meshTriangleCount++] = first + polygon[at];
                    meshTriangles[meshTriangleCount++] = first + polygon[middle];
                    meshTriangles[meshTriangleCount++] = first + polygon[(middle + 1) % n];
                    n--;
                    for (int k = middle; k < n; k++)
                    {
                        polygon[k] = polygon[k + 1];
                        ear[k] = ear[k + 1];
                    }
                    int after = middle >= n ? 0 : middle, before = (after + n - 1) % n;
                    ear[before] = Diagonal((before + n - 1) % n, after, n, v, polygon);
                    ear[after] = Diagonal(before, (after + 1) % n, n, v, polygon);
                }
                if (n == 3)
                    for (int k = 0; k < 3; k++)
                        meshTriangles[meshTriangleCount++] = first + polygon[k];
            }
        }

        // Twice the signed area of the triangle a, b, c (offsets of x in v, z two further on).
        static int Area2(int a, int b, int c, int[] v)
        {
            return (v[b] - v[a]) * (v[c + 2] - v[a + 2]) - (v[c] - v[a]) * (v[b + 2] - v[a + 2]);
        }

        static bool Between(int a, int b, int c, int[] v)
        {
            if (Area2(a, b, c, v) != 0)
                return false;
            if (v[a] != v[b])
                return v[a] <= v[c] && v[c] <= v[b] || v[a] >= v[c] && v[c] >= v[b];
            return v[a + 2] <= v[c + 2] && v[c + 2] <= v[b + 2] || v[a + 2] >= v[c + 2] && v[c + 2] >= v[b + 2];
        }

        static bool Intersect(int a, int b, int c, int d, int[] v)
        {
            int abc = Area2(a, b, c, v), abd = Area2(a, b, d, v), cda = Area2(c, d, a, v), cdb = Area2(c, d, b, v);
            if (abc != 0 && abd != 0 && cda != 0 && cdb != 0)
                return (abc < 0) != (abd < 0) && (cda < 0) != (cdb < 0);
            return Between(a, b, c, v) || Between(a, b, d, v) || Between(c, d, a, v) || Between(c, d, b, v);
        }

        static bool SamePoint(int a, int b, int[] v)
        {
            return v[a] == v[b] && v[a + 2] == v[b + 2];
        }

        // Whether polygon place j is seen from place i inside the polygon, crossing no edge.
        static bool Diagonal(int i, int j, int n, int[] v, int[] polygon)
        {
            int pi = 4 * polygon[i], pj = 4 * polygon[j];
            int next = 4 * polygon[(i + 1) % n], previous = 4 * polygon[(i + n - 1) % n];
            bool inCone = Area2(previous, pi, next, v) <= 0
                              ? Area2(pi, pj, previous, v) < 0 && Area2(pj, pi, next, v) < 0
                              : !(Area2(pi, pj, next, v) <= 0 && Area2(pj, pi, previous, v) <= 0);
            if (!inCone)
                return false;
            for (int k = 0; k < n; k++)
            {
                int k1 = (k + 1) % n;
                if (k == i || k1 == i || k == j || k1 == j)
                    continue;
                int p0 = 4 * polygon[k], p1 = 4 * polygon[k1];
                if (SamePoint(pi, p0, v) || SamePoint(pj, p0, v) || SamePoint(pi, p1, v) || SamePoint(pj, p1, v))
                    continue;
                if (Intersect(pi, pj, p0, p1, v))
                    return false;
            }
            return true;
        }
    }
}
