// A target with health that an objective names. Only the behaviour itself is here yet: a defeat
// switches it off.
using KorvaEngine;

public class ObjectiveTarget : MonoBehaviour
{
    public const int MarkedKind = 19;  // the statistics kind of an objective's marked targets

    public int statKind;
}
