// Keeps a move on a mesh graph's triangles: remembers the triangle its object stands on, and when
// the point a move would reach lies outside the triangles around the move, takes the nearest
// point of an outer edge of the mesh instead; then moves the object with its character
// controller.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

public class MeshClampMover : MonoBehaviour
{
    const float kMinTimeStep = 0.01f;

    public PathNode lastNode;
    public CharacterController controller;
    public Stack<PathNode> openStack = new Stack<PathNode>(16);
    public List<PathNode> visited = new List<PathNode>(32);
    public float timeStep;
    public Vector3 lastPosition;

    void Start()
    {
        PathFinder.PathFinderWaking += OnPathFinderAwake;
    }

    void OnDestroy()
    {
        PathFinder.PathFinderWaking -= OnPathFinderAwake;
    }

    public void OnPathFinderAwake()
    {
        PathFinder.ScanCompleted += OnGraphsRescanned;
    }

    public void OnGraphsRescanned(PathFinder finder)
    {
        lastNode = null;
        Debug.LogWarning(GameLiterals.ClampRescanned);
    }

    public void ForgetNode()
    {
        lastNode = null;
    }

    // Moves with the clamped velocity and returns it; without a controller nothing moves.
    public Vector3 Move(Vector3 position, Vector3 velocity)
    {
        if (timeStep < kMinTimeStep)
            timeStep = kMinTimeStep;
        if (controller == null)
            controller = GetComponent<CharacterController>();
        if (controller == null)
        {
            Debug.LogError(GameLiterals.ClampWithoutController);
            return velocity;
        }
        Vector3 clamped = ClampPosition(position + velocity * timeStep);
        Vector3 result = (clamped - position) * (1f / timeStep);
        controller.SimpleMove(result);
        return result;
    }

    public Vector3 ClampVelocity(Vector3 position, Vector3 velocity)
    {
        if (timeStep < kMinTimeStep)
            timeStep = kMinTimeStep;
        Vector3 clamped = ClampPosition(position + velocity * timeStep);
        return (clamped - position) * (1f / timeStep);
    }

    // Without a node to start from (no path finder or no graph near) the target stays as it is.
    public Vector3 ClampPosition(Vector3 target)
    {
        if (lastNode == null)
        {
            PathFinder finder = PathFinder.current;
            lastNode = finder != null ? finder.FindNearestNode(transform.position, null, null).node : null;
            lastPosition = transform.position;
            if (lastNode == null)
                return target;
        }
        Vector3 clamped;
        lastNode = ClampAlongMesh(lastPosition, lastNode, target, out clamped);
        lastPosition = clamped;
        return clamped;
    }

    // Visits the triangles whose shared edges come within the circle that has the move as its
    // diameter: the end stays when one of them holds it, else it goes to the nearest point of
    // the nearest outer edge seen (the start, and no node, when none was seen).
    public PathNode ClampAlongMesh(Vector3 start, PathNode startNode, Vector3 end, out Vector3 clamped)
    {
        clamped = end;
        openStack.Clear();
        visited.Clear();
        float best = float.PositiveInfinity;
        PathNode bestNode = null;
        Vector3 bestPoint = start;
        Vector3 middle = (start + end) / 2f;
        float radius = PathGeometry.DistanceXZ(start, end) / 2f;
        openStack.Push(startNode);
        visited.Add(startNode);
        ITriangleMeshGraph graph = PathGraphStore.GetGraphOfNode(startNode) as ITriangleMeshGraph;
        if (graph == null)
            return startNode;
        while (openStack.Count > 0)
        {
            MeshGraphNode node = openStack.Pop() as MeshGraphNode;
            if (node == null)
                continue;
            Int3[] verts = graph.Vertices;
            if (MeshGraphType.ContainsPoint(node, end, verts))
            {
                clamped = end;
                return node;
            }
            for (int edge = 0; edge < 3; edge++)
            {
                int a = node.GetVertexIndex((edge + 2) % 3), b = node.GetVertexIndex(edge);
                MeshGraphNode neighbour = null;
                PathNode[] links = node.links;
                if (links != null)
                    for (int l = 0; l < links.Length; l++)
                    {
                        MeshGraphNode other = links[l] as MeshGraphNode;
                        if (other != null && HasCorner(other, a) && HasCorner(other, b))
                        {
                            neighbour = other;
                            break;
                        }
                    }
                Vector3 va = Int3.ToVector3(verts[a]), vb = Int3.ToVector3(verts[b]);
                if (neighbour == null)
                {
                    Vector3 q = PathGeometry.NearestPointOnSegmentXZ(va, vb, end);
                    float d = PathGeometry.DistanceXZ(q, end);
                    if (d < best)
                    {
                        best = d;
                        bestPoint = q;
                        bestNode = node;
                    }
                }
                else if (!visited.Contains(neighbour))
                {
                    visited.Add(neighbour);
                    Vector3 q = PathGeometry.NearestPointOnSegmentXZ(va, vb, middle);
                    if (PathGeometry.DistanceXZ(q, middle) <= radius)
                        openStack.Push(neighbour);
                }
            }
        }
        clamped = bestPoint;
        return bestNode;
    }

    static bool HasCorner(MeshGraphNode node, int vertex)
    {
        return node.Vertex0 == vertex || node.Vertex1 == vertex || node.Vertex2 == vertex;
    }
}
