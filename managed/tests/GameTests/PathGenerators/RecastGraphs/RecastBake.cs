// The recast level: korva-testhost --bake runs RecastBake.Level on it, which adds the level's
// recast graph (scanning switched on, its box over the yard) to the path finder's store and
// returns the store's bytes; the probe logs the scanned graph and asks it for a path across the
// yard when the level starts.
using KorvaEngine;
using Pathfinding;

namespace RecastGraphTests
{
    public static class RecastBake
    {
        public static byte[] Level()
        {
            PathFinder finder = PathFinder.current;
            RecastGraph graph = (RecastGraph)finder.graphStore.AddGraphOfType(typeof(RecastGraph));
            graph.scanDisabled = false;
            graph.boxCentre = new Vector3(0f, 2f, 0f);
            graph.boxSize = new Vector3(34f, 10f, 34f);
            return finder.graphStore.SaveGraphsToBytes(new PathGraphSerializer(finder));
        }
    }

    public class RecastPathProbe : MonoBehaviour
    {
        public Vector3 target;

        void Start()
        {
            PathFinder finder = PathFinder.current;
            RecastGraph graph = finder != null && finder.graphs != null && finder.graphs.Length > 0
                                    ? finder.graphs[0] as RecastGraph
                                    : null;
            if (graph == null || graph.nodeArray == null)
            {
                Debug.Log("Recast probe: no scanned recast graph");
                return;
            }
            Debug.Log("Recast probe: " + graph.nodeArray.Length + " triangle nodes");
            PathFinder.QueuePath(new Path(transform.position, target, Answered));
        }

        void Answered(Path path)
        {
            if (path.failed)
                Debug.Log("Recast probe: no path (" + path.errorText + ")");
            else
                Debug.Log("Recast probe: path of " + path.nodes.Length + " nodes, cost " + path.endNode.g);
        }
    }
}
