// What the triangle graph tests share: meshes made through the engine's Mesh API, graphs built
// from them, their nodes by the triangle that holds a point, and the Python oracle.
using System;
using System.Globalization;
using System.IO;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace TriangleGraphTests
{
    public static class TriangleScene
    {
        public static Vector3 V(float x, float z) { return new Vector3(x, 0f, z); }

        public static string F(float v) { return v.ToString("R", CultureInfo.InvariantCulture); }

        public static Mesh MakeMesh(Vector3[] vertices, int[] triangles)
        {
            Mesh mesh = new Mesh();
            mesh.vertices = vertices;
            mesh.triangles = triangles;
            return mesh;
        }

        public static MeshGraphType Build(Vector3[] vertices, int[] triangles)
        {
            MeshGraphType graph = new MeshGraphType();
            graph.SourceMesh = MakeMesh(vertices, triangles);
            graph.ScanGraph();
            return graph;
        }

        // Two unit quads side by side along x, each cut along its diagonal from (x, 0) to (x+1, 1):
        // nodes 0 and 1 in the first quad (above and below the diagonal), 2 and 3 in the second.
        public static MeshGraphType Strip()
        {
            Vector3[] v = { V(0, 0), V(0, 1), V(1, 1), V(1, 0), V(2, 1), V(2, 0) };
            int[] t = { 0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5 };
            return Build(v, t);
        }

        public static MeshGraphNode Node(MeshGraphType graph, int i) { return (MeshGraphNode)graph.nodeArray[i]; }

        // The node whose triangle strictly holds p.
        public static MeshGraphNode NodeAt(MeshGraphType graph, Vector3 p)
        {
            foreach (PathNode n in graph.nodeArray)
                if (graph.ContainsPoint((MeshGraphNode)n, p))
                    return (MeshGraphNode)n;
            return null;
        }

        public static Vector3 Corner(MeshGraphType graph, MeshGraphNode node, int i)
        {
            return Int3.ToVector3(graph.vertices[node.GetVertexIndex(i)]);
        }

        public static string[] Oracle(string mode, string data)
        {
            string script = Environment.GetEnvironmentVariable("KORVA_TRIANGLE_ORACLE");
            Assert.IsNotNull(script, "KORVA_TRIANGLE_ORACLE names triangle_oracle.py");
            return PythonOracle.Run(File.ReadAllText(script), mode + "\n" + data);
        }
    }
}
