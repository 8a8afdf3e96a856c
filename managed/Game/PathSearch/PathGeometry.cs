// Number and vector helpers of the path search and its graph generators: clamps, minimum and
// maximum, rounding, nearest points on lines and segments, distances in the ground (XZ) plane,
// curves, byte-count texts, debug colours and a vertex hash. Pure functions; only the byte-count
// texts allocate.
using System;
using System.Globalization;
using KorvaEngine;

public static class PathGeometry
{
    // --- Numbers ---

    // -0.0 and NaN come back unchanged.
    public static float Abs(float x) { return x < 0f ? -x : x; }
    public static int Abs(int x) { return x < 0 ? unchecked(-x) : x; }

    // A NaN argument gives b.
    public static float Min(float a, float b) { return a < b ? a : b; }
    public static int Min(int a, int b) { return a < b ? a : b; }
    public static uint Min(uint a, uint b) { return a < b ? a : b; }

    // A NaN argument gives b.
    public static float Max(float a, float b) { return b < a ? a : b; }
    public static int Max(int a, int b) { return a > b ? a : b; }
    public static uint Max(uint a, uint b) { return a > b ? a : b; }
    public static ushort Max(ushort a, ushort b) { return a > b ? a : b; }

    // 1 for 0, -0.0 and NaN.
    public static float Sign(float x) { return x < 0f ? -1f : 1f; }
    public static int Sign(int x) { return x < 0 ? -1 : 1; }

    // The maximum is tested first, so with min > max large values give max and small ones min.
    public static float Clamp(float value, float min, float max)
    {
        if (value > max)
            return max;
        if (value < min)
            return min;
        return value;
    }

    public static int Clamp(int value, int min, int max)
    {
        if (value > max)
            return max;
        if (value < min)
            return min;
        return value;
    }

    public static float Clamp01(float value)
    {
        if (value > 1f)
            return 1f;
        if (value < 0f)
            return 0f;
        return value;
    }

    public static int Clamp01(int value)
    {
        if (value > 1)
            return 1;
        if (value < 0)
            return 0;
        return value;
    }

    public static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    public static float LerpUnclamped(float a, float b, float t) { return t * (b - a) + a; }

    public static float InverseLerp(float a, float b, float value)
    {
        return Mathf.Clamp01((value - a) / (b - a));
    }

    public static float RemapRange(float inMin, float inMax, float outMin, float outMax, float value)
    {
        float t = Mathf.Clamp01((value - inMin) / (inMax - inMin));
        return t * (outMax - outMin) + outMin;
    }

    // Smooth-step weight from the unclamped t, clamped by the interpolation.
    public static float Hermite(float a, float b, float t)
    {
        return Mathf.Lerp(a, b, t * t * (3f - 2f * t));
    }

    // Nearest integer with halves rounded up (2.5 gives 3, -2.5 gives -2, -0.7 gives -1).
    // Out-of-range values saturate and NaN gives 0.
    public static int RoundToInt(float x) { return ToInt(Math.Floor(x + 0.5f)); }
    public static int RoundToInt(double x) { return ToInt(Math.Floor(x + 0.5)); }

    static int ToInt(double d)
    {
        if (double.IsNaN(d))
            return 0;
        if (d >= 2147483647.0)
            return int.MaxValue;
        if (d <= -2147483648.0)
            return int.MinValue;
        return (int)d;
    }

    // Subtracts b from a while a >= b. A b of 0 or below leaves a unchanged.
    public static int WrapBelow(int a, int b)
    {
        if (b <= 0 || a < b)
            return a;
        return a % b;
    }

    // Bit (index mod 32) of the value, 0 or 1.
    public static int BitAt(int value, int index) { return (value >> index) & 1; }

    // Never negative.
    public static int VertexHash(int x, int y, int z)
    {
        uint h = unchecked((uint)x * 0x8DA6B343u + (uint)y * 0xD8163841u + (uint)z * 0xCB1AB31Fu);
        return (int)(h & 0x3FFFFFFFu);
    }

    // A distinct colour per index: each channel one of 0.25, 0.5, 0.75 and 1 from two bits.
    public static Color IndexColor(int i, float alpha)
    {
        int r = BitAt(i, 1) + 2 * BitAt(i, 3) + 1;
        int g = BitAt(i, 2) + 2 * BitAt(i, 4) + 1;
        int b = BitAt(i, 0) + 2 * BitAt(i, 5) + 1;
        return new Color(r * 0.25f, g * 0.25f, b * 0.25f, alpha);
    }

    // Decimal units: "999 bytes", "1 kB", "-2.5 kB".
    public static string FormatByteCount(int count)
    {
        return FormatBytes(count, 1000f, 1000000f, 1000000000f);
    }

    // Binary units: 1024, 1 048 576 and 1 073 741 824.
    public static string FormatByteCountBinary(int count)
    {
        return FormatBytes(count, 1024f, 1048576f, 1073741824f);
    }

    static string FormatBytes(int count, float kilo, float mega, float giga)
    {
        float sign = count < 0 ? -1f : 1f;
        long n = count < 0 ? -(long)count : count;
        CultureInfo c = CultureInfo.InvariantCulture;
        if (n < kilo)
            return (n * (long)sign).ToString(c) + GameLiterals.ByteCountBytes;
        string format = GameLiterals.ByteCountNumberFormat;
        if (n < mega)
            return ((float)n / kilo * sign).ToString(format, c) + GameLiterals.ByteCountKilo;
        if (n < giga)
            return ((float)n / mega * sign).ToString(format, c) + GameLiterals.ByteCountMega;
        return ((float)n / giga * sign).ToString(format, c) + GameLiterals.ByteCountGiga;
    }

    // --- Points, lines and distances ---

    // Squared distance in the ground plane from p to the segment a-b, in floats.
    public static float DistancePointSegmentSquared(int px, int pz, int ax, int az, int bx, int bz)
    {
        float dx = bx - ax, dz = bz - az;
        float length2 = dx * dx + dz * dz;
        float t = length2 > 0f ? ((px - ax) * dx + (pz - az) * dz) / length2 : 0f;
        t = t < 0f ? 0f : (t > 1f ? 1f : t);
        float ex = ax + t * dx - px, ez = az + t * dz - pz;
        return ex * ex + ez * ez;
    }

    // Not limited to the segment a-b.
    public static Vector3 NearestPointOnLine(Vector3 a, Vector3 b, Vector3 p)
    {
        Vector3 n = Vector3.Normalize(b - a);
        return a + Vector3.Dot(p - a, n) * n;
    }

    // 0 at a, 1 at b, unclamped.
    public static float ProjectionFactor(Vector3 a, Vector3 b, Vector3 p)
    {
        Vector3 d = b - a;
        float length = d.magnitude;
        return Vector3.Dot(p - a, d / length) / length;
    }

    public static Vector3 NearestPointOnSegment(Vector3 a, Vector3 b, Vector3 p)
    {
        Vector3 d = b - a;
        Vector3 n = Vector3.Normalize(d);
        return a + Clamp(Vector3.Dot(p - a, n), 0f, d.magnitude) * n;
    }

    // Judged in the ground plane; the result has p's height.
    public static Vector3 NearestPointOnSegmentXZ(Vector3 a, Vector3 b, Vector3 p)
    {
        a.y = p.y;
        b.y = p.y;
        Vector3 d = b - a;
        d.y = 0f;
        Vector3 n = Vector3.Normalize(d);
        Vector3 result = a + Clamp(Vector3.Dot(p - a, n), 0f, d.magnitude) * n;
        result.y = p.y;
        return result;
    }

    public static float SegmentDistanceSqr(Vector3 a, Vector3 b, Vector3 p)
    {
        return (NearestPointOnSegment(a, b, p) - p).sqrMagnitude;
    }

    // Squared distance in the ground plane from the integer point p to the integer segment a-b.
    public static float SegmentDistanceSqrXZ(int px, int pz, int ax, int az, int bx, int bz)
    {
        float dx = unchecked(bx - ax);
        float dz = unchecked(bz - az);
        float ex = unchecked(px - ax);
        float ez = unchecked(pz - az);
        float d = dx * dx + dz * dz;
        float t = dx * ex + dz * ez;
        if (d > 0f)
            t /= d;
        if (t < 0f)
            t = 0f;
        else if (t > 1f)
            t = 1f;
        ex = (float)ax + t * dx - (float)px;
        ez = (float)az + t * dz - (float)pz;
        return ex * ex + ez * ez;
    }

    // Distance from p to the infinite line through a and b in the ground plane; with a and b
    // on one vertical, the 3D distance from a to p.
    public static float LineDistanceXZ(Vector3 a, Vector3 b, Vector3 p)
    {
        float dx = b.x - a.x;
        float dz = b.z - a.z;
        float d = dx * dx + dz * dz;
        if (d > 0f)
            return Abs(dx * (p.z - a.z) - (p.x - a.x) * dz) / Mathf.Sqrt(d);
        return (p - a).magnitude;
    }

    public static float LineDistanceXZ(int px, int pz, int ax, int az, int bx, int bz)
    {
        return LineDistanceXZ(new Vector3(ax, 0f, az), new Vector3(bx, 0f, bz), new Vector3(px, 0f, pz));
    }

    public static float DistanceXZ(Vector3 a, Vector3 b)
    {
        float dx = a.x - b.x;
        float dz = a.z - b.z;
        return (float)Math.Sqrt(dx * dx + dz * dz);
    }

    public static float SqrDistanceXZ(Vector3 a, Vector3 b)
    {
        float dx = a.x - b.x;
        float dz = a.z - b.z;
        return dx * dx + dz * dz;
    }

    // --- Curves ---

    // t is clamped to [0, 1].
    public static Vector3 CubicBezier(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t)
    {
        t = Mathf.Clamp01(t);
        float u = 1f - t;
        return Mathf.Pow(u, 3f) * p0 + 3f * Mathf.Pow(u, 2f) * t * p1 + 3f * u * Mathf.Pow(t, 2f) * p2 +
               Mathf.Pow(t, 3f) * p3;
    }
}
