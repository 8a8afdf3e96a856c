// One path request and its search. Until the path types are built this holds only what the
// graph nodes read during a search step: the heuristic settings and the search's identifier.
namespace Pathfinding
{
    public class Path
    {
        public HeuristicKind heuristicKind = HeuristicKind.Euclidean;
        public float heuristicWeight = 1f;
        public int searchId; // 16-bit search stamp, compared with PathNode.searchId
    }
}
