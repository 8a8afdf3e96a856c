// A shader as scripts see it: whether the device runs it, the global keywords that choose its
// program variants, and the most detailed subshader it may use.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Shader : Object
    {
        public extern bool isSupported
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int maximumLOD
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EnableKeyword(string keyword);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DisableKeyword(string keyword);
    }
}
