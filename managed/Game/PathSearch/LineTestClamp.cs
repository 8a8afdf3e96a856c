// Each frame tests the straight line from its object's last position to the present one on the
// graph under it; a blocked line slides the object along the blocking edge, or stops it at the
// hit point when the slide is blocked too.
using KorvaEngine;
using Pathfinding;

public class LineTestClamp : MonoBehaviour
{
    public PathNode lastNode;
    public Vector3 lastPosition;

    void Update()
    {
        Step();
    }

    public void Step()
    {
        if (lastNode == null)
        {
            PathFinder finder = PathFinder.current;
            lastNode = finder != null ? finder.FindNearestNode(transform.position, null, null).node : null;
            lastPosition = transform.position;
        }
        if (lastNode == null)
            return;
        ILineTestable graph = PathGraphStore.GetGraphOfNode(lastNode) as ILineTestable;
        if (graph != null)
        {
            Vector3 own = transform.position;
            GraphHitInfo hit;
            if (graph.TestLine(lastPosition, own, lastNode, out hit))
            {
                hit.point.y = own.y;
                Vector3 slide = PathGeometry.NearestPointOnLine(hit.edgePoint, hit.edgePoint + hit.edgeVector, own);
                if (graph.TestLine(hit.point, slide, hit.node, out hit))
                    transform.position = new Vector3(hit.point.x, own.y, hit.point.z);
                else
                    transform.position = new Vector3(slide.x, own.y, slide.z);
            }
            lastNode = hit.node;
        }
        lastPosition = transform.position;
    }
}
