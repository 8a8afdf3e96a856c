// The grid's queries and updates: the cell under a position, nearest nodes, region updates, the
// two line tests, the portals between cells and the debug drawing.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

public partial class GridGraphType
{
    bool HasCells
    {
        get { return cells != null && cells.Length == cellsX * cellsZ; }
    }

    // The cell of a position; a position outside the grid maps to the nearest border cell.
    public void CellOf(Vector3 position, out int x, out int z)
    {
        Vector3 p = inversePlacement.MultiplyPoint3x4(position);
        x = Mathf.Clamp(Mathf.RoundToInt(p.x - 0.5f), 0, cellsX - 1);
        z = Mathf.Clamp(Mathf.RoundToInt(p.z - 0.5f), 0, cellsZ - 1);
    }

    // The node of the cell under the position, walkable or not; the filter and hint are ignored.
    public override NearestNodeResult NearestNode(Vector3 position, NodeFilter filter, PathNode hint)
    {
        if (!HasCells)
            return new NearestNodeResult();
        int x, z;
        CellOf(position, out x, out z);
        return new NearestNodeResult(cells[z * cellsX + x]);
    }

    // The closest accepted node of the first ring around the cell that holds one.
    public override NearestNodeResult NearestSuitableNode(Vector3 position, NodeFilter filter, PathNode hint)
    {
        if (!HasCells)
            return new NearestNodeResult();
        int x, z;
        CellOf(position, out x, out z);
        GridGraphNode centre = cells[z * cellsX + x];
        if (filter.Accepts(centre))
            return new NearestNodeResult(centre);
        for (int w = 1; w < nearestSearchRings; w++)
        {
            float best = float.PositiveInfinity;
            GridGraphNode chosen = null;
            for (int cx = x - w; cx <= x + w; cx++)
                ConsiderCell(cx, z + w, position, filter, ref best, ref chosen);
            for (int cx = x - w; cx <= x + w; cx++)
                ConsiderCell(cx, z - w, position, filter, ref best, ref chosen);
            for (int cz = z - w + 1; cz <= z + w - 1; cz++)
                ConsiderCell(x - w, cz, position, filter, ref best, ref chosen);
            for (int cz = z - w + 1; cz <= z + w - 1; cz++)
                ConsiderCell(x + w, cz, position, filter, ref best, ref chosen);
            if (chosen != null)
                return new NearestNodeResult(chosen);
        }
        return new NearestNodeResult();
    }

    void ConsiderCell(int x, int z, Vector3 position, NodeFilter filter, ref float best, ref GridGraphNode chosen)
    {
        if (x < 0 || z < 0 || x >= cellsX || z >= cellsZ)
            return;
        GridGraphNode node = cells[z * cellsX + x];
        if (!filter.Accepts(node))
            return;
        float d = (Int3.ToVector3(node.position) - position).sqrMagnitude;
        if (d < best)
        {
            best = d;
            chosen = node;
        }
    }

    // --- Region updates ---

    // Applies the request to the cells of its box; unless it sets walkability, re-scans the
    // physics over the box widened by the obstacle shape; then reconnects one cell further out.
    // The cell range is taken from the per-axis extremes of the box's corners in cell space, so
    // on a rotated grid it covers the whole box.
    public void ApplyRegionUpdate(GraphUpdateRequest request)
    {
        if (cells == null || nodeArray == null)
        {
            Debug.LogWarning(GameLiterals.GridUpdateWithoutNodes);
            return;
        }
        Vector3 lo, hi;
        CellSpaceExtent(request.bounds, out lo, out hi);
        int x0, x1, z0, z1;
        CellRange(lo, hi, out x0, out x1, out z0, out z1);
        ForCellsInRange(x0, x1, z0, z1, node => request.ApplyToNode(node));
        if (!request.changeWalkability)
        {
            if (collisionTester.obstacleCheck)
            {
                Vector3 r = new Vector3(collisionTester.shapeDiameter, 0f, collisionTester.shapeDiameter) * 0.5f;
                lo -= r * 1.02f;
                hi += r * 1.02f;
                CellRange(lo, hi, out x0, out x1, out z0, out z1);
                Debug.DrawLine(placementMatrix.MultiplyPoint3x4(lo), placementMatrix.MultiplyPoint3x4(hi), Color.cyan);
            }
            collisionTester.Prepare(placementMatrix, cellSize);
            for (int x = System.Math.Max(x0, 0); x <= x1 && x < cellsX; x++)
                for (int z = System.Math.Max(z0, 0); z <= z1 && z < cellsZ; z++)
                    PlaceNode(cells[z * cellsX + x], x, z);
        }
        for (int x = System.Math.Max(x0 - 1, 0); x <= x1 + 1 && x < cellsX; x++)
            for (int z = System.Math.Max(z0 - 1, 0); z <= z1 + 1 && z < cellsZ; z++)
                ConnectNode(cells, x, z, cells[z * cellsX + x]);
    }

    void ForCellsInRange(int x0, int x1, int z0, int z1, System.Action<GridGraphNode> action)
    {
        for (int x = System.Math.Max(x0, 0); x <= x1 && x < cellsX; x++)
            for (int z = System.Math.Max(z0, 0); z <= z1 && z < cellsZ; z++)
                action(cells[z * cellsX + x]);
    }

    void CellSpaceExtent(Bounds bounds, out Vector3 lo, out Vector3 hi)
    {
        Vector3 min = bounds.min, max = bounds.max;
        lo = new Vector3(float.PositiveInfinity, float.PositiveInfinity, float.PositiveInfinity);
        hi = -lo;
        for (int corner = 0; corner < 8; corner++)
        {
            Vector3 p = new Vector3((corner & 1) != 0 ? max.x : min.x, (corner & 2) != 0 ? max.y : min.y,
                                    (corner & 4) != 0 ? max.z : min.z);
            p = inversePlacement.MultiplyPoint3x4(p);
            lo = Vector3.Min(lo, p);
            hi = Vector3.Max(hi, p);
        }
    }

    static void CellRange(Vector3 lo, Vector3 hi, out int x0, out int x1, out int z0, out int z1)
    {
        x0 = Mathf.RoundToInt(lo.x - 0.5f);
        x1 = Mathf.RoundToInt(hi.x - 0.5f);
        z0 = Mathf.RoundToInt(lo.z - 0.5f);
        z1 = Mathf.RoundToInt(hi.z - 0.5f);
    }

    // --- Connected areas ---

    int[] m_FillCells;  // a flood's queue of reached cells waiting to be taken, reused

    // One flood of the area from the cell at index, whose area is set already: every walkable
    // cell its connections reach that does not have the area gets it and is taken in turn, as
    // the nodes' AssignArea steps do; the nodes that extra links reach go on others. Returns
    // the cells taken after the first. The cells are taken first reached, first taken, except
    // that a cell's next in its row is taken right after it: a flood from a corner then sweeps
    // the grid row by row, in the order the cells lie in memory, where a plain first-in
    // first-out front runs down a column (a new line and page per cell) and a stack wanders.
    // Which cells a flood reaches, and how many, does not depend on the order they are taken in.
    public int FloodCells(int index, int area, Stack<PathNode> others)
    {
        GridGraphNode[] all = cells;
        int[] steps = directionIndexSteps;
        // The eight directions written out, their index steps in locals.
        int s0 = steps[0], s1 = steps[1], s2 = steps[2], s3 = steps[3], s4 = steps[4], s5 = steps[5],
            s6 = steps[6], s7 = steps[7];
        int[] open = m_FillCells;
        if (open == null || open.Length < all.Length)
            m_FillCells = open = new int[all.Length];
        uint stored = ((uint)area & 0xFFu) << 24;
        int head = 0, top = 0, taken = 0;
        open[top++] = index;
        while (head < top)
        {
            int at = open[head++];
            // The cell newly reached along the second direction (the next in the row) is
            // taken at once instead of queued.
            while (true)
            {
                taken++;
                GridGraphNode cell = all[at];
                PathNode[] links = cell.links;
                if (links != null)
                    for (int i = 0; i < links.Length; i++)
                    {
                        PathNode n = links[i];
                        uint f = n.flags;
                        if ((f & PathNode.WalkableFlag) == 0 || (f & PathNode.AreaBits) == stored)
                            continue;
                        n.flags = (f & ~PathNode.AreaBits) | stored;
                        GridGraphNode other = n as GridGraphNode;
                        if (other != null && other.Grid == this)
                            open[top++] = other.GetCellIndex();
                        else
                            others.Push(n);
                    }
                uint bits = cell.flags;
                if ((bits & 1u) != 0)
                {
                    int m = at + s0;
                    GridGraphNode n = all[m];
                    uint f = n.flags;
                    if ((f & PathNode.WalkableFlag) != 0 && (f & PathNode.AreaBits) != stored)
                    {
                        n.flags = (f & ~PathNode.AreaBits) | stored;
                        open[top++] = m;
                    }
                }
                int next = -1;
                if ((bits & 2u) != 0)
                {
                    int m = at + s1;
                    GridGraphNode n = all[m];
                    uint f = n.flags;
                    if ((f & PathNode.WalkableFlag) != 0 && (f & PathNode.AreaBits) != stored)
                    {
                        n.flags = (f & ~PathNode.AreaBits) | stored;
                        next = m;
                    }
                }
                if ((bits & 4u) != 0)
                {
                    int m = at + s2;
                    GridGraphNode n = all[m];
                    uint f = n.flags;
                    if ((f & PathNode.WalkableFlag) != 0 && (f & PathNode.AreaBits) != stored)
                    {
                        n.flags = (f & ~PathNode.AreaBits) | stored;
                        open[top++] = m;
                    }
                }
                if ((bits & 8u) != 0)
                {
                    int m = at + s3;
                    GridGraphNode n = all[m];
                    uint f = n.flags;
                    if ((f & PathNode.WalkableFlag) != 0 && (f & PathNode.AreaBits) != stored)
                    {
                        n.flags = (f & ~PathNode.AreaBits) | stored;
                        open[top++] = m;
                    }
                }
                if ((bits & 16u) != 0)
                {
                    int m = at + s4;
                    GridGraphNode n = all[m];
                    uint f = n.flags;
                    if ((f & PathNode.WalkableFlag) != 0 && (f & PathNode.AreaBits) != stored)
                    {
                        n.flags = (f & ~PathNode.AreaBits) | stored;
                        open[top++] = m;
                    }
                }
                if ((bits & 32u) != 0)
                {
                    int m = at + s5;
                    GridGraphNode n = all[m];
                    uint f = n.flags;
                    if ((f & PathNode.WalkableFlag) != 0 && (f & PathNode.AreaBits) != stored)
                    {
                        n.flags = (f & ~PathNode.AreaBits) | stored;
                        open[top++] = m;
                    }
                }
                if ((bits & 64u) != 0)
                {
                    int m = at + s6;
                    GridGraphNode n = all[m];
                    uint f = n.flags;
                    if ((f & PathNode.WalkableFlag) != 0 && (f & PathNode.AreaBits) != stored)
                    {
                        n.flags = (f & ~PathNode.AreaBits) | stored;
                        open[top++] = m;
                    }
                }
                if ((bits & 128u) != 0)
                {
                    int m = at + s7;
                    GridGraphNode n = all[m];
                    uint f = n.flags;
                    if ((f & PathNode.WalkableFlag) != 0 && (f & PathNode.AreaBits) != stored)
                    {
                        n.flags = (f & ~PathNode.AreaBits) | stored;
                        open[top++] = m;
                    }
                }
                if (next < 0)
                    break;
                at = next;
            }
        }
        return taken - 1;
    }

    // --- Line tests ---

    public bool TestLine(Vector3 from, Vector3 to)
    {
        return SampleLine(from, to, null);
    }

    public bool TestLine(Vector3 from, Vector3 to, PathNode hint)
    {
        return SampleLine(from, to, null);
    }

    // Samples the line at fixed steps and reports the first unwalkable cell, with the last free
    // sample as the hit point. Only walkability counts, not connections or heights. A grid
    // without nodes blocks nothing.
    public bool TestLine(Vector3 from, Vector3 to, PathNode hint, out GraphHitInfo hit)
    {
        hit = new GraphHitInfo();
        return SampleLine(from, to, hit);
    }

    // The line test, filling hit when there is one. Line tests run by the thousand in a path's
    // smoothing, so the common case (both ends inside the grid) is written out component by
    // component with the same float operations, in the same order, as the vector operations
    // the clipped case uses.
    bool SampleLine(Vector3 from, Vector3 to, GraphHitInfo hit)
    {
        if (!HasCells)
            return false;
        Vector3 half = new Vector3(0.5f, 0f, 0.5f);
        Matrix4x4 m = inversePlacement;
        Vector3 a, b;
        a.x = m.m00 * from.x + m.m01 * from.y + m.m02 * from.z + m.m03 - 0.5f;
        a.y = m.m10 * from.x + m.m11 * from.y + m.m12 * from.z + m.m13;
        a.z = m.m20 * from.x + m.m21 * from.y + m.m22 * from.z + m.m23 - 0.5f;
        b.x = m.m00 * to.x + m.m01 * to.y + m.m02 * to.z + m.m03 - 0.5f;
        b.y = m.m10 * to.x + m.m11 * to.y + m.m12 * to.z + m.m13;
        b.z = m.m20 * to.x + m.m21 * to.y + m.m22 * to.z + m.m23 - 0.5f;
        float right = cellsX - 0.5f, far = cellsZ - 0.5f;
        if (!(a.x >= -0.5f && a.x < right && a.z >= -0.5f && a.z < far && b.x >= -0.5f && b.x < right &&
              b.z >= -0.5f && b.z < far))
        {
            Vector3[] corners = {
                new Vector3(-0.5f, 0f, -0.5f), new Vector3(-0.5f, 0f, cellsZ - 0.5f),
                new Vector3(cellsX - 0.5f, 0f, cellsZ - 0.5f), new Vector3(cellsX - 0.5f, 0f, -0.5f)
            };
            int crossings = 0;
            for (int e = 0; e < 4; e++)
            {
                Vector3 e0 = corners[e], e1 = corners[(e + 1) & 3];
                bool crossed;
                Vector3 point = PathPolygon.SegmentCrossingPoint(e0, e1, a, b, out crossed);
                if (!crossed)
                    continue;
                crossings++;
                if (PathPolygon.IsRightOrOn(e0, e1, a))
                    b = point;
                else
                    a = point;
            }
            if (crossings == 0)
                return false;
        }
        Vector3 dir;
        dir.x = b.x - a.x;
        dir.y = b.y - a.y;
        dir.z = b.z - a.z;
        float length = (float)System.Math.Sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        if (length == 0f)
            return false;
        float step = 0.2f * cellSize - cellSize * 0.02f;
        dir.x = dir.x / length * step;
        dir.y = dir.y / length * step;
        dir.z = dir.z / length * step;
        int n = (int)(length / step);
        float reach = cellSize;
        Vector3 start;
        start.x = a.x + dir.x * reach * 0.01f;
        start.y = a.y + dir.y * reach * 0.01f;
        start.z = a.z + dir.z * reach * 0.01f;
        // Sampled without vector temporaries or calls: long lines take many samples. Each sample
        // is rounded to the nearest cell (ties to even, as Mathf.RoundToInt does) and clamped into
        // the grid in double precision, so a value out of the integer range, or NaN (cell 0),
        // needs no conversion of its own.
        GridGraphNode[] nodes = cells;
        int lastX = cellsX - 1, lastZ = cellsZ - 1, width = cellsX;
        float sx = start.x, sz = start.z, dx = dir.x, dz = dir.z;
        for (int i = 0; i <= n; i++)
        {
            double rx = ((double)(float)(sx + dx * i) + kRoundingShift) - kRoundingShift;
            double rz = ((double)(float)(sz + dz * i) + kRoundingShift) - kRoundingShift;
            int x = rx > 0.0 ? (rx < lastX ? (int)rx : lastX) : 0;
            int z = rz > 0.0 ? (rz < lastZ ? (int)rz : lastZ) : 0;
            GridGraphNode node = nodes[z * width + x];
            if ((node.flags & PathNode.WalkableFlag) != 0)
                continue;
            if (hit == null)
                return true;
            Vector3 free = i == 0 ? start : start + dir * (i - 1);
            hit.point = placementMatrix.MultiplyPoint3x4(free + half);
            hit.flag = false;
            hit.origin = placementMatrix.MultiplyPoint3x4(a + half);
            hit.node = node;
            return true;
        }
        return false;
    }

    // Adding and removing 1.5 * 2^52 rounds a double to the nearest integer, ties to even.
    const double kRoundingShift = 6755399441055744.0;

    // Walks the cells from the start cell to the end cell (Bresenham) along the connections; the
    // hit names the last free cell. In four-neighbour mode a diagonal step is allowed when one of
    // the two cells beside it is connected to both ends of the step. The hit's origin is the
    // start cell's centre.
    public bool WalkLine(Vector3 from, Vector3 to, PathNode hint, out GraphHitInfo hit)
    {
        hit = new GraphHitInfo();
        if (!HasCells)
            return false;
        GridGraphNode startNode = (GridGraphNode)NearestNode(from, NodeFilter.AcceptAll, null).node;
        GridGraphNode endNode = (GridGraphNode)NearestNode(to, NodeFilter.AcceptAll, null).node;
        int sx, sz, ex, ez;
        CellOfNode(startNode, out sx, out sz);
        CellOfNode(endNode, out ex, out ez);
        hit.origin = CellHitPoint(sx, sz);
        if (!cells[sz * cellsX + sx].walkable)
            return WalkHit(hit, sx, sz);
        int dx = System.Math.Abs(sx - ex), dz = System.Math.Abs(sz - ez);
        int stepX = sx < ex ? 1 : -1;
        int stepZ = sz < ez ? 1 : -1;
        int err = dx - dz;
        while (true)
        {
            if (sx == ex && sz == ez)
                return false;
            int e2 = 2 * err;
            int nx = sx, nz = sz, offset = 0;
            if (e2 > -dz)
            {
                nx += stepX;
                offset += stepX;
                err -= dz;
            }
            if (e2 < dx)
            {
                nz += stepZ;
                offset += stepZ * cellsX;
                err += dx;
            }
            int d = 0;
            while (d < 8 && directionIndexSteps[d] != offset)
                d++;
            if (d == 8 || !CanStep(sx, sz, d))
                return WalkHit(hit, sx, sz);
            if (!cells[nz * cellsX + nx].walkable)
                return WalkHit(hit, sx, sz);
            sx = nx;
            sz = nz;
        }
    }

    bool CanStep(int x, int z, int d)
    {
        GridGraphNode node = cells[z * cellsX + x];
        if (neighbourMode == NeighbourMode.Eight || d < 4)
            return node.GetConnection(d);
        // Diagonal d lies between straight directions k and (k + 1) mod 4.
        int k = d - 4, k2 = (k + 1) & 3;
        return StraightThenStraight(x, z, k, k2) || StraightThenStraight(x, z, k2, k);
    }

    bool StraightThenStraight(int x, int z, int first, int second)
    {
        GridGraphNode node = cells[z * cellsX + x];
        if (!node.GetConnection(first))
            return false;
        GridGraphNode corner = cells[(z + directionStepZ[first]) * cellsX + x + directionStepX[first]];
        return corner.GetConnection(second);
    }

    void CellOfNode(GridGraphNode node, out int x, out int z)
    {
        Vector3 p = inversePlacement.MultiplyPoint3x4(Int3.ToVector3(node.position));
        x = Mathf.RoundToInt(p.x - 0.5f);
        z = Mathf.RoundToInt(p.z - 0.5f);
    }

    Vector3 CellHitPoint(int x, int z)
    {
        Vector3 point = placementMatrix.MultiplyPoint3x4(new Vector3(x + 0.5f, 0f, z + 0.5f));
        point.y = Int3.ToWorld(cells[z * cellsX + x].position.y);
        return point;
    }

    bool WalkHit(GraphHitInfo hit, int x, int z)
    {
        hit.node = cells[z * cellsX + x];
        hit.point = CellHitPoint(x, z);
        return true;
    }

    // --- Portals ---

    public void CollectPortals(PathNode[] path, int start, int end, List<Vector3> left, List<Vector3> right)
    {
        for (int i = start; i < end; i++)
            AppendCellPortal(path[i], path[i + 1], left, right);
    }

    public void AppendPortal(PathNode from, PathNode to, List<Vector3> left, List<Vector3> right)
    {
    }

    // The shared edge of two neighbouring cells; a diagonal goes through a walkable corner cell
    // as two edges, or through the midpoint when both corner cells are blocked.
    public void AppendCellPortal(PathNode first, PathNode second, List<Vector3> left, List<Vector3> right)
    {
        if (first == second)
            return;
        GridGraphNode a = (GridGraphNode)first, b = (GridGraphNode)second;
        int ia = a.GetCellIndex(), ib = b.GetCellIndex();
        int x1 = ia % cellsX, z1 = ia / cellsX, x2 = ib % cellsX, z2 = ib / cellsX;
        Vector3 p1 = Int3.ToVector3(a.position), p2 = Int3.ToVector3(b.position);
        if (System.Math.Abs(x1 - x2) > 1 || System.Math.Abs(z1 - z2) > 1)
        {
            left.Add(p1);
            right.Add(p1);
            left.Add(p2);
            right.Add(p2);
            return;
        }
        if (System.Math.Abs(x1 - x2) + System.Math.Abs(z1 - z2) <= 1)
        {
            Vector3 h = (p2 - p1).normalized * cellSize * 0.5f;
            Vector3 s = Vector3.Cross(h, new Vector3(0f, 1f, 0f)).normalized * cellSize * 0.5f;
            left.Add(p1 + h - s);
            right.Add(p1 + h + s);
            return;
        }
        GridGraphNode c1 = cells[z1 * cellsX + x2], c2 = cells[z2 * cellsX + x1];
        GridGraphNode corner = c1.walkable ? c1 : c2.walkable ? c2 : null;
        if (corner == null)
        {
            Vector3 m = (p1 + p2) * 0.5f;
            left.Add(m);
            right.Add(m);
            return;
        }
        AppendCellPortal(a, corner, left, right);
        AppendCellPortal(corner, b, left, right);
    }

    // --- Debug drawing ---

    public override void DrawGizmos(bool drawNodes)
    {
        Gizmos.matrix = frameMatrix;
        Gizmos.color = Color.white;
        Gizmos.DrawWireCube(Vector3.zero, new Vector3(gridSize.x, 0f, gridSize.y));
        Gizmos.matrix = Matrix4x4.identity;
        if (!drawNodes || !HasCells)
            return;
        base.DrawGizmos(drawNodes);
        PathFinder finder = PathFinder.current;
        Path last = finder != null ? finder.lastSearchedPath : null;
        bool searchTree = finder != null && finder.drawSearchTree && PathNode.searchingPath != null && last != null;
        for (int i = 0; i < cells.Length; i++)
        {
            GridGraphNode node = cells[i];
            if (!node.walkable)
                continue;
            Gizmos.color = NodeDebugColor(node);
            Vector3 from = Int3.ToVector3(node.position);
            if (searchTree)
            {
                if (node.searchId == last.searchId && node.parent != null)
                    Gizmos.DrawLine(from, Int3.ToVector3(node.parent.position));
                continue;
            }
            for (int d = 0; d < 8; d++)
                if (node.GetConnection(d))
                    Gizmos.DrawLine(from, Int3.ToVector3(cells[i + directionIndexSteps[d]].position));
        }
    }
}
