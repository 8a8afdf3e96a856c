// Friction and bounciness of colliders; no script-callable members.
namespace KorvaEngine
{
    public class PhysicMaterial : Object
    {
    }
}
