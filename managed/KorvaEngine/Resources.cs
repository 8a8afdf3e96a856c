// Assets stored under resource paths, looked up by path and type.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Resources
    {
        // The type of Load(path): any engine object, so the first asset at the path.
        static Type defaultLoadType = typeof(Object);

        public static Object Load(string path)
        {
            return Load(path, defaultLoadType);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);
    }
}
