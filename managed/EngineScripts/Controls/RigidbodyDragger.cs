// Picks up a physics body under the pointer and drags it with a spring joint on an anchor object
// that follows the camera ray at the hit distance; the body drags with the dragger's drag while
// held and gets its own back on release.
using System.Collections;
using KorvaEngine;

public class RigidbodyDragger : MonoBehaviour
{
    public const string AnchorName = "Rigidbody dragger";
    public const string DragRoutine = "DragObject";
    const float RayLength = 100;

    public SpringJoint joint;
    public float spring = 50.0f;
    public float damper = 5.0f;
    public float drag = 10.0f;
    public float angularDrag = 5.0f;
    public float distance = 0.2f;
    public bool attachToCenterOfMass;

    void Update()
    {
        if (!Input.GetMouseButtonDown(0))
            return;
        Camera view = FindCamera();
        RaycastHit hit;
        if (!Physics.Raycast(view.ScreenPointToRay(Input.mousePosition), out hit, RayLength))
            return;
        Rigidbody body = hit.rigidbody;
        if (body == null || body.isKinematic)
            return;
        if (joint == null)
        {
            GameObject anchor = new GameObject(AnchorName);
            Rigidbody anchorBody = (Rigidbody)anchor.AddComponent(typeof(Rigidbody));
            anchorBody.isKinematic = true;
            joint = (SpringJoint)anchor.AddComponent(typeof(SpringJoint));
        }
        joint.transform.position = hit.point;
        if (attachToCenterOfMass)
        {
            Vector3 anchorPoint = transform.TransformDirection(body.centerOfMass) + body.transform.position;
            joint.anchor = joint.transform.InverseTransformPoint(anchorPoint);
        }
        else
        {
            joint.anchor = Vector3.zero;
        }
        joint.spring = spring;
        joint.damper = damper;
        joint.maxDistance = distance;
        joint.connectedBody = body;
        StartCoroutine(DragRoutine, hit.distance);
    }

    IEnumerator DragObject(float hitDistance)
    {
        Rigidbody body = joint.connectedBody;
        float oldDrag = body.drag;
        float oldAngularDrag = body.angularDrag;
        body.drag = drag;
        body.angularDrag = angularDrag;
        Camera view = FindCamera();
        while (Input.GetMouseButton(0))
        {
            Ray ray = view.ScreenPointToRay(Input.mousePosition);
            joint.transform.position = ray.GetPoint(hitDistance);
            yield return null;
        }
        if (joint.connectedBody != null)
        {
            joint.connectedBody.drag = oldDrag;
            joint.connectedBody.angularDrag = oldAngularDrag;
            joint.connectedBody = null;
        }
    }

    public Camera FindCamera()
    {
        Camera own = (Camera)GetComponent(typeof(Camera));
        return own != null ? own : Camera.main;
    }
}
