// A joint that lets its rigidbody turn about one axis; scripts reach it through
// GameObject.hingeJoint.
namespace KorvaEngine
{
    public class HingeJoint : Joint
    {
    }
}
