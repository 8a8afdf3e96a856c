// Catmull-Rom paths: control points with mirrored or wrapped ends, evaluation by one parameter
// spread evenly over the segments, the path object path moves keep, drawing with gizmo lines,
// and the curve's length and placement on it.
using KorvaEngine;

public partial class Tween
{
    // How the drawing functions draw: gizmo lines, or editor handles (absent in the game).
    public enum DrawMethod
    {
        Gizmos = 0,
        Handles = 1
    }

    const int kCurveStepsPerPoint = 20;

    // The curve of a path move, over its own copy of the control points.
    public class CatmullRomPath
    {
        public Vector3[] controlPoints;

        public CatmullRomPath(Vector3[] controlPoints)
        {
            this.controlPoints = new Vector3[controlPoints.Length];
            System.Array.Copy(controlPoints, this.controlPoints, controlPoints.Length);
        }

        public Vector3 PointAt(float t)
        {
            return CurvePoint(controlPoints, t);
        }
    }

    public static Vector3[] BuildControlPoints(Vector3[] path)
    {
        int n = path.Length;
        Vector3[] k = new Vector3[n + 2];
        System.Array.Copy(path, 0, k, 1, n);
        k[0] = k[1] + (k[1] - k[2]);
        k[n + 1] = k[n] + (k[n] - k[n - 1]);
        if (k[1] == k[n])
        {
            // a closed path: the neighbours across the joint, so that its tangents agree
            k[0] = k[n - 1];
            k[n + 1] = k[2];
        }
        return k;
    }

    // 0.5 ((-a + 3b - 3c + d) u³ + (2a - 5b + 4c - d) u² + (-a + c) u + 2b) over the segment's four
    // control points, worked component by component in the order the vector operators take: the
    // same floats, without twenty vector values made for each point (a curve's length takes
    // twenty points per control point).
    public static Vector3 CurvePoint(Vector3[] controlPoints, float t)
    {
        int sections = controlPoints.Length - 3;
        int i = Mathf.Min(Mathf.FloorToInt(t * sections), sections - 1);
        float u = t * sections - i;
        float u2 = u * u, u3 = u2 * u;
        return new Vector3(CurveComponent(controlPoints[i].x, controlPoints[i + 1].x, controlPoints[i + 2].x,
                                          controlPoints[i + 3].x, u, u2, u3),
                           CurveComponent(controlPoints[i].y, controlPoints[i + 1].y, controlPoints[i + 2].y,
                                          controlPoints[i + 3].y, u, u2, u3),
                           CurveComponent(controlPoints[i].z, controlPoints[i + 1].z, controlPoints[i + 2].z,
                                          controlPoints[i + 3].z, u, u2, u3));
    }

    static float CurveComponent(float a, float b, float c, float d, float u, float u2, float u3)
    {
        float cubic = -a + 3f * b;
        cubic = cubic - 3f * c;
        cubic = cubic + d;
        float square = 2f * a - 5f * b;
        square = square + 4f * c;
        square = square - d;
        float linear = -a + c;
        float sum = cubic * u3;
        sum = sum + square * u2;
        sum = sum + linear * u;
        sum = sum + 2f * b;
        return sum * 0.5f;
    }

    public static Vector3 PointOnCurve(Vector3[] path, float fraction)
    {
        return CurvePoint(BuildControlPoints(path), fraction);
    }

    public static Vector3 PointOnCurve(Transform[] path, float fraction)
    {
        return PointOnCurve(WorldPositions(path), fraction);
    }

    static Vector3[] WorldPositions(Transform[] points)
    {
        Vector3[] positions = new Vector3[points.Length];
        for (int i = 0; i < points.Length; ++i) positions[i] = points[i].position;
        return positions;
    }

    // Twenty points per path point joined by straight lines. Each point is CurvePoint's, float for
    // float: a segment's four terms (everything but the powers of u) are the same for all its
    // points, so they are worked once per segment, and the points are summed without a vector
    // value or a call per point.
    public static float CurveLength(Vector3[] points)
    {
        Vector3[] k = BuildControlPoints(points);
        int steps = kCurveStepsPerPoint * points.Length;
        int sections = k.Length - 3;
        Vector3 previous = CurvePoint(k, 0);
        float px = previous.x, py = previous.y, pz = previous.z;
        float cx = 0, sx = 0, lx = 0, bx = 0, cy = 0, sy = 0, ly = 0, by = 0, cz = 0, sz = 0, lz = 0, bz = 0;
        int segment = -1;
        float length = 0;
        for (int i = 1; i <= steps; ++i)
        {
            float t = (float)i / steps;
            float at = t * sections;
            // CurvePoint's floor and clamp: `at` lies in (0, sections], where truncation floors
            int s = (int)at;
            if (s > sections - 1) s = sections - 1;
            float u = at - s;
            float u2 = u * u, u3 = u2 * u;
            if (s != segment)
            {
                segment = s;
                SegmentTerms(k[s].x, k[s + 1].x, k[s + 2].x, k[s + 3].x, out cx, out sx, out lx, out bx);
                SegmentTerms(k[s].y, k[s + 1].y, k[s + 2].y, k[s + 3].y, out cy, out sy, out ly, out by);
                SegmentTerms(k[s].z, k[s + 1].z, k[s + 2].z, k[s + 3].z, out cz, out sz, out lz, out bz);
            }
            float x = cx * u3;
            x = x + sx * u2;
            x = x + lx * u;
            x = (x + bx) * 0.5f;
            float y = cy * u3;
            y = y + sy * u2;
            y = y + ly * u;
            y = (y + by) * 0.5f;
            float z = cz * u3;
            z = z + sz * u2;
            z = z + lz * u;
            z = (z + bz) * 0.5f;
            float dx = px - x, dy = py - y, dz = pz - z;
            length += (float)System.Math.Sqrt(dx * dx + dy * dy + dz * dz);
            px = x;
            py = y;
            pz = z;
        }
        return length;
    }

    // CurveComponent's terms of one segment: the cube's, the square's and u's factors and 2b.
    static void SegmentTerms(float a, float b, float c, float d, out float cubic, out float square, out float linear,
                             out float twoB)
    {
        cubic = -a + 3f * b;
        cubic = cubic - 3f * c;
        cubic = cubic + d;
        square = 2f * a - 5f * b;
        square = square + 4f * c;
        square = square - d;
        linear = -a + c;
        twoB = 2f * b;
    }

    public static float CurveLength(Transform[] points)
    {
        return CurveLength(WorldPositions(points));
    }

    public static void PlaceOnCurve(GameObject target, Vector3[] points, float fraction)
    {
        PlaceOnCurve(target.transform, points, fraction);
    }

    public static void PlaceOnCurve(Transform target, Vector3[] points, float fraction)
    {
        target.position = PointOnCurve(points, fraction);
    }

    public static void PlaceOnCurve(GameObject target, Transform[] points, float fraction)
    {
        PlaceOnCurve(target.transform, WorldPositions(points), fraction);
    }

    public static void PlaceOnCurve(Transform target, Transform[] points, float fraction)
    {
        PlaceOnCurve(target, WorldPositions(points), fraction);
    }

    public static void DrawPolyline(Vector3[] points) { DrawPolyline(points, DefaultSettings.drawColor); }
    public static void DrawPolyline(Vector3[] points, Color color)
    {
        DrawPolylineIfAny(points, color, DrawMethod.Gizmos);
    }
    public static void DrawPolyline(Transform[] points) { DrawPolyline(points, DefaultSettings.drawColor); }
    public static void DrawPolyline(Transform[] points, Color color) { DrawPolyline(WorldPositions(points), color); }

    public static void DrawPolylineGizmos(Vector3[] points) { DrawPolyline(points); }
    public static void DrawPolylineGizmos(Vector3[] points, Color color) { DrawPolyline(points, color); }
    public static void DrawPolylineGizmos(Transform[] points) { DrawPolyline(points); }
    public static void DrawPolylineGizmos(Transform[] points, Color color) { DrawPolyline(points, color); }

    public static void DrawPolylineHandles(Vector3[] points) { DrawPolylineHandles(points, DefaultSettings.drawColor); }
    public static void DrawPolylineHandles(Vector3[] points, Color color)
    {
        DrawPolylineIfAny(points, color, DrawMethod.Handles);
    }
    public static void DrawPolylineHandles(Transform[] points)
    {
        DrawPolylineHandles(points, DefaultSettings.drawColor);
    }
    public static void DrawPolylineHandles(Transform[] points, Color color)
    {
        DrawPolylineHandles(WorldPositions(points), color);
    }

    public static void DrawCurve(Vector3[] points) { DrawCurve(points, DefaultSettings.drawColor); }
    public static void DrawCurve(Vector3[] points, Color color) { DrawCurveIfAny(points, color, DrawMethod.Gizmos); }
    public static void DrawCurve(Transform[] points) { DrawCurve(points, DefaultSettings.drawColor); }
    public static void DrawCurve(Transform[] points, Color color) { DrawCurve(WorldPositions(points), color); }

    public static void DrawCurveGizmos(Vector3[] points) { DrawCurve(points); }
    public static void DrawCurveGizmos(Vector3[] points, Color color) { DrawCurve(points, color); }
    public static void DrawCurveGizmos(Transform[] points) { DrawCurve(points); }
    public static void DrawCurveGizmos(Transform[] points, Color color) { DrawCurve(points, color); }

    public static void DrawCurveHandles(Vector3[] points) { DrawCurveHandles(points, DefaultSettings.drawColor); }
    public static void DrawCurveHandles(Vector3[] points, Color color)
    {
        DrawCurveIfAny(points, color, DrawMethod.Handles);
    }
    public static void DrawCurveHandles(Transform[] points) { DrawCurveHandles(points, DefaultSettings.drawColor); }
    public static void DrawCurveHandles(Transform[] points, Color color)
    {
        DrawCurveHandles(WorldPositions(points), color);
    }

    static void DrawPolylineIfAny(Vector3[] points, Color color, DrawMethod method)
    {
        if (points.Length > 0) DrawPolylineWith(points, color, method);
    }

    static void DrawCurveIfAny(Vector3[] points, Color color, DrawMethod method)
    {
        if (points.Length > 0) DrawCurveWith(points, color, method);
    }

    public static void DrawPolylineWith(Vector3[] points, Color color, DrawMethod method)
    {
        Gizmos.color = color;
        for (int i = 0; i < points.Length - 1; ++i)
        {
            if (method == DrawMethod.Gizmos)
                Gizmos.DrawLine(points[i], points[i + 1]);
            else
                Debug.LogError(Messages.PolylineHandlesUnavailable);
        }
    }

    public static void DrawCurveWith(Vector3[] points, Color color, DrawMethod method)
    {
        Vector3[] controlPoints = BuildControlPoints(points);
        Vector3 previous = CurvePoint(controlPoints, 0);
        Gizmos.color = color;
        int steps = points.Length * kCurveStepsPerPoint;
        for (int i = 1; i <= steps; ++i)
        {
            Vector3 current = CurvePoint(controlPoints, (float)i / steps);
            if (method == DrawMethod.Gizmos)
                Gizmos.DrawLine(current, previous);
            else
                Debug.LogError(Messages.CurveHandlesUnavailable);
            previous = current;
        }
    }
}
