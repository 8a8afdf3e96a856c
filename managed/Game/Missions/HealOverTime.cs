// A soldier's heal-over-time effect on its heal child. Only the behaviour is here yet; the medic
// adds to it.
using KorvaEngine;

public class HealOverTime : MonoBehaviour
{
}
