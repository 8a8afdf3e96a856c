// The Huffman coder as it first was (tree nodes found by their ids, a dictionary tried against
// every prefix of the pending bits): the coder's output and refusals are compared with it.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using KorvaEngine;

namespace PathUtilityTests
{
    public class FormerHuffman : IDisposable
    {
        public class Leaf
        {
            public Guid Id;
            public Guid ParentId;
            public bool IsInternal;
            public bool IsZeroBranch;
            public bool IsOneBranch;
            public byte Symbol;
            public int Code;
            public int CodeLength;
            public long Frequency;

            public Leaf()
            {
                Id = Guid.NewGuid();
            }
        }

        // Codes are assigned with 32-bit shifts: a longer code cannot be represented.
        public const int MaxCodeLength = 31;
        static readonly byte[] kMarker = { 0x42, 0x43, 0x44 };
        static readonly Comparison<Leaf> ByFrequency = (a, b) => a.Frequency.CompareTo(b.Frequency);

        List<Leaf> leaves;
        MemoryStream data;
        StringBuilder codeLog;
        bool logCodes;

        public FormerHuffman()
        {
            leaves = new List<Leaf>();
            data = new MemoryStream();
            codeLog = new StringBuilder();
            InitLeaves();
        }

        public FormerHuffman(byte[] bytes) : this()
        {
            foreach (byte b in bytes)
            {
                leaves[b].Frequency++;
                data.WriteByte(b);
            }
        }

        // Character codes 0 to 255 only.
        public FormerHuffman(string text) : this()
        {
            foreach (char c in text)
            {
                leaves[c].Frequency++;
                data.WriteByte((byte)c);
            }
        }

        public void AddByte(byte b)
        {
            leaves[b].Frequency++;
            BuildTree();
        }

        public void AddText(string text)
        {
            foreach (char c in text)
                leaves[c].Frequency++;
        }

        public void ResetData()
        {
            data.Close();
            data = new MemoryStream();
        }

        public virtual void Dispose()
        {
            if (data != null)
                data.Close();
            data = null;
            leaves = null;
            codeLog = null;
        }

        void InitLeaves()
        {
            for (int v = 0; v < 256; v++)
            {
                Leaf leaf = new Leaf();
                leaf.Symbol = (byte)v;
                leaves.Add(leaf);
            }
        }

        List<Leaf> UsedSorted()
        {
            List<Leaf> work = new List<Leaf>();
            foreach (Leaf leaf in leaves)
                if (leaf.Frequency != 0)
                    work.Add(leaf);
            work.Sort(ByFrequency);
            return work;
        }

        bool BuildTree()
        {
            Debug.Log(GameLiterals.HuffmanBuildingTree);
            // Only parentless nodes are merged: a node already in the tree keeps its one parent, so
            // building again without new frequencies finds the lone root and adds nothing.
            List<Leaf> queue = Parentless(UsedSorted());
            while (queue.Count > 1)
            {
                queue.Sort(ByFrequency);
                Leaf parent = new Leaf();
                parent.Frequency = queue[0].Frequency + queue[1].Frequency;
                parent.IsInternal = true;
                leaves.Add(parent);
                queue[0].IsZeroBranch = true;
                queue[0].ParentId = parent.Id;
                queue[1].IsOneBranch = true;
                queue[1].ParentId = parent.Id;
                queue = Parentless(UsedSorted());
            }
            return true;
        }

        static List<Leaf> Parentless(List<Leaf> work)
        {
            List<Leaf> queue = new List<Leaf>();
            foreach (Leaf leaf in work)
                if (leaf.ParentId == Guid.Empty)
                    queue.Add(leaf);
            return queue;
        }

        Leaf ParentOf(Leaf node, Dictionary<Guid, Leaf> byId)
        {
            Leaf parent;
            byId.TryGetValue(node.ParentId, out parent);
            return parent;
        }

        void AssignCodes()
        {
            // The table text describes the codes of this assignment only.
            codeLog.Length = 0;
            Dictionary<Guid, Leaf> byId = new Dictionary<Guid, Leaf>();
            foreach (Leaf leaf in leaves)
                byId[leaf.Id] = leaf;
            foreach (Leaf leaf in leaves)
            {
                if (leaf.IsInternal || leaf.Frequency == 0)
                    continue;
                int code = 0, length = 0;
                Leaf node = leaf;
                // Every node with a parent adds its branch bit; the root adds nothing.
                while (node != null && node.ParentId != Guid.Empty)
                {
                    if (length >= MaxCodeLength)
                        throw new InvalidOperationException(GameLiterals.HuffmanCodeTooLong);
                    if (node.IsOneBranch)
                        code ^= 1 << length;
                    length++;
                    node = ParentOf(node, byId);
                }
                if (code == 0)
                {
                    // The decoder never matches a prefix of value 0: every code holds a 1 bit.
                    if (length >= MaxCodeLength)
                        throw new InvalidOperationException(GameLiterals.HuffmanCodeTooLong);
                    code = 1;
                    length++;
                }
                leaf.Code = code;
                leaf.CodeLength = length;
                if (logCodes)
                    codeLog.AppendFormat(CultureInfo.InvariantCulture, GameLiterals.HuffmanCodeLine, leaf.Symbol,
                                         Convert.ToString(code, 2), length);
            }
        }

        public byte[] Encode()
        {
            BuildTree();
            AssignCodes();
            Leaf[] symbols = new Leaf[256];
            int count = 0;
            foreach (Leaf leaf in leaves)
                if (!leaf.IsInternal)
                    symbols[count++] = leaf;
            MemoryStream output = new MemoryStream();
            BinaryWriter writer = new BinaryWriter(output);
            byte[] bytes = data.ToArray();
            writer.Write((long)bytes.Length);
            int entries = 0;
            MemoryStream table = new MemoryStream();
            BinaryWriter tableWriter = new BinaryWriter(table);
            foreach (Leaf leaf in symbols)
            {
                if (leaf.Frequency <= 0)
                    continue;
                long entry = ((((long)leaf.Symbol << 8) ^ leaf.CodeLength) << 48) ^ (long)(uint)leaf.Code;
                tableWriter.Write(entry);
                entries++;
            }
            writer.Write((byte)(entries - 1));
            writer.Write(table.ToArray());
            writer.Write(kMarker);
            // Pending bits stay below 8 + 31, so a 64-bit accumulator holds them exactly.
            ulong acc = 0;
            int n = 0;
            foreach (byte b in bytes)
            {
                Leaf leaf = symbols[b];
                n += leaf.CodeLength;
                acc = (acc << leaf.CodeLength) ^ (uint)leaf.Code;
                while (n >= 8)
                {
                    writer.Write((byte)((acc >> (n - 8)) & 0xFF));
                    n -= 8;
                    acc &= (1UL << n) - 1;
                }
            }
            if (n > 0)
                writer.Write((byte)((acc << (8 - n)) & 0xFF));
            writer.Flush();
            return output.ToArray();
        }

        public byte[] EncodeWithTable(out string table)
        {
            logCodes = true;
            BuildTree();
            AssignCodes();
            table = codeLog.ToString();
            return Encode();
        }

        // Refuses a block whose header does not fit it (length, table, marker) or whose bits do not
        // decode to exactly its length, with an InvalidDataException.
        public static byte[] Decode(byte[] block)
        {
            if (block == null || block.Length < 9)
                throw new InvalidDataException(GameLiterals.HuffmanBlockTooShort);
            long length = BitConverter.ToInt64(block, 0);
            if (length == 0)
                return new byte[0];
            int c = block[8];
            long dataStart = 9L + 8L * (c + 1) + 3;
            if (block.Length < dataStart)
                throw new InvalidDataException(GameLiterals.HuffmanBlockTooShort);
            int markerAt = (int)dataStart - 3;
            for (int i = 0; i < 3; i++)
                if (block[markerAt + i] != kMarker[i])
                    throw new InvalidDataException(GameLiterals.HuffmanBadMarker);
            // Every symbol takes at least one bit.
            if (length < 0 || length > (block.Length - dataStart) * 8)
                throw new InvalidDataException(GameLiterals.HuffmanBadLength);
            int[] codes = new int[256];
            int[] lengths = new int[256];
            for (int e = 0; e <= c; e++)
            {
                long entry = BitConverter.ToInt64(block, 9 + 8 * e);
                int symbol = (int)((entry >> 56) & 0xFF);
                lengths[symbol] = (int)((entry >> 48) & 0xFF);
                codes[symbol] = (int)(entry & 0xFFFFFFFF);
            }
            // Code and length to symbol; the lowest symbol wins when a table repeats a code.
            Dictionary<long, byte> lookup = new Dictionary<long, byte>();
            for (int s = 0; s < 256; s++)
            {
                long key = ((long)lengths[s] << 32) | (uint)codes[s];
                if (lengths[s] > 0 && codes[s] != 0 && !lookup.ContainsKey(key))
                    lookup[key] = (byte)s;
            }
            byte[] result = new byte[length];
            long output = 0;
            ulong acc = 0;
            int n = 0;
            for (long at = dataStart; at < block.Length; at++)
            {
                n += 8;
                acc = (acc << 8) ^ block[at];
                for (int r = n - 1; r >= 0; r--)
                {
                    ulong p = acc >> r;
                    if (p == 0 || p > 0xFFFFFFFFUL)
                        continue;
                    byte symbol;
                    if (!lookup.TryGetValue(((long)(n - r) << 32) | (long)p, out symbol))
                        continue;
                    if (output >= length)
                        throw new InvalidDataException(GameLiterals.HuffmanBadBits);
                    result[output++] = symbol;
                    acc &= (1UL << r) - 1;
                    n = r;
                }
                // No code is longer than 255 bits in a table and none above 31 is ever written:
                // pending bits beyond that match nothing.
                if (n > 8 + 32)
                    throw new InvalidDataException(GameLiterals.HuffmanBadBits);
            }
            if (output != length)
                throw new InvalidDataException(GameLiterals.HuffmanBadBits);
            return result;
        }
    }
}
