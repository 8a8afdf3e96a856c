// The handle of a running coroutine, made only by the engine. Yielding it waits for that
// coroutine to finish.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Coroutine
    {
#pragma warning disable 169, 649
        IntPtr m_Ptr;
#pragma warning restore 169, 649

        Coroutine()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ReleaseCoroutine();

        ~Coroutine()
        {
            ReleaseCoroutine();
        }
    }
}
