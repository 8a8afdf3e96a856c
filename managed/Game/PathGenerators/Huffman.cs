// A stand-alone byte Huffman coder: counts the bytes it is given, builds a code tree and packs
// the data into a self-describing block (length, code table, marker, packed bits) that Decode
// restores. Decode checks every header field against the block before it allocates anything.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using KorvaEngine;

public class Huffman : IDisposable
{
    // A symbol (the first 256) or an internal node of the code tree; a node merged into the tree
    // has its parent and the branch it hangs on.
    public class Leaf
    {
        public Leaf Parent;
        public bool IsInternal;
        public bool IsZeroBranch;
        public bool IsOneBranch;
        public byte Symbol;
        public int Code;
        public int CodeLength;
        public long Frequency;
    }

    // Codes are assigned with 32-bit shifts: a longer code cannot be represented.
    public const int MaxCodeLength = 31;
    static readonly byte[] kMarker = { 0x42, 0x43, 0x44 };

    List<Leaf> leaves;
    MemoryStream data;
    // How often each byte value is in data, kept as data is written.
    long[] dataCounts = new long[256];
    StringBuilder codeLog;
    bool logCodes;

    public Huffman()
    {
        leaves = new List<Leaf>();
        data = new MemoryStream();
        codeLog = new StringBuilder();
        InitLeaves();
    }

    public Huffman(byte[] bytes) : this()
    {
        CountBytes(bytes, dataCounts);
        for (int v = 0; v < 256; v++)
            leaves[v].Frequency += dataCounts[v];
        data.Write(bytes, 0, bytes.Length);
    }

    // Character codes 0 to 255 only.
    public Huffman(string text) : this()
    {
        foreach (char c in text)
        {
            leaves[c].Frequency++;
            data.WriteByte((byte)c);
            dataCounts[c]++;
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
        dataCounts = new long[256];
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

    // Each round merges the two least frequent parentless nodes, found as the tree has always
    // found them: every used node in list order sorted by frequency, the parentless ones kept in
    // that order and sorted again. List<T>.Sort leaves equal frequencies in an order of its own,
    // which decides the codes; SortByFrequency gives the same order, on node numbers.
    bool BuildTree()
    {
        Debug.Log(GameLiterals.HuffmanBuildingTree);
        int count = leaves.Count, room = count + 256;
        long[] frequency = new long[room];
        bool[] parented = new bool[room];
        for (int i = 0; i < count; i++)
        {
            frequency[i] = leaves[i].Frequency;
            parented[i] = leaves[i].Parent != null;
        }
        int[] work = new int[room], queue = new int[room];
        // The used parentless nodes in number order: those the rounds look at, without walking
        // past every node merged before.
        int[] waitingList = new int[room];
        int waitingNodes = 0;
        for (int i = 0; i < count; i++)
            if (frequency[i] != 0 && !parented[i])
                waitingList[waitingNodes++] = i;
        for (;;)
        {
            // The sorts below leave the parentless nodes in frequency order, so when the three
            // lowest frequencies differ (or only two nodes are left, with different ones) the two
            // merged are known without them: ties alone need their order.
            int lowest = -1, nextLowest = -1;
            long f1 = long.MaxValue, f2 = long.MaxValue, f3 = long.MaxValue;
            for (int w = 0; w < waitingNodes; w++)
            {
                int i = waitingList[w];
                long f = frequency[i];
                if (f < f1)
                {
                    f3 = f2;
                    f2 = f1;
                    nextLowest = lowest;
                    f1 = f;
                    lowest = i;
                }
                else if (f < f2)
                {
                    f3 = f2;
                    f2 = f;
                    nextLowest = i;
                }
                else if (f < f3)
                    f3 = f;
            }
            if (waitingNodes <= 1)
                break;
            if (nextLowest >= 0 && f1 < f2 && (waitingNodes == 2 || f2 < f3))
            {
                Merge(lowest, nextLowest, frequency, parented, ref count);
                waitingNodes = Merged(waitingList, waitingNodes, lowest, nextLowest, count - 1);
                continue;
            }
            int used = 0;
            for (int i = 0; i < count; i++)
                if (frequency[i] != 0)
                    work[used++] = i;
            SortByFrequency(work, used, frequency);
            int waiting = 0;
            for (int k = 0; k < used; k++)
                if (!parented[work[k]])
                    queue[waiting++] = work[k];
            if (waiting <= 1)
                break;
            SortByFrequency(queue, waiting, frequency);
            Merge(queue[0], queue[1], frequency, parented, ref count);
            waitingNodes = Merged(waitingList, waitingNodes, queue[0], queue[1], count - 1);
        }
        return true;
    }

    // Takes nodes a and b out of the waiting list and puts their parent, the highest number
    // yet, at its end: the new length.
    static int Merged(int[] waitingList, int length, int a, int b, int parent)
    {
        int kept = 0;
        for (int w = 0; w < length; w++)
            if (waitingList[w] != a && waitingList[w] != b)
                waitingList[kept++] = waitingList[w];
        waitingList[kept++] = parent;
        return kept;
    }

    // Gives nodes zero and one (by number) a new parent, the next node.
    void Merge(int zeroNode, int oneNode, long[] frequency, bool[] parented, ref int count)
    {
        Leaf zero = leaves[zeroNode], one = leaves[oneNode];
        Leaf parent = new Leaf();
        parent.Frequency = zero.Frequency + one.Frequency;
        parent.IsInternal = true;
        leaves.Add(parent);
        zero.IsZeroBranch = true;
        zero.Parent = parent;
        one.IsOneBranch = true;
        one.Parent = parent;
        parented[zeroNode] = parented[oneNode] = true;
        frequency[count++] = parent.Frequency;
    }

    // List<T>.Sort's introspective sort, on node numbers by frequency: a list filled by Add holds
    // an array of 4 doubled until it fits, whose length sets the depth limit. Public for the test
    // that holds it to List<T>.Sort.
    public static void SortByFrequency(int[] keys, int count, long[] frequency)
    {
        if (count < 2)
            return;
        int capacity = 4;
        while (capacity < count)
            capacity *= 2;
        int log = 0;
        for (int n = capacity; n >= 1; n /= 2)
            log++;
        IntroSort(keys, 0, count - 1, 2 * log, frequency);
    }

    static void IntroSort(int[] keys, int lo, int hi, int depthLimit, long[] f)
    {
        while (hi > lo)
        {
            int size = hi - lo + 1;
            if (size <= 16)
            {
                if (size == 1)
                    return;
                if (size == 2)
                {
                    SwapIfGreater(keys, f, lo, hi);
                    return;
                }
                if (size == 3)
                {
                    SwapIfGreater(keys, f, lo, hi - 1);
                    SwapIfGreater(keys, f, lo, hi);
                    SwapIfGreater(keys, f, hi - 1, hi);
                    return;
                }
                for (int i = lo; i < hi; i++)
                {
                    int j = i, t = keys[i + 1];
                    while (j >= lo && f[t] < f[keys[j]])
                    {
                        keys[j + 1] = keys[j];
                        j--;
                    }
                    keys[j + 1] = t;
                }
                return;
            }
            if (depthLimit == 0)
            {
                HeapSort(keys, lo, hi, f);
                return;
            }
            depthLimit--;
            int p = Partition(keys, lo, hi, f);
            IntroSort(keys, p + 1, hi, depthLimit, f);
            hi = p - 1;
        }
    }

    static void SwapIfGreater(int[] keys, long[] f, int a, int b)
    {
        if (a != b && f[keys[a]] > f[keys[b]])
        {
            int t = keys[a];
            keys[a] = keys[b];
            keys[b] = t;
        }
    }

    static void Swap(int[] keys, int a, int b)
    {
        int t = keys[a];
        keys[a] = keys[b];
        keys[b] = t;
    }

    static int Partition(int[] keys, int lo, int hi, long[] f)
    {
        int middle = lo + ((hi - lo) >> 1);
        SwapIfGreater(keys, f, lo, middle);
        SwapIfGreater(keys, f, lo, hi);
        SwapIfGreater(keys, f, middle, hi);
        long pivot = f[keys[middle]];
        Swap(keys, middle, hi - 1);
        int left = lo, right = hi - 1;
        while (left < right)
        {
            while (f[keys[++left]] < pivot)
            {
            }
            while (pivot < f[keys[--right]])
            {
            }
            if (left >= right)
                break;
            Swap(keys, left, right);
        }
        Swap(keys, left, hi - 1);
        return left;
    }

    static void HeapSort(int[] keys, int lo, int hi, long[] f)
    {
        int n = hi - lo + 1;
        for (int i = n / 2; i >= 1; i--)
            DownHeap(keys, i, n, lo, f);
        for (int i = n; i > 1; i--)
        {
            Swap(keys, lo, lo + i - 1);
            DownHeap(keys, 1, i - 1, lo, f);
        }
    }

    static void DownHeap(int[] keys, int i, int n, int lo, long[] f)
    {
        int d = keys[lo + i - 1];
        while (i <= n / 2)
        {
            int child = 2 * i;
            if (child < n && f[keys[lo + child - 1]] < f[keys[lo + child]])
                child++;
            if (!(f[d] < f[keys[lo + child - 1]]))
                break;
            keys[lo + i - 1] = keys[lo + child - 1];
            i = child;
        }
        keys[lo + i - 1] = d;
    }

    void AssignCodes()
    {
        // The table text describes the codes of this assignment only.
        codeLog.Length = 0;
        for (int s = 0; s < 256; s++)
        {
            Leaf leaf = leaves[s];
            if (leaf.Frequency == 0)
                continue;
            int code = 0, length = 0;
            // Every node with a parent adds its branch bit; the root adds nothing.
            for (Leaf node = leaf; node.Parent != null; node = node.Parent)
            {
                if (length >= MaxCodeLength)
                    throw new InvalidOperationException(GameLiterals.HuffmanCodeTooLong);
                if (node.IsOneBranch)
                    code ^= 1 << length;
                length++;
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
        byte[] bytes = data.ToArray();
        // Per byte value: its code's length times 2^32 plus the code.
        long[] codes = new long[256];
        long[] counts = dataCounts;
        int entries = 0;
        for (int s = 0; s < 256; s++)
        {
            codes[s] = ((long)leaves[s].CodeLength << 32) | (uint)leaves[s].Code;
            if (leaves[s].Frequency > 0)
                entries++;
        }
        long bits = 0;
        for (int s = 0; s < 256; s++)
            bits += counts[s] * leaves[s].CodeLength;
        int dataStart = 8 + 1 + 8 * entries + 3;
        byte[] block = new byte[dataStart + (bits + 7) / 8];
        WriteLong(block, 0, bytes.Length);
        block[8] = (byte)(entries - 1);
        int at = 9;
        for (int s = 0; s < 256; s++)
        {
            Leaf leaf = leaves[s];
            if (leaf.Frequency <= 0)
                continue;
            WriteLong(block, at, ((((long)leaf.Symbol << 8) ^ leaf.CodeLength) << 48) ^ (long)(uint)leaf.Code);
            at += 8;
        }
        for (int i = 0; i < 3; i++)
            block[at++] = kMarker[i];
        PackCodes(block, bytes, codes, at, 0, 0, 0);
        return block;
    }

    // Counted in a method of its own, as the codes are packed and decoded: in a method with many
    // locals the runtime keeps a loop's variables on the stack.
    static void CountBytes(byte[] bytes, long[] counts)
    {
        for (int i = 0; i < bytes.Length; i++)
            counts[bytes[i]]++;
    }

    // Writes the codes of the bytes from block[at] on. Bits go out 32 at a time, most
    // significant first: fewer than 32 stay pending, so with a code of up to 31 bits a 64-bit
    // accumulator holds them exactly. Every code is below 2 to its length, so the accumulator
    // holds nothing above its pending bits. The last byte is completed with 0 bits. Called with
    // i, acc and n 0: the runtime gives its few registers to a method's arguments first, so what
    // the loop changes comes in as arguments.
    static void PackCodes(byte[] block, byte[] bytes, long[] codes, int at, int i, ulong acc, int n)
    {
        for (; i < bytes.Length; i++)
        {
            long entry = codes[bytes[i]];
            int length = (int)(entry >> 32);
            n += length;
            acc = (acc << length) ^ (uint)entry;
            if (n >= 32)
            {
                n -= 32;
                uint word = (uint)(acc >> n);
                block[at] = (byte)(word >> 24);
                block[at + 1] = (byte)(word >> 16);
                block[at + 2] = (byte)(word >> 8);
                block[at + 3] = (byte)word;
                at += 4;
                acc &= (1UL << n) - 1;
            }
        }
        while (n >= 8)
        {
            n -= 8;
            block[at++] = (byte)(acc >> n);
        }
        acc &= (1UL << n) - 1;
        if (n > 0)
            block[at] = (byte)((acc << (8 - n)) & 0xFF);
    }

    static void WriteLong(byte[] block, int at, long value)
    {
        for (int i = 0; i < 8; i++)
            block[at + i] = (byte)(value >> (8 * i));
    }

    public byte[] EncodeWithTable(out string table)
    {
        logCodes = true;
        BuildTree();
        AssignCodes();
        table = codeLog.ToString();
        return Encode();
    }

    // Bits after the last symbol decoded beyond this many, at the end of a byte, are refused.
    const int MaxPendingBits = 40;
    // The first bits of a code are looked up this many at a time.
    const int FastBits = 11;

    // Refuses a block whose header does not fit it (length, table, marker) or whose bits do not
    // decode to exactly its length, with an InvalidDataException. The bits are matched shortest
    // code first: a table whose codes are not prefix-free decodes as if each pending bit string
    // were tried against the table from its first bit on.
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
        DecodeTree tree = new DecodeTree(codes, lengths);
        byte[] result = new byte[length];
        int output = 0;
        long totalBits = (block.Length - dataStart) * 8;
        // Bits are taken from the most significant end of the window; `at` is the next byte to
        // load, so the bits decoded into symbols so far are those loaded less those held.
        ulong window = 0;
        int held = 0;
        long at = dataStart;
        int[] fast = tree.fast;
        int[] zero = tree.zero, one = tree.one, symbols = tree.symbol;
        for (;;)
        {
            DecodeLookedUp(block, fast, result, ref at, ref window, ref held, ref output);
            long consumed = (at - dataStart) * 8 - held;
            // Bit by bit down the tree, for codes longer than the lookup or the last few bits.
            int node = 0, depth = 0, found = -1;
            ulong w = window;
            int h = held;
            long next = at;
            while (depth < MaxPendingBits + 8)
            {
                if (h == 0)
                {
                    if (next >= block.Length)
                        break;
                    w = (ulong)block[next++] << 56;
                    h = 8;
                }
                node = (w >> 63) == 0 ? zero[node] : one[node];
                w <<= 1;
                h--;
                depth++;
                if (node < 0)
                    break;
                if (symbols[node] >= 0)
                {
                    found = symbols[node];
                    break;
                }
            }
            if (found < 0)
                break;
            // The pending bits were checked at the end of every byte read before the code's last.
            long lastByteEnd = ((consumed + depth - 1) / 8) * 8;
            if (lastByteEnd - consumed > MaxPendingBits)
                throw new InvalidDataException(GameLiterals.HuffmanBadBits);
            if (output >= length)
                throw new InvalidDataException(GameLiterals.HuffmanBadBits);
            result[output++] = (byte)found;
            window = w;
            held = h;
            at = next;
        }
        if (totalBits - ((at - dataStart) * 8 - held) > MaxPendingBits || output != length)
            throw new InvalidDataException(GameLiterals.HuffmanBadBits);
        return result;
    }

    // Loads the block's bytes into the window and decodes by the lookup until the window holds
    // a whole lookup's bits that it does not match, or the result is full, or the block is read
    // and fewer bits than a lookup's are held. In a method of its own with the state in locals:
    // in Decode the runtime keeps the loop's variables on the stack.
    static void DecodeLookedUp(byte[] block, int[] fast, byte[] result, ref long atRef, ref ulong windowRef,
                               ref int heldRef, ref int outputRef)
    {
        int at = (int)atRef, held = heldRef, output = outputRef;
        ulong window = windowRef;
        for (;;)
        {
            while (held <= 56 && at < block.Length)
            {
                window |= (ulong)block[at++] << (56 - held);
                held += 8;
            }
            while (held >= FastBits && output < result.Length)
            {
                int hit = fast[(int)(window >> (64 - FastBits))];
                if (hit == 0)
                    break;
                result[output++] = (byte)hit;
                int bits = hit >> 8;
                window <<= bits;
                held -= bits;
            }
            if (held >= FastBits || at >= block.Length)
                break;
        }
        atRef = at;
        windowRef = window;
        heldRef = held;
        outputRef = output;
    }

    // The table's codes as a binary tree (node 0 the root; -1 for no child, a symbol or -1 per
    // node) and a lookup of the first FastBits bits: symbol | code length << 8 for the shortest
    // code among them, or 0. Codes of value 0 or with more bits than their length never match, a
    // repeated code is the lowest symbol's, and a code longer than the pending bits can ever be is
    // left out.
    sealed class DecodeTree
    {
        public int[] zero = new int[64], one = new int[64], symbol = new int[64];
        public int[] fast = new int[1 << FastBits];
        int count;

        public DecodeTree(int[] codes, int[] lengths)
        {
            NewNode();
            for (int s = 0; s < 256; s++)
            {
                int l = lengths[s];
                ulong code = (uint)codes[s];
                if (l <= 0 || code == 0 || l > MaxPendingBits + 8 || (code >> l) != 0)
                    continue;
                int node = 0;
                for (int b = l - 1; b >= 0; b--)
                {
                    int[] side = ((code >> b) & 1) == 0 ? zero : one;
                    if (side[node] < 0)
                    {
                        int made = NewNode();
                        side = ((code >> b) & 1) == 0 ? zero : one;
                        side[node] = made;
                    }
                    node = side[node];
                }
                if (symbol[node] < 0)
                    symbol[node] = s;
            }
            Fill(0, 0, 0);
        }

        int NewNode()
        {
            if (count == zero.Length)
            {
                Array.Resize(ref zero, count * 2);
                Array.Resize(ref one, count * 2);
                Array.Resize(ref symbol, count * 2);
            }
            zero[count] = one[count] = symbol[count] = -1;
            return count++;
        }

        void Fill(int node, int depth, int prefix)
        {
            if (symbol[node] >= 0)
            {
                int span = 1 << (FastBits - depth), first = prefix << (FastBits - depth);
                for (int i = 0; i < span; i++)
                    fast[first + i] = symbol[node] | depth << 8;
                return;
            }
            if (depth == FastBits)
                return;
            if (zero[node] >= 0)
                Fill(zero[node], depth + 1, prefix << 1);
            if (one[node] >= 0)
                Fill(one[node], depth + 1, prefix << 1 | 1);
        }
    }
}
