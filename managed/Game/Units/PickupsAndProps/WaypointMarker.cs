// Marks a patrol waypoint: which unit walks to it, and whether that unit has set out for it.
using KorvaEngine;

public class WaypointMarker : MonoBehaviour
{
    public Transform owner;
    public bool visited;
}
