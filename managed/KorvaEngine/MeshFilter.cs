// Which mesh its object shows; the object's mesh renderer draws it.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class MeshFilter : Component
    {
        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Mesh mesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
