// The health pickup a flow level drops at its pickup points. Only its start is here yet.
using KorvaEngine;

public class HealthPickup : MonoBehaviour
{
    public bool activated;
    public bool dropped;

    public void Activate(bool drop)
    {
        activated = true;
        dropped = drop;
    }
}
