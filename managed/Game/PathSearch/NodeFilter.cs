// Decides which nodes and graphs a nearest-node query may return.
using Pathfinding;

public class NodeFilter
{
    public int graphBits = -1;        // bit i allows the graph of index i
    public bool checkArea;
    public int requiredArea = -1;     // negative: no area test
    public bool checkWalkable = true;
    public bool requiredWalkable = true;

    public static NodeFilter Standard
    {
        get { return new NodeFilter(); }
    }

    // Accepts every node of every graph.
    public static NodeFilter AcceptAll
    {
        get
        {
            NodeFilter filter = new NodeFilter();
            filter.checkWalkable = false;
            filter.checkArea = false;
            return filter;
        }
    }

    public virtual bool Accepts(PathNode node)
    {
        if (checkWalkable && node.walkable != requiredWalkable)
            return false;
        if (checkArea && requiredArea >= 0 && node.area != requiredArea)
            return false;
        return true;
    }

    // Bit (index mod 32) of graphBits; the graph itself is not consulted.
    public virtual bool AcceptsGraph(int graphIndex, NavGraph graph)
    {
        return ((graphBits >> graphIndex) & 1) != 0;
    }
}
