// The scene component that owns the path search: the graphs (through its graph store), the
// search and debug settings, the path queue's shared state and the events of scans and searches.
// One path finder is active at a time, reached through PathFinder.current.
using System;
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

public class PathFinder : MonoBehaviour
{
    public PathGraphStore graphStore;
    public GraphDebugColors debugColorSettings;
    public Queue<GraphUpdateRequest> pendingGraphUpdates;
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
                  ((DateTime.UtcNow.Ticks - start) * 1e-7f).ToString(GameLiterals.MillisecondsFormat, CultureInfo.InvariantCulture) +
                  GameLiterals.SecondsSuffix);
        return serializer;
    }

    // A serializer for this path finder; the argument has no effect.
    public PathGraphSerializer MakeSerializer(bool unused)
    {
        long start = DateTime.UtcNow.Ticks;
        PathGraphSerializer serializer = new PathGraphSerializer(this);
        Debug.Log(GameLiterals.SerializerMade + ((DateTime.UtcNow.Ticks - start) * 1e-7f).ToString(CultureInfo.InvariantCulture) +
                  GameLiterals.SecondsSuffix);
        return serializer;
    }
}
