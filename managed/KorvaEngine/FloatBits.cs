// The 32-bit pattern of a float read as a signed integer, for the value types' hash codes. The
// class library's own float hash folds -0 into 0; the engine's hashes use the raw bits.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Explicit)]
    internal struct FloatBits
    {
        [FieldOffset(0)] float value;
        [FieldOffset(0)] int bits;

        public static int Of(float f)
        {
            FloatBits u = new FloatBits();
            u.value = f;
            return u.bits;
        }
    }
}
