// A force applied to a rigidbody every physics step; no script-callable members.
namespace KorvaEngine
{
    public class ConstantForce : Behaviour
    {
    }
}
