// The base of path modifiers that are plain objects, attached to a path requester by code.
using Pathfinding;

public abstract class PathModifierCore : IPathPostProcessor
{
    public PathRequester owner;
    public int priority;

    public void Attach(PathRequester requester)
    {
        owner = requester;
        if (requester != null)
            requester.AddModifier(this);
    }

    public void Detach(PathRequester requester)
    {
        if (requester != null)
            requester.RemoveModifier(this);
    }

    public virtual int Priority
    {
        get { return priority; }
        set { priority = value; }
    }

    public abstract PathDataKind InputKind { get; }
    public abstract PathDataKind OutputKind { get; }
    public virtual void ApplyUnmodified(Path path) {}
    public abstract void Apply(Path path, PathDataKind source);
    public virtual void PreProcess(Path path) {}
}
