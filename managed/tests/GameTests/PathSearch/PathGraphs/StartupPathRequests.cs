// A level's script that asks for paths as the level starts: it gives the level's path finder the
// hand-built graph, scans it, and queues count paths between seeded pairs of its nodes (the
// island among them), logging each answer with its number and frame. korva-player runs it.
using KorvaEngine;
using Pathfinding;

namespace PathGraphTests
{
    public class StartupPathRequests : MonoBehaviour
    {
        public int count = 50;
        public int seed = 99;

        public const string kRequested = "Start-up paths requested in frame ";
        public const string kAnswered = "Start-up path ";
        public const string kAnsweredFrame = " answered in frame ";

        void Start()
        {
            PathFinder finder = PathFinder.current;
            HandBuiltGraph graph = new HandBuiltGraph();
            graph.pathFinder = finder;
            finder.graphs = new NavGraph[] { graph };
            finder.ScanAllGraphs();
            System.Random random = new System.Random(seed);
            for (int i = 0; i < count; i++)
            {
                int number = i;
                Vector3 from = Int3.ToVector3(graph.nodeArray[random.Next(26)].position);
                Vector3 to = Int3.ToVector3(graph.nodeArray[random.Next(26)].position);
                Path path = new Path(from, to, p => Debug.Log(kAnswered + number + kAnsweredFrame + Time.frameCount));
                // The island's requests stay on the island: they fail as unreachable.
                path.nodeConstraint.checkArea = false;
                PathFinder.QueuePath(path);
            }
            Debug.Log(kRequested + Time.frameCount);
        }
    }
}
