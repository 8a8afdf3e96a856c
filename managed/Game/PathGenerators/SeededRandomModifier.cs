// Spreads units over several routes: remembers the nodes of the last path it was given and, just
// before the path finder's next search, takes back the penalty it put on its previous selection
// of nodes and penalises a new seeded random selection of the remembered ones. The path itself is
// not changed. Selections are drawn from a generator of its own, seeded with the stored seed, so
// that replaying the seed removes exactly the penalty added and the engine's shared random
// sequence is left as the game's other scripts see it.
using Pathfinding;

public class SeededRandomModifier : PathModifierBehaviour
{
    const int kSeedRange = 10000;

    public PathNode[] previousNodes;
    public object guard = new object();
    public PathNode[] lastNodes;
    public int Penalty = 1000;
    public int Spread = 10;
    public int seed;
    public int appliedPenalty;
    public bool handlerRegistered;

    public override PathDataKind InputKind
    {
        get { return PathDataKind.Raw; }
    }

    public override PathDataKind OutputKind
    {
        get { return PathDataKind.All; }
    }

    public override void Apply(Path path, PathDataKind source)
    {
        lock (guard)
        {
            lastNodes = path.nodes;
            if (!handlerRegistered)
            {
                handlerRegistered = true;
                PathFinder.SearchStarting += OnNextPathSearch;
            }
        }
    }

    public void OnNextPathSearch(Path path)
    {
        lock (guard)
        {
            handlerRegistered = false;
            PathFinder.SearchStarting -= OnNextPathSearch;
            System.Random random = new System.Random(seed);
            if (previousNodes != null)
                Walk(previousNodes, random, -appliedPenalty);
            int newSeed = random.Next(0, kSeedRange);
            if (lastNodes != null)
                Walk(lastNodes, new System.Random(newSeed), Penalty);
            appliedPenalty = Penalty;
            seed = newSeed;
            previousNodes = lastNodes;
        }
    }

    // Starts at a random index below Spread and steps on by 1 up to Spread - 1; a Spread below 1
    // counts as 1, which selects every node.
    void Walk(PathNode[] nodes, System.Random random, int amount)
    {
        int bound = Spread < 1 ? 1 : Spread;
        for (int i = random.Next(0, bound); i < nodes.Length; i += random.Next(1, bound))
            nodes[i].penalty = unchecked(nodes[i].penalty + amount);
    }
}
