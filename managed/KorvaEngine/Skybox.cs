// A camera's own skybox: the material drawn behind everything instead of the level's skybox.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Skybox : Behaviour
    {
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
