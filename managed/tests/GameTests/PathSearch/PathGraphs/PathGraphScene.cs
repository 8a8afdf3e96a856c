// The scene of the graph tests: the level's path finder and its small hierarchy, found in the
// bundle or built through the script API on the empty level; and graphs with nodes to save.
using KorvaEngine;
using KorvaTestHost;
using Pathfinding;

namespace PathGraphTests
{
    public static class PathGraphScene
    {
        public const string kFinderName = "Path Finder";
        public const string kCrateName = "Crate";
        public const string kLidPath = "Props/Crate/Lid";

        static PathFinder s_Finder;

        // The level's path finder, active, with a new store that knows the graph types.
        public static PathFinder Fresh()
        {
            if (s_Finder == null)
                s_Finder = EngineHost.hasBundle ? Find() : Build();
            PathFinder.current = s_Finder;
            FreshStore().userLinks = new GraphNodeRecord[0];
            PathFinder.processorRunning = false;
            return s_Finder;
        }

        // A new store for the active path finder, as one that has not loaded yet.
        public static PathGraphStore FreshStore()
        {
            PathGraphStore store = new PathGraphStore();
            store.CollectGraphTypes();
            PathFinder.current.graphStore = store;
            return store;
        }

        // A path finder of its own, started (Awake) on an inactive object after the settings are
        // given; StopFinder destroys it, and its teardown runs with the next frame.
        public static PathFinder StartFinder(System.Action<PathFinder> configure)
        {
            GameObject holder = new GameObject("Test Path Finder");
            holder.active = false;
            PathFinder made = holder.AddComponent<PathFinder>();
            made.graphStore = new PathGraphStore();
            if (configure != null)
                configure(made);
            holder.active = true;
            return made;
        }

        public static void StopFinder(PathFinder finder)
        {
            if (finder == null)
                return;
            Object.Destroy(finder.gameObject);
            EngineHost.StepFrames(1);
        }

        static PathFinder Find()
        {
            return GameObject.Find(kFinderName).GetComponent<PathFinder>();
        }

        static PathFinder Build()
        {
            GameObject finder = new GameObject(kFinderName);
            GameObject props = new GameObject("Props");
            GameObject crate = new GameObject(kCrateName);
            GameObject lid = new GameObject("Lid");
            crate.transform.parent = props.transform;
            lid.transform.parent = crate.transform;
            return finder.AddComponent<PathFinder>();
        }

        // A graph of n test nodes on a line along x (one unit apart, at z = row), walkable, with
        // marks 100 + i, each linked to the next and back at cost 100.
        public static TestGraph LineGraph(int n, int row)
        {
            TestGraph graph = new TestGraph();
            graph.pathFinder = PathFinder.current;
            PathNode[] nodes = graph.AllocateNodes(n);
            for (int i = 0; i < n; i++)
            {
                nodes[i].position = new Int3(i * 100, 0, row * 100);
                nodes[i].walkable = true;
                ((TestNode)nodes[i]).mark = 100 + i;
            }
            for (int i = 0; i + 1 < n; i++)
            {
                nodes[i].AddLink(nodes[i + 1], 100);
                nodes[i + 1].AddLink(nodes[i], 100);
            }
            graph.nodeArray = nodes;
            return graph;
        }

        // A w by h grid of test nodes one unit apart (node x + w z at (x, 0, z)), walkable but
        // where blocked says, linked both ways to its four neighbours at cost 100 and, when eight
        // is set, to its diagonal ones at 141.
        public static TestGraph GridGraph(int w, int h, bool eight, System.Func<int, int, bool> blocked)
        {
            TestGraph graph = new TestGraph();
            graph.pathFinder = PathFinder.current;
            PathNode[] nodes = graph.AllocateNodes(w * h);
            for (int z = 0; z < h; z++)
                for (int x = 0; x < w; x++)
                {
                    PathNode node = nodes[x + w * z];
                    node.position = new Int3(x * 100, 0, z * 100);
                    node.walkable = blocked == null || !blocked(x, z);
                }
            for (int z = 0; z < h; z++)
                for (int x = 0; x < w; x++)
                    for (int dz = -1; dz <= 1; dz++)
                        for (int dx = -1; dx <= 1; dx++)
                        {
                            int nx = x + dx, nz = z + dz;
                            if ((dx == 0 && dz == 0) || nx < 0 || nz < 0 || nx >= w || nz >= h)
                                continue;
                            if (dx != 0 && dz != 0 && !eight)
                                continue;
                            nodes[x + w * z].AddLink(nodes[nx + w * nz], dx != 0 && dz != 0 ? 141 : 100);
                        }
            graph.nodeArray = nodes;
            return graph;
        }
    }
}
