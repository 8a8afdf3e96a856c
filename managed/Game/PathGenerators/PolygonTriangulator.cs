// Splits a simple polygon in the plane into triangles by ear clipping; three corner indices per
// triangle. When its step budget runs out it returns the triangles found so far.
using System.Collections.Generic;
using KorvaEngine;

public class PolygonTriangulator
{
    List<Vector2> points;

    public PolygonTriangulator(Vector2[] points)
    {
        this.points = new List<Vector2>(points);
    }

    public int[] Triangulate()
    {
        List<int> result = new List<int>();
        int n = points.Count;
        if (n < 3)
            return result.ToArray();
        List<int> order = new List<int>(n);
        bool counterClockwise = SignedArea() > 0f;
        for (int i = 0; i < n; i++)
            order.Add(counterClockwise ? i : n - 1 - i);
        int m = n;
        int budget = 2 * m;
        int v = m - 1;
        int[] orderArray = order.ToArray();
        while (m > 2)
        {
            if (budget <= 0)
                return result.ToArray();
            budget--;
            int u = v;
            if (u >= m)
                u = 0;
            v = u + 1;
            if (v >= m)
                v = 0;
            int w = v + 1;
            if (w >= m)
                w = 0;
            if (IsEar(u, v, w, m, orderArray))
            {
                result.Add(orderArray[u]);
                result.Add(orderArray[v]);
                result.Add(orderArray[w]);
                for (int k = v; k + 1 < m; k++)
                    orderArray[k] = orderArray[k + 1];
                m--;
                budget = 2 * m;
            }
        }
        result.Reverse();
        return result.ToArray();
    }

    public float SignedArea()
    {
        int n = points.Count;
        float sum = 0f;
        for (int p = n - 1, q = 0; q < n; p = q++)
            sum += points[p].x * points[q].y - points[q].x * points[p].y;
        return sum * 0.5f;
    }

    public bool IsEar(int u, int v, int w, int n, int[] order)
    {
        Vector2 a = points[order[u]], b = points[order[v]], c = points[order[w]];
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 1.1754944e-38f)
            return false;
        for (int p = 0; p < n; p++)
        {
            if (p == u || p == v || p == w)
                continue;
            if (PointInTriangle(a, b, c, points[order[p]]))
                return false;
        }
        return true;
    }

    // Points on an edge or at a corner count as inside.
    public bool PointInTriangle(Vector2 a, Vector2 b, Vector2 c, Vector2 p)
    {
        return Cross(c - b, p - b) >= 0f && Cross(a - c, p - c) >= 0f && Cross(b - a, p - a) >= 0f;
    }

    static float Cross(Vector2 s, Vector2 t)
    {
        return s.x * t.y - s.y * t.x;
    }
}
