// The base of every navigation graph. Filters take graphs by this type; the graph's own state
// and operations are built with the graph types.
namespace Pathfinding
{
    public abstract class NavGraph
    {
    }
}
