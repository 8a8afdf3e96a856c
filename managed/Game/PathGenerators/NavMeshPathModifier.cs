// Pulls a path over triangles tight: per stretch of the path that stays on one graph, the
// graph's corridor goes through the funnel algorithm (string pulling over the shared edges);
// stretches over graphs without a corridor keep their node positions. GetNextTarget answers, in
// integer coordinates, the next corner a unit at a position should steer to, with the portals
// narrowed by the unit's radius.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

public class NavMeshPathModifier : PathModifierBehaviour
{
    const int kMaxFunnelPoints = 200;

    static List<Vector3> nextTargetPoints;
    static Int3[] leftPortals;
    static Int3[] rightPortals;

    public override PathDataKind InputKind
    {
        get { return PathDataKind.VectorPathUnmodified; }
    }

    public override PathDataKind OutputKind
    {
        get { return PathDataKind.VectorPath; }
    }

    public override void Apply(Path path, PathDataKind source)
    {
        PathNode[] nodes = path.nodes;
        Vector3[] points = path.points;
        if (nodes == null || nodes.Length == 0 || points == null || points.Length != nodes.Length)
            return;
        int g = nodes[0].graphIndex, s = 0;
        List<Vector3> output = new List<Vector3>(), left = new List<Vector3>(), right = new List<Vector3>();
        for (int i = 0; i < nodes.Length; i++)
        {
            if (nodes[i].graphIndex == g)
                continue;
            ICorridorGraph corridor = PathGraphStore.GetGraphOfNode(nodes[s]) as ICorridorGraph;
            if (corridor != null)
            {
                FunnelSegment(corridor, points, nodes, s, i, output, left, right);
            }
            else
            {
                Debug.Log(GameLiterals.FunnelStretchWithoutCorridor);
                for (int k = s; k <= i; k++)
                    output.Add(Int3.ToVector3(nodes[k].position));
            }
            g = nodes[i].graphIndex;
            s = i;
        }
        ICorridorGraph last = PathGraphStore.GetGraphOfNode(nodes[s]) as ICorridorGraph;
        if (last != null)
            FunnelSegment(last, points, nodes, s, nodes.Length - 1, output, left, right);
        else
            for (int k = s; k < nodes.Length; k++)
                output.Add(Int3.ToVector3(nodes[k].position));
        path.points = output.ToArray();
    }

    public static void FunnelSegment(ICorridorGraph graph, Vector3[] points, PathNode[] nodes, int first, int last,
                                     List<Vector3> output, List<Vector3> left, List<Vector3> right)
    {
        left.Clear();
        right.Clear();
        left.Add(points[first]);
        right.Add(points[first]);
        graph.BuildCorridor(nodes, first, last, left, right);
        left.Add(points[last]);
        right.Add(points[last]);
        if (!RunFunnel(left, right, output))
        {
            output.Add(points[first]);
            output.Add(points[last]);
        }
    }

    // The squared distance below which Vector3's == calls two points the same.
    const float kSamePointSquare = 9.99999944e-11f;

    // The area sign tests count a NaN as a crossing.
    static bool PositiveOrNaN(float area) { return area > 0f || float.IsNaN(area); }
    static bool NegativeOrNaN(float area) { return area < 0f || float.IsNaN(area); }

    // The shortest way through the portals: left[0] = right[0] is the start, the last entries the
    // end. True when it appended the stretch's points.
    public static bool RunFunnel(List<Vector3> left, List<Vector3> right, List<Vector3> output)
    {
        if (left.Count <= 3)
            return false;
        while (left[1] == left[2] && right[1] == right[2])
        {
            left.RemoveAt(1);
            right.RemoveAt(1);
            if (left.Count <= 3)
                return false;
        }
        while (left.Count > 3)
        {
            Vector3 p = left[2] == left[1] ? right[2] : left[2];
            if (!PathPolygon.IsCollinear(left[0], left[1], right[1]) &&
                PathPolygon.IsRightOrOn(left[1], right[1], p) !=
                    PathPolygon.IsRightOrOn(left[1], right[1], left[0]))
            {
                if (!PathPolygon.IsRight(left[0], left[1], right[1]) &&
                    !PathPolygon.IsCollinear(left[0], left[1], right[1]))
                {
                    List<Vector3> swap = new List<Vector3>(left);
                    left.Clear();
                    left.AddRange(right);
                    right.Clear();
                    right.AddRange(swap);
                }
                output.Add(left[0]);
                Vector3 apex = left[0], portalLeft = left[1], portalRight = right[1];
                int apexIndex = 0, leftIndex = 1, rightIndex = 1;
                // The areas and the apex tests are those of PathPolygon.Area2Precise and of
                // Vector3's !=, written out: the runtime calls them rather than inlining them,
                // and this loop makes three areas per portal.
                for (int i = 2; i < left.Count; i++)
                {
                    if (output.Count > kMaxFunnelPoints)
                    {
                        Debug.LogWarning(GameLiterals.FunnelTooManyPoints);
                        break;
                    }
                    Vector3 pl = left[i], pr = right[i];
                    double ax = apex.x, az = apex.z;
                    if ((float)(((double)portalRight.x - ax) * ((double)pr.z - az) -
                                ((double)pr.x - ax) * ((double)portalRight.z - az)) >= 0f)
                    {
                        float ex = apex.x - portalRight.x, ey = apex.y - portalRight.y, ez = apex.z - portalRight.z;
                        if (ex * ex + ey * ey + ez * ez >= kSamePointSquare &&
                            PositiveOrNaN((float)(((double)portalLeft.x - ax) * ((double)pr.z - az) -
                                                  ((double)pr.x - ax) * ((double)portalLeft.z - az))))
                        {
                            output.Add(portalLeft);
                            apex = portalLeft;
                            apexIndex = leftIndex;
                            portalLeft = apex;
                            portalRight = apex;
                            leftIndex = apexIndex;
                            rightIndex = apexIndex;
                            i = apexIndex;
                            continue;
                        }
                        portalRight = pr;
                        rightIndex = i;
                    }
                    if (PositiveOrNaN((float)(((double)portalLeft.x - ax) * ((double)pl.z - az) -
                                              ((double)pl.x - ax) * ((double)portalLeft.z - az))))
                        continue;
                    float fx = apex.x - portalLeft.x, fy = apex.y - portalLeft.y, fz = apex.z - portalLeft.z;
                    if (fx * fx + fy * fy + fz * fz >= kSamePointSquare &&
                        NegativeOrNaN((float)(((double)portalRight.x - ax) * ((double)pl.z - az) -
                                              ((double)pl.x - ax) * ((double)portalRight.z - az))))
                    {
                        output.Add(portalRight);
                        apex = portalRight;
                        apexIndex = rightIndex;
                        portalLeft = apex;
                        portalRight = apex;
                        leftIndex = apexIndex;
                        rightIndex = apexIndex;
                        i = apexIndex;
                        continue;
                    }
                    portalLeft = pl;
                    leftIndex = i;
                }
                output.Add(left[left.Count - 1]);
                return true;
            }
            Color faint = new Color(0f, 0f, 0f, 0.5f);
            Debug.DrawLine(left[1], right[1], faint);
            Debug.DrawLine(left[0], p, faint);
            left.RemoveAt(1);
            right.RemoveAt(1);
        }
        return false;
    }

    public static Vector3 GetNextTarget(Path path, Vector3 position)
    {
        return GetNextTarget(path, position, 0f, 0f);
    }

    // The next corner of the path's funnel from position, the portals narrowed by radius on each
    // side; the first corner at least minDistance away from the way there.
    public static Vector3 GetNextTarget(Path path, Vector3 position, float radius, float minDistance)
    {
        if (path.failed)
            return position;
        Int3 p = Int3.FromVector3(position);
        PathNode[] nodes = path.nodes;
        ITriangleMeshGraph graph = PathGraphStore.GetGraphOfNode(nodes[0]) as ITriangleMeshGraph;
        if (graph == null)
        {
            Debug.LogError(GameLiterals.CorridorWithoutGraph);
            return position;
        }
        Int3[] verts = graph.Vertices;
        MeshGraphNode lastNode = nodes[nodes.Length - 1] as MeshGraphNode;
        if (lastNode == null)
        {
            Debug.LogWarning(GameLiterals.NextTargetNotTriangle);
            return Int3.ToVector3(p);
        }
        PathNodeFilter filter = PathNodeFilter.Standard;
        filter.TakeStartArea(lastNode);
        p = Int3.FromVector3(MeshGraphType.GetNearestOnMeshForce(nodes, verts, position, filter).nearestPoint);

        int count = nodes.Length;
        if (leftPortals == null || leftPortals.Length < count + 1)
        {
            leftPortals = new Int3[count + 1];
            rightPortals = new Int3[count + 1];
        }
        Int3[] left = leftPortals, right = rightPortals;
        left[0] = right[0] = p;
        left[count] = right[count] = Int3.FromVector3(path.snappedEnd);
        int lastLeft = -1, lastRight = -1;
        for (int j = 0; j < count - 1; j++)
        {
            MeshGraphNode a = nodes[j] as MeshGraphNode, b = nodes[j + 1] as MeshGraphNode;
            int first = -1, second = -1;
            if (a != null && b != null)
                SharedEdge(a, b, out first, out second);
            if (first == -1 || second == -1)
            {
                // Nodes that share no edge have no portal to steer through.
                Debug.LogWarning(GameLiterals.NextTargetNoSharedEdge);
                return Int3.ToVector3(p);
            }
            int l, r;
            if (first == lastLeft)
            {
                l = first;
                r = second;
            }
            else if (first == lastRight || second == lastLeft)
            {
                l = second;
                r = first;
            }
            else
            {
                l = first;
                r = second;
            }
            left[j + 1] = verts[l];
            right[j + 1] = verts[r];
            lastLeft = l;
            lastRight = r;
        }
        if (!MeshGraphType.IsClockwise(p, left[1], right[1]))
        {
            Int3[] swap = left;
            left = right;
            right = swap;
        }
        for (int k = 1; k < count; k++)
        {
            Int3 d = right[k] - left[k];
            float w = d.WorldLength;
            d = d / w;
            d = d * Mathf.Clamp(radius, 0f, w / 2f);
            left[k] = left[k] + d;
            right[k] = right[k] - d;
        }

        if (nextTargetPoints == null)
            nextTargetPoints = new List<Vector3>(3);
        nextTargetPoints.Clear();
        nextTargetPoints.Add(Int3.ToVector3(p));
        Int3 apex = p, portalLeft = p, portalRight = p;
        int leftIndex = 0, rightIndex = 0;
        for (int l = 1; l < count + 1; l++)
        {
            Int3 pl = left[l], pr = right[l];
            if (Area2(apex, portalRight, pr) >= 0)
            {
                if (apex != portalRight && Area2(apex, portalLeft, pr) > 0)
                {
                    nextTargetPoints.Add(Int3.ToVector3(portalLeft));
                    apex = portalLeft;
                    portalLeft = portalRight = apex;
                    rightIndex = leftIndex;
                    l = leftIndex;
                    continue;
                }
                portalRight = pr;
                rightIndex = l;
            }
            if (Area2(apex, portalLeft, pl) > 0)
                continue;
            if (apex == portalLeft)
            {
                portalLeft = pl;
                leftIndex = l;
            }
            else if (Area2(apex, portalRight, pl) < 0)
            {
                nextTargetPoints.Add(Int3.ToVector3(portalRight));
                apex = portalRight;
                portalLeft = portalRight = apex;
                leftIndex = rightIndex;
                l = rightIndex;
            }
            else
            {
                portalLeft = pl;
                leftIndex = l;
            }
        }
        nextTargetPoints.Add(path.snappedEnd);

        Vector3[] a3 = nextTargetPoints.ToArray();
        if (a3.Length == 1)
            return Int3.ToVector3(p);
        Vector3 from = Int3.ToVector3(p);
        for (int m = 1; m < a3.Length - 1; m++)
        {
            Vector3 q = PathGeometry.NearestPointOnSegment(a3[m], a3[m + 1], from);
            if ((q - from).sqrMagnitude >= minDistance * minDistance)
                return a3[m];
        }
        return a3[a3.Length - 1];
    }

    // The two corners a shares with b, in a's corner order; -1 where there are fewer.
    static void SharedEdge(MeshGraphNode a, MeshGraphNode b, out int first, out int second)
    {
        first = -1;
        second = -1;
        bool found = false;
        for (int x = 0; x < 3; x++)
        {
            int va = a.GetVertexIndex(x);
            for (int y = 0; y < 3; y++)
            {
                if (va != b.GetVertexIndex(y))
                    continue;
                if (found)
                {
                    second = va;
                    break;
                }
                found = true;
                first = va;
            }
        }
    }

    // The XZ area sign in 64 bits: long funnel legs overflow 32-bit products.
    static long Area2(Int3 a, Int3 b, Int3 c)
    {
        return MeshGraphType.Cross(a, b, c);
    }
}
