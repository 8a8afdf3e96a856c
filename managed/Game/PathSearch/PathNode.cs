// A vertex of a navigation graph and, at the same time, the record of the search that last
// reached it: parent, costs g and h, the cost of the link it was entered by and that search's
// 16-bit identifier. A node whose identifier differs from the running search's is unreached, so
// a search allocates nothing per node. Graph types derive their own nodes from this one.
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Threading;
using KorvaEngine;
using Pathfinding;

public enum HeuristicKind
{
    Manhattan = 0,
    Diagonal = 1,
    Euclidean = 2, // also every value other than 0, 1 and 3
    None = 3,
}

public class PathNode
{
    public PathNode parent;
    public PathNode[] links;  // directed: a link from A to B lets the search step from A to B
    public int[] linkCosts;   // entry i is the cost of stepping along links[i]
    public Int3 position;
    uint m_SearchWord;        // low half: the search identifier; the high half is kept
    public int g;             // cost from the search's start, this node's penalty included
    public int h;             // estimate from this node to the search's target
    public int entryCost;     // cost of the link by which the node was entered from parent
    int m_Penalty;
    public uint flags;

    // Marks the nodes one RecomputeGSubtree walk has visited.
    int m_WalkStamp;

    // Every field back to what a new node holds, for a node a graph takes back on a load.
    public virtual void ClearFields()
    {
        parent = null;
        links = null;
        linkCosts = null;
        position = new Int3(0, 0, 0);
        m_SearchWord = 0;
        g = 0;
        h = 0;
        entryCost = 0;
        m_Penalty = 0;
        flags = 0;
        m_WalkStamp = 0;
    }

    // The path whose search most recently started (read by the graphs' debug drawing).
    public static Path searchingPath;

    const uint kGridLinksMask = 0xFFu;
    const int kTargetMarkBit = 8;
    const int kGraphIndexShift = 18;
    const uint kGraphIndexMask = 0x1Fu;
    protected const int kWalkableBit = 23;
    // The walkable bit of flags, for loops that read it without the property.
    public const uint WalkableFlag = 1u << kWalkableBit;
    // The area's bits of flags.
    public const uint AreaBits = 0xFFu << kAreaShift;
    protected const int kAreaShift = 24;

    public int searchId
    {
        // Read for every neighbour a search meets: the runtime's inliner left it a call.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        get { return (int)(m_SearchWord & 0xFFFFu); }
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        set { m_SearchWord = (m_SearchWord & 0xFFFF0000u) | ((uint)value & 0xFFFFu); }
    }

    // Extra cost paid on entering the node. A negative penalty would let two nodes each become
    // the other's cheaper parent, so it is stored as at least 0.
    public int penalty
    {
        get { return m_Penalty; }
        set { m_Penalty = value < 0 ? 0 : value; }
    }

    // One bit per grid neighbour direction; used only by the grid's node type.
    public int gridLinks
    {
        get { return (int)(flags & kGridLinksMask); }
        set { flags = (flags & ~kGridLinksMask) | ((uint)value & kGridLinksMask); }
    }

    // Set on the targets of a running multi-goal search.
    public bool targetMark
    {
        get { return (flags & (1u << kTargetMarkBit)) != 0; }
        set { flags = value ? flags | (1u << kTargetMarkBit) : flags & ~(1u << kTargetMarkBit); }
    }

    // Index (0-31) of the node's graph in the path finder's graph array.
    public int graphIndex
    {
        get { return (int)((flags >> kGraphIndexShift) & kGraphIndexMask); }
        set
        {
            flags = (flags & ~(kGraphIndexMask << kGraphIndexShift)) |
                    (((uint)value & kGraphIndexMask) << kGraphIndexShift);
        }
    }

    public bool walkable
    {
        get { return (flags & (1u << kWalkableBit)) != 0; }
        set { flags = value ? flags | (1u << kWalkableBit) : flags & ~(1u << kWalkableBit); }
    }

    // Connected-area number (0-255); nodes of different areas cannot reach each other.
    public int area
    {
        get { return (int)(flags >> kAreaShift); }
        set { flags = (flags & 0x00FFFFFFu) | (((uint)value & 0xFFu) << kAreaShift); }
    }

    // The open list's key, g + h.
    public int F
    {
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        get
        {
            // Saturated in 32 bits: the sum overflowed when its sign differs from both terms'.
            int sum = unchecked(g + h);
            if (((g ^ sum) & (h ^ sum)) < 0)
                sum = (g >> 31) ^ int.MaxValue;
            return sum;
        }
    }

    // Cost sums saturate instead of wrapping, so a huge cost never turns into a cheap one.
    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    public static int Saturate(long value)
    {
        if (value > int.MaxValue)
            return int.MaxValue;
        if (value < int.MinValue)
            return int.MinValue;
        return (int)value;
    }

    // Removes the first link to the node by moving the last link into its place.
    public virtual bool RemoveLink(PathNode node)
    {
        if (links == null)
            return false;
        int index = IndexOfLink(node);
        if (index < 0)
            return false;
        int last = links.Length - 1;
        links[index] = links[last];
        linkCosts[index] = linkCosts[last];
        PathNode[] newLinks = new PathNode[last];
        int[] newCosts = new int[last];
        System.Array.Copy(links, newLinks, last);
        System.Array.Copy(linkCosts, newCosts, last);
        links = newLinks;
        linkCosts = newCosts;
        Debug.Log(GameLiterals.NodeLinkRemoved);
        return true;
    }

    public virtual bool HasLink(PathNode node)
    {
        return links != null && IndexOfLink(node) >= 0;
    }

    public virtual void DropUnwalkableLinksOfNeighbours()
    {
        if (links == null)
            return;
        for (int i = 0; i < links.Length; i++)
            links[i].DropUnwalkableLinks();
    }

    // Keeps, in order, only the links whose node is walkable.
    public virtual void DropUnwalkableLinks()
    {
        if (links == null)
            return;
        int kept = 0;
        for (int i = 0; i < links.Length; i++)
            if (links[i].walkable)
                kept++;
        PathNode[] newLinks = new PathNode[kept];
        int[] newCosts = new int[kept];
        kept = 0;
        for (int i = 0; i < links.Length; i++)
        {
            if (!links[i].walkable)
                continue;
            newLinks[kept] = links[i];
            newCosts[kept] = linkCosts[i];
            kept++;
        }
        links = newLinks;
        linkCosts = newCosts;
    }

    // One step of the connected-area fill: gives the area to every walkable neighbour that does
    // not have it yet and pushes that neighbour for the caller to continue from. Areas are stored
    // modulo 256 and compared as stored, so an area of 256 or more cannot refill forever.
    public virtual void AssignArea(Stack<PathNode> stack, int area)
    {
        PathNode[] nodes = links;
        if (nodes == null)
            return;
        // On the flag word directly: this runs once per node of every graph after each scan.
        uint stored = ((uint)area & 0xFFu) << kAreaShift;
        for (int i = 0; i < nodes.Length; i++)
        {
            PathNode n = nodes[i];
            uint f = n.flags;
            if ((f & (1u << kWalkableBit)) != 0 && (f & 0xFF000000u) != stored)
            {
                stack.Push(n);
                n.flags = (f & 0x00FFFFFFu) | stored;
            }
        }
    }

    // The search step on the node just taken from the open list.
    public virtual void ExpandNeighbours(NodeBinaryHeap open, Int3 target, Path path)
    {
        PathNode[] nodes = links;
        if (nodes == null)
            return;
        int[] costs = linkCosts;
        int id = searchId;
        for (int i = 0; i < nodes.Length; i++)
        {
            PathNode n = nodes[i];
            if ((n.flags & (1u << kWalkableBit)) == 0)
                continue;
            int k = costs[i];
            if (n.searchId != id)
            {
                n.parent = this;
                n.searchId = id;
                n.entryCost = k;
                n.ComputeH(target, path.heuristicKind, path.heuristicWeight);
                n.RecomputeG();
                open.Add(n);
            }
            else if ((long)k + g + n.m_Penalty < n.g)
            {
                n.entryCost = k;
                n.parent = this;
                n.RecomputeGSubtree(open);
                open.Add(n);
            }
            else if ((long)k + n.g + m_Penalty < g)
            {
                // This node is cheaper to reach through n, over n's own link back (when the
                // links differ in cost, the link back's cost decides).
                int back = n.IndexOfLink(this);
                if (back < 0)
                    continue;
                int backCost = n.linkCosts[back];
                if ((long)backCost + n.g + m_Penalty >= g)
                    continue;
                parent = n;
                entryCost = backCost;
                RecomputeGSubtree(open);
                open.Add(this);
            }
        }
    }

    // Sets the link costs and mirrors each into the neighbour's link back to this node.
    public virtual void SetLinkCosts(int[] costs)
    {
        linkCosts = costs;
        if (costs == null || links == null)
            return;
        int count = links.Length < costs.Length ? links.Length : costs.Length;
        for (int i = 0; i < count; i++)
        {
            PathNode n = links[i];
            int j = n.IndexOfLink(this);
            if (j >= 0)
                n.linkCosts[j] = costs[i];
        }
    }

    // Measures the links from an exact point instead of from the node. With expand, runs the
    // search step with those costs and puts the node's own costs back; without, keeps the new
    // costs on the node and its neighbours' links back to it. Returns the node's old costs.
    public virtual int[] ExpandFromPoint(NodeBinaryHeap open, Int3 target, Int3 point, Path path, bool expand)
    {
        if (linkCosts == null)
            return null;
        int[] old = linkCosts;
        int[] costs = new int[old.Length];
        for (int i = 0; i < costs.Length && i < links.Length; i++)
            costs[i] = Mathf.RoundToInt((links[i].position - point).Length);
        linkCosts = costs;
        if (!expand)
        {
            for (int i = 0; i < costs.Length && i < links.Length; i++)
            {
                PathNode n = links[i];
                int j = n.IndexOfLink(this);
                if (j >= 0)
                    n.linkCosts[j] = costs[i];
            }
            return old;
        }
        ExpandNeighbours(open, target, path);
        linkCosts = old;
        return old;
    }

    // Recomputes g over the subtree of nodes reached through this one in the current search and
    // adds each to the open list, parents before children and children in link order. The walk
    // keeps its own stack and visits a node once, so a deep or cyclic parent chain cannot
    // overflow the thread's stack.
    public virtual void RecomputeGSubtree(NodeBinaryHeap open)
    {
        List<PathNode> stack = s_WalkStack;
        if (stack == null)
            stack = s_WalkStack = new List<PathNode>();
        int bottom = stack.Count;
        RecomputeG();
        open.Add(this);
        PushSubtreeChildren(stack);
        if (stack.Count == bottom)
            return;
        int stamp = Interlocked.Increment(ref s_WalkCounter);
        m_WalkStamp = stamp;
        while (stack.Count > bottom)
        {
            int top = stack.Count - 1;
            PathNode node = stack[top];
            stack.RemoveAt(top);
            if (node.m_WalkStamp == stamp)
                continue;
            node.m_WalkStamp = stamp;
            node.RecomputeG();
            open.Add(node);
            node.PushSubtreeChildren(stack);
        }
    }

    public virtual void RecomputeG()
    {
        g = Saturate((long)parent.g + entryCost + m_Penalty);
    }

    // Sets h from the distance to the target by the kind's rule and returns it.
    public virtual int ComputeH(Int3 target, HeuristicKind kind, float scale)
    {
        int dx = unchecked(position.x - target.x);
        int dy = unchecked(position.y - target.y);
        int dz = unchecked(position.z - target.z);
        switch (kind)
        {
        case HeuristicKind.None:
            h = 0;
            break;
        case HeuristicKind.Manhattan:
            h = ScaleHeuristic(unchecked(Abs(dx) + Abs(dy) + Abs(dz)), scale);
            break;
        case HeuristicKind.Diagonal:
        {
            int a = Abs(dx);
            int b = Abs(dz);
            int s = a > b ? unchecked(14 * b + 10 * (a - b)) / 10 : unchecked(14 * a + 10 * (b - a)) / 10;
            h = ScaleHeuristic(s, scale);
            break;
        }
        default:
            h = (int)((float)((double)new Int3(dx, dy, dz).Length * scale) + 0.5f);
            break;
        }
        return h;
    }

    // Pushes the nodes whose g follows from this one's, last link first, so that the walk of
    // RecomputeGSubtree takes them in link order. Graph node types with links of their own
    // override this.
    protected virtual void PushSubtreeChildren(List<PathNode> stack)
    {
        if (links == null)
            return;
        int id = searchId;
        for (int i = links.Length - 1; i >= 0; i--)
        {
            PathNode m = links[i];
            if (m.parent == this && m.searchId == id)
                stack.Add(m);
        }
    }

    // Links to the node, or replaces that link's cost when it exists.
    public void AddLink(PathNode node, int cost)
    {
        if (links == null)
        {
            links = new PathNode[0];
            linkCosts = new int[0];
        }
        int index = IndexOfLink(node);
        if (index >= 0)
        {
            linkCosts[index] = cost;
            return;
        }
        int count = links.Length;
        PathNode[] newLinks = new PathNode[count + 1];
        int[] newCosts = new int[count + 1];
        System.Array.Copy(links, newLinks, count);
        System.Array.Copy(linkCosts, newCosts, count);
        newLinks[count] = node;
        newCosts[count] = cost;
        links = newLinks;
        linkCosts = newCosts;
    }

    int IndexOfLink(PathNode node)
    {
        if (links == null)
            return -1;
        for (int i = 0; i < links.Length; i++)
            if (links[i] == node)
                return i;
        return -1;
    }

    static int Abs(int value)
    {
        return value < 0 ? unchecked(-value) : value;
    }

    static int ScaleHeuristic(int s, float scale)
    {
        return (int)((float)((double)(float)s * scale) + 0.5f);
    }

    [System.ThreadStatic] static List<PathNode> s_WalkStack;
    static int s_WalkCounter;
}
