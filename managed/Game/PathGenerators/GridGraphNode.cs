// The node of a grid graph. Its links to the eight surrounding cells are bits 0-7 of the flags
// word, found through the owning grid's direction tables instead of object references; every
// link-walking operation of the node base also walks these bits. A second word holds the cell
// index and the grid's position in the registry of grids that have nodes.
using System.Collections.Generic;
using Pathfinding;

public class GridGraphNode : PathNode
{
    // The grids that have nodes; null while none is registered.
    public static GridGraphType[] registeredGraphs;

    // Bits 0-23: the cell index; bits 24-31: the grid's registry position.
    public int indexAndGraph;

    const int kCellMask = 0xFFFFFF;
    const int kRegistryShift = 24;

    public GridGraphNode() {}

    public override void ClearFields()
    {
        base.ClearFields();
        indexAndGraph = 0;
    }

    public bool GetConnection(int dir)
    {
        return ((flags >> dir) & 1u) != 0;
    }

    public void SetConnection(int dir, bool value)
    {
        flags = (flags & ~(1u << dir)) | ((value ? 1u : 0u) << dir);
    }

    // Sets the bit when value is 1; never clears.
    public void AddConnectionBit(int dir, int value)
    {
        flags |= (uint)value << dir;
    }

    public int GetCellIndex()
    {
        return indexAndGraph & kCellMask;
    }

    public void SetCellIndex(int index)
    {
        indexAndGraph = (indexAndGraph & ~kCellMask) | index;
    }

    // Sign-extending, so only positions 0-127 name a grid.
    public int GetRegistryIndex()
    {
        return indexAndGraph >> kRegistryShift;
    }

    public void SetRegistryIndex(int value)
    {
        indexAndGraph = (indexAndGraph & kCellMask) | (value << kRegistryShift);
    }

    public GridGraphType Grid
    {
        get { return registeredGraphs[GetRegistryIndex()]; }
    }

    // The grid's position in the registry: an existing entry keeps its place, a new grid is
    // appended.
    public static int RegisterGraph(GridGraphType graph)
    {
        if (registeredGraphs == null)
        {
            registeredGraphs = new GridGraphType[] { graph };
            return 0;
        }
        for (int i = 0; i < registeredGraphs.Length; i++)
            if (registeredGraphs[i] == graph)
                return i;
        GridGraphType[] grown = new GridGraphType[registeredGraphs.Length + 1];
        System.Array.Copy(registeredGraphs, grown, registeredGraphs.Length);
        grown[registeredGraphs.Length] = graph;
        registeredGraphs = grown;
        return grown.Length - 1;
    }

    // Removes the grid; the nodes of the grids behind it move one position down with them.
    public static void UnregisterGraph(GridGraphType graph)
    {
        if (registeredGraphs == null)
            return;
        int index = System.Array.IndexOf(registeredGraphs, graph);
        if (index < 0)
            return;
        if (registeredGraphs.Length == 1)
        {
            registeredGraphs = null;
            return;
        }
        for (int j = index + 1; j < registeredGraphs.Length; j++)
        {
            GridGraphNode[] nodes = registeredGraphs[j] != null ? registeredGraphs[j].cells : null;
            if (nodes == null)
                continue;
            for (int k = 0; k < nodes.Length; k++)
                if (nodes[k] != null)
                    nodes[k].SetRegistryIndex(j - 1);
        }
        GridGraphType[] shrunk = new GridGraphType[registeredGraphs.Length - 1];
        System.Array.Copy(registeredGraphs, 0, shrunk, 0, index);
        System.Array.Copy(registeredGraphs, index + 1, shrunk, index, shrunk.Length - index);
        registeredGraphs = shrunk;
    }

    bool NeighbourInside(GridGraphType grid, int dir)
    {
        int index = GetCellIndex();
        int x = index % grid.cellsX + grid.directionStepX[dir];
        int z = index / grid.cellsX + grid.directionStepZ[dir];
        return x >= 0 && x < grid.cellsX && z >= 0 && z < grid.cellsZ;
    }

    void Reconnect(GridGraphType grid)
    {
        int index = GetCellIndex();
        grid.ConnectNode(grid.cells, index % grid.cellsX, index / grid.cellsX, this);
    }

    // Recomputes the link bits of this node, then of each neighbour inside the grid.
    public void UpdateNeighbourhood()
    {
        GridGraphType grid = Grid;
        Reconnect(grid);
        int index = GetCellIndex();
        for (int d = 0; d < 8; d++)
            if (NeighbourInside(grid, d))
                grid.cells[index + grid.directionIndexSteps[d]].Reconnect(grid);
    }

    // The recalculation comes first, so the link to the node is gone afterwards even when the
    // grid's rules would set it again.
    public override bool RemoveLink(PathNode node)
    {
        bool removed = base.RemoveLink(node);
        GridGraphType grid = Grid;
        Reconnect(grid);
        int index = GetCellIndex();
        for (int d = 0; d < 8; d++)
        {
            if (NeighbourInside(grid, d) && grid.cells[index + grid.directionIndexSteps[d]] == node)
            {
                SetConnection(d, false);
                return true;
            }
        }
        return removed;
    }

    public override void DropUnwalkableLinks()
    {
        base.DropUnwalkableLinks();
        UpdateNeighbourhood();
    }

    // Link bits only ever point into the grid, so the set bits need no bounds test.
    // On the flag words directly, as the base does: this runs for every node after every scan
    // and every run of graph updates.
    public override void AssignArea(Stack<PathNode> stack, int area)
    {
        if (links != null)
            base.AssignArea(stack, area);
        GridGraphType grid = Grid;
        GridGraphNode[] cells = grid.cells;
        int[] steps = grid.directionIndexSteps;
        int index = GetCellIndex();
        uint stored = ((uint)area & 0xFFu) << kAreaShift;
        uint bits = flags;
        for (int d = 0; d < 8; d++)
        {
            if (((bits >> d) & 1u) == 0)
                continue;
            GridGraphNode n = cells[index + steps[d]];
            uint f = n.flags;
            if ((f & (1u << kWalkableBit)) != 0 && (f & 0xFF000000u) != stored)
            {
                stack.Push(n);
                n.flags = (f & 0x00FFFFFFu) | stored;
            }
        }
    }

    // The extra links first, then the grid's neighbours at the grid's fixed costs. Link bits
    // only join walkable cells, so there is no walkability test.
    public override void ExpandNeighbours(NodeBinaryHeap open, Int3 target, Path path)
    {
        base.ExpandNeighbours(open, target, path);
        GridGraphType grid = Grid;
        GridGraphNode[] cells = grid.cells;
        int[] steps = grid.directionIndexSteps;
        int[] costs = grid.directionCosts;
        int index = GetCellIndex();
        int id = searchId;
        for (int d = 0; d < 8; d++)
        {
            if (((flags >> d) & 1u) == 0)
                continue;
            GridGraphNode n = cells[index + steps[d]];
            int c = costs[d];
            if (n.searchId != id)
            {
                n.parent = this;
                n.searchId = id;
                n.entryCost = c;
                n.ComputeH(target, path.heuristicKind, path.heuristicWeight);
                n.RecomputeG();
                open.Add(n);
            }
            else if ((long)g + c + n.penalty < n.g)
            {
                n.entryCost = c;
                n.parent = this;
                n.RecomputeGSubtree(open);
            }
            else if ((long)n.g + c + penalty < g)
            {
                parent = n;
                entryCost = c;
                RecomputeGSubtree(open);
            }
        }
    }

    // Grid links keep the grid's fixed costs; only the extra links are measured from the point.
    public override int[] ExpandFromPoint(NodeBinaryHeap open, Int3 target, Int3 point, Path path, bool expand)
    {
        if (expand)
            ExpandNeighbours(open, target, path);
        return base.ExpandFromPoint(open, target, point, path, expand);
    }

    // The grid neighbours entered from this node in the same search, after the extra links'.
    protected override void PushSubtreeChildren(List<PathNode> stack)
    {
        GridGraphType grid = Grid;
        GridGraphNode[] cells = grid.cells;
        int[] steps = grid.directionIndexSteps;
        int index = GetCellIndex();
        int id = searchId;
        for (int d = 7; d >= 0; d--)
        {
            if (((flags >> d) & 1u) == 0)
                continue;
            GridGraphNode n = cells[index + steps[d]];
            if (n.parent == this && n.searchId == id)
                stack.Add(n);
        }
        base.PushSubtreeChildren(stack);
    }
}
