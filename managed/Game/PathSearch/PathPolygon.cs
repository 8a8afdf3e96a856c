// Plane tests in the ground (XZ) plane for graphs and path modifiers: sides of a line, points in
// triangles and polygons, crossings of segments and lines, a segment against a box, the nearest
// point of a triangle and the subdivision of a polyline. Pure functions.
//
// area2(a, b, c) = (b.x - a.x)(c.z - a.z) - (c.x - a.x)(b.z - a.z) is positive when a, b, c turn
// counter-clockwise (x right, z up); c lies right of a->b exactly when it is negative.
using KorvaEngine;
using Pathfinding;

public static class PathPolygon
{
    // --- Side tests ---

    public static int Area2(Int3 a, Int3 b, Int3 c)
    {
        return unchecked((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
    }

    public static float Area2(Vector3 a, Vector3 b, Vector3 c)
    {
        return (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
    }

    // The same area formed in double precision, as the funnel compares it.
    public static float Area2Precise(Vector3 a, Vector3 b, Vector3 c)
    {
        return (float)(((double)b.x - a.x) * ((double)c.z - a.z) - ((double)c.x - a.x) * ((double)b.z - a.z));
    }

    public static bool IsRight(Int3 a, Int3 b, Int3 c) { return Area2(a, b, c) < 0; }
    public static bool IsRight(Vector3 a, Vector3 b, Vector3 c) { return Area2(a, b, c) < 0f; }
    public static bool IsRightOrOn(Int3 a, Int3 b, Int3 c) { return Area2(a, b, c) <= 0; }
    public static bool IsRightOrOn(Vector3 a, Vector3 b, Vector3 c) { return Area2(a, b, c) <= 0f; }

    // Right of or on the line, with the smallest positive float (2^-149) still counting as on it.
    public static bool IsRightOrOnTolerant(Vector3 a, Vector3 b, Vector3 c)
    {
        return Area2(a, b, c) <= float.Epsilon;
    }

    public static bool IsCollinear(Int3 a, Int3 b, Int3 c) { return Area2(a, b, c) == 0; }
    public static bool IsCollinear(Vector3 a, Vector3 b, Vector3 c) { return Mathf.Approximately(Area2(a, b, c), 0f); }

    // c and d on different sides of the line through a and b; a point on it counts as right.
    public static bool OnOppositeSides(Vector3 a, Vector3 b, Vector3 c, Vector3 d)
    {
        return IsRightOrOn(a, b, c) != IsRightOrOn(a, b, d);
    }

    public static float Dot(Vector3 a, Vector3 b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }

    // --- Containment ---

    // Inside or on the border of the clockwise triangle a, b, c.
    public static bool TriangleContains(Vector3 a, Vector3 b, Vector3 c, Vector3 p)
    {
        return IsRightOrOnTolerant(a, b, p) && IsRightOrOnTolerant(b, c, p) && IsRightOrOnTolerant(c, a, p);
    }

    // Even-odd crossing test: a point on a left or bottom border is inside, on a right or top
    // border outside; horizontal edges never count.
    public static bool PolygonContains(Vector2[] polygon, Vector2 p)
    {
        bool inside = false;
        for (int i = 0, j = polygon.Length - 1; i < polygon.Length; j = i++)
        {
            Vector2 pi = polygon[i];
            Vector2 pj = polygon[j];
            if ((pi.y <= p.y && p.y < pj.y) || (pj.y <= p.y && p.y < pi.y))
            {
                float x = (pj.x - pi.x) * (p.y - pi.y) / (pj.y - pi.y) + pi.x;
                if (p.x < x)
                    inside = !inside;
            }
        }
        return inside;
    }

    // --- Crossings of segments and lines ---

    // den = 0 (exactly) means parallel or degenerate; u runs along the first segment or line,
    // v along the second.
    static float Crossing(Vector3 s1, Vector3 d1, Vector3 s2, Vector3 d2, out float u, out float v)
    {
        float den = d2.z * d1.x - d2.x * d1.z;
        float nu = d2.x * (s1.z - s2.z) - d2.z * (s1.x - s2.x);
        float nv = d1.x * (s1.z - s2.z) - d1.z * (s1.x - s2.x);
        u = nu / den;
        v = nv / den;
        return den;
    }

    // Only a value below 0 or above 1 fails (NaN passes).
    static bool OutOfUnit(float value) { return value < 0f || value > 1f; }

    // Ends included.
    public static bool SegmentsIntersectXZ(Vector3 s1, Vector3 e1, Vector3 s2, Vector3 e2)
    {
        float u, v;
        if (Crossing(s1, e1 - s1, s2, e2 - s2, out u, out v) == 0f)
            return false;
        return !OutOfUnit(u) && !OutOfUnit(v);
    }

    // The crossing's position along the first segment (not limited to [0, 1]); -1 when parallel.
    public static float SegmentIntersectionFactor(Vector3 s1, Vector3 e1, Vector3 s2, Vector3 e2)
    {
        float u, v;
        if (Crossing(s1, e1 - s1, s2, e2 - s2, out u, out v) == 0f)
            return -1f;
        return u;
    }

    // Parallel: both factors 0 and false.
    public static bool SegmentIntersectionFactors(Vector3 s1, Vector3 e1, Vector3 s2, Vector3 e2, out float u,
                                                  out float v)
    {
        if (Crossing(s1, e1 - s1, s2, e2 - s2, out u, out v) == 0f)
        {
            u = 0f;
            v = 0f;
            return false;
        }
        return true;
    }

    // Where the unbounded lines cross; s1 when they are parallel.
    public static Vector3 LineCrossingPoint(Vector3 s1, Vector3 e1, Vector3 s2, Vector3 e2, out bool crossed)
    {
        float u, v;
        Vector3 d1 = e1 - s1;
        crossed = Crossing(s1, d1, s2, e2 - s2, out u, out v) != 0f;
        return crossed ? s1 + d1 * u : s1;
    }

    public static Vector3 LineCrossingPoint(Vector3 s1, Vector3 e1, Vector3 s2, Vector3 e2)
    {
        bool crossed;
        return LineCrossingPoint(s1, e1, s2, e2, out crossed);
    }

    // As LineCrossingPoint with directions instead of second points.
    public static Vector3 RayIntersectionXZ(Vector3 s1, Vector3 d1, Vector3 s2, Vector3 d2, out bool crossed)
    {
        float u, v;
        crossed = Crossing(s1, d1, s2, d2, out u, out v) != 0f;
        return crossed ? s1 + d1 * u : s1;
    }

    public static Vector3 RayIntersectionXZ(Vector3 s1, Vector3 d1, Vector3 s2, Vector3 d2)
    {
        bool crossed;
        return RayIntersectionXZ(s1, d1, s2, d2, out crossed);
    }

    // Where the segments cross; s1 with crossed false when they do not.
    public static Vector3 SegmentCrossingPoint(Vector3 s1, Vector3 e1, Vector3 s2, Vector3 e2, out bool crossed)
    {
        float u, v;
        Vector3 d1 = e1 - s1;
        crossed = Crossing(s1, d1, s2, e2 - s2, out u, out v) != 0f && !OutOfUnit(u) && !OutOfUnit(v);
        return crossed ? s1 + d1 * u : s1;
    }

    // --- Other helpers ---

    // Separating-axis test of the segment p0-p1 against the box.
    public static bool SegmentIntersectsBox(Bounds box, Vector3 p0, Vector3 p1)
    {
        Vector3 c = box.center;
        Vector3 e = box.extents;
        Vector3 a = p0 - c;
        Vector3 b = p1 - c;
        Vector3 m = (a + b) * 0.5f;
        Vector3 d = a - m;
        float adx = System.Math.Abs(d.x);
        float ady = System.Math.Abs(d.y);
        float adz = System.Math.Abs(d.z);
        if (System.Math.Abs(m.x) > e.x + adx)
            return false;
        if (System.Math.Abs(m.y) > e.y + ady)
            return false;
        if (System.Math.Abs(m.z) > e.z + adz)
            return false;
        if (System.Math.Abs(m.y * d.z - m.z * d.y) > e.y * adz + e.z * ady)
            return false;
        if (System.Math.Abs(m.x * d.z - m.z * d.x) > e.x * adz + e.z * adx)
            return false;
        if (System.Math.Abs(m.x * d.y - m.y * d.x) > e.x * ady + e.y * adx)
            return false;
        return true;
    }

    // The point of the triangle (interior or border) nearest to p in 3D. Every line test and
    // nearest-node query on a triangle graph asks for one, so the vector steps are written out
    // on the components, each rounded to a float where the helpers round it (a difference or
    // product is a new vector's component, a dot product its return value).
    public static Vector3 NearestPointOnTriangle(Vector3 a, Vector3 b, Vector3 c, Vector3 p)
    {
        float e0x = b.x - a.x, e0y = b.y - a.y, e0z = b.z - a.z;
        float e1x = c.x - a.x, e1y = c.y - a.y, e1z = c.z - a.z;
        float wx = a.x - p.x, wy = a.y - p.y, wz = a.z - p.z;
        float A = e0x * e0x + e0y * e0y + e0z * e0z;
        float B = e0x * e1x + e0y * e1y + e0z * e1z;
        float C = e1x * e1x + e1y * e1y + e1z * e1z;
        float D = e0x * wx + e0y * wy + e0z * wz;
        float E = e1x * wx + e1y * wy + e1z * wz;
        float det = A * C - B * B;
        float s = B * E - C * D;
        float t = B * D - A * E;
        if (s + t < det)
        {
            if (s < 0f)
            {
                if (t < 0f)
                {
                    if (D < 0f)
                    {
                        s = PathGeometry.Clamp01(-D / A);
                        t = 0f;
                    }
                    else
                    {
                        s = 0f;
                        t = PathGeometry.Clamp01(-E / C);
                    }
                }
                else
                {
                    s = 0f;
                    t = PathGeometry.Clamp01(-E / C);
                }
            }
            else if (t < 0f)
            {
                s = PathGeometry.Clamp01(-D / A);
                t = 0f;
            }
            else
            {
                s /= det;
                t /= det;
            }
        }
        else
        {
            if (s < 0f)
            {
                float t0 = B + D;
                float t1 = C + E;
                if (t1 > t0)
                {
                    s = PathGeometry.Clamp01((t1 - t0) / (A - 2f * B + C));
                    t = 1f - s;
                }
                else
                {
                    s = 0f;
                    t = PathGeometry.Clamp01(-E / C);
                }
            }
            else if (t < 0f)
            {
                if (A + D > B + E)
                {
                    s = PathGeometry.Clamp01((C + E - B - D) / (A - 2f * B + C));
                    t = 1f - s;
                }
                else
                {
                    s = PathGeometry.Clamp01(-D / A);
                    t = 0f;
                }
            }
            else
            {
                s = PathGeometry.Clamp01((C + E - B - D) / (A - 2f * B + C));
                t = 1f - s;
            }
        }
        // a + s * e0 + t * e1, one rounded step at a time.
        float sx = e0x * s, sy = e0y * s, sz = e0z * s;
        float tx = e1x * t, ty = e1y * t, tz = e1z * t;
        float rx = a.x + sx, ry = a.y + sy, rz = a.z + sz;
        Vector3 r;
        r.x = rx + tx;
        r.y = ry + ty;
        r.z = rz + tz;
        return r;
    }

    // On the first three entries of the array.
    public static Vector3 NearestPointOnTriangle(Vector3[] triangle, Vector3 p)
    {
        return NearestPointOnTriangle(triangle[0], triangle[1], triangle[2], p);
    }

    // 2^n samples per segment, crowding towards the given points by the smooth-step weight, and
    // the last point. n of 0 or below returns the given array itself.
    public static Vector3[] SubdividePath(Vector3[] path, int n)
    {
        if (n <= 0)
            return path;
        int k = 1 << n;
        Vector3[] result = new Vector3[(path.Length - 1) * k + 1];
        int index = 0;
        for (int i = 0; i + 1 < path.Length; i++)
        {
            for (int step = 0; step < k; step++)
            {
                float t = Mathf.Clamp01((float)step / k);
                result[index++] = Vector3.Lerp(path[i], path[i + 1], 3f * t * t - 2f * t * t * t);
            }
        }
        result[index] = path[path.Length - 1];
        return result;
    }
}
