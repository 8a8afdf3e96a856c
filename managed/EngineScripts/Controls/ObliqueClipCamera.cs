// Bends the camera's near clipping plane onto the horizontal plane through a reference object,
// so that nothing below that plane is drawn.
using KorvaEngine;

public class ObliqueClipCamera : MonoBehaviour
{
    public Transform planeObject;

    void OnPreCull()
    {
        Camera view = (Camera)GetComponent(typeof(Camera));
        view.projectionMatrix =
            ClippedProjection(view.worldToCameraMatrix, view.projectionMatrix, planeObject.position);
    }

    // The projection whose near plane is the world plane through point facing down, in camera
    // space: row 2 becomes the scaled clip plane minus row 3.
    public static Matrix4x4 ClippedProjection(Matrix4x4 worldToCamera, Matrix4x4 projection, Vector3 point)
    {
        Vector3 p = worldToCamera.MultiplyPoint(point);
        Vector3 n = worldToCamera.MultiplyVector(-Vector3.up).normalized;
        Vector4 c = new Vector4(n.x, n.y, n.z, -Vector3.Dot(p, n));
        Vector4 q = projection.inverse * new Vector4(Mathf.Sign(c.x), Mathf.Sign(c.y), 1, 1);
        Vector4 scaled = c * (2.0f / Vector4.Dot(c, q));
        for (int j = 0; j < 4; j++)
            projection[2, j] = scaled[j] - projection[3, j];
        return projection;
    }
}
