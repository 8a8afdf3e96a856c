// The base of path modifiers that are scene components: registered with the path requester of
// their object while they live. Also the conversions between the kinds of path data.
using KorvaEngine;
using Pathfinding;

public abstract class PathModifierBehaviour : MonoBehaviour, IPathPostProcessor
{
    public PathRequester requester;
    public int priority;

    void Awake()
    {
        Register();
    }

    void OnDestroy()
    {
        Unregister();
    }

    public void Register()
    {
        requester = GetComponent<PathRequester>();
        if (requester != null)
            requester.AddModifier(this);
    }

    public void Unregister()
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

    public virtual PathNode[] ModifyNodes(PathNode[] nodes, Vector3 start, Vector3 end)
    {
        return nodes;
    }

    public virtual Vector3[] NodesToPoints(PathNode[] nodes, Vector3 start, Vector3 end, int first, int end_,
                                           NavGraph graph)
    {
        Vector3[] points = new Vector3[end_ - first];
        for (int i = first; i < end_; i++)
            points[i - first] = Int3.ToVector3(nodes[i].position);
        return points;
    }

    public virtual Vector3[] ModifyVectors(Path path, Vector3 point)
    {
        return path.points;
    }

    public static bool ContainsAll(PathDataKind a, PathDataKind b)
    {
        return (a & b) == b;
    }

    public static bool ContainsAny(PathDataKind a, PathDataKind b)
    {
        return (a & b) != 0;
    }

    // The kinds the given ones can be turned into.
    public static PathDataKind ReachableKinds(PathDataKind kinds)
    {
        if (kinds == PathDataKind.All)
            return PathDataKind.All;
        PathDataKind reachable = kinds;
        if (ContainsAny(kinds, PathDataKind.NodePathUnmodified | PathDataKind.NodePath))
            reachable |= PathDataKind.VectorPath;
        if (ContainsAny(kinds, PathDataKind.NodePathUnmodified))
            reachable |= PathDataKind.VectorPathUnmodified;
        if (ContainsAny(kinds, PathDataKind.VectorPathUnmodified))
            reachable |= PathDataKind.VectorPath;
        return reachable;
    }

    public static bool CanConvert(PathDataKind have, PathDataKind want)
    {
        return (want & ReachableKinds(have)) != 0;
    }

    // Feeds a modifier that wants the given kinds from what the path holds: what it holds when
    // that serves, the node positions as the vector path when that is needed, None when the
    // kinds cannot be reached.
    public static PathDataKind ConvertPathData(Path path, PathDataKind have, PathDataKind want)
    {
        if (!CanConvert(have, want))
        {
            Debug.LogError(GameLiterals.ModifierCannotConvertStart + have + GameLiterals.ModifierCannotConvertMiddle +
                           want);
            return PathDataKind.None;
        }
        if ((have & want) != 0)
            return have;
        if (ContainsAny(have, PathDataKind.NodePathUnmodified | PathDataKind.NodePath) &&
            ContainsAny(want, PathDataKind.VectorPathUnmodified | PathDataKind.VectorPath))
        {
            PathNode[] nodes = path.nodes;
            Vector3[] points = new Vector3[nodes.Length];
            for (int i = 0; i < nodes.Length; i++)
                points[i] = Int3.ToVector3(nodes[i].position);
            path.points = points;
            PathDataKind made = PathDataKind.VectorPath;
            if (ContainsAny(have, PathDataKind.NodePathUnmodified))
                made |= PathDataKind.VectorPathUnmodified;
            return made;
        }
        Debug.LogError(GameLiterals.ModifierNoConversionStart + have + GameLiterals.ModifierNoConversionNumber +
                       (int)have + GameLiterals.ModifierNoConversionMiddle + want +
                       GameLiterals.ModifierNoConversionNumber + (int)want + GameLiterals.ModifierNoConversionEnd);
        return PathDataKind.None;
    }
}
