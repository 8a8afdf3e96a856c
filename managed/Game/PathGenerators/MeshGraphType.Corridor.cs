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
            bool found = false;
            for (int x = 0; a != null && b != null && x < 3; x++)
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
        left.Add(Int3.ToVector3(verts[leftVertex]));
        right.Add(Int3.ToVector3(verts[rightVertex]));
        lastLeft = leftVertex;
        lastRight = rightVertex;
    }
}
