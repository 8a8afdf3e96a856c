// The control ids of one script's GUI: ids found again by their hint in call order. The native
// list lives with the script's GUI state; a script destroyed meanwhile has none.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    internal sealed class IDList
    {
        internal IntPtr m_Ptr;

        internal IDList(IntPtr list)
        {
            m_Ptr = list;
        }

        internal void ResetIdx()
        {
            ResetIdx(m_Ptr);
        }

        internal int CalculateNextFromHintList(int hint)
        {
            return CalculateNextFromHintList(m_Ptr, hint);
        }

        internal void SkipToControlID(int id)
        {
            Internal_SkipToControlID(m_Ptr, id);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void ResetIdx(IntPtr list);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int CalculateNextFromHintList(IntPtr list, int hint);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SkipToControlID(IntPtr list, int id);
    }
}
