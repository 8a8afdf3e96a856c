// The loops of the mesh merge benchmark (bench/meshmerge): parts of 1000 vertices (a strip grid
// of every channel) merged by the script merge and by the engine's own mesh combiner, 10 or 100
// parts; each loop answers the script bytes it allocated.
using System;
using KorvaEngine;

namespace GameTests.SceneMeshes
{
    public static class MeshMergeBenchLoops
    {
        static MeshPart[] parts;
        static CombineInstance[] instances;
        static Mesh source;
        static Func<long> allocated;

        static long Allocated()
        {
            if (allocated == null)
                allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                    typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
            return allocated();
        }

        // A 2 × 500 strip grid: 1000 vertices, a strip of 1000 indices.
        static Mesh Grid()
        {
            var strip = new int[1000];
            for (int i = 0; i < strip.Length; i++)
                strip[i] = i;
            Mesh mesh = MeshMergerTests.Row(1000, 0, true, true, strip, null);
            return mesh;
        }

        public static int Setup(int partCount)
        {
            Teardown(0);
            source = Grid();
            parts = new MeshPart[partCount];
            instances = new CombineInstance[partCount];
            for (int i = 0; i < partCount; i++)
            {
                Matrix4x4 place = Matrix4x4.TRS(new Vector3(i, 0, 0), Quaternion.Euler(0, i, 0), new Vector3(1, 2, 1));
                parts[i].mesh = source;
                parts[i].toTarget = place;
                CombineInstance instance = new CombineInstance();
                instance.mesh = source;
                instance.transform = place;
                instances[i] = instance;
            }
            return 0;
        }

        public static int ScriptMerge(int strips)
        {
            long before = Allocated();
            Mesh merged = MeshMerger.Merge(parts, strips != 0);
            long bytes = Allocated() - before;
            DestroyMesh(merged);
            return (int)bytes;
        }

        public static int EngineCombine(int unused)
        {
            long before = Allocated();
            Mesh merged = new Mesh();
            merged.CombineMeshes(instances);
            long bytes = Allocated() - before;
            DestroyMesh(merged);
            return (int)bytes;
        }

        static void DestroyMesh(Mesh mesh)
        {
            KorvaEngine.Object.DestroyImmediate(mesh);
        }

        public static int Teardown(int unused)
        {
            if (source)
                KorvaEngine.Object.DestroyImmediate(source);
            source = null;
            return 0;
        }
    }
}
