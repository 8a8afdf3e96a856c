// A user-defined link between the nodes nearest two points, or a change to the node nearest one
// point; kept and saved with the graphs and applied by the path finder.
using KorvaEngine;

public class GraphNodeRecord
{
    public Vector3 pointA;       // start of the link, or the point whose node is changed
    public Vector3 pointB;       // end of the link
    public int kind;             // 0: a link; any other value: a node change
    public bool useFixedCost;
    public int fixedCost;        // the link's cost when useFixedCost is set
    public bool oneWay;          // only the link from A to B
    public bool enabled = true;  // link: add (true) or remove; node change: the walkability given
    public float width;          // kept and saved; not used when the record is applied
    public bool setsWalkability = true;
    public int penalty;
    public bool setsPenalty;
}
