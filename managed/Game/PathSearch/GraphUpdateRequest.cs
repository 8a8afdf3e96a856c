// A region update of the graphs: a box in world space and what happens to the nodes inside it.
// The path finder queues requests and hands each to every graph that takes region updates; the
// graph calls ApplyToNode on its nodes inside the box.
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

    // The penalty, then the walkability. The sum saturates and the node keeps its penalty at
    // least 0, so no delta can wrap a penalty around or make it negative.
    public virtual void ApplyToNode(PathNode node)
    {
        node.penalty = PathNode.Saturate((long)node.penalty + penaltyDelta);
        if (changeWalkability)
            node.walkable = walkableValue;
    }
}
