// The triangle family's node queries: the nearest node through the box tree with growing radii,
// the exhaustive pass, the nearest point of a node's triangle and the point-in-triangle tests.
using KorvaEngine;
using Pathfinding;

public partial class MeshGraphType
{
    const float kBaseRadiusShare = 0.019999999552965164f; // of the mean side of the tree's area
    const int kRetries = 8;

    public override NearestNodeResult NearestNode(Vector3 position, NodeFilter filter, PathNode hint)
    {
        return GetNearestOnMesh(this, nodeArray, position, filter);
    }

    // The exhaustive pass; a graph without nodes reports it and answers no node.
    public override NearestNodeResult NearestSuitableNode(Vector3 position, NodeFilter filter, PathNode hint)
    {
        if (nodeArray == null || nodeArray.Length == 0)
        {
            Debug.LogError(GameLiterals.MeshGraphWithoutNodes);
            return new NearestNodeResult();
        }
        return GetNearestOnMeshForce(nodeArray, vertices, position, filter);
    }

    // Tree searches at r0, r0, 4 r0, ..., 64 r0 (r0 a fiftieth of the mean side of the tree's
    // area) until one finds a node; every found result gets the nearest points of its triangles.
    public static NearestNodeResult GetNearestOnMesh(ITriangleMeshGraph graph, PathNode[] nodes, Vector3 position,
                                                     NodeFilter filter)
    {
        if (nodes == null || nodes.Length == 0)
        {
            Debug.LogError(GameLiterals.MeshGraphWithoutNodes);
            return new NearestNodeResult();
        }
        Int3[] verts = graph.Vertices;
        NodeBoxTree tree = graph.BoxTree;
        if (tree == null || tree.root == null)
            return GetNearestOnMeshForce(nodes, verts, position, filter);
        Rect area = tree.root.rect;
        float r0 = (area.width + area.height) * 0.5f * kBaseRadiusShare;
        NearestNodeResult result = tree.QueryClosest(position, r0, filter);
        for (int i = 1; result.node == null && i <= kRetries; i++)
            result = tree.QueryClosest(position, (float)(i * i) * r0, filter);
        if (result.node != null)
            result.nearestPoint = ClosestPointOnNode((MeshGraphNode)result.node, verts, position);
        if (result.acceptedNode != null)
            result.acceptedPoint = ClosestPointOnNode((MeshGraphNode)result.acceptedNode, verts, position);
        return result;
    }

    // Every node: those whose triangle strictly holds the point win by height, the others by the
    // distance of their centres; code 1 or 8 says which.
    public static NearestNodeResult GetNearestOnMeshForce(PathNode[] nodes, Int3[] verts, Vector3 position,
                                                          NodeFilter filter)
    {
        Int3 p = Int3.FromVector3(position);
        PathNode inside = null, insideOk = null, outside = null, outsideOk = null;
        long insideBest = -1, insideOkBest = -1;
        float outsideBest = -1f, outsideOkBest = -1f;
        for (int i = 0; i < nodes.Length; i++)
        {
            MeshGraphNode node = (MeshGraphNode)nodes[i];
            Int3 a = verts[node.Vertex0], b = verts[node.Vertex1], c = verts[node.Vertex2];
            bool ok = filter == null || filter.Accepts(node);
            if (IsClockwise(a, b, p) && IsClockwise(b, c, p) && IsClockwise(c, a, p))
            {
                long h = System.Math.Abs((long)node.position.y - p.y);
                if (insideBest == -1 || h < insideBest)
                {
                    insideBest = h;
                    inside = node;
                }
                if (ok && (insideOkBest == -1 || h < insideOkBest))
                {
                    insideOkBest = h;
                    insideOk = node;
                }
                continue;
            }
            double dx = (double)node.position.x - p.x, dy = (double)node.position.y - p.y,
                   dz = (double)node.position.z - p.z;
            float d = (float)(dx * dx + dy * dy + dz * dz);
            if (outsideBest == -1f || d < outsideBest)
            {
                outsideBest = d;
                outside = node;
            }
            if (ok && (outsideOkBest == -1f || d < outsideOkBest))
            {
                outsideOkBest = d;
                outsideOk = node;
            }
        }
        NearestNodeResult result = new NearestNodeResult(inside ?? outside, inside != null ? 1 : 8);
        PathNode accepted = insideOk ?? outsideOk;
        if (result.node != null)
            result.nearestPoint = ClosestPointOnNode((MeshGraphNode)result.node, verts, position);
        if (accepted != null)
            result.SetConstrained(accepted, ClosestPointOnNode((MeshGraphNode)accepted, verts, position));
        return result;
    }

    public static Vector3 ClosestPointOnNode(MeshGraphNode node, Int3[] verts, Vector3 position)
    {
        return node.ClosestPointOnTriangle(verts, position);
    }

    // Strictly inside the node's triangle in the ground plane: a point on an edge is outside.
    public bool ContainsPoint(MeshGraphNode node, Vector3 p)
    {
        Vector3 a = Int3.ToVector3(vertices[node.Vertex0]), b = Int3.ToVector3(vertices[node.Vertex1]),
                c = Int3.ToVector3(vertices[node.Vertex2]);
        return PathPolygon.IsRight(a, b, p) && PathPolygon.IsRight(b, c, p) && PathPolygon.IsRight(c, a, p);
    }

    // Inside or on the border of the node's triangle in the ground plane.
    public static bool ContainsPoint(MeshGraphNode node, Vector3 p, Int3[] verts)
    {
        return PathPolygon.TriangleContains(Int3.ToVector3(verts[node.Vertex0]), Int3.ToVector3(verts[node.Vertex1]),
                                            Int3.ToVector3(verts[node.Vertex2]), p);
    }
}
