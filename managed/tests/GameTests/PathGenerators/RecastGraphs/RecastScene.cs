// Scenes of box-shaped mesh filters for the recast graph, the graph set up over them, and the
// oracle's verdict on the scanned triangles.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace RecastGraphTests
{
    public sealed class RecastScene : IDisposable
    {
        const float kRadians = (float)(Math.PI / 180);
        public readonly List<GameObject> objects = new List<GameObject>();

        // A box from min to max made of the engine's cube.
        public GameObject Box(Vector3 min, Vector3 max)
        {
            GameObject cube = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            cube.transform.position = (min + max) * 0.5f;
            cube.transform.localScale = max - min;
            objects.Add(cube);
            return cube;
        }

        // A slab whose top rises along x by the given degrees, from (x0, z0) to (x1, z1) at height y.
        public GameObject Ramp(float x0, float z0, float x1, float z1, float y, float degrees)
        {
            float length = (x1 - x0) / Mathf.Cos(degrees * kRadians);
            GameObject cube = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            cube.transform.localScale = new Vector3(length, 0.2f, z1 - z0);
            cube.transform.rotation = Quaternion.Euler(0f, 0f, degrees);
            float rise = Mathf.Tan(degrees * kRadians) * (x1 - x0);
            cube.transform.position = new Vector3((x0 + x1) * 0.5f, y + rise * 0.5f - 0.1f, (z0 + z1) * 0.5f);
            objects.Add(cube);
            return cube;
        }

        public static RecastGraph Graph(Vector3 centre, Vector3 size)
        {
            RecastGraph graph = new RecastGraph();
            graph.scanDisabled = false;
            graph.includeTerrain = false;
            graph.boxCentre = centre;
            graph.boxSize = size;
            return graph;
        }

        public void Dispose()
        {
            foreach (GameObject o in objects)
                KorvaEngine.Object.DestroyImmediate(o);
        }

        // The scene's triangles in world units as the graph collects them, through Debian's
        // Recast with the graph's settings (its grid moved half a cell, so that both grids share
        // cell boundaries): Recast's triangles as oracle lines.
        public static string RecastReference(RecastGraph graph)
        {
            MeshFilter[] filters;
            RecastGraph.ExtraMesh[] extras;
            Assert.IsTrue(graph.CollectSourceMeshes(out filters, out extras));
            Bounds box = new Bounds(graph.boxCentre, graph.boxSize);
            VoxelGenerator generator = new VoxelGenerator(graph.cellHeight, graph.cellSize, graph.stepHeight,
                                                          graph.agentHeight, graph.maxSlope);
            Vector3[] vertices;
            int[] triangles;
            generator.CollectMeshes(filters, extras, box, out vertices, out triangles);
            float[] soup = new float[3 * vertices.Length];
            for (int i = 0; i < vertices.Length; i++)
            {
                soup[3 * i] = vertices[i].x;
                soup[3 * i + 1] = vertices[i].y;
                soup[3 * i + 2] = vertices[i].z;
            }
            // Cells of 0.5 by 0.4, head room 4 cells, climb 1, erosion 1 cell, the slope limit in
            // world terms (30 degrees in voxel space), contour error 2 cells, wall edges of 40.
            Assert.AreEqual(0.5f, graph.cellSize);
            Assert.AreEqual(0.4f, graph.cellHeight);
            float cs = graph.cellSize;
            Vector3 min = box.min;
            float[] settings = { min.x - cs / 2,
                                 min.y,
                                 min.z - cs / 2,
                                 cs,
                                 graph.cellHeight,
                                 Mathf.RoundToInt(box.size.x / cs),
                                 Mathf.RoundToInt(box.size.z / cs),
                                 24.8f,
                                 4f,
                                 1f,
                                 1f,
                                 graph.contourTolerance,
                                 graph.maxEdgeLength / cs };
            float[] mesh = EngineHost.RecastNavMesh(soup, triangles, settings);
            CultureInfo c = CultureInfo.InvariantCulture;
            StringBuilder lines = new StringBuilder();
            for (int t = 0; t + 5 < mesh.Length; t += 6)
            {
                lines.Append('Q');
                for (int k = 0; k < 6; k++)
                    lines.Append(' ').Append(mesh[t + k].ToString(c));
                lines.Append('\n');
            }
            return lines.ToString();
        }

        // Node links are symmetric and every node walkable; the oracle's line on the triangles.
        public static string[] Verdict(RecastGraph graph, string expectation)
        {
            PathNode[] nodes = graph.nodeArray;
            StringBuilder input = new StringBuilder(expectation);
            input.Append("N ").Append(nodes.Length).Append('\n');
            Dictionary<PathNode, int> index = new Dictionary<PathNode, int>();
            for (int i = 0; i < nodes.Length; i++)
                index[nodes[i]] = i;
            CultureInfo c = CultureInfo.InvariantCulture;
            for (int i = 0; i < nodes.Length; i++)
            {
                MeshGraphNode node = (MeshGraphNode)nodes[i];
                Assert.IsTrue(node.walkable, "node " + i);
                Vector3 a = Int3.ToVector3(graph.vertices[node.Vertex0]),
                        b = Int3.ToVector3(graph.vertices[node.Vertex1]),
                        d = Int3.ToVector3(graph.vertices[node.Vertex2]);
                input.Append("T ").Append(a.x.ToString(c)).Append(' ').Append(a.z.ToString(c)).Append(' ')
                     .Append(b.x.ToString(c)).Append(' ').Append(b.z.ToString(c)).Append(' ')
                     .Append(d.x.ToString(c)).Append(' ').Append(d.z.ToString(c)).Append('\n');
                if (node.links == null)
                    continue;
                foreach (PathNode other in node.links)
                {
                    Assert.IsTrue(Array.IndexOf(other.links, node) >= 0, "link " + i + " is one-way");
                    input.Append("L ").Append(i).Append(' ').Append(index[other]).Append('\n');
                }
            }
            string script = Environment.GetEnvironmentVariable("KORVA_RECAST_ORACLE");
            return PythonOracle.Run(File.ReadAllText(script), input.ToString())[0].Split(' ');
        }

        public static double Number(string[] verdict, int i)
        {
            return double.Parse(verdict[i], CultureInfo.InvariantCulture);
        }
    }
}
