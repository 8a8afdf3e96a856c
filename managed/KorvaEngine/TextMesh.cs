// A string laid out into a mesh that the object's mesh renderer draws.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class TextMesh : Component
    {
        // A text equal to the current one leaves the mesh as it is.
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
