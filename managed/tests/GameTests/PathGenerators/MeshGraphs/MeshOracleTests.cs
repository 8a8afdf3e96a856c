// The mesh graph against independent answers in /usr/bin/python3 (mesh_oracle.py): the links of
// a 5,000-triangle floor plan with holes against an edge hash over the same arrays, the
// exhaustive nearest-node pass and the closest points against numpy, and both point-in-triangle
// tests against shapely's contains and covers on edges, corners and inside.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace MeshGraphTests
{
    [TestFixture]
    public class MeshOracleTests
    {
        static string[] Oracle(string mode, string data)
        {
            string script = Environment.GetEnvironmentVariable("KORVA_MESH_ORACLE");
            Assert.IsNotNull(script, "KORVA_MESH_ORACLE names mesh_oracle.py");
            return PythonOracle.Run(File.ReadAllText(script), mode + "\n" + data);
        }

        static string F(float v) { return v.ToString("R", CultureInfo.InvariantCulture); }

        static float Height(int x, int z) { return ((x * 7 + z * 13) % 5) * 0.25f; }

        // 51 x 51 unit quads less 101 holes, each quad with corners of its own (merged by the
        // build) and a seeded diagonal: 5,000 triangles on a gently uneven floor.
        static void FloorPlan(out Vector3[] vertices, out int[] triangles)
        {
            const int side = 51;
            System.Random random = new System.Random(5000);
            HashSet<int> holes = new HashSet<int>();
            while (holes.Count < 101)
                holes.Add(random.Next(side * side));
            List<Vector3> v = new List<Vector3>();
            List<int> t = new List<int>();
            for (int z = 0; z < side; z++)
                for (int x = 0; x < side; x++)
                {
                    bool flip = random.Next(2) == 0;
                    if (holes.Contains(z * side + x))
                        continue;
                    int at = v.Count;
                    v.Add(new Vector3(x, Height(x, z), z));
                    v.Add(new Vector3(x, Height(x, z + 1), z + 1));
                    v.Add(new Vector3(x + 1, Height(x + 1, z + 1), z + 1));
                    v.Add(new Vector3(x + 1, Height(x + 1, z), z));
                    if (flip)
                        t.AddRange(new[] { at, at + 1, at + 3, at + 1, at + 2, at + 3 });
                    else
                        t.AddRange(new[] { at, at + 1, at + 2, at, at + 2, at + 3 });
                }
            vertices = v.ToArray();
            triangles = t.ToArray();
        }

        static MeshGraphType Build(Vector3[] vertices, int[] triangles)
        {
            Mesh mesh = new Mesh();
            mesh.vertices = vertices;
            mesh.triangles = triangles;
            MeshGraphType graph = new MeshGraphType();
            graph.SourceMesh = mesh;
            graph.ScanGraph();
            return graph;
        }

        [Test]
        public void TheLinksOfAFiveThousandTriangleFloorPlanAreThoseOfAnEdgeHash()
        {
            Vector3[] vertices;
            int[] triangles;
            FloorPlan(out vertices, out triangles);
            Assert.AreEqual(15000, triangles.Length);
            MeshGraphType graph = Build(vertices, (int[])triangles.Clone());
            StringBuilder input = new StringBuilder();
            input.Append(vertices.Length).Append(' ').Append(triangles.Length / 3).Append('\n');
            foreach (Vector3 p in vertices)
                input.Append(F(p.x)).Append(' ').Append(F(p.y)).Append(' ').Append(F(p.z)).Append('\n');
            for (int i = 0; i < triangles.Length; i += 3)
                input.Append(triangles[i])
                    .Append(' ')
                    .Append(triangles[i + 1])
                    .Append(' ')
                    .Append(triangles[i + 2])
                    .Append('\n');
            string[] expected = Oracle("links", input.ToString());
            Assert.AreEqual(5000, expected.Length);
            PathNode[] nodes = graph.nodeArray;
            int links = 0;
            for (int i = 0; i < nodes.Length; i++)
            {
                StringBuilder ours = new StringBuilder();
                for (int k = 0; k < nodes[i].links.Length; k++)
                {
                    if (k > 0)
                        ours.Append(' ');
                    ours.Append(Array.IndexOf(nodes, nodes[i].links[k])).Append(':').Append(nodes[i].linkCosts[k]);
                }
                links += nodes[i].links.Length;
                Assert.AreEqual(expected[i], ours.Length == 0 ? "-" : ours.ToString(), "triangle " + i);
            }
            Assert.Greater(links, 12000);
            Assert.Less(graph.vertices.Length, vertices.Length / 3, "the quads' corners are merged");
        }

        [Test]
        public void TheExhaustivePassAndTheClosestPointsAgreeWithNumpy()
        {
            Vector3[] vertices;
            int[] triangles;
            FloorPlan(out vertices, out triangles);
            // A part of the plan keeps the brute-force oracle quick.
            int[] part = new int[1200 * 3];
            Array.Copy(triangles, part, part.Length);
            MeshGraphType graph = Build(vertices, part);
            PathNode[] nodes = graph.nodeArray;
            System.Random random = new System.Random(1000);
            List<Vector3> points = new List<Vector3>();
            for (int q = 0; q < 1000; q++)
            {
                MeshGraphNode node = (MeshGraphNode)nodes[random.Next(nodes.Length)];
                Vector3 a = Int3.ToVector3(graph.vertices[node.Vertex0]),
                        b = Int3.ToVector3(graph.vertices[node.Vertex1]),
                        c = Int3.ToVector3(graph.vertices[node.Vertex2]);
                float u = (float)random.NextDouble(), w = (float)random.NextDouble();
                if (u + w > 1f)
                {
                    u = 1f - u;
                    w = 1f - w;
                }
                Vector3 on = a + (b - a) * u + (c - a) * w;
                float spread = q < 400 ? 0f : q < 800 ? 1f : 30f;
                points.Add(on + new Vector3((float)(random.NextDouble() * 2 - 1) * spread,
                                            (float)random.NextDouble() * 2f - 0.5f,
                                            (float)(random.NextDouble() * 2 - 1) * spread));
            }
            StringBuilder input = new StringBuilder();
            input.Append(graph.vertices.Length)
                .Append(' ')
                .Append(nodes.Length)
                .Append(' ')
                .Append(points.Count)
                .Append('\n');
            foreach (Int3 v in graph.vertices)
                input.Append(v.x).Append(' ').Append(v.y).Append(' ').Append(v.z).Append('\n');
            foreach (PathNode n in nodes)
            {
                MeshGraphNode node = (MeshGraphNode)n;
                input.Append(node.Vertex0)
                    .Append(' ')
                    .Append(node.Vertex1)
                    .Append(' ')
                    .Append(node.Vertex2)
                    .Append('\n');
            }
            foreach (PathNode n in nodes)
                input.Append(n.position.x)
                    .Append(' ')
                    .Append(n.position.y)
                    .Append(' ')
                    .Append(n.position.z)
                    .Append('\n');
            foreach (Vector3 p in points)
            {
                Int3 ip = Int3.FromVector3(p);
                input.Append(F(p.x)).Append(' ').Append(F(p.y)).Append(' ').Append(F(p.z)).Append(' ')
                     .Append(ip.x).Append(' ').Append(ip.y).Append(' ').Append(ip.z).Append('\n');
            }
            string[] expected = Oracle("nearest", input.ToString());
            Assert.AreEqual(points.Count, expected.Length);
            int inside = 0, sameNode = 0;
            for (int q = 0; q < points.Count; q++)
            {
                string[] f = expected[q].Split(' ');
                int node = int.Parse(f[0]), kind = int.Parse(f[1]);
                NearestNodeResult r = MeshGraphType.GetNearestOnMeshForce(nodes, graph.vertices, points[q], null);
                Assert.AreEqual(kind, r.code, "point " + q);
                inside += kind == 1 ? 1 : 0;
                int ours = Array.IndexOf(nodes, r.node);
                if (ours != node)
                {
                    // Equally near by the pass's own measure.
                    Int3 p = Int3.FromVector3(points[q]);
                    Assert.AreEqual(Measure(nodes[node], p, kind), Measure(r.node, p, kind),
                                    1e-3 * Measure(r.node, p, kind) + 1e-6,
                                    "point " + q + ": node " + ours + " for " + node);
                    continue;
                }
                sameNode++;
                Vector3 want = new Vector3(float.Parse(f[3], CultureInfo.InvariantCulture),
                                           float.Parse(f[4], CultureInfo.InvariantCulture),
                                           float.Parse(f[5], CultureInfo.InvariantCulture));
                Assert.AreEqual(0f, (r.nearestPoint - want).magnitude, 1e-4f, "closest point of point " + q);
            }
            Assert.Greater(inside, 300);
            Assert.Greater(sameNode, 950);
        }

        static double Measure(PathNode node, Int3 p, int kind)
        {
            if (kind == 1)
                return Math.Abs((long)node.position.y - p.y);
            double dx = (double)node.position.x - p.x, dy = (double)node.position.y - p.y,
                   dz = (double)node.position.z - p.z;
            return dx * dx + dy * dy + dz * dz;
        }

        [Test]
        public void StrictAndInclusiveContainmentAgreeWithShapelyOnEdgesCornersAndInside()
        {
            Vector3[] vertices = { new Vector3(0, 0, 0), new Vector3(0, 0, 4), new Vector3(4, 0, 4),
                                   new Vector3(6, 0, 0), new Vector3(9, 0, 2), new Vector3(6, 0, 4),
                                   new Vector3(2, 0, 7) };
            MeshGraphType graph = Build(vertices, new[] { 0, 1, 2, 3, 4, 5, 6, 5, 1 });
            PathNode[] nodes = graph.nodeArray;
            List<Vector3> points = new List<Vector3>();
            for (float x = -0.5f; x <= 9.5f; x += 0.5f)
                for (float z = -0.5f; z <= 7.5f; z += 0.5f)
                    points.Add(new Vector3(x, 0f, z));
            StringBuilder input = new StringBuilder();
            input.Append(nodes.Length).Append(' ').Append(points.Count).Append('\n');
            foreach (PathNode n in nodes)
            {
                MeshGraphNode node = (MeshGraphNode)n;
                for (int k = 0; k < 3; k++)
                {
                    Vector3 c = Int3.ToVector3(graph.vertices[node.GetVertexIndex(k)]);
                    input.Append(F(c.x)).Append(' ').Append(F(c.z)).Append(k < 2 ? " " : "\n");
                }
            }
            foreach (Vector3 p in points)
                input.Append(F(p.x)).Append(' ').Append(F(p.z)).Append('\n');
            string[] expected = Oracle("contains", input.ToString());
            int onBorder = 0, strictlyIn = 0;
            for (int q = 0; q < points.Count; q++)
            {
                string[] perNode = expected[q].Split(' ');
                for (int i = 0; i < nodes.Length; i++)
                {
                    MeshGraphNode node = (MeshGraphNode)nodes[i];
                    bool contains = perNode[i][0] == '1', covers = perNode[i][1] == '1';
                    Assert.AreEqual(contains, graph.ContainsPoint(node, points[q]),
                                    "strict, " + points[q] + " in " + i);
                    Assert.AreEqual(covers, MeshGraphType.ContainsPoint(node, points[q], graph.vertices),
                                    "inclusive, " + points[q] + " in " + i);
                    onBorder += covers && !contains ? 1 : 0;
                    strictlyIn += contains ? 1 : 0;
                }
            }
            Assert.Greater(onBorder, 20, "points on edges and corners");
            Assert.Greater(strictlyIn, 20);
        }
    }
}
