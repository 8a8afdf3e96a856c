// Hot loops of the path search over the game's kernel types: open-list pushes and pops, a
// search over an 8-connected grid of nodes, and integer-position conversions. Each Setup builds
// its data once; each loop returns a value so that nothing is optimised away. The native
// benchmark builds the same data with the same generator.
using KorvaEngine;
using Pathfinding;

namespace KorvaPathSearchBench
{
    public static class PathSearchLoops
    {
        internal static uint s_State;

        // xorshift32, seeded per setup; the graph loops draw from it too.
        internal static uint Next()
        {
            uint x = s_State;
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            s_State = x;
            return x;
        }

        // --- Open list ---

        static PathNode[] s_HeapNodes;
        static NodeBinaryHeap s_Heap;

        public static int SetupHeap(int n)
        {
            s_State = 12345u;
            s_HeapNodes = new PathNode[n];
            for (int i = 0; i < n; i++)
            {
                s_HeapNodes[i] = new PathNode();
                s_HeapNodes[i].g = (int)(Next() & 0x3FFFFFFFu);
            }
            s_Heap = new NodeBinaryHeap(n + 2);
            return n;
        }

        public static int HeapPushPop(int n)
        {
            NodeBinaryHeap heap = s_Heap;
            PathNode[] nodes = s_HeapNodes;
            heap.count = 1;
            for (int i = 0; i < n; i++)
                heap.Add(nodes[i]);
            int check = 0;
            while (heap.count > 1)
                check ^= heap.RemoveMin().g;
            return check;
        }

        // --- Grid search ---

        static PathNode[] s_Grid;
        static NodeBinaryHeap s_Open;
        static Path s_Path;

        // A side x side grid at one world unit per cell, 8-connected (straight links cost 100,
        // diagonal ones 141), with a wall across most of the middle column.
        public static int SetupGrid(int side)
        {
            s_Grid = new PathNode[side * side];
            for (int z = 0; z < side; z++)
            {
                for (int x = 0; x < side; x++)
                {
                    PathNode node = new PathNode();
                    node.position = new Int3(x * 100, 0, z * 100);
                    node.walkable = !(x == side / 2 && z < side - 10);
                    s_Grid[z * side + x] = node;
                }
            }
            for (int z = 0; z < side; z++)
            {
                for (int x = 0; x < side; x++)
                {
                    int count = 0;
                    PathNode[] links = new PathNode[8];
                    int[] costs = new int[8];
                    for (int dz = -1; dz <= 1; dz++)
                    {
                        for (int dx = -1; dx <= 1; dx++)
                        {
                            int nx = x + dx, nz = z + dz;
                            if ((dx == 0 && dz == 0) || nx < 0 || nz < 0 || nx >= side || nz >= side)
                                continue;
                            links[count] = s_Grid[nz * side + nx];
                            costs[count] = dx != 0 && dz != 0 ? 141 : 100;
                            count++;
                        }
                    }
                    PathNode node = s_Grid[z * side + x];
                    node.links = new PathNode[count];
                    node.linkCosts = new int[count];
                    System.Array.Copy(links, node.links, count);
                    System.Array.Copy(costs, node.linkCosts, count);
                }
            }
            s_Open = new NodeBinaryHeap(side * side * 4);
            s_Path = new Path();
            s_Path.heuristicKind = HeuristicKind.Euclidean;
            s_Path.heuristicWeight = 1f;
            s_Path.searchId = 0;
            return side * side;
        }

        // One search from the corner (0, 0) to the far side; returns the nodes expanded.
        public static int GridSearch(int side)
        {
            Path path = s_Path;
            path.searchId++;
            if (path.searchId > 65535)
            {
                for (int i = 0; i < s_Grid.Length; i++)
                    s_Grid[i].searchId = 0;
                path.searchId = 1;
            }
            NodeBinaryHeap open = s_Open;
            PathNode start = s_Grid[0];
            PathNode target = s_Grid[(side / 3) * side + side - 1];
            Int3 goal = target.position;
            open.count = 1;
            start.searchId = path.searchId;
            start.parent = null;
            start.g = 0;
            start.ComputeH(goal, path.heuristicKind, path.heuristicWeight);
            PathNode current = start;
            int expanded = 0;
            while (current != target)
            {
                current.ExpandNeighbours(open, goal, path);
                expanded++;
                if (open.count <= 1)
                    break;
                current = open.RemoveMin();
            }
            return expanded;
        }

        // The same search run by a path object: BeginSearch from the start node, SearchStep
        // without a time limit, and the result chain built; returns the nodes expanded.
        static PathFinder s_Finder;
        static Path s_Request;

        public static int SetupPathSearch(int side)
        {
            s_Finder = new PathFinder();
            s_Finder.openList = new NodeBinaryHeap(side * side * 4);
            PathFinder.current = s_Finder;
            s_Request = new Path();
            return side * side;
        }

        public static int PathObjectSearch(int side)
        {
            PathFinder.current = s_Finder;
            Path path = s_Request;
            int id = path.searchId + 1;
            if (id > 65535)
            {
                for (int i = 0; i < s_Grid.Length; i++)
                    s_Grid[i].searchId = 0;
                id = 1;
            }
            path.failed = false;
            path.reachedEnd = false;
            path.expandedCount = 0;
            path.completionCallback = null;
            path.searchId = id;
            path.startNode = s_Grid[0];
            path.endNode = s_Grid[(side / 3) * side + side - 1];
            path.startInt = path.startNode.position;
            path.targetInt = path.endNode.position;
            path.BeginSearch();
            path.SearchStep(float.MaxValue);
            path.RestoreEndNodeCosts(path);
            return path.expandedCount;
        }

        // --- Integer positions ---

        static Vector3[] s_Vectors;
        static Int3[] s_Offsets;

        public static int SetupPositions(int n)
        {
            s_State = 777u;
            s_Vectors = new Vector3[n];
            s_Offsets = new Int3[n];
            for (int i = 0; i < n; i++)
            {
                s_Vectors[i] = new Vector3(((int)(Next() % 2000001u) - 1000000) / 64f,
                                           ((int)(Next() % 2000001u) - 1000000) / 64f,
                                           ((int)(Next() % 2000001u) - 1000000) / 64f);
                s_Offsets[i] = new Int3((int)(Next() % 200001u) - 100000, (int)(Next() % 2001u) - 1000,
                                        (int)(Next() % 200001u) - 100000);
            }
            return n;
        }

        public static int FromVector3Loop(int n)
        {
            Vector3[] vectors = s_Vectors;
            int sum = 0;
            for (int i = 0; i < n; i++)
            {
                Int3 p = Int3.FromVector3(vectors[i]);
                sum += p.x ^ p.y ^ p.z;
            }
            return sum;
        }

        public static int CostLengthLoop(int n)
        {
            Int3[] offsets = s_Offsets;
            int sum = 0;
            for (int i = 0; i < n; i++)
                sum += offsets[i].CostLength;
            return sum;
        }
    }
}
