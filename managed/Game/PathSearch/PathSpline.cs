// The Catmull-Rom curve point used to smooth paths.
using KorvaEngine;

public static class PathSpline
{
    // The curve between p1 (t = 0) and p2 (t = 1); t is not clamped.
    public static Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t)
    {
        float t2 = t * t;
        float t3 = t2 * t;
        return p0 * (-0.5f * t3 + t2 - 0.5f * t) + p1 * (1.5f * t3 - 2.5f * t2 + 1f) +
               p2 * (-1.5f * t3 + 2f * t2 + 0.5f * t) + p3 * (0.5f * t3 - 0.5f * t2);
    }
}
