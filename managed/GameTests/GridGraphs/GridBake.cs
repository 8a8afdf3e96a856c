// The baked level (baked.txt): the static method korva-testhost --bake runs on it, which adds and
// configures the level's grid through the path finder's store and returns the store's bytes,
// and the probe that asks the scanned grid for a path around the wall when the level starts.
using KorvaEngine;
using Pathfinding;

namespace GridGraphTests
{
    public static class GridBake
    {
        // The grid of the baked level: 16 x 16 cells over its ground, the wall on the obstacle layer.
        public static byte[] Field()
        {
            PathFinder finder = PathFinder.current;
            GridGraphType grid = (GridGraphType)finder.graphStore.AddGraphOfType(typeof(GridGraphType));
            grid.gridCenter = new Vector3(8f, 0f, 8f);
            grid.requestedSize = new Vector2(16f, 16f);
            grid.collisionTester.obstacleLayers = GridScene.kObstacleMask;
            grid.collisionTester.groundLayers = GridScene.kGroundMask;
            grid.collisionTester.shapeDiameter = GridScene.kShapeDiameter;
            return finder.graphStore.SaveGraphsToBytes(new PathGraphSerializer(finder));
        }
    }

    // Asks for a path from its own position to the target when the level starts and logs what
    // came back: the node count, the cost and whether it goes round the wall's open end (z 14).
    public class GridPathProbe : MonoBehaviour
    {
        public Vector3 target;

        void Start()
        {
            PathFinder finder = PathFinder.current;
            int graphs = finder != null && finder.graphs != null ? finder.graphs.Length : 0;
            Debug.Log("Grid probe: " + graphs + " graph(s) in the level");
            Path path = new Path(transform.position, target, Answered);
            PathFinder.QueuePath(path);
        }

        void Answered(Path path)
        {
            if (path.failed)
            {
                Debug.Log("Grid probe: no path (" + path.errorText + ")");
                return;
            }
            bool roundTheEnd = false;
            foreach (PathNode node in path.nodes)
                roundTheEnd |= node.position.z >= 1400;
            Debug.Log("Grid probe: path of " + path.nodes.Length + " nodes, cost " + path.endNode.g +
                      (roundTheEnd ? ", around the wall" : ", not around the wall"));
        }
    }
}
