// The state stream a script packs or unpacks in OnSerializeNetworkView: each Serialize writes
// the value when the view sends and reads it into the variable when a state arrives. It is
// usable only inside that call.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class BitStream
    {
        // The engine's packer while OnSerializeNetworkView runs, else zero.
        internal IntPtr m_Ptr;

        public bool isReading { get { return IsReading(m_Ptr); } }
        public bool isWriting { get { return !IsReading(m_Ptr); } }

        public void Serialize(ref bool value) { Serializeb(m_Ptr, ref value); }
        public void Serialize(ref int value) { Serializei(m_Ptr, ref value); }
        public void Serialize(ref float value) { Serializef(m_Ptr, ref value, 0.00001f); }
        public void Serialize(ref float value, float maxDelta) { Serializef(m_Ptr, ref value, maxDelta); }
        public void Serialize(ref Vector3 value) { Serializev(m_Ptr, ref value, 0.00001f); }
        public void Serialize(ref Vector3 value, float maxDelta) { Serializev(m_Ptr, ref value, maxDelta); }
        public void Serialize(ref Quaternion value) { Serializeq(m_Ptr, ref value, 0.00001f); }
        public void Serialize(ref Quaternion value, float maxDelta) { Serializeq(m_Ptr, ref value, maxDelta); }
        public void Serialize(ref NetworkViewID value) { Serializen(m_Ptr, ref value); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool IsReading(IntPtr packer);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Serializeb(IntPtr packer, ref bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Serializei(IntPtr packer, ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Serializef(IntPtr packer, ref float value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Serializev(IntPtr packer, ref Vector3 value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Serializeq(IntPtr packer, ref Quaternion value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Serializen(IntPtr packer, ref NetworkViewID value);
    }
}
