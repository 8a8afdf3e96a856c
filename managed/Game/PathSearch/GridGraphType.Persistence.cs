// The grid's saved form: its settings as keyed values and, in its node section, only the node
// heights, since every node's horizontal position follows from the settings.
using System.IO;
using KorvaEngine;
using Pathfinding;

public partial class GridGraphType
{
    const int kShortHeightLimit = 32767;
    const float kUprightLimit = 1e-3f; // |up.y| below this: the grid lies on its side

    public void WriteSettings(PathGraphSerializer serializer)
    {
        serializer.nodeDataFlags &= ~SerializerStaticData.CarryPositions;
        serializer.PutSetting(GameLiterals.GridRequestedSizeKey, requestedSize);
        serializer.PutSetting(GameLiterals.GridCornerCuttingKey, allowCornerCutting);
        serializer.PutSetting(GameLiterals.GridNeighbourModeKey, (int)neighbourMode);
        serializer.PutSetting(GameLiterals.GridCenterKey, gridCenter);
        serializer.PutSetting(GameLiterals.GridRotationKey, gridRotation);
        serializer.PutSetting(GameLiterals.GridCellSizeKey, cellSize);
        serializer.PutSetting(GameLiterals.GridCollisionKey, collisionTester ?? new GraphCollisionTester());
        serializer.PutSetting(GameLiterals.GridClimbLimitKey, climbLimit);
        serializer.PutSetting(GameLiterals.GridClimbAxisKey, climbAxis);
        serializer.PutSetting(GameLiterals.GridSlopeLimitKey, slopeLimit);
        serializer.PutSetting(GameLiterals.GridErosionKey, erosionPasses);
        serializer.PutSetting(GameLiterals.GridAngleCostEnabledKey, angleCostEnabled);
        serializer.PutSetting(GameLiterals.GridAngleCostFactorKey, angleCostFactor);
        serializer.PutSetting(GameLiterals.GridHeightCostEnabledKey, heightCostEnabled);
        serializer.PutSetting(GameLiterals.GridHeightCostOffsetKey, heightCostOffset);
        serializer.PutSetting(GameLiterals.GridHeightCostFactorKey, heightCostFactor);
        serializer.PutSetting(GameLiterals.GridCellAspectKey, cellAspect);
        serializer.PutSetting(GameLiterals.GridTextureSettingsKey, textureSettings);
    }

    public void ReadSettings(PathGraphSerializer serializer)
    {
        requestedSize = (Vector2)serializer.TakeSetting(GameLiterals.GridRequestedSizeKey, typeof(Vector2), null);
        allowCornerCutting = (bool)serializer.TakeSetting(GameLiterals.GridCornerCuttingKey, typeof(bool), null);
        neighbourMode =
            (NeighbourMode)(int)serializer.TakeSetting(GameLiterals.GridNeighbourModeKey, typeof(int), null);
        gridRotation = (Vector3)serializer.TakeSetting(GameLiterals.GridRotationKey, typeof(Vector3), null);
        cellSize = (float)serializer.TakeSetting(GameLiterals.GridCellSizeKey, typeof(float), null);
        collisionTester = serializer.TakeSetting(GameLiterals.GridCollisionKey, typeof(GraphCollisionTester), null)
                          as GraphCollisionTester;
        gridCenter = (Vector3)serializer.TakeSetting(GameLiterals.GridCenterKey, typeof(Vector3), null);
        climbLimit = (float)serializer.TakeSetting(GameLiterals.GridClimbLimitKey, typeof(float), null);
        climbAxis = (int)serializer.TakeSetting(GameLiterals.GridClimbAxisKey, typeof(int), 1);
        slopeLimit = (float)serializer.TakeSetting(GameLiterals.GridSlopeLimitKey, typeof(float), 90f);
        erosionPasses = (int)serializer.TakeSetting(GameLiterals.GridErosionKey, typeof(int), null);
        angleCostEnabled = (bool)serializer.TakeSetting(GameLiterals.GridAngleCostEnabledKey, typeof(bool), null);
        angleCostFactor = (float)serializer.TakeSetting(GameLiterals.GridAngleCostFactorKey, typeof(float), null);
        heightCostEnabled = (bool)serializer.TakeSetting(GameLiterals.GridHeightCostEnabledKey, typeof(bool), null);
        heightCostOffset = (float)serializer.TakeSetting(GameLiterals.GridHeightCostOffsetKey, typeof(float), null);
        heightCostFactor = (float)serializer.TakeSetting(GameLiterals.GridHeightCostFactorKey, typeof(float), null);
        cellAspect = (float)serializer.TakeSetting(GameLiterals.GridCellAspectKey, typeof(float), 1f);
        textureSettings = serializer.TakeSetting(GameLiterals.GridTextureSettingsKey, typeof(GridGraphSettings), null)
                          as GridGraphSettings ?? new GridGraphSettings();
        Matrix4x4 before = placementMatrix;
        UpdatePlacement();
        BuildNeighbourTables();
        if (serializer.openedForWriting && placementMatrix != before && nodeArray != null && PathFinder.current != null)
            PathFinder.current.RescanIfCheap();
    }

    public void WriteNodes(PathNode[] nodes, PathGraphSerializer serializer)
    {
        int highest = 0, lowest = 0;
        for (int i = 0; i < nodes.Length; i++)
        {
            highest = System.Math.Max(highest, nodes[i].position.y);
            lowest = System.Math.Min(lowest, nodes[i].position.y);
        }
        BinaryWriter writer = serializer.writer;
        bool wide = System.Math.Max((long)highest, -(long)lowest) > kShortHeightLimit;
        writer.Write((byte)(wide ? 1 : 0));
        for (int i = 0; i < nodes.Length; i++)
        {
            if (wide)
                writer.Write(nodes[i].position.y);
            else
                writer.Write((short)nodes[i].position.y);
        }
    }

    // Rebuilds the cells from loaded nodes. A node comes back where it was saved: its cell centre
    // in cell space, placed by the placement matrix, then moved along the grid's up axis (the
    // axis the scan probed the ground along) until its world height is the saved one. A grid on
    // its side has no such point and takes the saved height as its cell-space height.
    // Settings whose cell counts disagree with the saved node count load no nodes at all, since
    // the cells would be read from the wrong bytes.
    public void ReadNodes(PathNode[] nodes, PathGraphSerializer serializer)
    {
        UpdatePlacement();
        BuildNeighbourTables();
        if (nodes == null || nodes.Length == 0)
            return;
        if ((long)cellsX * cellsZ != nodes.Length)
        {
            Debug.LogError(GameLiterals.GridNodeCountMismatch);
            nodeArray = null;
            cells = null;
            return;
        }
        // Nodes the grid allocated are already a cell array, as a scan's are: the cells share it.
        GridGraphNode[] typed = nodes as GridGraphNode[];
        cells = typed ?? new GridGraphNode[nodes.Length];
        int g = GridGraphNode.RegisterGraph(this);
        serializer.BeginBlockRead();
        bool wide = serializer.BlockByte() != 0;
        Vector3 up = placementMatrix.MultiplyVector(new Vector3(0f, 1f, 0f));
        bool upright = Mathf.Abs(up.y) > kUprightLimit;
        // A load places every node, so MultiplyPoint3x4, the vector steps along the up axis and
        // Int3.FromVector3 are written out on the matrix's elements: the same float operations
        // in the same order.
        Matrix4x4 m = placementMatrix;
        float m00 = m.m00, m01 = m.m01, m02 = m.m02, m03 = m.m03;
        float m10 = m.m10, m11 = m.m11, m12 = m.m12, m13 = m.m13;
        float m20 = m.m20, m21 = m.m21, m22 = m.m22, m23 = m.m23;
        float upX = up.x, upY = up.y, upZ = up.z;
        int registryBits = g << 24; // SetCellIndex then SetRegistryIndex, as one word
        for (int z = 0; z < cellsZ; z++)
        {
            float vz = z + 0.5f;
            for (int x = 0; x < cellsX; x++)
            {
                int i = z * cellsX + x;
                // A cell array needs no test of each node's type.
                GridGraphNode node = typed != null ? typed[i] : nodes[i] as GridGraphNode;
                if (node == null)
                {
                    if (typed != null)
                    {
                        // Only the cells before the faulty one were taken.
                        cells = new GridGraphNode[nodes.Length];
                        System.Array.Copy(typed, cells, i);
                    }
                    serializer.EndBlockRead();
                    Debug.LogError(GameLiterals.GridNodeOfWrongType);
                    return;
                }
                if (typed == null)
                    cells[i] = node;
                node.indexAndGraph = (i & 0xFFFFFF) | registryBits;
                int h = wide ? serializer.BlockInt32() : serializer.BlockInt16();
                float vx = x + 0.5f;
                Int3 q;
                if (upright)
                {
                    float px = m00 * vx + m01 * 0f + m02 * vz + m03;
                    float py = m10 * vx + m11 * 0f + m12 * vz + m13;
                    float pz = m20 * vx + m21 * 0f + m22 * vz + m23;
                    float along = (Int3.ToWorld(h) - py) / upY;
                    px = px + upX * along;
                    pz = pz + upZ * along;
                    q.x = Int3.RoundHalfEven((double)px * Int3.Precision);
                    q.y = h;
                    q.z = Int3.RoundHalfEven((double)pz * Int3.Precision);
                }
                else
                {
                    float vy = Int3.ToWorld(h);
                    float px = m00 * vx + m01 * vy + m02 * vz + m03;
                    float py = m10 * vx + m11 * vy + m12 * vz + m13;
                    float pz = m20 * vx + m21 * vy + m22 * vz + m23;
                    q.x = Int3.RoundHalfEven((double)px * Int3.Precision);
                    q.y = Int3.RoundHalfEven((double)py * Int3.Precision);
                    q.z = Int3.RoundHalfEven((double)pz * Int3.Precision);
                }
                node.position = q;
            }
        }
        serializer.EndBlockRead();
    }
}
