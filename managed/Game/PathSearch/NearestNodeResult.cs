// The answer of a nearest-node query: the nearest node and the nearest one the filter accepted,
// each with its point in world units.
using KorvaEngine;
using Pathfinding;

public struct NearestNodeResult
{
    public PathNode node;
    public PathNode acceptedNode;
    public int code;              // 5 for a result built from a node alone
    public Vector3 nearestPoint;
    public Vector3 acceptedPoint;

    public const int kFromNode = 5;

    public NearestNodeResult(PathNode node) : this(node, kFromNode) {}

    public NearestNodeResult(PathNode node, int code)
    {
        this.node = node;
        this.code = code;
        nearestPoint = WorldPosition(node);
        acceptedNode = null;
        acceptedPoint = Vector3.zero;
    }

    public void SetConstrained(PathNode node, Vector3 point)
    {
        acceptedNode = node;
        acceptedPoint = point;
    }

    public void RefreshPositions()
    {
        nearestPoint = WorldPosition(node);
        acceptedPoint = WorldPosition(acceptedNode);
    }

    public static implicit operator NearestNodeResult(PathNode node) { return new NearestNodeResult(node); }
    public static implicit operator PathNode(NearestNodeResult result) { return result.node; }
    public static implicit operator Vector3(NearestNodeResult result) { return result.nearestPoint; }

    static Vector3 WorldPosition(PathNode node)
    {
        return node != null ? Int3.ToVector3(node.position) : Vector3.zero;
    }
}
