// The legacy particle animator as scripts reach it: self-destruction and the five-colour cycle
// its particles run through (stored as bytes, so colours read back in steps of 1/255).
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class ParticleAnimator : Component
    {
        public extern bool autodestruct
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Color[] colorAnimation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
