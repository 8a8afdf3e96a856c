// One path request and, once searched, its result. The path finder queues it and drives its
// search a slice at a time: PrepareSearch finds and checks the end nodes, BeginSearch opens the
// start node from the exact start point, SearchStep runs A* within a time budget, and Deliver
// hands the path to its completion callback.
using System;

using System.Globalization;
using System.Text;
using KorvaEngine;

namespace Pathfinding
{
    public class Path
    {
        public PathCallback completionCallback; // invoked with the path when it is delivered
        public string errorText = "";
        public PathNode[] nodes;                 // the result chain, start to end
        public Vector3[] points;                 // the nodes' positions in world units
        public PathNode startNode;
        public PathNode endNode;
        public PathNode currentNode;
        public PathNode startHintNode;
        public PathNode endHintNode;
        public NodeBinaryHeap openList;
        public PathNodeFilter nodeConstraint;
        public Path nextInQueue;                 // link of the path finder's request queue
        public int[] savedEndCosts;
        public bool failed;
        public bool reachedEnd;
        public Vector3 requestedStart;
        public Vector3 requestedEnd;
        public Vector3 snappedStart;
        public Vector3 snappedEnd;
        public Int3 startInt;
        public Int3 targetInt;
        public float searchMilliseconds;
        public int stepCount;
        public int expandedCount;
        public DateTime requestTime;
        public bool delivered;                   // the path finder has finished with this path
        public HeuristicKind heuristicKind = HeuristicKind.Euclidean;
        public float heuristicWeight = 1f;
        public int searchId; // 16-bit search stamp, compared with PathNode.searchId

        static StringBuilder textBuilder = new StringBuilder();

        const int kMaxResultNodes = 1024;
        protected const int kClockEvery = 500;

        // The search's clock in 100-nanosecond ticks: monotonic, so a wall-clock jump can neither
        // stretch a slice nor make the search time negative. When the frames run on the virtual
        // clock (korva-player --virtual-time, the test host) it stands still, so that no slice
        // runs out and a search ends in the same frame however busy the machine is. Tests may
        // replace it.
        public static Func<long> searchClock = OnVirtualClock() ? (Func<long>)StillTicks : MonotonicTicks;

        static bool OnVirtualClock()
        {
            return Environment.GetEnvironmentVariable(GameLiterals.VirtualTimeVariable) == "1";
        }

        static long StillTicks()
        {
            return 0;
        }

        static long MonotonicTicks()
        {
            return (long)(System.Diagnostics.Stopwatch.GetTimestamp() *
                          (10000000.0 / System.Diagnostics.Stopwatch.Frequency));
        }

        public Path()
        {
            nodeConstraint = PathNodeFilter.Standard;
            heuristicWeight = 1f;
        }

        public Path(Vector3 start, Vector3 end, PathCallback callback) : this()
        {
            Setup(start, end, callback, false);
        }

        public virtual void Deliver()
        {
            if (completionCallback != null)
                completionCallback(this);
        }

        // The result's log text for the mode; empty when the mode logs nothing for this path.
        public virtual string DescribeResult(PathLogDetail mode)
        {
            if (mode == PathLogDetail.Silent || (mode == PathLogDetail.ErrorsOnly && !failed))
                return "";
            StringBuilder text = textBuilder;
            text.Length = 0;
            bool detailed = mode == PathLogDetail.Full;
            text.Append(failed ? GameLiterals.PathFailedHeading : GameLiterals.PathCompletedHeading);
            text.Append(GameLiterals.PathTimeLabel)
                .Append(searchMilliseconds.ToString(detailed ? GameLiterals.PathDetailedNumberFormat
                                                             : GameLiterals.PathNumberFormat,
                                                    CultureInfo.InvariantCulture));
            text.Append(GameLiterals.PathExpandedLabel).Append(expandedCount);
            if (!failed)
            {
                text.Append(LengthLabel);
                text.Append(nodes == null ? GameLiterals.PathNullWord
                                          : nodes.Length.ToString(CultureInfo.InvariantCulture));
                if (detailed)
                {
                    text.Append(GameLiterals.PathStepsLabel).Append(stepCount);
                    AppendEndDetails(text);
                    text.Append(GameLiterals.PathStartNodeHeading);
                    text.Append(GameLiterals.PathPointLabel).Append(snappedStart.ToString());
                    if (startNode != null)
                        text.Append(GameLiterals.PathGraphLabel).Append(startNode.graphIndex);
                    text.Append(GameLiterals.PathOpenListLabel);
                    text.Append(openList == null ? GameLiterals.PathNullWord
                                                 : (openList.count - 2).ToString(CultureInfo.InvariantCulture));
                }
            }
            else
            {
                text.Append(GameLiterals.PathErrorLabel).Append(errorText);
            }
            text.Append(GameLiterals.PathSearchNumberLabel).Append(searchId);
            return text.ToString();
        }

        protected virtual string LengthLabel
        {
            get { return GameLiterals.PathLengthLabel; }
        }

        // The detailed result's section on where the path ends.
        protected virtual void AppendEndDetails(StringBuilder text)
        {
            text.Append(GameLiterals.PathEndNodeHeading);
            AppendEndNode(text, endNode);
        }

        // A node's G, H and F, the snapped end point and the node's graph.
        protected void AppendEndNode(StringBuilder text, PathNode node)
        {
            if (node == null)
                return;
            text.Append(GameLiterals.PathGLabel).Append(node.g);
            text.Append(GameLiterals.PathHLabel).Append(node.h);
            text.Append(GameLiterals.PathFLabel).Append(unchecked(node.g + node.h));
            text.Append(GameLiterals.PathPointLabel).Append(snappedEnd.ToString());
            text.Append(GameLiterals.PathGraphLabel).Append(node.graphIndex);
        }

        // The node chain ending at the last node, start first. A chain longer than all graphs'
        // nodes together can only be a parent cycle: the path fails instead of looping.
        public virtual void BuildResult(PathNode last)
        {
            int count = 0;
            long limit = long.MaxValue;
            for (PathNode n = last; n != null; n = n.parent)
            {
                count++;
                if (count == kMaxResultNodes + 1)
                {
                    Debug.LogWarning(GameLiterals.PathTooLong);
                    limit = TotalNodeCount();
                }
                if (count > limit)
                {
                    Fail(GameLiterals.PathTooLong);
                    return;
                }
            }
            nodes = new PathNode[count];
            points = new Vector3[count];
            PathNode at = last;
            for (int i = count - 1; i >= 0; i--)
            {
                nodes[i] = at;
                points[i] = Int3.ToVector3(at.position);
                at = at.parent;
            }
        }

        static long TotalNodeCount()
        {
            PathFinder finder = PathFinder.current;
            NavGraph[] graphs = ReferenceEquals(finder, null) ? null : finder.graphs;
            if (graphs == null)
                return long.MaxValue;
            long total = 0;
            foreach (NavGraph graph in graphs)
                if (graph != null && graph.nodeArray != null)
                    total += graph.nodeArray.Length;
            return total;
        }

        // Expands nodes until the end is taken, the open list runs empty or the budget is used;
        // the clock is read once every 501 expansions.
        public virtual float SearchStep(float budgetMs)
        {
            long start = searchClock();
            // A budget too large for the tick count (or infinite) sets no limit.
            long budget = budgetMs < 9e14f ? (long)(budgetMs * 10000f) : long.MaxValue;
            int counter = 0;
            while (!reachedEnd && !failed)
            {
                expandedCount++;
                NodeTest test = TestTaken(currentNode);
                if (test == NodeTest.End)
                {
                    reachedEnd = true;
                    break;
                }
                if (test == NodeTest.Pause)
                    return AddTime(start);
                currentNode.ExpandNeighbours(openList, targetInt, this);
                if (openList.count <= 1)
                {
                    if (!OpenListEmptied())
                        return AddTime(start);
                    break;
                }
                currentNode = openList.RemoveMin();
                if (counter > kClockEvery)
                {
                    if (searchClock() - start > budget)
                        return AddTime(start);
                    counter = 0;
                }
                counter++;
            }
            PathNode last = ResultNode;
            if (reachedEnd && !failed && last != null)
                BuildResult(last);
            return AddTime(start);
        }

        // What the node just taken from the open list means: expand it, end the search there,
        // or end this step and take it up again with the next.
        protected enum NodeTest
        {
            Expand,
            End,
            Pause,
        }

        protected virtual NodeTest TestTaken(PathNode node)
        {
            return TakesEnd(node) ? NodeTest.End : NodeTest.Expand;
        }

        // Whether the node just taken from the open list ends the search.
        protected virtual bool TakesEnd(PathNode node)
        {
            return node == endNode;
        }

        // The open list ran empty before the end: fails the path (false: return at once) or,
        // for searches that end there, sets reachedEnd (true).
        protected virtual bool OpenListEmptied()
        {
            Fail(GameLiterals.PathOpenListEmpty);
            return false;
        }

        // The node the result is traced from once the search ends; null: nothing to trace.
        protected virtual PathNode ResultNode
        {
            get { return endNode; }
        }

        protected long ClockTicks()
        {
            return searchClock();
        }

        protected float AddTime(long start)
        {
            float ms = (searchClock() - start) * 0.0001f;
            searchMilliseconds += ms;
            return ms;
        }

        public virtual void BeginSearch()
        {
            long start = searchClock();
            openList = PathFinder.current.openList;
            openList.count = 1;
            if (startNode == endNode)
            {
                endNode.parent = null;
                endNode.g = 0;
                endNode.h = 0;
                BuildResult(endNode);
                reachedEnd = true;
                return;
            }
            // The end node's links are measured to the exact end point for this search and
            // given back when the path is delivered.
            savedEndCosts = endNode.ExpandFromPoint(openList, targetInt, targetInt, this, false);
            completionCallback += RestoreEndNodeCosts;
            if (!OpenStartNode())
            {
                Fail(GameLiterals.PathStartOpenedNothing);
                AddTime(start);
                return;
            }
            currentNode = openList.RemoveMin();
            AddTime(start);
        }

        // Stamps the start node and opens it from the exact start point; false when that put
        // nothing in the open list.
        protected bool OpenStartNode()
        {
            PathNode.searchingPath = this;
            startNode.searchId = searchId;
            startNode.parent = null;
            startNode.entryCost = 0;
            startNode.g = startNode.penalty;
            startNode.ComputeH(targetInt, heuristicKind, heuristicWeight);
            startNode.ExpandFromPoint(openList, targetInt, startInt, this, true);
            expandedCount++;
            return openList.count > 1;
        }

        public virtual void PrepareSearch()
        {
            long start = searchClock();
            PathFinder finder = PathFinder.current;
            NearestNodeResult from = finder.FindNearestNode(snappedStart, nodeConstraint, startHintNode);
            if (nodeConstraint != null)
                nodeConstraint.TakeStartArea(from.node);
            NearestNodeResult to = finder.FindNearestNode(snappedEnd, nodeConstraint, endHintNode);
            snappedStart = from.nearestPoint;
            snappedEnd = to.nearestPoint;
            startInt = Int3.FromVector3(snappedStart);
            targetInt = Int3.FromVector3(snappedEnd);
            startNode = from.node;
            endNode = to.node;
            if (startNode == null || endNode == null)
            {
                Fail(GameLiterals.PathNoNodesStart + (startNode != null).ToString() + GameLiterals.PathNoNodesMiddle +
                     (endNode != null).ToString() + GameLiterals.PathMessageEnd);
            }
            else if (!startNode.walkable || !endNode.walkable)
            {
                Fail(GameLiterals.PathNotWalkable);
            }
            else if (startNode.area != endNode.area)
            {
                Fail(GameLiterals.PathUnreachableStart + startNode.area.ToString(CultureInfo.InvariantCulture) +
                     GameLiterals.PathUnreachableMiddle + endNode.area.ToString(CultureInfo.InvariantCulture) +
                     GameLiterals.PathMessageEnd);
            }
            AddTime(start);
        }

        public virtual void Setup(Vector3 start, Vector3 end, PathCallback callback, bool clear)
        {
            if (clear)
            {
                delivered = false;
                points = null;
                nodes = null;
                nextInQueue = null;
                reachedEnd = false;
                failed = false;
                completionCallback = null;
                currentNode = null;
                startHintNode = null;
                endHintNode = null;
                errorText = "";
                searchMilliseconds = 0f;
                stepCount = 0;
                expandedCount = 0;
            }
            PathFinder finder = StartRequest(callback, false);
            if (finder == null)
                return;
            searchId = finder.NextSearchId();
            SetEndpoints(start, end);
            heuristicKind = (HeuristicKind)finder.heuristicKind;
            heuristicWeight = finder.heuristicWeight;
        }

        // Stamps the request time and takes the callback; without a path finder or graphs the
        // path fails (logged, as an error or a warning, unless the path finder is silent) and
        // null is returned.
        protected PathFinder StartRequest(PathCallback callback, bool logAsError)
        {
            requestTime = DateTime.Now;
            completionCallback = callback;
            PathFinder finder = PathFinder.current;
            if (finder != null && finder.graphs != null)
                return finder;
            errorText += GameLiterals.PathNoGraphs;
            if (finder != null && finder.logDetail != PathLogDetail.Silent)
            {
                if (logAsError)
                    Debug.LogError(errorText);
                else
                    Debug.LogWarning(errorText);
            }
            failed = true;
            return null;
        }

        public virtual void SetEndpoints(Vector3 start, Vector3 end)
        {
            requestedStart = snappedStart = start;
            requestedEnd = snappedEnd = end;
            startInt = Int3.FromVector3(start);
            targetInt = Int3.FromVector3(end);
        }

        public void Fail(string message)
        {
            failed = true;
            errorText += message;
            // A reference test: this also runs on the search thread, where engine objects are
            // not to be asked whether they still exist.
            PathFinder finder = PathFinder.current;
            if (ReferenceEquals(finder, null) ||
                (finder.logDetail != PathLogDetail.Silent && finder.logDetail != PathLogDetail.OnScreen))
                Debug.LogWarning(message);
        }

        // From the point to the end of the path's segment nearest to it (the first on ties);
        // zero for a path of fewer than two points.
        public Vector3 VectorToNextPoint(Vector3 point)
        {
            if (points == null || points.Length < 2)
                return Vector3.zero;
            int best = 0;
            float bestDistance = float.PositiveInfinity;
            for (int i = 0; i + 1 < points.Length; i++)
            {
                float d = PathGeometry.SegmentDistanceSqr(points[i], points[i + 1], point);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = i;
                }
            }
            return points[best + 1] - point;
        }

        // Gives the end node its own link costs back, in both directions.
        public void RestoreEndNodeCosts(Path unused)
        {
            if (endNode != null && savedEndCosts != null)
                endNode.SetLinkCosts(savedEndCosts);
        }
    }
}
