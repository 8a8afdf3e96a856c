// A terrain asset as scripts see it: its heightmap's sample counts, scale, world size and
// normalised heights.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class TerrainData : Object
    {
        public extern int heightmapWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int heightmapHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Vector3 heightmapScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // ((width - 1) * scale.x, scale.y, (height - 1) * scale.z).
        public Vector3 size
        {
            get { Vector3 value; INTERNAL_get_size(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_size(out Vector3 value);

        // [y, x] is the height of sample (xBase + x, yBase + y), 0 at the bottom and about 1 at
        // the top; a block outside the heightmap raises a KorvaException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float[,] GetHeights(int xBase, int yBase, int width, int height);
    }
}
