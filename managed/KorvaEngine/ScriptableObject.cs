// Base of script classes whose instances are free-standing objects, not components.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class ScriptableObject : Object
    {
        // An instance made with new gets its native object here (with a warning).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern ScriptableObject();
    }
}
