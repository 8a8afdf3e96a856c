// The voxel generator with the stages that were made faster as they were before (the files
// beside this one), kept so that the tests can compare every stage's output with them on
// generated scenes; the stages that did not change, the fields and the debug views are the
// generator's own.
using KorvaEngine;
using Pathfinding;

public partial class FormerVoxelGenerator : VoxelGenerator
{
    public FormerVoxelGenerator(float cellHeight, float cellSize, float stepHeight, float agentHeight, float maxSlope)
        : base(cellHeight, cellSize, stepHeight, agentHeight, maxSlope)
    {
    }

    void SetCellScale()
    {
        CellScale = new Vector3(cellSize, cellHeight, cellSize);
        InvCellScale = new Vector3(1f / cellSize, 1f / cellHeight, 1f / cellSize);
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
