// The line-of-sight modifier with real box colliders over Bullet: a corner seen across is cut, a
// wall on the cast layers keeps it, a sphere cast of radius 0 is the line cast, subdivision
// makes 3n - 2 points at thirds, and with graph lines on, points nearest to different graphs
// never see each other.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace PathModifierTests
{
    [TestFixture]
    public class LineOfSightTests
    {
        const int kWallLayer = 9;
        readonly List<GameObject> fixtures = new List<GameObject>();
        GameObject holder;
        RaycastPathModifier modifier;

        static Vector3 V(float x, float z) { return new Vector3(x, 0.5f, z); }

        [TestFixtureSetUp]
        public void BuildWalls()
        {
            // A post at (2, 2), 0.4 wide: it blocks the line from (0, 4) to (4, 0).
            GameObject wall = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            wall.transform.position = new Vector3(2f, 0.5f, 2f);
            wall.transform.localScale = new Vector3(0.4f, 2f, 0.4f);
            wall.layer = kWallLayer;
            fixtures.Add(wall);
            EngineHost.StepFrames(2);
        }

        [TestFixtureTearDown]
        public void RemoveWalls()
        {
            foreach (GameObject o in fixtures)
                KorvaEngine.Object.Destroy(o);
            EngineHost.StepFrames(1);
        }

        [SetUp]
        public void MakeModifier()
        {
            holder = new GameObject("Line of Sight");
            modifier = holder.AddComponent<RaycastPathModifier>();
        }

        [TearDown]
        public void DropModifier()
        {
            KorvaEngine.Object.Destroy(holder);
        }

        Vector3[] Run(params Vector3[] points)
        {
            Path path = new Path();
            path.points = points;
            modifier.Apply(path, PathDataKind.VectorPath);
            return path.points;
        }

        [Test]
        public void ACornerSeenAcrossIsCutAndOneBehindAWallStays()
        {
            Assert.AreEqual(new[] { V(0, 0), V(4, -4) }, Run(V(0, 0), V(0, -4), V(4, -4)), "clear across");
            Assert.AreEqual(new[] { V(0, 4), V(4, 4), V(4, 0) }, Run(V(0, 4), V(4, 4), V(4, 0)),
                            "the wall stands between");
            modifier.CastLayers = ~(1 << kWallLayer);
            Assert.AreEqual(new[] { V(0, 4), V(4, 0) }, Run(V(0, 4), V(4, 4), V(4, 0)), "not on the cast layers");
            modifier.CastLayers = -1;
            // Two points stay two points, the first and last never go.
            Assert.AreEqual(new[] { V(0, 4), V(4, 0) }, Run(V(0, 4), V(4, 0)));
            Vector3[] longer = Run(V(0, 0), V(0, 2), V(0, 4), V(2, 4), V(4, 4), V(4, 2), V(4, 0));
            Assert.AreEqual(V(0, 0), longer[0]);
            Assert.AreEqual(V(4, 0), longer[longer.Length - 1]);
            modifier.PassCount = 0;
            Assert.AreEqual(3, Run(V(0, 0), V(0, 4), V(4, 4)).Length, "no passes, no change");
        }

        [Test]
        public void ASphereCastOfRadiusZeroIsTheLineCastAndAThickOneSeesLess()
        {
            modifier.UseSphereCast = true;
            Assert.AreEqual(new[] { V(0, 0), V(4, -4) }, Run(V(0, 0), V(0, -4), V(4, -4)));
            Assert.AreEqual(3, Run(V(0, 4), V(4, 4), V(4, 0)).Length);
            // A line passing 0.5 above the wall's side is clear, a sphere of radius 0.6 is not.
            Vector3[] nearWall = { V(0, 2.7f), V(2, 6), V(4, 2.7f) };
            modifier.UseSphereCast = false;
            Assert.AreEqual(2, Run(nearWall).Length);
            modifier.UseSphereCast = true;
            modifier.ThickRaycastRadius = 0.6f;
            Assert.AreEqual(3, Run(nearWall).Length);
        }

        [Test]
        public void SubdivisionPutsTwoPointsAtThirdsBetweenOldOnes()
        {
            List<Vector3> points = new List<Vector3> { V(0, 4), V(4, 4), V(4, 0) };
            RaycastPathModifier.Subdivide(points);
            Assert.AreEqual(7, points.Count);
            Assert.AreEqual(new[] { V(0, 4), V(4, 4), V(4, 0) }, new[] { points[0], points[3], points[6] });
            Assert.AreEqual(Vector3.Lerp(V(0, 4), V(4, 4), 0.33f), points[1]);
            Assert.AreEqual(Vector3.Lerp(V(0, 4), V(4, 4), 0.66f), points[2]);
            Assert.AreEqual(Vector3.Lerp(V(4, 4), V(4, 0), 0.66f), points[5]);
            // Pass 1 keeps the corner behind the wall; pass 2 cuts across from the thirds.
            modifier.SubdivideEachPass = true;
            Vector3[] result = Run(V(0, 4), V(4, 4), V(4, 0));
            Assert.Greater(result.Length, 2);
            Assert.AreNotEqual(V(4, 4), result[1], "the corner itself goes");
        }

        [Test]
        public void PointsNearestToDifferentGraphsNeverSeeEachOther()
        {
            GameObject finderHolder = new GameObject("Two Graph Finder");
            finderHolder.active = false;
            PathFinder finder = finderHolder.AddComponent<PathFinder>();
            finder.graphStore = new PathGraphStore();
            finder.logDetail = PathLogDetail.ErrorsOnly;
            finder.scanAtStart = false;
            finderHolder.active = true;
            try
            {
                foreach (float x in new[] { 10f, 14f })
                {
                    MeshGraphType graph = (MeshGraphType)finder.graphStore.AddGraphOfType(typeof(MeshGraphType));
                    Mesh mesh = new Mesh();
                    mesh.vertices = new[] { new Vector3(x, 0f, 0f), new Vector3(x, 0f, 3f), new Vector3(x + 3f, 0f, 3f),
                                            new Vector3(x + 3f, 0f, 0f) };
                    mesh.triangles = new[] { 0, 1, 2, 0, 2, 3 };
                    graph.SourceMesh = mesh;
                }
                finder.ScanAllGraphs();
                modifier.TestGraphLines = true;
                Assert.IsTrue(modifier.ValidateLine(null, null, V(10.5f, 1), V(12.5f, 2)), "one graph, clear");
                Assert.IsFalse(modifier.ValidateLine(null, null, V(10.5f, 1), V(14.5f, 2)), "two graphs");
                Assert.AreEqual(3, Run(V(10.5f, 1), V(14.5f, 1.5f), V(15.5f, 2)).Length);
                // Off the graph's triangles the graph's own line test blocks.
                Assert.IsFalse(modifier.ValidateLine(null, null, V(10.5f, 1), V(12.5f, 5)), "leaves the mesh");
                modifier.TestGraphLines = false;
                Assert.IsTrue(modifier.ValidateLine(null, null, V(10.5f, 1), V(14.5f, 2)));
            }
            finally
            {
                KorvaEngine.Object.Destroy(finderHolder);
                EngineHost.StepFrames(1);
            }
        }
    }
}
