// A path mover on a scanned grid follows a target that the test moves around boxes, reaches it,
// and stands at the last point while the target stays.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace PathMoverTests
{
    [TestFixture]
    public class FollowTests
    {
        const int kObstacleLayer = 8;
        static readonly Vector3 kCentre = new Vector3(300f, 0f, 300f);
        readonly List<GameObject> made = new List<GameObject>();
        PathFinder finder;

        GameObject Box(Vector3 centre, Vector3 size, int layer)
        {
            GameObject box = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            box.transform.position = kCentre + centre;
            box.transform.localScale = size;
            box.layer = layer;
            made.Add(box);
            return box;
        }

        [TestFixtureSetUp]
        public void BuildLevel()
        {
            Box(new Vector3(0f, -0.5f, 0f), new Vector3(30f, 1f, 30f), 0);
            Box(new Vector3(0f, 1f, 0f), new Vector3(2f, 2f, 16f), kObstacleLayer);  // a wall across the middle
            Box(new Vector3(-7f, 1f, 7f), new Vector3(3f, 2f, 3f), kObstacleLayer);
            EngineHost.StepFrames(2);
            GameObject holder = new GameObject("Follow Path Finder");
            made.Add(holder);
            holder.active = false;
            finder = holder.AddComponent<PathFinder>();
            finder.graphStore = new PathGraphStore();
            finder.logDetail = PathLogDetail.ErrorsOnly;
            finder.scanAtStart = false;
            holder.active = true;
            GridGraphType grid = (GridGraphType)finder.graphStore.AddGraphOfType(typeof(GridGraphType));
            grid.gridCenter = kCentre;
            grid.requestedSize = new Vector2(28f, 28f);
            grid.collisionTester.obstacleLayers = 1 << kObstacleLayer;
            grid.collisionTester.groundLayers = 1;
            grid.collisionTester.shapeDiameter = 0.6f;
            finder.ScanAllGraphs();
        }

        [TestFixtureTearDown]
        public void RemoveLevel()
        {
            foreach (GameObject o in made)
                if (o != null)
                    KorvaEngine.Object.Destroy(o);
            EngineHost.StepFrames(1);
            GridGraphNode.registeredGraphs = null;
        }

        static float Apart(Transform a, Transform b)
        {
            Vector3 d = a.position - b.position;
            return new Vector2(d.x, d.z).magnitude;
        }

        [Test]
        public void TheMoverFollowsAMovingTargetAroundTheWallAndStandsWhenItStays()
        {
            GameObject target = new GameObject("Follow Target");
            made.Add(target);
            target.transform.position = kCentre + new Vector3(8f, 0f, -4f);
            GameObject unit = new GameObject("Follower");
            made.Add(unit);
            unit.transform.position = kCentre + new Vector3(-8f, 1.1f, 3f);
            unit.AddComponent<CharacterController>();
            unit.AddComponent<PathRequester>();
            PathMover mover = unit.AddComponent<PathMover>();
            mover.target = target.transform;
            mover.moveSpeed = 6f;
            mover.turnSpeed = 6f;

            // Across the wall, which the way goes round.
            int frames = 0;
            while (Apart(unit.transform, target.transform) > 0.5f && frames < 600)
            {
                EngineHost.StepFrames(1);
                frames++;
                Assert.IsFalse(Mathf.Abs(unit.transform.position.x - kCentre.x) < 1f &&
                                   Mathf.Abs(unit.transform.position.z - kCentre.z) < 8f,
                               "through the wall at frame " + frames);
            }
            Assert.LessOrEqual(Apart(unit.transform, target.transform), 0.5f, "reached the target");

            // The target goes back across, behind the small box: followed again.
            target.transform.position = kCentre + new Vector3(-9f, 0f, 9f);
            frames = 0;
            while (Apart(unit.transform, target.transform) > 0.5f && frames < 600)
            {
                EngineHost.StepFrames(1);
                frames++;
            }
            Assert.LessOrEqual(Apart(unit.transform, target.transform), 0.5f, "reached it again");

            // A target that stays: once at the last point, the mover stands there.
            EngineHost.StepFrames(60);
            Vector3 at = unit.transform.position;
            EngineHost.StepFrames(30);
            Vector3 d = unit.transform.position - at;
            Assert.Less(new Vector2(d.x, d.z).magnitude, 0.05f);
        }
    }
}
