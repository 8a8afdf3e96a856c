// The callback types of the path search: its events and deferred work.
using Pathfinding;

public delegate void VoidCallback();
public delegate void PathCallback(Path path);
public delegate void GraphCallback(NavGraph graph);
public delegate void PathfinderCallback(PathFinder finder);
