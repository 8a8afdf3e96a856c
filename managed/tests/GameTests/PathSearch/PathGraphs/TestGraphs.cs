// Graph types of the tests: a graph that saves settings of every kind and a node datum of its
// own, a type derived from it, and a graph without persistence.
using KorvaEngine;
using Pathfinding;

namespace PathGraphTests
{
    public class TestNode : PathNode
    {
        public int mark; // saved by the graph's own node data
    }

    public class TestGraphSettings : ISettingsPersistence
    {
        public int rows = 3;
        public string label = "inner";

        public void WriteSettings(PathGraphSerializer serializer)
        {
            serializer.PutSetting("rows", rows);
            serializer.PutSetting("label", label);
        }

        public void ReadSettings(PathGraphSerializer serializer)
        {
            rows = (int)serializer.TakeSetting("rows", typeof(int), 3);
            label = (string)serializer.TakeSetting("label", typeof(string), null);
        }
    }

    public class TestGraph : NavGraph, IGraphPersistence
    {
        public int count = 7;
        public float spacing = 1.5f;
        public string label = "test";
        public bool open = true;
        public Vector3 origin = new Vector3(1f, 2f, 3f);
        public Vector2 size = new Vector2(4f, 5f);
        public Bounds box = new Bounds(new Vector3(1f, 0f, 1f), new Vector3(2f, 4f, 6f));
        public TestGraphSettings nested = new TestGraphSettings();
        public GameObject anchor;
        public int settingsMask; // when not 0, the mask this graph's settings writer leaves
        public static int largestAllocation; // the most nodes one AllocateNodes call made

        public virtual void WriteSettings(PathGraphSerializer serializer)
        {
            serializer.PutSetting("count", count);
            serializer.PutSetting("spacing", spacing);
            serializer.PutSetting("label", label);
            serializer.PutSetting("open", open);
            serializer.PutSetting("origin", origin);
            serializer.PutSetting("size", size);
            serializer.PutSetting("matrix", placementMatrix);
            serializer.PutSetting("box", box);
            serializer.PutSetting("nested", nested);
            serializer.PutObjectRef("anchor", anchor);
            if (settingsMask != 0)
                serializer.nodeDataFlags = settingsMask;
        }

        public virtual void ReadSettings(PathGraphSerializer serializer)
        {
            count = (int)serializer.TakeSetting("count", typeof(int), 7);
            spacing = (float)serializer.TakeSetting("spacing", typeof(float), 1.5f);
            label = (string)serializer.TakeSetting("label", typeof(string), null);
            open = (bool)serializer.TakeSetting("open", typeof(bool), true);
            origin = (Vector3)serializer.TakeSetting("origin", typeof(Vector3), null);
            size = (Vector2)serializer.TakeSetting("size", typeof(Vector2), null);
            placementMatrix = (Matrix4x4)serializer.TakeSetting("matrix", typeof(Matrix4x4), null);
            box = (Bounds)serializer.TakeSetting("box", typeof(Bounds), null);
            nested = (TestGraphSettings)serializer.TakeSetting("nested", typeof(TestGraphSettings), null);
            anchor = (GameObject)serializer.TakeObjectRef("anchor", typeof(GameObject), null);
        }

        public void WriteNodes(PathNode[] nodes, PathGraphSerializer serializer)
        {
            foreach (PathNode node in nodes)
                serializer.writer.Write(((TestNode)node).mark);
        }

        public void ReadNodes(PathNode[] nodes, PathGraphSerializer serializer)
        {
            foreach (PathNode node in nodes)
                ((TestNode)node).mark = serializer.reader.ReadInt32();
        }

        public override PathNode[] AllocateNodes(int count)
        {
            if (count > largestAllocation)
                largestAllocation = count;
            PathNode[] nodes = new PathNode[count];
            for (int i = 0; i < count; i++)
                nodes[i] = new TestNode();
            return nodes;
        }
    }

    public class DerivedTestGraph : TestGraph
    {
    }

    // Answers line tests and region updates, saves nothing.
    public class PlainGraph : NavGraph, ILineTestable, IRegionUpdatable
    {
        public bool TestLine(Vector3 from, Vector3 to) { return false; }
        public bool TestLine(Vector3 from, Vector3 to, PathNode hint) { return false; }
        public bool TestLine(Vector3 from, Vector3 to, PathNode hint, out GraphHitInfo hit)
        {
            hit = null;
            return false;
        }
        public void ApplyRegionUpdate(GraphUpdateRequest request) {}
    }

    // Builds one chain of linked walkable nodes per region size when scanned, region r along x
    // at z = 10 r (one unit apart), and one unwalkable node after them.
    public class RegionGraph : NavGraph, IGraphPersistence
    {
        public int[] regions = new int[0];
        public int scans;

        public void WriteSettings(PathGraphSerializer serializer)
        {
            serializer.PutSetting("regions", string.Join(",", System.Array.ConvertAll(regions, r => r.ToString())));
        }

        public void ReadSettings(PathGraphSerializer serializer)
        {
            string text = (string)serializer.TakeSetting("regions", typeof(string), "");
            regions = text.Length == 0 ? new int[0] : System.Array.ConvertAll(text.Split(','), int.Parse);
        }

        public void WriteNodes(PathNode[] nodes, PathGraphSerializer serializer) {}
        public void ReadNodes(PathNode[] nodes, PathGraphSerializer serializer) {}

        public override void ScanGraph()
        {
            scans++;
            int total = 1;
            foreach (int size in regions)
                total += size;
            PathNode[] nodes = AllocateNodes(total);
            int at = 0;
            for (int r = 0; r < regions.Length; r++)
            {
                for (int k = 0; k < regions[r]; k++)
                {
                    nodes[at + k].position = new Int3(k * 100, 0, r * 1000);
                    nodes[at + k].walkable = true;
                    if (k > 0)
                    {
                        nodes[at + k].AddLink(nodes[at + k - 1], 100);
                        nodes[at + k - 1].AddLink(nodes[at + k], 100);
                    }
                }
                at += regions[r];
            }
            nodes[at].position = new Int3(0, 0, -1000);
            nodeArray = nodes;
        }
    }

    // The hand-built graph of the path tests, made when scanned: 5 by 5 plain nodes one unit
    // apart (node x + 5 z at (x, 0, z)) linked to their four neighbours at cost 100, diagonal
    // shortcuts 0-6 and 12-18 both ways at 141, a one-way link 4 to 20 at 566, node 7 not
    // walkable, and an island node 25 at (10, 0, 10) in its own area.
    public class HandBuiltGraph : TestGraph
    {
        public override void ScanGraph()
        {
            PathNode[] nodes = AllocateNodes(26);
            for (int i = 0; i < 25; i++)
            {
                nodes[i].position = new Int3((i % 5) * 100, 0, (i / 5) * 100);
                nodes[i].walkable = i != 7;
            }
            for (int i = 0; i < 25; i++)
            {
                int x = i % 5, z = i / 5;
                if (x > 0)
                    nodes[i].AddLink(nodes[i - 1], 100);
                if (x < 4)
                    nodes[i].AddLink(nodes[i + 1], 100);
                if (z > 0)
                    nodes[i].AddLink(nodes[i - 5], 100);
                if (z < 4)
                    nodes[i].AddLink(nodes[i + 5], 100);
            }
            nodes[0].AddLink(nodes[6], 141);
            nodes[6].AddLink(nodes[0], 141);
            nodes[12].AddLink(nodes[18], 141);
            nodes[18].AddLink(nodes[12], 141);
            nodes[4].AddLink(nodes[20], 566);
            nodes[25].position = new Int3(1000, 0, 1000);
            nodes[25].walkable = true;
            nodeArray = nodes;
        }
    }
}
