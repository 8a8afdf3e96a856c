// The triangle family's line test: from the triangle that holds the start it steps across the
// edges the line crosses, triangle to triangle, until a triangle holds the end (clear) or the line
// leaves the walkable triangles (blocked, with the blocking edge in the hit record).
using System.Globalization;
using KorvaEngine;
using Pathfinding;

public partial class MeshGraphType : ILineTestable
{
    const int kLinecastStepLimit = 200;
    const int kLinecastDirectionLength = 1000; // integer units: ten world units
    const int kLinecastFirstReportedStep = 70;
    const float kLinecastGiveUpLineLength = 100f;

    // The start node is the nearest one of any kind, walkable or not.
    public bool TestLine(Vector3 from, Vector3 to)
    {
        PathNode hint = NearestNode(from, NodeFilter.AcceptAll, null).node;
        return TestLine(from, to, hint);
    }

    public bool TestLine(Vector3 from, Vector3 to, PathNode hint)
    {
        GraphHitInfo hit;
        return LinecastOnMesh(this, from, to, hint, false, 0f, out hit);
    }

    public bool TestLine(Vector3 from, Vector3 to, PathNode hint, out GraphHitInfo hit)
    {
        return LinecastOnMesh(this, from, to, hint, false, 0f, out hit);
    }

    // Int3.LengthSquared of an offset.
    static float LengthSquared(int x, int y, int z)
    {
        return (float)((double)x * x + (double)y * y + (double)z * z);
    }

    // Offsets up to this far (integer units, on each axis) scale to the direction's length
    // exactly in float, so the bound on the rounding of a side holds.
    const int kRoughReach = 16000;

    // The side of a corner at offset d from the walk's position: d rescaled to the direction's
    // length (Int3.ScaleToLength), each component rounded, dotted with the direction; 0 at d = 0.
    static long Side(int dx, int dy, int dz, int dix, int diy, int diz)
    {
        if ((dx | dy | dz) == 0)
            return 0;
        float length = (float)System.Math.Sqrt((double)dx * dx + (double)dy * dy + (double)dz * dz);
        if (length != 0f)
        {
            double l = length;
            dx = Int3.RoundHalfEven((double)(float)unchecked(dx * kLinecastDirectionLength) / l);
            dy = Int3.RoundHalfEven((double)(float)unchecked(dy * kLinecastDirectionLength) / l);
            dz = Int3.RoundHalfEven((double)(float)unchecked(dz * kLinecastDirectionLength) / l);
        }
        return unchecked(dx * dix + dy * diy + dz * diz);
    }

    static int Pick(int i, int v0, int v1, int v2)
    {
        return i == 0 ? v0 : i == 1 ? v1 : v2;
    }

    static long Pick(int i, long v0, long v1, long v2)
    {
        return i == 0 ? v0 : i == 1 ? v1 : v2;
    }

    // True when the line from startPoint to endPoint leaves the walkable triangles. In thick mode
    // the line must also pass every corner of a crossed edge at the given distance.
    public static bool LinecastOnMesh(ITriangleMeshGraph graph, Vector3 startPoint, Vector3 endPoint, PathNode hint,
                                      bool thick, float thickness, out GraphHitInfo hit)
    {
        Int3 end = Int3.FromVector3(endPoint);
        Int3 start = Int3.FromVector3(startPoint);
        if (thickness <= 0f)
            thick = false;
        hit = new GraphHitInfo();
        MeshGraphNode hintNode = hint as MeshGraphNode;
        if (hintNode == null)
        {
            Debug.LogError(GameLiterals.LinecastHintNotTriangle);
            return true;
        }
        if (start == end)
        {
            hit.node = hint;
            return false;
        }
        Int3[] verts = graph.Vertices;
        start = Int3.FromVector3(hintNode.ClosestPointOnTriangle(verts, startPoint));
        // The world points, the direction and its unit vector on plain numbers (a short walk is
        // a few steps, so these are a good part of it): the same float operations as
        // Int3.ToVector3, the vector difference, magnitude and Normalize.
        Vector3 startWorld, endWorld, dir, dirN;
        startWorld.x = Int3.ToWorld(start.x);
        startWorld.y = Int3.ToWorld(start.y);
        startWorld.z = Int3.ToWorld(start.z);
        endWorld.x = Int3.ToWorld(end.x);
        endWorld.y = Int3.ToWorld(end.y);
        endWorld.z = Int3.ToWorld(end.z);
        hit.origin = startWorld;

        // The walk is drawn where it can be seen: in the editor.
        bool draw = Application.isEditor;
        dir.x = endWorld.x - startWorld.x;
        dir.y = endWorld.y - startWorld.y;
        dir.z = endWorld.z - startWorld.z;
        float lineLength = (float)System.Math.Sqrt((float)(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z));
        if (lineLength > 9.99999975e-06f)
        {
            dirN.x = dir.x / lineLength;
            dirN.y = dir.y / lineLength;
            dirN.z = dir.z / lineLength;
        }
        else
        {
            dirN = Vector3.zero;
        }
        Int3 dirI = Int3.FromVector3(new Vector3(dirN.x * 10f, dirN.y * 10f, dirN.z * 10f));
        Vector3 up = Vector3.up;
        if (!draw)
        {
        }
        else if (thick)
        {
            Vector3 side = Vector3.Cross(dir, up).normalized;
            Debug.DrawLine(startWorld + side * thickness, endWorld + side * thickness, Color.black);
            Debug.DrawLine(startWorld - side * thickness, endWorld - side * thickness, Color.black);
        }
        else
        {
            Debug.DrawLine(startWorld - up, endWorld - up, Color.black);
        }

        Int3 current = start;
        int step = 0;
        MeshGraphNode previous = null;
        MeshGraphNode node = hintNode;
        if (!node.walkable)
        {
            hit.point = startWorld;
            hit.edgePoint = startWorld;
            return true;
        }
        // The walk runs once per crossed triangle and a path's smoothing asks for many walks, so
        // the step is written out on plain numbers: every value is formed by the same float,
        // double and integer operations, in the same order, as the vector and integer-position
        // helpers it stands for (ContainsPoint, ScaleToLength, Cross, SegmentIntersectionFactor,
        // Clamp01, the Int3 arithmetic, ProjectionFactor), so the walk and its answers are the same.
        int endX = end.x, endY = end.y, endZ = end.z;
        int dix = dirI.x, diy = dirI.y, diz = dirI.z;
        // Twice the most a side's rounding moves it, with room for the division's own rounding.
        double roughMargin = (dix < 0 ? -dix : dix) + (diy < 0 ? -diy : diy) + (diz < 0 ? -diz : diz) + 1e-6;
        float startX = startWorld.x, startY = startWorld.y, startZ = startWorld.z;
        float endWorldX = endWorld.x, endWorldZ = endWorld.z;
        float dirX = dir.x, dirZ = dir.z;
        // ProjectionFactor's direction and length (the line's), the same for every step.
        float unitX = dir.x / lineLength, unitY = dir.y / lineLength, unitZ = dir.z / lineLength;
        int curX = current.x, curY = current.y, curZ = current.z;
        while (true)
        {
            step++;
            if (curX == endX && curY == endY && curZ == endZ)
                break;
            int c0 = node.Vertex0, c1 = node.Vertex1, c2 = node.Vertex2;
            Int3 v0 = verts[c0], v1 = verts[c1], v2 = verts[c2];
            float x0 = Int3.ToWorld(v0.x), z0 = Int3.ToWorld(v0.z), x1 = Int3.ToWorld(v1.x), z1 = Int3.ToWorld(v1.z);
            float x2 = Int3.ToWorld(v2.x), z2 = Int3.ToWorld(v2.z);
            if ((x1 - x0) * (endWorldZ - z0) - (endWorldX - x0) * (z1 - z0) <= float.Epsilon &&
                (x2 - x1) * (endWorldZ - z1) - (endWorldX - x1) * (z2 - z1) <= float.Epsilon &&
                (x0 - x2) * (endWorldZ - z2) - (endWorldX - x2) * (z0 - z2) <= float.Epsilon)
                break;
            if (step > kLinecastStepLimit)
            {
                current = new Int3(curX, curY, curZ);
                if (draw)
                {
                    Debug.DrawLine(startWorld, startWorld + dirN * kLinecastGiveUpLineLength, Color.cyan);
                    Debug.DrawLine(Int3.ToVector3(current), Int3.ToVector3(current) + dirN * kLinecastGiveUpLineLength,
                                   Color.cyan);
                }
                Debug.LogError(GameLiterals.LinecastTooManySteps);
                Debug.Break();
                return true;
            }

            // How far along the walk direction each corner lies: the direction to it rescaled to
            // the walk direction's length (Int3.ScaleToLength), dotted with it; 0 for the corner
            // the walk stands on. Rounding each rescaled component moves the side by at most half
            // the direction's absolute sum from the unrounded side, which takes one division
            // instead of three and no rounding: a corner whose unrounded side leads both others
            // by more than twice that leads them rounded too. Only when none does, a corner is
            // too far off for the bound, or the sides themselves are wanted, are they rounded.
            long s0 = 0, s1 = 0, s2 = 0;
            double q0 = 0, q1 = 0, q2 = 0;
            bool roughOnly = true;
            int dx0 = unchecked(v0.x - curX), dy0 = unchecked(v0.y - curY), dz0 = unchecked(v0.z - curZ);
            int dx1 = unchecked(v1.x - curX), dy1 = unchecked(v1.y - curY), dz1 = unchecked(v1.z - curZ);
            int dx2 = unchecked(v2.x - curX), dy2 = unchecked(v2.y - curY), dz2 = unchecked(v2.z - curZ);
            if ((dx0 | dy0 | dz0) != 0)
            {
                if (dx0 > kRoughReach || dx0 < -kRoughReach || dy0 > kRoughReach || dy0 < -kRoughReach ||
                    dz0 > kRoughReach || dz0 < -kRoughReach)
                    roughOnly = false;
                double l = (float)System.Math.Sqrt((double)dx0 * dx0 + (double)dy0 * dy0 + (double)dz0 * dz0);
                q0 = ((long)dx0 * dix + (long)dy0 * diy + (long)dz0 * diz) * (double)kLinecastDirectionLength / l;
            }
            if ((dx1 | dy1 | dz1) != 0)
            {
                if (dx1 > kRoughReach || dx1 < -kRoughReach || dy1 > kRoughReach || dy1 < -kRoughReach ||
                    dz1 > kRoughReach || dz1 < -kRoughReach)
                    roughOnly = false;
                double l = (float)System.Math.Sqrt((double)dx1 * dx1 + (double)dy1 * dy1 + (double)dz1 * dz1);
                q1 = ((long)dx1 * dix + (long)dy1 * diy + (long)dz1 * diz) * (double)kLinecastDirectionLength / l;
            }
            if ((dx2 | dy2 | dz2) != 0)
            {
                if (dx2 > kRoughReach || dx2 < -kRoughReach || dy2 > kRoughReach || dy2 < -kRoughReach ||
                    dz2 > kRoughReach || dz2 < -kRoughReach)
                    roughOnly = false;
                double l = (float)System.Math.Sqrt((double)dx2 * dx2 + (double)dy2 * dy2 + (double)dz2 * dz2);
                q2 = ((long)dx2 * dix + (long)dy2 * diy + (long)dz2 * diz) * (double)kLinecastDirectionLength / l;
            }
            int best = q0 >= q1 ? (q0 >= q2 ? 0 : 2) : (q1 >= q2 ? 1 : 2);
            double lead = best == 0 ? (q1 > q2 ? q0 - q1 : q0 - q2)
                          : best == 1 ? (q0 > q2 ? q1 - q0 : q1 - q2)
                                      : (q0 > q1 ? q2 - q0 : q2 - q1);
            bool sided = false;
            if (!roughOnly || !(lead > roughMargin) || step == kLinecastFirstReportedStep ||
                step == kLinecastFirstReportedStep + 1)
            {
                s0 = Side(dx0, dy0, dz0, dix, diy, diz);
                s1 = Side(dx1, dy1, dz1, dix, diy, diz);
                s2 = Side(dx2, dy2, dz2, dix, diy, diz);
                sided = true;
                best = 0;
                if (s0 < s1)
                    best = 1;
                if ((best == 0 ? s0 : s1) < s2)
                    best = 2;
            }
            int a = best == 0 ? c0 : best == 1 ? c1 : c2;
            if (step == kLinecastFirstReportedStep || step == kLinecastFirstReportedStep + 1)
                Debug.Log(GameLiterals.LinecastStepStart + step.ToString(CultureInfo.InvariantCulture) +
                          GameLiterals.LinecastStepAt + node.position.ToString() + GameLiterals.LinecastStepSides +
                          s0.ToString(CultureInfo.InvariantCulture) + GameLiterals.LinecastStepSeparator +
                          s1.ToString(CultureInfo.InvariantCulture) + GameLiterals.LinecastStepSeparator +
                          s2.ToString(CultureInfo.InvariantCulture));

            // The second corner of the crossed edge lies on the other side of the line; the corners
            // run clockwise, so the side of the first tells which neighbour it is.
            Int3 va = verts[a];
            long o = ((long)unchecked(curX + dix) - curX) * ((long)va.z - curZ) -
                     ((long)va.x - curX) * ((long)unchecked(curZ + diz) - curZ);
            int second;
            if (o < 0)
                second = best == 0 ? 2 : best - 1;
            else if (o > 0)
                second = best == 2 ? 0 : best + 1;
            else
            {
                if (!sided)
                {
                    s0 = Side(dx0, dy0, dz0, dix, diy, diz);
                    s1 = Side(dx1, dy1, dz1, dix, diy, diz);
                    s2 = Side(dx2, dy2, dz2, dix, diy, diz);
                }
                int first = best == 0 ? 1 : 0, other = 3 - best - first;
                second = Pick(other, s0, s1, s2) > Pick(first, s0, s1, s2) ? other : first;
            }
            int b = second == 0 ? c0 : second == 1 ? c1 : c2;
            bool ok = true;
            // The crossing is taken on the line from the start, not from the rounded position
            // reached: the position is rounded to the integer grid at every step, and a line
            // pivoting on each rounded position would drift from the tested line.
            Int3 vb = verts[b];
            float ax = Int3.ToWorld(va.x), az = Int3.ToWorld(va.z);
            float bx = Int3.ToWorld(vb.x), bz = Int3.ToWorld(vb.z);
            Vector3 point;
            if (thick)
            {
                Vector3 aWorld = Int3.ToVector3(va), bWorld = Int3.ToVector3(vb);
                float t = PathPolygon.SegmentIntersectionFactor(aWorld, bWorld, startWorld, endWorld);
                if (t < 0f || t > 1f)
                {
                    Debug.LogError(GameLiterals.LinecastCrossingOutsideEdge);
                    hit.point = t >= 0f ? bWorld : aWorld;
                    return true;
                }
                point = aWorld + (bWorld - aWorld) * t;
                float edge = (bWorld - aWorld).magnitude;
                float along = t * edge;
                if (along - thickness < 0f)
                {
                    hit.point = aWorld;
                    return true;
                }
                if (edge < along + thickness)
                {
                    hit.point = bWorld;
                    return true;
                }
            }
            else
            {
                // SegmentIntersectionFactor(a, b, start, end), then Clamp01.
                float ex = bx - ax, ez = bz - az;
                float den = dirZ * ex - dirX * ez;
                float t = den == 0f ? -1f : (dirX * (az - startZ) - dirZ * (ax - startX)) / den;
                if (t == -1f)
                    ok = false;
                t = t > 1f ? 1f : t < 0f ? 0f : t;
                // a + (b - a) * t on the integer positions.
                int px = unchecked(va.x + Int3.RoundHalfEven((double)(float)unchecked(vb.x - va.x) * t));
                int py = unchecked(va.y + Int3.RoundHalfEven((double)(float)unchecked(vb.y - va.y) * t));
                int pz = unchecked(va.z + Int3.RoundHalfEven((double)(float)unchecked(vb.z - va.z) * t));
                point.x = Int3.ToWorld(px);
                point.y = Int3.ToWorld(py);
                point.z = Int3.ToWorld(pz);
                if (!ok)
                {
                    if (LengthSquared(unchecked(va.x - curX), unchecked(va.y - curY), unchecked(va.z - curZ)) <
                        LengthSquared(unchecked(endX - curX), unchecked(endY - curY), unchecked(endZ - curZ)))
                    {
                        point = Int3.ToVector3(va);
                        b = Pick(3 - best - second, c0, c1, c2);
                        vb = verts[b];
                        ok = true;
                    }
                    else
                    {
                        point = endWorld;
                        break;
                    }
                }
                // ProjectionFactor(start, end, point) > 1.
                if (((point.x - startX) * unitX + (point.y - startY) * unitY + (point.z - startZ) * unitZ) /
                        lineLength >
                    1f)
                    ok = false;
            }

            if (draw)
                Debug.DrawLine(Int3.ToVector3(va) + up * step, Int3.ToVector3(vb) + up * step, Color.magenta);
            MeshGraphNode next = null;
            bool backStep = false;
            PathNode[] links = node.links;
            if (links != null)
                for (int l = 0; l < links.Length; l++)
                {
                    MeshGraphNode other = links[l] as MeshGraphNode;
                    if (other == null || other == node)
                        continue;
                    int shared = 0;
                    if (other.Vertex0 == a || other.Vertex0 == b)
                        shared++;
                    if (other.Vertex1 == a || other.Vertex1 == b)
                        shared++;
                    if (other.Vertex2 == a || other.Vertex2 == b)
                        shared++;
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
            if (next == null || !ok || (next.flags & PathNode.WalkableFlag) == 0)
            {
                Vector3 aWorld = Int3.ToVector3(va);
                if (draw)
                    Debug.DrawLine(startWorld, point, Color.red);
                hit.edgePoint = aWorld;
                hit.edgeVector = Int3.ToVector3(vb) - aWorld;
                hit.point = point;
                hit.node = node;
                return true;
            }
            if (draw)
                Debug.DrawLine(Int3.ToVector3(node.position) + up * step,
                               Int3.ToVector3(next.position) + up * (step + 1), Color.green);
            previous = node;
            node = next;
            curX = Int3.RoundHalfEven((double)point.x * Int3.Precision);
            curY = Int3.RoundHalfEven((double)point.y * Int3.Precision);
            curZ = Int3.RoundHalfEven((double)point.z * Int3.Precision);
        }
        if (draw)
            Debug.DrawLine(startWorld, endWorld, Color.green);
        hit.node = node;
        return false;
    }
}
