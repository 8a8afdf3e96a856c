// Shortens a path by dropping every point whose two neighbours see each other: physics line or
// sphere casts against the scene's colliders and, optionally, the graph's own line test. Before
// each pass after the first it can split every segment into thirds, so that later passes find
// shortcuts from points inside segments.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

public class RaycastPathModifier : PathModifierBehaviour
{
    public bool TestPhysicsLines = true;
    public LayerMask CastLayers = -1;
    public bool UseSphereCast;
    public float ThickRaycastRadius;
    public Vector3 CastOffset;
    public bool SubdivideEachPass;
    public int PassCount = 2;
    public bool TestGraphLines;

    // Shared by every instance and reused from path to path.
    static List<Vector3> workPoints;

    public override PathDataKind InputKind
    {
        get { return PathDataKind.VectorPathUnmodified | PathDataKind.VectorPath; }
    }

    public override PathDataKind OutputKind
    {
        get { return PathDataKind.VectorPath; }
    }

    public override void Apply(Path path, PathDataKind source)
    {
        if (PassCount <= 0)
            return;
        if (workPoints == null)
            workPoints = new List<Vector3>(path.points.Length);
        workPoints.Clear();
        workPoints.AddRange(path.points);
        for (int pass = 0; pass < PassCount; pass++)
        {
            if (SubdivideEachPass && pass > 0)
                Subdivide(workPoints);
            int i = 0;
            while (i < workPoints.Count - 2)
            {
                if (ValidateLine(null, null, workPoints[i], workPoints[i + 2]))
                    workPoints.RemoveAt(i + 1);
                else
                    i++;
            }
        }
        path.points = workPoints.ToArray();
    }

    // Point i moves to 3i; the points at a third and two thirds of each segment come between.
    public static void Subdivide(List<Vector3> points)
    {
        int n = points.Count;
        if (n < 2)
            return;
        if (points.Capacity < 3 * n)
            points.Capacity = 3 * n;
        for (int k = 0; k < 2 * (n - 1); k++)
            points.Add(Vector3.zero);
        for (int i = n - 1; i >= 0; i--)
            points[3 * i] = points[i];
        for (int i = 0; i < n - 1; i++)
        {
            Vector3 a = points[3 * i], b = points[3 * i + 3];
            points[3 * i + 1] = Vector3.Lerp(a, b, 0.33f);
            points[3 * i + 2] = Vector3.Lerp(a, b, 0.66f);
        }
    }

    // True when a unit can walk straight from a to b. The nodes are optional hints.
    public bool ValidateLine(PathNode nodeA, PathNode nodeB, Vector3 a, Vector3 b)
    {
        if (TestPhysicsLines)
        {
            RaycastHit hit;
            if (!UseSphereCast || ThickRaycastRadius <= 0f)
            {
                if (Physics.Linecast(a + CastOffset, b + CastOffset, out hit, CastLayers))
                    return false;
            }
            else if (Physics.SphereCast(a + CastOffset, ThickRaycastRadius, b - a, out hit, (b - a).magnitude,
                                        CastLayers))
            {
                return false;
            }
        }
        if (TestGraphLines && nodeA == null)
        {
            PathFinder finder = PathFinder.current;
            if (finder != null)
            {
                nodeA = finder.FindNearestNode(a, NodeFilter.AcceptAll, null).node;
                nodeB = finder.FindNearestNode(b, NodeFilter.AcceptAll, null).node;
            }
        }
        if (TestGraphLines && nodeA != null && nodeB != null)
        {
            NavGraph graph = PathGraphStore.GetGraphOfNode(nodeA);
            if (graph != PathGraphStore.GetGraphOfNode(nodeB))
                return false;
            ILineTestable lines = graph as ILineTestable;
            if (lines != null && lines.TestLine(a, b, nodeA))
                return false;
        }
        return true;
    }
}
