// A marker with no behaviour of its own: on a temporary camera target it lets a released unit
// take the battle camera over.
using KorvaEngine;

public class MarkerBehaviourB : MonoBehaviour
{
}
