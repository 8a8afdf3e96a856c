// A clip of keyframe curves played by animation components.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class AnimationClip : Object
    {
        public extern float length
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
