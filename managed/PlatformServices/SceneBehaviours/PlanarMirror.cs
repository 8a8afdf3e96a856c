// The planar reflection math of the water surfaces: the mirror matrix of a plane, a plane moved
// into a camera's space, and the oblique projection whose near plane is that plane. Matrices
// are stored column by column; row r is the elements (r, 0) to (r, 3).
using KorvaEngine;

public static class PlanarMirror
{
    // The water's material contract.
    public const string WaveVelocity = "_WaveVelocity";
    public const string WaveScaleFactor = "_WaveScaleFactor";
    public const string WavePhase = "_WavePhase";
    public const string WaveScales = "_WaveScales";
    public const string WaveUvMatrixA = "_WaveUvMatrixA";
    public const string WaveUvMatrixB = "_WaveUvMatrixB";
    public const string ReflectionMap = "_ReflectionMap";
    public const string RefractionMap = "_RefractionMap";
    public const string LightDirectionWorld = "_LightDirectionWorld";
    public const string PlainKeyword = "SURFACE_PLAIN";
    public const string ReflectiveKeyword = "SURFACE_REFLECTIVE";
    public const string RefractiveKeyword = "SURFACE_REFRACTIVE";
    public const string DepthOnKeyword = "WATER_DEPTH_ON";
    public const string DepthOffKeyword = "WATER_DEPTH_OFF";
    public const string FeatureOnKeyword = "WATER_FEATURE_ON";
    public const string FeatureOffKeyword = "WATER_FEATURE_OFF";
    public const string SupportTag = "SurfaceSupport";
    public const string RefractionCapable = "RefractionCapable";
    public const string ReflectionCapable = "ReflectionCapable";
    // The engine's built-in water layer: never drawn into a water's own views.
    public const int WaterLayer = 4;

    public static float SignOf(float x)
    {
        if (x > 0)
            return 1;
        if (x < 0)
            return -1;
        return 0;
    }

    public static Matrix4x4 MakeReflectionMatrix(Vector4 plane)
    {
        float a = plane.x, b = plane.y, c = plane.z, d = plane.w;
        Matrix4x4 m;
        m.m00 = 1 - 2 * a * a; m.m01 = -2 * a * b; m.m02 = -2 * a * c; m.m03 = -2 * a * d;
        m.m10 = -2 * a * b; m.m11 = 1 - 2 * b * b; m.m12 = -2 * b * c; m.m13 = -2 * b * d;
        m.m20 = -2 * a * c; m.m21 = -2 * b * c; m.m22 = 1 - 2 * c * c; m.m23 = -2 * c * d;
        m.m30 = 0; m.m31 = 0; m.m32 = 0; m.m33 = 1;
        return m;
    }

    public static Vector4 PlaneInCameraSpace(Camera camera, Vector3 point, Vector3 normal, float side,
                                             float clipPlaneBias)
    {
        Vector3 offset = point + normal * clipPlaneBias;
        Matrix4x4 w = camera.worldToCameraMatrix;
        Vector3 q = w.MultiplyPoint(offset);
        Vector3 v = w.MultiplyVector(normal).normalized * side;
        return new Vector4(v.x, v.y, v.z, -Vector3.Dot(q, v));
    }

    public static Matrix4x4 MakeObliqueProjection(Matrix4x4 projection, Vector4 plane)
    {
        Vector4 t = projection.inverse * new Vector4(SignOf(plane.x), SignOf(plane.y), 1, 1);
        Vector4 c = plane * (2.0f / Vector4.Dot(plane, t));
        projection.m20 = c.x - projection.m30;
        projection.m21 = c.y - projection.m31;
        projection.m22 = c.z - projection.m32;
        projection.m23 = c.w - projection.m33;
        return projection;
    }

    // The plane of a surface through p with normal n, pushed back by the bias.
    public static Vector4 SurfacePlane(Vector3 p, Vector3 n, float clipPlaneBias)
    {
        return new Vector4(n.x, n.y, n.z, -Vector3.Dot(n, p) - clipPlaneBias);
    }
}
