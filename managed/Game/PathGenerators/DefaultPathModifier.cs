// The modifier every path requester owns: it sets the first and last points of the vector path
// to the requested start and end (or the end nodes' positions), optionally clamped by a physics
// or graph line test, or adds them to the path.
using KorvaEngine;
using Pathfinding;

public enum EndPointMode
{
    NodePosition = 0,
    Requested = 1,
    RequestedProjected = 2,
}

public class DefaultPathModifier : PathModifierCore
{
    public bool AppendEndPoints;
    public EndPointMode StartMode = EndPointMode.Requested;
    public EndPointMode EndMode = EndPointMode.Requested;
    public bool TestPhysicsLines;
    public LayerMask CastLayers = -1;
    public bool TestGraphLines;

    public override PathDataKind InputKind
    {
        get { return PathDataKind.VectorPathUnmodified | PathDataKind.VectorPath; }
    }

    public override PathDataKind OutputKind
    {
        get
        {
            return AppendEndPoints ? PathDataKind.VectorPath
                                   : PathDataKind.VectorPathUnmodified | PathDataKind.VectorPath;
        }
    }

    public override void Apply(Path path, PathDataKind source)
    {
        Vector3[] points = path.points;
        if (points == null || points.Length == 0)
            return;
        if (points.Length == 1 && !AppendEndPoints)
        {
            points = new[] { points[0], points[0] };
            path.points = points;
        }
        PathNode[] nodes = path.nodes;
        Vector3 start = EndPoint(StartMode, nodes[0], nodes.Length > 1 ? nodes[1] : nodes[0], path.requestedStart);
        Vector3 end = EndPoint(EndMode, nodes[nodes.Length - 1],
                               nodes.Length > 1 ? nodes[nodes.Length - 2] : nodes[nodes.Length - 1], path.requestedEnd);
        if (AppendEndPoints)
        {
            bool addStart = StartMode != EndPointMode.NodePosition;
            bool addEnd = EndMode != EndPointMode.NodePosition;
            Vector3[] grown = new Vector3[points.Length + (addStart ? 1 : 0) + (addEnd ? 1 : 0)];
            System.Array.Copy(points, 0, grown, addStart ? 1 : 0, points.Length);
            if (addStart)
                grown[0] = start;
            if (addEnd)
                grown[grown.Length - 1] = end;
            path.points = grown;
            return;
        }
        points[0] = start;
        points[points.Length - 1] = end;
    }

    // How far below its end node a requested point may lie and still be walked to as it is: the
    // ground between two nodes of a slope lies that much lower at most.
    public const float BelowGroundTolerance = 1.0f;

    Vector3 EndPoint(EndPointMode mode, PathNode node, PathNode neighbour, Vector3 requested)
    {
        Vector3 at = Int3.ToVector3(node.position);
        if (mode == EndPointMode.NodePosition)
            return at;
        // A point under the ground its node stands on (a body that fell through the floor, a
        // place asked for below the level) is taken at the node's height: a unit walking to it
        // would sink into the ground, out of reach of every shot.
        if (requested.y < at.y - BelowGroundTolerance)
            requested.y = at.y;
        Vector3 clamped = ClampEndPoint(at, requested, node);
        if (mode == EndPointMode.RequestedProjected)
            return PathGeometry.NearestPointOnSegment(at, Int3.ToVector3(neighbour.position), clamped);
        return clamped;
    }

    // The requested point, or where a physics or graph line from the node to it is stopped.
    public Vector3 ClampEndPoint(Vector3 from, Vector3 to, PathNode hint)
    {
        Vector3 result = to;
        RaycastHit hit;
        if (TestPhysicsLines && Physics.Linecast(from, to, out hit, CastLayers))
            result = hit.point;
        if (TestGraphLines && hint != null)
        {
            ILineTestable graph = PathGraphStore.GetGraphOfNode(hint) as ILineTestable;
            GraphHitInfo graphHit;
            if (graph != null && graph.TestLine(from, result, hint, out graphHit))
                result = graphHit.point;
        }
        return result;
    }
}
