// The baked levels: the static methods korva-testhost --bake runs on them, which add and
// configure the level's grid through the path finder's store and return the store's bytes (the
// grid's settings, or a start-up cache with its scanned nodes), and the probes that ask the grid
// for paths when the level starts.
using System.Globalization;
using System.Text;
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

        public const int kSurvivalObstacleLayer = 20;
        const int kSurvivalGroundLayer = 8;
        const int kAllNodeData = 0x1F;

        // The survival level's grid: 100 x 100 cells around the squad's start, on the floor's
        // layer, the test copy's walls on a layer of their own.
        static GridGraphType SurvivalGrid(PathFinder finder)
        {
            GridGraphType grid = (GridGraphType)finder.graphStore.AddGraphOfType(typeof(GridGraphType));
            grid.gridCenter = new Vector3(0f, 0f, 0f);
            grid.requestedSize = new Vector2(100f, 100f);
            grid.collisionTester.obstacleLayers = 1 << kSurvivalObstacleLayer;
            grid.collisionTester.groundLayers = 1 << kSurvivalGroundLayer;
            grid.collisionTester.shapeDiameter = GridScene.kShapeDiameter;
            return grid;
        }

        // The grid's settings only: the level scans it when it starts.
        public static byte[] SurvivalSettings()
        {
            PathFinder finder = PathFinder.current;
            SurvivalGrid(finder);
            return finder.graphStore.SaveGraphsToBytes(new PathGraphSerializer(finder));
        }

        // The scanned grid as a start-up cache: the level loads its nodes instead of scanning.
        public static byte[] SurvivalCache()
        {
            PathFinder finder = PathFinder.current;
            SurvivalGrid(finder);
            finder.ScanAllGraphs();
            finder.graphStore.StoreStartupCache(kAllNodeData);
            return finder.graphStore.startupCache;
        }
    }

    // Asks for paths between fixed points of the survival level's floor when the level starts
    // and logs each answer: node count, cost and every node's cell, so that two runs can be
    // compared line by line.
    public class SurvivalPathProbe : MonoBehaviour
    {
        static readonly Vector3[] kEnds = {
            new Vector3(5f, 0f, -5f), new Vector3(30f, 0f, 2f),
            new Vector3(-35f, 0f, 20f), new Vector3(-10f, 0f, 40f),
            new Vector3(20f, 0f, -40f), new Vector3(-30f, 0f, -25f),
            new Vector3(14.5f, 0f, 9.5f), new Vector3(-25f, 0f, 0f),
        };

        void Start()
        {
            PathFinder finder = PathFinder.current;
            int graphs = finder != null && finder.graphs != null ? finder.graphs.Length : 0;
            Debug.Log("Survival probe: " + graphs + " graph(s), " +
                      (graphs > 0 ? finder.graphs[0].nodeArray.Length : 0) + " nodes");
            for (int i = 0; i < kEnds.Length; i++)
            {
                int index = i;
                PathFinder.QueuePath(new Path(kEnds[i], kEnds[(i + 3) % kEnds.Length], p => Answered(index, p)));
            }
        }

        static void Answered(int index, Path path)
        {
            if (path.failed)
            {
                Debug.Log("Survival probe: path " + index + " failed");
                return;
            }
            StringBuilder cells = new StringBuilder();
            foreach (PathNode node in path.nodes)
                cells.Append(' ').Append(((GridGraphNode)node).GetCellIndex().ToString(CultureInfo.InvariantCulture));
            Debug.Log("Survival probe: path " + index + " of " + path.nodes.Length + " nodes, cost " + path.endNode.g +
                      ", cells" + cells);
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
