// Keeps one local rotation axis of its object between two angles, snapping back to the nearer
// limit when turned past either.
using KorvaEngine;

public class RotationLimiter : MonoBehaviour
{
    public Transform ownTransform;
    public int axis;
    public float minimumAngle;
    public float maximumAngle;
    public Vector3 axisVector;
    public Quaternion minimumRotation;
    public Quaternion maximumRotation;
    public float range;

    void Start()
    {
        ownTransform = transform;
        axisVector = axis == 0 ? Vector3.right : axis == 1 ? Vector3.up : Vector3.forward;
        Quaternion start = Quaternion.AngleAxis(ownTransform.localRotation.eulerAngles[axis], axisVector);
        minimumRotation = start * Quaternion.AngleAxis(minimumAngle, axisVector);
        maximumRotation = start * Quaternion.AngleAxis(maximumAngle, axisVector);
        range = maximumAngle - minimumAngle;
    }

    void LateUpdate()
    {
        Quaternion r = Quaternion.AngleAxis(ownTransform.localRotation.eulerAngles[axis], axisVector);
        float a = Quaternion.Angle(r, minimumRotation);
        float b = Quaternion.Angle(r, maximumRotation);
        if (a <= range && b <= range)
            return;
        Vector3 angles = ownTransform.localEulerAngles;
        angles[axis] = (b >= a ? minimumRotation : maximumRotation).eulerAngles[axis];
        ownTransform.localEulerAngles = angles;
    }
}
