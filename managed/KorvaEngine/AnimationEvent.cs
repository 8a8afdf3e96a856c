// The argument of an animation event function that takes the event itself. The engine makes
// these for the duration of one call; they never own the native record they point at.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class AnimationEvent
    {
#pragma warning disable 169, 649
        IntPtr m_Ptr;
        int m_Owned;
#pragma warning restore 169, 649

        ~AnimationEvent()
        {
            if (m_Owned != 0)
                Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Destroy();
    }
}
