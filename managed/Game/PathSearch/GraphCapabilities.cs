// The optional capabilities of a graph type, each an interface the path finder, the graph store
// and the serializer look for: saving settings and nodes, region updates, line tests, portals.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

// Settings saved as keyed values; also the interface of a settings object saved under one key.
public interface ISettingsPersistence
{
    void WriteSettings(PathGraphSerializer serializer);
    void ReadSettings(PathGraphSerializer serializer);
}

// A graph that saves its own node data around the serializer's node records.
public interface IGraphPersistence : ISettingsPersistence
{
    void WriteNodes(PathNode[] nodes, PathGraphSerializer serializer);
    void ReadNodes(PathNode[] nodes, PathGraphSerializer serializer);
    PathNode[] AllocateNodes(int count); // the nodes the serializer then fills
}

public interface IRegionUpdatable
{
    void ApplyRegionUpdate(GraphUpdateRequest request); // the nodes inside request.bounds
}

public interface ILineTestable
{
    bool TestLine(Vector3 from, Vector3 to); // true when the straight line is blocked
    bool TestLine(Vector3 from, Vector3 to, PathNode hint);
    bool TestLine(Vector3 from, Vector3 to, PathNode hint, out GraphHitInfo hit);
}

// Portals between consecutive nodes of a path, for path smoothing.
public interface IPortalSource
{
    void CollectPortals(PathNode[] path, int start, int end, List<Vector3> left, List<Vector3> right);
    void AppendPortal(PathNode from, PathNode to, List<Vector3> left, List<Vector3> right);
}
