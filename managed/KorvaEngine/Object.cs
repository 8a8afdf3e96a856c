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
            return SameOrBothDead(this, other as Object);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static implicit operator bool(Object exists)
        {
            return !SameOrBothDead(exists, null);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static bool operator ==(Object x, Object y)
        {
            return SameOrBothDead(x, y);
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static bool operator !=(Object x, Object y)
        {
            return !SameOrBothDead(x, y);
        }

        // The engine clears the cached native pointer when it destroys the object or lets go of
        // the wrapper, so a set pointer means a live object and the answer needs no call into the
        // engine. A cleared pointer may still name a live (or loadable) object by its id: the
        // engine decides those. Every null test of a script comes here: the runtime inlines a
        // method that makes a call only when asked to, so these ask.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        static bool SameOrBothDead(Object x, Object y)
        {
            if ((object)y == null)
            {
                if ((object)x == null)
                    return true;
                if (x.nativeObject != IntPtr.Zero)
                    return false;
            }
            else if ((object)x == null)
            {
                if (y.nativeObject != IntPtr.Zero)
                    return false;
            }
            else if (x.nativeObject != IntPtr.Zero && y.nativeObject != IntPtr.Zero)
            {
                return x.instanceID == y.instanceID;
            }
            return CompareBaseObjects(x, y);
        }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static Object Instantiate(Object original)
        {
            CheckNullArgument(original, "The thing you want to instantiate is null.");
            return Internal_CloneSingle(original);
        }

        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            CheckNullArgument(original, "The thing you want to instantiate is null.");
            return Internal_InstantiateSingle(original, position, rotation);
        }

        static void CheckNullArgument(object argument, string message)
        {
            if (argument == null)
                throw new ArgumentException(message);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object Internal_CloneSingle(Object original);

        static Object Internal_InstantiateSingle(Object original, Vector3 position, Quaternion rotation)
        {
            return INTERNAL_CALL_Internal_InstantiateSingle(original, ref position, ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object original, ref Vector3 position,
                                                                      ref Quaternion rotation);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);

        public static void Destroy(Object obj)
        {
            Destroy(obj, 0.0F);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyObject(Object obj, float t);

        public static void DestroyObject(Object obj)
        {
            DestroyObject(obj, 0.0F);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);

        public static void DestroyImmediate(Object obj)
        {
            DestroyImmediate(obj, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);

        public static Object FindObjectOfType(Type type)
        {
            Object[] objects = FindObjectsOfType(type);
            return objects != null && objects.Length > 0 ? objects[0] : null;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public override extern string ToString();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool CompareBaseObjects(Object lhs, Object rhs);
    }
}
