// Facts of the device the player runs on.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class iPhone
    {
        // The device generation code: 1 for the first phone ... 12 for the third tablet, 0 for a
        // machine the player does not know.
        public static extern int generation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
