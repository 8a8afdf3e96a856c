// The filter every path carries: walkable nodes only and, once the search knows its start
// node, only nodes of the start node's area, so a path's end stays reachable from its start.
public class PathNodeFilter : NodeFilter
{
    public static new PathNodeFilter Standard
    {
        get
        {
            PathNodeFilter filter = new PathNodeFilter();
            filter.checkArea = true;
            return filter;
        }
    }

    // With a node, requires its area; with null, drops the area test.
    public virtual void TakeStartArea(PathNode node)
    {
        if (node != null)
            requiredArea = node.area;
        else
            checkArea = false;
    }
}
