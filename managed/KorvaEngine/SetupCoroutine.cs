// Reflective calls for the script host, where its own argument coercion finds no match.
using System;
using System.Reflection;

namespace KorvaEngine
{
    public sealed class SetupCoroutine
    {
        const BindingFlags kInstanceInvoke = BindingFlags.Instance | BindingFlags.Public |
                                             BindingFlags.NonPublic | BindingFlags.InvokeMethod;
        const BindingFlags kStaticInvoke = BindingFlags.Static | BindingFlags.Public |
                                           BindingFlags.NonPublic | BindingFlags.InvokeMethod;

        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] args = null;
            if (variable != null)
                args = new object[] { variable };
            return behaviour.GetType().InvokeMember(name, kInstanceInvoke, null, behaviour, args, null, null, null);
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] args = null;
            if (variable != null)
                args = new object[] { variable };
            return klass.InvokeMember(name, kStaticInvoke, null, null, args, null, null, null);
        }
    }
}
