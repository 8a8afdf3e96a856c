// The cost-limited path: searches outward from its start, without an end point, and ends at the
// first node whose cost reaches the limit (or the last node it can reach).
using KorvaEngine;

namespace Pathfinding
{
    public class PathVariantC : Path
    {
        public int costLimit; // the cost G at which the search stops

        public PathVariantC() {}

        public PathVariantC(Vector3 start, int costLimit, PathCallback callback)
        {
            this.costLimit = costLimit;
            PathFinder finder = StartRequest(callback, true);
            if (finder == null)
                return;
            searchId = finder.NextSearchId();
            requestedStart = snappedStart = start;
            requestedEnd = snappedEnd = Vector3.zero;
            startInt = Int3.FromVector3(start);
            targetInt = new Int3(0, 0, 0);
        }

        public override void Setup(Vector3 start, Vector3 end, PathCallback callback, bool clear)
        {
            base.Setup(start, end, callback, clear);
            costLimit = 0;
        }

        public override void PrepareSearch()
        {
            long start = ClockTicks();
            NearestNodeResult at = PathFinder.current.FindNearestNode(snappedStart, nodeConstraint, startHintNode);
            snappedStart = snappedEnd = at.nearestPoint;
            startInt = targetInt = Int3.FromVector3(snappedStart);
            startNode = endNode = at.node;
            if (startNode == null)
            {
                Fail(GameLiterals.PathNoNodesStart + false.ToString() + GameLiterals.PathNoNodesMiddle +
                     false.ToString() + GameLiterals.PathMessageEnd);
            }
            else if (!startNode.walkable)
            {
                Fail(GameLiterals.PathNotWalkable);
            }
            else
            {
                heuristicKind = HeuristicKind.None;
                heuristicWeight = 0f;
            }
            AddTime(start);
        }

        public override void BeginSearch()
        {
            long start = ClockTicks();
            if (costLimit <= 0)
            {
                BuildResult(startNode);
                reachedEnd = true;
                return;
            }
            openList = PathFinder.current.openList;
            openList.count = 1;
            if (!OpenStartNode())
            {
                reachedEnd = true;
                BuildResult(startNode);
            }
            else
            {
                currentNode = openList.RemoveMin();
            }
            AddTime(start);
        }

        protected override bool TakesEnd(PathNode node)
        {
            return node.g >= costLimit;
        }

        protected override bool OpenListEmptied()
        {
            reachedEnd = true;
            return true;
        }

        protected override PathNode ResultNode
        {
            get { return currentNode; }
        }

        public override void BuildResult(PathNode last)
        {
            base.BuildResult(last);
        }

        // The end is where the search stopped.
        public override void Deliver()
        {
            if (nodes != null && nodes.Length > 0)
            {
                endNode = nodes[nodes.Length - 1];
                snappedEnd = requestedEnd = Int3.ToVector3(endNode.position);
                targetInt = endNode.position;
            }
            if (completionCallback != null)
                completionCallback(this);
        }
    }
}
