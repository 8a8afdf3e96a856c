// The mesh graph's build written as plainly as C# allows, on the same runtime, with no engine
// call: the work of the graph's own build and nothing more. Every mesh vertex is placed by the
// matrix and rounded to integer units, vertices on one integer position merged (a chained hash,
// the first vertex of a position giving the merged index) and the triangles renumbered, the
// merged vertices' world positions taken, one walkable node made per triangle (its centre, its
// corners clockwise), the links across shared edges found with their rounded centre distances in
// triangle order (the triangles at each vertex, merged for each triangle's three corners; a
// triangle that names a corner twice compares its nine index pairs), duplicates counted, and the
// box tree built as the node block's floor builds it. Nodes and links live in plain arrays kept
// from the last build. The benchmark's set-up checks the result against the graph's build.
using System;

namespace KorvaGridGraphBench
{
    public sealed class MeshBuildFloor
    {
        public float[] meshVertices = new float[0]; // x, y, z per mesh vertex
        public int[] meshTriangles = new int[0];
        public float[] m = new float[16];            // row by row
        public int[] tris = new int[0];
        public int[] nodeFlags = new int[0], nodeX = new int[0], nodeY = new int[0], nodeZ = new int[0];
        public int[] firstLink = new int[0], linkCount = new int[0];
        public int[] links = new int[16], costs = new int[16];
        public int linkTotal, duplicates;
        public float[] positions = new float[0];
        public MeshNodeBlockFloor tree = new MeshNodeBlockFloor(); // corners and vertices
        int[] placed = new int[0], head = new int[0], chain = new int[0], kept = new int[0];
        int[] mergedIndex = new int[0], firstAt = new int[0], fill = new int[0], touching = new int[0];
        bool[] plain = new bool[0];
        int[] others = new int[16], runs = new int[16];
        int otherCount;

        public const int WalkableFlag = 1 << 23;

        static int Round(double value)
        {
            return (int)Math.Round(value);
        }

        static float ToWorld(int c)
        {
            return (float)((double)(float)c * (double)0.01f);
        }

        static int[] Sized(int[] a, int n)
        {
            return a.Length == n ? a : new int[n];
        }

        void AddOther(int other, int run)
        {
            if (otherCount == others.Length)
            {
                Array.Resize(ref others, others.Length * 2);
                Array.Resize(ref runs, runs.Length * 2);
            }
            others[otherCount] = other;
            runs[otherCount++] = run;
        }

        void AddLink(int other, int cost)
        {
            if (linkTotal == links.Length)
            {
                Array.Resize(ref links, links.Length * 2);
                Array.Resize(ref costs, costs.Length * 2);
            }
            links[linkTotal] = other;
            costs[linkTotal++] = cost;
        }

        public void Build()
        {
            int vertexCount = meshVertices.Length / 3;
            tris = Sized(tris, meshTriangles.Length);
            Array.Copy(meshTriangles, tris, tris.Length);
            placed = Sized(placed, 3 * vertexCount);
            for (int i = 0; i < vertexCount; ++i)
            {
                float vx = meshVertices[3 * i], vy = meshVertices[3 * i + 1], vz = meshVertices[3 * i + 2];
                float rx = m[0] * vx + m[1] * vy + m[2] * vz + m[3];
                float ry = m[4] * vx + m[5] * vy + m[6] * vz + m[7];
                float rz = m[8] * vx + m[9] * vy + m[10] * vz + m[11];
                float w = m[12] * vx + m[13] * vy + m[14] * vz + m[15];
                w = 1f / w;
                rx *= w;
                ry *= w;
                rz *= w;
                placed[3 * i] = Round((double)rx * 100.0);
                placed[3 * i + 1] = Round((double)ry * 100.0);
                placed[3 * i + 2] = Round((double)rz * 100.0);
            }
            int buckets = 1;
            while (buckets < vertexCount * 2)
                buckets <<= 1;
            uint mask = (uint)(buckets - 1);
            head = Sized(head, buckets);
            for (int i = 0; i < buckets; ++i)
                head[i] = -1;
            chain = Sized(chain, vertexCount);
            kept = Sized(kept, vertexCount);
            mergedIndex = Sized(mergedIndex, vertexCount);
            int count = 0;
            for (int k = 0; k < vertexCount; ++k)
            {
                int px = placed[3 * k], py = placed[3 * k + 1], pz = placed[3 * k + 2];
                uint bucket = unchecked((uint)px * 73856093u ^ (uint)py * 19349663u ^ (uint)pz * 83492791u) & mask;
                int index = head[bucket];
                while (index >= 0)
                {
                    int q = 3 * kept[index];
                    if (placed[q] == px && placed[q + 1] == py && placed[q + 2] == pz)
                        break;
                    index = chain[index];
                }
                if (index >= 0)
                {
                    mergedIndex[k] = index;
                    continue;
                }
                kept[count] = k;
                chain[count] = head[bucket];
                head[bucket] = count;
                mergedIndex[k] = count++;
            }
            for (int i = 0; i < tris.Length; ++i)
                tris[i] = mergedIndex[tris[i]];
            int[] verts = tree.vertices = Sized(tree.vertices, 3 * count);
            if (positions.Length != 3 * count)
                positions = new float[3 * count];
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < 3; ++c)
                {
                    verts[3 * i + c] = placed[3 * kept[i] + c];
                    positions[3 * i + c] = ToWorld(verts[3 * i + c]);
                }

            int nodeCount = tris.Length / 3;
            nodeFlags = Sized(nodeFlags, nodeCount);
            nodeX = Sized(nodeX, nodeCount);
            nodeY = Sized(nodeY, nodeCount);
            nodeZ = Sized(nodeZ, nodeCount);
            firstLink = Sized(firstLink, nodeCount);
            linkCount = Sized(linkCount, nodeCount);
            int[] corners = tree.corners = Sized(tree.corners, 3 * nodeCount);
            for (int n = 0; n < nodeCount; ++n)
            {
                nodeFlags[n] = WalkableFlag;
                int t0 = tris[3 * n], t1 = tris[3 * n + 1], t2 = tris[3 * n + 2];
                int a = 3 * t0, b = 3 * t1, c = 3 * t2;
                nodeX[n] = Round((float)(((long)verts[a] + verts[b] + verts[c]) / 3.0));
                nodeY[n] = Round((float)(((long)verts[a + 1] + verts[b + 1] + verts[c + 1]) / 3.0));
                nodeZ[n] = Round((float)(((long)verts[a + 2] + verts[b + 2] + verts[c + 2]) / 3.0));
                long cross = ((long)verts[b] - verts[a]) * ((long)verts[c + 2] - verts[a + 2]) -
                             ((long)verts[c] - verts[a]) * ((long)verts[b + 2] - verts[a + 2]);
                corners[3 * n] = cross < 0 ? t0 : t2;
                corners[3 * n + 1] = t1;
                corners[3 * n + 2] = cross < 0 ? t2 : t0;
            }

            firstAt = Sized(firstAt, count + 1);
            Array.Clear(firstAt, 0, firstAt.Length);
            for (int n = 0; n < nodeCount; ++n)
            {
                int t0 = tris[3 * n], t1 = tris[3 * n + 1], t2 = tris[3 * n + 2];
                firstAt[t0 + 1]++;
                if (t1 != t0)
                    firstAt[t1 + 1]++;
                if (t2 != t0 && t2 != t1)
                    firstAt[t2 + 1]++;
            }
            for (int v = 0; v < count; ++v)
                firstAt[v + 1] += firstAt[v];
            touching = Sized(touching, firstAt[count]);
            fill = Sized(fill, count);
            Array.Copy(firstAt, fill, count);
            if (plain.Length != nodeCount)
                plain = new bool[nodeCount];
            for (int n = 0; n < nodeCount; ++n)
            {
                int t0 = tris[3 * n], t1 = tris[3 * n + 1], t2 = tris[3 * n + 2];
                touching[fill[t0]++] = n;
                if (t1 != t0)
                    touching[fill[t1]++] = n;
                if (t2 != t0 && t2 != t1)
                    touching[fill[t2]++] = n;
                plain[n] = t0 != t1 && t0 != t2 && t1 != t2;
            }
            linkTotal = 0;
            duplicates = 0;
            for (int n = 0; n < nodeCount; ++n)
            {
                int o0 = tris[3 * n], o1 = tris[3 * n + 1], o2 = tris[3 * n + 2];
                otherCount = 0;
                if (plain[n])
                {
                    int k0 = firstAt[o0], e0 = firstAt[o0 + 1], k1 = firstAt[o1], e1 = firstAt[o1 + 1];
                    int k2 = firstAt[o2], e2 = firstAt[o2 + 1];
                    while (true)
                    {
                        int h0 = k0 < e0 ? touching[k0] : int.MaxValue, h1 = k1 < e1 ? touching[k1] : int.MaxValue,
                            h2 = k2 < e2 ? touching[k2] : int.MaxValue;
                        int low = Math.Min(h0, Math.Min(h1, h2));
                        if (low == int.MaxValue)
                            break;
                        int run = (h0 == low ? 1 : 0) + (h1 == low ? 1 : 0) + (h2 == low ? 1 : 0);
                        if (h0 == low)
                            k0++;
                        if (h1 == low)
                            k1++;
                        if (h2 == low)
                            k2++;
                        if (low == n)
                            continue;
                        AddOther(low, run);
                    }
                }
                else
                {
                    for (int c = 0; c < 3; ++c)
                    {
                        int own = tris[3 * n + c];
                        for (int k = firstAt[own]; k < firstAt[own + 1]; ++k)
                            if (touching[k] != n)
                                AddOther(touching[k], 0);
                    }
                    Array.Sort(others, 0, otherCount);
                    int unique = 0;
                    for (int i = 0; i < otherCount; ++i)
                        if (unique == 0 || others[unique - 1] != others[i])
                            others[unique++] = others[i];
                    otherCount = unique;
                    for (int i = 0; i < otherCount; ++i)
                        runs[i] = 0;
                }
                firstLink[n] = linkTotal;
                for (int o = 0; o < otherCount; ++o)
                {
                    int other = others[o];
                    int shared = 0;
                    if (plain[n] && plain[other])
                        shared = runs[o];
                    else
                        for (int a = 0; a < 3; ++a)
                        {
                            int t = tris[3 * other + a];
                            shared += (t == o0 ? 1 : 0) + (t == o1 ? 1 : 0) + (t == o2 ? 1 : 0);
                        }
                    if (shared > 2)
                        duplicates++;
                    else if (shared == 2)
                    {
                        int dx = unchecked(nodeX[n] - nodeX[other]), dy = unchecked(nodeY[n] - nodeY[other]),
                            dz = unchecked(nodeZ[n] - nodeZ[other]);
                        AddLink(other, Round((float)Math.Sqrt((double)dx * dx + (double)dy * dy + (double)dz * dz)));
                    }
                }
                linkCount[n] = linkTotal - firstLink[n];
            }
            tree.BuildBoxTree(nodeCount);
        }
    }
}
