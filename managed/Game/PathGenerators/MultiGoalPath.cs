// A path request with one start and several targets, answered by one search: it spreads from the
// start and keeps a result path for every target it reaches, stopping at the first one or going
// on until all are found. Reversed, the targets are the starts and the single point their common
// end: the search runs from that point and every result is turned around.
using System;
using System.Globalization;
using System.Text;
using KorvaEngine;

namespace Pathfinding
{
    // How the heuristic target of a multi-goal search stands for the targets still open.
    public enum TargetHeuristicMode
    {
        Off = 0,              // no heuristic: a plain cost-ordered search
        Mean = 1,             // the mean of the target nodes, fixed at preparation
        RollingMean = 2,      // the mean of the open targets, again whenever one is found
        BoxCentre = 3,        // the centre of the open targets' bounding box, fixed at preparation
        RollingBoxCentre = 4, // that centre, again whenever one is found
        FarthestFirst = 5,    // the open target farthest from the start, the next once it is found
    }

    public class MultiGoalPath : Path
    {
        public PathCallback[] targetCallbacks; // one per target, called at delivery; may be null
        public PathNode[] targetNodes;
        public bool[] targetDone;              // found, or left out as unusable
        public Vector3[] targetPoints;         // a copy of the caller's array, snapped by PrepareSearch
        public Vector3[] requestedTargets;
        public Vector3[][] targetPointLists;
        public PathNode[][] targetNodeLists;
        public int openTargetCount;
        public bool searchAll;
        public int firstFoundTarget;
        public int farTarget;
        public TargetHeuristicMode targetHeuristicMode;
        public bool reversed;

        public MultiGoalPath(Vector3 start, Vector3[] targets, PathCallback[] targetCallbacks, PathCallback callback)
        {
            searchAll = true;
            firstFoundTarget = -1;
            targetHeuristicMode = TargetHeuristicMode.FarthestFirst;
            reversed = false;
            this.targetCallbacks = targetCallbacks;
            PathFinder finder = PathFinder.current;
            if (finder != null)
                searchId = finder.NextSearchId();
            // A missing array is a request without targets. The search snaps its own copy, so
            // the caller's array keeps the requested points; it is taken before the path finder
            // is asked, so that a path refused for want of graphs still has its targets.
            targetPoints = targets != null ? (Vector3[])targets.Clone() : new Vector3[0];
            if (StartRequest(callback, true) == null)
                return;
            requestedStart = snappedStart = start;
            startInt = Int3.FromVector3(start);
            if (targetPoints.Length == 0)
            {
                failed = true;
                errorText += GameLiterals.MultiPathNoTargets;
                return;
            }
            snappedEnd = targetPoints[0];
            requestedTargets = (Vector3[])targetPoints.Clone();
        }

        // The reversed form: paths from each of the starts to the one target.
        public MultiGoalPath(Vector3[] starts, Vector3 target, PathCallback[] targetCallbacks, PathCallback callback)
            : this(target, starts, targetCallbacks, callback)
        {
            reversed = true;
        }

        public override void PrepareSearch()
        {
            // A path refused at its request (no path finder or no graphs) has nothing to prepare.
            if (failed)
                return;
            long start = ClockTicks();
            PathFinder finder = PathFinder.current;
            NearestNodeResult from = finder.FindNearestNode(snappedStart, nodeConstraint, startHintNode);
            startNode = from.node;
            if (nodeConstraint != null)
                nodeConstraint.TakeStartArea(startNode);
            int count = targetPoints == null ? 0 : targetPoints.Length;
            targetPointLists = new Vector3[count][];
            targetNodeLists = new PathNode[count][];
            targetNodes = new PathNode[count];
            targetDone = new bool[count];
            openTargetCount = count;
            bool someNode = false, someWalkable = false, someReachable = false;
            for (int i = 0; i < count; i++)
            {
                NearestNodeResult at = finder.FindNearestNode(targetPoints[i], nodeConstraint, null);
                PathNode node = at.node;
                targetNodes[i] = node;
                targetPoints[i] = at.nearestPoint;
                bool usable = false;
                if (node != null)
                {
                    someNode = true;
                    endNode = node;
                    if (node.walkable)
                    {
                        someWalkable = true;
                        if (startNode != null && node.area == startNode.area)
                        {
                            someReachable = true;
                            usable = true;
                        }
                    }
                }
                if (!usable)
                {
                    targetDone[i] = true;
                    openTargetCount--;
                }
            }
            snappedStart = from.nearestPoint;
            startInt = Int3.FromVector3(snappedStart);
            if (startNode == null || !someNode)
                Fail(GameLiterals.PathNoNodesStart + (startNode != null).ToString() + GameLiterals.PathNoNodesMiddle +
                     someNode.ToString() + GameLiterals.PathMessageEnd);
            else if (!startNode.walkable)
                Fail(GameLiterals.PathNotWalkable);
            else if (!someWalkable)
                Fail(GameLiterals.MultiPathNoWalkableTarget);
            else if (!someReachable)
                Fail(GameLiterals.MultiPathNoReachableTarget);
            else
                ChooseHeuristic(finder);
            AddTime(start);
        }

        void ChooseHeuristic(PathFinder finder)
        {
            if (!searchAll || targetHeuristicMode == TargetHeuristicMode.Off)
            {
                // The first target found is then the cheapest to reach.
                heuristicKind = HeuristicKind.None;
                heuristicWeight = 0f;
                return;
            }
            heuristicKind = (HeuristicKind)finder.heuristicKind;
            heuristicWeight = finder.heuristicWeight;
            switch (targetHeuristicMode)
            {
            case TargetHeuristicMode.Mean:
            case TargetHeuristicMode.RollingMean:
                targetInt = MeanOfTargets(false);
                break;
            case TargetHeuristicMode.BoxCentre:
            case TargetHeuristicMode.RollingBoxCentre:
                targetInt = BoxCentreOfOpenTargets();
                break;
            default:
                AimAtFarthestOpenTarget();
                break;
            }
        }

        // The mean of the target nodes' positions (only the open targets' when asked), zero
        // when there is none.
        Int3 MeanOfTargets(bool openOnly)
        {
            Vector3 sum = Vector3.zero;
            int n = 0;
            for (int i = 0; i < targetNodes.Length; i++)
            {
                if (targetNodes[i] == null || (openOnly && targetDone[i]))
                    continue;
                sum += Int3.ToVector3(targetNodes[i].position);
                n++;
            }
            return n == 0 ? new Int3(0, 0, 0) : Int3.FromVector3(sum / n);
        }

        Int3 BoxCentreOfOpenTargets()
        {
            bool any = false;
            Vector3 min = Vector3.zero, max = Vector3.zero;
            for (int i = 0; i < targetNodes.Length; i++)
            {
                if (targetNodes[i] == null || targetDone[i])
                    continue;
                Vector3 p = Int3.ToVector3(targetNodes[i].position);
                min = any ? Vector3.Min(min, p) : p;
                max = any ? Vector3.Max(max, p) : p;
                any = true;
            }
            return Int3.FromVector3((min + max) * 0.5f);
        }

        // Aims at the open target whose node is strictly farthest from the start node (the
        // lower index on ties, never one at distance 0); nothing changes when there is none.
        void AimAtFarthestOpenTarget()
        {
            double farthest = 0.0;
            for (int i = 0; i < targetNodes.Length; i++)
            {
                if (targetNodes[i] == null || targetDone[i])
                    continue;
                Int3 a = targetNodes[i].position, b = startNode.position;
                double dx = (double)a.x - b.x, dy = (double)a.y - b.y, dz = (double)a.z - b.z;
                double d = dx * dx + dy * dy + dz * dz;
                if (d > farthest)
                {
                    farthest = d;
                    farTarget = i;
                    targetInt = Int3.FromVector3(targetPoints[i]);
                }
            }
        }

        public override void BeginSearch()
        {
            long start = ClockTicks();
            openList = PathFinder.current.openList;
            openList.count = 1;
            // A target on the start node is found before the start is stamped: its one-node
            // result must not trace a parent left by an earlier search.
            startNode.parent = null;
            for (int i = 0; i < targetNodes.Length; i++)
            {
                PathNode node = targetNodes[i];
                if (node == null)
                    continue;
                if (node == startNode)
                    FoundTarget(startNode, i);
                else
                    node.targetMark = true;
            }
            PathFinder.SearchFinished += ClearTargetFlags;
            if (openTargetCount <= 0)
            {
                reachedEnd = true;
                AddTime(start);
                return;
            }
            if (!OpenStartNode())
            {
                Fail(GameLiterals.PathStartOpenedNothing);
                AddTime(start);
                return;
            }
            currentNode = openList.RemoveMin();
            AddTime(start);
        }

        // A marked node ends the step after its targets are recorded (the whole search once none
        // is open); it is expanded with the next step, its mark cleared.
        protected override NodeTest TestTaken(PathNode node)
        {
            if (!node.targetMark)
                return NodeTest.Expand;
            bool found = false;
            for (int i = 0; i < targetNodes.Length && !reachedEnd; i++)
            {
                if (!targetDone[i] && targetNodes[i] == node)
                {
                    FoundTarget(node, i);
                    found = true;
                }
            }
            if (openTargetCount <= 0)
                return NodeTest.End;
            if (!found)
            {
                // A mark no open target owns would stop every step at this node.
                node.targetMark = false;
                return NodeTest.Expand;
            }
            return NodeTest.Pause;
        }

        // Results are built per target as they are found.
        protected override PathNode ResultNode
        {
            get { return null; }
        }

        public void FoundTarget(PathNode node, int target)
        {
            node.targetMark = false;
            BuildResult(node);
            targetPointLists[target] = points;
            targetNodeLists[target] = nodes;
            targetDone[target] = true;
            openTargetCount--;
            if (!searchAll)
            {
                reachedEnd = true;
                firstFoundTarget = target;
                openTargetCount = 0;
                return;
            }
            if (openTargetCount <= 0)
                return;
            switch (targetHeuristicMode)
            {
            case TargetHeuristicMode.RollingMean:
                targetInt = MeanOfTargets(true);
                RebuildOpenList();
                break;
            case TargetHeuristicMode.RollingBoxCentre:
                targetInt = BoxCentreOfOpenTargets();
                RebuildOpenList();
                break;
            case TargetHeuristicMode.FarthestFirst:
                if (target == farTarget)
                {
                    AimAtFarthestOpenTarget();
                    RebuildOpenList();
                }
                break;
            }
        }

        // Estimates every open node again toward the moved heuristic target and restores the
        // heap's order.
        public void RebuildOpenList()
        {
            NodeBinaryHeap open = openList;
            for (int i = 1; i < open.count; i++)
                open[i].ComputeH(targetInt, heuristicKind, heuristicWeight);
            openList.Rebuild();
        }

        public override void BuildResult(PathNode last)
        {
            base.BuildResult(last);
            if (reversed && nodes != null)
            {
                Array.Reverse(nodes);
                Array.Reverse(points);
            }
        }

        public override void Deliver()
        {
            Vector3 commonRequested = requestedStart, commonSnapped = snappedStart;
            PathNode commonNode = startNode;
            int count = targetPoints == null ? 0 : targetPoints.Length;
            bool someFound = false;
            for (int i = 0; i < count; i++)
            {
                nodes = targetNodeLists == null ? null : targetNodeLists[i];
                reachedEnd = nodes != null;
                failed = nodes == null;
                someFound |= nodes != null;
                if (targetCallbacks == null || i >= targetCallbacks.Length || targetCallbacks[i] == null)
                    continue;
                points = targetPointLists == null ? null : targetPointLists[i];
                SetTargetEnds(i, commonRequested, commonSnapped, commonNode);
                targetCallbacks[i](this);
                if (targetPointLists != null)
                    targetPointLists[i] = points; // a handler may have replaced it
            }
            reachedEnd = someFound;
            failed = !someFound;
            if (someFound && !searchAll && firstFoundTarget >= 0)
            {
                nodes = targetNodeLists[firstFoundTarget];
                points = targetPointLists[firstFoundTarget];
                SetTargetEnds(firstFoundTarget, commonRequested, commonSnapped, commonNode);
            }
            if (completionCallback != null)
                completionCallback(this);
        }

        // Makes the path read as the one of target i: its end (forward) or its start (reversed,
        // the common point becoming the end).
        void SetTargetEnds(int i, Vector3 commonRequested, Vector3 commonSnapped, PathNode commonNode)
        {
            PathNode node = targetNodes == null ? null : targetNodes[i];
            if (!reversed)
            {
                snappedEnd = targetPoints[i];
                requestedEnd = requestedTargets[i];
                endNode = node;
                return;
            }
            snappedEnd = commonSnapped;
            endNode = commonNode;
            requestedEnd = commonRequested;
            startNode = node;
            snappedStart = targetPoints[i];
            requestedStart = requestedTargets[i];
        }

        // Runs once, after this path's search: the marks live on shared nodes.
        public void ClearTargetFlags(Path path)
        {
            PathFinder.SearchFinished -= ClearTargetFlags;
            if (path != this)
                Debug.LogError(GameLiterals.MultiPathWrongPath);
            if (targetNodes == null)
                return;
            foreach (PathNode node in targetNodes)
                if (node != null)
                    node.targetMark = false;
        }

        protected override string LengthLabel
        {
            get { return GameLiterals.MultiPathLengthLabel; }
        }

        protected override void AppendEndDetails(StringBuilder text)
        {
            int count = targetPoints == null ? 0 : targetPoints.Length;
            text.Append(GameLiterals.MultiPathPathsLabel).Append(count).Append(GameLiterals.MultiPathPathsEnd);
            for (int i = 0; i < count; i++)
            {
                text.Append(GameLiterals.MultiPathHeading).Append(i);
                text.Append(GameLiterals.MultiPathFoundLabel).Append((targetDone != null && targetDone[i]).ToString());
                PathNode[] list = targetNodeLists == null ? null : targetNodeLists[i];
                if (list == null || list.Length == 0)
                    continue;
                text.Append(GameLiterals.MultiPathLengthLabel).Append(list.Length);
                text.Append(GameLiterals.PathEndNodeHeading);
                AppendEndNode(text, list[list.Length - 1]);
            }
        }
    }
}
