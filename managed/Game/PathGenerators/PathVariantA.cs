// The search-id reset: queued by the path finder when its 16-bit ids wrap, it clears the search
// id of every node of every graph when its turn comes, and never searches.
namespace Pathfinding
{
    public class PathVariantA : Path
    {
        public override float SearchStep(float budgetMs)
        {
            failed = true;
            return 1000f;
        }

        public override void BeginSearch()
        {
            failed = true;
        }

        public override void PrepareSearch()
        {
            failed = true;
            completionCallback = null;
            KorvaEngine.Debug.Log(GameLiterals.PathIdsReset);
            NavGraph[] graphs = PathFinder.current != null ? PathFinder.current.graphs : null;
            if (graphs == null)
            {
                KorvaEngine.Debug.LogError(GameLiterals.PathNoGraphsToReset);
                return;
            }
            foreach (NavGraph graph in graphs)
            {
                if (graph == null || graph.nodeArray == null)
                    continue;
                foreach (PathNode node in graph.nodeArray)
                    node.searchId = 0;
            }
        }
    }
}
