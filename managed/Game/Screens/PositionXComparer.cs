// Orders transforms by their world x (not-a-number first); anything that is not a transform
// compares equal.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

public class PositionXComparer : IComparer, IComparer<Transform>
{
    public int Compare(object a, object b)
    {
        Transform first = a as Transform;
        Transform second = b as Transform;
        if (first == null || second == null) return 0;
        return first.position.x.CompareTo(second.position.x);
    }

    public int Compare(Transform a, Transform b)
    {
        return Compare((object)a, (object)b);
    }
}
