// A graph of points placed by hand: the scene objects of a tag, or the children (or all the
// descendants) of a root transform. A scan makes one node per point and links every pair that
// passes the distance test, the per-axis limits and, optionally, a physics line of sight in both
// directions; region updates re-test the links whose segment meets the update's box. Only the
// settings are saved; the nodes exist after a scan.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

public class PointGraphType : NavGraph, IGraphPersistence, IRegionUpdatable
{
    public Transform RootTransform;
    public string NodeTag;
    public float MaxLinkDistance;    // 0: no limit
    public Vector3 AxisLimits;       // a component of about 0: no limit on that axis
    public bool UseRaycast = true;   // not saved
    public bool UseSphereCast;
    public float SphereCastRadius = 1f;
    public bool IncludeDescendants = true;
    public int RaycastMask;

    const int kListCapacity = 3;

    public override void ScanGraph()
    {
        if (RootTransform == null)
        {
            GameObject[] tagged = GameObject.FindGameObjectsWithTag(NodeTag);
            if (tagged == null)
            {
                nodeArray = new PathNode[0];
                return;
            }
            nodeArray = AllocateNodes(tagged.Length);
            for (int i = 0; i < tagged.Length; i++)
                Place(nodeArray[i], tagged[i].transform);
        }
        else if (!IncludeDescendants)
        {
            nodeArray = AllocateNodes(RootTransform.childCount);
            int i = 0;
            foreach (Transform child in RootTransform)
                Place(nodeArray[i++], child);
        }
        else
        {
            nodeArray = AllocateNodes(CountDescendants(RootTransform));
            AddDescendants(0, RootTransform);
        }
        LinkAll();
    }

    static void Place(PathNode node, Transform point)
    {
        node.position = Int3.FromVector3(point.position);
        node.walkable = true;
    }

    public int CountDescendants(Transform t)
    {
        int count = 0;
        foreach (Transform child in t)
            count += 1 + CountDescendants(child);
        return count;
    }

    // Fills the nodes from index on in depth-first pre-order; returns the index after the last.
    public int AddDescendants(int index, Transform t)
    {
        foreach (Transform child in t)
        {
            Place(nodeArray[index++], child);
            index = AddDescendants(index, child);
        }
        return index;
    }

    // Every pair in both orders, each node with itself too (a link of cost 0 that changes
    // nothing in a search). The world positions are converted once for all n² tests.
    void LinkAll()
    {
        List<PathNode> links = new List<PathNode>(kListCapacity);
        List<int> costs = new List<int>(kListCapacity);
        Vector3[] world = new Vector3[nodeArray.Length];
        for (int i = 0; i < world.Length; i++)
            world[i] = Int3.ToVector3(nodeArray[i].position);
        for (int i = 0; i < nodeArray.Length; i++)
        {
            PathNode a = nodeArray[i];
            links.Clear();
            costs.Clear();
            for (int j = 0; j < nodeArray.Length; j++)
            {
                PathNode b = nodeArray[j];
                float distance;
                if (IsValidConnection(a, b, world[i], world[j], out distance))
                {
                    links.Add(b);
                    costs.Add(LinkCost(a, b));
                }
            }
            a.links = links.ToArray();
            a.linkCosts = costs.ToArray();
        }
    }

    // In the integer units of the positions, as every graph's costs and the search's estimates.
    static int LinkCost(PathNode a, PathNode b)
    {
        return (a.position - b.position).CostLength;
    }

    public bool IsValidConnection(PathNode a, PathNode b, out float distance)
    {
        return IsValidConnection(a, b, Int3.ToVector3(a.position), Int3.ToVector3(b.position), out distance);
    }

    bool IsValidConnection(PathNode a, PathNode b, Vector3 pa, Vector3 pb, out float distance)
    {
        distance = 0f;
        if (!a.walkable || !b.walkable)
            return false;
        Vector3 d = Int3.ToVector3(a.position - b.position);
        if (!Mathf.Approximately(AxisLimits.x, 0f) && System.Math.Abs(d.x) > AxisLimits.x)
            return false;
        if (!Mathf.Approximately(AxisLimits.y, 0f) && System.Math.Abs(d.y) > AxisLimits.y)
            return false;
        if (!Mathf.Approximately(AxisLimits.z, 0f) && System.Math.Abs(d.z) > AxisLimits.z)
            return false;
        distance = d.magnitude;
        if (MaxLinkDistance != 0f && !(distance < MaxLinkDistance))
            return false;
        if (!UseRaycast)
            return true;
        Ray there = new Ray(pa, pb - pa), back = new Ray(pb, pa - pb);
        if (UseSphereCast)
            return !Physics.SphereCast(there, SphereCastRadius, distance, RaycastMask) &&
                   !Physics.SphereCast(back, SphereCastRadius, distance, RaycastMask);
        return !Physics.Raycast(there, distance, RaycastMask) && !Physics.Raycast(back, distance, RaycastMask);
    }

    // Applies the request to the nodes inside its box; with re-scanning, re-tests the links of
    // the pairs whose segment meets the box (grown by the sphere's diameter for sphere casts).
    public void ApplyRegionUpdate(GraphUpdateRequest request)
    {
        if (nodeArray == null)
            return;
        for (int i = 0; i < nodeArray.Length; i++)
            if (request.bounds.Contains(Int3.ToVector3(nodeArray[i].position)))
                request.ApplyToNode(nodeArray[i]);
        if (!request.rescan)
            return;
        Bounds box = request.bounds;
        if (UseSphereCast)
            box.Expand(2f * SphereCastRadius);
        List<PathNode> links = new List<PathNode>();
        List<int> costs = new List<int>();
        for (int i = 0; i < nodeArray.Length; i++)
        {
            PathNode a = nodeArray[i];
            Vector3 pa = Int3.ToVector3(a.position);
            bool changed = false;
            for (int j = 0; j < nodeArray.Length; j++)
            {
                if (j == i)
                    continue;
                PathNode b = nodeArray[j];
                if (!PathPolygon.SegmentIntersectsBox(box, pa, Int3.ToVector3(b.position)))
                    continue;
                float distance;
                bool linked = a.HasLink(b);
                if (linked == IsValidConnection(a, b, out distance))
                    continue;
                if (!changed)
                {
                    links.Clear();
                    costs.Clear();
                    if (a.links != null)
                    {
                        links.AddRange(a.links);
                        costs.AddRange(a.linkCosts);
                    }
                    changed = true;
                }
                if (!linked)
                {
                    links.Add(b);
                    costs.Add(LinkCost(a, b));
                }
                else
                {
                    int at = links.IndexOf(b);
                    if (at >= 0)
                    {
                        links.RemoveAt(at);
                        costs.RemoveAt(at);
                    }
                }
            }
            if (changed)
            {
                a.links = links.ToArray();
                a.linkCosts = costs.ToArray();
            }
        }
    }

    public void WriteSettings(PathGraphSerializer serializer)
    {
        serializer.PutObjectRef(GameLiterals.PointRootKey, RootTransform);
        serializer.PutSetting(GameLiterals.PointMaxDistanceKey, MaxLinkDistance);
        serializer.PutSetting(GameLiterals.PointAxisLimitsKey, AxisLimits);
        serializer.PutSetting(GameLiterals.PointMaskKey, RaycastMask);
        serializer.PutSetting(GameLiterals.TesterThickProbeKey, UseSphereCast);
        serializer.PutSetting(GameLiterals.PointSphereRadiusKey, SphereCastRadius);
        serializer.PutSetting(GameLiterals.PointTagKey, NodeTag);
        serializer.PutSetting(GameLiterals.PointDescendantsKey, IncludeDescendants);
    }

    // Every key without a default: a missing one gives null, 0, the zero vector or false.
    public void ReadSettings(PathGraphSerializer serializer)
    {
        RootTransform = (Transform)serializer.TakeObjectRef(GameLiterals.PointRootKey, typeof(Transform), null);
        MaxLinkDistance = (float)serializer.TakeSetting(GameLiterals.PointMaxDistanceKey, typeof(float), null);
        AxisLimits = (Vector3)serializer.TakeSetting(GameLiterals.PointAxisLimitsKey, typeof(Vector3), null);
        RaycastMask = (int)serializer.TakeSetting(GameLiterals.PointMaskKey, typeof(int), null);
        UseSphereCast = (bool)serializer.TakeSetting(GameLiterals.TesterThickProbeKey, typeof(bool), null);
        SphereCastRadius = (float)serializer.TakeSetting(GameLiterals.PointSphereRadiusKey, typeof(float), null);
        NodeTag = (string)serializer.TakeSetting(GameLiterals.PointTagKey, typeof(string), null);
        IncludeDescendants = (bool)serializer.TakeSetting(GameLiterals.PointDescendantsKey, typeof(bool), null);
    }

    // The nodes are not saved: a loaded point graph gets them with its next scan.
    public void WriteNodes(PathNode[] nodes, PathGraphSerializer serializer)
    {
    }

    public void ReadNodes(PathNode[] nodes, PathGraphSerializer serializer)
    {
    }
}
