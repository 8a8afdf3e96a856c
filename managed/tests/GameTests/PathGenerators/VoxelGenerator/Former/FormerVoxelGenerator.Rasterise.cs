// The parts of this stage that were made faster, as they were before, kept so that the tests can
// compare its output with them on generated scenes; the rest is the generator's own.
// The generator's first stage: the scene's and the extra meshes' triangles inside the box, in
// voxel units, cut into the grid's columns as solid spans with a walkable mark from the slope,
// then the ledge and head-room filters, the compact field and its neighbour links.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

public partial class FormerVoxelGenerator
{
    // The first part of VoxelizeInput on its own (collection, voxel units, the solid spans of
    // every triangle), so that the rasteriser can be measured apart from the filters.
    public new VoxelBounds RasteriseInput(MeshFilter[] filters, RecastGraph.ExtraMesh[] extraMeshes)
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
        for (int t = 0; t + 2 < triangles.Length; t += 3)
        {
            Vector3 a = vertices[triangles[t]], b = vertices[triangles[t + 1]], c = vertices[triangles[t + 2]];
            // Per triangle: its vertices and four working pieces of up to 7 vertices.
            float[] triangle = new float[9], work1 = new float[21], work2 = new float[21], work3 = new float[21],
                    work4 = new float[21];
            int x0 = PathGeometry.Clamp(Mathf.FloorToInt(VoxelTimer.Min3(a.x, b.x, c.x)), 0, width - 1);
            int x1 = PathGeometry.Clamp(Mathf.CeilToInt(VoxelTimer.Max3(a.x, b.x, c.x)), 0, width - 1);
            Vector3 normal = Vector3.Cross(b - a, c - a).normalized;
            float up = Vector3.Dot(normal, Vector3.up);
            // A NaN compares unordered and counts as walkable.
            int areaValue = !(up < slopeLimit) ? 1 : UnwalkableArea;
            VoxelTimer.SetVector(triangle, 0, a);
            VoxelTimer.SetVector(triangle, 3, b);
            VoxelTimer.SetVector(triangle, 6, c);
            for (int x = x0; x <= x1; x++)
            {
                int m = VoxelTimer.ClipPolygon(triangle, 3, work1, 1f, -x + 0.5f, 0);
                if (m < 3)
                    continue;
                m = VoxelTimer.ClipPolygon(work1, m, work2, -1f, x + 0.5f, 0);
                if (m < 3)
                    continue;
                float zmin = work2[2], zmax = work2[2];
                for (int i = 1; i < m; i++)
                {
                    zmin = System.Math.Min(zmin, work2[3 * i + 2]);
                    zmax = System.Math.Max(zmax, work2[3 * i + 2]);
                }
                int cz0 = PathGeometry.Clamp(Mathf.RoundToInt(zmin), 0, depth - 1);
                int cz1 = PathGeometry.Clamp(Mathf.RoundToInt(zmax), 0, depth - 1);
                for (int z = cz0; z <= cz1; z++)
                {
                    int k = VoxelTimer.ClipPolygon(work2, m, work3, 1f, -z + 0.5f, 2);
                    if (k < 3)
                        continue;
                    k = VoxelTimer.ClipPolygonY(work3, k, work4, -1f, z + 0.5f, 2);
                    if (k < 3)
                        continue;
                    float ymin = work4[1], ymax = work4[1];
                    for (int i = 1; i < k; i++)
                    {
                        ymin = System.Math.Min(ymin, work4[3 * i + 1]);
                        ymax = System.Math.Max(ymax, work4[3 * i + 1]);
                    }
                    int top = Mathf.CeilToInt(ymax);
                    if (!keepLowSpans && top < 0)
                        continue;
                    if (top < 0)
                        top = 0;
                    int bottom = Mathf.FloorToInt(ymin + 1f);
                    if (bottom < 0)
                        bottom = 0;
                    FormerAddSpan(ref area.cells[z * width + x], (uint)bottom, (uint)top, areaValue, voxelStepHeight);
                }
            }
        }
        return area;
    }

}
