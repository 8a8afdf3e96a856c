// A joint whose spring keeps the two anchors within a distance.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class SpringJoint : Joint
    {
        public extern float spring
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float damper
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float maxDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
