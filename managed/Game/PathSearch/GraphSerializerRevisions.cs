// Readers of blocks written by older format versions. They differ from the current reader only
// in the user-link records, which grew field by field: 3.0.5 lacks the node-change fields, 3.0.4
// also the fixed-cost switch, and older blocks also the kind.
using Pathfinding;

// 3.0.5: pointA, pointB, useFixedCost, fixedCost, oneWay, width, kind.
public class GraphSerializerRevisionC : PathGraphSerializer
{
    public GraphSerializerRevisionC(PathFinder pathFinder) : base(pathFinder) {}

    protected override int UserLinkFields
    {
        get { return kUserLinkUpToKind; }
    }
}

// 3.0.4: pointA, pointB, fixedCost, oneWay, width, kind.
public class GraphSerializerRevisionB : GraphSerializerRevisionC
{
    public GraphSerializerRevisionB(PathFinder pathFinder) : base(pathFinder) {}

    protected override int UserLinkFields
    {
        get { return kUserLinkWithoutFixedCostSwitch; }
    }
}

// Older than 3.0.4: pointA, pointB, fixedCost, oneWay, width.
public class GraphSerializerRevisionA : GraphSerializerRevisionB
{
    public GraphSerializerRevisionA(PathFinder pathFinder) : base(pathFinder) {}

    protected override int UserLinkFields
    {
        get { return kUserLinkWithoutKind; }
    }
}
