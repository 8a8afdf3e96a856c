// The current quality level's pixel light count and the colour space rendering uses.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class QualitySettings : Object
    {
        public static extern int pixelLightCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // 0 gamma, 1 linear.
        public static extern int activeColorSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
