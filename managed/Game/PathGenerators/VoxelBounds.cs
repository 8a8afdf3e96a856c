// The voxel generator's area and its records: solid spans per grid column (sorted, never
// overlapping), the compact field of open spans with their 6-bit neighbour links, contours, the
// work data between the contour and mesh stages, and the resulting mesh.
using KorvaEngine;
using Pathfinding;

public class VoxelSpan
{
    public VoxelSpan next;
    public uint bottom;
    public uint top;
    public int area;

    public VoxelSpan(uint bottom, uint top, int area)
    {
        this.bottom = bottom;
        this.top = top;
        this.area = area;
    }
}

public struct VoxelCell
{
    public VoxelSpan firstSpan;

    // Inserts solid material from bottom to top, merging it with every span it overlaps or
    // touches. A piece thinner than one cell height may arrive with bottom above top: it is
    // merged as the span from top to bottom, so that no two spans of the column overlap. The
    // first span merged away holds the result, so a merge allocates nothing.
    public void AddSpan(uint bottom, uint top, int area, int mergeClimb)
    {
        if (firstSpan == null)
        {
            firstSpan = new VoxelSpan(bottom, top, area);
            return;
        }
        uint low = bottom < top ? bottom : top, high = bottom < top ? top : bottom;
        uint sBottom = bottom, sTop = top;
        int sArea = area;
        VoxelSpan prev = null, cur = firstSpan, reused = null;
        while (cur != null && cur.bottom <= high)
        {
            if (cur.top < low)
            {
                prev = cur;
                cur = cur.next;
                continue;
            }
            if (cur.bottom < sBottom)
                sBottom = cur.bottom;
            if (cur.top > sTop)
                sTop = cur.top;
            if (System.Math.Abs((long)sTop - (long)cur.top) <= mergeClimb && cur.area > sArea)
                sArea = cur.area;
            VoxelSpan next = cur.next;
            if (prev == null)
                firstSpan = next;
            else
                prev.next = next;
            if (reused == null)
                reused = cur;
            cur = next;
            low = sBottom < low ? sBottom : low;
            high = sTop > high ? sTop : high;
        }
        VoxelSpan s = reused ?? new VoxelSpan(sBottom, sTop, sArea);
        s.bottom = sBottom;
        s.top = sTop;
        s.area = sArea;
        if (prev == null)
        {
            s.next = firstSpan;
            firstSpan = s;
        }
        else
        {
            s.next = prev.next;
            prev.next = s;
        }
    }

    // Not used by the pipeline: turns the column's solid spans into the open space above them.
    public void FilterOpenSpans(uint minimumHeight)
    {
        VoxelSpan prev = null, s = firstSpan;
        while (s != null)
        {
            VoxelSpan next = s.next;
            bool unlink = false;
            if (s.area == 1)
                unlink = true;
            else
            {
                s.top = next != null ? next.bottom : (uint)VoxelBounds.MaxHeight;
                if (s.top < s.bottom)
                    Debug.Log((s.top - s.bottom).ToString());
                if (s.top - s.bottom < minimumHeight)
                    unlink = true;
            }
            if (unlink)
            {
                if (prev == null)
                    firstSpan = next;
                else
                    prev.next = next;
            }
            else
                prev = s;
            s = next;
        }
    }
}

public struct CompactVoxelCell
{
    public uint index;
    public uint count;

    public CompactVoxelCell(uint index, uint count)
    {
        this.index = index;
        this.count = count;
    }
}

public struct CompactVoxelSpan
{
    public ushort y;
    // Four 6-bit links, direction d in bits 6d to 6d + 5: the linked span's place in its column,
    // or 63 for none.
    public uint con;
    public uint h;
    public int reg;

    public CompactVoxelSpan(ushort y, uint h)
    {
        this.y = y;
        this.h = h;
        con = 0;
        reg = 0;
    }

    public void SetConnection(int direction, uint value)
    {
        int shift = direction * 6;
        con = (con & ~(63u << shift)) | ((value & 63u) << shift);
    }

    public int GetConnection(int direction)
    {
        return (int)((con >> (direction * 6)) & 63u);
    }
}

public struct VoxelContour
{
    public int vertexCount;
    // Four ints per vertex: x, y, row base, flags.
    public int[] verts;
    public int[] rawVertices;
    public int reg;
    public int area;
}

public class VoxelWorkData
{
    public VoxelContour[] contours;
}

public struct VoxelMesh
{
    public Int3[] verts;
    public int[] tris;
}

public class VoxelBounds
{
    public const int MaxHeight = 65536;
    public const int MaxHeightInt = 65536;

    public VoxelCell[] cells;
    public CompactVoxelSpan[] compactSpans;
    public CompactVoxelCell[] compactCells;
    public int[] areaTypes;
    public ushort[] dist;
    public int[] DirectionX;
    public int[] DirectionZ;
    public Vector3[] DirectionVectors;
    public int width;
    public int height;
    public int depth;
    public ushort maxDistance;
    public int maxRegions;

    // bounds in voxel units.
    public VoxelBounds(Bounds bounds)
    {
        Vector3 size = bounds.size;
        width = Mathf.RoundToInt(size.x);
        height = Mathf.RoundToInt(size.y);
        depth = Mathf.RoundToInt(size.z);
        cells = new VoxelCell[width * depth];
        compactCells = new CompactVoxelCell[width * depth];
        DirectionX = new[] { -1, 0, 1, 0 };
        DirectionZ = new[] { 0, width, 0, -width };
        DirectionVectors = new[] { Vector3.left, Vector3.forward, Vector3.right, Vector3.back };
    }

    public int GetSpanCount()
    {
        int count = 0;
        for (int i = 0; i < cells.Length; i++)
            for (VoxelSpan s = cells[i].firstSpan; s != null; s = s.next)
                count++;
        return count;
    }

    public int GetWalkableSpanCount()
    {
        int count = 0;
        for (int i = 0; i < cells.Length; i++)
            for (VoxelSpan s = cells[i].firstSpan; s != null; s = s.next)
                if (s.area != 0)
                    count++;
        return count;
    }
}
