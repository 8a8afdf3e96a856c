// The collision tester on real physics fixtures: the obstacle test for every shape and ray mode,
// the height test with its reach, the thick probe and all ground hits, and its saved settings.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace GridGraphTests
{
    [TestFixture]
    public class CollisionTesterTests
    {
        PathFinder finder;
        readonly List<GameObject> fixtures = new List<GameObject>();

        // Away from the levels' geometry: a thin obstacle slab at y 0.9 - 1.1 above x = 100, a
        // ground box with its top at 0 and a raised block (top at 1) beside it at x 200.5 - 201.5.
        static readonly Vector3 kSlab = new Vector3(100f, 0f, 100f);
        static readonly Vector3 kGround = new Vector3(200f, 0f, 100f);

        [TestFixtureSetUp]
        public void SetUpFixtures()
        {
            finder = GridScene.StartFinder();
            fixtures.Add(
                GridScene.Box(kSlab + new Vector3(0f, 1f, 0f), new Vector3(1f, 0.2f, 1f), GridScene.kObstacleLayer));
            fixtures.Add(GridScene.Box(kGround + new Vector3(0f, -0.5f, 0f), new Vector3(4f, 1f, 4f), 0));
            fixtures.Add(GridScene.Box(kGround + new Vector3(1f, 0.5f, 0f), new Vector3(1f, 1f, 1f), 0));
            fixtures.Add(GridScene.Box(kGround + new Vector3(0f, -3.5f, 0f), new Vector3(4f, 1f, 4f), 0));
            GridScene.Settle();
        }

        [TestFixtureTearDown]
        public void TearDownFixtures()
        {
            GridScene.Remove(fixtures);
            GridScene.StopFinder(finder);
        }

        static GraphCollisionTester Prepared(Action<GraphCollisionTester> configure)
        {
            GraphCollisionTester tester = new GraphCollisionTester();
            tester.obstacleLayers = GridScene.kObstacleMask;
            tester.groundLayers = GridScene.kGroundMask;
            configure(tester);
            tester.Prepare(Matrix4x4.identity, 1f);
            return tester;
        }

        [Test]
        public void DefaultsAndPrepare()
        {
            GraphCollisionTester tester = new GraphCollisionTester();
            Assert.AreEqual(CollisionShape.Capsule, tester.shape);
            Assert.AreEqual(1f, tester.shapeDiameter);
            Assert.AreEqual(2f, tester.shapeHeight);
            Assert.AreEqual(RayMode.Both, tester.rayMode);
            Assert.AreEqual(0, tester.obstacleLayers.value);
            Assert.AreEqual(-1, tester.groundLayers.value);
            Assert.AreEqual(100f, tester.groundProbeHeight);
            Assert.IsFalse(tester.thickProbe);
            Assert.AreEqual(1f, tester.thickProbeDiameter);
            Assert.IsTrue(tester.obstacleCheck && tester.groundCheck && tester.blockWithoutGround);
            Assert.AreEqual(Vector3.zero, tester.upAxis);

            // The up axis is the placement's, scaled and not normalised; radii follow the node size.
            tester.shapeDiameter = 0.5f;
            tester.thickProbeDiameter = 3f;
            tester.Prepare(
                Matrix4x4.TRS(new Vector3(5f, 6f, 7f), Quaternion.Euler(90f, 0f, 0f), new Vector3(1f, 3f, 1f)), 2f);
            Assert.AreEqual(0f, tester.upAxis.x, 1e-5f);
            Assert.AreEqual(0f, tester.upAxis.y, 1e-5f);
            Assert.AreEqual(3f, tester.upAxis.magnitude, 1e-5f);
            Assert.AreEqual(tester.upAxis * 2f, tester.upOffset);
            Assert.AreEqual(0.5f, tester.shapeRadius);
            Assert.AreEqual(3f, tester.probeRadius);
        }

        // Positions against the slab: under it (both rays hit), inside its top half (only the down
        // ray, which starts above it, can hit; a ray from inside a collider does not), and below
        // it so that the down ray starts inside it (only the up ray can hit).
        [TestCase(CollisionShape.Ray, RayMode.Up, 0f, false)]
        [TestCase(CollisionShape.Ray, RayMode.Down, 0f, false)]
        [TestCase(CollisionShape.Ray, RayMode.Both, 0f, false)]
        [TestCase(CollisionShape.Ray, RayMode.Up, 1.05f, true)]
        [TestCase(CollisionShape.Ray, RayMode.Down, 1.05f, false)]
        [TestCase(CollisionShape.Ray, RayMode.Both, 1.05f, false)]
        [TestCase(CollisionShape.Ray, (RayMode)3, 1.05f, false)]
        [TestCase(CollisionShape.Ray, RayMode.Up, -0.95f, false)]
        [TestCase(CollisionShape.Ray, RayMode.Down, -0.95f, true)]
        [TestCase(CollisionShape.Ray, RayMode.Both, -0.95f, false)]
        [TestCase(CollisionShape.Ray, (RayMode)7, -0.95f, true)]
        [TestCase(CollisionShape.Sphere, RayMode.Both, 1f, false)]
        [TestCase(CollisionShape.Sphere, RayMode.Both, -1f, true)]
        [TestCase(CollisionShape.Capsule, RayMode.Both, -1f, false)]
        [TestCase(CollisionShape.Capsule, RayMode.Both, -3f, true)]
        public void ObstacleTest(CollisionShape shape, RayMode mode, float y, bool free)
        {
            GraphCollisionTester tester = Prepared(t => {
                t.shape = shape;
                t.rayMode = mode;
            });
            Vector3 position = kSlab + new Vector3(0f, y, 0f);
            Assert.AreEqual(free, tester.IsFree(position));
            tester.obstacleCheck = false;
            Assert.IsTrue(tester.IsFree(position), "without the obstacle test every position is free");
            Assert.IsTrue(Prepared(t => t.shape = shape).IsFree(kSlab + new Vector3(3f, y, 0f)), "beside the slab");
        }

        [Test]
        public void HeightTestReachesJustBelowThePositionAndReportsMissingGround()
        {
            GraphCollisionTester tester = Prepared(t => {});
            RaycastHit hit;
            bool walkable;
            Vector3 found = tester.GroundPoint(kGround + new Vector3(-1f, 0.004f, 0f), out hit, out walkable);
            Assert.IsTrue(walkable);
            Assert.AreEqual(0f, found.y, 1e-4f, "ground 0.004 below the position is within reach");
            Assert.AreEqual(1f, hit.normal.y, 1e-4f);

            Vector3 above = kGround + new Vector3(-1f, 0.01f, 0f);
            found = tester.GroundPoint(above, out hit, out walkable);
            Assert.IsFalse(walkable, "ground 0.01 below is out of reach");
            Assert.AreEqual(above, found);

            Vector3 nowhere = new Vector3(-500f, 0f, -500f);
            tester.blockWithoutGround = false;
            Assert.AreEqual(nowhere, tester.GroundPoint(nowhere, out hit, out walkable));
            Assert.IsTrue(walkable, "no ground, but not blocking without it");

            tester.groundCheck = false;
            tester.blockWithoutGround = true;
            Assert.AreEqual(nowhere, tester.GroundPoint(nowhere, out hit, out walkable));
            Assert.IsTrue(walkable, "without the height test the position itself");
            Assert.AreEqual(Vector3.zero, hit.point);
            Assert.AreEqual(Vector3.zero, hit.normal);

            Assert.AreEqual(1f, Prepared(t => {}).GroundPoint(kGround + new Vector3(1f, 0.2f, 0f)).y, 1e-4f,
                            "ground above the position is found too");
        }

        [Test]
        public void ThickProbeResultsLieOnTheProbeLine()
        {
            // A sphere of radius 0.5 beside the raised block (its edge at x 200.5) touches the
            // block's top edge; the thin ray finds the ground at 0.
            Vector3 position = kGround + new Vector3(0.2f, 0f, 0f);
            Assert.AreEqual(0f, Prepared(t => {}).GroundPoint(position).y, 1e-4f);
            GraphCollisionTester thick = Prepared(t => t.thickProbe = true);
            Vector3 found = thick.GroundPoint(position);
            Assert.AreEqual(position.x, found.x, 1e-4f, "projected onto the probe line");
            Assert.AreEqual(position.z, found.z, 1e-4f);
            Assert.AreEqual(1f, found.y, 0.05f, "the height of the edge the sphere touched");

            RaycastHit[] hits = thick.GroundHits(position);
            Assert.GreaterOrEqual(hits.Length, 2);
            foreach (RaycastHit h in hits)
            {
                Assert.AreEqual(position.x, h.point.x, 1e-4f);
                Assert.AreEqual(position.z, h.point.z, 1e-4f);
            }
        }

        [Test]
        public void GroundHitsFindEveryLayerOfGround()
        {
            GraphCollisionTester tester = Prepared(t => {});
            List<float> heights = new List<float>();
            foreach (RaycastHit h in tester.GroundHits(kGround + new Vector3(-1f, -5f, 0f)))
                heights.Add(h.point.y);
            heights.Sort(); // the engine's order is not part of the contract
            Assert.AreEqual(2, heights.Count, "the ground and the box below it");
            Assert.AreEqual(-3f, heights[0], 1e-4f);
            Assert.AreEqual(0f, heights[1], 1e-4f);

            tester.groundCheck = false;
            RaycastHit[] only = tester.GroundHits(new Vector3(1f, 2f, 3f));
            Assert.AreEqual(1, only.Length);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), only[0].point);
            Assert.AreEqual(0f, only[0].distance);
        }

        [Test]
        public void SettingsRoundTripAndFallBack()
        {
            GraphCollisionTester saved = new GraphCollisionTester();
            saved.shape = CollisionShape.Sphere;
            saved.shapeDiameter = 0.7f;
            saved.shapeHeight = 3f;
            saved.rayMode = RayMode.Up;
            saved.obstacleLayers = 0x300;
            saved.groundLayers = 5;
            saved.groundProbeHeight = 0f;
            saved.thickProbe = true;
            saved.thickProbeDiameter = 2.5f;
            saved.obstacleCheck = false;
            saved.groundCheck = false;
            saved.blockWithoutGround = false;
            GraphCollisionTester loaded = RoundTrip(s => s.PutSetting("tester", saved));
            Assert.AreEqual(CollisionShape.Sphere, loaded.shape);
            Assert.AreEqual(0.7f, loaded.shapeDiameter);
            Assert.AreEqual(3f, loaded.shapeHeight);
            Assert.AreEqual(RayMode.Up, loaded.rayMode);
            Assert.AreEqual(0x300, loaded.obstacleLayers.value);
            Assert.AreEqual(5, loaded.groundLayers.value);
            Assert.AreEqual(100f, loaded.groundProbeHeight, "a probe height of 0 is read back as 100");
            Assert.IsTrue(loaded.thickProbe);
            Assert.AreEqual(2.5f, loaded.thickProbeDiameter);
            Assert.IsFalse(loaded.obstacleCheck || loaded.groundCheck || loaded.blockWithoutGround);

            // Nothing stored under the tester's keys: the fallbacks, else the types' zero.
            GraphCollisionTester empty = RoundTrip(s => s.PutSetting("tester", new EmptySettings()));
            Assert.AreEqual(-1, empty.groundLayers.value);
            Assert.AreEqual(100f, empty.groundProbeHeight);
            Assert.IsTrue(empty.obstacleCheck && empty.groundCheck && empty.blockWithoutGround);
            Assert.AreEqual(CollisionShape.Sphere, empty.shape);
            Assert.AreEqual(0f, empty.shapeDiameter);
            Assert.AreEqual(0, empty.obstacleLayers.value);
            Assert.IsFalse(empty.thickProbe);
        }

        class EmptySettings : ISettingsPersistence
        {
            public void WriteSettings(PathGraphSerializer serializer) {}
            public void ReadSettings(PathGraphSerializer serializer) {}
        }

        GraphCollisionTester RoundTrip(Action<PathGraphSerializer> write)
        {
            PathGraphSerializer writer = new PathGraphSerializer(finder);
            writer.BeginWrite();
            write(writer);
            writer.Finish();
            PathGraphSerializer reader = new PathGraphSerializer(finder).BeginRead(writer.WrittenBytes());
            return (GraphCollisionTester)reader.TakeSetting("tester", typeof(GraphCollisionTester), null);
        }
    }
}
