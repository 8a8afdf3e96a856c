// The record of a line test over a graph: where the line started and where it was stopped.
using KorvaEngine;

public class GraphHitInfo
{
    public PathNode node;        // the node at which the test stopped
    public Vector3 origin;
    public Vector3 point;        // the last free point of the line
    public Vector3 edgePoint;    // a point of the obstructing edge (mesh graphs only)
    public Vector3 edgeVector;   // along the obstructing edge (mesh graphs only)
    public bool flag;

    public GraphHitInfo() {}

    public GraphHitInfo(Vector3 point)
    {
        this.point = point;
    }

    public float distance
    {
        get { return (point - origin).magnitude; }
    }
}
