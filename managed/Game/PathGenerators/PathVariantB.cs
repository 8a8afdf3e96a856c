// The avoiding path: a cost-limited search whose negative heuristic weight draws it away from a
// point (held in requestedEnd).
using KorvaEngine;

namespace Pathfinding
{
    public class PathVariantB : PathVariantC
    {
        public PathVariantB() {}

        public PathVariantB(Vector3 start, Vector3 avoid, int costLimit, PathCallback callback)
            : base(start, costLimit, callback)
        {
            heuristicWeight = -1f;
            requestedEnd = snappedEnd = avoid;
            this.costLimit = costLimit;
            targetInt = Int3.FromVector3(avoid);
        }

        public override void PrepareSearch()
        {
            base.PrepareSearch();
            snappedEnd = requestedEnd;
            targetInt = Int3.FromVector3(requestedEnd);
            heuristicWeight = -2f;
            HeuristicKind kind = (HeuristicKind)PathFinder.current.heuristicKind;
            heuristicKind = kind == HeuristicKind.None ? HeuristicKind.Euclidean : kind;
        }
    }
}
