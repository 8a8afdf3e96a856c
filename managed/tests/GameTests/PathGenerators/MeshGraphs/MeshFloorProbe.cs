// The level's mesh graph: made when the level starts from the floor mesh of the level's data,
// scaled by 3 and turned by 30 degrees, with one path from corner to corner logged.
using KorvaEngine;
using Pathfinding;

namespace MeshGraphTests
{
    public class MeshFloorProbe : MonoBehaviour
    {
        public Mesh floor;
        public static MeshGraphType graph;

        void Start()
        {
            PathFinder finder = PathFinder.current;
            graph = (MeshGraphType)finder.graphStore.AddGraphOfType(typeof(MeshGraphType));
            graph.SourceMesh = floor;
            graph.Scale = 3f;
            graph.Rotation = new Vector3(0f, 30f, 0f);
            finder.ScanAllGraphs();
            Debug.Log("Mesh probe: " + graph.nodeArray.Length + " triangle nodes");
            PathNode[] nodes = graph.nodeArray;
            PathFinder.QueuePath(new Path(Int3.ToVector3(nodes[0].position),
                                          Int3.ToVector3(nodes[nodes.Length - 1].position), Answered));
        }

        static void Answered(Path path)
        {
            if (path.failed)
                Debug.Log("Mesh probe: no path (" + path.errorText + ")");
            else
                Debug.Log("Mesh probe: path of " + path.nodes.Length + " nodes, cost " + path.endNode.g);
        }
    }
}
