// Keeps a move on a mesh graph's triangles: remembers the triangle its object stands on, and when
// the point a move would reach lies outside the triangles around the move, takes the nearest
// point of an outer edge of the mesh instead; then moves the object with its character
// controller.
using KorvaEngine;
using Pathfinding;

public class MeshClampMover : MonoBehaviour
{
    const float kMinTimeStep = 0.01f;

    public PathNode lastNode;
    public CharacterController controller;
    // The clamp's working storage, reused by every clamp (a clamp allocates nothing while they
    // have room): the triangles still to visit, and those already pushed (the first
    // visitedCount). Plain arrays: the collections' calls cost more than the search itself; of
    // one-field structs, as storing into an array of a class is a checked call on this runtime.
    public TriangleSlot[] openStack = new TriangleSlot[16];
    public NodeSlot[] visited = new NodeSlot[32];
    public int visitedCount;

    public struct TriangleSlot
    {
        public MeshGraphNode node;
    }

    public struct NodeSlot
    {
        public PathNode node;
    }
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
    // the nearest outer edge seen (the start, and no node, when none was seen). Edges are taken
    // in the order (2,0), (0,1), (1,2), each shared with the first linked triangle that has both
    // its corners; the geometry is worked on x and z alone, in the same steps as the engine's
    // vector operations would take them. Every clamp of a moving object runs this, so it is
    // written out on locals: the corners and each edge's neighbour are never stored in arrays
    // (a reference array store is a checked call on this runtime), and the only call per edge
    // is the one that measures it.
    public PathNode ClampAlongMesh(Vector3 start, PathNode startNode, Vector3 end, out Vector3 clamped)
    {
        clamped = end;
        int open = 0;
        visitedCount = 0;
        float best = float.PositiveInfinity;
        PathNode bestNode = null;
        float bestX = start.x, bestZ = start.z;
        float middleX = (start.x + end.x) / 2f, middleZ = (start.z + end.z) / 2f;
        float moveX = start.x - end.x, moveZ = start.z - end.z;
        float radius = (float)System.Math.Sqrt(moveX * moveX + moveZ * moveZ) / 2f;
        // A start that is no triangle is taken off the stack and passed over.
        openStack[open++].node = startNode as MeshGraphNode;
        visited[visitedCount++].node = startNode;
        ITriangleMeshGraph graph = PathGraphStore.GetGraphOfNode(startNode) as ITriangleMeshGraph;
        if (graph == null)
            return startNode;
        Int3[] verts = graph.Vertices;
        float endX = end.x, endZ = end.z;
        TriangleSlot[] stack = openStack;
        NodeSlot[] seen = visited;
        int seenCount = visitedCount;
        while (open > 0)
        {
            MeshGraphNode node = stack[--open].node;
            if (node == null)
                continue;
            int i0 = node.Vertex0, i1 = node.Vertex1, i2 = node.Vertex2;
            Int3 c0 = verts[i0], c1 = verts[i1], c2 = verts[i2];
            float x0 = Int3.ToWorld(c0.x), z0 = Int3.ToWorld(c0.z);
            float x1 = Int3.ToWorld(c1.x), z1 = Int3.ToWorld(c1.z);
            float x2 = Int3.ToWorld(c2.x), z2 = Int3.ToWorld(c2.z);
            // e right of (or on) each edge 0-1, 1-2, 2-0: inside the triangle.
            if ((x1 - x0) * (endZ - z0) - (endX - x0) * (z1 - z0) <= float.Epsilon &&
                (x2 - x1) * (endZ - z1) - (endX - x1) * (z2 - z1) <= float.Epsilon &&
                (x0 - x2) * (endZ - z2) - (endX - x2) * (z0 - z2) <= float.Epsilon)
            {
                visitedCount = seenCount;
                clamped = end;
                return node;
            }
            // Each edge's neighbour: the first linked triangle with both its corners. Once all
            // three are found no later link can change them.
            MeshGraphNode n0 = null, n1 = null, n2 = null;
            PathNode[] links = node.links;
            if (links != null)
                for (int l = 0; l < links.Length; l++)
                {
                    MeshGraphNode other = links[l] as MeshGraphNode;
                    if (other == null)
                        continue;
                    int o0 = other.Vertex0, o1 = other.Vertex1, o2 = other.Vertex2;
                    bool h0 = o0 == i0 || o1 == i0 || o2 == i0;
                    bool h1 = o0 == i1 || o1 == i1 || o2 == i1;
                    bool h2 = o0 == i2 || o1 == i2 || o2 == i2;
                    if (n0 == null && h2 && h0)
                        n0 = other;
                    if (n1 == null && h0 && h1)
                        n1 = other;
                    if (n2 == null && h1 && h2)
                        n2 = other;
                    if (n0 != null && n1 != null && n2 != null)
                        break;
                }
            for (int edge = 0; edge < 3; edge++)
            {
                float ax, az, bx, bz;
                MeshGraphNode neighbour;
                if (edge == 0)
                {
                    ax = x2;
                    az = z2;
                    bx = x0;
                    bz = z0;
                    neighbour = n0;
                }
                else if (edge == 1)
                {
                    ax = x0;
                    az = z0;
                    bx = x1;
                    bz = z1;
                    neighbour = n1;
                }
                else
                {
                    ax = x1;
                    az = z1;
                    bx = x2;
                    bz = z2;
                    neighbour = n2;
                }
                if (neighbour == null)
                {
                    float qx, qz;
                    float d = EdgeDistance(ax, az, bx, bz, endX, endZ, best, out qx, out qz);
                    if (d < best)
                    {
                        best = d;
                        bestX = qx;
                        bestZ = qz;
                        bestNode = node;
                    }
                    continue;
                }
                bool known = false;
                for (int s = 0; s < seenCount; s++)
                    if (ReferenceEquals(seen[s].node, neighbour))
                    {
                        known = true;
                        break;
                    }
                if (known)
                    continue;
                if (seenCount == seen.Length)
                {
                    System.Array.Resize(ref visited, seenCount * 2);
                    seen = visited;
                }
                seen[seenCount++].node = neighbour;
                if (EdgeWithin(ax, az, bx, bz, middleX, middleZ, radius))
                {
                    if (open == stack.Length)
                    {
                        System.Array.Resize(ref openStack, open * 2);
                        stack = openStack;
                    }
                    stack[open++].node = neighbour;
                }
            }
        }
        visitedCount = seenCount;
        // The nearest point keeps the end's height, as the segment search puts it there.
        clamped = bestNode != null ? new Vector3(bestX, end.y, bestZ) : start;
        return bestNode;
    }

    // The squared distance from p to the nearest point q of the segment a to b: p's projection on
    // the segment's direction, clamped to its length (a itself for a segment shorter than the
    // engine's normalising limit), q rounded to floats as the engine's vector operations round it.
    static double EdgeSquare(float ax, float az, float bx, float bz, float px, float pz, out float qx, out float qz)
    {
        float dx = bx - ax, dz = bz - az;
        float length = (float)System.Math.Sqrt(dx * dx + dz * dz);
        float nx = 0f, nz = 0f;
        if (length > 9.99999975e-06f)
        {
            nx = dx / length;
            nz = dz / length;
        }
        // Clamp(t, 0, length), the maximum tested first.
        float t = (float)((px - ax) * nx + (pz - az) * nz);
        if (t > length)
            t = length;
        else if (t < 0f)
            t = 0f;
        float x = (float)(ax + t * nx), z = (float)(az + t * nz);
        qx = x;
        qz = z;
        float ex = (float)(x - px), ez = (float)(z - pz);
        return ex * ex + ez * ez;
    }

    // The distance from p to the segment a to b and the nearest point q. A distance certainly
    // above the given one is not rounded out but answered as infinity (neither is then below
    // it), see EdgeWithin.
    static float EdgeDistance(float ax, float az, float bx, float bz, float px, float pz, float above, out float qx,
                              out float qz)
    {
        double square = EdgeSquare(ax, az, bx, bz, px, pz, out qx, out qz);
        if (above >= kLeastNormal && square >= (double)above * above * kFarther)
            return float.PositiveInfinity;
        return (float)System.Math.Sqrt(square);
    }

    // A squared distance this far over a bound's square keeps its square root, rounded to double
    // and then to float, above the bound: the root is then more than two float steps over it.
    // At or under the square the rounded root is at most the bound (both roundings are monotone
    // and the bound is a float). Only between the two is the root taken.
    // The float steps below the least normal float are wider than that, so there it is not used.
    const double kFarther = 1.0 + 1.0 / (1 << 20);
    const float kLeastNormal = 1.17549435e-38f;

    // Whether the segment a to b comes within the given distance of p, as EdgeDistance's rounded
    // distance <= within tells.
    static bool EdgeWithin(float ax, float az, float bx, float bz, float px, float pz, float within)
    {
        float qx, qz;
        double square = EdgeSquare(ax, az, bx, bz, px, pz, out qx, out qz);
        double bound = (double)within * within;
        if (square <= bound)
            return true;
        if (within >= kLeastNormal && square >= bound * kFarther)
            return false;
        return (float)System.Math.Sqrt(square) <= within;
    }
}
