// One path request and its search. Until the path types are built this holds what the graph
// nodes read during a search step (the heuristic settings and the search's identifier) and what
// the path finder's queue and teardown use: the queue link, the failure state and the delivery.
namespace Pathfinding
{
    public class Path
    {
        public PathCallback completionCallback; // invoked with the path when it is delivered
        public string errorText = "";
        public Path nextInQueue;                 // link of the path finder's request queue
        public bool failed;
        public bool delivered;                   // the path finder has finished with this path
        public HeuristicKind heuristicKind = HeuristicKind.Euclidean;
        public float heuristicWeight = 1f;
        public int searchId; // 16-bit search stamp, compared with PathNode.searchId

        public virtual void Deliver()
        {
            if (completionCallback != null)
                completionCallback(this);
        }
    }
}
