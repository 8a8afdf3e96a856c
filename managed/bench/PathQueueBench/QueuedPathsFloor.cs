// The queued paths' search as plainly as C# allows, on the same runtime, with no engine call: the
// grid graph's A* on plain arrays indexed by cell. A cell's neighbours are the set bits of its
// eight link bits, taken in the grid's direction order, each a fixed step of the cell index away
// at the grid's fixed cost (100 straight, 141 diagonal) -- what the grid's nodes do, with the
// search's record (costs, parent, stamp) in arrays instead of on node objects -- so that it finds
// the same path, cell for cell, after the same expansions. The Euclidean estimate rounded as the
// nodes compute it overestimates a run of diagonal steps (141 against 141.42 a step), so a cell
// can be reached more cheaply after it was expanded; the search then does what the grid's nodes
// do: the cheaper cell takes its new parent and its subtree's costs are recomputed and added to
// the open list again, parents before children and children in direction order; a cell is also
// reparented to a neighbour that has since become the cheaper way to it; entries keep the key
// they were added with and an entry whose cell has since become cheaper is expanded again when
// it comes up. The open list is a binary heap of (key, cell) with the path finder's order among
// equal keys (the newest added rises; a sinking entry passes equal keys and between equal
// children takes the right one). Ties decide which of several equally cheap paths is found, so
// the floor keeps them; the path finder's queue, frames, node objects and callbacks are what
// ours does beyond this. The result is traced back from the end as the path delivers it: the
// cells start to end and their points in world units.
using System;

namespace KorvaPathQueueBench
{
    public sealed class QueuedPathsFloor
    {
        readonly int side;
        readonly byte[] links;
        readonly int[] steps, costs;
        readonly int[] g, h, parent, entry, walkStamp, stack;
        readonly uint[] stamp;
        int[] heapF = new int[64], heapCell = new int[64];
        int heapCount = 1; // 1-based: slot 1 is the root, 1 means empty
        uint search;
        int walk, target;
        public int[] resultCells = new int[0];
        public float[] resultPoints = new float[0];
        public int resultCount;

        // links: each cell's link bits, bit d set when the cell links to the cell steps[d] away
        // at costs[d].
        public QueuedPathsFloor(int side, byte[] links, int[] steps, int[] costs)
        {
            this.side = side;
            this.links = links;
            this.steps = steps;
            this.costs = costs;
            int n = side * side;
            g = new int[n];
            h = new int[n];
            parent = new int[n];
            entry = new int[n];
            walkStamp = new int[n];
            stack = new int[n];
            stamp = new uint[n];
        }

        // The estimate of ComputeH's Euclidean case: cells are 100 units apart, the heights 0.
        int Estimate(int a, int b)
        {
            double dx = (a % side - b % side) * 100, dz = (a / side - b / side) * 100;
            float length = (float)Math.Sqrt(dx * dx + dz * dz);
            return (int)((float)(double)length + 0.5f);
        }

        void Push(int cell)
        {
            if (heapCount == heapF.Length)
            {
                Array.Resize(ref heapF, heapCount * 2);
                Array.Resize(ref heapCell, heapCount * 2);
            }
            int f = g[cell] + h[cell];
            int i = heapCount++;
            while (i != 1)
            {
                int up = i >> 1;
                if (f > heapF[up])
                    break;
                heapF[i] = heapF[up];
                heapCell[i] = heapCell[up];
                i = up;
            }
            heapF[i] = f;
            heapCell[i] = cell;
        }

        int PopCell()
        {
            int n = --heapCount;
            int top = heapCell[1];
            int f = heapF[n], cell = heapCell[n];
            int i = 1;
            while (true)
            {
                int c = 2 * i, s;
                if (c + 1 <= n)
                {
                    int fc = heapF[c], fr = heapF[c + 1];
                    if (f >= fc)
                        s = fc >= fr ? c + 1 : c;
                    else if (f >= fr)
                        s = c + 1;
                    else
                        break;
                }
                else if (c <= n && f >= heapF[c])
                {
                    s = c;
                }
                else
                {
                    break;
                }
                heapF[i] = heapF[s];
                heapCell[i] = heapCell[s];
                i = s;
            }
            heapF[i] = f;
            heapCell[i] = cell;
            return top;
        }

        // Pushes the cells whose parent is this one in this search, last direction first.
        int PushChildren(int cell, uint id, int top)
        {
            int bits = links[cell];
            for (int d = 7; d >= 0; --d)
            {
                if ((bits & (1 << d)) == 0)
                    continue;
                int m = cell + steps[d];
                if (parent[m] == cell && stamp[m] == id)
                    stack[top++] = m;
            }
            return top;
        }

        // The cell's cost from its parent again, and every cell reached through it, each added to
        // the open list.
        void RecomputeSubtree(int cell, uint id)
        {
            g[cell] = g[parent[cell]] + entry[cell];
            Push(cell);
            int top = PushChildren(cell, id, 0);
            if (top == 0)
                return;
            int w = ++walk;
            walkStamp[cell] = w;
            while (top > 0)
            {
                int at = stack[--top];
                if (walkStamp[at] == w)
                    continue;
                walkStamp[at] = w;
                g[at] = g[parent[at]] + entry[at];
                Push(at);
                top = PushChildren(at, id, top);
            }
        }

        void Expand(int cell, uint id)
        {
            int bits = links[cell];
            for (int d = 0; d < 8; ++d)
            {
                if ((bits & (1 << d)) == 0)
                    continue;
                int m = cell + steps[d];
                int k = costs[d];
                if (stamp[m] != id)
                {
                    stamp[m] = id;
                    parent[m] = cell;
                    entry[m] = k;
                    h[m] = Estimate(m, target);
                    g[m] = g[cell] + k;
                    Push(m);
                }
                else if (k + g[cell] < g[m])
                {
                    entry[m] = k;
                    parent[m] = cell;
                    RecomputeSubtree(m, id);
                }
                else if (k + g[m] < g[cell])
                {
                    parent[cell] = m;
                    entry[cell] = k;
                    RecomputeSubtree(cell, id);
                }
            }
        }

        // Searches from start to end and traces the result; the nodes expanded, the start and the
        // end among them, as the path counts them (-1: no path).
        public int Search(int start, int end)
        {
            uint id = ++search;
            heapCount = 1;
            target = end;
            stamp[start] = id;
            parent[start] = -1;
            entry[start] = 0;
            g[start] = 0;
            h[start] = Estimate(start, end);
            Expand(start, id);
            int expanded = 1;
            while (true)
            {
                if (heapCount <= 1)
                    return -1;
                int current = PopCell();
                ++expanded;
                if (current == end)
                    break;
                Expand(current, id);
            }
            Trace(end);
            return expanded;
        }

        void Trace(int end)
        {
            int count = 0;
            for (int at = end; at >= 0; at = parent[at])
                count++;
            if (resultCells.Length < count)
            {
                resultCells = new int[count * 2];
                resultPoints = new float[count * 6];
            }
            resultCount = count;
            int i = count - 1;
            for (int at = end; at >= 0; at = parent[at], i--)
            {
                resultCells[i] = at;
                resultPoints[3 * i] = (at % side) * 100 * 0.01f;
                resultPoints[3 * i + 1] = 0f;
                resultPoints[3 * i + 2] = (at / side) * 100 * 0.01f;
            }
        }
    }
}
