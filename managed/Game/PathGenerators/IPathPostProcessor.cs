// The contract between a path requester and its modifiers: a priority, what the modifier needs
// and leaves, and its hooks for the three passes (before the search, on the raw result, and the
// modification proper).
using Pathfinding;

public interface IPathPostProcessor
{
    int Priority { get; set; }
    PathDataKind InputKind { get; }
    PathDataKind OutputKind { get; }
    void ApplyUnmodified(Path path);
    void Apply(Path path, PathDataKind source);
    void PreProcess(Path path);
}
