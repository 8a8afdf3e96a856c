// The search's open list: a binary min-heap of nodes keyed by F = g + h as it was when the entry
// was added. Stored 1-based (root at 1, children of i at 2i and 2i + 1). It never grows: when
// full, a new node overwrites the last slot. A node may be held more than once: a node whose g
// improves is added again, and its older entry keeps its older, larger key. Were keys read from
// the nodes instead, that older entry would sit below entries it is now smaller than, later
// sifts would stop at it, and the search could take its end before a cheaper way to it.
using System.Globalization;
using System.Text;
using KorvaEngine;

public class NodeBinaryHeap
{
    // A slot holds its node in a value type: a store into an array of nodes is checked against
    // the array's element type.
    struct Slot
    {
        public PathNode node;
    }

    // The heap moves entries by handle: a sift moves two integers per level instead of a node
    // reference, and a reference store pays the collector's card mark. Each slot names one
    // handle and no two slots name the same one, so the slots past count hold the free handles
    // and a slot written through the indexer never reaches a live entry's node.
    Slot[] items;     // the node of each handle
    int[] handles;    // each slot's handle, parallel to keys
    public int count; // the next free slot: the heap holds count - 1 entries, 1 means empty
    int[] keys;       // each entry's key

    // The node in a slot (1 is the root, the children of i are 2i and 2i + 1).
    public PathNode this[int slot]
    {
        get { return items[handles[slot]].node; }
        set { items[handles[slot]].node = value; }
    }

    // The slots, slot 0 unused: the heap holds capacity - 1 entries at most.
    public int capacity
    {
        get { return items.Length; }
    }

    // A heap of capacity c holds c - 1 entries; a capacity below 2 is raised to 2, since a heap
    // without a single usable slot would overwrite index 0 and never finish its sift.
    public NodeBinaryHeap(int capacity)
    {
        items = new Slot[capacity < 2 ? 2 : capacity];
        keys = new int[items.Length];
        handles = new int[items.Length];
        for (int i = 0; i < handles.Length; i++)
            handles[i] = i;
        count = 2;
    }

    public void Add(PathNode node)
    {
        if (node == null)
        {
            Debug.Log(GameLiterals.HeapNullNode);
            return;
        }
        if (count == items.Length)
        {
            Debug.Log(GameLiterals.HeapFullStart + count.ToString(CultureInfo.InvariantCulture) +
                      GameLiterals.HeapFullMiddle + items.Length.ToString(CultureInfo.InvariantCulture) +
                      GameLiterals.HeapFullEnd);
            count--;
        }
        // Among equal keys the newest entry rises to the top. The entry takes the handle of the
        // slot it is added at: a free one, or on a full heap the overwritten last entry's.
        int[] hs = handles;
        int[] key = keys;
        int f = node.F;
        int i = count;
        int h = hs[i];
        items[h].node = node;
        while (i != 1)
        {
            int p = i / 2;
            int above = key[p];
            if (f > above)
                break;
            hs[i] = hs[p];
            key[i] = above;
            i = p;
        }
        hs[i] = h;
        key[i] = f;
        count++;
    }

    // Removes and returns the root; on an empty heap returns null and changes nothing. The last
    // entry sinks from the root: an equal key moves it down, and between two children of equal
    // key the right one rises.
    public PathNode RemoveMin()
    {
        if (count <= 1)
            return null;
        count--;
        int n = count;
        int[] hs = handles;
        int[] key = keys;
        int top = hs[1];
        int moving = hs[n];
        int f = key[n];
        int i = 1;
        while (true)
        {
            int c = 2 * i;
            int s;
            if (c + 1 <= n)
            {
                int fc = key[c];
                int fr = key[c + 1];
                if (f >= fc)
                    s = fc >= fr ? c + 1 : c;
                else if (f >= fr)
                    s = c + 1;
                else
                    break;
            }
            else if (c <= n && f >= key[c])
            {
                s = c;
            }
            else
            {
                break;
            }
            hs[i] = hs[s];
            key[i] = key[s];
            i = s;
        }
        hs[i] = moving;
        key[i] = f;
        // Slot n has left the heap; the root's handle is the one now free.
        hs[n] = top;
        return items[top].node;
    }

    // Takes every entry's key from its node again and restores the order; here equal keys stop.
    public void Rebuild()
    {
        int[] hs = handles;
        for (int i = 1; i < count; i++)
            keys[i] = items[hs[i]].node.F;
        for (int start = 2; start < count; start++)
        {
            int i = start;
            int h = hs[i];
            int f = keys[i];
            while (i != 1)
            {
                int p = i / 2;
                if (f >= keys[p])
                    break;
                hs[i] = hs[p];
                keys[i] = keys[p];
                hs[p] = h;
                keys[p] = f;
                i = p;
            }
        }
    }

    // The entries' F values as a tree, each child one step deeper than its parent; an entry
    // whose F is smaller than its parent's is marked.
    public string DebugText()
    {
        StringBuilder text = new StringBuilder();
        text.AppendFormat(CultureInfo.InvariantCulture, GameLiterals.HeapDebugHeader, count - 1, items.Length);
        text.Append('\n');
        if (count > 1)
            AppendSubtree(text, 1, 0);
        return text.ToString();
    }

    void AppendSubtree(StringBuilder text, int index, int depth)
    {
        for (int d = 0; d < depth; d++)
            text.Append(GameLiterals.HeapDebugIndent);
        int f = this[index].F;
        text.Append(f.ToString(CultureInfo.InvariantCulture));
        if (index > 1 && f < this[index / 2].F)
            text.Append(GameLiterals.HeapDebugOutOfOrder);
        text.Append('\n');
        for (int c = 2 * index; c <= 2 * index + 1; c++)
            if (c < count)
                AppendSubtree(text, c, depth + 1);
    }
}
