// The navigation-mesh graph: one node per triangle of a source mesh, placed in the world by its
// own offset, rotation and uniform scale, nodes linked across shared edges at the integer distance
// of their centres. Its static operations (building nodes from vertices and triangles, the box
// tree, nearest-node and point-in-triangle queries) serve every triangle graph.
using System.Collections.Generic;
using System.Globalization;
using KorvaEngine;
using Pathfinding;

public partial class MeshGraphType : NavGraph, ITriangleMeshGraph, IRegionUpdatable
{
    public Mesh SourceMesh;
    public NodeBoxTree boxTree;
    public Int3[] vertices;
    public Vector3[] vertexPositions;
    public int[] triangles;
    public Vector3 Offset;
    public Vector3 Rotation;
    public float Scale;

    public MeshGraphType()
    {
        Scale = 1f;
    }

    public Int3[] Vertices
    {
        get { return vertices; }
        set { vertices = value; }
    }

    public NodeBoxTree BoxTree
    {
        get { return boxTree; }
        set { boxTree = value; }
    }

    public void GenerateMatrix()
    {
        placementMatrix = Matrix4x4.TRS(Offset, Quaternion.Euler(Rotation), new Vector3(Scale, Scale, Scale));
    }

    public override PathNode[] AllocateNodes(int count)
    {
        MeshGraphNode[] nodes = new MeshGraphNode[count];
        for (int i = 0; i < count; i++)
            nodes[i] = new MeshGraphNode();
        return nodes;
    }

    // Reads the source mesh from an OBJ file and scans it.
    public void ScanFromMeshSource(string source)
    {
        Mesh mesh = GraphMeshBuilder.ImportFile(source);
        if (mesh == null)
        {
            Debug.LogError(GameLiterals.MeshSourceUnreadable + source + GameLiterals.MeshFileEnd);
            return;
        }
        SourceMesh = mesh;
        ScanGraph();
    }

    // Without a source mesh nothing happens and the nodes stay as they are.
    public override void ScanGraph()
    {
        if (SourceMesh == null)
            return;
        GenerateMatrix();
        Vector3[] meshVertices = SourceMesh.vertices;
        triangles = SourceMesh.triangles;
        GenerateNodes(this, meshVertices, triangles, out vertexPositions, out vertices);
    }

    // --- Building ---

    // The XZ cross product (b - a) x (c - a) in 64 bits, so that no extent of a level overflows
    // it; negative when a, b, c turn clockwise.
    public static long Cross(Int3 a, Int3 b, Int3 c)
    {
        return ((long)b.x - a.x) * ((long)c.z - a.z) - ((long)c.x - a.x) * ((long)b.z - a.z);
    }

    public static bool IsClockwise(Int3 a, Int3 b, Int3 c)
    {
        return Cross(a, b, c) < 0;
    }

    // The builds' working arrays, kept per thread from one build to the next and grown as needed
    // (longer than a build asks for, their ends unused): at thousands of vertices each is a large
    // object, which the runtime maps afresh and zeroes for every build and unmaps after it.
    [System.ThreadStatic] static int[] s_PlacedX, s_PlacedY, s_PlacedZ, s_Head, s_Chain, s_Kept, s_MergedIndex;
    [System.ThreadStatic] static int[] s_FirstAt, s_Touching, s_Fill;
    [System.ThreadStatic] static bool[] s_Plain, s_NearDegenerate;

    // At least length elements; the contents are what the last user left.
    internal static int[] Scratch(ref int[] kept, int length)
    {
        if (kept == null || kept.Length < length)
            kept = new int[length];
        return kept;
    }

    // Doubles the gathered triangles' list and the list of their shared-corner counts beside it.
    static void DoubleBoth(ref int[] others, ref int[] runs)
    {
        System.Array.Resize(ref others, 2 * others.Length);
        System.Array.Resize(ref runs, 2 * runs.Length);
    }

    // Places the mesh vertices, merges those that land on one integer position, makes one
    // walkable node per triangle (corners clockwise) and links triangles that share an edge.
    public static void GenerateNodes(NavGraph graph, Vector3[] meshVertices, int[] tris, out Vector3[] positions,
                                     out Int3[] verts)
    {
        ITriangleMeshGraph triangleGraph = graph as ITriangleMeshGraph;
        if (triangleGraph == null)
            Debug.LogError(GameLiterals.MeshNotTriangleGraph);
        if (triangleGraph == null || meshVertices == null || meshVertices.Length == 0 || tris == null ||
            tris.Length == 0)
        {
            positions = meshVertices;
            verts = new Int3[0];
            graph.nodeArray = graph.AllocateNodes(0);
            if (triangleGraph != null)
                triangleGraph.Vertices = verts;
            return;
        }
        // Matrix4x4.MultiplyPoint and Int3.FromVector3 written out on the matrix's elements, the
        // same float operations in the same order: a build places every vertex of the mesh.
        Matrix4x4 matrix = graph.placementMatrix;
        float m00 = matrix.m00, m01 = matrix.m01, m02 = matrix.m02, m03 = matrix.m03;
        float m10 = matrix.m10, m11 = matrix.m11, m12 = matrix.m12, m13 = matrix.m13;
        float m20 = matrix.m20, m21 = matrix.m21, m22 = matrix.m22, m23 = matrix.m23;
        float m30 = matrix.m30, m31 = matrix.m31, m32 = matrix.m32, m33 = matrix.m33;
        int vertexCount = meshVertices.Length;
        int[] placedX = Scratch(ref s_PlacedX, vertexCount), placedY = Scratch(ref s_PlacedY, vertexCount),
              placedZ = Scratch(ref s_PlacedZ, vertexCount);
        for (int i = 0; i < vertexCount; i++)
        {
            Vector3 v = meshVertices[i];
            float vx = v.x, vy = v.y, vz = v.z;
            float rx = m00 * vx + m01 * vy + m02 * vz + m03;
            float ry = m10 * vx + m11 * vy + m12 * vz + m13;
            float rz = m20 * vx + m21 * vy + m22 * vz + m23;
            float w = m30 * vx + m31 * vy + m32 * vz + m33;
            w = 1f / w;
            rx *= w;
            ry *= w;
            rz *= w;
            placedX[i] = Int3.RoundHalfEven((double)rx * Int3.Precision);
            placedY[i] = Int3.RoundHalfEven((double)ry * Int3.Precision);
            placedZ[i] = Int3.RoundHalfEven((double)rz * Int3.Precision);
        }

        // Each mesh vertex's merged index is found once, so the corners are renumbered without a
        // lookup of their own; the positions met so far are kept in a chained hash on plain
        // arrays (a dictionary over the Int3 struct called its comparer through an interface
        // for every vertex), the first vertex of a position giving the merged index.
        int buckets = 1;
        while (buckets < vertexCount * 2)
            buckets <<= 1;
        int mask = buckets - 1;
        int[] head = Scratch(ref s_Head, buckets); // 1 + the first merged index of the bucket, 0 for none
        System.Array.Clear(head, 0, buckets);
        int[] chain = Scratch(ref s_Chain, vertexCount);
        int[] kept = Scratch(ref s_Kept, vertexCount);
        int[] mergedIndex = Scratch(ref s_MergedIndex, vertexCount);
        int count = 0;
        for (int k = 0; k < vertexCount; k++)
        {
            int x = placedX[k], y = placedY[k], z = placedZ[k];
            int bucket = unchecked(x * 73856093 ^ y * 19349663 ^ z * 83492791) & mask;
            int index = head[bucket] - 1;
            while (index >= 0)
            {
                int at = kept[index];
                if (placedX[at] == x && placedY[at] == y && placedZ[at] == z)
                    break;
                index = chain[index];
            }
            if (index >= 0)
            {
                mergedIndex[k] = index;
                continue;
            }
            kept[count] = k;
            chain[count] = head[bucket] - 1;
            head[bucket] = count + 1;
            mergedIndex[k] = count;
            count++;
        }
        for (int t = 0; t < tris.Length; t++)
            tris[t] = mergedIndex[tris[t]];
        verts = new Int3[count];
        positions = new Vector3[count];
        for (int m = 0; m < count; m++)
        {
            int at = kept[m];
            Int3 p;
            p.x = placedX[at];
            p.y = placedY[at];
            p.z = placedZ[at];
            verts[m] = p;
            Vector3 world;
            world.x = Int3.ToWorld(p.x);
            world.y = Int3.ToWorld(p.y);
            world.z = Int3.ToWorld(p.z);
            positions[m] = world;
        }
        triangleGraph.Vertices = verts;

        int nodeCount = tris.Length / 3;
        PathNode[] nodes = TakeBackNodes(graph, nodeCount) ?? graph.AllocateNodes(nodeCount);
        graph.nodeArray = nodes;
        for (int n = 0; n < nodeCount; n++)
        {
            MeshGraphNode node = (MeshGraphNode)nodes[n];
            node.flags |= PathNode.WalkableFlag;
            int t0 = tris[3 * n], t1 = tris[3 * n + 1], t2 = tris[3 * n + 2];
            Int3 a = verts[t0], b = verts[t1], c = verts[t2];
            // Centre(a, b, c) written out: Mathf.RoundToInt of the float is the even-rounding of
            // it as a double.
            Int3 centre;
            centre.x = Int3.RoundHalfEven((double)(float)(((long)a.x + b.x + c.x) / 3.0));
            centre.y = Int3.RoundHalfEven((double)(float)(((long)a.y + b.y + c.y) / 3.0));
            centre.z = Int3.RoundHalfEven((double)(float)(((long)a.z + b.z + c.z) / 3.0));
            node.position = centre;
            long cross = ((long)b.x - a.x) * ((long)c.z - a.z) - ((long)c.x - a.x) * ((long)b.z - a.z);
            node.Vertex1 = t1;
            // Clockwise unless the cross product is negative: the first and last corner swap.
            if (cross < 0)
            {
                node.Vertex0 = t0;
                node.Vertex2 = t2;
            }
            else
            {
                node.Vertex0 = t2;
                node.Vertex2 = t0;
            }
            if (cross == 0)
                DrawTriangle(verts, node.Vertex0, node.Vertex1, node.Vertex1, node.Vertex2, node.Vertex2, node.Vertex0);
        }

        int duplicates = LinkSharedEdges(nodes, tris, verts, nodeCount);
        if (duplicates > 0)
            Debug.LogError(GameLiterals.MeshDuplicateTrianglesStart +
                           duplicates.ToString(CultureInfo.InvariantCulture) + GameLiterals.MeshDuplicateTrianglesEnd);
        RebuildBoxTree(graph);
    }

    // A rebuild of a plain mesh graph into as many triangles as it holds takes its nodes back,
    // each cleared to a new node's state: at thousands of triangles the build's node objects
    // were most of what it allocated, and the collector copied and marked them all again. A
    // derived graph may make other nodes, so it always allocates; so does a rebuild while a path
    // processor runs, whose search (paused between frames or on the worker thread) may still be
    // walking the old nodes. Null where they cannot be taken back.
    static PathNode[] TakeBackNodes(NavGraph graph, int count)
    {
        MeshGraphNode[] old = graph.nodeArray as MeshGraphNode[];
        if (PathFinder.processorRunning || graph.GetType() != typeof(MeshGraphType) || old == null ||
            old.GetType() != typeof(MeshGraphNode[]) || old.Length != count)
            return null;
        for (int i = 0; i < old.Length; i++)
            if (old[i] == null || old[i].GetType() != typeof(MeshGraphNode))
                return null;
        for (int i = 0; i < old.Length; i++)
        {
            // The link arrays stay for the linking to refill where a node keeps its number of
            // links; it replaces every other.
            MeshGraphNode node = old[i];
            PathNode[] links = node.links;
            int[] costs = node.linkCosts;
            node.ClearFields();
            node.links = links;
            node.linkCosts = costs;
        }
        return old;
    }

    static Int3 Centre(Int3 a, Int3 b, Int3 c)
    {
        return new Int3(Mathf.RoundToInt((float)(((long)a.x + b.x + c.x) / 3.0)),
                        Mathf.RoundToInt((float)(((long)a.y + b.y + c.y) / 3.0)),
                        Mathf.RoundToInt((float)(((long)a.z + b.z + c.z) / 3.0)));
    }

    // Three edges of a triangle, a-b, c-d and e-f, in red, as a debug aid.
    static void DrawTriangle(Int3[] verts, int a, int b, int c, int d, int e, int f)
    {
        Debug.DrawLine(Int3.ToVector3(verts[a]), Int3.ToVector3(verts[b]), Color.red);
        Debug.DrawLine(Int3.ToVector3(verts[c]), Int3.ToVector3(verts[d]), Color.red);
        Debug.DrawLine(Int3.ToVector3(verts[e]), Int3.ToVector3(verts[f]), Color.red);
    }

    // Every triangle against every other that shares a vertex with it, in triangle order (the
    // others share no index pair and so neither link nor count): two equal index pairs of the
    // nine are a shared edge and a link, more are the same triangle twice. Returns the ordered
    // pairs of duplicates.
    static int LinkSharedEdges(PathNode[] nodes, int[] tris, Int3[] verts, int nodeCount)
    {
        // The triangles at each vertex, in triangle order, as one array cut by vertex (a triangle
        // that names a vertex twice is listed there once): a list per vertex cost two objects
        // for every vertex of the mesh.
        int vertexCount = verts.Length;
        int[] firstAt = Scratch(ref s_FirstAt, vertexCount + 1);
        System.Array.Clear(firstAt, 0, vertexCount + 1);
        for (int n = 0; n < nodeCount; n++)
        {
            int t0 = tris[3 * n], t1 = tris[3 * n + 1], t2 = tris[3 * n + 2];
            firstAt[t0 + 1]++;
            if (t1 != t0)
                firstAt[t1 + 1]++;
            if (t2 != t0 && t2 != t1)
                firstAt[t2 + 1]++;
        }
        for (int v = 0; v < vertexCount; v++)
            firstAt[v + 1] += firstAt[v];
        int[] touching = Scratch(ref s_Touching, firstAt[vertexCount]);
        int[] fill = Scratch(ref s_Fill, vertexCount);
        System.Array.Copy(firstAt, fill, vertexCount);
        for (int n = 0; n < nodeCount; n++)
        {
            int t0 = tris[3 * n], t1 = tris[3 * n + 1], t2 = tris[3 * n + 2];
            touching[fill[t0]++] = n;
            if (t1 != t0)
                touching[fill[t1]++] = n;
            if (t2 != t0 && t2 != t1)
                touching[fill[t2]++] = n;
        }
        // A triangle with three different corners appears in the lists of its own corners once
        // each, so another such triangle shares exactly as many index pairs with it as the times
        // it was gathered; only triangles that name a vertex twice need the nine comparisons.
        bool[] plain = s_Plain;
        if (plain == null || plain.Length < nodeCount)
            s_Plain = plain = new bool[nodeCount];
        // A vertex is near a degenerate triangle when a triangle at it names a corner twice.
        bool[] nearDegenerate = s_NearDegenerate;
        if (nearDegenerate == null || nearDegenerate.Length < vertexCount)
            s_NearDegenerate = nearDegenerate = new bool[vertexCount];
        System.Array.Clear(nearDegenerate, 0, vertexCount);
        for (int n = 0; n < nodeCount; n++)
        {
            int t0 = tris[3 * n], t1 = tris[3 * n + 1], t2 = tris[3 * n + 2];
            bool isPlain = t0 != t1 && t0 != t2 && t1 != t2;
            plain[n] = isPlain;
            if (!isPlain)
                nearDegenerate[t0] = nearDegenerate[t1] = nearDegenerate[t2] = true;
        }
        int duplicates = 0;
        int[] others = new int[16], runs = new int[16];
        int[] linkedNodes = new int[16], costs = new int[16];
        for (int n = 0; n < nodeCount; n++)
        {
            int i = 3 * n;
            int t0 = tris[i], t1 = tris[i + 1], t2 = tris[i + 2];
            // The other triangles at the three corners in ascending order, each with the number
            // of corner lists it is in. The lists are ascending, so for three different corners
            // they are merged; a triangle that names a corner twice gathers that corner's list
            // twice (an insertion sort: there are a handful).
            int found = 0;
            if (plain[n] && !nearDegenerate[t0] && !nearDegenerate[t1] && !nearDegenerate[t2])
            {
                // Every triangle at the corners names three different ones, so the others that
                // can link or repeat this one are those at two corners or more; the others met
                // at one corner link to nothing and are not gathered. Those at the first corner
                // are told by their own corners, then those at the second and third but not the
                // first are put in their places among them.
                for (int k = firstAt[t0], last = firstAt[t0 + 1]; k < last; k++)
                {
                    int m = touching[k];
                    int j = 3 * m;
                    int u0 = tris[j], u1 = tris[j + 1], u2 = tris[j + 2];
                    int run = 1 + (u0 == t1 || u1 == t1 || u2 == t1 ? 1 : 0) +
                              (u0 == t2 || u1 == t2 || u2 == t2 ? 1 : 0);
                    if (run < 2 || m == n)
                        continue;
                    if (found == others.Length)
                        DoubleBoth(ref others, ref runs);
                    others[found] = m;
                    runs[found] = run;
                    found++;
                }
                for (int k = firstAt[t1], last = firstAt[t1 + 1]; k < last; k++)
                {
                    int m = touching[k];
                    int j = 3 * m;
                    int u0 = tris[j], u1 = tris[j + 1], u2 = tris[j + 2];
                    if (u0 == t0 || u1 == t0 || u2 == t0 || (u0 != t2 && u1 != t2 && u2 != t2))
                        continue;
                    if (found == others.Length)
                        DoubleBoth(ref others, ref runs);
                    // Inserted among the first corner's: there are a handful.
                    int at = found++;
                    for (; at > 0 && others[at - 1] > m; at--)
                    {
                        others[at] = others[at - 1];
                        runs[at] = runs[at - 1];
                    }
                    others[at] = m;
                    runs[at] = 2;
                }
            }
            else if (plain[n])
            {
                int k0 = firstAt[t0], e0 = firstAt[t0 + 1], k1 = firstAt[t1], e1 = firstAt[t1 + 1];
                int k2 = firstAt[t2], e2 = firstAt[t2 + 1];
                while (true)
                {
                    int h0 = k0 < e0 ? touching[k0] : int.MaxValue, h1 = k1 < e1 ? touching[k1] : int.MaxValue;
                    int h2 = k2 < e2 ? touching[k2] : int.MaxValue;
                    int m = h0 < h1 ? h0 : h1;
                    if (h2 < m)
                        m = h2;
                    if (m == int.MaxValue)
                        break;
                    int run = 0;
                    if (h0 == m)
                    {
                        run++;
                        k0++;
                    }
                    if (h1 == m)
                    {
                        run++;
                        k1++;
                    }
                    if (h2 == m)
                    {
                        run++;
                        k2++;
                    }
                    if (m == n)
                        continue;
                    if (found == others.Length)
                        DoubleBoth(ref others, ref runs);
                    others[found] = m;
                    runs[found] = run;
                    found++;
                }
            }
            else
            {
                int gathered = 0;
                for (int b = 0; b < 3; b++)
                {
                    int v = tris[i + b];
                    for (int k = firstAt[v], last = firstAt[v + 1]; k < last; k++)
                    {
                        int m = touching[k];
                        if (m == n)
                            continue;
                        if (gathered == others.Length)
                            DoubleBoth(ref others, ref runs);
                        int at = gathered++;
                        for (; at > 0 && others[at - 1] > m; at--)
                            others[at] = others[at - 1];
                        others[at] = m;
                    }
                }
                for (int o = 0; o < gathered;)
                {
                    int m = others[o];
                    int run = 1;
                    while (o + run < gathered && others[o + run] == m)
                        run++;
                    o += run;
                    others[found] = m;
                    runs[found] = run;
                    found++;
                }
            }
            int linked = 0;
            bool plainNode = plain[n];
            Int3 position = nodes[n].position;
            for (int o = 0; o < found; o++)
            {
                int m = others[o];
                int j = 3 * m, shared = 0;
                if (plainNode && plain[m])
                    shared = runs[o];
                else
                    for (int a = 0; a < 3; a++)
                        for (int b = 0; b < 3; b++)
                            if (tris[j + a] == tris[i + b])
                                shared++;
                if (shared > 2)
                {
                    duplicates++;
                    DrawTriangle(verts, tris[j], tris[j + 1], tris[j], tris[j + 2], tris[j + 2], tris[j + 1]);
                }
                else if (shared == 2)
                {
                    if (linked == linkedNodes.Length)
                    {
                        System.Array.Resize(ref linkedNodes, 2 * linked);
                        System.Array.Resize(ref costs, 2 * linked);
                    }
                    Int3 p = nodes[m].position;
                    // (position - other's position).Length, rounded (Mathf.RoundToInt of the float
                    // is the even-rounding of it as a double).
                    int dx = unchecked(position.x - p.x), dy = unchecked(position.y - p.y),
                        dz = unchecked(position.z - p.z);
                    linkedNodes[linked] = m;
                    costs[linked] = Int3.RoundHalfEven(
                        (double)(float)System.Math.Sqrt((double)dx * dx + (double)dy * dy + (double)dz * dz));
                    linked++;
                }
            }
            // Copied by hand: the library copy is a native call, dear for a handful of entries.
            // A node taken back for the build keeps its arrays when their length is right.
            PathNode[] nodeLinks = nodes[n].links;
            int[] nodeCosts = nodes[n].linkCosts;
            if (nodeLinks == null || nodeLinks.Length != linked || nodeLinks.GetType() != typeof(PathNode[]))
                nodeLinks = new PathNode[linked];
            if (nodeCosts == null || nodeCosts.Length != linked)
                nodeCosts = new int[linked];
            for (int k = 0; k < linked; k++)
            {
                nodeLinks[k] = nodes[linkedNodes[k]];
                nodeCosts[k] = costs[k];
            }
            nodes[n].links = nodeLinks;
            nodes[n].linkCosts = nodeCosts;
        }
        return duplicates;
    }

    // The new tree fills the entries of the graph's old one, which is left empty, unless a path
    // processor runs: its search (paused between frames or on the worker thread) may still be
    // asking the old tree for nearest nodes.
    public static void RebuildBoxTree(NavGraph graph)
    {
        ITriangleMeshGraph triangleGraph = (ITriangleMeshGraph)graph;
        NodeBoxTree old = triangleGraph.BoxTree;
        if (PathFinder.processorRunning || old == null || old.graph != triangleGraph)
            old = null;
        NodeBoxTree tree = new NodeBoxTree(triangleGraph);
        tree.Build(graph.nodeArray, old);
        triangleGraph.BoxTree = tree;
    }

    // --- Placement ---

    // Moves the vertices from the old placement to the new one (undoing the old one first, as the
    // graph base does), then the node centres and the link costs with them.
    public override void TransformNodes(Matrix4x4 oldMatrix, Matrix4x4 newMatrix)
    {
        if (vertices == null || vertices.Length == 0 || vertexPositions == null ||
            vertexPositions.Length != vertices.Length)
            return;
        Matrix4x4 inverse = oldMatrix.inverse;
        for (int j = 0; j < vertices.Length; j++)
        {
            vertexPositions[j] = newMatrix.MultiplyPoint3x4(inverse.MultiplyPoint3x4(vertexPositions[j]));
            vertices[j] = Int3.FromVector3(vertexPositions[j]);
        }
        PathNode[] nodes = nodeArray;
        if (nodes == null)
            return;
        foreach (PathNode n in nodes)
        {
            MeshGraphNode node = (MeshGraphNode)n;
            node.position = Centre(vertices[node.Vertex0], vertices[node.Vertex1], vertices[node.Vertex2]);
        }
        foreach (PathNode node in nodes)
            if (node.links != null)
                for (int j = 0; j < node.links.Length && j < node.linkCosts.Length; j++)
                    node.linkCosts[j] = Mathf.RoundToInt((node.position - node.links[j].position).Length);
    }

    public override void DrawGizmos(bool drawNodes)
    {
        if (!drawNodes)
            return;
        Matrix4x4 before = placementMatrix;
        GenerateMatrix();
        if (nodeArray == null)
            ScanGraph();
        if (nodeArray == null)
            return;
        if (before != placementMatrix)
            TransformNodes(before, placementMatrix);
        foreach (PathNode n in nodeArray)
        {
            MeshGraphNode node = (MeshGraphNode)n;
            Gizmos.color = NodeDebugColor(node);
            Vector3 centre = Int3.ToVector3(node.position);
            if (node.walkable)
            {
                if (node.parent != null)
                    Gizmos.DrawLine(centre, Int3.ToVector3(node.parent.position));
                else if (node.links != null)
                    foreach (PathNode other in node.links)
                        Gizmos.DrawLine(centre, Int3.ToVector3(other.position));
                Gizmos.color = GraphDebugColors.Applied.edgeColor;
            }
            else
            {
                Gizmos.color = Color.red;
            }
            Vector3 a = Int3.ToVector3(vertices[node.Vertex0]), b = Int3.ToVector3(vertices[node.Vertex1]),
                    c = Int3.ToVector3(vertices[node.Vertex2]);
            Gizmos.DrawLine(a, b);
            Gizmos.DrawLine(b, c);
            Gizmos.DrawLine(c, a);
        }
    }

    // --- Region updates ---

    // The nodes whose triangles meet the request's box in the ground plane take the request.
    public void ApplyRegionUpdate(GraphUpdateRequest request)
    {
        PathNode[] nodes = nodeArray;
        if (nodes == null || nodes.Length == 0)
        {
            Debug.LogError(GameLiterals.MeshGraphWithoutNodes);
            return;
        }
        Vector3 min = request.bounds.min, max = request.bounds.max;
        Rect r = Rect.FromMinMax(min.x, min.z, max.x, max.z);
        Vector3 a = new Vector3(r.xMin, 0f, r.yMin), b = new Vector3(r.xMin, 0f, r.yMax);
        Vector3 c = new Vector3(r.xMax, 0f, r.yMin), d = new Vector3(r.xMax, 0f, r.yMax);
        foreach (PathNode n in nodes)
        {
            MeshGraphNode node = (MeshGraphNode)n;
            Vector3 v0 = Int3.ToVector3(vertices[node.Vertex0]), v1 = Int3.ToVector3(vertices[node.Vertex1]),
                    v2 = Int3.ToVector3(vertices[node.Vertex2]);
            bool affected = InRect(r, v0) || InRect(r, v1) || InRect(r, v2);
            if (!affected)
            {
                if ((v0.x < r.xMin && v1.x < r.xMin && v2.x < r.xMin) ||
                    (v0.x > r.xMax && v1.x > r.xMax && v2.x > r.xMax) ||
                    (v0.z < r.yMin && v1.z < r.yMin && v2.z < r.yMin) ||
                    (v0.z > r.yMax && v1.z > r.yMax && v2.z > r.yMax))
                    continue;
                affected = EdgeMeetsRect(v0, v1, a, b, c, d) || EdgeMeetsRect(v1, v2, a, b, c, d) ||
                           EdgeMeetsRect(v2, v0, a, b, c, d) || ContainsPoint(node, a) || ContainsPoint(node, b) ||
                           ContainsPoint(node, c) || ContainsPoint(node, d);
            }
            if (affected)
                request.ApplyToNode(node);
        }
    }

    static bool InRect(Rect r, Vector3 p)
    {
        return r.Contains(new Vector2(p.x, p.z));
    }

    static bool EdgeMeetsRect(Vector3 s, Vector3 e, Vector3 a, Vector3 b, Vector3 c, Vector3 d)
    {
        return PathPolygon.SegmentsIntersectXZ(s, e, a, b) || PathPolygon.SegmentsIntersectXZ(s, e, a, c) ||
               PathPolygon.SegmentsIntersectXZ(s, e, c, d) || PathPolygon.SegmentsIntersectXZ(s, e, d, b);
    }
}
