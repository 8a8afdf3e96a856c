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
        return PathPolygon.NearestPointOnTriangle(Int3.ToVector3(vertices[Vertex0]), Int3.ToVector3(vertices[Vertex1]),
                                                  Int3.ToVector3(vertices[Vertex2]), p);
    }
}

// A graph of triangle nodes: its integer vertices and the box tree over its nodes, through which
// the triangle family's shared operations reach it.
public interface ITriangleMeshGraph
{
    Int3[] Vertices { get; set; }
    NodeBoxTree BoxTree { get; set; }
}
