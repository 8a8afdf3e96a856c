// Hot loops of the path search's utilities for the native benchmark: the parallel loop and
// Parallel.For over the same bodies (a trivial one and one shaped like the voxel neighbour pass),
// Huffman encoding and decoding of blocks the native side also compresses with zlib, and the
// OBJ reader on a generated file that the native side reads with tinyobjloader.
using System;
using System.IO;
using System.Threading;
using System.Threading.Tasks;
using KorvaEngine;

namespace KorvaVoxelBench
{
    public static class UtilityLoops
    {
        static int s_Count;
        static int[] s_Heights;
        static int[] s_Links;
        static long s_Sum;

        // A count x count grid of heights whose neighbour pass writes one link word per cell.
        public static long SetupLoop(int count)
        {
            s_Count = count;
            int side = (int)Math.Sqrt(count) + 1;
            s_Heights = new int[side * side];
            s_Links = new int[side * side];
            System.Random random = new System.Random(11);
            for (int i = 0; i < s_Heights.Length; i++)
                s_Heights[i] = random.Next(20);
            return count;
        }

        static void Trivial(int i)
        {
            Interlocked.Add(ref s_Sum, i & 1);
        }

        static void Neighbours(int i)
        {
            int side = (int)Math.Sqrt(s_Heights.Length);
            int x = i % side, z = i / side, con = -1;
            int[] dx = { -1, 0, 1, 0 }, dz = { 0, 1, 0, -1 };
            for (int d = 0; d < 4; d++)
            {
                int nx = x + dx[d], nz = z + dz[d];
                if (nx < 0 || nz < 0 || nx >= side || nz >= side)
                    continue;
                int dy = s_Heights[nz * side + nx] - s_Heights[i];
                if (dy <= 2 && dy >= -2)
                    con = (con & ~(63 << (6 * d))) | ((d + 1) << (6 * d));
            }
            s_Links[i] = con;
        }

        // code = workers * 10 + body (0 trivial, 1 neighbours).
        public static long RunOurs(int code)
        {
            ParallelLoopRunner.workerCountOverride = code / 10;
            Action<int> body = code % 10 == 0 ? (Action<int>)Trivial : Neighbours;
            ParallelLoopRunner.RunRange(0, s_Count, body);
            return s_Count;
        }

        public static long RunParallelFor(int code)
        {
            ParallelOptions options = new ParallelOptions();
            options.MaxDegreeOfParallelism = code / 10;
            Action<int> body = code % 10 == 0 ? (Action<int>)Trivial : Neighbours;
            Parallel.For(0, s_Count, options, body);
            return s_Count;
        }

        // A thread started and ended: what the runner pays per worker and loop.
        public static long StartAndJoinThread(int unused)
        {
            Thread t = new Thread(() => {});
            t.Start();
            t.Join();
            return 1;
        }

        static byte[] s_Data;
        static byte[] s_Block;

        // The same data as the native side: the licence texts in name order, repeated to size.
        public static long SetupHuffman(int kib)
        {
            string[] files = Directory.GetFiles("/usr/share/common-licenses");
            Array.Sort(files, string.CompareOrdinal);
            MemoryStream all = new MemoryStream();
            foreach (string f in files)
                if (File.Exists(f))
                {
                    byte[] b = File.ReadAllBytes(f);
                    all.Write(b, 0, b.Length);
                }
            byte[] text = all.ToArray();
            s_Data = new byte[kib * 1024];
            for (int i = 0; i < s_Data.Length; i++)
                s_Data[i] = text[i % text.Length];
            s_Block = new Huffman(s_Data).Encode();
            return s_Block.Length;
        }

        // The set-up's block, one byte per call, for the native side's check.
        public static long BlockByte(int i)
        {
            return i < s_Block.Length ? s_Block[i] : -1;
        }

        public static long BlockLength(int unused)
        {
            return s_Block.Length;
        }

        public static long Encode(int unused)
        {
            return new Huffman(s_Data).Encode().Length;
        }

        public static long Decode(int unused)
        {
            return Huffman.Decode(s_Block).Length;
        }

        static string s_ObjPath;

        // A wavy grid of quads, each written as two v/vt/vn triangles.
        public static long SetupObj(int faces)
        {
            int side = (int)Math.Sqrt(faces / 2) + 1;
            s_ObjPath = Path.Combine(Path.GetTempPath(), "korva-voxel-bench-" + Guid.NewGuid().ToString("N") + ".obj");
            using (StreamWriter w = new StreamWriter(s_ObjPath))
            {
                var c = System.Globalization.CultureInfo.InvariantCulture;
                for (int z = 0; z <= side; z++)
                    for (int x = 0; x <= side; x++)
                    {
                        w.Write("v " + (x * 0.5f).ToString(c) + " " + (0.1f * ((x * 7 + z * 3) % 5)).ToString(c) + " " +
                                (z * 0.5f).ToString(c) + "\n");
                        w.Write("vt " + ((float)x / side).ToString(c) + " " + ((float)z / side).ToString(c) + "\n");
                    }
                w.Write("vn 0 1 0\n");
                int written = 0;
                for (int z = 0; z < side && written < faces; z++)
                    for (int x = 0; x < side && written < faces; x++)
                    {
                        int a = z * (side + 1) + x + 1, b = a + 1, d = a + side + 1, e = d + 1;
                        w.Write("f " + a + "/" + a + "/1 " + d + "/" + d + "/1 " + e + "/" + e + "/1\n");
                        w.Write("f " + a + "/" + a + "/1 " + e + "/" + e + "/1 " + b + "/" + b + "/1\n");
                        written += 2;
                    }
            }
            return new FileInfo(s_ObjPath).Length;
        }

        // The file's path, one character per call, for the native reader.
        public static long ObjPathChar(int i)
        {
            return i < s_ObjPath.Length ? s_ObjPath[i] : 0;
        }

        public static long ImportObj(int unused)
        {
            Mesh mesh = GraphMeshBuilder.ImportFile(s_ObjPath);
            long triangles = mesh.triangles.Length / 3;
            DestroyMesh(mesh);
            return triangles;
        }

        static void DestroyMesh(Mesh mesh)
        {
            KorvaEngine.Object.DestroyImmediate(mesh);
        }

        public static long RemoveObj(int unused)
        {
            File.Delete(s_ObjPath);
            return 0;
        }
    }
}
