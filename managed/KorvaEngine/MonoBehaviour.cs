// Base of every script class that lives on a scene object.
namespace KorvaEngine
{
    public class MonoBehaviour : Behaviour
    {
    }
}
