// The generator's first stage: the scene's and the extra meshes' triangles inside the box, in
// voxel units, cut into the grid's columns as solid spans with a walkable mark from the slope,
// then the ledge and head-room filters, the compact field and its neighbour links.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

public partial class VoxelGenerator
{
    public Bounds CollectMeshes(MeshFilter[] filters, RecastGraph.ExtraMesh[] extraMeshes, Bounds bounds,
                                out Vector3[] vertices, out int[] triangles)
    {
        List<Vector3> vertexList = new List<Vector3>();
        List<int> indexList = new List<int>();
        foreach (MeshFilter filter in filters)
        {
            Renderer renderer = filter.renderer;
            if (renderer == null)
                continue;
            Mesh mesh = filter.sharedMesh;
            if (mesh == null)
                continue;
            if (!renderer.bounds.Intersects(bounds))
                continue;
            Vector3[] meshVertices = mesh.vertices;
            int[] meshTriangles = mesh.triangles;
            Matrix4x4 matrix = filter.transform.localToWorldMatrix;
            for (int i = 0; i < meshVertices.Length; i++)
                meshVertices[i] = matrix.MultiplyPoint3x4(meshVertices[i]);
            int offset = vertexList.Count;
            for (int i = 0; i < meshTriangles.Length; i++)
                meshTriangles[i] += offset;
            vertexList.AddRange(meshVertices);
            indexList.AddRange(meshTriangles);
        }
        if (extraMeshes != null)
        {
            foreach (RecastGraph.ExtraMesh extra in extraMeshes)
            {
                if (!extra.bounds.Intersects(bounds))
                    continue;
                int offset = vertexList.Count;
                for (int i = 0; i < extra.triangles.Length; i++)
                    extra.triangles[i] += offset;
                vertexList.AddRange(extra.vertices);
                indexList.AddRange(extra.triangles);
            }
        }
        vertices = vertexList.ToArray();
        triangles = indexList.ToArray();
        return bounds;
    }

    public VoxelBounds VoxelizeInput(MeshFilter[] filters, RecastGraph.ExtraMesh[] extraMeshes)
    {
        RasteriseInput(filters, extraMeshes);
        FilterLedgeSpans(voxelAgentHeight, voxelStepHeight);
        FilterLowHeightSpans(voxelAgentHeight);
        BuildCompactField();
        BuildNeighbourLinks();
        return area;
    }

    // The first part of VoxelizeInput on its own (collection, voxel units, the solid spans of
    // every triangle), so that the rasteriser can be measured apart from the filters.
    public VoxelBounds RasteriseInput(MeshFilter[] filters, RecastGraph.ExtraMesh[] extraMeshes)
    {
        Bounds bounds = voxelBox;
        Vector3[] vertices;
        int[] triangles;
        CollectMeshes(filters, extraMeshes, bounds, out vertices, out triangles);
        SetCellScale();
        voxelAgentHeight = (uint)((double)agentHeight / cellHeight);
        voxelStepHeight = Mathf.RoundToInt(stepHeight / cellHeight);
        gridOrigin = bounds.min;
        float invSize = 1f / cellSize, invHeight = 1f / cellHeight;
        for (int i = 0; i < vertices.Length; i++)
        {
            Vector3 v = vertices[i] - gridOrigin;
            vertices[i] = new Vector3(v.x * invSize, v.y * invHeight, v.z * invSize);
        }
        bounds.size = Vector3.Scale(bounds.size, InvCellScale);
        area = new VoxelBounds(bounds);
        int width = area.width, depth = area.depth;
        float slopeLimit = Mathf.Cos(maxSlope * 0.017453292f);
        // The triangle and four working pieces of up to 7 vertices, and the clippers' distances:
        // every piece is written before it is read, so one set serves every triangle.
        float[] triangle = new float[9], work1 = new float[21], work2 = new float[21], work3 = new float[21],
                work4 = new float[21], distances = new float[7];
        VoxelCell[] cells = area.cells;
        // A level triangle's reach per column (its z range and rows), so that its spans are made
        // row by row: the spans then lie in memory in the order every later pass walks the grid.
        // Column x is kept at x + 1: a grid of no width still clamps its columns to -1 and 0.
        float[] levelZMin = new float[width + 2], levelZMax = new float[width + 2];
        int[] levelRow0 = new int[width + 2], levelRow1 = new int[width + 2];
        for (int t = 0; t + 2 < triangles.Length; t += 3)
        {
            Vector3 a = vertices[triangles[t]], b = vertices[triangles[t + 1]], c = vertices[triangles[t + 2]];
            int x0 = PathGeometry.Clamp(Mathf.FloorToInt(VoxelTimer.Min3(a.x, b.x, c.x)), 0, width - 1);
            int x1 = PathGeometry.Clamp(Mathf.CeilToInt(VoxelTimer.Max3(a.x, b.x, c.x)), 0, width - 1);
            Vector3 normal = Vector3.Cross(b - a, c - a).normalized;
            float up = Vector3.Dot(normal, Vector3.up);
            // A NaN compares unordered and counts as walkable.
            int areaValue = !(up < slopeLimit) ? 1 : UnwalkableArea;
            VoxelTimer.SetVector(triangle, 0, a);
            VoxelTimer.SetVector(triangle, 3, b);
            VoxelTimer.SetVector(triangle, 6, c);
            // A level triangle (the ground, tops of boxes) has the same height at every point the
            // clippers make, so each cell it reaches gets the same span: only whether it reaches
            // the cell is left to work out.
            bool level = a.y == b.y && b.y == c.y && IsModest(a) && IsModest(b) && IsModest(c);
            uint levelBottom = 0, levelTop = 0;
            if (level)
            {
                int top = Mathf.CeilToInt(a.y);
                if (!keepLowSpans && top < 0)
                    continue;
                int bottom = Mathf.FloorToInt(a.y + 1f);
                levelTop = (uint)(top < 0 ? 0 : top);
                levelBottom = (uint)(bottom < 0 ? 0 : bottom);
            }
            int levelZ0 = depth, levelZ1 = -1;
            for (int x = x0; x <= x1; x++)
            {
                if (level)
                {
                    levelRow0[x + 1] = 1;
                    levelRow1[x + 1] = 0;
                }
                int m = VoxelTimer.ClipPolygon(triangle, 3, work1, 1f, -x + 0.5f, 0, distances);
                if (m < 3)
                    continue;
                m = VoxelTimer.ClipPolygon(work1, m, work2, -1f, x + 0.5f, 0, distances);
                if (m < 3)
                    continue;
                float zmin = work2[2], zmax = work2[2];
                for (int i = 1; i < m; i++)
                {
                    float z = work2[3 * i + 2];
                    // As Math.Min and Math.Max: a NaN on either side wins.
                    zmin = zmin < z || float.IsNaN(zmin) ? zmin : z;
                    zmax = zmax > z || float.IsNaN(zmax) ? zmax : z;
                }
                int cz0 = PathGeometry.Clamp(Mathf.RoundToInt(zmin), 0, depth - 1);
                int cz1 = PathGeometry.Clamp(Mathf.RoundToInt(zmax), 0, depth - 1);
                if (level)
                {
                    levelZMin[x + 1] = zmin;
                    levelZMax[x + 1] = zmax;
                    levelRow0[x + 1] = cz0;
                    levelRow1[x + 1] = cz1;
                    levelZ0 = cz0 < levelZ0 ? cz0 : levelZ0;
                    levelZ1 = cz1 > levelZ1 ? cz1 : levelZ1;
                    continue;
                }
                for (int z = cz0; z <= cz1; z++)
                {
                    int k = VoxelTimer.ClipPolygon(work2, m, work3, 1f, -z + 0.5f, 2, distances);
                    if (k < 3)
                        continue;
                    k = VoxelTimer.ClipPolygonY(work3, k, work4, -1f, z + 0.5f, 2, distances);
                    if (k < 3)
                        continue;
                    float ymin = work4[1], ymax = work4[1];
                    for (int i = 1; i < k; i++)
                    {
                        float y = work4[3 * i + 1];
                        ymin = ymin < y || float.IsNaN(ymin) ? ymin : y;
                        ymax = ymax > y || float.IsNaN(ymax) ? ymax : y;
                    }
                    int top = CeilToInt(ymax);
                    if (!keepLowSpans && top < 0)
                        continue;
                    if (top < 0)
                        top = 0;
                    int bottom = FloorToInt((float)(ymin + 1f));
                    if (bottom < 0)
                        bottom = 0;
                    int cell = z * width + x;
                    if (cells[cell].firstSpan == null)
                        cells[cell].firstSpan = new VoxelSpan((uint)bottom, (uint)top, areaValue);
                    else
                        cells[cell].AddSpan((uint)bottom, (uint)top, areaValue, voxelStepHeight);
                }
            }
            if (level)
                AddLevelRows(x0, x1, levelZ0, levelZ1, levelZMin, levelZMax, levelRow0, levelRow1, levelBottom,
                             levelTop, areaValue);
        }
        return area;
    }

    // Finite and small enough (a cell count far beyond any grid) that a crossing a clipper works
    // out lies within a twentieth of a cell of its plane.
    static bool IsModest(Vector3 v)
    {
        return v.x >= -65536f && v.x <= 65536f && v.y >= -65536f && v.y <= 65536f && v.z >= -65536f &&
               v.z <= 65536f;
    }

    // The cells a level triangle reaches, each given the triangle's one span, row by row: the
    // arrays hold, at x + 1, the z range (zMin to zMax) of the piece the clips left in column x and
    // its rows row0 to row1 (none when row0 > row1). Clipping the piece to a row's near side keeps
    // three vertices when one lies on the row's side of it, and then clipping to the far side does
    // when one of those lies short of it. The cut points lie on the near side, a cell short of the far one, so
    // they always do; the piece's own vertices do when its lowest z does. Both tests are the
    // clippers' distance expressions, which keep the order of z. A cell gets one span of the
    // triangle whatever the order, so the rows may come first.
    // The near test only fails from some row on and the far test only up to some row (a row's
    // sides are exact floats, and rounding a sum keeps its order), so each column's rows narrow
    // to one interval before the walk.
    void AddLevelRows(int x0, int x1, int z0, int z1, float[] zMin, float[] zMax, int[] row0, int[] row1,
                      uint bottom, uint top, int areaValue)
    {
        VoxelCell[] cells = area.cells;
        int width = area.width, climb = voxelStepHeight;
        for (int x = x0; x <= x1; x++)
        {
            int first = row0[x + 1], last = row1[x + 1];
            float high = zMax[x + 1], low = zMin[x + 1];
            while (first <= last && !(-1f * low + (first + 0.5f) >= 0f))
                first++;
            while (last >= first && !(1f * high + (-last + 0.5f) >= 0f))
                last--;
            row0[x + 1] = first;
            row1[x + 1] = last;
        }
        for (int z = z0; z <= z1; z++)
        {
            int rowBase = z * width;
            for (int x = x0; x <= x1; x++)
            {
                if (z < row0[x + 1] || z > row1[x + 1])
                    continue;
                int cell = rowBase + x;
                if (cells[cell].firstSpan == null)
                    cells[cell].firstSpan = new VoxelSpan(bottom, top, areaValue);
                else
                    cells[cell].AddSpan(bottom, top, areaValue, climb);
            }
        }
    }

    // Mathf.FloorToInt and CeilToInt for a cell's span heights: within a billion the truncation
    // is exact and one comparison corrects it; NaN and the rest take Mathf's way.
    static int FloorToInt(float f)
    {
        if (!(f > -1e9f && f < 1e9f))
            return Mathf.FloorToInt(f);
        int i = (int)f;
        return i > f ? i - 1 : i;
    }

    static int CeilToInt(float f)
    {
        if (!(f > -1e9f && f < 1e9f))
            return Mathf.CeilToInt(f);
        int i = (int)f;
        return i < f ? i + 1 : i;
    }

    public void FilterLedgeSpans(uint walkableHeight, int walkableClimb)
    {
        int width = area.width, depth = area.depth, cellCount = width * depth;
        long h = walkableHeight, c = walkableClimb;
        for (int rowBase = 0; rowBase < cellCount; rowBase += width)
        {
            for (int x = 0; x < width; x++)
            {
                for (VoxelSpan s = area.cells[rowBase + x].firstSpan; s != null; s = s.next)
                {
                    if (s.area == 0)
                        continue;
                    long bot = s.top;
                    long top = s.next != null ? s.next.bottom : VoxelBounds.MaxHeightInt;
                    long minh = VoxelBounds.MaxHeightInt;
                    long lowest = s.top, highest = s.top;
                    for (int d = 0; d < 4; d++)
                    {
                        int nx = x + area.DirectionX[d];
                        int ni = rowBase + nx + area.DirectionZ[d];
                        if (nx < 0 || nx >= width || ni < 0 || ni >= cellCount)
                        {
                            s.area = 0;
                            break;
                        }
                        VoxelSpan first = area.cells[ni].firstSpan;
                        long nbot = -c;
                        long ntop = first != null ? first.bottom : VoxelBounds.MaxHeightInt;
                        if (System.Math.Min(top, ntop) - System.Math.Max(bot, nbot) > h)
                            minh = System.Math.Min(minh, nbot - bot);
                        for (VoxelSpan ns = first; ns != null; ns = ns.next)
                        {
                            nbot = ns.top;
                            ntop = ns.next != null ? ns.next.bottom : VoxelBounds.MaxHeightInt;
                            if (System.Math.Min(top, ntop) - System.Math.Max(bot, nbot) > h)
                            {
                                minh = System.Math.Min(minh, nbot - bot);
                                if (System.Math.Abs(nbot - bot) <= c)
                                {
                                    lowest = System.Math.Min(lowest, nbot);
                                    highest = System.Math.Max(highest, nbot);
                                }
                            }
                        }
                    }
                    if (s.area == 0)
                        continue;
                    if (minh < -c)
                        s.area = 0;
                    else if (highest - lowest > c)
                        s.area = 0;
                }
            }
        }
    }

    // Head room is compared as a signed value: a span whose next one starts at or below its top
    // (a piece thinner than one cell) has no room at all.
    public void FilterLowHeightSpans(uint walkableHeight)
    {
        int width = area.width, cellCount = width * area.depth;
        for (int rowBase = 0; rowBase < cellCount; rowBase += width)
            for (int x = 0; x < width; x++)
                for (VoxelSpan s = area.cells[rowBase + x].firstSpan; s != null; s = s.next)
                {
                    long ceiling = s.next != null ? s.next.bottom : VoxelBounds.MaxHeight;
                    long room = ceiling - s.top;
                    if (room <= 0 || room < walkableHeight)
                        s.area = 0;
                }
    }
}
