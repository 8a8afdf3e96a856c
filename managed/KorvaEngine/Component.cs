// Base of the engine's components: everything attached to a scene object.
namespace KorvaEngine
{
    public class Component : Object
    {
    }
}
