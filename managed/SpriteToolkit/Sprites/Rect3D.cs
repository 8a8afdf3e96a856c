// A rectangle in 3D space, by three corners (the fourth is derived), that sprites and texts are
// clipped against. Its side lengths are computed on first use and go stale (NaN) when the corners
// are transformed in place.
using KorvaEngine;

public struct Rect3D
{
    Vector3 topLeft;
    Vector3 topRight;
    Vector3 bottomLeft;
    Vector3 bottomRight;
    float cachedWidth;
    float cachedHeight;

    public Rect3D(Vector3 tl, Vector3 tr, Vector3 bl)
    {
        topLeft = topRight = bottomLeft = bottomRight = Vector3.zero;
        cachedWidth = cachedHeight = 0;
        FromPoints(tl, tr, bl);
    }

    public Rect3D(Rect r)
    {
        topLeft = topRight = bottomLeft = bottomRight = Vector3.zero;
        cachedWidth = cachedHeight = 0;
        FromRect(r);
    }

    public void FromPoints(Vector3 tl, Vector3 tr, Vector3 bl)
    {
        topLeft = tl;
        topRight = tr;
        bottomLeft = bl;
        bottomRight = tr + (bl - tl);
        cachedWidth = float.NaN;
        cachedHeight = float.NaN;
    }

    public void FromRect(Rect r)
    {
        FromPoints(new Vector3(r.x, r.y + r.height, 0), new Vector3(r.x + r.width, r.y + r.height, 0),
                   new Vector3(r.x, r.y, 0));
    }

    public Vector3 TopLeft
    {
        get { return topLeft; }
    }

    public Vector3 TopRight
    {
        get { return topRight; }
    }

    public Vector3 BottomLeft
    {
        get { return bottomLeft; }
    }

    public Vector3 BottomRight
    {
        get { return bottomRight; }
    }

    public float width
    {
        get
        {
            if (float.IsNaN(cachedWidth)) cachedWidth = Vector3.Distance(topRight, topLeft);
            return cachedWidth;
        }
    }

    public float height
    {
        get
        {
            if (float.IsNaN(cachedHeight)) cachedHeight = Vector3.Distance(topLeft, bottomLeft);
            return cachedHeight;
        }
    }

    // Meaningful for an axis-aligned rectangle.
    public Rect GetRect()
    {
        return Rect.FromMinMax(bottomLeft.x, bottomLeft.y, topRight.x, topLeft.y);
    }

    // Transforms the four corners in place; the lengths go stale.
    public void MultFast(Matrix4x4 m)
    {
        topLeft = m.MultiplyPoint3x4(topLeft);
        topRight = m.MultiplyPoint3x4(topRight);
        bottomLeft = m.MultiplyPoint3x4(bottomLeft);
        bottomRight = m.MultiplyPoint3x4(bottomRight);
        cachedWidth = float.NaN;
        cachedHeight = float.NaN;
    }

    // A transformed copy whose fourth corner is derived again, not transformed.
    public static Rect3D Multiply(Rect3D r, Matrix4x4 m)
    {
        return new Rect3D(m.MultiplyPoint3x4(r.topLeft), m.MultiplyPoint3x4(r.topRight),
                          m.MultiplyPoint3x4(r.bottomLeft));
    }

    // The cached lengths without computing them (NaN while stale), for tests of the cache.
    public float CachedWidth
    {
        get { return cachedWidth; }
    }

    public float CachedHeight
    {
        get { return cachedHeight; }
    }
}
