// A path whose end is whatever node its comparer accepts (by default the end node).
using KorvaEngine;

namespace Pathfinding
{
    public class PathComparer
    {
        public virtual bool IsEnd(Path path, PathNode node)
        {
            return node == path.endNode;
        }
    }

    public class PathVariantD : Path
    {
        public PathComparer endTest = new PathComparer();

        public PathVariantD() {}

        public PathVariantD(Vector3 start, Vector3 end, PathCallback callback) : base(start, end, callback) {}

        public override void BeginSearch()
        {
            base.BeginSearch();
            if (currentNode != null && endTest.IsEnd(this, startNode))
            {
                reachedEnd = true;
                endNode = startNode;
                BuildResult(startNode);
            }
        }

        protected override bool TakesEnd(PathNode node)
        {
            if (!endTest.IsEnd(this, node))
                return false;
            endNode = node;
            return true;
        }
    }
}
