// A control drawn by a mesh of its own, as far as the texts use it: its automatic collider.
using KorvaEngine;

public class UIMeshControl : MonoBehaviour
{
    public bool autoCollider;

    public virtual void UpdateCollider()
    {
    }
}
