// Loops of the grid graph benchmark, on the whole engine: a generated scene of a ground box and
// obstacle boxes on their own layer, scanned by a grid graph (and the same physics questions a
// scan asks, from managed code, for the native reference to mirror); searches on grids with a
// share of blocked cells; the ring search with a filter that accepts nothing; line tests; and
// point graph scans against the same casts in a bare loop; region updates of the scene's grid,
// runs of graph updates on a large grid (each renumbering every node's area) and loading a
// grid's start-up cache; frames with 200 path movers walking the scanned scene.
using System;
using System.Collections.Generic;
using MemoryStream = System.IO.MemoryStream;
using BinaryReader = System.IO.BinaryReader;
using KorvaEngine;
using KorvaTestHost;
using Pathfinding;

namespace KorvaGridGraphBench
{
    class RejectAll : NodeFilter
    {
        public override bool Accepts(PathNode node)
        {
            return false;
        }
    }

    public static class GridGraphLoops
    {
        public const int kObstacleLayer = 8;
        static uint s_State;
        static PathFinder s_Finder;
        static GridGraphType s_Grid;
        static readonly List<GameObject> s_Scene = new List<GameObject>();
        static int s_Side;
        static int[] s_Starts, s_Ends;
        static PointGraphType s_Points;
        // The code of the search grid SetupSearchGrid made, while nothing has changed it since: the
        // library calls a benchmark again for each round count it tries, and a 1,024² grid takes
        // a second to make.
        static int s_KeptSearchGrid = -1;

        static uint Next()
        {
            uint x = s_State;
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            s_State = x;
            return x;
        }

        static void EnsureFinder()
        {
            if (s_Finder != null)
                return;
            GameObject holder = new GameObject("Bench Path Finder");
            holder.active = false;
            s_Finder = holder.AddComponent<PathFinder>();
            s_Finder.graphStore = new PathGraphStore();
            s_Finder.logDetail = PathLogDetail.Silent;
            s_Finder.scanAtStart = false;
            s_Finder.openListCapacity = 1 << 22;
            holder.active = true;
        }

        static void ClearScene()
        {
            foreach (GameObject o in s_Scene)
                KorvaEngine.Object.Destroy(o);
            s_Scene.Clear();
            EngineHost.StepFrames(1);
        }

        // code = side * 100 + blocked percent: a ground box under side x side cells at the origin
        // corner and obstacle boxes (1 to 4 cells a side, 2 high) until the share is covered.
        public static long SetupScene(int code)
        {
            EnsureFinder();
            s_KeptSearchGrid = -1;
            ClearScene();
            int side = code / 100, share = code % 100;
            s_Side = side;
            s_State = 88172645u;
            GameObject ground = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            ground.transform.position = new Vector3(side * 0.5f, -0.5f, side * 0.5f);
            ground.transform.localScale = new Vector3(side, 1f, side);
            s_Scene.Add(ground);
            bool[] covered = new bool[side * side];
            int count = 0;
            while (count * 100 < share * side * side)
            {
                int w = 1 + (int)(Next() % 4), d = 1 + (int)(Next() % 4);
                int x = (int)(Next() % (uint)(side - w + 1)), z = (int)(Next() % (uint)(side - d + 1));
                GameObject box = GameObject.CreatePrimitive(PrimitiveShape.Cube);
                box.transform.position = new Vector3(x + w * 0.5f, 1f, z + d * 0.5f);
                box.transform.localScale = new Vector3(w, 2f, d);
                box.layer = kObstacleLayer;
                s_Scene.Add(box);
                for (int a = x; a < x + w; a++)
                    for (int b = z; b < z + d; b++)
                        if (!covered[b * side + a])
                        {
                            covered[b * side + a] = true;
                            count++;
                        }
            }
            EngineHost.StepFrames(2);
            s_Grid = NewGrid(side, true);
            return s_Scene.Count;
        }

        static GridGraphType NewGrid(int side, bool physics)
        {
            s_Finder.graphStore.graphs = null;
            GridGraphNode.registeredGraphs = null;
            GridGraphType grid = (GridGraphType)s_Finder.graphStore.AddGraphOfType(typeof(GridGraphType));
            grid.gridCenter = new Vector3(side * 0.5f, 0f, side * 0.5f);
            grid.requestedSize = new Vector2(side, side);
            grid.collisionTester.obstacleLayers = 1 << kObstacleLayer;
            grid.collisionTester.groundLayers = 1;
            grid.collisionTester.shapeDiameter = 0.6f;
            grid.collisionTester.groundCheck = physics;
            grid.collisionTester.obstacleCheck = physics;
            return grid;
        }

        // One scan of the scene's grid; the cells scanned.
        public static long Scan(int unused)
        {
            s_Grid.ScanGraph();
            s_Grid.LinkOtherGrids(s_Finder);
            return s_Grid.cells.Length;
        }

        // The cell centres the native reference probes, and what the scan found there.
        public static long CellX(int i) { return i % s_Side; }
        public static long CellZ(int i) { return i / s_Side; }
        public static long Walkable(int i) { return s_Grid.cells[i].walkable ? 1 : 0; }

        // code = side * 100 + blocked percent: a grid without physics whose cells are blocked by
        // the seeded generator and reconnected, 8 neighbours with corner cutting, with seeded
        // pairs of walkable cells in one area.
        public static long SetupSearchGrid(int code)
        {
            EnsureFinder();
            if (code == s_KeptSearchGrid)
                return s_Starts.Length;
            int side = code / 100, blocked = code % 100;
            s_Side = side;
            s_State = 2463534242u;
            s_Grid = NewGrid(side, false);
            s_Grid.ScanGraph();
            s_Grid.LinkOtherGrids(s_Finder);
            GridGraphNode[] cells = s_Grid.cells;
            for (int i = 0; i < cells.Length; i++)
                cells[i].walkable = Next() % 100 >= (uint)blocked;
            for (int i = 0; i < cells.Length; i++)
                s_Grid.ConnectNode(cells, i % side, i / side, cells[i]);
            foreach (GridGraphNode node in cells)
                node.graphIndex = 0;
            s_Finder.smallAreaLimit = 0;
            s_Finder.NumberAreas();
            s_Starts = new int[100];
            s_Ends = new int[100];
            for (int p = 0; p < 100; p++)
            {
                int s, t;
                do
                {
                    s = (int)(Next() % (uint)cells.Length);
                    t = (int)(Next() % (uint)cells.Length);
                } while (!cells[s].walkable || !cells[t].walkable || cells[s].area != cells[t].area || s == t);
                s_Starts[p] = s;
                s_Ends[p] = t;
            }
            s_KeptSearchGrid = code;
            return 100;
        }

        public static long PairStart(int i) { return s_Starts[i]; }
        public static long PairEnd(int i) { return s_Ends[i]; }
        public static long Links(int i) { return s_Grid.cells[i].gridLinks; }

        // count searches of the seeded pairs, directly on the path object (no frames); the nodes
        // expanded in all (a pair the search does not reach counts its expansions too).
        public static long Search(int count)
        {
            long expanded = 0;
            s_Finder.heuristicKind = (int)HeuristicKind.Euclidean;
            for (int i = 0; i < count; i++)
            {
                int k = i % s_Starts.Length;
                Path p = new Path(Int3.ToVector3(s_Grid.cells[s_Starts[k]].position),
                                  Int3.ToVector3(s_Grid.cells[s_Ends[k]].position), null);
                p.PrepareSearch();
                p.BeginSearch();
                p.SearchStep(float.MaxValue);
                expanded += p.expandedCount;
                PathFinder.queueHead = null;
            }
            return expanded;
        }

        // count ring searches from the grid's centre with a filter that accepts nothing.
        public static long NearestRejected(int count)
        {
            RejectAll none = new RejectAll();
            Vector3 centre = s_Grid.gridCenter;
            long found = 0;
            for (int i = 0; i < count; i++)
                found += s_Grid.NearestSuitableNode(centre, none, null).node != null ? 1 : 0;
            return found;
        }

        // code = cells * 1000 + count: count line tests along a free row of that many cells.
        // Every cell of the search grid walkable, as the line tests want it.
        public static long OpenSearchGrid(int unused)
        {
            s_KeptSearchGrid = -1;
            GridGraphNode[] all = s_Grid.cells;
            for (int i = 0; i < all.Length; i++)
                all[i].walkable = true;
            return all.Length;
        }

        public static long LineTests(int code)
        {
            int cells = code / 1000, count = code % 1000;
            Vector3 from = new Vector3(0.5f, 0f, 0.5f), to = new Vector3(0.5f + cells, 0f, 0.5f);
            long blocked = 0;
            for (int i = 0; i < count; i++)
                blocked += s_Grid.TestLine(from, to) ? 1 : 0;
            return blocked;
        }

        // n points in a ring of walls on the ground at x, z 5000: a point graph over them, with
        // rays both ways.
        public static long SetupPoints(int n)
        {
            EnsureFinder();
            ClearScene();
            s_KeptSearchGrid = -1;
            s_State = 99991u;
            GameObject root = new GameObject("Bench Points");
            s_Scene.Add(root);
            for (int i = 0; i < n; i++)
            {
                GameObject point = new GameObject("P");
                point.transform.position =
                    new Vector3(5000f + Next() % 4000 * 0.01f, 1f, 5000f + Next() % 4000 * 0.01f);
                point.transform.parent = root.transform;
            }
            for (int i = 0; i < 20; i++)
            {
                GameObject wall = GameObject.CreatePrimitive(PrimitiveShape.Cube);
                wall.transform.position = new Vector3(5000f + Next() % 4000 * 0.01f, 1f, 5000f + Next() % 4000 * 0.01f);
                wall.transform.localScale = new Vector3(3f, 2f, 0.2f);
                s_Scene.Add(wall);
            }
            EngineHost.StepFrames(2);
            s_Finder.graphStore.graphs = null;
            s_Points = (PointGraphType)s_Finder.graphStore.AddGraphOfType(typeof(PointGraphType));
            s_Points.RootTransform = root.transform;
            s_Points.RaycastMask = -1;
            return n;
        }

        public static long PointScan(int unused)
        {
            s_Points.ScanGraph();
            int links = 0;
            foreach (PathNode node in s_Points.nodeArray)
                links += node.links.Length;
            return links;
        }

        // The point graph's casts alone: every ordered pair, the ray there and the ray back.
        public static long PointCasts(int unused)
        {
            PathNode[] nodes = s_Points.nodeArray;
            int free = 0;
            for (int i = 0; i < nodes.Length; i++)
            {
                Vector3 a = Int3.ToVector3(nodes[i].position);
                for (int j = 0; j < nodes.Length; j++)
                {
                    Vector3 b = Int3.ToVector3(nodes[j].position);
                    float distance = (b - a).magnitude;
                    if (!Physics.Raycast(new Ray(a, b - a), distance, -1) &&
                        !Physics.Raycast(new Ray(b, a - b), distance, -1))
                        free++;
                }
            }
            return free;
        }

        // --- Graph updates ---

        // A re-evaluation of a side x side box of cells at the centre of the scene's grid (the
        // default request: physics re-scan, then the ring around it reconnected); the cells in
        // the box.
        public static long RegionUpdate(int side)
        {
            float c = s_Side * 0.5f;
            Bounds box = new Bounds(new Vector3(c, 1f, c), new Vector3(side - 0.2f, 2f, side - 0.2f));
            s_Grid.ApplyRegionUpdate(new GraphUpdateRequest(box));
            return side * side;
        }

        // One run of graph updates as a destructible's change makes it, on the grid of
        // SetupSearchGrid: a walkability request over 4 x 4 cells at the centre, blocking on odd
        // calls and freeing on even ones, applied at once (worker mode, no throttle) and followed
        // by the renumbering of every node's area; the area count.
        public static long UpdateRun(int call)
        {
            s_KeptSearchGrid = -1;
            PathFinder.current = s_Finder;
            s_Finder.searchOnWorker = true;
            s_Finder.throttleGraphUpdates = false;
            float c = s_Side * 0.5f;
            GraphUpdateRequest request =
                new GraphUpdateRequest(new Bounds(new Vector3(c, 0f, c), new Vector3(3.8f, 1f, 3.8f)));
            request.changeWalkability = true;
            request.walkableValue = (call & 1) == 0;
            s_Finder.QueueGraphUpdate(request);
            s_Finder.searchOnWorker = false;
            return s_Finder.areaCount;
        }

        public static long GridWalkable(int i) { return s_Grid.cells[i].walkable ? 1 : 0; }

        static byte[] s_Cache;
        static int s_CacheSide;

        // The grid of SetupSearchGrid with all its node data as a start-up cache, made once for a
        // side; its bytes.
        public static long SetupGridCache(int side)
        {
            if (s_Cache != null && s_CacheSide == side)
                return s_Cache.Length;
            SetupSearchGrid(side * 100 + 20);
            s_Finder.graphStore.StoreStartupCache(0x1F);
            s_Cache = s_Finder.graphStore.startupCache;
            s_CacheSide = side;
            return s_Cache.Length;
        }

        // Loads the cache into the path finder's store, as a level starts from it.
        public static long LoadGridCache(int unused)
        {
            s_KeptSearchGrid = -1;
            PathGraphStore store = s_Finder.graphStore;
            store.LoadGraphsFromBytes(new PathGraphSerializer(s_Finder), s_Cache);
            return store.graphs[0].nodeArray.Length;
        }

        // The bare reading loop over as many bytes: 32-bit integers from a BinaryReader.
        public static long RawReadGridCache(int unused)
        {
            int count = s_Cache.Length / 4;
            BinaryReader reader = new BinaryReader(new MemoryStream(s_Cache, false));
            int check = 0;
            for (int i = 0; i < count; i++)
                check ^= reader.ReadInt32();
            return check;
        }

        static GridCacheFloor s_Floor;

        // The plain C# load of the same cache (GridCacheFloor), given the grid's shape, checked
        // against the graph's own load node by node: 0 when every node's fields are the same,
        // else 1 + the first node that differs (-1 when the floor could not read the cache).
        public static long CheckGridCacheFloor(int unused)
        {
            GridGraphType grid = (GridGraphType)s_Finder.graphStore.graphs[0];
            s_Floor = new GridCacheFloor();
            Matrix4x4 m = grid.placementMatrix;
            float[] row = { m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13,
                            m.m20, m.m21, m.m22, m.m23, m.m30, m.m31, m.m32, m.m33 };
            Array.Copy(row, s_Floor.matrix, 16);
            s_Floor.cellsX = grid.cellsX;
            s_Floor.cellsZ = grid.cellsZ;
            s_Floor.registry = GridGraphNode.RegisterGraph(grid);
            LoadGridCache(0);
            if (!s_Floor.Load(s_Cache))
                return -1;
            PathNode[] loaded = s_Finder.graphStore.graphs[0].nodeArray;
            if (loaded.Length != s_Floor.nodes.Length)
                return -1;
            for (int i = 0; i < loaded.Length; i++)
            {
                GridGraphNode node = (GridGraphNode)loaded[i];
                FloorGridNode f = s_Floor.nodes[i];
                if (node.position.x != f.x || node.position.y != f.y || node.position.z != f.z ||
                    node.penalty != f.penalty || node.flags != f.flags || node.indexAndGraph != f.indexAndGraph ||
                    (node.links == null ? 0 : node.links.Length) != f.linkCount ||
                    node.graphIndex != (f.flags >> 18 & 0x1F))
                    return 1 + i;
            }
            return 0;
        }

        public static long FloorLoadGridCache(int unused)
        {
            s_Floor.Load(s_Cache);
            return s_Floor.nodes.Length;
        }

        // The start-up cache's bytes four at a time (little-endian, zeros past the end), for the
        // native reference.
        public static long GridCacheWord(int i)
        {
            long word = 0;
            for (int k = 3; k >= 0; k--)
            {
                int at = 4 * i + k;
                word = (word << 8) | (at < s_Cache.Length ? s_Cache[at] : 0u);
            }
            return word;
        }

        // What the native reference takes from the grid's settings instead of reading them (the
        // same for every load, where the nodes are the load's work): 0-15 the placement
        // matrix's elements as float bits, row by row, 16 and 17 the cell counts, 18 the grid's
        // registry position.
        public static long GridCacheShape(int k)
        {
            GridGraphType grid = (GridGraphType)s_Finder.graphStore.graphs[0];
            if (k < 16)
            {
                Matrix4x4 m = grid.placementMatrix;
                float[] row = { m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13,
                                m.m20, m.m21, m.m22, m.m23, m.m30, m.m31, m.m32, m.m33 };
                return BitConverter.ToInt32(BitConverter.GetBytes(row[k]), 0);
            }
            if (k == 16)
                return grid.cellsX;
            if (k == 17)
                return grid.cellsZ;
            return GridGraphNode.RegisterGraph(grid);
        }

        // After LoadGridCache, node code / 8's field code % 8: 0-2 the position, 3 the penalty,
        // 4 the flags, 5 the cell index and registry word, 6 the link count, 7 the graph index.
        public static long LoadedGridNodeValue(int code)
        {
            GridGraphNode node = (GridGraphNode)s_Finder.graphStore.graphs[0].nodeArray[code / 8];
            switch (code % 8)
            {
            case 0:
                return node.position.x;
            case 1:
                return node.position.y;
            case 2:
                return node.position.z;
            case 3:
                return node.penalty;
            case 4:
                return node.flags;
            case 5:
                return node.indexAndGraph;
            case 6:
                return node.links == null ? -1 : node.links.Length;
            }
            return node.graphIndex;
        }

        public static long Collections(int generation)
        {
            return GC.CollectionCount(generation);
        }

        // The runtime has the count, but the profile the assemblies are compiled against does
        // not declare it.
        static readonly Func<long> s_AllocatedBytes = (Func<long>)Delegate.CreateDelegate(
            typeof(Func<long>), typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));

        // Bytes the calling thread has allocated on the managed heap so far.
        public static long AllocatedBytes(int unused)
        {
            return s_AllocatedBytes();
        }

        // A whole collection with its finalizers run, so that a timed loop starts on a heap that
        // holds no garbage of the set-up or of the benchmark before it.
        public static long CollectAll(int unused)
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            return GC.CollectionCount(1);
        }

        // --- Mesh graphs ---

        static Vector3[] s_FloorVertices;
        static int[] s_FloorTriangles;
        static MeshGraphType s_Mesh;
        static Vector3[] s_Queries;
        static PathNode[] s_IndexedNodes;
        static Dictionary<PathNode, int> s_NodeIndex;

        // Where a node stands in the floor's node array (-1 for none): the references ask for
        // tens of thousands of nodes, and a search of the array for each took seconds.
        static int IndexOfNode(PathNode node)
        {
            if (s_IndexedNodes != s_Mesh.nodeArray)
            {
                s_NodeIndex = new Dictionary<PathNode, int>();
                for (int i = 0; i < s_Mesh.nodeArray.Length; i++)
                    s_NodeIndex[s_Mesh.nodeArray[i]] = i;
                s_IndexedNodes = s_Mesh.nodeArray;
            }
            int at;
            return node != null && s_NodeIndex.TryGetValue(node, out at) ? at : -1;
        }

        // A floor of side x side unit quads (two triangles each, about the given count), every
        // quad with corners of its own and its diagonal alternating, built once; the nodes.
        public static long SetupMeshFloor(int triangles)
        {
            int side = (int)Math.Sqrt(triangles / 2);
            List<Vector3> v = new List<Vector3>();
            List<int> t = new List<int>();
            for (int z = 0; z < side; z++)
                for (int x = 0; x < side; x++)
                {
                    int at = v.Count;
                    v.Add(new Vector3(x, 0f, z));
                    v.Add(new Vector3(x, 0f, z + 1));
                    v.Add(new Vector3(x + 1, 0f, z + 1));
                    v.Add(new Vector3(x + 1, 0f, z));
                    if (((x + z) & 1) == 0)
                        t.AddRange(new[] { at, at + 1, at + 2, at, at + 2, at + 3 });
                    else
                        t.AddRange(new[] { at, at + 1, at + 3, at + 1, at + 2, at + 3 });
                }
            s_FloorVertices = v.ToArray();
            s_FloorTriangles = t.ToArray();
            s_Mesh = new MeshGraphType();
            s_Mesh.GenerateMatrix();
            MeshGraphMeshBuild(0);
            return s_Mesh.nodeArray.Length;
        }

        // The whole build: placement, merging, nodes, links and the box tree.
        static MeshBuildFloor s_BuildFloor;

        // The plain C# build of the same floor (MeshBuildFloor) checked against the graph's own
        // build: 0 when the merged triangles and vertices, every node (walkable, centre, corners,
        // links and costs in order), the vertices' world positions and the box tree are the same;
        // else a code for the first that differs (1 triangles, 2 vertices, 3 nodes, 4 duplicates,
        // 5 the tree).
        public static long CheckMeshBuildFloor(int unused)
        {
            MeshBuildFloor f = new MeshBuildFloor();
            f.meshVertices = new float[s_FloorVertices.Length * 3];
            for (int i = 0; i < s_FloorVertices.Length; i++)
            {
                f.meshVertices[3 * i] = s_FloorVertices[i].x;
                f.meshVertices[3 * i + 1] = s_FloorVertices[i].y;
                f.meshVertices[3 * i + 2] = s_FloorVertices[i].z;
            }
            f.meshTriangles = (int[])s_FloorTriangles.Clone();
            for (int i = 0; i < 16; i++)
                f.m[i] = s_Mesh.placementMatrix[i / 4, i % 4];
            s_BuildFloor = f;
            MeshGraphMeshBuild(0);
            f.Build();
            if (f.tris.Length != s_Mesh.triangles.Length)
                return 1;
            for (int i = 0; i < f.tris.Length; i++)
                if (f.tris[i] != s_Mesh.triangles[i])
                    return 1;
            Int3[] verts = s_Mesh.vertices;
            if (f.tree.vertices.Length != verts.Length * 3)
                return 2;
            for (int i = 0; i < verts.Length; i++)
                if (f.tree.vertices[3 * i] != verts[i].x || f.tree.vertices[3 * i + 1] != verts[i].y ||
                    f.tree.vertices[3 * i + 2] != verts[i].z)
                    return 2;
            List<int> want = new List<int>();
            for (int n = 0; n < f.nodeX.Length; n++)
            {
                want.Add((f.nodeFlags[n] & MeshBuildFloor.WalkableFlag) != 0 ? 1 : 0);
                want.Add(f.nodeX[n]);
                want.Add(f.nodeY[n]);
                want.Add(f.nodeZ[n]);
                for (int c = 0; c < 3; c++)
                    want.Add(f.tree.corners[3 * n + c]);
                want.Add(f.linkCount[n]);
                for (int k = 0; k < f.linkCount[n]; k++)
                {
                    want.Add(f.links[f.firstLink[n] + k]);
                    want.Add(f.costs[f.firstLink[n] + k]);
                }
            }
            foreach (float p in f.positions)
                want.Add(FloatBits(p));
            SetupMeshNodeDump(0);
            if (want.Count != s_NodeDump.Length)
                return 3;
            for (int i = 0; i < want.Count; i++)
                if (want[i] != s_NodeDump[i])
                    return 3;
            if (f.duplicates != 0)
                return 4;
            SetupMeshTreeDump(0);
            return f.tree.SameAs(s_TreeDump) ? 0 : 5;
        }

        public static long FloorMeshBuild(int unused)
        {
            s_BuildFloor.Build();
            return s_BuildFloor.nodeX.Length;
        }

        public static long MeshGraphMeshBuild(int unused)
        {
            // The build renumbers the corners in place: each round starts from the mesh's own,
            // copied into the array of the last round as the floor copies them.
            if (s_Mesh.triangles == null || s_Mesh.triangles.Length != s_FloorTriangles.Length)
                s_Mesh.triangles = new int[s_FloorTriangles.Length];
            Array.Copy(s_FloorTriangles, s_Mesh.triangles, s_FloorTriangles.Length);
            MeshGraphType.GenerateNodes(s_Mesh, s_FloorVertices, s_Mesh.triangles, out s_Mesh.vertexPositions,
                                        out s_Mesh.vertices);
            return s_Mesh.nodeArray.Length;
        }

        public static long MeshBoxTree(int unused)
        {
            MeshGraphType.RebuildBoxTree(s_Mesh);
            return s_Mesh.nodeArray.Length;
        }

        // The merged build's arrays, for the native references.
        public static long MeshTriangleIndex(int i) { return s_Mesh.triangles[i]; }
        public static long MeshTriangleCount(int unused) { return s_Mesh.triangles.Length / 3; }
        public static long MeshVertexCount(int unused) { return s_Mesh.vertices.Length; }
        public static long MeshVertexCoord(int i)
        {
            return i % 3 == 0   ? s_Mesh.vertices[i / 3].x
                   : i % 3 == 1 ? s_Mesh.vertices[i / 3].y
                                : s_Mesh.vertices[i / 3].z;
        }
        public static long MeshBaseRadius(int unused)
        {
            Rect r = s_Mesh.boxTree.root.rect;
            return (long)((r.width + r.height) * 0.5f * 0.019999999552965164f * 100f);
        }

        // 1000 seeded query points: mode 0 on the floor, 1 within two base radii of its edge,
        // 2 about ten base radii away.
        public static long SetupMeshQueries(int mode)
        {
            s_State = 362436069u;
            Rect r = s_Mesh.boxTree.root.rect;
            float r0 = (r.width + r.height) * 0.5f * 0.019999999552965164f;
            s_Queries = new Vector3[1000];
            for (int i = 0; i < s_Queries.Length; i++)
            {
                float u = Next() % 10000 * 0.0001f, w = Next() % 10000 * 0.0001f;
                Vector3 p = new Vector3(r.x + u * r.width, 0f, r.y + w * r.height);
                if (mode > 0)
                {
                    float away = mode == 1 ? (0.5f + u) * r0 : (9.5f + u) * r0;
                    p = (i & 1) == 0 ? new Vector3(r.x - away, 0f, p.z) : new Vector3(p.x, 0f, r.y + r.height + away);
                }
                s_Queries[i] = p;
            }
            return s_Queries.Length;
        }

        public static long MeshQueryCoord(int i)
        {
            Vector3 p = s_Queries[i / 3];
            return Mathf.RoundToInt((i % 3 == 0 ? p.x : i % 3 == 1 ? p.y : p.z) * 100f);
        }

        // The box tree's depth (a leaf alone is 1).
        public static long MeshTreeDepth(int unused)
        {
            return Depth(s_Mesh.boxTree.root);
        }

        static int Depth(NodeBoxTreeEntry entry)
        {
            if (entry == null)
                return 0;
            return entry.IsLeaf ? 1 : 1 + Math.Max(Depth(entry.child1), Depth(entry.child2));
        }

        // The tree rebuilt with the nodes inserted in a seeded shuffled order instead of mesh order.
        public static long MeshShuffledTree(int unused)
        {
            PathNode[] nodes = (PathNode[])s_Mesh.nodeArray.Clone();
            s_State = 521288629u;
            for (int i = nodes.Length - 1; i > 0; i--)
            {
                int j = (int)(Next() % (uint)(i + 1));
                PathNode t = nodes[i];
                nodes[i] = nodes[j];
                nodes[j] = t;
            }
            NodeBoxTree tree = new NodeBoxTree(s_Mesh);
            foreach (PathNode node in nodes)
                tree.Insert((MeshGraphNode)node);
            s_Mesh.boxTree = tree;
            return Depth(tree.root);
        }

        public static long MeshNearest(int unused)
        {
            long found = 0;
            for (int i = 0; i < s_Queries.Length; i++)
                found += s_Mesh.NearestNode(s_Queries[i], null, null).node != null ? 1 : 0;
            return found;
        }

        // --- Line tests and saved nodes of the mesh floor ---

        static Vector3[] s_LineStarts, s_LineEnds;
        static PathNode[] s_LineHints;
        static byte[] s_NodeBlock;
        static int[] s_PlainInts;

        // 1000 seeded lines from inside the floor: mode 0 of 1 to 3 units, mode 1 of 10 to 30, in
        // every direction (some leave the floor); the start triangles found once.
        public static long SetupMeshLines(int mode)
        {
            s_State = 88675123u;
            Rect r = s_Mesh.boxTree.root.rect;
            s_LineStarts = new Vector3[1000];
            s_LineEnds = new Vector3[1000];
            s_LineHints = new PathNode[1000];
            for (int i = 0; i < 1000; i++)
            {
                float u = Next() % 10000 * 0.0001f, w = Next() % 10000 * 0.0001f;
                float angle = Next() % 10000 * 0.0001f * 6.2831853f;
                float length = mode == 0 ? 1f + Next() % 10000 * 0.0002f : 10f + Next() % 10000 * 0.002f;
                Vector3 p = Int3.ToVector3(Int3.FromVector3(
                    new Vector3(r.x + 0.5f + u * (r.width - 1f), 0f, r.y + 0.5f + w * (r.height - 1f))));
                s_LineStarts[i] = p;
                s_LineEnds[i] =
                    Int3.ToVector3(Int3.FromVector3(p + new Vector3(Mathf.Cos(angle), 0f, Mathf.Sin(angle)) * length));
                s_LineHints[i] = s_Mesh.NearestNode(p, NodeFilter.AcceptAll, null).node;
            }
            return s_LineStarts.Length;
        }

        public static long MeshLinecasts(int unused)
        {
            long blocked = 0;
            GraphHitInfo hit;
            for (int i = 0; i < s_LineStarts.Length; i++)
                blocked += MeshGraphType.LinecastOnMesh(s_Mesh, s_LineStarts[i], s_LineEnds[i], s_LineHints[i], false,
                                                        0f, out hit)
                               ? 1
                               : 0;
            return blocked;
        }

        static MeshLinecastFloor s_LineFloor;
        static float[] s_FloorLines; // start x, y, z, end x, y, z per line
        static int[] s_FloorHints;

        // The plain C# line test of the same lines (MeshLinecastFloor) on the floor's triangles as
        // plain arrays, checked against the graph's own: 0 when every line's answer, hit point
        // and hit triangle are the same, else 1 + the first line that differs.
        public static long CheckMeshLinecastFloor(int unused)
        {
            MeshLinecastFloor f = new MeshLinecastFloor();
            Int3[] verts = s_Mesh.vertices;
            f.vertices = new int[verts.Length * 3];
            for (int i = 0; i < verts.Length; i++)
            {
                f.vertices[3 * i] = verts[i].x;
                f.vertices[3 * i + 1] = verts[i].y;
                f.vertices[3 * i + 2] = verts[i].z;
            }
            PathNode[] nodes = s_Mesh.nodeArray;
            f.corners = new int[nodes.Length * 3];
            f.walkable = new bool[nodes.Length];
            f.linkStart = new int[nodes.Length + 1];
            List<int> links = new List<int>();
            for (int n = 0; n < nodes.Length; n++)
            {
                MeshGraphNode node = (MeshGraphNode)nodes[n];
                f.corners[3 * n] = node.Vertex0;
                f.corners[3 * n + 1] = node.Vertex1;
                f.corners[3 * n + 2] = node.Vertex2;
                f.walkable[n] = (node.flags & PathNode.WalkableFlag) != 0;
                f.linkStart[n] = links.Count;
                if (node.links != null)
                    foreach (PathNode link in node.links)
                        links.Add(link is MeshGraphNode ? IndexOfNode(link) : -1);
            }
            f.linkStart[nodes.Length] = links.Count;
            f.links = links.ToArray();
            s_LineFloor = f;
            int count = s_LineStarts.Length;
            s_FloorLines = new float[count * 6];
            s_FloorHints = new int[count];
            for (int i = 0; i < count; i++)
            {
                Vector3 a = s_LineStarts[i], b = s_LineEnds[i];
                s_FloorLines[6 * i] = a.x;
                s_FloorLines[6 * i + 1] = a.y;
                s_FloorLines[6 * i + 2] = a.z;
                s_FloorLines[6 * i + 3] = b.x;
                s_FloorLines[6 * i + 4] = b.y;
                s_FloorLines[6 * i + 5] = b.z;
                s_FloorHints[i] = IndexOfNode(s_LineHints[i]);
            }
            for (int i = 0; i < count; i++)
            {
                GraphHitInfo hit;
                bool ours = MeshGraphType.LinecastOnMesh(s_Mesh, s_LineStarts[i], s_LineEnds[i], s_LineHints[i], false,
                                                         0f, out hit);
                bool floor = f.Cast(s_FloorLines[6 * i], s_FloorLines[6 * i + 1], s_FloorLines[6 * i + 2],
                                    s_FloorLines[6 * i + 3], s_FloorLines[6 * i + 4], s_FloorLines[6 * i + 5],
                                    s_FloorHints[i]);
                int hitNode = hit.node == null ? -1 : IndexOfNode(hit.node);
                if (ours != floor || hitNode != f.hitNode ||
                    ours && (hit.point.x != f.hitX || hit.point.y != f.hitY || hit.point.z != f.hitZ))
                    return 1 + i;
            }
            return 0;
        }

        public static long FloorMeshLinecasts(int unused)
        {
            long blocked = 0;
            MeshLinecastFloor f = s_LineFloor;
            float[] lines = s_FloorLines;
            for (int i = 0; i < s_FloorHints.Length; i++)
                blocked += f.Cast(lines[6 * i], lines[6 * i + 1], lines[6 * i + 2], lines[6 * i + 3], lines[6 * i + 4],
                                  lines[6 * i + 5], s_FloorHints[i])
                               ? 1
                               : 0;
            return blocked;
        }

        // Start x, z, end x, z (integer units) and the start node's index, five per line.
        public static long MeshLineValue(int i)
        {
            int line = i / 5, k = i % 5;
            if (k == 4)
                return IndexOfNode(s_LineHints[line]);
            Vector3 p = k < 2 ? s_LineStarts[line] : s_LineEnds[line];
            return Mathf.RoundToInt(((k & 1) == 0 ? p.x : p.z) * 100f);
        }

        // Corner c of node n in the node's own (clockwise) order, and the node across the edge
        // from corner c to corner c + 1 (-1 on the floor's border).
        public static long MeshNodeCorner(int i)
        {
            return ((MeshGraphNode)s_Mesh.nodeArray[i / 3]).GetVertexIndex(i % 3);
        }

        public static long MeshNodeNeighbour(int i)
        {
            MeshGraphNode node = (MeshGraphNode)s_Mesh.nodeArray[i / 3];
            int a = node.GetVertexIndex(i % 3), b = node.GetVertexIndex((i + 1) % 3);
            foreach (PathNode link in node.links)
            {
                MeshGraphNode other = (MeshGraphNode)link;
                int shared = 0;
                for (int c = 0; c < 3; c++)
                    if (other.GetVertexIndex(c) == a || other.GetVertexIndex(c) == b)
                        shared++;
                if (shared == 2)
                    return IndexOfNode(link);
            }
            return -1;
        }

        // The floor's node block as the graph saves it; its size in bytes.
        public static long SetupMeshNodeBlock(int unused)
        {
            PathGraphSerializer serializer = new PathGraphSerializer(null);
            serializer.BeginWrite();
            long start = serializer.writer.BaseStream.Position;
            MeshGraphType.SerializeMeshNodes(s_Mesh, s_Mesh.nodeArray, serializer);
            serializer.writer.Flush();
            byte[] all = ((MemoryStream)serializer.writer.BaseStream).ToArray();
            s_NodeBlock = new byte[all.Length - start];
            Array.Copy(all, start, s_NodeBlock, 0, s_NodeBlock.Length);
            s_PlainInts = new int[s_NodeBlock.Length / 4];
            return s_NodeBlock.Length;
        }

        // The graph's own reading of the block into the floor's nodes, with the box tree.
        public static long MeshNodeBlockLoad(int unused)
        {
            PathGraphSerializer serializer = new PathGraphSerializer(null);
            serializer.reader = new BinaryReader(new MemoryStream(s_NodeBlock));
            MeshGraphType.DeserializeMeshNodes(s_Mesh, s_Mesh.nodeArray, serializer);
            return s_Mesh.vertices.Length;
        }

        // The same bytes read plainly into an int array.
        public static long MeshNodeBlockPlainRead(int unused)
        {
            BinaryReader reader = new BinaryReader(new MemoryStream(s_NodeBlock));
            for (int i = 0; i < s_PlainInts.Length; i++)
                s_PlainInts[i] = reader.ReadInt32();
            return s_PlainInts.Length;
        }

        static MeshNodeBlockFloor s_BlockFloor;

        // The plain C# load of the same block (MeshNodeBlockFloor) checked against the graph's own:
        // 0 when its box tree is the graph's entry by entry, 1 when it differs, -1 when the floor
        // could not read the block.
        public static long CheckMeshNodeBlockFloor(int unused)
        {
            s_BlockFloor = new MeshNodeBlockFloor();
            MeshNodeBlockLoad(0);
            SetupMeshTreeDump(0);
            if (!s_BlockFloor.Load(s_NodeBlock, s_Mesh.nodeArray.Length))
                return -1;
            return s_BlockFloor.SameAs(s_TreeDump) ? 0 : 1;
        }

        public static long MeshNodeBlockFloorLoad(int unused)
        {
            s_BlockFloor.Load(s_NodeBlock, s_Mesh.nodeArray.Length);
            return s_BlockFloor.entryCount;
        }

        // The block's bytes, for the native reference to read as the graph does.
        public static long MeshNodeBlockByte(int i) { return s_NodeBlock[i]; }

        static int[] s_TreeDump;

        // The floor's box tree in preorder, five values per entry: the leaf's node index (-1 for
        // an inner entry) and the bits of its rectangle's x, y, width and height; the values.
        public static long SetupMeshTreeDump(int unused)
        {
            Dictionary<PathNode, int> index = new Dictionary<PathNode, int>();
            for (int i = 0; i < s_Mesh.nodeArray.Length; i++)
                index[s_Mesh.nodeArray[i]] = i;
            List<int> dump = new List<int>();
            Stack<NodeBoxTreeEntry> open = new Stack<NodeBoxTreeEntry>();
            if (s_Mesh.boxTree.root != null)
                open.Push(s_Mesh.boxTree.root);
            while (open.Count > 0)
            {
                NodeBoxTreeEntry entry = open.Pop();
                dump.Add(entry.IsLeaf ? index[entry.node] : -1);
                foreach (float f in new[] { entry.rect.x, entry.rect.y, entry.rect.width, entry.rect.height })
                    dump.Add(BitConverter.ToInt32(BitConverter.GetBytes(f), 0));
                if (!entry.IsLeaf)
                {
                    open.Push(entry.child2);
                    open.Push(entry.child1);
                }
            }
            s_TreeDump = dump.ToArray();
            return s_TreeDump.Length;
        }

        public static long MeshTreeDumpValue(int i) { return s_TreeDump[i]; }

        static int FloatBits(float f) { return BitConverter.ToInt32(BitConverter.GetBytes(f), 0); }

        // The build's input, for the native same-work reference: the floor's vertices (the bits
        // of x, y, z), its triangles as given (before merging) and the placement matrix's
        // elements row by row (bits).
        public static long MeshFloorVertexCount(int unused) { return s_FloorVertices.Length; }
        public static long MeshFloorVertexBits(int i)
        {
            Vector3 v = s_FloorVertices[i / 3];
            return FloatBits(i % 3 == 0 ? v.x : i % 3 == 1 ? v.y : v.z);
        }
        public static long MeshFloorTriangleCount(int unused) { return s_FloorTriangles.Length / 3; }
        public static long MeshFloorTriangleIndex(int i) { return s_FloorTriangles[i]; }
        public static long MeshMatrixBits(int i) { return FloatBits(s_Mesh.placementMatrix[i / 4, i % 4]); }

        static int[] s_NodeDump;

        // What the build made besides the box tree: per node whether it is walkable, its centre
        // (x, y, z), its corners in order, its link count and each link's node index and cost; then
        // the bits of every merged vertex's world position (x, y, z). The values.
        public static long SetupMeshNodeDump(int unused)
        {
            List<int> dump = new List<int>();
            foreach (PathNode n in s_Mesh.nodeArray)
            {
                MeshGraphNode node = (MeshGraphNode)n;
                dump.Add((node.flags & PathNode.WalkableFlag) != 0 ? 1 : 0);
                dump.Add(node.position.x);
                dump.Add(node.position.y);
                dump.Add(node.position.z);
                for (int c = 0; c < 3; c++)
                    dump.Add(node.GetVertexIndex(c));
                int links = node.links == null ? 0 : node.links.Length;
                dump.Add(links);
                for (int k = 0; k < links; k++)
                {
                    dump.Add(IndexOfNode(node.links[k]));
                    dump.Add(node.linkCosts[k]);
                }
            }
            foreach (Vector3 p in s_Mesh.vertexPositions)
            {
                dump.Add(FloatBits(p.x));
                dump.Add(FloatBits(p.y));
                dump.Add(FloatBits(p.z));
            }
            s_NodeDump = dump.ToArray();
            return s_NodeDump.Length;
        }

        public static long MeshNodeDumpValue(int i) { return s_NodeDump[i]; }

        // --- Path modifiers over the mesh floor ---

        static PathNode[][] s_Corridors;
        static Vector3[][] s_CorridorPoints;
        static int[] s_CorridorFlat;
        static readonly List<Vector3> s_Output = new List<Vector3>(), s_Left = new List<Vector3>(),
                                      s_Right = new List<Vector3>();
        static Vector3[][] s_Funnelled;

        // 1000 seeded corridors: breadth-first node paths between node pairs 20 to 60 units
        // apart; flattened as count, node indices, ... for the native reference. The searches
        // run once for a floor of a given size (the floors are generated alike), and each later
        // set-up takes the kept indices into the floor of the moment.
        static int[] s_KeptCorridors;
        static int s_KeptCorridorNodes = -1;

        public static long SetupMeshCorridors(int unused)
        {
            PathNode[] nodes = s_Mesh.nodeArray;
            if (s_KeptCorridors == null || s_KeptCorridorNodes != nodes.Length)
            {
                s_KeptCorridors = SearchCorridors(nodes);
                s_KeptCorridorNodes = nodes.Length;
            }
            s_CorridorFlat = s_KeptCorridors;
            s_Corridors = new PathNode[1000][];
            s_CorridorPoints = new Vector3[1000][];
            for (int c = 0, at = 0; c < 1000; c++)
            {
                int count = s_CorridorFlat[at++];
                s_Corridors[c] = new PathNode[count];
                s_CorridorPoints[c] = new Vector3[count];
                for (int k = 0; k < count; k++)
                {
                    PathNode node = nodes[s_CorridorFlat[at++]];
                    s_Corridors[c][k] = node;
                    s_CorridorPoints[c][k] = Int3.ToVector3(node.position);
                }
            }
            s_Funnelled = new Vector3[1000][];
            return s_CorridorFlat.Length;
        }

        static int[] SearchCorridors(PathNode[] nodes)
        {
            s_State = 19790515u;
            List<int> flat = new List<int>();
            int[] parent = new int[nodes.Length];
            Queue<int> open = new Queue<int>();
            for (int c = 0; c < 1000;)
            {
                int a = (int)(Next() % (uint)nodes.Length), b = (int)(Next() % (uint)nodes.Length);
                float apart = (nodes[a].position - nodes[b].position).WorldLength;
                if (apart < 20f || apart > 60f)
                    continue;
                for (int i = 0; i < parent.Length; i++)
                    parent[i] = -1;
                parent[a] = a;
                open.Clear();
                open.Enqueue(a);
                while (open.Count > 0 && parent[b] == -1)
                {
                    int n = open.Dequeue();
                    foreach (PathNode link in nodes[n].links)
                    {
                        int k = IndexOfNode(link);
                        if (parent[k] != -1)
                            continue;
                        parent[k] = n;
                        open.Enqueue(k);
                    }
                }
                if (parent[b] == -1)
                    continue;
                List<int> way = new List<int>();
                for (int n = b; n != a; n = parent[n])
                    way.Add(n);
                way.Add(a);
                way.Reverse();
                flat.Add(way.Count);
                flat.AddRange(way);
                c++;
            }
            return flat.ToArray();
        }

        public static long MeshCorridorFlat(int i) { return s_CorridorFlat[i]; }

        public static long MeshNodePosition(int i)
        {
            Int3 p = s_Mesh.nodeArray[i / 3].position;
            return i % 3 == 0 ? p.x : i % 3 == 1 ? p.y : p.z;
        }

        // The funnel of every corridor; the points it made.
        public static long MeshFunnels(int unused)
        {
            long points = 0;
            for (int c = 0; c < s_Corridors.Length; c++)
            {
                s_Output.Clear();
                NavMeshPathModifier.FunnelSegment(s_Mesh, s_CorridorPoints[c], s_Corridors[c], 0,
                                                  s_Corridors[c].Length - 1, s_Output, s_Left, s_Right);
                points += s_Output.Count;
                s_Funnelled[c] = s_Output.ToArray();
            }
            return points;
        }

        static AdvancedSmooth s_Turns;
        static CurveSmoothingModifier s_Curves;

        // Turn arcs (radius 1) over every funnelled corridor; the points made.
        public static long MeshTurnSmoothing(int unused)
        {
            if (s_Turns == null)
                s_Turns = new GameObject("Bench Turns").AddComponent<AdvancedSmooth>();
            long points = 0;
            Path path = new Path();
            for (int c = 0; c < s_Funnelled.Length; c++)
            {
                path.points = s_Funnelled[c];
                s_Turns.Apply(path, PathDataKind.VectorPath);
                points += path.points.Length;
            }
            return points;
        }

        // One curve smoothing method over every corridor's node points.
        public static long MeshCurveSmoothing(int method)
        {
            if (s_Curves == null)
                s_Curves = new GameObject("Bench Curves").AddComponent<CurveSmoothingModifier>();
            s_Curves.SmoothingMethod = (CurveSmoothingKind)method;
            long points = 0;
            Path path = new Path();
            for (int c = 0; c < s_CorridorPoints.Length; c++)
            {
                path.points = s_CorridorPoints[c];
                s_Curves.Apply(path, PathDataKind.All);
                points += path.points.Length;
            }
            return points;
        }

        static SeededRandomModifier s_Variation;

        // The route variation's work for each corridor: remembering it and, at the next search,
        // taking back the old selection's penalty and adding the new one's.
        public static long MeshRouteVariation(int unused)
        {
            if (s_Variation == null)
                s_Variation = new GameObject("Bench Variation").AddComponent<SeededRandomModifier>();
            Path path = new Path();
            for (int c = 0; c < s_Corridors.Length; c++)
            {
                path.nodes = s_Corridors[c];
                s_Variation.Apply(path, PathDataKind.All);
                s_Variation.OnNextPathSearch(path);
            }
            return s_Corridors.Length;
        }

        // --- Movement clamps and the graph matrix ---

        static MeshClampMover s_Clamp;
        static Vector3[] s_ClampStarts, s_ClampEnds;
        static PathNode[] s_ClampNodes;

        // 1000 seeded moves of up to a unit from points of the floor (the floor is the bench path
        // finder's one graph meanwhile), their start triangles found once.
        public static long SetupMeshClamps(int unused)
        {
            EnsureFinder();
            s_KeptSearchGrid = -1;
            s_Finder.graphStore.graphs = new NavGraph[] { s_Mesh };
            foreach (PathNode node in s_Mesh.nodeArray)
                node.graphIndex = 0;
            if (s_Clamp == null)
                s_Clamp = new GameObject("Bench Clamp").AddComponent<MeshClampMover>();
            s_State = 1234567u;
            Rect r = s_Mesh.boxTree.root.rect;
            s_ClampStarts = new Vector3[1000];
            s_ClampEnds = new Vector3[1000];
            s_ClampNodes = new PathNode[1000];
            for (int i = 0; i < 1000; i++)
            {
                float u = Next() % 10000 * 0.0001f, w = Next() % 10000 * 0.0001f;
                float angle = Next() % 10000 * 0.0001f * 6.2831853f, length = Next() % 10000 * 0.0001f;
                Vector3 p = Int3.ToVector3(Int3.FromVector3(
                    new Vector3(r.x + 0.1f + u * (r.width - 0.2f), 0f, r.y + 0.1f + w * (r.height - 0.2f))));
                s_ClampStarts[i] = p;
                s_ClampEnds[i] =
                    Int3.ToVector3(Int3.FromVector3(p + new Vector3(Mathf.Cos(angle), 0f, Mathf.Sin(angle)) * length));
                s_ClampNodes[i] = s_Mesh.NearestNode(p, NodeFilter.AcceptAll, null).node;
            }
            return 1000;
        }

        public static long MeshClamps(int unused)
        {
            long moved = 0;
            Vector3 c;
            for (int i = 0; i < s_ClampStarts.Length; i++)
            {
                s_Clamp.ClampAlongMesh(s_ClampStarts[i], s_ClampNodes[i], s_ClampEnds[i], out c);
                moved += c == s_ClampEnds[i] ? 0 : 1;
            }
            return moved;
        }

        // Start x, z, end x, z (integer units) and the start node's index, five per move.
        public static long MeshClampValue(int i)
        {
            int move = i / 5, k = i % 5;
            if (k == 4)
                return IndexOfNode(s_ClampNodes[move]);
            Vector3 p = k < 2 ? s_ClampStarts[move] : s_ClampEnds[move];
            return Mathf.RoundToInt(((k & 1) == 0 ? p.x : p.z) * 100f);
        }

        static GraphMatrix s_GraphA =
            GraphMatrix.Multiply(GraphMatrix.RotationY(30f), GraphMatrix.Scale(2f)).SetTranslation(1f, 2f, 3f);
        static GraphMatrix s_GraphB = GraphMatrix.RotationX(15f);
        static Matrix4x4 s_EngineA =
            Matrix4x4.TRS(new Vector3(1f, 2f, 3f), Quaternion.Euler(0f, 30f, 0f), new Vector3(2f, 2f, 2f));
        static Matrix4x4 s_EngineB = Matrix4x4.TRS(Vector3.zero, Quaternion.Euler(15f, 0f, 0f), Vector3.one);
        static float s_Sink;

        public static long GraphMatrixProducts(int count)
        {
            GraphMatrix p = s_GraphA;
            for (int i = 0; i < count; i++)
                p = GraphMatrix.Multiply(s_GraphA, s_GraphB);
            s_Sink += p.m[0];
            return count;
        }

        public static long EngineMatrixProducts(int count)
        {
            Matrix4x4 p = s_EngineA;
            for (int i = 0; i < count; i++)
                p = s_EngineA * s_EngineB;
            s_Sink += p.m00;
            return count;
        }

        public static long GraphMatrixPoints(int count)
        {
            Vector3 q = new Vector3(1f, 2f, 3f);
            for (int i = 0; i < count; i++)
                q = s_GraphA.TransformPoint(q) * 0.5f;
            s_Sink += q.x;
            return count;
        }

        public static long EngineMatrixPoints(int count)
        {
            Vector3 q = new Vector3(1f, 2f, 3f);
            for (int i = 0; i < count; i++)
                q = s_EngineA.MultiplyPoint3x4(q) * 0.5f;
            s_Sink += q.x;
            return count;
        }

        // --- Line of sight over the physics scene ---

        static RaycastPathModifier s_Sight;
        static Vector3[][] s_SightPaths;
        static readonly List<Vector3> s_SightPoints = new List<Vector3>();

        // 200 seeded paths of 8 points at half a unit above the scene's ground.
        public static long SetupSightPaths(int unused)
        {
            if (s_Sight == null)
            {
                s_Sight = new GameObject("Bench Sight").AddComponent<RaycastPathModifier>();
                s_Sight.CastLayers = 1 << kObstacleLayer;
            }
            s_State = 3141592u;
            s_SightPaths = new Vector3[200][];
            for (int p = 0; p < s_SightPaths.Length; p++)
            {
                s_SightPaths[p] = new Vector3[8];
                for (int i = 0; i < 8; i++)
                    s_SightPaths[p][i] =
                        new Vector3(Next() % 10000 * 0.0001f * s_Side, 0.5f, Next() % 10000 * 0.0001f * s_Side);
            }
            return s_SightPaths.Length;
        }

        public static long SightModifier(int unused)
        {
            long points = 0;
            Path path = new Path();
            for (int p = 0; p < s_SightPaths.Length; p++)
            {
                path.points = s_SightPaths[p];
                s_Sight.Apply(path, PathDataKind.VectorPath);
                points += path.points.Length;
            }
            return points;
        }

        // The modifier's two passes with the engine's line casts called directly.
        public static long SightBareCasts(int unused)
        {
            long points = 0;
            int mask = 1 << kObstacleLayer;
            RaycastHit hit;
            for (int p = 0; p < s_SightPaths.Length; p++)
            {
                s_SightPoints.Clear();
                s_SightPoints.AddRange(s_SightPaths[p]);
                for (int pass = 0; pass < 2; pass++)
                {
                    int i = 0;
                    while (i < s_SightPoints.Count - 2)
                    {
                        if (!Physics.Linecast(s_SightPoints[i], s_SightPoints[i + 2], out hit, mask))
                            s_SightPoints.RemoveAt(i + 1);
                        else
                            i++;
                    }
                }
                points += s_SightPoints.ToArray().Length;
            }
            return points;
        }

        static readonly List<GameObject> s_Movers = new List<GameObject>();
        static readonly List<Transform> s_MoverTargets = new List<Transform>();

        static Vector3 RandomWalkableCell()
        {
            GridGraphNode[] cells = s_Grid.cells;
            while (true)
            {
                GridGraphNode cell = cells[(int)(Next() % (uint)cells.Length)];
                if (cell.walkable)
                    return Int3.ToVector3(cell.position);
            }
        }

        // count path movers with character controllers on the scanned 64-cell scene (a fifth
        // under boxes), each following a target of its own and asking for a path every 0.1 s; with
        // count 0 the same scene and frames without them.
        public static long SetupMovers(int count)
        {
            foreach (GameObject o in s_Movers)
                KorvaEngine.Object.Destroy(o);
            s_Movers.Clear();
            s_MoverTargets.Clear();
            SetupScene(64 * 100 + 20);
            // Cells kept clear by more than the character controller's own radius (0.5), so that
            // the movers walk their paths instead of catching on the boxes' corners.
            s_Grid.collisionTester.shapeDiameter = 1.2f;
            Scan(0);
            s_Finder.smallAreaLimit = 0;
            s_Finder.NumberAreas();
            s_State = 3141592653u;
            for (int i = 0; i < count; i++)
            {
                GameObject target = new GameObject("Bench Mover Target");
                target.transform.position = RandomWalkableCell();
                GameObject unit = new GameObject("Bench Mover");
                unit.transform.position = RandomWalkableCell() + new Vector3(0f, 1.1f, 0f);
                unit.AddComponent<CharacterController>();
                unit.AddComponent<PathRequester>();
                PathMover mover = unit.AddComponent<PathMover>();
                mover.target = target.transform;
                mover.repathInterval = 0.1f;
                s_Movers.Add(target);
                s_Movers.Add(unit);
                s_MoverTargets.Add(target.transform);
            }
            EngineHost.StepFrames(10);
            return count;
        }

        // frames with the movers walking: a target a mover has come within a unit of moves on to
        // another walkable cell, so they keep walking; the targets reached.
        public static long MoverFrames(int frames)
        {
            long reached = 0;
            for (int f = 0; f < frames; f++)
            {
                EngineHost.StepFrames(1);
                for (int i = 0; i < s_MoverTargets.Count; i++)
                {
                    Vector3 d = s_Movers[2 * i + 1].transform.position - s_MoverTargets[i].position;
                    if (d.x * d.x + d.z * d.z < 1f)
                    {
                        s_MoverTargets[i].position = RandomWalkableCell();
                        reached++;
                    }
                }
            }
            return reached;
        }

        // The movers walking now (their controllers moving at more than 0.5 units a second).
        public static long MoversWalking(int unused)
        {
            long walking = 0;
            for (int k = 1; k < s_Movers.Count; k += 2)
                if (s_Movers[k].GetComponent<CharacterController>().velocity.magnitude > 0.5f)
                    walking++;
            return walking;
        }
}
}
