// What the collision messages receive: the other side of the contact pair, its relative velocity
// and the contact points, as seen from the receiver. The engine writes the fields by name.
namespace KorvaEngine
{
    public struct ContactPoint
    {
        #pragma warning disable 169, 649
        Vector3 m_Point;
        Vector3 m_Normal;
        Collider m_ThisCollider;
        Collider m_OtherCollider;
        #pragma warning restore 169, 649
    }

    public class Collision
    {
        #pragma warning disable 169, 649
        Vector3 m_RelativeVelocity;
        Rigidbody m_Rigidbody;
        Collider m_Collider;
        ContactPoint[] m_Contacts;
        #pragma warning restore 169, 649

        public Collider collider { get { return m_Collider; } }
    }
}
