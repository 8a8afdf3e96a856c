// Hot loops of the graph store and the graph base: saving and loading a start-up cache of a large
// 8-connected node grid, the raw BinaryWriter/BinaryReader loops over as many ints, allocating
// nodes, and the base nearest-node scan. The native benchmark builds the nearest-node positions
// with the same generator.
using System;
using System.IO;
using KorvaEngine;
using Pathfinding;

namespace KorvaPathSearchBench
{
    // A graph type that saves no node data of its own.
    public class BenchGraph : NavGraph, IGraphPersistence
    {
        public void WriteSettings(PathGraphSerializer serializer) {}
        public void ReadSettings(PathGraphSerializer serializer) {}
        public void WriteNodes(PathNode[] nodes, PathGraphSerializer serializer) {}
        public void ReadNodes(PathNode[] nodes, PathGraphSerializer serializer) {}
    }

    public static class GraphFileLoops
    {
        const int kCacheMask = SerializerStaticData.CarryNodes | SerializerStaticData.CarryLinks |
                               SerializerStaticData.CarryLinkCosts | SerializerStaticData.CarryPositions |
                               SerializerStaticData.PackPenaltiesAndFlags;

        static PathFinder s_Finder;
        static byte[] s_Block;

        // A side x side grid on a torus, so that every node has exactly 8 links; returns the size
        // of its start-up cache in bytes.
        public static int SetupCache(int side)
        {
            s_Finder = new PathFinder();
            PathFinder.current = s_Finder;
            s_Finder.graphStore = new PathGraphStore();
            s_Finder.graphStore.graphTypes = new[] { typeof(BenchGraph) };
            BenchGraph graph = new BenchGraph();
            graph.pathFinder = s_Finder;
            PathNode[] nodes = graph.AllocateNodes(side * side);
            for (int z = 0; z < side; z++)
            {
                for (int x = 0; x < side; x++)
                {
                    PathNode node = nodes[z * side + x];
                    node.position = new Int3(x * 100, 0, z * 100);
                    node.walkable = true;
                }
            }
            for (int z = 0; z < side; z++)
            {
                for (int x = 0; x < side; x++)
                {
                    PathNode[] links = new PathNode[8];
                    int[] costs = new int[8];
                    int count = 0;
                    for (int dz = -1; dz <= 1; dz++)
                    {
                        for (int dx = -1; dx <= 1; dx++)
                        {
                            if (dx == 0 && dz == 0)
                                continue;
                            links[count] = nodes[((z + dz + side) % side) * side + (x + dx + side) % side];
                            costs[count] = dx != 0 && dz != 0 ? 141 : 100;
                            count++;
                        }
                    }
                    nodes[z * side + x].links = links;
                    nodes[z * side + x].linkCosts = costs;
                }
            }
            graph.nodeArray = nodes;
            s_Finder.graphStore.graphs = new NavGraph[] { graph };
            s_Block = Save(0);
            return s_Block.Length;
        }

        static byte[] Save(int unused)
        {
            PathGraphSerializer serializer = new PathGraphSerializer(s_Finder);
            serializer.nodeDataFlags = kCacheMask;
            return s_Finder.graphStore.SaveGraphsToBytes(serializer);
        }

        public static int SaveCache(int unused)
        {
            return Save(0).Length;
        }

        public static int LoadCache(int unused)
        {
            PathGraphStore store = s_Finder.graphStore;
            store.LoadGraphsFromBytes(new PathGraphSerializer(s_Finder), s_Block);
            return store.graphs[0].nodeArray.Length;
        }

        public static int RawWrite(int unused)
        {
            int count = s_Block.Length / 4;
            MemoryStream stream = new MemoryStream();
            BinaryWriter writer = new BinaryWriter(stream);
            for (int i = 0; i < count; i++)
                writer.Write(i);
            writer.Flush();
            return (int)stream.Length;
        }

        public static int RawRead(int unused)
        {
            int count = s_Block.Length / 4;
            BinaryReader reader = new BinaryReader(new MemoryStream(s_Block, false));
            int check = 0;
            for (int i = 0; i < count; i++)
                check ^= reader.ReadInt32();
            return check;
        }

        public static int AllocateNodes(int n)
        {
            return new BenchGraph().AllocateNodes(n).Length;
        }

        public static int Collections(int generation)
        {
            return GC.CollectionCount(generation);
        }

        // Area numbers over the start-up cache's grid (one region of side x side nodes).
        public static int NumberAreas(int unused)
        {
            PathFinder.current = s_Finder;
            s_Finder.NumberAreas();
            return s_Finder.areaCount;
        }

        // --- Nearest node ---

        static BenchGraph s_Scattered;
        static Vector3[] s_Queries;
        static NodeFilter s_Filter;

        static uint Next()
        {
            return PathSearchLoops.Next();
        }

        public const int kQueries = 100;

        // n nodes at random positions in a 1000-unit square, one in 16 unwalkable.
        public static int SetupNearest(int n)
        {
            PathSearchLoops.s_State = 777u;
            s_Scattered = new BenchGraph();
            s_Scattered.nodeArray = s_Scattered.AllocateNodes(n);
            for (int i = 0; i < n; i++)
            {
                PathNode node = s_Scattered.nodeArray[i];
                node.position = new Int3((int)(Next() % 100000u), (int)(Next() % 1000u), (int)(Next() % 100000u));
                node.walkable = (Next() & 15u) != 0;
            }
            s_Queries = new Vector3[kQueries];
            for (int q = 0; q < kQueries; q++)
                s_Queries[q] = new Vector3((Next() % 100000u) * 0.01f, 0f, (Next() % 100000u) * 0.01f);
            s_Filter = NodeFilter.Standard;
            return n;
        }

        public static int NearestQueries(int unused)
        {
            int check = 0;
            for (int q = 0; q < kQueries; q++)
            {
                NearestNodeResult result = s_Scattered.NearestNode(s_Queries[q], s_Filter, null);
                check += result.acceptedNode.position.x;
            }
            return check;
        }
    }
}
