// A 4 x 4 float matrix for placing graph geometry, apart from the engine's matrix type: column
// by column (row r, column c at index c * 4 + r), so the translation sits at 12, 13 and 14.
using KorvaEngine;

public class GraphMatrix
{
    const float kDegreesToRadians = 0.0174532924f;

    public float[] m;

    public GraphMatrix()
    {
        SetIdentity();
    }

    public void SetIdentity()
    {
        m = new float[16];
        m[0] = m[5] = m[10] = m[15] = 1f;
    }

    public static GraphMatrix Translation(float x, float y, float z)
    {
        GraphMatrix t = new GraphMatrix();
        t.m[12] = x;
        t.m[13] = y;
        t.m[14] = z;
        return t;
    }

    public GraphMatrix SetTranslation(float x, float y, float z)
    {
        m[12] = x;
        m[13] = y;
        m[14] = z;
        return this;
    }

    // Right-handed about the axis; exactly the identity at 0 degrees.
    public static GraphMatrix RotationX(float degrees)
    {
        return Rotation(degrees, 5, 10, 6, 9);
    }

    public static GraphMatrix RotationY(float degrees)
    {
        return Rotation(degrees, 0, 10, 8, 2);
    }

    public static GraphMatrix RotationZ(float degrees)
    {
        return Rotation(degrees, 0, 5, 1, 4);
    }

    // The rotation whose cosine stands at the two diagonal places given, its sine at sine and its
    // negated sine at minusSine.
    static GraphMatrix Rotation(float degrees, int cosine, int otherCosine, int sine, int minusSine)
    {
        GraphMatrix r = new GraphMatrix();
        if (degrees == 0f)
            return r;
        float c = Mathf.Cos(degrees * kDegreesToRadians), s = Mathf.Sin(degrees * kDegreesToRadians);
        r.m[cosine] = c;
        r.m[otherCosine] = c;
        r.m[sine] = s;
        r.m[minusSine] = -s;
        return r;
    }

    public static GraphMatrix Scale(float s)
    {
        return Scale(s, s, s);
    }

    public static GraphMatrix Scale(float x, float y, float z)
    {
        GraphMatrix r = new GraphMatrix();
        r.m[0] = x;
        r.m[5] = y;
        r.m[10] = z;
        return r;
    }

    // The point with w = 1; the bottom row is not used.
    public Vector3 TransformPoint(Vector3 v)
    {
        return new Vector3(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                           m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
    }

    // A x B: a point transformed by the product goes through B first, then A. Element c * 4 + r
    // is the sum over k of A[k * 4 + r] * B[c * 4 + k], added in order of k.
    public static GraphMatrix Multiply(GraphMatrix a, GraphMatrix b)
    {
        GraphMatrix p = new GraphMatrix();
        float[] x = a.m, y = b.m, z = p.m;
        for (int c = 0; c < 16; c += 4)
        {
            float y0 = y[c], y1 = y[c + 1], y2 = y[c + 2], y3 = y[c + 3];
            z[c] = x[0] * y0 + x[4] * y1 + x[8] * y2 + x[12] * y3;
            z[c + 1] = x[1] * y0 + x[5] * y1 + x[9] * y2 + x[13] * y3;
            z[c + 2] = x[2] * y0 + x[6] * y1 + x[10] * y2 + x[14] * y3;
            z[c + 3] = x[3] * y0 + x[7] * y1 + x[11] * y2 + x[15] * y3;
        }
        return p;
    }
}
