// The mesh graph's node block loaded as plainly as C# allows, on the same runtime, with no engine
// call: the work of the graph's own load and nothing more. The corner indices and the integer
// vertices are read and checked as the graph checks them (counts within the bytes, corners within
// the vertices), each triangle's ground rectangle is taken in world units, the root's rectangle
// merged in node order, and the box tree built by median splits along the longer side of the
// centres' extent with ties by node index, its entries in one array of structs. The benchmark's
// set-up checks that the tree is the graph's, entry by entry in preorder.
using System;

namespace KorvaGridGraphBench
{
    public struct FloorTreeEntry
    {
        public int node; // -1 for an inner entry
        public int child1, child2;
        public float x, y, width, height;
    }

    public sealed class MeshNodeBlockFloor
    {
        public int[] corners = new int[0];
        public int[] vertices = new int[0]; // x, y, z per vertex
        public FloorTreeEntry[] entries = new FloorTreeEntry[0];
        public int entryCount;
        public int root = -1;
        float[] centreX = new float[0], centreZ = new float[0];
        int[] ids = new int[0];

        static float ToWorld(int c)
        {
            return (float)((double)(float)c * (double)0.01f);
        }

        static int ReadInt(byte[] b, int at)
        {
            return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;
        }

        // False when the block is damaged (counts beyond its bytes, corners outside the vertices).
        public bool Load(byte[] block, int nodes)
        {
            int at = 0;
            if ((long)nodes * 12 + 4 > block.Length)
                return false;
            if (corners.Length != nodes * 3)
                corners = new int[nodes * 3];
            for (int i = 0; i < corners.Length; i++, at += 4)
                corners[i] = ReadInt(block, at);
            int n = ReadInt(block, at);
            at += 4;
            if (n < 0 || (long)n * 12 > block.Length - at)
                return false;
            for (int i = 0; i < corners.Length; i++)
                if (corners[i] < 0 || corners[i] >= n)
                    return false;
            if (vertices.Length != n * 3)
                vertices = new int[n * 3];
            for (int i = 0; i < vertices.Length; i++, at += 4)
                vertices[i] = ReadInt(block, at);
            BuildBoxTree(nodes);
            return true;
        }

        static void Merge(ref FloorTreeEntry r, ref FloorTreeEntry s, ref FloorTreeEntry into)
        {
            float left = r.x < s.x ? r.x : s.x, top = r.y < s.y ? r.y : s.y;
            float rr = r.x + r.width, sr = s.x + s.width, rb = r.y + r.height, sb = s.y + s.height;
            float right = rr > sr ? rr : sr, bottom = rb > sb ? rb : sb;
            into.x = left;
            into.y = top;
            into.width = right - left;
            into.height = bottom - top;
        }

        int Add(FloorTreeEntry entry)
        {
            if (entryCount == entries.Length)
                Array.Resize(ref entries, Math.Max(16, entries.Length * 2));
            entries[entryCount] = entry;
            return entryCount++;
        }

        float[] rangeKeys = new float[0];

        // Puts the k-th smallest of ids[from, to) by (key, index) at k, the smaller before it and
        // the larger after it (Hoare's selection), the keys copied beside the ids for the walk.
        void Select(float[] keys, int from, int to, int k)
        {
            float[] rk = rangeKeys;
            for (int i = from; i < to; i++)
                rk[i] = keys[ids[i]];
            int lo = from, hi = to - 1;
            while (hi > lo)
            {
                int mid = lo + (hi - lo) / 2;
                float pivotKey = rk[mid];
                int pivot = ids[mid];
                int i = lo, j = hi;
                while (i <= j)
                {
                    while (rk[i] < pivotKey || rk[i] == pivotKey && ids[i] < pivot)
                        i++;
                    while (pivotKey < rk[j] || pivotKey == rk[j] && pivot < ids[j])
                        j--;
                    if (i <= j)
                    {
                        int t = ids[i];
                        ids[i] = ids[j];
                        ids[j] = t;
                        float tk = rk[i];
                        rk[i] = rk[j];
                        rk[j] = tk;
                        i++;
                        j--;
                    }
                }
                if (k <= j)
                    hi = j;
                else if (k >= i)
                    lo = i;
                else
                    return;
            }
        }

        int Split(int from, int to)
        {
            if (to - from == 1)
                return ids[from];
            float minX = float.PositiveInfinity, maxX = float.NegativeInfinity;
            float minZ = float.PositiveInfinity, maxZ = float.NegativeInfinity;
            for (int i = from; i < to; ++i)
            {
                float x = centreX[ids[i]], z = centreZ[ids[i]];
                if (x < minX)
                    minX = x;
                if (x > maxX)
                    maxX = x;
                if (z < minZ)
                    minZ = z;
                if (z > maxZ)
                    maxZ = z;
            }
            float[] keys = maxX - minX >= maxZ - minZ ? centreX : centreZ;
            int middle = from + (to - from) / 2;
            Select(keys, from, to, middle);
            FloorTreeEntry inner = new FloorTreeEntry();
            inner.node = -1;
            int at = Add(inner);
            int first = Split(from, middle), second = Split(middle, to);
            entries[at].child1 = first;
            entries[at].child2 = second;
            Merge(ref entries[first], ref entries[second], ref entries[at]);
            return at;
        }

        public void BuildBoxTree(int nodes)
        {
            entryCount = 0;
            if (entries.Length < 2 * nodes)
                entries = new FloorTreeEntry[2 * nodes];
            if (centreX.Length != nodes)
            {
                centreX = new float[nodes];
                centreZ = new float[nodes];
                ids = new int[nodes];
                rangeKeys = new float[nodes];
            }
            for (int i = 0; i < nodes; ++i)
            {
                int v0 = corners[3 * i], v1 = corners[3 * i + 1], v2 = corners[3 * i + 2];
                float x0 = ToWorld(vertices[3 * v0]), x1 = ToWorld(vertices[3 * v1]), x2 = ToWorld(vertices[3 * v2]);
                float z0 = ToWorld(vertices[3 * v0 + 2]), z1 = ToWorld(vertices[3 * v1 + 2]),
                      z2 = ToWorld(vertices[3 * v2 + 2]);
                float lowX = x1 < x2 ? x1 : x2, highX = x1 > x2 ? x1 : x2;
                float lowZ = z1 < z2 ? z1 : z2, highZ = z1 > z2 ? z1 : z2;
                float minX = x0 < lowX ? x0 : lowX, maxX = x0 > highX ? x0 : highX;
                float minZ = z0 < lowZ ? z0 : lowZ, maxZ = z0 > highZ ? z0 : highZ;
                FloorTreeEntry leaf = new FloorTreeEntry();
                leaf.node = i;
                leaf.child1 = leaf.child2 = -1;
                leaf.x = minX;
                leaf.y = minZ;
                leaf.width = maxX - minX;
                leaf.height = maxZ - minZ;
                Add(leaf);
                centreX[i] = minX + (maxX - minX) * 0.5f;
                centreZ[i] = minZ + (maxZ - minZ) * 0.5f;
                ids[i] = i;
            }
            if (nodes == 0)
            {
                root = -1;
                return;
            }
            FloorTreeEntry whole = entries[0];
            for (int i = 1; i < nodes; ++i)
                Merge(ref whole, ref entries[i], ref whole);
            root = Split(0, nodes);
            entries[root].x = whole.x;
            entries[root].y = whole.y;
            entries[root].width = whole.width;
            entries[root].height = whole.height;
        }

        // Whether the tree is the one the dump gives in preorder, five values per entry: the leaf's
        // node index (-1 for an inner entry) and the bits of its rectangle's x, y, width, height.
        public bool SameAs(int[] dump)
        {
            int at = 0;
            int[] open = new int[64];
            int count = 0;
            if (root >= 0)
                open[count++] = root;
            while (count > 0)
            {
                FloorTreeEntry e = entries[open[--count]];
                int[] want = { e.node, Bits(e.x), Bits(e.y), Bits(e.width), Bits(e.height) };
                for (int k = 0; k < 5; ++k, ++at)
                    if (at >= dump.Length || dump[at] != want[k])
                        return false;
                if (e.node < 0)
                {
                    if (count + 2 > open.Length)
                        Array.Resize(ref open, open.Length * 2);
                    open[count++] = e.child2;
                    open[count++] = e.child1;
                }
            }
            return at == dump.Length;
        }

        static int Bits(float f)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(f), 0);
        }
    }
}
