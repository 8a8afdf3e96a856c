// The corridor of a path over triangles: for each step from one triangle to the next the two
// ends of the shared edge, sorted into a left and a right list so that consecutive portals keep
// the side of the corner they share. The funnel modifier pulls a path tight through it.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

public partial class MeshGraphType : ICorridorGraph
{
    public void BuildCorridor(PathNode[] path, int start, int end, List<Vector3> left, List<Vector3> right)
    {
        BuildCorridor(this, path, start, end, left, right);
    }

    // Portals are only ever whole corridors on this graph.
    public void AddCorridorPortal(PathNode from, PathNode to, List<Vector3> left, List<Vector3> right)
    {
    }

    // Appends the portals between path[start] ... path[end] in world units. No orientation test
    // is made: the first portal's sides follow the first triangle's corner order. Two nodes
    // without a shared edge put both node positions on both sides; so does a node of another
    // graph type, where a path goes on into another graph.
    public static void BuildCorridor(ITriangleMeshGraph graph, PathNode[] path, int start, int end, List<Vector3> left,
                                     List<Vector3> right)
    {
        if (graph == null)
        {
            Debug.LogError(GameLiterals.CorridorWithoutGraph);
            return;
        }
        Int3[] verts = graph.Vertices;
        int lastLeft = -1, lastRight = -1;
        for (int i = start; i < end; i++)
        {
            MeshGraphNode a = path[i] as MeshGraphNode;
            MeshGraphNode b = path[i + 1] as MeshGraphNode;
            int first = -1, second = -1;
            if (a != null && b != null)
            {
                // The corners read once each: a's corners in order, each against b's in order,
                // the first match kept and the second ending the search of that corner.
                int b0 = b.Vertex0, b1 = b.Vertex1, b2 = b.Vertex2;
                bool found = false;
                for (int x = 0; x < 3; x++)
                {
                    int va = x == 0 ? a.Vertex0 : x == 1 ? a.Vertex1 : a.Vertex2;
                    int matches = (va == b0 ? 1 : 0) + (va == b1 ? 1 : 0) + (va == b2 ? 1 : 0);
                    if (matches == 0)
                        continue;
                    if (found)
                    {
                        second = va;
                        continue;
                    }
                    found = true;
                    first = va;
                    if (matches > 1)
                        second = va;
                }
            }
            if (first == -1 || second == -1)
            {
                Vector3 pa = Int3.ToVector3(path[i].position), pb = Int3.ToVector3(path[i + 1].position);
                left.Add(pa);
                right.Add(pa);
                left.Add(pb);
                right.Add(pb);
                lastLeft = first;
                lastRight = second;
            }
            else if (first == lastLeft)
            {
                AddPortal(verts, first, second, left, right, out lastLeft, out lastRight);
            }
            else if (first == lastRight || second == lastLeft)
            {
                AddPortal(verts, second, first, left, right, out lastLeft, out lastRight);
            }
            else
            {
                AddPortal(verts, first, second, left, right, out lastLeft, out lastRight);
            }
        }
    }

    static void AddPortal(Int3[] verts, int leftVertex, int rightVertex, List<Vector3> left, List<Vector3> right,
                          out int lastLeft, out int lastRight)
    {
        // The conversion written out: the runtime calls rather than inlines it here.
        Int3 l = verts[leftVertex], r = verts[rightVertex];
        Vector3 p;
        p.x = Int3.ToWorld(l.x);
        p.y = Int3.ToWorld(l.y);
        p.z = Int3.ToWorld(l.z);
        left.Add(p);
        p.x = Int3.ToWorld(r.x);
        p.y = Int3.ToWorld(r.y);
        p.z = Int3.ToWorld(r.z);
        right.Add(p);
        lastLeft = leftVertex;
        lastRight = rightVertex;
    }
}
