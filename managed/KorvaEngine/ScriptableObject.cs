// Base of script classes whose instances are free-standing objects, not components.
namespace KorvaEngine
{
    public class ScriptableObject : Object
    {
    }
}
