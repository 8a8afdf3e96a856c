// No behaviour of its own: a marker other scripts look for on an object.
using KorvaEngine;

public class MarkerBehaviourC : MonoBehaviour
{
}
