// Smooths a path's polyline: subdivides and relaxes it towards the neighbours, replaces each
// segment by a cubic Bezier curve, or doubles the points at every bend with a sideways offset.
// Reads and writes the path's points only.
using KorvaEngine;
using Pathfinding;

public class CurveSmoothingModifier : PathModifierBehaviour
{
    const float kMinSegmentLength = 0.004999999888241291f;

    public CurveSmoothingKind SmoothingMethod = CurveSmoothingKind.SubdivideAndRelax;
    public int SubdivisionLevel = 2;
    public int PassCount = 2;
    public float RelaxFactor = 0.5f;
    public bool EvenSpacing = true;
    public float SegmentLengthLimit = 2f;
    public float CurveArmLength = 0.4f;
    public float CornerOffset = 0.2f;

    public override PathDataKind InputKind
    {
        get { return PathDataKind.All; }
    }

    // Without relaxing or even spacing the points stay on the input polyline.
    public override PathDataKind OutputKind
    {
        get
        {
            if (PassCount == 0 && SmoothingMethod == CurveSmoothingKind.SubdivideAndRelax && !EvenSpacing)
                return PathDataKind.VectorPath | PathDataKind.VectorPathUnmodified;
            return PathDataKind.VectorPath;
        }
    }

    public override void Apply(Path path, PathDataKind source)
    {
        if (path.points == null)
            return;
        switch (SmoothingMethod)
        {
            case CurveSmoothingKind.SubdivideAndRelax:
                path.points = SmoothSimple(path.points);
                break;
            case CurveSmoothingKind.CubicBezier:
                path.points = SmoothBezier(path.points);
                break;
            case CurveSmoothingKind.OffsetCorners:
                path.points = SmoothOffset(path.points);
                break;
        }
    }

    public Vector3[] SmoothSimple(Vector3[] p)
    {
        int n = p.Length;
        if (n <= 2)
            return p;
        Vector3[] q;
        if (EvenSpacing)
        {
            SegmentLengthLimit = Mathf.Max(SegmentLengthLimit, kMinSegmentLength);
            int total = 0;
            int[] counts = new int[n - 1];
            for (int k = 0; k < n - 1; k++)
            {
                counts[k] = Mathf.FloorToInt(Vector3.Distance(p[k], p[k + 1]) / SegmentLengthLimit);
                total += counts[k];
            }
            q = new Vector3[total + 1];
            int at = 0;
            for (int k = 0; k < n - 1; k++)
                for (int m = 0; m < counts[k]; m++)
                    q[at++] = p[k] + (p[k + 1] - p[k]) * ((float)m / counts[k]);
            q[total] = p[n - 1];
        }
        else
        {
            q = PathPolygon.SubdividePath(p, SubdivisionLevel);
        }
        for (int pass = 0; pass < PassCount; pass++)
        {
            Vector3 previous = q[0];
            for (int i = 1; i < q.Length - 1; i++)
            {
                Vector3 current = q[i];
                q[i] = Vector3.Lerp(current, (previous + q[i + 1]) / 2f, RelaxFactor);
                previous = current;
            }
        }
        return q;
    }

    public Vector3[] SmoothBezier(Vector3[] p)
    {
        int n = p.Length;
        int k = (int)Mathf.Pow(2f, SubdivisionLevel);
        Vector3[] q = new Vector3[(n - 1) * k + 1];
        bool draw = Application.isEditor; // the construction is drawn for the editor's views only
        for (int i = 0; i < n - 1; i++)
        {
            Vector3 leaving = i == 0 ? p[i + 1] - p[i] : p[i + 1] - p[i - 1];
            Vector3 arriving = i == n - 2 ? p[i] - p[i + 1] : p[i] - p[i + 2];
            Vector3 c1 = p[i] + leaving * CurveArmLength;
            Vector3 c2 = p[i + 1] + arriving * CurveArmLength;
            if (draw)
            {
                Debug.DrawLine(p[i], p[i + 1], Color.black);
                Debug.DrawLine(p[i], c1, Color.red);
                Debug.DrawLine(p[i + 1], c2, Color.red);
            }
            for (int j = 0; j < k; j++)
            {
                float t = (float)j / k;
                q[i * k + j] = PathGeometry.CubicBezier(p[i], c1, c2, p[i + 1], t);
                if (draw)
                    Debug.DrawLine(Vector3.Lerp(p[i], p[i + 1], t), q[i * k + j], Color.blue);
            }
        }
        q[q.Length - 1] = p[n - 1];
        return q;
    }

    public Vector3[] SmoothOffset(Vector3[] p)
    {
        int n = p.Length;
        if (n < 3 || PassCount < 1)
            return p;
        int size = (n - 2) * (1 << PassCount) + 2;
        Vector3[] read = new Vector3[size], write = new Vector3[size];
        p.CopyTo(read, 0);
        Vector3 up = Vector3.up;
        for (int pass = 0; pass < PassCount; pass++)
        {
            int count = (n - 2) * (1 << pass) + 2;
            for (int f = 0; f < count - 1; f++)
            {
                Vector3 a = read[f], b = read[f + 1];
                Vector3 normal = Vector3.Normalize(Vector3.Cross(b - a, up));
                if (f > 0 && !PathPolygon.IsCollinear(read[f - 1], a, b))
                    write[2 * f] = PathPolygon.IsRightOrOn(a, b, read[f - 1]) ? a + normal * CornerOffset
                                                                              : a - normal * CornerOffset;
                else
                    write[2 * f] = a;
                if (f + 2 < count && !PathPolygon.IsCollinear(read[f + 2], a, b))
                    write[2 * f + 1] = PathPolygon.IsRightOrOn(a, b, read[f + 2]) ? b + normal * CornerOffset
                                                                                  : b - normal * CornerOffset;
                else
                    write[2 * f + 1] = b;
            }
            write[2 * count - 3] = read[count - 1];
            Vector3[] swap = read;
            read = write;
            write = swap;
        }
        return read;
    }
}
