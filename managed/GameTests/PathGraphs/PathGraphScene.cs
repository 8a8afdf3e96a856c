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
    }
}
