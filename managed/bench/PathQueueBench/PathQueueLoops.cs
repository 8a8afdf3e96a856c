// Loops of the path queue benchmark, run on the whole engine's frames: a grid graph with a share
// of blocked cells and seeded pairs in one area each, paths queued through the path finder and
// answered on real frames (sliced or on the worker thread), and requesters asking on a schedule
// with the frames from each request to its callback recorded.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using Pathfinding;

namespace KorvaPathQueueBench
{
    public static class PathQueueLoops
    {
        static uint s_State;
        static GridGraphType s_Graph;
        static int s_Side;
        static PathFinder s_Finder;
        static int[] s_Starts, s_Ends;

        static uint Next()
        {
            uint x = s_State;
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            s_State = x;
            return x;
        }

        public const int kPairs = 200;

        // code = side * 100 + blocked percent: the grid and its pairs (the same for a side and
        // share in every run). The game's grid graph of one-unit cells at the world's origin (the
        // node of cell (x, z) at (x, 0, z)), each walkable cell linked to every walkable cell of
        // the eight around it, as a scan that cuts corners through blocked cells would link it:
        // the cells, their areas and so the pairs drawn from them are those of the grid before it
        // was a grid graph.
        public static long SetupGrid(int code)
        {
            int side = code / 100, blocked = code % 100;
            s_State = 2463534242u;
            bool[] walkable = new bool[side * side];
            for (int i = 0; i < walkable.Length; i++)
                walkable[i] = Next() % 100u >= (uint)blocked;
            // A grid of an earlier set-up leaves the registry of grids with nodes.
            if (s_Graph != null)
                GridGraphNode.UnregisterGraph(s_Graph);
            s_Side = side;
            s_Graph = Grid(side, walkable);
            return side * side;
        }

        static GridGraphType Grid(int side, bool[] walkable)
        {
            GridGraphType grid = new GridGraphType();
            grid.cellSize = 1f;
            grid.requestedSize = new Vector2(side, side);
            grid.gridCenter = new Vector3(side * 0.5f - 0.5f, 0f, side * 0.5f - 0.5f);
            grid.UpdatePlacement();
            grid.BuildNeighbourTables();
            int registry = GridGraphNode.RegisterGraph(grid);
            GridGraphNode[] cells = (GridGraphNode[])grid.AllocateNodes(side * side);
            for (int i = 0; i < cells.Length; i++)
            {
                GridGraphNode node = cells[i];
                node.SetCellIndex(i);
                node.SetRegistryIndex(registry);
                node.position = new Int3(i % side * 100, 0, i / side * 100);
                node.walkable = walkable[i];
            }
            for (int i = 0; i < cells.Length; i++)
            {
                if (!walkable[i])
                    continue;
                int x = i % side, z = i / side;
                for (int d = 0; d < 8; d++)
                {
                    int nx = x + grid.directionStepX[d], nz = z + grid.directionStepZ[d];
                    if (nx >= 0 && nz >= 0 && nx < side && nz < side && walkable[nz * side + nx])
                        cells[i].AddConnectionBit(d, 1);
                }
            }
            grid.cells = cells;
            grid.nodeArray = cells;
            return grid;
        }

        // A path finder of its own on a new object (worker != 0: searching on the worker thread),
        // holding the grid, its areas numbered, and the pairs: two walkable nodes of one area
        // numbered as a normal region, drawn from the generator.
        public static long StartFinder(int worker)
        {
            GameObject holder = new GameObject("Bench Path Finder");
            holder.active = false;
            PathFinder finder = holder.AddComponent<PathFinder>();
            finder.graphStore = new PathGraphStore();
            finder.searchOnWorker = worker != 0;
            finder.scanAtStart = false;
            finder.logDetail = PathLogDetail.Silent;
            finder.openListCapacity = s_Graph.nodeArray.Length * 2;
            holder.active = true;
            finder.graphs = new NavGraph[] { s_Graph };
            s_Graph.pathFinder = finder;
            finder.NumberAreas();
            s_Finder = finder;
            PathNode[] nodes = s_Graph.nodeArray;
            s_Starts = new int[kPairs];
            s_Ends = new int[kPairs];
            int made = 0;
            for (int tries = 0; made < kPairs && tries < 1000000; tries++)
            {
                int s = (int)(Next() % (uint)nodes.Length), t = (int)(Next() % (uint)nodes.Length);
                PathNode a = nodes[s], b = nodes[t];
                if (s == t || !a.walkable || !b.walkable || a.area != b.area || a.area == 0 || a.area == 254)
                    continue;
                s_Starts[made] = s;
                s_Ends[made] = t;
                made++;
            }
            return made;
        }

        public static long StopFinder(int unused)
        {
            if (s_Finder != null)
                KorvaEngine.Object.Destroy(s_Finder.gameObject);
            s_Finder = null;
            EngineHost.StepFrames(2);
            return 0;
        }

        public static long PairStart(int i) { return s_Starts[i]; }
        public static long PairEnd(int i) { return s_Ends[i]; }
        public static long Walkable(int i) { return s_Graph.nodeArray[i].walkable ? 1 : 0; }

        static Vector3 PointOf(int index)
        {
            return Int3.ToVector3(s_Graph.nodeArray[index].position);
        }

        static long s_Expanded;
        static int s_Answered;
        static int s_Frames;

        public static long LastFrames(int unused) { return s_Frames; }

        // Queues count paths (the pairs in turn) through the path finder and steps frames until
        // each is answered; the nodes the searches expanded.
        public static long QueueAndAnswer(int count)
        {
            PathFinder.current = s_Finder;
            s_Expanded = 0;
            s_Answered = 0;
            PathCallback done = p => {
                s_Answered++;
                s_Expanded += p.expandedCount;
            };
            int first = EngineHost.frameCount;
            for (int i = 0; i < count; i++)
            {
                int k = i % kPairs;
                Path path = PathFinder.TakeRecycledPath();
                path.Setup(PointOf(s_Starts[k]), PointOf(s_Ends[k]), done, true);
                PathFinder.QueuePath(path);
            }
            for (int frame = 0; s_Answered < count && frame < 1000000; frame++)
                EngineHost.StepFrames(1);
            s_Frames = EngineHost.frameCount - first;
            return s_Expanded;
        }

        static QueuedPathsFloor s_Floor;

        // The plain C# search of the same pairs (QueuedPathsFloor) checked against the path
        // finder's: count pairs queued through the finder and searched by the floor must find the
        // same path each, cell for cell, after as many expansions (a path of the same cost through
        // other cells would be another search's work). 0 when they agree, else 1 + the first pair
        // that differs.
        public static long CheckQueuedFloor(int count)
        {
            GridGraphNode[] grid = s_Graph.cells;
            byte[] links = new byte[grid.Length];
            for (int i = 0; i < links.Length; i++)
                links[i] = (byte)grid[i].gridLinks;
            s_Floor = new QueuedPathsFloor(s_Side, links, s_Graph.directionIndexSteps, s_Graph.directionCosts);
            int[][] cells = new int[count][];
            int[] expanded = new int[count];
            int answered = 0;
            PathFinder.current = s_Finder;
            for (int i = 0; i < count; i++)
            {
                int k = i % kPairs, slot = i;
                Path path = PathFinder.TakeRecycledPath();
                path.Setup(PointOf(s_Starts[k]), PointOf(s_Ends[k]), p => {
                    answered++;
                    if (p.failed || p.nodes == null)
                        return;
                    int[] found = new int[p.nodes.Length];
                    for (int n = 0; n < found.Length; n++)
                    {
                        Int3 at = p.nodes[n].position;
                        found[n] = at.z / 100 * s_Side + at.x / 100;
                    }
                    cells[slot] = found;
                    expanded[slot] = p.expandedCount;
                }, true);
                PathFinder.QueuePath(path);
            }
            for (int frame = 0; answered < count && frame < 1000000; frame++)
                EngineHost.StepFrames(1);
            for (int i = 0; i < count; i++)
            {
                int k = i % kPairs;
                int[] want = cells[i];
                if (want == null || s_Floor.Search(s_Starts[k], s_Ends[k]) != expanded[i] ||
                    s_Floor.resultCount != want.Length)
                    return 1 + i;
                for (int n = 0; n < want.Length; n++)
                    if (s_Floor.resultCells[n] != want[n])
                        return 1 + i;
            }
            return 0;
        }

        // count paths (the pairs in turn) searched by the floor; the nodes it expanded.
        public static long FloorPaths(int count)
        {
            long expanded = 0;
            for (int i = 0; i < count; i++)
            {
                int k = i % kPairs;
                expanded += s_Floor.Search(s_Starts[k], s_Ends[k]);
            }
            return expanded;
        }

        // A whole collection, finished, so that no collection of the set-up's garbage (the grid is
        // millions of objects on the larger sides) runs beside a timed loop.
        public static long Collect(int unused)
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            return 0;
        }

        public static long SetLogDetail(int detail)
        {
            s_Finder.logDetail = (PathLogDetail)detail;
            return 0;
        }

        public static long SetBudget(int microseconds)
        {
            s_Finder.frameBudgetMs = microseconds / 1000f;
            return 0;
        }

        // Requesters asking for paths on a schedule; the frames from each request to its callback.
        static List<int> s_Latencies = new List<int>();
        static int s_Cancelled;

        public static long LatencyPercentile(int percent)
        {
            if (s_Latencies.Count == 0)
                return -1;
            s_Latencies.Sort();
            int at = (int)Math.Ceiling(percent / 100.0 * s_Latencies.Count) - 1;
            return s_Latencies[Math.Max(0, Math.Min(s_Latencies.Count - 1, at))];
        }

        public static long Cancelled(int unused) { return s_Cancelled; }
        public static long Answered(int unused) { return s_Latencies.Count; }

        // code = requesters * 100 + frames between a requester's requests; 300 frames (10 s at
        // 30 frames a second), requesters spread over the interval. Returns the requests made.
        public static long RunRequesters(int code)
        {
            PathFinder.current = s_Finder;
            int requesters = code / 100, interval = code % 100;
            s_Latencies.Clear();
            s_Cancelled = 0;
            PathRequester[] units = new PathRequester[requesters];
            int[] askedIn = new int[requesters];
            Path[] asked = new Path[requesters];
            for (int r = 0; r < requesters; r++)
            {
                GameObject unit = new GameObject("Unit " + r);
                units[r] = unit.AddComponent<PathRequester>();
            }
            int requests = 0;
            for (int frame = 0; frame < 300; frame++)
            {
                for (int r = 0; r < requesters; r++)
                {
                    if ((frame + r) % interval != 0)
                        continue;
                    int k = (int)(Next() % (uint)kPairs);
                    int who = r;
                    if (asked[r] != null && !asked[r].delivered)
                        s_Cancelled++;
                    askedIn[r] = EngineHost.frameCount;
                    asked[r] = units[r].RequestPath(PointOf(s_Starts[k]), PointOf(s_Ends[k]),
                                                    p => s_Latencies.Add(EngineHost.frameCount - askedIn[who]), -1);
                    requests++;
                }
                EngineHost.StepFrames(1);
            }
            for (int frame = 0; frame < 3000; frame++)
            {
                bool all = true;
                foreach (Path p in asked)
                    all &= p == null || p.delivered;
                if (all)
                    break;
                EngineHost.StepFrames(1);
            }
            foreach (PathRequester unit in units)
                KorvaEngine.Object.Destroy(unit.gameObject);
            EngineHost.StepFrames(1);
            return requests;
        }
    }
}
