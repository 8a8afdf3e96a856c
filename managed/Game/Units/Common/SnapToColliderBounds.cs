// Moves its object at start to a reference object, at the height of the reference collider's
// bounds when it has one.
using KorvaEngine;

public class SnapToColliderBounds : MonoBehaviour
{
    public Transform reference;

    void Start()
    {
        if (reference == null) return;
        Vector3 at = reference.position;
        Collider c = reference.collider;
        if (c != null) at.y = c.bounds.size.y;
        transform.position = at;
    }
}
