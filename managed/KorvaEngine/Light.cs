// A light as scripts see it: its type and its colour.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Light : Behaviour
    {
        public extern int type
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_color(ref Color value);
    }
}
