// Base of managed mirrors of native records that are not engine objects (animation states):
// the mirror holds the record's address, which becomes zero when the record is destroyed.
using System;

namespace KorvaEngine
{
    public class NativeReference
    {
#pragma warning disable 169, 649
        internal IntPtr m_Ptr;
#pragma warning restore 169, 649

        protected NativeReference()
        {
        }

        public override bool Equals(object o)
        {
            return OperatorEquals(o as NativeReference, this);
        }

        public override int GetHashCode()
        {
            return (int)m_Ptr;
        }

        static bool OperatorEquals(NativeReference x, NativeReference y)
        {
            object xo = x;
            object yo = y;
            if (xo == null && yo == null)
                return true;
            if (xo == null)
                return y.m_Ptr == IntPtr.Zero;
            if (yo == null)
                return x.m_Ptr == IntPtr.Zero;
            return x.m_Ptr == y.m_Ptr;
        }

        public static bool operator ==(NativeReference x, NativeReference y)
        {
            return OperatorEquals(x, y);
        }

        public static bool operator !=(NativeReference x, NativeReference y)
        {
            return !OperatorEquals(x, y);
        }

        public static implicit operator bool(NativeReference exists)
        {
            return exists != null;
        }
    }
}
