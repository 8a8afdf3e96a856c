// Settings of the immediate-mode GUI's text fields.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class GUISettings
    {
        public float cursorFlashSpeed
        {
            get { return Internal_GetCursorFlashSpeed(); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float Internal_GetCursorFlashSpeed();
    }
}
