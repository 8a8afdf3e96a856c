// Base of every managed class that stands for a native engine object. Behind the runtime's
// object header it holds exactly the native object's instance id and a cached pointer to the
// native object (IntPtr.Zero before the wrapper is attached and once the object is destroyed).
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class Object
    {
#pragma warning disable 169, 649
        int instanceID;
        IntPtr nativeObject;
#pragma warning restore 169, 649

        public int GetInstanceID()
        {
            return instanceID;
        }

        public override int GetHashCode()
        {
            return instanceID;
        }

        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        public static implicit operator bool(Object exists)
        {
            return !CompareBaseObjects(exists, null);
        }

        public static bool operator ==(Object x, Object y)
        {
            return CompareBaseObjects(x, y);
        }

        public static bool operator !=(Object x, Object y)
        {
            return !CompareBaseObjects(x, y);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool CompareBaseObjects(Object lhs, Object rhs);
    }
}
