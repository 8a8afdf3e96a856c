// What "OnControllerColliderHit" receives: one shape a character controller touched in a move.
// The engine writes the fields by name.
namespace KorvaEngine
{
    public class ControllerColliderHit
    {
        #pragma warning disable 169, 649
        CharacterController m_Controller;
        Collider m_Collider;
        Vector3 m_Point;
        Vector3 m_Normal;
        Vector3 m_MoveDirection;
        float m_MoveLength;
        int m_Push;
        #pragma warning restore 169, 649
    }
}
