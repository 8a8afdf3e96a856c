// The scene component that owns the path search: the graphs (through its graph store), the
// search and debug settings, the path queue's shared state and the events of scans and searches.
// One path finder is active at a time, reached through PathFinder.current.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using KorvaEngine;
using Pathfinding;

public enum PathLogDetail
{
    Silent = 0,
    Basic = 1,
    Full = 2,
    OnScreen = 3,
    ErrorsOnly = 4,
}

public enum NodeColorMode
{
    ByArea = 0,
    ByCostFromStart = 1,
    ByHeuristic = 2,
    ByTotalCost = 3,
    ByPenalty = 4,
}

public partial class PathFinder : MonoBehaviour
{
    public PathGraphStore graphStore;
    public GraphDebugColors debugColorSettings;
    public Stack<GraphUpdateRequest> pendingGraphUpdates; // newest on top
    public Stack<PathNode> areaFillStack;
    public Path lastSearchedPath;
    public string inGameLogText;
    public NodeBinaryHeap openList;
    public VoidCallback gizmoHook;
    public VoidCallback updateWork;
    public VoidCallback updateWorkEarly;
    public bool drawGraphs = true;
    public bool drawBlockedNodes = true;
    public bool scanAtStart = true;
    public bool preferCloseGraph;
    public float closeGraphDistance = 1f;   // world units
    public float lastScanSeconds;
    public int areaCount;
    public int heuristicKind = (int)HeuristicKind.Euclidean;
    public float heuristicWeight = 1f;
    public NodeColorMode nodeColorMode = NodeColorMode.ByArea;
    public float colorCostCeiling = 10000f;
    public bool drawSearchTree;
    public bool acceptingPaths = true;
    public bool searchOnWorker;
    public float frameBudgetMs = 1f;
    public int openListCapacity = 5000;
    public bool recyclePathObjects;
    public int smallAreaLimit = 10;
    public PathLogDetail logDetail = PathLogDetail.Basic;
    public int nextSearchId = 1;
    public bool throttleGraphUpdates = true;
    public float graphUpdateInterval = 0.2f;  // seconds
    public float lastGraphUpdateTime = -9999f;
    public bool graphUpdateWaitRunning;
    public bool applyingGraphUpdates;
    public bool graphUpdateHookSet;

    public static PathFinder current;
    public static VoidCallback PathFinderWaking;
    public static GraphCallback GraphScanStarting;
    public static GraphCallback GraphScanFinished;
    public static PathCallback SearchStarting;
    public static PathCallback SearchFinished;
    public static PathfinderCallback ScanStarting;
    public static PathfinderCallback ScanFinished;
    public static PathfinderCallback ScanCompleted;
    public static PathfinderCallback GraphsChanged;
    public static VoidCallback IdleWork;
    public static PathCallback SearchHook;
    public static Path queueTail;
    public static Path queueHead;
    public static Path returnHead;
    public static volatile bool queueHeadConsumed;
    public static Thread workerThread;
    public static volatile bool processorRunning;
    public static readonly object pathLock = new object();
    public static Stack<Path> recycledPaths;

    // The format version of the graph data this build writes.
    public static readonly Version FormatVersion = new Version(3, 0, 7);

    internal PathGraphStore Store
    {
        get
        {
            if (graphStore == null)
                graphStore = new PathGraphStore();
            return graphStore;
        }
    }

    public NavGraph[] graphs
    {
        get { return Store.graphs; }
        set { Store.graphs = value; }
    }

    public Type[] graphTypes
    {
        get { return Store.graphTypes; }
    }

    // Runs the callback now when no path processor is running, else between two searches.
    public static void RunWhenIdle(VoidCallback callback)
    {
        if (callback == null)
            return;
        if (!processorRunning)
            callback();
        else
            IdleWork += callback;
    }

    // As RunWhenIdle; with a worker thread searching, runs it now under the path lock.
    public static void RunWhenIdleLocked(VoidCallback callback)
    {
        if (callback == null)
            return;
        if (!processorRunning)
        {
            callback();
        }
        else if (current != null && current.searchOnWorker)
        {
            lock (pathLock)
                callback();
        }
        else
        {
            IdleWork += callback;
        }
    }

    const int kSmallRegionArea = 254;
    const int kMaxArea = 255;
    const int kFillStackCapacity = 1024;
    const int kWorkerStopWaitMs = 100;

    // --- Start-up and teardown ---

    void Awake()
    {
        current = this;
        useGUILayout = false;
        if (PathFinderWaking != null)
            PathFinderWaking();
        StartUp();
        if (searchOnWorker)
            StartCoroutine(ReturnThreadedPaths());
        PathGraphStore store = Store;
        if (scanAtStart && !(store.cacheAtStartup && store.startupCache != null))
            ScanAllGraphs();
    }

    public void StartUp()
    {
        BindReferences();
        Store.CollectGraphTypes();
        openList = new NodeBinaryHeap(openListCapacity);
        Store.LoadOnStartup();
        NavGraph[] all = graphs;
        if (all != null)
            for (int i = 0; i < all.Length; i++)
                if (all[i] != null)
                    all[i].PrepareGraph();
    }

    public void BindReferences()
    {
        current = this;
        if (Store.userLinks == null)
            Store.userLinks = new GraphNodeRecord[0];
        if (debugColorSettings == null)
            debugColorSettings = new GraphDebugColors();
        debugColorSettings.ApplyColors();
    }

    void OnDestroy()
    {
        Teardown();
    }

    void OnApplicationQuit()
    {
        AbortWorker();
    }

    public void Teardown()
    {
        Debug.Log(GameLiterals.TeardownStart);
        acceptingPaths = false;
        Thread worker = workerThread;
        if (worker != null)
        {
            if (!worker.Join(kWorkerStopWaitMs))
            {
                Debug.LogError(GameLiterals.TeardownWorkerStuck);
                worker.Abort();
            }
            workerThread = null;
        }
        processorRunning = false;
        Debug.Log(GameLiterals.TeardownProcessorStopped);
        if (graphStore != null && graphStore.graphs != null)
        {
            NavGraph[] all = graphStore.graphs;
            for (int i = 0; i < all.Length; i++)
                if (all[i] != null)
                    all[i].ReleaseNodes();
            graphStore.graphs = null;
            Debug.Log(GameLiterals.TeardownGraphsReleased);
        }
        // Every queued path that has not been answered yet fails with the shutdown text; the
        // path processed last has had its answer and gets no second one.
        Path first = searchOnWorker ? returnHead : queueHead;
        for (Path walk = first; walk != null; walk = walk.nextInQueue)
        {
            // In worker mode only the return position has had its callback; the worker's
            // finished paths after it have not.
            bool answered = walk.delivered && (!searchOnWorker || walk == first);
            if (!answered)
            {
                walk.failed = true;
                walk.errorText = GameLiterals.PathFinderShuttingDown;
                walk.Deliver();
            }
            if (walk.nextInQueue == null)
                break;
        }
        if (queueHead != null)
        {
            queueHead.nextInQueue = null;
            queueHead.failed = true;
            queueHead.completionCallback = null;
        }
        Debug.Log(GameLiterals.TeardownPathsFailed);
        areaFillStack = null;
        pendingGraphUpdates = null;
        openList = null;
        queueTail = null;
        queueHead = null;
        returnHead = null;
        queueHeadConsumed = false;
        GraphScanStarting = null;
        GraphScanFinished = null;
        SearchStarting = null;
        SearchFinished = null;
        ScanStarting = null;
        ScanFinished = null;
        SearchHook = null;
        GraphsChanged = null;
        current = null;
    }

    public void AbortWorker()
    {
        Thread worker = workerThread;
        if (worker != null)
            worker.Abort();
    }

    // --- Scanning ---

    public void ScanAllGraphs()
    {
        foreach (Progress step in ScanSteps())
        {
        }
    }

    // Does nothing while the game plays; otherwise rescans when the last scan was quick.
    public void RescanIfCheap()
    {
        if (Application.isPlaying)
            return;
        if (lastScanSeconds < 0.11f)
            ScanAllGraphs();
    }

    static float ScanProgress(float k)
    {
        return Mathf.Clamp01((k - 0.05f) / 0.85f);
    }

    // Scans all graphs, one step per value taken; nothing happens before the first.
    public IEnumerable<Progress> ScanSteps()
    {
        NavGraph[] all = graphs;
        if (all == null)
            yield break;
        yield return new Progress(0.05f, GameLiterals.ScanPreProcessing);
        if (ScanStarting != null)
            ScanStarting(this);
        long start = DateTime.UtcNow.Ticks;
        int n = all.Length;
        for (int i = 0; i < n; i++)
        {
            NavGraph graph = all[i];
            string label = GameLiterals.ScanGraphLabelStart + (i + 1).ToString(CultureInfo.InvariantCulture) +
                           GameLiterals.ScanGraphLabelMiddle + n.ToString(CultureInfo.InvariantCulture);
            if (GraphScanStarting != null)
            {
                yield return new Progress(ScanProgress((i + 0.5f) / (n + 1)),
                                          label + GameLiterals.ScanGraphPreScanSuffix);
                GraphScanStarting(graph);
            }
            yield return new Progress(ScanProgress((i + 1f) / (n + 1)), label);
            graph.ScanGraph();
            yield return new Progress(ScanProgress((i + 1.1f) / (n + 1)), label + GameLiterals.ScanGraphScannedSuffix);
            PathNode[] nodes = graph.nodeArray;
            if (nodes != null)
                for (int j = 0; j < nodes.Length; j++)
                    nodes[j].graphIndex = i;
            if (GraphScanFinished != null)
            {
                yield return new Progress(ScanProgress((i + 1.5f) / (n + 1)),
                                          label + GameLiterals.ScanGraphPostScanSuffix);
                GraphScanFinished(graph);
            }
        }
        yield return new Progress(0.9f, GameLiterals.ScanPostProcessing);
        if (ScanFinished != null)
            ScanFinished(this);
        yield return new Progress(0.9f, GameLiterals.ScanLinking);
        ApplyUserLinks();
        yield return new Progress(0.95f, GameLiterals.ScanAreas);
        NumberAreas();
        yield return new Progress(0.9f, GameLiterals.ScanFinishing);
        if (ScanCompleted != null)
            ScanCompleted(this);
        lastScanSeconds = (DateTime.UtcNow.Ticks - start) * 1e-7f;
        Debug.Log(GameLiterals.ScanTimeStart +
                  (lastScanSeconds * 1000f).ToString(GameLiterals.ScanTimeFormat, CultureInfo.InvariantCulture) +
                  GameLiterals.ScanTimeEnd);
    }

    // --- Areas ---

    // The number after the given one; 254 is the small regions' number and never a region's own.
    static int NextArea(int area)
    {
        area++;
        return area == kSmallRegionArea ? area + 1 : area;
    }

    // Gives every walkable node the number of its connected region: 1, 2, ... in the order of
    // the regions' first nodes (254 skipped), 254 for regions below smallAreaLimit.
    public void NumberAreas()
    {
        NavGraph[] all = graphs;
        if (all == null)
            return;
        int area = 0;
        areaCount = 0;
        if (areaFillStack == null)
            areaFillStack = new Stack<PathNode>(kFillStackCapacity);
        for (int i = 0; i < all.Length; i++)
        {
            PathNode[] nodes = all[i] != null ? all[i].nodeArray : null;
            if (nodes != null)
                for (int j = 0; j < nodes.Length; j++)
                    nodes[j].flags &= ~PathNode.AreaBits;
        }
        int smallRegions = 0;
        for (int i = 0; i < all.Length; i++)
        {
            PathNode[] nodes = all[i] != null ? all[i].nodeArray : null;
            if (nodes == null)
            {
                Debug.LogWarning(GameLiterals.AreasGraphWithoutNodesStart + i.ToString(CultureInfo.InvariantCulture) +
                                 GameLiterals.AreasGraphWithoutNodesEnd);
                continue;
            }
            for (int j = 0; j < nodes.Length; j++)
            {
                PathNode seed = nodes[j];
                if ((seed.flags & (PathNode.WalkableFlag | PathNode.AreaBits)) != PathNode.WalkableFlag)
                    continue;
                int previous = area;
                area = NextArea(area);
                if (area > kMaxArea)
                {
                    Debug.LogError(GameLiterals.AreasTooMany);
                    area = previous;
                    break;
                }
                int count = Flood(seed, area, true);
                if (count < smallAreaLimit)
                {
                    Flood(seed, kSmallRegionArea, false);
                    smallRegions++;
                    area = previous;
                }
            }
        }
        areaCount = area;
        if (smallRegions > 0)
            LogMessage(smallRegions.ToString(CultureInfo.InvariantCulture) + GameLiterals.AreasSmallMiddle +
                       smallAreaLimit.ToString(CultureInfo.InvariantCulture) + GameLiterals.AreasSmallEnd);
    }

    // Floods the seed's region with the area; returns one more than the nodes taken from the
    // stack when counting (the count the small-region rule compares).
    int Flood(PathNode seed, int area, bool counting)
    {
        Stack<PathNode> stack = areaFillStack;
        stack.Clear();
        stack.Push(seed);
        seed.area = area;
        int count = 1;
        while (stack.Count > 0)
        {
            count++;
            PathNode node = stack.Pop();
            // A grid cell floods its whole grid on the cells' indices; what its links reach in
            // other graphs comes back on the stack. The area a flood leaves and the count do not
            // depend on the order in which the reached nodes are taken.
            GridGraphNode cell = node as GridGraphNode;
            if (cell != null)
                count += cell.Grid.FloodCells(cell.GetCellIndex(), area, stack);
            else
                node.AssignArea(stack, area);
        }
        return counting ? count : 0;
    }

    public void NumberAreaFrom(PathNode seed, int area)
    {
        if (area > kMaxArea)
        {
            Debug.LogError(GameLiterals.AreaTooHigh);
            return;
        }
        if (area < 0)
        {
            Debug.LogError(GameLiterals.AreaNegative);
            return;
        }
        if (areaFillStack == null)
            areaFillStack = new Stack<PathNode>(kFillStackCapacity);
        Flood(seed, area, false);
    }

    public void NumberNewArea(PathNode seed)
    {
        int area = NextArea(areaCount);
        NumberAreaFrom(seed, area);
        areaCount = area;
    }

    // --- Queries ---

    // The nearest node over all graphs, each graph's distance weighted by its result's code;
    // the hint is not used.
    public NearestNodeResult FindNearestNode(Vector3 position, NodeFilter filter, PathNode hint)
    {
        NavGraph[] all = graphs;
        if (all == null)
            return new NearestNodeResult();
        if (filter == null)
            filter = NodeFilter.AcceptAll;
        NearestNodeResult best = new NearestNodeResult();
        float bestDistance = float.PositiveInfinity;
        int bestGraph = 0;
        for (int i = 0; i < all.Length; i++)
        {
            NavGraph graph = all[i];
            if (graph == null || !filter.AcceptsGraph(i, graph))
                continue;
            NearestNodeResult r = graph.NearestNode(position, filter, null);
            if (r.node == null)
                continue;
            float d = (r.nearestPoint - position).magnitude;
            if (preferCloseGraph && d < closeGraphDistance)
            {
                best = r;
                bestDistance = d * r.code;
                bestGraph = i;
                break;
            }
            if (d * r.code < bestDistance)
            {
                best = r;
                bestDistance = d * r.code;
                bestGraph = i;
            }
        }
        if (best.node != null && !filter.Accepts(best.node))
        {
            if (best.acceptedNode != null)
            {
                best.node = best.acceptedNode;
                best.nearestPoint = best.acceptedPoint;
            }
            else
            {
                NearestNodeResult suitable = all[bestGraph].NearestSuitableNode(position, filter, null);
                if (suitable.node != null)
                    best = suitable;
            }
        }
        return best;
    }

    public NearestNodeResult FindNearestNode(Vector3 position)
    {
        return FindNearestNode(position, null, null);
    }

    // The node nearest to the infinite line (direction of length 1).
    public PathNode NodeNearestToLine(Vector3 origin, Vector3 direction)
    {
        NavGraph[] all = graphs;
        if (all == null)
            return null;
        float bestSq = float.PositiveInfinity;
        PathNode best = null;
        for (int i = 0; i < all.Length; i++)
        {
            PathNode[] nodes = all[i] != null ? all[i].nodeArray : null;
            if (nodes == null)
                continue;
            for (int j = 0; j < nodes.Length; j++)
            {
                Vector3 p = Int3.ToVector3(nodes[j].position);
                Vector3 q = origin + direction * Vector3.Dot(p - origin, direction);
                float ex = q.x - p.x, ez = q.z - p.z;
                if (ex * ex > bestSq || ez * ez > bestSq)
                    continue;
                float d = (q - p).sqrMagnitude;
                if (d < bestSq)
                {
                    bestSq = d;
                    best = nodes[j];
                }
            }
        }
        return best;
    }

    // Applies the store's user links and node changes to the graphs.
    public void ApplyUserLinks()
    {
        GraphNodeRecord[] records = Store.userLinks;
        if (records == null)
            return;
        foreach (GraphNodeRecord record in records)
        {
            if (record.kind == 0)
            {
                PathNode a = FindNearestNode(record.pointA).node;
                PathNode b = FindNearestNode(record.pointB).node;
                if (a == null || b == null)
                    continue;
                int cost = record.useFixedCost ? record.fixedCost : (a.position - b.position).CostLength;
                if (record.enabled)
                {
                    a.AddLink(b, cost);
                    if (!record.oneWay)
                        b.AddLink(a, cost);
                }
                else
                {
                    a.RemoveLink(b);
                    if (!record.oneWay)
                        b.RemoveLink(a);
                }
                continue;
            }
            PathNode n = FindNearestNode(record.pointA).node;
            if (n == null)
                continue;
            if (record.setsWalkability)
            {
                n.walkable = record.enabled;
                if (!n.walkable)
                {
                    n.DropUnwalkableLinksOfNeighbours();
                    n.DropUnwalkableLinks();
                }
            }
            if (record.setsPenalty)
                n.penalty = record.penalty;
        }
    }

    // --- Logging and drawing ---

    public static void LogMessage(string text)
    {
        PathFinder finder = current;
        if (finder == null)
            Debug.Log(GameLiterals.NoPathFinderPrefix + text);
        else if (finder.logDetail != PathLogDetail.Silent && finder.logDetail != PathLogDetail.ErrorsOnly)
            Debug.Log(text);
    }

    public static void LogErrorMessage(string text)
    {
        PathFinder finder = current;
        if (finder == null)
            Debug.Log(GameLiterals.NoPathFinderPrefix + text);
        else if (finder.logDetail != PathLogDetail.Silent)
            Debug.LogError(text);
    }

    void OnDrawGizmos()
    {
        if (current == null)
            current = this;
        if (current != this)
            return;
        NavGraph[] all = graphs;
        if (all == null)
            return;
        for (int i = 0; i < all.Length; i++)
            if (all[i] != null)
                all[i].DrawGizmos(drawGraphs);
        if (drawBlockedNodes && drawGraphs)
        {
            Gizmos.color = GraphDebugColors.Applied.unwalkableColor;
            for (int i = 0; i < all.Length; i++)
            {
                PathNode[] nodes = all[i] != null ? all[i].nodeArray : null;
                if (nodes == null)
                    continue;
                for (int j = 0; j < nodes.Length; j++)
                    if (!nodes[j].walkable)
                        Gizmos.DrawCube(Int3.ToVector3(nodes[j].position), Vector3.one * 0.3f);
            }
        }
        if (gizmoHook != null)
            gizmoHook();
    }

    // --- The path queue ---

    const int kMaxSearchId = 65535;
    const int kIdleFrames = 5000;
    const int kTakePoolCapacity = 10;
    const int kRecyclePoolCapacity = 16;

    // Queues the path and makes sure a processor runs: a coroutine on the main thread, or with
    // searchOnWorker a worker thread whose results ReturnThreadedPaths hands back.
    public static void QueuePath(Path path)
    {
        PathFinder finder = current;
        if (finder == null)
        {
            Debug.LogError(GameLiterals.QueueNoPathFinder);
            return;
        }
        if (!finder.acceptingPaths)
        {
            path.failed = true;
            path.errorText += GameLiterals.PathFinderShuttingDown;
            path.Deliver();
            return;
        }
        NavGraph[] all = finder.graphs;
        if (all == null || all.Length == 0)
        {
            Debug.LogError(GameLiterals.QueueNoGraphs);
            path.failed = true;
            path.errorText = GameLiterals.QueueNoGraphs;
            path.Deliver();
            return;
        }
        if (queueTail == null)
        {
            Debug.Log(GameLiterals.QueueFirstPath);
            queueTail = queueHead = path;
            if (finder.searchOnWorker)
                returnHead = path;
        }
        else
        {
            // The path is set up before it is linked: the worker may take it at once.
            Volatile.Write(ref queueTail.nextInQueue, path);
            queueTail = path;
            if (queueHead == null)
                queueHead = path;
        }
        if (processorRunning)
            return;
        Debug.Log(GameLiterals.QueueProcessorStarted);
        processorRunning = true;
        if (finder.searchOnWorker)
        {
            workerThread = new Thread(finder.ProcessPathsThreaded);
            workerThread.IsBackground = true;
            workerThread.Start();
        }
        else
        {
            finder.StartCoroutine(finder.ProcessPathsSliced());
        }
    }

    // Ids 1 to 65535; when they run out, a reset path that clears every node's id is queued
    // ahead of the paths that get the new ids.
    public int NextSearchId()
    {
        if (nextSearchId > kMaxSearchId)
        {
            nextSearchId = 1;
            QueuePath(new PathVariantA());
        }
        return nextSearchId++;
    }

    public static Path TakeRecycledPath()
    {
        PathFinder finder = current;
        if (finder == null)
            throw new NullReferenceException(GameLiterals.RecycleNoPathFinder);
        if (!finder.recyclePathObjects)
            return new Path();
        if (recycledPaths == null)
        {
            recycledPaths = new Stack<Path>(kTakePoolCapacity);
            return new Path();
        }
        return recycledPaths.Count > 0 ? recycledPaths.Pop() : new Path();
    }

    public static void RecyclePath(Path path)
    {
        PathFinder finder = current;
        if (finder == null || !finder.recyclePathObjects)
            return;
        if (recycledPaths == null)
            recycledPaths = new Stack<Path>(kRecyclePoolCapacity);
        recycledPaths.Push(path);
    }

    public void ReportPathResult(Path path)
    {
        if (logDetail == PathLogDetail.Silent)
            return;
        string text = path.DescribeResult(logDetail);
        if (logDetail == PathLogDetail.OnScreen)
            inGameLogText = text;
        else if (text.Length > 0)
            Debug.Log(text);
    }

    static void RunIdleWork()
    {
        VoidCallback work = IdleWork;
        if (work == null)
            return;
        IdleWork = null;
        work();
    }

    // The main-thread processor: searches the queued paths in slices of frameBudgetMs per frame,
    // answers each once, and ends after 5000 idle frames.
    public IEnumerator ProcessPathsSliced()
    {
        processorRunning = true;
        float t = 0f;
        Path p = queueHead;
        if (queueHeadConsumed)
        {
            queueHeadConsumed = false;
            if (queueHead == null || queueHead.nextInQueue == null)
            {
                Debug.LogError(GameLiterals.QueueHeadWithoutSuccessor);
                processorRunning = false; // or no later QueuePath would start a processor
                yield break;
            }
            queueHead = queueHead.nextInQueue;
            p = queueHead;
        }
        while (p != null)
        {
            if (t >= frameBudgetMs)
            {
                yield return null;
                t = 0f;
            }
            if (p.delivered)
            {
                p.failed = true;
                p.errorText += GameLiterals.QueueAlreadyDelivered;
                Debug.LogError(p.errorText);
            }
            else
            {
                // Each event once per path: SearchStarting before its preparation, SearchFinished
                // before its delivery.
                if (SearchStarting != null)
                    SearchStarting(p);
                if (SearchHook != null)
                    SearchHook(p);
                RunIdleWork();
                // The search's work counts to the frame profile's path search, not to the
                // scripts; the stage is left before each yield.
                int stage = PathSearchStage.Enter();
                p.PrepareSearch();
                if (!p.failed)
                {
                    lastSearchedPath = p;
                    p.BeginSearch();
                    t += p.searchMilliseconds + 0.1f;
                    if (!p.failed && !p.reachedEnd)
                    {
                        t += p.SearchStep(frameBudgetMs - t);
                        p.stepCount++;
                        while (!p.reachedEnd && !p.failed)
                        {
                            PathSearchStage.Leave(stage);
                            yield return null;
                            stage = PathSearchStage.Enter();
                            t = p.SearchStep(frameBudgetMs);
                            p.stepCount++;
                        }
                    }
                }
                else
                {
                    t += p.searchMilliseconds + 0.05f;
                }
                PathSearchStage.Leave(stage);
                if (SearchFinished != null)
                    SearchFinished(p);
                p.delivered = true;
                p.Deliver();
                ReportPathResult(p);
            }
            int idle = 0;
            while (queueHead.nextInQueue == null)
            {
                t = 0f;
                idle++;
                RunIdleWork();
                if (SearchHook != null)
                    SearchHook(p);
                if (idle > kIdleFrames)
                {
                    queueHeadConsumed = true;
                    processorRunning = false;
                    yield break;
                }
                yield return null;
            }
            Path previous = queueHead;
            queueHead = previous.nextInQueue;
            p = queueHead;
            previous.nextInQueue = null;
        }
        Debug.LogError(GameLiterals.QueueRanPastEnd);
        processorRunning = false;
    }

    const int kWorkerIdleWaits = 500;
    const int kReturnsBetweenClockChecks = 20;

    // The worker's processor: searches each queued path under pathLock and marks it delivered;
    // ReturnThreadedPaths calls it back on the main thread. Ends after about 500 ms idle.
    public void ProcessPathsThreaded()
    {
        processorRunning = true;
        float t = 0f;
        Path p = queueHead;
        if (queueHeadConsumed)
        {
            queueHeadConsumed = false;
            if (queueHead == null || Volatile.Read(ref queueHead.nextInQueue) == null)
            {
                Debug.LogError(GameLiterals.QueueHeadWithoutSuccessor);
                processorRunning = false;
                return;
            }
            queueHead = queueHead.nextInQueue;
            p = queueHead;
        }
        while (p != null)
        {
            if (!Volatile.Read(ref acceptingPaths))
                return;
            if (Volatile.Read(ref p.delivered))
            {
                p.failed = true;
                p.errorText += GameLiterals.QueueAlreadyDelivered;
                Debug.LogError(p.errorText);
            }
            else
            {
                if (SearchStarting != null)
                    SearchStarting(p);
                if (SearchHook != null)
                    SearchHook(p);
                RunIdleWork();
                lock (pathLock)
                {
                    p.PrepareSearch();
                    if (p.failed)
                    {
                        t += p.searchMilliseconds + 0.1f;
                    }
                    else
                    {
                        lastSearchedPath = p;
                        p.BeginSearch();
                        t += p.searchMilliseconds;
                        if (!p.failed && !p.reachedEnd)
                        {
                            t += p.SearchStep(frameBudgetMs - t);
                            p.stepCount++;
                            while (!p.reachedEnd && !p.failed)
                            {
                                Thread.Sleep(0);
                                if (!Volatile.Read(ref acceptingPaths))
                                    return;
                                t = p.SearchStep(frameBudgetMs);
                                p.stepCount++;
                            }
                        }
                    }
                    ReportPathResult(p);
                    if (SearchFinished != null)
                        SearchFinished(p);
                }
                // Finished before it is handed over.
                Volatile.Write(ref p.delivered, true);
            }
            if (t >= frameBudgetMs)
            {
                Thread.Sleep(1);
                t = 0f;
            }
            int waits = 0;
            while (Volatile.Read(ref queueHead.nextInQueue) == null)
            {
                if (!Volatile.Read(ref acceptingPaths))
                    return;
                waits++;
                Thread.Sleep(1);
                t = 0f;
                RunIdleWork();
                if (waits > kWorkerIdleWaits)
                {
                    queueHeadConsumed = true;
                    processorRunning = false;
                    Debug.Log(GameLiterals.QueueWorkerIdle);
                    return;
                }
            }
            queueHead = queueHead.nextInQueue;
            p = queueHead;
        }
        Debug.LogError(GameLiterals.QueueRanPastEnd);
        processorRunning = false;
    }

    // The main thread's half of worker mode: calls back each path the worker has finished, in
    // queue order, checking its time budget (on the search's clock) after every 21 returns;
    // unlinks and recycles a path one step later.
    public IEnumerator ReturnThreadedPaths()
    {
        Path previous = null;
        long start = Path.searchClock();
        long budget = (long)(frameBudgetMs * 10000f);
        int returned = 0;
        if (!searchOnWorker)
        {
            Debug.LogError(GameLiterals.QueueReturnWithoutWorker);
            yield break;
        }
        while (true)
        {
            Path head = returnHead;
            if (head == null || !Volatile.Read(ref head.delivered))
            {
                yield return null;
                start = Path.searchClock();
                budget = (long)(frameBudgetMs * 10000f);
                continue;
            }
            head.Deliver();
            while (Volatile.Read(ref head.nextInQueue) == null)
            {
                yield return null;
                start = Path.searchClock();
                budget = (long)(frameBudgetMs * 10000f);
            }
            if (returned > kReturnsBetweenClockChecks)
            {
                returned = 0;
                if (Path.searchClock() - start > budget)
                {
                    yield return null;
                    start = Path.searchClock();
                    budget = (long)(frameBudgetMs * 10000f);
                }
            }
            returned++;
            Path old = previous;
            previous = returnHead;
            returnHead = returnHead.nextInQueue;
            if (old != null)
            {
                old.nextInQueue = null;
                if (old.GetType() == typeof(Path))
                    RecyclePath(old);
            }
        }
    }

    // Hands one path its result a frame later, on the main thread: for a caller that must not be
    // answered inside the call that asked.
    public IEnumerator ReturnPathNextFrame(Path p)
    {
        yield return null;
        p.Deliver();
    }

    // A serializer for this path finder, with the nodes numbered for its link references. The
    // arguments have no effect.
    public PathGraphSerializer PrepareSerializer(int mask, bool unused)
    {
        long start = DateTime.UtcNow.Ticks;
        if (processorRunning)
            Debug.LogWarning(GameLiterals.PathFinderBusyWhileSerializing);
        PathGraphSerializer.NumberNodes(graphs);
        PathGraphSerializer serializer = new PathGraphSerializer(this);
        Debug.Log(GameLiterals.SerializerPrepared +
                  ((DateTime.UtcNow.Ticks - start) * 1e-7f)
                      .ToString(GameLiterals.MillisecondsFormat, CultureInfo.InvariantCulture) +
                  GameLiterals.SecondsSuffix);
        return serializer;
    }

    // A serializer for this path finder; the argument has no effect.
    public PathGraphSerializer MakeSerializer(bool unused)
    {
        long start = DateTime.UtcNow.Ticks;
        PathGraphSerializer serializer = new PathGraphSerializer(this);
        Debug.Log(GameLiterals.SerializerMade +
                  ((DateTime.UtcNow.Ticks - start) * 1e-7f).ToString(CultureInfo.InvariantCulture) +
                  GameLiterals.SecondsSuffix);
        return serializer;
    }
}
