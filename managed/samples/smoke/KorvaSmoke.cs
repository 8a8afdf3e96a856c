// Proves the embedding path end to end: native code calls Run, which calls back into native
// code through an internal call registered by name.
using System.Runtime.CompilerServices;

namespace KorvaSmoke
{
    public static class Native
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Add(int a, int b);
    }

    public static class Entry
    {
        public static int Run(int value)
        {
            return Native.Add(value, 1) * 2;
        }
    }
}
