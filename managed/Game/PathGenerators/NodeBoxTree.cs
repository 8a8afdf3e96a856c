// A binary tree of ground-plane rectangles over the triangle nodes of a graph, one node per leaf,
// for nearest-node and containing-node queries: built at once by splitting the nodes at the
// median of their centres along the longer side (Build), or grown one node at a time like an
// R-tree of fan-out two (Insert, the child that grows least, never rebalanced). Queries answer the
// same whichever way the tree was made: of equally near nodes the one given to the tree first
// wins. x of a rectangle is world x, y is world z.
using KorvaEngine;
using Pathfinding;

public class NodeBoxTreeEntry
{
    public MeshGraphNode node;
    public NodeBoxTreeEntry child1;
    public NodeBoxTreeEntry child2;
    public Rect rect;
    // A leaf's place in the order its tree was given the nodes: it decides between equally near
    // nodes, so the answer does not depend on the tree's shape.
    public int order;

    public NodeBoxTreeEntry(NodeBoxTree tree, MeshGraphNode node)
    {
        this.node = node;
        if (node == null)
            return;
        rect = CornerBounds(tree.graph.Vertices, node);
    }

    // The bounds of the node's corners' world coordinates, written out (a tree is made of every
    // node of a graph at each load): the same floats as Int3.ToVector3, Mathf.Min and Max.
    internal static Rect CornerBounds(Int3[] v, MeshGraphNode node)
    {
        Int3 p = v[node.Vertex0], q = v[node.Vertex1], r = v[node.Vertex2];
        float ax = Int3.ToWorld(p.x), bx = Int3.ToWorld(q.x), cx = Int3.ToWorld(r.x);
        float az = Int3.ToWorld(p.z), bz = Int3.ToWorld(q.z), cz = Int3.ToWorld(r.z);
        float low = bx < cx ? bx : cx, high = bx > cx ? bx : cx;
        float minX = ax < low ? ax : low, maxX = ax > high ? ax : high;
        low = bz < cz ? bz : cz;
        high = bz > cz ? bz : cz;
        float minZ = az < low ? az : low, maxZ = az > high ? az : high;
        return new Rect(minX, minZ, maxX - minX, maxZ - minZ);
    }

    public bool IsLeaf
    {
        get { return node != null; }
    }
}

public class NodeBoxTree
{
    public NodeBoxTreeEntry root;
    public ITriangleMeshGraph graph;

    public NodeBoxTree(ITriangleMeshGraph graph)
    {
        this.graph = graph;
    }

    int m_Count;  // nodes given so far, the next leaf's order

    public void Insert(MeshGraphNode node)
    {
        // The tree no longer is the build's: a rebuild walks it for its entries.
        m_Entries = null;
        m_EntryCount = 0;
        NodeBoxTreeEntry leaf = new NodeBoxTreeEntry(this, node);
        leaf.order = m_Count++;
        if (root == null)
        {
            root = leaf;
            return;
        }
        NodeBoxTreeEntry current = root;
        while (true)
        {
            current.rect = MergeRects(current.rect, leaf.rect);
            if (current.IsLeaf)
                break;
            float grow1 = ExpansionArea(current.child1.rect, leaf.rect);
            float grow2 = ExpansionArea(current.child2.rect, leaf.rect);
            if (grow1 < grow2)
                current = current.child1;
            else if (grow2 < grow1)
                current = current.child2;
            else
                current = RectArea(current.child1.rect) < RectArea(current.child2.rect) ? current.child1
                                                                                         : current.child2;
        }
        NodeBoxTreeEntry old = new NodeBoxTreeEntry(this, current.node);
        old.order = current.order;
        current.child1 = leaf;
        current.child2 = old;
        current.node = null;
    }

    // The whole tree over the nodes at once, in O(n log n): the nodes are split at the median of
    // their rectangles' centres along the longer side of the centres' extent, level by level, so
    // the depth is about log2 n whatever the nodes' order (inserting a mesh's nodes in order one
    // by one grows a tree that is deep and slow to build and to query). The root's rectangle is
    // merged over the nodes in their order, as inserting them makes it, so the base radius of the
    // nearest-node search is the same bit for bit.
    //
    // The median is taken in the order of (centre, node index), so each half holds the same nodes
    // however they are found: the nodes are sorted once along each axis, a range's extent is read
    // off its ends, the chosen axis's range is already split at its middle, and the other axis's
    // range is split in order by which half each node went to.
    public void Build(PathNode[] nodes)
    {
        Build(nodes, null);
    }

    // The same build, filling the entries of a tree it replaces (see TakeEntries) before it
    // makes new ones: a load rebuilds the tree of tens of thousands of nodes, and its entries,
    // all reachable from the graph, were copied by every collection that their allocation
    // brought on. The tree built is the same entry for entry.
    public void Build(PathNode[] nodes, NodeBoxTree replaced)
    {
        root = null;
        m_Count = 0;
        m_Entries = null;
        m_EntryCount = 0;
        m_Next = 0;
        BuildFromPool(nodes, replaced != this ? replaced : null);
    }

    // An entry reference in an array of structs: a store into it needs no check of the array's
    // element type, which a store into an array of entries makes.
    struct EntrySlot
    {
        public NodeBoxTreeEntry entry;
    }

    // A built tree's entries in preorder, the order in which the build made them (null for a
    // tree grown by Insert), for the build that replaces it to fill again in the same order: a
    // tree rebuilt over the same nodes takes each entry back for the same place, and reads them
    // in order from here where a walk of the old tree waited on each entry for the next.
    EntrySlot[] m_Entries;
    int m_EntryCount, m_Next;

    // Empties the replaced tree and makes its entries this build's to fill, room made for as
    // many as the build needs: the old tree's array as it is, or its entries gathered in
    // preorder by a depth-first walk with its own stack (a tree grown by Insert may be as deep
    // as it has nodes).
    void TakeEntries(NodeBoxTree replaced, int needed)
    {
        EntrySlot[] taken = null;
        int count = 0;
        if (replaced != null && replaced.root != null)
        {
            if (replaced.m_Entries != null && replaced.m_EntryCount > 0 &&
                replaced.m_Entries[0].entry == replaced.root)
            {
                taken = replaced.m_Entries;
                count = replaced.m_EntryCount;
            }
            else
            {
                taken = new EntrySlot[System.Math.Max(needed, 2 * replaced.m_Count)];
                EntrySlot[] open = new EntrySlot[64];
                int depth = 0;
                open[depth++].entry = replaced.root;
                while (depth > 0)
                {
                    NodeBoxTreeEntry e = open[--depth].entry;
                    if (count == taken.Length)
                        System.Array.Resize(ref taken, 2 * count);
                    taken[count++].entry = e;
                    if (e.node != null || e.child1 == null)
                        continue;
                    if (depth + 2 > open.Length)
                        System.Array.Resize(ref open, 2 * open.Length);
                    if (e.child2 != null)
                        open[depth++].entry = e.child2;
                    open[depth++].entry = e.child1;
                }
            }
            replaced.root = null;
            replaced.m_Count = 0;
            replaced.m_Entries = null;
            replaced.m_EntryCount = 0;
        }
        if (taken == null)
            taken = new EntrySlot[needed];
        else if (taken.Length < needed)
            System.Array.Resize(ref taken, needed);
        m_Entries = taken;
        m_EntryCount = count;
        m_Next = 0;
    }

    // An entry in a new entry's state (no node, no children, an empty rectangle, order 0), the
    // next of the entries taken or a new one, kept in the tree's array at its place.
    NodeBoxTreeEntry NewEntry()
    {
        int k = m_Next++;
        EntrySlot[] entries = m_Entries;
        NodeBoxTreeEntry e;
        if (k < m_EntryCount)
        {
            e = entries[k].entry;
            e.node = null;
            e.child1 = e.child2 = null;
            e.rect = new Rect();
            e.order = 0;
            return e;
        }
        e = new NodeBoxTreeEntry(null, null);
        if (k == entries.Length)
        {
            System.Array.Resize(ref m_Entries, 2 * k);
            entries = m_Entries;
        }
        entries[k].entry = e;
        return e;
    }

    // The old tree is taken apart only once the nodes have been read: a node of another type or
    // a corner outside the vertices fails the build with the old tree still whole.
    void BuildFromPool(PathNode[] nodes, NodeBoxTree replaced)
    {
        if (nodes == null || nodes.Length == 0)
            return;
        int n = nodes.Length;
        // The triangle graphs allocate their nodes as an array of triangle nodes, so a leaf takes
        // its node from it without a cast: the cast reads the node object, and the splits reach
        // the nodes out of their memory order.
        MeshGraphNode[] typed = nodes as MeshGraphNode[];
        if (typed == null)
        {
            typed = new MeshGraphNode[n];
            for (int i = 0; i < n; i++)
                typed[i] = (MeshGraphNode)nodes[i];
        }
        // The leaves' rectangles in node order; the leaves themselves are made where the splits
        // reach them, so no array of n references is filled and read back (a large object at
        // thousands of nodes, every store into it a checked and card-marked store).
        Rect[] rects = s_Rects;
        if (rects == null || rects.Length < n)
            s_Rects = rects = new Rect[n];
        float[] centreX = s_CentreX, centreZ = s_CentreZ;
        int[] keysX = s_KeysX, keysZ = s_KeysZ;
        if (centreX == null || centreX.Length < n)
        {
            s_CentreX = centreX = new float[n];
            s_CentreZ = centreZ = new float[n];
            s_KeysX = keysX = new int[n];
            s_KeysZ = keysZ = new int[n];
        }
        Int3[] vertices = graph.Vertices;
        for (int i = 0; i < n; i++)
        {
            Rect rect = NodeBoxTreeEntry.CornerBounds(vertices, typed[i]);
            rects[i] = rect;
            float x = rect.x + rect.width * 0.5f, z = rect.y + rect.height * 0.5f;
            centreX[i] = x;
            centreZ[i] = z;
            keysX[i] = SortKey(x);
            keysZ[i] = SortKey(z);
        }
        m_Count = n;
        // MergeRects over the leaves in node order, written out.
        Rect first = rects[0];
        float wx = first.x, wy = first.y, ww = first.width, wh = first.height;
        for (int i = 1; i < n; i++)
        {
            Rect r = rects[i];
            float rx = r.x, ry = r.y;
            float left = wx < rx ? wx : rx, top = wy < ry ? wy : ry;
            float right = wx + ww, rRight = rx + r.width, bottom = wy + wh, rBottom = ry + r.height;
            right = right > rRight ? right : rRight;
            bottom = bottom > rBottom ? bottom : rBottom;
            wx = left;
            wy = top;
            ww = right - left;
            wh = bottom - top;
        }
        Rect whole = new Rect(wx, wy, ww, wh);
        int[] alongX = MeshGraphType.Scratch(ref s_AlongX, n), alongZ = MeshGraphType.Scratch(ref s_AlongZ, n);
        int[] spare = MeshGraphType.Scratch(ref s_Scratch, n);
        int[] counts = MeshGraphType.Scratch(ref s_Counts, 3 * kRadixBuckets);
        SortByKey(keysX, n, alongX, spare, counts);
        SortByKey(keysZ, n, alongZ, spare, counts);
        m_Nodes = typed;
        m_Rects = rects;
        m_CentreX = centreX;
        m_CentreZ = centreZ;
        // Split marks the nodes of each first half with the split's number, counted from 1.
        m_Half = MeshGraphType.Scratch(ref s_Half, n);
        System.Array.Clear(m_Half, 0, n);
        m_Split = 0;
        TakeEntries(replaced, 2 * n - 1);
        root = Split(0, n, alongX, alongZ, spare);
        // The old tree's entries this one did not need are let go.
        if (m_Next < m_EntryCount)
            System.Array.Clear(m_Entries, m_Next, m_EntryCount - m_Next);
        m_EntryCount = m_Next;
        root.rect = whole;
        m_Nodes = null;
        m_Rects = null;
        m_CentreX = m_CentreZ = null;
        m_Half = null;
    }

    // The leaf of node id: the node, its rectangle from the build's first pass and its order.
    NodeBoxTreeEntry Leaf(int id)
    {
        NodeBoxTreeEntry leaf = NewEntry();
        leaf.node = m_Nodes[id];
        leaf.rect = m_Rects[id];
        leaf.order = id;
        return leaf;
    }

    [System.Runtime.InteropServices.StructLayout(System.Runtime.InteropServices.LayoutKind.Explicit)]
    struct FloatBits
    {
        [System.Runtime.InteropServices.FieldOffset(0)] public float value;
        [System.Runtime.InteropServices.FieldOffset(0)] public int bits;
    }

    // A key whose unsigned order is the float order (-0 taken as 0, as the float comparison
    // takes it): the float's bits turned so that their signed order is the float order, then
    // the sign bit flipped. The centres are finite.
    static int SortKey(float f)
    {
        FloatBits u = new FloatBits();
        u.value = f == 0f ? 0f : f;
        int bits = u.bits ^ ((u.bits >> 31) & 0x7FFFFFFF);
        return bits ^ int.MinValue;
    }

    const int kRadixBits = 11, kRadixBuckets = 1 << kRadixBits, kRadixMask = kRadixBuckets - 1;

    // ids[0..n) the indices 0..n-1 in the order of (key as unsigned, index): a stable radix sort
    // on the keys in three passes of 11 bits, started in index order, so equal keys keep their
    // index order. A comparison sort of (key, index) pairs cost a branch that the processor
    // could not foresee at every step.
    static void SortByKey(int[] keys, int n, int[] ids, int[] spare, int[] counts)
    {
        System.Array.Clear(counts, 0, 3 * kRadixBuckets);
        for (int i = 0; i < n; i++)
        {
            uint k = (uint)keys[i];
            counts[(int)(k & kRadixMask)]++;
            counts[kRadixBuckets + (int)(k >> kRadixBits & kRadixMask)]++;
            counts[2 * kRadixBuckets + (int)(k >> (2 * kRadixBits))]++;
        }
        for (int pass = 0; pass < 3; pass++)
        {
            int at = 0;
            for (int b = pass * kRadixBuckets, last = b + kRadixBuckets; b < last; b++)
            {
                int c = counts[b];
                counts[b] = at;
                at += c;
            }
        }
        // Index order, then by the low digit into ids, the middle one into spare and the high
        // one back into ids.
        for (int i = 0; i < n; i++)
            ids[counts[(int)((uint)keys[i] & kRadixMask)]++] = i;
        Scatter(keys, ids, spare, n, counts, kRadixBuckets, kRadixBits);
        Scatter(keys, spare, ids, n, counts, 2 * kRadixBuckets, 2 * kRadixBits);
    }

    // One pass of the radix sort: from in order, each to its digit's next place in to.
    static void Scatter(int[] keys, int[] from, int[] to, int n, int[] counts, int offset, int shift)
    {
        for (int i = 0; i < n; i++)
        {
            int id = from[i];
            to[counts[offset + (int)((uint)keys[id] >> shift & kRadixMask)]++] = id;
        }
    }

    // The builds' working arrays of numbers, kept per thread from one build to the next (see
    // MeshGraphType.Scratch); the leaves are not kept, as they would hold the last tree.
    [System.ThreadStatic] static Rect[] s_Rects;
    [System.ThreadStatic] static float[] s_CentreX, s_CentreZ;
    [System.ThreadStatic] static int[] s_KeysX, s_KeysZ;
    [System.ThreadStatic] static int[] s_AlongX, s_AlongZ, s_Scratch, s_Half, s_Counts;

    // The build's working arrays: the nodes, their rectangles, the centres, and which half of the
    // latest split each node went to.
    MeshGraphNode[] m_Nodes;
    Rect[] m_Rects;
    float[] m_CentreX, m_CentreZ;
    int[] m_Half;
    int m_Split;

    // The tree over the range's nodes, given them sorted along x (alongX) and along z (alongZ)
    // and a spare array whose range is free: the chosen axis's range is already split at its
    // middle, and the other axis's range is split in order into the spare one, which the halves
    // then use in its place (its old range being the halves' spare). The loops are in methods of
    // their own: in one method with the recursion the runtime kept their counters in memory.
    NodeBoxTreeEntry Split(int from, int to, int[] alongX, int[] alongZ, int[] spare)
    {
        if (to - from == 1)
            return Leaf(alongX[from]);
        float minX = m_CentreX[alongX[from]], maxX = m_CentreX[alongX[to - 1]];
        float minZ = m_CentreZ[alongZ[from]], maxZ = m_CentreZ[alongZ[to - 1]];
        bool byX = maxX - minX >= maxZ - minZ;
        int middle = from + (to - from) / 2;
        NodeBoxTreeEntry inner = NewEntry();
        NodeBoxTreeEntry first, second;
        if (to - from == 2)
        {
            // Two leaves, in the chosen axis's order.
            int[] chosen = byX ? alongX : alongZ;
            first = Leaf(chosen[from]);
            second = Leaf(chosen[from + 1]);
        }
        else
        {
            int split = ++m_Split;
            if (byX)
            {
                Partition(alongX, alongZ, spare, m_Half, split, from, middle, to);
                first = Split(from, middle, alongX, spare, alongZ);
                second = Split(middle, to, alongX, spare, alongZ);
            }
            else
            {
                Partition(alongZ, alongX, spare, m_Half, split, from, middle, to);
                first = Split(from, middle, spare, alongZ, alongX);
                second = Split(middle, to, spare, alongZ, alongX);
            }
        }
        inner.child1 = first;
        inner.child2 = second;
        // MergeRects written out.
        Rect r = first.rect, t = second.rect;
        float rx = r.x, ry = r.y, tx = t.x, ty = t.y;
        float right = r.x + r.width, bottom = r.y + r.height, tRight = t.x + t.width, tBottom = t.y + t.height;
        float left = rx < tx ? rx : tx, top = ry < ty ? ry : ty;
        right = right > tRight ? right : tRight;
        bottom = bottom > tBottom ? bottom : tBottom;
        inner.rect = new Rect(left, top, right - left, bottom - top);
        return inner;
    }

    // The nodes of chosen[from..middle) marked as the first half, then other[from..to) split in
    // order into into[from..middle) for them and into[middle..to) for the rest.
    static void Partition(int[] chosen, int[] other, int[] into, int[] half, int split, int from, int middle, int to)
    {
        for (int k = from; k < middle; k++)
            half[chosen[k]] = split;
        int low = from, high = middle;
        for (int k = from; k < to; k++)
        {
            int id = other[k];
            if (half[id] == split)
                into[low++] = id;
            else
                into[high++] = id;
        }
    }

    public static Rect MergeRects(Rect r, Rect s)
    {
        return Rect.FromMinMax(Mathf.Min(r.x, s.x), Mathf.Min(r.y, s.y), Mathf.Max(r.x + r.width, s.x + s.width),
                               Mathf.Max(r.y + r.height, s.y + s.height));
    }

    public static float RectArea(Rect r)
    {
        return r.width * r.height;
    }

    public static float ExpansionArea(Rect r, Rect s)
    {
        return RectArea(MergeRects(r, s)) - RectArea(r);
    }

    // --- Queries ---

    // Nodes whose triangles come within radius of p in the ground plane: the nearest point of
    // any, and of those the filter accepts.
    public NearestNodeResult QueryClosest(Vector3 p, float radius, NodeFilter filter)
    {
        if (root == null)
            return new NearestNodeResult(null);
        NearestNodeResult result = new NearestNodeResult();
        Orders orders = new Orders();
        orders.slack = 1e-3f + 1e-5f * (Abs(p.x) + Abs(p.z));
        VisitClosest(root, p, radius, filter, ref result, ref orders);
        result.RefreshPositions();
        return result;
    }

    // The orders of the result's node and accepted node, for telling equally near ones apart,
    // with what the walk derives from the result: the squared distances of its nearest points
    // and the squared reach within which a rectangle may hold a node nearer than, or as near as,
    // the result's node or its accepted node (formed again only when the result changes; bounded
    // false while any rectangle may). The slack covers the rounding of the nearest points, which
    // may stray from their triangle's rectangle by a few units in the last place.
    struct Orders
    {
        public int node, accepted;
        public float nodeDistance, acceptedDistance, slack, limit;
        public bool bounded;
    }

    // Math.Abs of a float, which the runtime calls natively: -0 and NaN as it gives them.
    static float Abs(float f)
    {
        return f < 0f ? -f : f == 0f ? 0f : f;
    }

    // Every leaf within the radius is a candidate, but a subtree whose rectangle lies farther
    // from p than the best distances found so far holds none that could win (the triangle's
    // nearest point is in its rectangle, and a tie needs an equal distance), so it is skipped; the
    // nearer child goes first to find a good bound early. The answer is the same as walking every
    // leaf in the radius: ties are settled by the leaves' order, not by the walk's. The walk runs
    // for every nearest-node query, so the rectangle tests are written out on the rectangles'
    // numbers: each child's squared ground-plane distance from p (0 inside it) and
    // RectIntersectsCircle with the same float operations.
    void VisitClosest(NodeBoxTreeEntry entry, Vector3 p, float radius, NodeFilter filter, ref NearestNodeResult result,
                      ref Orders orders)
    {
        if (entry.node == null)
        {
            NodeBoxTreeEntry first = entry.child1, second = entry.child2;
            float px = p.x, pz = p.z;
            Rect r = first.rect;
            float x = r.x, y = r.y, right = r.x + r.width, bottom = r.y + r.height;
            float dx = px < x ? x - px : px > right ? px - right : 0f;
            float dz = pz < y ? y - pz : pz > bottom ? pz - bottom : 0f;
            float firstAway = dx * dx + dz * dz;
            r = second.rect;
            x = r.x;
            y = r.y;
            right = r.x + r.width;
            bottom = r.y + r.height;
            dx = px < x ? x - px : px > right ? px - right : 0f;
            dz = pz < y ? y - pz : pz > bottom ? pz - bottom : 0f;
            float secondAway = dx * dx + dz * dz;
            if (secondAway < firstAway)
            {
                first = entry.child2;
                second = entry.child1;
                float t = firstAway;
                firstAway = secondAway;
                secondAway = t;
            }
            if ((!orders.bounded || firstAway <= orders.limit) && CircleMeetsRect(first.rect, px, pz, radius))
                VisitClosest(first, p, radius, filter, ref result, ref orders);
            if ((!orders.bounded || secondAway <= orders.limit) && CircleMeetsRect(second.rect, px, pz, radius))
                VisitClosest(second, p, radius, filter, ref result, ref orders);
            return;
        }
        MeshGraphNode node = entry.node;
        Int3[] vertices = graph.Vertices;
        if (!NodeIntersectsCircle(node, vertices, p, radius))
            return;
        Vector3 q = MeshGraphType.ClosestPointOnNode(node, vertices, p);
        float qx = q.x - p.x, qy = q.y - p.y, qz = q.z - p.z;
        float d = qx * qx + qy * qy + qz * qz;
        bool changed = false;
        if (result.node == null || Nearer(d, entry.order, orders.nodeDistance, orders.node))
        {
            result.node = node;
            result.nearestPoint = q;
            orders.node = entry.order;
            orders.nodeDistance = d;
            changed = true;
        }
        if (filter == null || filter.Accepts(node))
            if (result.acceptedNode == null || Nearer(d, entry.order, orders.acceptedDistance, orders.accepted))
            {
                result.acceptedNode = node;
                result.acceptedPoint = q;
                orders.accepted = entry.order;
                orders.acceptedDistance = d;
                changed = true;
            }
        if (!changed)
            return;
        // The bound for the changed result.
        orders.bounded = result.node != null && (filter == null || result.acceptedNode != null);
        if (!orders.bounded)
            return;
        float best = orders.nodeDistance;
        if (filter != null)
            best = best > orders.acceptedDistance ? best : orders.acceptedDistance;
        float reach = (float)System.Math.Sqrt(best) + orders.slack;
        orders.limit = reach * reach;
    }

    // RectIntersectsCircle on the rectangle's numbers.
    static bool CircleMeetsRect(Rect r, float px, float pz, float radius)
    {
        float x = r.x, y = r.y, right = r.x + r.width, bottom = r.y + r.height;
        if (px >= x && px <= right && pz >= y && pz <= bottom)
            return true;
        // The edges along x at y and at bottom, then along z at x and at right.
        return ChordCrossesEdge(y - pz, px, x, right, radius) ||
               ChordCrossesEdge(bottom - pz, px, x, right, radius) ||
               ChordCrossesEdge(x - px, pz, y, bottom, radius) ||
               ChordCrossesEdge(right - px, pz, y, bottom, radius);
    }

    // Whether the circle's chord along an edge at the given distance from its centre overlaps the
    // edge's span [from, to] (centre: the circle's centre along the edge): a chord of length zero
    // (a tangent) does not cross.
    static bool ChordCrossesEdge(float distance, float centre, float from, float to, float radius)
    {
        float l = Abs(distance) / radius;
        if (l > 1f || l < -1f)
            return false;
        float s = radius * (float)System.Math.Sqrt(1f - l * l);
        float low = centre - s, high = centre + s;
        return (from > low ? from : low) < (to < high ? to : high);
    }

    // Less, or as near and given to the tree earlier.
    static bool Nearer(float d, int order, float best, int bestOrder)
    {
        return d < best || (d == best && order < bestOrder);
    }

    // Nodes whose triangles hold p in the ground plane, the one nearest in height winning.
    public NearestNodeResult QueryInside(Vector3 p, NodeFilter filter)
    {
        if (root == null)
            return new NearestNodeResult(null);
        NearestNodeResult result = new NearestNodeResult();
        Orders orders = new Orders();
        VisitInside(root, p, filter, ref result, ref orders);
        result.RefreshPositions();
        return result;
    }

    void VisitInside(NodeBoxTreeEntry entry, Vector3 p, NodeFilter filter, ref NearestNodeResult result,
                     ref Orders orders)
    {
        if (!entry.IsLeaf)
        {
            if (RectContains(entry.child1.rect, p))
                VisitInside(entry.child1, p, filter, ref result, ref orders);
            if (RectContains(entry.child2.rect, p))
                VisitInside(entry.child2, p, filter, ref result, ref orders);
            return;
        }
        MeshGraphNode node = entry.node;
        if (!MeshGraphType.ContainsPoint(node, p, graph.Vertices))
            return;
        float h = Mathf.Abs(Int3.ToWorld(node.position.y) - p.y);
        if (result.node == null ||
            Nearer(h, entry.order, Mathf.Abs(Int3.ToWorld(result.node.position.y) - p.y), orders.node))
        {
            result.node = node;
            orders.node = entry.order;
        }
        if (filter != null && !filter.Accepts(node))
            return;
        if (result.acceptedNode == null ||
            Nearer(h, entry.order, Mathf.Abs(Int3.ToWorld(result.acceptedNode.position.y) - p.y), orders.accepted))
        {
            result.acceptedNode = node;
            orders.accepted = entry.order;
        }
    }

    // Borders included.
    public static bool RectContains(Rect r, Vector3 p)
    {
        return p.x >= r.x && p.x <= r.x + r.width && p.z >= r.y && p.z <= r.y + r.height;
    }

    public static bool RectIntersectsCircle(Rect r, Vector3 p, float radius)
    {
        if (RectContains(r, p))
            return true;
        return SegmentXIntersectsCircle(r.x, r.x + r.width, r.y, p, radius) ||
               SegmentXIntersectsCircle(r.x, r.x + r.width, r.y + r.height, p, radius) ||
               SegmentZIntersectsCircle(r.y, r.y + r.height, r.x, p, radius) ||
               SegmentZIntersectsCircle(r.y, r.y + r.height, r.x + r.width, p, radius);
    }

    // The edge along x at z0 from a to b against the circle; a chord of length zero (a tangent)
    // does not cross.
    static bool SegmentXIntersectsCircle(float a, float b, float z0, Vector3 p, float radius)
    {
        float l = Mathf.Abs(z0 - p.z) / radius;
        if (l > 1f || l < -1f)
            return false;
        float s = radius * Mathf.Sqrt(1f - l * l);
        return Mathf.Max(a, p.x - s) < Mathf.Min(b, p.x + s);
    }

    static bool SegmentZIntersectsCircle(float a, float b, float x0, Vector3 p, float radius)
    {
        float l = Mathf.Abs(x0 - p.x) / radius;
        if (l > 1f || l < -1f)
            return false;
        float s = radius * Mathf.Sqrt(1f - l * l);
        return Mathf.Max(a, p.z - s) < Mathf.Min(b, p.z + s);
    }

    // The triangle holds p (MeshGraphType.ContainsPoint) or one of its edges, at p's height,
    // passes nearer than the radius (PathGeometry.SegmentDistanceSqr): every leaf in a query's
    // circle asks, so both are written out on the corners' world numbers with the same float
    // operations.
    static bool NodeIntersectsCircle(MeshGraphNode node, Int3[] vertices, Vector3 p, float radius)
    {
        Int3 v0 = vertices[node.Vertex0], v1 = vertices[node.Vertex1], v2 = vertices[node.Vertex2];
        float ax = Int3.ToWorld(v0.x), az = Int3.ToWorld(v0.z), bx = Int3.ToWorld(v1.x), bz = Int3.ToWorld(v1.z);
        float cx = Int3.ToWorld(v2.x), cz = Int3.ToWorld(v2.z);
        float px = p.x, py = p.y, pz = p.z;
        if ((bx - ax) * (pz - az) - (px - ax) * (bz - az) <= float.Epsilon &&
            (cx - bx) * (pz - bz) - (px - bx) * (cz - bz) <= float.Epsilon &&
            (ax - cx) * (pz - cz) - (px - cx) * (az - cz) <= float.Epsilon)
            return true;
        float r2 = radius * radius;
        return SegmentDistanceSqr(ax, az, bx, bz, px, py, pz) < r2 ||
               SegmentDistanceSqr(bx, bz, cx, cz, px, py, pz) < r2 ||
               SegmentDistanceSqr(cx, cz, ax, az, px, py, pz) < r2;
    }

    // The squared distance from p to the segment a-b at p's height: the nearest point is a plus
    // the normalised direction times the projection clamped to the segment's length.
    static float SegmentDistanceSqr(float ax, float az, float bx, float bz, float px, float py, float pz)
    {
        float dx = bx - ax, dy = py - py, dz = bz - az;
        float length = (float)System.Math.Sqrt(dx * dx + dy * dy + dz * dz);
        float nx = 0f, ny = 0f, nz = 0f;
        if (length > 9.99999975e-06f)
        {
            nx = dx / length;
            ny = dy / length;
            nz = dz / length;
        }
        float t = (px - ax) * nx + (py - py) * ny + (pz - az) * nz;
        if (t > length)
            t = length;
        else if (t < 0f)
            t = 0f;
        float ex = ax + nx * t - px, ey = py + ny * t - py, ez = az + nz * t - pz;
        return ex * ex + ey * ey + ez * ez;
    }
}
