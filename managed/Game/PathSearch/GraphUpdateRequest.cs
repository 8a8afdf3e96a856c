// A region update of the graphs: a box in world space and what happens to the nodes inside it.
// Only the fields the graph interfaces name are here until the update requests are built.
using KorvaEngine;

public class GraphUpdateRequest
{
    public NodeFilter filter = NodeFilter.AcceptAll;
    public Bounds bounds;
    public bool rescan = true;
    public int penaltyDelta;
    public bool changeWalkability;
    public bool walkableValue;
}
