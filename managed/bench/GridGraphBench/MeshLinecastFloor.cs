// The mesh graph's line test written as plainly as C# allows, on the same runtime, with no engine
// call: the work of the graph's own walk and nothing more. The floor's triangles are plain arrays
// (integer corners, each triangle's three corner indices, its walkable flag and its links in the
// graph's order, as node indices); a line starts at the point of its hint triangle nearest the
// start, then per step tests whether the triangle holds the end, takes the corner furthest along
// the walk direction (each corner's offset rescaled to the direction's length and rounded, dotted
// with it), the crossed edge's second corner by the side of the first, the crossing on the line
// from the start (clamped to the edge, rounded to the integer grid), and the linked triangle that
// shares the edge: the line is blocked where there is none or it is not walkable, clear where a
// triangle holds the end. Every value is formed by the same float, double and integer operations
// as the graph's walk, so the answers are the same; the benchmark's set-up checks each line's
// answer and hit point against the graph's.
using System;

namespace KorvaGridGraphBench
{
    public sealed class MeshLinecastFloor
    {
        public int[] vertices = new int[0]; // x, y, z per vertex
        public int[] corners = new int[0];  // three per triangle
        public bool[] walkable = new bool[0];
        public int[] linkStart = new int[0]; // triangle t's links are links[linkStart[t], linkStart[t + 1])
        public int[] links = new int[0];
        public float hitX, hitY, hitZ;
        public int hitNode;

        const int kStepLimit = 200;
        const int kDirectionLength = 1000;

        static float ToWorld(int c)
        {
            return (float)((double)(float)c * (double)0.01f);
        }

        static int Round(double value)
        {
            return (int)Math.Round(value);
        }

        static float Clamp01(float v)
        {
            return v > 1f ? 1f : v < 0f ? 0f : v;
        }

        static long Side(int dx, int dy, int dz, int dix, int diy, int diz)
        {
            if ((dx | dy | dz) == 0)
                return 0;
            float length = (float)Math.Sqrt((double)dx * dx + (double)dy * dy + (double)dz * dz);
            if (length != 0f)
            {
                double l = length;
                dx = Round((double)(float)unchecked(dx * kDirectionLength) / l);
                dy = Round((double)(float)unchecked(dy * kDirectionLength) / l);
                dz = Round((double)(float)unchecked(dz * kDirectionLength) / l);
            }
            return unchecked(dx * dix + dy * diy + dz * diz);
        }

        static float LengthSquared(int x, int y, int z)
        {
            return (float)((double)x * x + (double)y * y + (double)z * z);
        }

        // The point of triangle t nearest (px, py, pz), in world units.
        void Nearest(int t, float px, float py, float pz, out float rx, out float ry, out float rz)
        {
            int a = corners[3 * t] * 3, b = corners[3 * t + 1] * 3, c = corners[3 * t + 2] * 3;
            float ax = ToWorld(vertices[a]), ay = ToWorld(vertices[a + 1]), az = ToWorld(vertices[a + 2]);
            float e0x = ToWorld(vertices[b]) - ax, e0y = ToWorld(vertices[b + 1]) - ay,
                  e0z = ToWorld(vertices[b + 2]) - az;
            float e1x = ToWorld(vertices[c]) - ax, e1y = ToWorld(vertices[c + 1]) - ay,
                  e1z = ToWorld(vertices[c + 2]) - az;
            float wx = ax - px, wy = ay - py, wz = az - pz;
            float A = e0x * e0x + e0y * e0y + e0z * e0z;
            float B = e0x * e1x + e0y * e1y + e0z * e1z;
            float C = e1x * e1x + e1y * e1y + e1z * e1z;
            float D = e0x * wx + e0y * wy + e0z * wz;
            float E = e1x * wx + e1y * wy + e1z * wz;
            float det = A * C - B * B;
            float s = B * E - C * D;
            float u = B * D - A * E;
            if (s + u < det)
            {
                if (s < 0f)
                {
                    if (u < 0f && D < 0f)
                    {
                        s = Clamp01(-D / A);
                        u = 0f;
                    }
                    else
                    {
                        s = 0f;
                        u = Clamp01(-E / C);
                    }
                }
                else if (u < 0f)
                {
                    s = Clamp01(-D / A);
                    u = 0f;
                }
                else
                {
                    s /= det;
                    u /= det;
                }
            }
            else if (s < 0f)
            {
                float t0 = B + D, t1 = C + E;
                if (t1 > t0)
                {
                    s = Clamp01((t1 - t0) / (A - 2f * B + C));
                    u = 1f - s;
                }
                else
                {
                    s = 0f;
                    u = Clamp01(-E / C);
                }
            }
            else if (u < 0f)
            {
                if (A + D > B + E)
                {
                    s = Clamp01((C + E - B - D) / (A - 2f * B + C));
                    u = 1f - s;
                }
                else
                {
                    s = Clamp01(-D / A);
                    u = 0f;
                }
            }
            else
            {
                s = Clamp01((C + E - B - D) / (A - 2f * B + C));
                u = 1f - s;
            }
            float sx = e0x * s, sy = e0y * s, sz = e0z * s;
            float tx = e1x * u, ty = e1y * u, tz = e1z * u;
            float qx = ax + sx, qy = ay + sy, qz = az + sz;
            rx = qx + tx;
            ry = qy + ty;
            rz = qz + tz;
        }

        // True when the line from the start to the end (world units) leaves the walkable
        // triangles, starting in triangle hint; the hit point and triangle in hitX/Y/Z, hitNode.
        public bool Cast(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, int hint)
        {
            int endX = Round((double)toX * 100), endY = Round((double)toY * 100), endZ = Round((double)toZ * 100);
            int sx0 = Round((double)fromX * 100), sy0 = Round((double)fromY * 100), sz0 = Round((double)fromZ * 100);
            hitNode = -1;
            hitX = hitY = hitZ = 0f;
            if (sx0 == endX && sy0 == endY && sz0 == endZ)
            {
                hitNode = hint;
                return false;
            }
            float nx, ny, nz;
            Nearest(hint, fromX, fromY, fromZ, out nx, out ny, out nz);
            int curX = Round((double)nx * 100), curY = Round((double)ny * 100), curZ = Round((double)nz * 100);
            float startX = ToWorld(curX), startY = ToWorld(curY), startZ = ToWorld(curZ);
            float endWorldX = ToWorld(endX), endWorldY = ToWorld(endY), endWorldZ = ToWorld(endZ);
            float dirX = endWorldX - startX, dirY = endWorldY - startY, dirZ = endWorldZ - startZ;
            float lineLength = (float)Math.Sqrt((float)(dirX * dirX + dirY * dirY + dirZ * dirZ));
            float nX = 0f, nY = 0f, nZ = 0f;
            if (lineLength > 9.99999975e-06f)
            {
                nX = dirX / lineLength;
                nY = dirY / lineLength;
                nZ = dirZ / lineLength;
            }
            int dix = Round((double)(nX * 10f) * 100), diy = Round((double)(nY * 10f) * 100),
                diz = Round((double)(nZ * 10f) * 100);
            float unitX = dirX / lineLength, unitY = dirY / lineLength, unitZ = dirZ / lineLength;
            int node = hint, previous = -1;
            if (!walkable[node])
            {
                hitX = startX;
                hitY = startY;
                hitZ = startZ;
                return true;
            }
            for (int step = 1;; step++)
            {
                if (curX == endX && curY == endY && curZ == endZ)
                    break;
                int c0 = corners[3 * node], c1 = corners[3 * node + 1], c2 = corners[3 * node + 2];
                int v0 = 3 * c0, v1 = 3 * c1, v2 = 3 * c2;
                float x0 = ToWorld(vertices[v0]), z0 = ToWorld(vertices[v0 + 2]);
                float x1 = ToWorld(vertices[v1]), z1 = ToWorld(vertices[v1 + 2]);
                float x2 = ToWorld(vertices[v2]), z2 = ToWorld(vertices[v2 + 2]);
                if ((x1 - x0) * (endWorldZ - z0) - (endWorldX - x0) * (z1 - z0) <= float.Epsilon &&
                    (x2 - x1) * (endWorldZ - z1) - (endWorldX - x1) * (z2 - z1) <= float.Epsilon &&
                    (x0 - x2) * (endWorldZ - z2) - (endWorldX - x2) * (z0 - z2) <= float.Epsilon)
                    break;
                if (step > kStepLimit)
                    return true;
                long s0 = Side(unchecked(vertices[v0] - curX), unchecked(vertices[v0 + 1] - curY),
                               unchecked(vertices[v0 + 2] - curZ), dix, diy, diz);
                long s1 = Side(unchecked(vertices[v1] - curX), unchecked(vertices[v1 + 1] - curY),
                               unchecked(vertices[v1 + 2] - curZ), dix, diy, diz);
                long s2 = Side(unchecked(vertices[v2] - curX), unchecked(vertices[v2 + 1] - curY),
                               unchecked(vertices[v2 + 2] - curZ), dix, diy, diz);
                int best = 0;
                if (s0 < s1)
                    best = 1;
                if ((best == 0 ? s0 : s1) < s2)
                    best = 2;
                int a = best == 0 ? c0 : best == 1 ? c1 : c2;
                int ax = vertices[3 * a], ay = vertices[3 * a + 1], az = vertices[3 * a + 2];
                long o = ((long)unchecked(curX + dix) - curX) * ((long)az - curZ) -
                         ((long)ax - curX) * ((long)unchecked(curZ + diz) - curZ);
                int second;
                if (o < 0)
                    second = best == 0 ? 2 : best - 1;
                else if (o > 0)
                    second = best == 2 ? 0 : best + 1;
                else
                {
                    int first = best == 0 ? 1 : 0, other = 3 - best - first;
                    long so = other == 0 ? s0 : other == 1 ? s1 : s2, sf = first == 0 ? s0 : first == 1 ? s1 : s2;
                    second = so > sf ? other : first;
                }
                int b = second == 0 ? c0 : second == 1 ? c1 : c2;
                int bx = vertices[3 * b], by = vertices[3 * b + 1], bz = vertices[3 * b + 2];
                bool ok = true;
                float awx = ToWorld(ax), awz = ToWorld(az), bwx = ToWorld(bx), bwz = ToWorld(bz);
                float ex = bwx - awx, ez = bwz - awz;
                float den = dirZ * ex - dirX * ez;
                float t = den == 0f ? -1f : (dirX * (awz - startZ) - dirZ * (awx - startX)) / den;
                if (t == -1f)
                    ok = false;
                t = t > 1f ? 1f : t < 0f ? 0f : t;
                int px = unchecked(ax + Round((double)(float)unchecked(bx - ax) * t));
                int py = unchecked(ay + Round((double)(float)unchecked(by - ay) * t));
                int pz = unchecked(az + Round((double)(float)unchecked(bz - az) * t));
                float pointX = ToWorld(px), pointY = ToWorld(py), pointZ = ToWorld(pz);
                if (!ok)
                {
                    if (LengthSquared(unchecked(ax - curX), unchecked(ay - curY), unchecked(az - curZ)) <
                        LengthSquared(unchecked(endX - curX), unchecked(endY - curY), unchecked(endZ - curZ)))
                    {
                        pointX = ToWorld(ax);
                        pointY = ToWorld(ay);
                        pointZ = ToWorld(az);
                        int third = 3 - best - second;
                        b = third == 0 ? c0 : third == 1 ? c1 : c2;
                        ok = true;
                    }
                    else
                        break;
                }
                if (((pointX - startX) * unitX + (pointY - startY) * unitY + (pointZ - startZ) * unitZ) / lineLength >
                    1f)
                    ok = false;
                int next = -1;
                bool backStep = false;
                for (int l = linkStart[node]; l < linkStart[node + 1]; l++)
                {
                    int other = links[l];
                    if (other < 0 || other == node)
                        continue;
                    int o0 = corners[3 * other], o1 = corners[3 * other + 1], o2 = corners[3 * other + 2];
                    int shared = (o0 == a || o0 == b ? 1 : 0) + (o1 == a || o1 == b ? 1 : 0) +
                                 (o2 == a || o2 == b ? 1 : 0);
                    if (shared != 2)
                        continue;
                    if (other == previous)
                        backStep = true;
                    else
                        next = other;
                    break;
                }
                if (backStep)
                    break;
                if (next == -1 || !ok || !walkable[next])
                {
                    hitX = pointX;
                    hitY = pointY;
                    hitZ = pointZ;
                    hitNode = node;
                    return true;
                }
                previous = node;
                node = next;
                curX = Round((double)pointX * 100);
                curY = Round((double)pointY * 100);
                curZ = Round((double)pointZ * 100);
            }
            hitNode = node;
            return false;
        }
    }
}
