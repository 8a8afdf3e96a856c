// Keeps a camera at a zoom distance along its own forward axis from its rest place, pulling it in
// (smoothly) when a line cast from the rig's origin hits scenery and letting it out again at once.
using KorvaEngine;

public class CameraZoomRig : MonoBehaviour
{
    // Every layer but 2 (the ignore-raycast layer) and 8 (the characters).
    public const int LineCastMask = -261;

    public Transform origin;
    public Transform ownTransform;
    public float zoom;
    public float zoomMin = -5;
    public float zoomMax = 5;
    public float seekTime = 1.0f;
    public bool smoothOutward;
    public Vector3 restPosition;
    public float currentZoom;
    public float targetZoom;
    public float zoomSpeed;

    void Start()
    {
        ownTransform = transform;
        restPosition = ownTransform.localPosition;
        currentZoom = zoom;
    }

    void LateUpdate()
    {
        zoom = Mathf.Clamp(zoom, zoomMin, zoomMax);
        Transform parent = ownTransform.parent;
        Vector3 rest = parent != null ? parent.TransformPoint(restPosition) : restPosition;
        Vector3 wanted = parent != null
            ? parent.TransformPoint(restPosition + parent.InverseTransformDirection(ownTransform.forward * zoom))
            : restPosition + ownTransform.forward * zoom;
        RaycastHit hit;
        if (Physics.Linecast(origin.position, wanted, out hit, LineCastMask))
            targetZoom = (hit.point + ownTransform.TransformDirection(new Vector3(0, 0, 1)) - rest).magnitude;
        else
            targetZoom = zoom;
        targetZoom = Mathf.Clamp(targetZoom, zoomMin, zoomMax);
        if (smoothOutward || targetZoom <= currentZoom)
            currentZoom = Mathf.SmoothDamp(currentZoom, targetZoom, ref zoomSpeed, seekTime);
        else
            currentZoom = targetZoom;
        Vector3 along = ownTransform.forward * currentZoom;
        ownTransform.localPosition = restPosition + (parent != null ? parent.InverseTransformDirection(along) : along);
    }
}
