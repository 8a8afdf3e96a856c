// A renderer whose mesh follows a list of bones.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class SkinnedMeshRenderer : Renderer
    {
        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Transform[] bones
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
