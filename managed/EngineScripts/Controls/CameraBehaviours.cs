// Camera behaviours: an orbit under two input axes with the pitch clamped, a follower that keeps
// behind its target only when it drifts out of range, and a look-at, smooth or at once.
using KorvaEngine;

public class OrbitCamera : MonoBehaviour
{
    public const string HorizontalAxis = "Mouse X";
    public const string VerticalAxis = "Mouse Y";
    // A fixed factor of the axis values, not the frame time.
    const float AxisFactor = 0.02f;

    public Transform target;
    public float distance = 10.0f;
    public float horizontalSpeed = 250.0f;
    public float verticalSpeed = 120.0f;
    public int minimumPitch = -20;
    public int maximumPitch = 80;
    public float yaw;
    public float pitch;

    void Start()
    {
        Vector3 angles = transform.eulerAngles;
        yaw = angles.y;
        pitch = angles.x;
        Rigidbody body = (Rigidbody)GetComponent(typeof(Rigidbody));
        if (body != null)
            body.freezeRotation = true;
    }

    void Update()
    {
        if (target == null)
            return;
        yaw += Input.GetAxis(HorizontalAxis) * horizontalSpeed * AxisFactor;
        pitch -= Input.GetAxis(VerticalAxis) * verticalSpeed * AxisFactor;
        pitch = ClampAngle(pitch, minimumPitch, maximumPitch);
        Quaternion rotation = Quaternion.Euler(pitch, yaw, 0);
        transform.rotation = rotation;
        transform.position = rotation * new Vector3(0, 0, -distance) + target.position;
    }

    public static float ClampAngle(float angle, float minimum, float maximum)
    {
        if (angle < -360)
            angle += 360;
        if (angle > 360)
            angle -= 360;
        return Mathf.Clamp(angle, minimum, maximum);
    }
}

public class FollowCamera : MonoBehaviour
{
    public const float NearLimit = 8, FarLimit = 12;

    public Transform target;
    public float distance = 10.0f;
    public float height = 5.0f;
    public float heightDamping = 2.0f;
    public float rotationDamping = 3.0f;

    void Update()
    {
        if (target == null)
            return;
        float d = Vector3.Distance(target.position, transform.position);
        if (d >= NearLimit && d <= FarLimit)
            return;
        float wantedHeading = target.eulerAngles.y;
        float wantedHeight = target.position.y + height;
        float heading = Mathf.LerpAngle(transform.eulerAngles.y, wantedHeading, rotationDamping * Time.deltaTime);
        float y = Mathf.Lerp(transform.position.y, wantedHeight, heightDamping * Time.deltaTime);
        Vector3 position = target.position - Quaternion.Euler(0, heading, 0) * Vector3.forward * distance;
        position.y = y;
        transform.position = position;
        transform.LookAt(target);
    }
}

public class LookAtTarget : MonoBehaviour
{
    public Transform target;
    public float damping = 6.0f;
    public bool smooth = true;

    void Start()
    {
        Rigidbody body = (Rigidbody)GetComponent(typeof(Rigidbody));
        if (body != null)
            body.freezeRotation = true;
    }

    void Update()
    {
        if (target == null)
            return;
        if (smooth)
        {
            Quaternion wanted = Quaternion.LookRotation(target.position - transform.position);
            transform.rotation = Quaternion.Slerp(transform.rotation, wanted, Time.deltaTime * damping);
        }
        else
        {
            transform.LookAt(target);
        }
    }
}
