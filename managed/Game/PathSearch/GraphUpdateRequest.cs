// A region update of the graphs: a box in world space and what happens to the nodes inside it.
// The record and its one node operation; the scheduling of updates is not built yet.
using KorvaEngine;

public class GraphUpdateRequest
{
    public NodeFilter filter = NodeFilter.AcceptAll;
    public Bounds bounds;
    public bool rescan = true;
    public int penaltyDelta;
    public bool changeWalkability;
    public bool walkableValue;

    public GraphUpdateRequest() {}

    public GraphUpdateRequest(Bounds bounds)
    {
        this.bounds = bounds;
    }

    // What the request does to one node inside its box: the penalty, then the walkability.
    public virtual void ApplyToNode(PathNode node)
    {
        node.penalty = unchecked(node.penalty + penaltyDelta);
        if (changeWalkability)
            node.walkable = walkableValue;
    }
}
