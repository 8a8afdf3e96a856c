// A binary tree of ground-plane rectangles over the triangle nodes of a graph, one node per leaf,
// for nearest-node and containing-node queries: inserted like an R-tree of fan-out two (the
// child that grows least), never rebalanced. x of a rectangle is world x, y is world z.
using KorvaEngine;
using Pathfinding;

public class NodeBoxTreeEntry
{
    public MeshGraphNode node;
    public NodeBoxTreeEntry child1;
    public NodeBoxTreeEntry child2;
    public Rect rect;

    public NodeBoxTreeEntry(NodeBoxTree tree, MeshGraphNode node)
    {
        this.node = node;
        if (node == null)
            return;
        Int3[] v = tree.graph.Vertices;
        Vector3 a = Int3.ToVector3(v[node.Vertex0]), b = Int3.ToVector3(v[node.Vertex1]),
                c = Int3.ToVector3(v[node.Vertex2]);
        float minX = Mathf.Min(a.x, Mathf.Min(b.x, c.x)), maxX = Mathf.Max(a.x, Mathf.Max(b.x, c.x));
        float minZ = Mathf.Min(a.z, Mathf.Min(b.z, c.z)), maxZ = Mathf.Max(a.z, Mathf.Max(b.z, c.z));
        rect = Rect.FromMinMax(minX, minZ, maxX, maxZ);
    }

    public bool IsLeaf
    {
        get { return node != null; }
    }
}

public class NodeBoxTree
{
    public NodeBoxTreeEntry root;
    public ITriangleMeshGraph graph;

    public NodeBoxTree(ITriangleMeshGraph graph)
    {
        this.graph = graph;
    }

    public void Insert(MeshGraphNode node)
    {
        NodeBoxTreeEntry leaf = new NodeBoxTreeEntry(this, node);
        if (root == null)
        {
            root = leaf;
            return;
        }
        NodeBoxTreeEntry current = root;
        while (true)
        {
            current.rect = MergeRects(current.rect, leaf.rect);
            if (current.IsLeaf)
                break;
            float grow1 = ExpansionArea(current.child1.rect, leaf.rect);
            float grow2 = ExpansionArea(current.child2.rect, leaf.rect);
            if (grow1 < grow2)
                current = current.child1;
            else if (grow2 < grow1)
                current = current.child2;
            else
                current =
                    RectArea(current.child1.rect) < RectArea(current.child2.rect) ? current.child1 : current.child2;
        }
        NodeBoxTreeEntry old = new NodeBoxTreeEntry(this, current.node);
        current.child1 = leaf;
        current.child2 = old;
        current.node = null;
    }

    public static Rect MergeRects(Rect r, Rect s)
    {
        return Rect.FromMinMax(Mathf.Min(r.x, s.x), Mathf.Min(r.y, s.y), Mathf.Max(r.x + r.width, s.x + s.width),
                               Mathf.Max(r.y + r.height, s.y + s.height));
    }

    public static float RectArea(Rect r)
    {
        return r.width * r.height;
    }

    public static float ExpansionArea(Rect r, Rect s)
    {
        return RectArea(MergeRects(r, s)) - RectArea(r);
    }

    // --- Queries ---

    // Nodes whose triangles come within radius of p in the ground plane: the nearest point of
    // any, and of those the filter accepts.
    public NearestNodeResult QueryClosest(Vector3 p, float radius, NodeFilter filter)
    {
        if (root == null)
            return new NearestNodeResult(null);
        NearestNodeResult result = new NearestNodeResult();
        VisitClosest(root, p, radius, filter, ref result);
        result.RefreshPositions();
        return result;
    }

    void VisitClosest(NodeBoxTreeEntry entry, Vector3 p, float radius, NodeFilter filter, ref NearestNodeResult result)
    {
        if (!entry.IsLeaf)
        {
            if (RectIntersectsCircle(entry.child1.rect, p, radius))
                VisitClosest(entry.child1, p, radius, filter, ref result);
            if (RectIntersectsCircle(entry.child2.rect, p, radius))
                VisitClosest(entry.child2, p, radius, filter, ref result);
            return;
        }
        MeshGraphNode node = entry.node;
        Int3[] vertices = graph.Vertices;
        if (!NodeIntersectsCircle(node, vertices, p, radius))
            return;
        Vector3 q = MeshGraphType.ClosestPointOnNode(node, vertices, p);
        float d = (q - p).sqrMagnitude;
        if (result.node == null || d < (result.nearestPoint - p).sqrMagnitude)
        {
            result.node = node;
            result.nearestPoint = q;
        }
        if (filter != null && !filter.Accepts(node))
            return;
        if (result.acceptedNode != null && !(d < (result.acceptedPoint - p).sqrMagnitude))
            return;
        result.acceptedNode = node;
        result.acceptedPoint = q;
    }

    // Nodes whose triangles hold p in the ground plane, the one nearest in height winning.
    public NearestNodeResult QueryInside(Vector3 p, NodeFilter filter)
    {
        if (root == null)
            return new NearestNodeResult(null);
        NearestNodeResult result = new NearestNodeResult();
        VisitInside(root, p, filter, ref result);
        result.RefreshPositions();
        return result;
    }

    void VisitInside(NodeBoxTreeEntry entry, Vector3 p, NodeFilter filter, ref NearestNodeResult result)
    {
        if (!entry.IsLeaf)
        {
            if (RectContains(entry.child1.rect, p))
                VisitInside(entry.child1, p, filter, ref result);
            if (RectContains(entry.child2.rect, p))
                VisitInside(entry.child2, p, filter, ref result);
            return;
        }
        MeshGraphNode node = entry.node;
        if (!MeshGraphType.ContainsPoint(node, p, graph.Vertices))
            return;
        float h = Mathf.Abs(Int3.ToWorld(node.position.y) - p.y);
        if (result.node == null || h < Mathf.Abs(Int3.ToWorld(result.node.position.y) - p.y))
            result.node = node;
        if (filter != null && !filter.Accepts(node))
            return;
        if (result.acceptedNode == null || h < Mathf.Abs(Int3.ToWorld(result.acceptedNode.position.y) - p.y))
            result.acceptedNode = node;
    }

    // Borders included.
    public static bool RectContains(Rect r, Vector3 p)
    {
        return p.x >= r.x && p.x <= r.x + r.width && p.z >= r.y && p.z <= r.y + r.height;
    }

    public static bool RectIntersectsCircle(Rect r, Vector3 p, float radius)
    {
        if (RectContains(r, p))
            return true;
        return SegmentXIntersectsCircle(r.x, r.x + r.width, r.y, p, radius) ||
               SegmentXIntersectsCircle(r.x, r.x + r.width, r.y + r.height, p, radius) ||
               SegmentZIntersectsCircle(r.y, r.y + r.height, r.x, p, radius) ||
               SegmentZIntersectsCircle(r.y, r.y + r.height, r.x + r.width, p, radius);
    }

    // The edge along x at z0 from a to b against the circle; a chord of length zero (a tangent)
    // does not cross.
    static bool SegmentXIntersectsCircle(float a, float b, float z0, Vector3 p, float radius)
    {
        float l = Mathf.Abs(z0 - p.z) / radius;
        if (l > 1f || l < -1f)
            return false;
        float s = radius * Mathf.Sqrt(1f - l * l);
        return Mathf.Max(a, p.x - s) < Mathf.Min(b, p.x + s);
    }

    static bool SegmentZIntersectsCircle(float a, float b, float x0, Vector3 p, float radius)
    {
        float l = Mathf.Abs(x0 - p.x) / radius;
        if (l > 1f || l < -1f)
            return false;
        float s = radius * Mathf.Sqrt(1f - l * l);
        return Mathf.Max(a, p.z - s) < Mathf.Min(b, p.z + s);
    }

    static bool NodeIntersectsCircle(MeshGraphNode node, Int3[] vertices, Vector3 p, float radius)
    {
        if (MeshGraphType.ContainsPoint(node, p, vertices))
            return true;
        Vector3 a = Int3.ToVector3(vertices[node.Vertex0]), b = Int3.ToVector3(vertices[node.Vertex1]),
                c = Int3.ToVector3(vertices[node.Vertex2]);
        a.y = b.y = c.y = p.y;
        float r2 = radius * radius;
        return PathGeometry.SegmentDistanceSqr(a, b, p) < r2 || PathGeometry.SegmentDistanceSqr(b, c, p) < r2 ||
               PathGeometry.SegmentDistanceSqr(c, a, p) < r2;
    }
}
