// A component with no state and no behaviour: the level marks objects with it.
using KorvaEngine;

public class EmptyMarkerBehaviour : MonoBehaviour
{
}
