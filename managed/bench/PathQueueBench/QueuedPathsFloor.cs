// The queued paths' search as plainly as C# allows, on the same runtime, with no engine call: A*
// over the benchmark's grid (eight neighbours, 100 straight and 141 diagonal, the blocked cells
// left out) with search stamps and lazy duplicates in a binary heap of (f, cell) pairs, the
// Euclidean estimate as the nodes compute it, and the result traced back from the end as the
// path delivers it: the cells start to end and their points in world units. The path finder's
// queue, its frames and its callbacks are what ours does beyond this.
using System;

namespace KorvaPathQueueBench
{
    public sealed class QueuedPathsFloor
    {
        readonly int side;
        readonly bool[] walkable;
        readonly int[] g, h, parent;
        readonly uint[] stamp;
        int[] heapF = new int[64], heapCell = new int[64];
        int heapCount;
        uint search;
        public int[] resultCells = new int[0];
        public float[] resultPoints = new float[0];
        public int resultCount;

        public QueuedPathsFloor(int side, bool[] walkable)
        {
            this.side = side;
            this.walkable = walkable;
            int n = side * side;
            g = new int[n];
            h = new int[n];
            parent = new int[n];
            stamp = new uint[n];
        }

        // The estimate of ComputeH's Euclidean case: cells are 100 units apart, the heights 0.
        int Estimate(int a, int b)
        {
            double dx = (a % side - b % side) * 100, dz = (a / side - b / side) * 100;
            float length = (float)Math.Sqrt(dx * dx + dz * dz);
            return (int)((float)(double)length + 0.5f);
        }

        void Push(int f, int cell)
        {
            if (heapCount == heapF.Length)
            {
                Array.Resize(ref heapF, heapCount * 2);
                Array.Resize(ref heapCell, heapCount * 2);
            }
            int i = heapCount++;
            while (i > 0)
            {
                int up = (i - 1) >> 1;
                if (heapF[up] < f || (heapF[up] == f && heapCell[up] <= cell))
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
            int top = heapCell[0];
            int f = heapF[--heapCount], cell = heapCell[heapCount];
            int i = 0;
            while (true)
            {
                int child = 2 * i + 1;
                if (child >= heapCount)
                    break;
                int right = child + 1;
                if (right < heapCount &&
                    (heapF[right] < heapF[child] || heapF[right] == heapF[child] && heapCell[right] < heapCell[child]))
                    child = right;
                if (f < heapF[child] || (f == heapF[child] && cell <= heapCell[child]))
                    break;
                heapF[i] = heapF[child];
                heapCell[i] = heapCell[child];
                i = child;
            }
            heapF[i] = f;
            heapCell[i] = cell;
            return top;
        }

        // Searches from start to target and traces the result; the nodes expanded (-1: no path).
        public int Search(int start, int target)
        {
            uint id = ++search;
            heapCount = 0;
            stamp[start] = id;
            g[start] = 0;
            h[start] = Estimate(start, target);
            parent[start] = -1;
            int current = start, expanded = 0;
            while (current != target)
            {
                int x = current % side, z = current / side, gc = g[current];
                for (int dz = -1; dz <= 1; ++dz)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        int nx = x + dx, nz = z + dz;
                        if ((dx == 0 && dz == 0) || nx < 0 || nz < 0 || nx >= side || nz >= side)
                            continue;
                        int m = nz * side + nx;
                        if (!walkable[m])
                            continue;
                        int cost = gc + (dx != 0 && dz != 0 ? 141 : 100);
                        if (stamp[m] != id)
                        {
                            stamp[m] = id;
                            h[m] = Estimate(m, target);
                        }
                        else if (cost >= g[m])
                        {
                            continue;
                        }
                        g[m] = cost;
                        parent[m] = current;
                        Push(cost + h[m], m);
                    }
                ++expanded;
                // Lazy duplicates: an entry whose cell has since been reached more cheaply is
                // passed over.
                do
                {
                    if (heapCount == 0)
                        return -1;
                    int f = heapF[0];
                    current = PopCell();
                    if (f == g[current] + h[current])
                        break;
                } while (true);
            }
            Trace(target);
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

        // The path's cost as its links sum it.
        public int ResultCost()
        {
            int cost = 0;
            for (int i = 1; i < resultCount; i++)
            {
                int a = resultCells[i - 1], b = resultCells[i];
                cost += a % side != b % side && a / side != b / side ? 141 : 100;
            }
            return cost;
        }
    }
}
