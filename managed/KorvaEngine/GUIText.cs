// A string drawn in screen space at its transform's viewport position.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class GUIText : GUIElement
    {
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The element's own copy of its material (of the built-in font's when it has none).
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
