// A target with health that an objective names. Only the behaviour itself is here yet: a defeat
// switches it off.
using KorvaEngine;

public class ObjectiveTarget : MonoBehaviour
{
}
