// A graph that can give the corridor of a path over its nodes: the portals (shared edges)
// between consecutive nodes, split into a left and a right point list, for the funnel modifier.
using System.Collections.Generic;
using KorvaEngine;

public interface ICorridorGraph
{
    void BuildCorridor(PathNode[] path, int start, int end, List<Vector3> left, List<Vector3> right);
    void AddCorridorPortal(PathNode from, PathNode to, List<Vector3> left, List<Vector3> right);
}
