// The regular grid graph: a rectangle of square cells (optionally stretched along x) laid over
// the scene at any position and rotation, one node per cell. A scan places every node on the
// ground under its cell centre, decides its walkability and penalty through the collision tester
// and the texture rules, connects it to four or eight neighbours, erodes the walkable border and,
// after all graphs are scanned, links the edge nodes to other grids. A scanned grid answers
// nearest-cell queries and line tests, re-evaluates the cells of a region update and gives the
// portals between cells to path smoothing.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

public enum NeighbourMode
{
    Four = 0,
    Eight = 1, // any other value behaves as Four
}

public partial class GridGraphType : NavGraph, ISettingsPersistence, IGraphPersistence, IRegionUpdatable,
                                     ILineTestable, IPortalSource
{
    public GraphCollisionTester collisionTester;
    public int[] directionIndexSteps;
    public int[] directionCosts;
    public int[] directionStepX;
    public int[] directionStepZ;
    public GridGraphNode[] cells;
    public GridGraphSettings textureSettings;
    public int[] cornerCounts;
    public int cellsX;
    public int cellsZ;
    public float cellAspect = 1f;
    public Vector3 gridRotation;
    public Vector3 gridCenter;
    public Vector2 requestedSize = new Vector2(10f, 10f);
    public Vector2 gridSize;
    public float cellSize = 1f;
    public float climbLimit;
    public int climbAxis = 1;
    public float slopeLimit = 90f;
    public bool slopeCheck = true;
    public int erosionPasses;
    public bool linkOtherGrids;
    public float linkMaxDistance = 10f;
    public NeighbourMode neighbourMode = NeighbourMode.Eight;
    public bool allowCornerCutting = true;
    public int nearestSearchRings = 40;
    public bool heightCostEnabled;
    public float heightCostOffset;
    public float heightCostFactor = 1f;
    public bool angleCostEnabled;
    public float angleCostFactor = 100f;
    public Matrix4x4 frameMatrix;
    public Matrix4x4 inversePlacement;
    public int scanCount;

    public const int kMaxCellsPerSide = 1024;
    const float kDegreesToRadians = 0.0174532924f;

    static readonly int[] kStepX = { 0, 1, 0, -1, 1, 1, -1, -1 };
    static readonly int[] kStepZ = { -1, 0, 1, 0, -1, 1, 1, -1 };

    public GridGraphType()
    {
        collisionTester = new GraphCollisionTester();
        textureSettings = new GridGraphSettings();
    }

    // --- Placement ---

    public void UpdatePlacement()
    {
        gridSize = new Vector2(requestedSize.x * Mathf.Sign(requestedSize.x),
                               requestedSize.y * Mathf.Sign(requestedSize.y));
        cellSize = Mathf.Clamp(cellSize, gridSize.x / kMaxCellsPerSide, float.PositiveInfinity);
        cellSize = Mathf.Clamp(cellSize, gridSize.y / kMaxCellsPerSide, float.PositiveInfinity);
        if (gridSize.x < cellSize)
            gridSize.x = cellSize;
        if (gridSize.y < cellSize)
            gridSize.y = cellSize;
        Quaternion rotation = Quaternion.Euler(gridRotation);
        frameMatrix = Matrix4x4.TRS(gridCenter, rotation, new Vector3(cellAspect, 1f, 1f));
        cellsX = CellCount(gridSize.x / cellSize);
        cellsZ = CellCount(gridSize.y / cellSize);
        Vector3 corner = frameMatrix.MultiplyPoint3x4(new Vector3(-gridSize.x * 0.5f, 0f, -gridSize.y * 0.5f));
        placementMatrix = Matrix4x4.TRS(corner, rotation, new Vector3(cellSize * cellAspect, 1f, cellSize));
        inversePlacement = placementMatrix.inverse;
    }

    // The whole cells of the quotient, or its ceiling when the quotient is just below it. A
    // quotient that is not a number counts as too many cells.
    static int CellCount(float quotient)
    {
        if (!(quotient <= kMaxCellsPerSide + 1))
            return int.MaxValue;
        float ceiling = (float)System.Math.Ceiling(quotient);
        return Mathf.Approximately(quotient, ceiling) ? (int)ceiling : (int)System.Math.Floor(quotient);
    }

    public void SizeFromCellCounts()
    {
        requestedSize = new Vector2(cellsX, cellsZ) * cellSize;
        UpdatePlacement();
    }

    public virtual bool CanConnect(GridGraphNode a, GridGraphNode b)
    {
        if (!a.walkable || !b.walkable)
            return false;
        if (climbLimit == 0f)
            return true;
        int ha, hb;
        switch (climbAxis)
        {
        case 0:
            ha = a.position.x;
            hb = b.position.x;
            break;
        case 1:
            ha = a.position.y;
            hb = b.position.y;
            break;
        default:
            ha = a.position.z;
            hb = b.position.z;
            break;
        }
        return !(climbLimit * 100f < System.Math.Abs((long)ha - hb));
    }

    public virtual void BuildNeighbourTables()
    {
        directionIndexSteps = new int[] { -cellsX, 1, cellsX, -1, -cellsX + 1, cellsX + 1, cellsX - 1, -cellsX - 1 };
        int straight = Mathf.RoundToInt(cellSize * 100f);
        int diagonal = Mathf.RoundToInt(cellSize * Mathf.Sqrt(2f) * 100f);
        directionCosts = new int[] { straight, straight, straight, straight, diagonal, diagonal, diagonal, diagonal };
        directionStepX = (int[])kStepX.Clone();
        directionStepZ = (int[])kStepZ.Clone();
    }

    // --- Scan ---

    // A load of a million cells would make a million objects, which the collector then copies
    // and marks on every collection: a plain grid takes back the cells it dropped for the load
    // when they are as many, each cleared to a new cell's state in one walk. A derived grid may
    // make other nodes, so it always allocates. (A node of another kind in the dropped array,
    // which a plain grid never makes, ends the walk: the load then makes new cells, and the
    // dropped ones before it stay cleared.)
    public override PathNode[] ReuseNodes(PathNode[] dropped, int count, int graphIndex)
    {
        GridGraphNode[] old = dropped as GridGraphNode[];
        if (GetType() != typeof(GridGraphType) || old == null || old.GetType() != typeof(GridGraphNode[]) ||
            old.Length != count)
            return null;
        for (int i = 0; i < old.Length; i++)
        {
            GridGraphNode node = old[i];
            if (node == null || node.GetType() != typeof(GridGraphNode))
                return null;
            node.ClearFields();
            node.graphIndex = graphIndex;
        }
        return old;
    }

    public override PathNode[] AllocateNodes(int count)
    {
        GridGraphNode[] nodes = new GridGraphNode[count];
        for (int i = 0; i < count; i++)
            nodes[i] = new GridGraphNode();
        return nodes;
    }

    public override void ScanGraph()
    {
        PathFinder.ScanFinished += LinkOtherGrids;
        scanCount++;
        if (cellSize <= 0f)
            return;
        UpdatePlacement();
        if (cellsX > kMaxCellsPerSide || cellsZ > kMaxCellsPerSide)
        {
            Debug.LogError(GameLiterals.GridTooLarge);
            return;
        }
        BuildNeighbourTables();
        int g = GridGraphNode.RegisterGraph(this);
        nodeArray = AllocateNodes(cellsX * cellsZ);
        cells = nodeArray as GridGraphNode[];
        if (collisionTester == null)
            collisionTester = new GraphCollisionTester();
        collisionTester.Prepare(placementMatrix, cellSize);
        textureSettings.PrepareTexture();
        for (int z = 0; z < cellsZ; z++)
        {
            for (int x = 0; x < cellsX; x++)
            {
                int i = z * cellsX + x;
                GridGraphNode node = cells[i];
                node.SetCellIndex(i);
                PlaceNode(node, x, z);
                textureSettings.ApplyTexture(node, x, z);
                node.SetRegistryIndex(g);
            }
        }
        for (int z = 0; z < cellsZ; z++)
            for (int x = 0; x < cellsX; x++)
                ConnectNode(cells, x, z, cells[z * cellsX + x]);
        ErodeBorders();
    }

    // Position on the ground, penalty and walkability of one node. The slope is measured against
    // the world's up, not a rotated grid's.
    public void PlaceNode(GridGraphNode node, int x, int z)
    {
        node.position = Int3.FromVector3(placementMatrix.MultiplyPoint3x4(new Vector3(x + 0.5f, 0f, z + 0.5f)));
        RaycastHit hit;
        bool walkable;
        Vector3 ground = collisionTester.GroundPoint(Int3.ToVector3(node.position), out hit, out walkable);
        node.position = Int3.FromVector3(ground);
        node.penalty = 0;
        if (heightCostEnabled)
            node.penalty = Mathf.RoundToInt((node.position.y - heightCostOffset) * heightCostFactor);
        if (walkable && slopeCheck && collisionTester.groundCheck && hit.normal != Vector3.zero)
        {
            float c = Vector3.Dot(hit.normal.normalized, new Vector3(0f, 1f, 0f));
            if (angleCostEnabled)
                node.penalty = unchecked(node.penalty + Mathf.RoundToInt((1f - c) * angleCostFactor));
            if (c < Mathf.Cos(slopeLimit * kDegreesToRadians))
                walkable = false;
        }
        node.walkable = walkable && collisionTester.IsFree(Int3.ToVector3(node.position));
    }

    public void ConnectNode(GridGraphNode[] array, int x, int z, GridGraphNode node)
    {
        node.gridLinks = 0;
        if (!node.walkable)
            return;
        int i = node.GetCellIndex();
        if (cornerCounts == null)
            cornerCounts = new int[4];
        else
            for (int k = 0; k < 4; k++)
                cornerCounts[k] = 0;
        int prev = 3;
        for (int k = 0; k < 4; k++)
        {
            int nx = x + directionStepX[k];
            int nz = z + directionStepZ[k];
            if (nx >= 0 && nx < cellsX && nz >= 0 && nz < cellsZ)
            {
                GridGraphNode other = array[i + directionIndexSteps[k]];
                if (CanConnect(node, other))
                {
                    node.AddConnectionBit(k, 1);
                    cornerCounts[k]++;
                    cornerCounts[prev]++;
                }
            }
            prev = k;
        }
        if (neighbourMode != NeighbourMode.Eight)
            return;
        for (int k = 0; k < 4; k++)
        {
            int d = k + 4;
            if (allowCornerCutting)
            {
                if (cornerCounts[k] < 1)
                    continue;
                int nx = x + directionStepX[d];
                int nz = z + directionStepZ[d];
                if (nx < 0 || nx >= cellsX || nz < 0 || nz >= cellsZ)
                    continue;
            }
            else if (cornerCounts[k] != 2)
            {
                continue;
            }
            if (CanConnect(node, array[i + directionIndexSteps[d]]))
                node.AddConnectionBit(d, 1);
        }
    }

    // Recomputes the node's link bits in its own grid (the graph that owns the node).
    public static void ConnectSingleNode(GridGraphNode node)
    {
        GridGraphType grid = PathGraphStore.GetGraphOfNode(node) as GridGraphType;
        if (grid == null)
            return;
        int index = node.GetCellIndex();
        grid.ConnectNode(grid.cells, index % grid.cellsX, index / grid.cellsX, node);
    }

    // Each pass removes the outermost ring of the walkable area: every walkable node that lacks a
    // straight neighbour, and the neighbours an unwalkable node is still linked to.
    public void ErodeBorders()
    {
        for (int pass = 0; pass < erosionPasses; pass++)
        {
            for (int z = 0; z < cellsZ; z++)
            {
                for (int x = 0; x < cellsX; x++)
                {
                    GridGraphNode node = cells[z * cellsX + x];
                    if (!node.walkable)
                    {
                        for (int k = 0; k < 4; k++)
                            if (node.GetConnection(k))
                                cells[z * cellsX + x + directionIndexSteps[k]].walkable = false;
                    }
                    else if ((node.gridLinks & 0xF) != 0xF)
                    {
                        node.walkable = false;
                    }
                }
            }
            for (int z = 0; z < cellsZ; z++)
                for (int x = 0; x < cellsX; x++)
                    ConnectNode(cells, x, z, cells[z * cellsX + x]);
        }
    }

    // Links the edge nodes to the cells of other grids that lie beyond each edge; runs once after
    // the scan of all graphs.
    public void LinkOtherGrids(PathFinder finder)
    {
        PathFinder.ScanFinished -= LinkOtherGrids;
        if (!linkOtherGrids || linkMaxDistance <= 0f)
            return;
        int limit = Mathf.RoundToInt(linkMaxDistance * 100f);
        if (finder == null || finder.graphStore == null)
            return;
        foreach (NavGraph graph in finder.graphStore.EachGraphOfType(typeof(GridGraphType)))
        {
            GridGraphType other = (GridGraphType)graph;
            if (other == this || nodeArray == null || other.nodeArray == null)
                continue;
            for (int x = 0; x < cellsX; x++)
                LinkToOther(other, nodeArray[x], 0, limit);
            for (int z = 0; z < cellsZ; z++)
                LinkToOther(other, nodeArray[z * cellsX], 1, limit);
            for (int x = 0; x < cellsX; x++)
                LinkToOther(other, nodeArray[(cellsZ - 1) * cellsX + x], 2, limit);
            for (int z = 0; z < cellsZ; z++)
                LinkToOther(other, nodeArray[z * cellsX + cellsX - 1], 3, limit);
        }
    }

    // Edges: 0 low z, 1 low x, 2 high z, 3 high x.
    void LinkToOther(GridGraphType other, PathNode node, int edge, int limit)
    {
        PathNode near = other.NearestNode(Int3.ToVector3(node.position)).node;
        if (near == null)
            return;
        Vector3 p = inversePlacement.MultiplyPoint3x4(Int3.ToVector3(near.position));
        bool beyond;
        switch (edge)
        {
        case 0:
            beyond = p.z <= 0f;
            break;
        case 1:
            beyond = p.x <= 0f;
            break;
        case 2:
            beyond = p.z >= cellsZ - 1;
            break;
        default:
            beyond = p.x >= cellsX - 1;
            break;
        }
        if (!beyond)
            return;
        int dist = (int)(node.position - near.position).Length;
        if (dist > limit)
            return;
        node.AddLink(near, dist);
        near.AddLink(node, dist);
    }

    public override void ReleaseNodes()
    {
        base.ReleaseNodes();
        GridGraphNode.UnregisterGraph(this);
        cells = null;
    }
}
