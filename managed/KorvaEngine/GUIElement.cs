// Screen-space elements drawn by a camera's GUI layer, hit-tested against a screen point.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class GUIElement : Behaviour
    {
        // Whether the point (pixels; x and y used) lies in the element's rectangle for that
        // camera, or for the whole window without one.
        public bool HitTest(Vector3 screenPosition, Camera camera)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition, camera);
        }

        public bool HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition, null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_HitTest(GUIElement self, ref Vector3 screenPosition, Camera camera);
    }
}
