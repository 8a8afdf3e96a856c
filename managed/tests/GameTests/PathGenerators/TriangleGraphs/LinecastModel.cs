// The triangle family's line test as it was first written, on the vector and integer-position
// helpers step by step: the model the written-out walk of MeshGraphType must answer as, hit for
// hit and float for float.
using System.Globalization;
using KorvaEngine;
using Pathfinding;

namespace TriangleGraphTests
{
    public static class LinecastModel
    {
        // How far along the walk direction a corner lies, by the direction to it rescaled to the
        // walk direction's length; 0 for the corner the walk stands on.
        static long Side(Int3 corner, Int3 current, Int3 dirI)
        {
            return corner == current ? 0 : Int3.Dot((corner - current).ScaleToLength(1000), dirI);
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
        public static bool Linecast(ITriangleMeshGraph graph, Vector3 startPoint, Vector3 endPoint, PathNode hint,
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
            Vector3 startWorld = Int3.ToVector3(start), endWorld = Int3.ToVector3(end);
            hit.origin = startWorld;

            // The walk is drawn where it can be seen: in the editor.
            bool draw = Application.isEditor;
            Vector3 dir = endWorld - startWorld;
            Vector3 dirN = dir.normalized;
            Int3 dirI = Int3.FromVector3(dirN * 10f);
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
            int c0, c1, c2;
            long s0, s1, s2;
            while (true)
            {
                step++;
                if (current == end)
                    break;
                if (MeshGraphType.ContainsPoint(node, endWorld, verts))
                    break;
                if (step > 200)
                {
                    if (draw)
                    {
                        Debug.DrawLine(startWorld, startWorld + dirN * 100f, Color.cyan);
                        Debug.DrawLine(Int3.ToVector3(current), Int3.ToVector3(current) + dirN * 100f,
                                       Color.cyan);
                    }
                    Debug.LogError(GameLiterals.LinecastTooManySteps);
                    Debug.Break();
                    return true;
                }

                c0 = node.Vertex0;
                c1 = node.Vertex1;
                c2 = node.Vertex2;
                s0 = Side(verts[c0], current, dirI);
                s1 = Side(verts[c1], current, dirI);
                s2 = Side(verts[c2], current, dirI);
                int best = 0;
                if (s0 < s1)
                    best = 1;
                if ((best == 0 ? s0 : s1) < s2)
                    best = 2;
                int a = Pick(best, c0, c1, c2);
                if (step == 70 || step == 70 + 1)
                    Debug.Log(GameLiterals.LinecastStepStart + step.ToString(CultureInfo.InvariantCulture) +
                              GameLiterals.LinecastStepAt + node.position.ToString() + GameLiterals.LinecastStepSides +
                              s0.ToString(CultureInfo.InvariantCulture) + GameLiterals.LinecastStepSeparator +
                              s1.ToString(CultureInfo.InvariantCulture) + GameLiterals.LinecastStepSeparator +
                              s2.ToString(CultureInfo.InvariantCulture));

                // The second corner of the crossed edge lies on the other side of the line; the corners
                // run clockwise, so the side of the first tells which neighbour it is.
                long o = MeshGraphType.Cross(current, current + dirI, verts[a]);
                int second;
                if (o < 0)
                    second = best == 0 ? 2 : best - 1;
                else if (o > 0)
                    second = best == 2 ? 0 : best + 1;
                else
                {
                    int first = best == 0 ? 1 : 0, other = 3 - best - first;
                    second = Pick(other, s0, s1, s2) > Pick(first, s0, s1, s2) ? other : first;
                }
                int b = Pick(second, c0, c1, c2);
                bool ok = true;
                // The crossing is taken on the line from the start, not from the rounded position
                // reached: the position is rounded to the integer grid at every step, and a line
                // pivoting on each rounded position would drift from the tested line.
                Vector3 aWorld = Int3.ToVector3(verts[a]), bWorld = Int3.ToVector3(verts[b]);
                Vector3 point;
                if (thick)
                {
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
                    float t = PathPolygon.SegmentIntersectionFactor(aWorld, bWorld, startWorld, endWorld);
                    if (t == -1f)
                        ok = false;
                    t = PathGeometry.Clamp01(t);
                    point = Int3.ToVector3(verts[a] + (verts[b] - verts[a]) * t);
                    if (!ok)
                    {
                        if ((verts[a] - current).LengthSquared < (end - current).LengthSquared)
                        {
                            point = aWorld;
                            b = Pick(3 - best - second, c0, c1, c2);
                            bWorld = Int3.ToVector3(verts[b]);
                            ok = true;
                        }
                        else
                        {
                            point = endWorld;
                            break;
                        }
                    }
                    if (PathGeometry.ProjectionFactor(startWorld, endWorld, point) > 1f)
                        ok = false;
                }

                if (draw)
                    Debug.DrawLine(aWorld + up * step, bWorld + up * step, Color.magenta);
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
                if (next == null || !ok || !next.walkable)
                {
                    if (draw)
                        Debug.DrawLine(startWorld, point, Color.red);
                    hit.edgePoint = aWorld;
                    hit.edgeVector = bWorld - aWorld;
                    hit.point = point;
                    hit.node = node;
                    return true;
                }
                if (draw)
                    Debug.DrawLine(Int3.ToVector3(node.position) + up * step,
                                   Int3.ToVector3(next.position) + up * (step + 1), Color.green);
                previous = node;
                node = next;
                current = Int3.FromVector3(point);
            }
            if (draw)
                Debug.DrawLine(startWorld, endWorld, Color.green);
            hit.node = node;
            return false;
        }
    }
}
