// The voxel generator as it was before its stages were made faster, kept so that the tests can
// compare every stage's output with it on generated scenes.
// Turns world-space triangles into the triangle mesh of the surfaces an agent of a given
// height, step and slope can stand on: rasterisation into column spans and their filters, the
// compact field with neighbour links, erosion and the distance field, regions, contours and the
// polygon mesh, each stage a file of this class. One generator serves one scan; the cell scale
// is shared, so only one generator runs at a time.
using KorvaEngine;
using Pathfinding;

public partial class FormerVoxelGenerator
{
    public const int NoConnection = 63;
    public const int MaxLayerIndex = 62;
    public const int UnwalkableArea = 0;
    public const ushort RegionBorderFlag = 0x8000;
    public const int BorderVertexFlag = 0x10000;
    public const int AreaBorderFlag = 0x20000;
    public const int SplitWallEdges = 1;
    public const int SplitAreaEdges = 2;
    public const int ContourRegionMask = 0xFFFF;

    public static Vector3 CellScale;
    public static Vector3 InvCellScale;

    public VoxelBounds area;
    public string debugText;
    public float agentHeight;
    public float stepHeight;
    public int voxelStepHeight;
    public uint voxelAgentHeight;
    public float cellSize;
    public float cellHeight;
    public float maxEdgeLength;
    public float maxSlope;
    public Vector3 gridOrigin;
    public bool keepLowSpans;
    public Bounds voxelBox;

    public FormerVoxelGenerator(float cellHeight, float cellSize, float stepHeight, float agentHeight, float maxSlope)
    {
        this.cellHeight = cellHeight;
        this.cellSize = cellSize;
        this.stepHeight = stepHeight;
        this.agentHeight = agentHeight;
        this.maxSlope = maxSlope;
        maxEdgeLength = 20f;
        debugText = "";
        SetCellScale();
    }

    void SetCellScale()
    {
        CellScale = new Vector3(cellSize, cellHeight, cellSize);
        InvCellScale = new Vector3(1f / cellSize, 1f / cellHeight, 1f / cellSize);
    }

    // --- Debug views and conversions (no stage calls them) ---

    public void DrawDebugText()
    {
        GUI.Label(new Rect(5f, 5f, 200f, Screen.height), debugText);
    }

    public Vector3 VoxelToWorld(float x, float y, float z)
    {
        return Vector3.Scale(new Vector3(x, y, z), CellScale) + gridOrigin;
    }

    public Vector3 VoxelRowToWorld(float x, float y, int rowBase)
    {
        return VoxelToWorld(x, y, rowBase / area.width);
    }

    public Vector3 CellCentreToWorld(float x, float y, int rowBase)
    {
        return VoxelToWorld(x + 0.5f, y, rowBase / area.width + 0.5f);
    }

    public Vector3 CompactSpanToWorld(int x, int rowBase, int spanIndex)
    {
        return new Vector3(x * cellSize, area.compactSpans[spanIndex].y * cellHeight,
                           (rowBase / area.width) * cellSize) +
               gridOrigin;
    }

    // The vertex array holds four ints per vertex (x, y, z first); the indices may carry flags
    // above their low 28 bits.
    public void DrawTriangleEdge(int i, int j, int[] indices, int[] vertices, Color colour)
    {
        int a = (indices[i] & 0x0FFFFFFF) * 4, b = (indices[j] & 0x0FFFFFFF) * 4;
        Debug.DrawLine(VoxelToWorld(vertices[a], vertices[a + 1], vertices[a + 2]),
                       VoxelToWorld(vertices[b], vertices[b + 1], vertices[b + 2]), colour);
    }

    // A column's span insertion as it was: a new span for every piece.
    public static void FormerAddSpan(ref VoxelCell cell, uint bottom, uint top, int area, int mergeClimb)
    {
        VoxelSpan s = new VoxelSpan(bottom, top, area);
        if (cell.firstSpan == null)
        {
            cell.firstSpan = s;
            return;
        }
        uint low = bottom < top ? bottom : top, high = bottom < top ? top : bottom;
        VoxelSpan prev = null, cur = cell.firstSpan;
        while (cur != null && cur.bottom <= high)
        {
            if (cur.top < low)
            {
                prev = cur;
                cur = cur.next;
                continue;
            }
            if (cur.bottom < s.bottom)
                s.bottom = cur.bottom;
            if (cur.top > s.top)
                s.top = cur.top;
            if (System.Math.Abs((long)s.top - (long)cur.top) <= mergeClimb && cur.area > s.area)
                s.area = cur.area;
            if (prev == null)
                cell.firstSpan = cur.next;
            else
                prev.next = cur.next;
            cur = cur.next;
            low = s.bottom < low ? s.bottom : low;
            high = s.top > high ? s.top : high;
        }
        if (prev == null)
        {
            s.next = cell.firstSpan;
            cell.firstSpan = s;
        }
        else
        {
            s.next = prev.next;
            prev.next = s;
        }
    }
}
