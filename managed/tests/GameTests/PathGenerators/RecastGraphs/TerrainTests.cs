// The recast graph over the terrain level's terrains: the active terrain follows the terrain
// objects as they come and go; the square heightmap as upward triangles every 3 samples and every
// sample; and on the long terrain, whose samples are spaced unequally along x and z, the graph's
// corners lie on the collider's surface.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace RecastGraphTests
{
    [TestFixture]
    public class TerrainTests
    {
        GameObject square, along;

        [TestFixtureSetUp]
        public void FindTerrains()
        {
            if (!EngineHost.hasBundle)
                Assert.Ignore("the terrains are the bundle's");
            square = GameObject.Find("Square Terrain");
            along = GameObject.Find("Long Terrain");
            Assert.IsNotNull(square);
            Assert.IsNotNull(along);
        }

        [TearDown]
        public void BothActive()
        {
            if (square == null)
                return;
            along.SetActiveRecursively(true);
            square.SetActiveRecursively(true);
        }

        static Terrain TerrainOf(GameObject o)
        {
            return (Terrain)o.GetComponent(typeof(Terrain));
        }

        [Test]
        public void TheActiveTerrainIsTheOneEnabledLast()
        {
            Terrain first = Terrain.GetSharedField();
            Assert.IsTrue(first == TerrainOf(square) || first == TerrainOf(along));
            square.SetActiveRecursively(false);
            Assert.AreSame(TerrainOf(along), Terrain.GetSharedField());
            square.SetActiveRecursively(true);
            Assert.AreSame(TerrainOf(square), Terrain.GetSharedField());
            Assert.AreEqual(129, Terrain.GetSharedField().GetFirstField().heightmapHeight);
            Assert.AreEqual(Vector3.zero, Terrain.GetSharedField().GetPosition());
            square.SetActiveRecursively(false);
            Terrain active = Terrain.GetSharedField();
            Assert.AreEqual(65, active.GetFirstField().heightmapHeight);
            Assert.AreEqual(new Vector3(200f, -1f, 10f), active.GetPosition());
            Assert.AreEqual(new Vector3(64f, 6f, 96f), active.GetFirstField().size);
            along.SetActiveRecursively(false);
            Assert.IsNull(Terrain.GetSharedField(), "no terrain left");

            // A copy is enabled last; once destroyed, the terrain enabled before it is back.
            square.SetActiveRecursively(true);
            GameObject copy = (GameObject)KorvaEngine.Object.Instantiate(square);
            Assert.AreSame(TerrainOf(copy), Terrain.GetSharedField());
            Assert.AreSame(TerrainOf(square).GetFirstField(), TerrainOf(copy).GetFirstField());
            KorvaEngine.Object.DestroyImmediate(copy);
            Assert.AreSame(TerrainOf(square), Terrain.GetSharedField());
        }

        // Step, vertices, triangle indices.
        [TestCase(3, 43 * 43, 42 * 42 * 6)]
        [TestCase(0, 129 * 129, 128 * 128 * 6)]
        public void TheSquareHeightmapBecomesTriangles(int step, int vertices, int indices)
        {
            along.SetActiveRecursively(false);
            RecastGraph graph = RecastScene.Graph(new Vector3(64f, 4f, 64f), new Vector3(130f, 10f, 130f));
            graph.includeTerrain = true;
            graph.terrainStep = step;
            graph.mask = 0;
            MeshFilter[] filters;
            RecastGraph.ExtraMesh[] extras;
            using (LogCapture log = new LogCapture())
                Assert.IsTrue(graph.CollectSourceMeshes(out filters, out extras));
            Assert.AreEqual(System.Math.Max(1, step), graph.terrainStep, "a step below 1 is stored as 1");
            Assert.AreEqual(1, extras.Length);
            Assert.AreEqual(vertices, extras[0].vertices.Length);
            Assert.AreEqual(indices, extras[0].triangles.Length);
            int s = System.Math.Max(1, step), last = (128 / s) * s;
            Vector3 corner = extras[0].vertices[vertices - 1];
            Assert.AreEqual(new Vector3(last, corner.y, last), corner);
            Vector3[] v = extras[0].vertices;
            int[] t = extras[0].triangles;
            for (int i = 0; i < t.Length; i += 3)
                if (Vector3.Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]).y <= 0f)
                    Assert.Fail("triangle " + i / 3 + " faces down");
        }

        // With the heights read [row z, column x] and placed at (column x scale.x, row z
        // scale.z), every corner of the graph lies on the collider's surface: at most a cell
        // height above it (the voxel tops round up) plus the rise across one cell.
        [Test]
        public void OnTheLongTerrainTheGraphLiesOnTheCollider()
        {
            square.SetActiveRecursively(false);
            RecastGraph graph = RecastScene.Graph(new Vector3(232f, 2f, 58f), new Vector3(66f, 10f, 98f));
            graph.includeTerrain = true;
            graph.terrainStep = 1;
            graph.mask = 0;
            using (LogCapture log = new LogCapture())
                graph.ScanGraph();
            // Gently rolling ground is a few large regions: few, large triangles.
            Assert.Greater(graph.nodeArray.Length, 10);
            int corners = 0;
            float worst = 0f;
            List<string> wrong = new List<string>();
            foreach (Int3 v in graph.vertices)
            {
                Vector3 p = Int3.ToVector3(v);
                RaycastHit hit;
                Assert.IsTrue(Physics.Raycast(new Vector3(p.x, 50f, p.z), Vector3.down, out hit, 100f),
                              "no ground at " + p);
                float above = p.y - hit.point.y;
                worst = Mathf.Max(worst, Mathf.Abs(above));
                if (above < -0.05f || above > graph.cellHeight + 0.15f)
                    wrong.Add(p + " is " + above + " above the ground");
                corners++;
            }
            Assert.Greater(corners, 10);
            Assert.AreEqual(0, wrong.Count,
                            corners + " corners, worst " + worst + ": " +
                                string.Join("; ", wrong.GetRange(0, System.Math.Min(5, wrong.Count)).ToArray()));
        }
    }
}
