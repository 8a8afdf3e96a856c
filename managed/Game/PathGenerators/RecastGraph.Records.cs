// The recast graph's records: a triangle mesh that is not a scene object, fed to the voxel
// generator for one scan (the generator offsets its triangle indices in place), and an integer
// pair.
using KorvaEngine;

namespace Pathfinding
{
    public partial class RecastGraph
    {
        public class ExtraMesh
        {
            public Vector3[] vertices;
            public int[] triangles;
            public Bounds bounds;

            public ExtraMesh(Vector3[] vertices, int[] triangles, Bounds bounds)
            {
                this.vertices = vertices;
                this.triangles = triangles;
                this.bounds = bounds;
            }
        }

        public struct Int2
        {
            public int x;
            public int y;

            public Int2(int x, int y)
            {
                this.x = x;
                this.y = y;
            }
        }
    }
}
