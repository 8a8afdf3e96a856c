// Beside the voxel generator: stopwatches that log elapsed milliseconds, colours for numbered
// debug items, and the small geometry operations the rasteriser clips triangles with.
using System.Globalization;
using KorvaEngine;

public class VoxelTimer
{
    public static Color[] Colours = { Color.green, Color.blue,  Color.red,  Color.yellow,
                                      Color.cyan,  Color.white, Color.black };
    public static float startTime;
    public static float segmentStart;
    public static float accumulated;

    // --- Stopwatches ---

    public static void StartTimer()
    {
        startTime = Time.realtimeSinceStartup;
    }

    public static void EndTimer(string label)
    {
        Debug.Log(label + GameLiterals.VoxelTimerTook + FormatMs(Time.realtimeSinceStartup - startTime) +
                  GameLiterals.VoxelTimerMs);
    }

    public static void StartSegment(bool reset)
    {
        if (reset)
            accumulated = 0f;
        segmentStart = Time.realtimeSinceStartup;
    }

    public static void EndSegment(string label, bool log)
    {
        accumulated += Time.realtimeSinceStartup - segmentStart;
        if (log)
            Debug.Log(label + GameLiterals.VoxelTimerTook + FormatMs(accumulated) + GameLiterals.VoxelTimerMs);
        segmentStart = Time.realtimeSinceStartup;
    }

    public static string FormatMs(float seconds)
    {
        return (seconds * 1000f).ToString(GameLiterals.VoxelTimerFormat, CultureInfo.InvariantCulture);
    }

    // --- Colours ---

    public static Color IntToColor(int i)
    {
        while (i >= 7)
            i -= 7;
        while (i < 0)
            i += 7;
        return Colours[i];
    }

    public static Color IntToColor(int i, float alpha)
    {
        float r = (Bit(i, 1) + 2 * Bit(i, 3) + 1) * 0.25f;
        float g = (Bit(i, 2) + 2 * Bit(i, 4) + 1) * 0.25f;
        float b = (Bit(i, 0) + 2 * Bit(i, 5) + 1) * 0.25f;
        return new Color(r, g, b, alpha);
    }

    public static int Bit(int a, int b)
    {
        return (a & (1 << b)) >> b;
    }

    // --- Geometry ---

    public static float Min3(float a, float b, float c)
    {
        return System.Math.Min(System.Math.Min(a, b), c);
    }

    public static float Max3(float a, float b, float c)
    {
        return System.Math.Max(System.Math.Max(a, b), c);
    }

    public static void SetVector(float[] array, int i, Vector3 v)
    {
        array[i] = v.x;
        array[i + 1] = v.y;
        array[i + 2] = v.z;
    }

    public static int Max4(int a, int b, int c, int d)
    {
        int m = a;
        if (!(m > b))
            m = b;
        if (!(m > c))
            m = c;
        if (!(m > d))
            m = d;
        return m;
    }

    public static int Min4(int a, int b, int c, int d)
    {
        int m = a;
        if (!(m < b))
            m = b;
        if (!(m < c))
            m = c;
        if (!(m < d))
            m = d;
        return m;
    }

    // The running value stays only when strictly greater: ties and NaNs take the later argument.
    public static float Max4(float a, float b, float c, float d)
    {
        float m = a;
        if (!(m > b))
            m = b;
        if (!(m > c))
            m = c;
        if (!(m > d))
            m = d;
        return m;
    }

    public static float Min4(float a, float b, float c, float d)
    {
        float m = a;
        if (!(m < b))
            m = b;
        if (!(m < c))
            m = c;
        if (!(m < d))
            m = d;
        return m;
    }

    // Twice the triangle's area in the xz plane.
    public static float TriangleArea2(Vector3 a, Vector3 b, Vector3 c)
    {
        return Mathf.Abs(a.x * (b.z - c.z) + b.x * (c.z - a.z) + c.x * (a.z - b.z));
    }

    public static float SignedArea2(Vector3 a, Vector3 b, Vector3 c)
    {
        return (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
    }

    // Keeps the part of a polygon (three floats a vertex) where pn * coordinate[axis] + pd >= 0.
    public static int ClipPolygon(float[] input, int n, float[] output, float pn, float pd, int axis)
    {
        return ClipPolygon(input, n, output, pn, pd, axis, new float[n]);
    }

    // The same with the distances kept in d (at least n long), for callers that clip often.
    public static int ClipPolygon(float[] input, int n, float[] output, float pn, float pd, int axis, float[] d)
    {
        for (int i = 0; i < n; i++)
            d[i] = pn * input[3 * i + axis] + pd;
        return ClipByDistance(input, n, d, output);
    }

    // The edge walk both float clippers share: keeps the vertices whose distance d is >= 0 and puts
    // a vertex where an edge crosses d = 0 (three floats a vertex).
    static int ClipByDistance(float[] input, int n, float[] d, float[] output)
    {
        int m = 0;
        for (int i = 0, j = n - 1; i < n; j = i, i++)
        {
            bool inside = d[i] >= 0f;
            if ((d[j] >= 0f) != inside)
            {
                float s = d[j] / (d[j] - d[i]);
                for (int k = 0; k < 3; k++)
                    output[3 * m + k] = input[3 * j + k] + (input[3 * i + k] - input[3 * j + k]) * s;
                m++;
            }
            if (inside)
            {
                for (int k = 0; k < 3; k++)
                    output[3 * m + k] = input[3 * i + k];
                m++;
            }
        }
        return m;
    }

    // The same walk writing only the y of each output vertex.
    public static int ClipPolygonY(float[] input, int n, float[] output, float pn, float pd, int axis)
    {
        return ClipPolygonY(input, n, output, pn, pd, axis, new float[n]);
    }

    public static int ClipPolygonY(float[] input, int n, float[] output, float pn, float pd, int axis, float[] d)
    {
        for (int i = 0; i < n; i++)
            d[i] = pn * input[3 * i + axis] + pd;
        int m = 0;
        for (int i = 0, j = n - 1; i < n; j = i, i++)
        {
            bool inside = d[i] >= 0f;
            if ((d[j] >= 0f) != inside)
            {
                float s = d[j] / (d[j] - d[i]);
                output[3 * m + 1] = input[3 * j + 1] + (input[3 * i + 1] - input[3 * j + 1]) * s;
                m++;
            }
            if (inside)
            {
                output[3 * m + 1] = input[3 * i + 1];
                m++;
            }
        }
        return m;
    }

    // Keeps the part where a * x + b * z + c >= 0; at most 12 input vertices.
    public static int ClipPolygonXZ(float[] input, int n, float[] output, float a, float b, float c)
    {
        float[] d = new float[12];
        for (int i = 0; i < n; i++)
            d[i] = a * input[3 * i] + b * input[3 * i + 2] + c;
        return ClipByDistance(input, n, d, output);
    }

    public static int ClipPolygon(Vector3[] input, int n, Vector3[] output, float pn, float pd, int axis)
    {
        float[] d = new float[n];
        for (int i = 0; i < n; i++)
            d[i] = pn * input[i][axis] + pd;
        int m = 0;
        for (int i = 0, j = n - 1; i < n; j = i, i++)
        {
            bool inside = d[i] >= 0f;
            if ((d[j] >= 0f) != inside)
            {
                float s = d[j] / (d[j] - d[i]);
                output[m] = input[j] + (input[i] - input[j]) * s;
                m++;
            }
            if (inside)
            {
                output[m] = input[i];
                m++;
            }
        }
        return m;
    }

    public static bool IntersectPlaneX(out Vector3 point, Vector3 start, Vector3 direction, float x)
    {
        if (direction.x == 0f)
        {
            point = Vector3.zero;
            return false;
        }
        float t = Mathf.Clamp01((x - start.x) / direction.x);
        point = start + direction * t;
        return true;
    }

    public static bool IntersectPlaneZ(out Vector3 point, Vector3 start, Vector3 direction, float z)
    {
        if (direction.z == 0f)
        {
            point = Vector3.zero;
            return false;
        }
        float t = Mathf.Clamp01((z - start.z) / direction.z);
        point = start + direction * t;
        return true;
    }
}
