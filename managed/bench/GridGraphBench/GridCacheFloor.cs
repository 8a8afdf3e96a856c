// The grid's start-up cache loaded as plainly as C# allows, on the same runtime, with no engine
// call: the work of the graph's own load and nothing more. The anchor table is read into a
// dictionary of names, the node section found by its anchors, the nodes made (one array of
// structs holding the fields a grid node has) and filled as the grid fills them: each cell's index
// and the grid's registry position, the height read and the horizontal position placed by the
// placement matrix in the same float steps, the runs of penalties (kept at least 0) and flags,
// and each node's link count with its link records into one link store. The settings the
// position needs (the matrix and the cell counts) are given once: they are the same for every
// load. The benchmark's set-up checks every node against the graph's own load, field by field.
using System;
using System.Collections.Generic;
using System.Text;

namespace KorvaGridGraphBench
{
    public struct FloorGridNode
    {
        public object parent;
        public int[] links; // the link records go to the load's link store: these stay null
        public int[] linkCosts;
        public int x, y, z;
        public uint searchWord;
        public int g, h, entryCost, penalty;
        public uint flags;
        public int walkStamp, indexAndGraph, linkCount;
    }

    public sealed class GridCacheFloor
    {
        public float[] matrix = new float[16]; // row by row
        public int cellsX, cellsZ, registry;
        public FloorGridNode[] nodes = new FloorGridNode[0];
        public int[] linkStore = new int[0];
        public int linkCount;

        byte[] bytes;
        int at;
        bool failed;

        bool Has(int n)
        {
            if (at + n > bytes.Length)
                failed = true;
            return !failed;
        }

        byte U8()
        {
            return Has(1) ? bytes[at++] : (byte)0;
        }

        int I32()
        {
            if (!Has(4))
                return 0;
            int v = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
            at += 4;
            return v;
        }

        short I16()
        {
            if (!Has(2))
                return 0;
            short v = (short)(bytes[at] | bytes[at + 1] << 8);
            at += 2;
            return v;
        }

        string ReadString()
        {
            int length = 0;
            for (int shift = 0; shift <= 28; shift += 7)
            {
                byte b = U8();
                length |= (b & 0x7F) << shift;
                if ((b & 0x80) == 0)
                    break;
            }
            if (!Has(length))
                return "";
            string text = Encoding.UTF8.GetString(bytes, at, length);
            at += length;
            return text;
        }

        // Integer units to world units, as the scripts convert them.
        static float ToWorld(int c)
        {
            return (float)((double)(float)c * (double)0.01f);
        }

        static int RoundHalfEven(double value)
        {
            return (int)Math.Round(value);
        }

        void Link(int reference, int cost)
        {
            if (linkCount + 2 > linkStore.Length)
                Array.Resize(ref linkStore, Math.Max(16, linkStore.Length * 2));
            linkStore[linkCount++] = reference;
            linkStore[linkCount++] = cost;
        }

        // False when the bytes are not a start-up cache of one grid of the given size. Every load
        // makes its nodes anew (cleared, then filled) in the array kept from the last one, as the
        // C++ reference keeps its storage.
        public bool Load(byte[] cache)
        {
            bytes = cache;
            at = 0;
            failed = false;
            int table = I32();
            if (table < 4 || table > bytes.Length)
                return false;
            at = table;
            int count = I32();
            Dictionary<string, int> anchors = new Dictionary<string, int>();
            for (int i = 0; i < count && !failed; ++i)
            {
                string name = ReadString();
                anchors[name] = I32();
            }
            int found;
            if (failed || !anchors.TryGetValue("nodes0", out found))
                return false;
            at = found;
            int carried = I32();
            bool positions = (carried & 8) != 0, packed = (carried & 16) != 0, links = (carried & 2) != 0,
                 costs = (carried & 4) != 0;
            int c = I32();
            if ((carried & 1) == 0 || c != cellsX * cellsZ)
                return false;
            if (nodes.Length != c)
                nodes = new FloorGridNode[c];
            else
                Array.Clear(nodes, 0, c);
            linkCount = 0;
            // The graph index (0) in each node's flags, as the load sets it before reading them.
            for (int i = 0; i < c; ++i)
                nodes[i].flags &= ~(0x1Fu << 18);
            if (!anchors.TryGetValue("0_nodes:node_data", out found))
                return false;
            at = found;
            bool wide = U8() != 0;
            float[] m = matrix;
            // The placement matrix times the up axis (0, 1, 0), as the grid finds the axis.
            float upX = m[0] * 0f + m[1] * 1f + m[2] * 0f;
            float upY = m[4] * 0f + m[5] * 1f + m[6] * 0f;
            float upZ = m[8] * 0f + m[9] * 1f + m[10] * 0f;
            bool upright = Math.Abs(upY) > 1e-3f;
            for (int z = 0; z < cellsZ; ++z)
                for (int x = 0; x < cellsX; ++x)
                {
                    int i = z * cellsX + x;
                    nodes[i].indexAndGraph = (i & 0xFFFFFF) | (registry << 24);
                    int h = wide ? I32() : I16();
                    float vx = x + 0.5f, vz = z + 0.5f;
                    if (upright)
                    {
                        float px = m[0] * vx + m[1] * 0f + m[2] * vz + m[3];
                        float py = m[4] * vx + m[5] * 0f + m[6] * vz + m[7];
                        float pz = m[8] * vx + m[9] * 0f + m[10] * vz + m[11];
                        float along = (ToWorld(h) - py) / upY;
                        px = px + upX * along;
                        pz = pz + upZ * along;
                        nodes[i].x = RoundHalfEven((double)px * 100.0);
                        nodes[i].y = h;
                        nodes[i].z = RoundHalfEven((double)pz * 100.0);
                    }
                    else
                    {
                        float vy = ToWorld(h);
                        nodes[i].x = RoundHalfEven((double)(m[0] * vx + m[1] * vy + m[2] * vz + m[3]) * 100.0);
                        nodes[i].y = RoundHalfEven((double)(m[4] * vx + m[5] * vy + m[6] * vz + m[7]) * 100.0);
                        nodes[i].z = RoundHalfEven((double)(m[8] * vx + m[9] * vy + m[10] * vz + m[11]) * 100.0);
                    }
                }
            if (!anchors.TryGetValue("0_nodes:node_data_end", out found))
                return false;
            at = found;
            if (packed)
            {
                for (int i = 0; i < c;)
                {
                    int end = Math.Min(i + U8(), c);
                    int value = I32();
                    for (int k = i; k < end; ++k)
                        nodes[k].penalty = value < 0 ? 0 : value;
                    i = end;
                    if (failed)
                        return false;
                }
                for (int i = 0; i < c;)
                {
                    int end = Math.Min(i + U8(), c);
                    uint value = (uint)I32();
                    for (int k = i; k < end; ++k)
                        nodes[k].flags = value;
                    i = end;
                    if (failed)
                        return false;
                }
            }
            for (int i = 0; i < c; ++i)
            {
                if (positions)
                {
                    nodes[i].x = I32();
                    nodes[i].y = I32();
                    nodes[i].z = I32();
                }
                if (!packed)
                {
                    int penalty = I32();
                    nodes[i].penalty = penalty < 0 ? 0 : penalty;
                    nodes[i].flags = (uint)I32();
                }
                if (!links)
                    continue;
                int linkTotal = U8();
                for (int l = 0; l < linkTotal; ++l)
                {
                    int reference = I32();
                    int cost = costs ? I32() : 0;
                    // One graph: every link stays in it, so no back-link flag follows.
                    if ((reference >> 26 & 0x3F) != 0 || (reference & 0x03FFFFFF) >= c)
                        return false;
                    Link(reference & 0x03FFFFFF, cost);
                }
                nodes[i].linkCount = linkTotal;
            }
            return !failed;
        }
    }
}
