// A node of a triangle graph: one triangle, its three corners as indices into the graph's
// integer vertex array, ordered clockwise in the ground plane.
using System;
using KorvaEngine;
using Pathfinding;

public class MeshGraphNode : PathNode
{
    public int Vertex0;
    public int Vertex1;
    public int Vertex2;

    public override void ClearFields()
    {
        base.ClearFields();
        Vertex0 = 0;
        Vertex1 = 0;
        Vertex2 = 0;
    }

    // Corner i (0, 1 or 2) as an index into the graph's vertex array.
    public int GetVertexIndex(int i)
    {
        switch (i)
        {
        case 0:
            return Vertex0;
        case 1:
            return Vertex1;
        case 2:
            return Vertex2;
        }
        throw new ArgumentException(GameLiterals.MeshCornerOutOfRange);
    }

    public int GetVertexArrayIndex(int i)
    {
        return GetVertexIndex(i);
    }

    public static int GetCorner(MeshGraphNode node, int i)
    {
        return node.GetVertexIndex(i);
    }

    // The triangle's point nearest to p, in 3D and world units.
    public Vector3 ClosestPointOnTriangle(Int3[] vertices, Vector3 p)
    {
        // Int3.ToVector3 of each corner, on the fields.
        Int3 c0 = vertices[Vertex0], c1 = vertices[Vertex1], c2 = vertices[Vertex2];
        Vector3 a, b, c;
        a.x = Int3.ToWorld(c0.x);
        a.y = Int3.ToWorld(c0.y);
        a.z = Int3.ToWorld(c0.z);
        b.x = Int3.ToWorld(c1.x);
        b.y = Int3.ToWorld(c1.y);
        b.z = Int3.ToWorld(c1.z);
        c.x = Int3.ToWorld(c2.x);
        c.y = Int3.ToWorld(c2.y);
        c.z = Int3.ToWorld(c2.z);
        return PathPolygon.NearestPointOnTriangle(a, b, c, p);
    }
}

// A graph of triangle nodes: its integer vertices and the box tree over its nodes, through which
// the triangle family's shared operations reach it.
public interface ITriangleMeshGraph
{
    Int3[] Vertices { get; set; }
    NodeBoxTree BoxTree { get; set; }
}
