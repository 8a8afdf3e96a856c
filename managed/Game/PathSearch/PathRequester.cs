// What a unit asks for paths through: it takes a path, runs its modifiers before the search,
// queues it, and once the path finder answers runs the modifiers on the result and calls the
// unit back. One request is in flight at a time: a new one cancels the previous one if that has
// not been answered, and answers to any other than the latest request are ignored.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

public class PathRequester : MonoBehaviour
{
    public DefaultPathModifier defaultModifier = new DefaultPathModifier();
    public PathCallback pathListener;       // every completed path, after the request's callback
    public PathCallback beforeSearchHook;
    public PathCallback rawPathHook;
    public PathCallback finalPathHook;
    public Vector3[] lastVectorPath;
    public PathNode[] lastNodePath;
    public Path currentPath;
    public PathNode lastStartNode;          // the next request's start hint
    public PathNode lastEndNode;            // the next request's end hint
    public PathCallback requestCallback;
    public List<IPathPostProcessor> modifiers = new List<IPathPostProcessor>();
    public bool drawGizmos = true;
    public bool drawNodePath;
    public int latestRequestId;

    public const int kBeforeSearch = 0;
    public const int kRawPath = 1;
    public const int kFinalPath = 2;

    void Awake()
    {
        defaultModifier.Attach(this);
    }

    void OnDestroy()
    {
        defaultModifier.Detach(this);
    }

    // A path from start to end for the graphs of the mask (bit i: graph i; -1: all).
    public Path RequestPath(Vector3 start, Vector3 end, PathCallback callback, int graphMask)
    {
        Path path = PathFinder.TakeRecycledPath();
        path.Setup(start, end, null, true);
        return StartPathRequest(path, callback, graphMask);
    }

    // Paths from the start to each of the ends, in one search; searchAll false stops at the
    // cheapest one.
    public Path RequestMultiGoalPath(Vector3 start, Vector3[] ends, bool searchAll, PathCallback callback,
                                     int graphMask)
    {
        MultiGoalPath path = new MultiGoalPath(start, ends, null, null);
        path.searchAll = searchAll;
        return StartMultiGoalRequest(path, callback, graphMask);
    }

    // Paths from each of the starts to the end, searched from the end.
    public Path RequestMultiStartPath(Vector3[] starts, Vector3 end, bool searchAll, PathCallback callback,
                                      int graphMask)
    {
        MultiGoalPath path = new MultiGoalPath(starts, end, null, null);
        path.searchAll = searchAll;
        return StartMultiGoalRequest(path, callback, graphMask);
    }

    // Each target's result runs the modifiers without the unit's callback; the unit is called
    // once, with the whole path, without running them again.
    public Path StartMultiGoalRequest(MultiGoalPath path, PathCallback callback, int graphMask)
    {
        CancelUnanswered(true);
        int targets = path.targetPoints == null ? 0 : path.targetPoints.Length;
        path.targetCallbacks = new PathCallback[targets];
        for (int i = 0; i < targets; i++)
            path.targetCallbacks[i] = HandlePartialCompletion;
        path.completionCallback += HandleMultiCompletion;
        path.nodeConstraint.graphBits = graphMask;
        currentPath = path;
        requestCallback = callback;
        latestRequestId = path.searchId;
        ApplyModifiers(kBeforeSearch, path);
        PathFinder.QueuePath(path);
        return path;
    }

    // Fails the latest request when it has not been answered yet.
    void CancelUnanswered(bool multiGoal)
    {
        if (currentPath != null && !currentPath.delivered && latestRequestId == currentPath.searchId)
        {
            currentPath.errorText += multiGoal ? GameLiterals.MultiRequestCancelled
                                               : GameLiterals.RequestCancelled + gameObject.name;
            currentPath.failed = true;
        }
    }

    public Path StartPathRequest(Path path, PathCallback callback, int graphMask)
    {
        // The caller's graph mask holds for a multi-goal path too.
        if (path.GetType() == typeof(MultiGoalPath))
            return StartMultiGoalRequest((MultiGoalPath)path, callback, graphMask);
        CancelUnanswered(false);
        currentPath = path;
        path.completionCallback += HandleCompletion;
        path.nodeConstraint.graphBits = graphMask;
        requestCallback = callback;
        if (path.startHintNode == null)
            path.startHintNode = lastStartNode;
        if (path.endHintNode == null)
            path.endHintNode = lastEndNode;
        latestRequestId = path.searchId;
        ApplyModifiers(kBeforeSearch, path);
        PathFinder.QueuePath(path);
        return path;
    }

    // Waits one frame, then runs the pre-search pass and queues the path.
    public IEnumerator QueueNextFrame(Path path)
    {
        yield return null;
        ApplyModifiers(kBeforeSearch, path);
        PathFinder.QueuePath(path);
    }

    public void HandleCompletion(Path path)
    {
        FinishPath(path, true, true);
    }

    public void HandlePartialCompletion(Path path)
    {
        FinishPath(path, true, false);
    }

    public void HandleMultiCompletion(Path path)
    {
        FinishPath(path, false, true);
    }

    public void AddModifier(IPathPostProcessor modifier)
    {
        if (modifiers == null)
            modifiers = new List<IPathPostProcessor>(1);
        modifiers.Add(modifier);
    }

    public void RemoveModifier(IPathPostProcessor modifier)
    {
        if (modifiers != null)
            modifiers.Remove(modifier);
    }

    public void FinishPath(Path path, bool runModifiers, bool sendCallbacks)
    {
        if (this == null || path == null || path != currentPath)
            return;
        lastStartNode = path.startNode;
        lastEndNode = path.endNode;
        if (!path.failed && runModifiers)
        {
            ApplyModifiers(kRawPath, path);
            ApplyModifiers(kFinalPath, path);
        }
        if (!sendCallbacks)
            return;
        if (requestCallback != null)
            requestCallback(path);
        if (pathListener != null)
            pathListener(path);
        lastNodePath = path.nodes;
        lastVectorPath = path.points;
    }

    // One pass of the modifiers, highest priority first (equal priorities in registration order).
    public void ApplyModifiers(int pass, Path path)
    {
        List<IPathPostProcessor> list = modifiers;
        if (list == null)
            return;
        for (bool swapped = true; swapped;)
        {
            swapped = false;
            for (int i = 0; i + 1 < list.Count; i++)
            {
                if (list[i].Priority < list[i + 1].Priority)
                {
                    IPathPostProcessor first = list[i];
                    list[i] = list[i + 1];
                    list[i + 1] = first;
                    swapped = true;
                }
            }
        }
        PathCallback hook = pass == kBeforeSearch ? beforeSearchHook : pass == kRawPath ? rawPathHook
                          : pass == kFinalPath ? finalPathHook : null;
        if (hook != null)
            hook(path);
        if (pass == kBeforeSearch)
        {
            for (int i = 0; i < list.Count; i++)
                list[i].PreProcess(path);
        }
        else if (pass == kRawPath)
        {
            for (int i = 0; i < list.Count; i++)
                list[i].ApplyUnmodified(path);
        }
        else if (pass == kFinalPath)
        {
            PathDataKind have = PathDataKind.All;
            for (int i = 0; i < list.Count; i++)
            {
                PathDataKind fed = PathModifierBehaviour.ConvertPathData(path, have, list[i].InputKind);
                if (fed == PathDataKind.None)
                {
                    Debug.Log(GameLiterals.ModifierChainStart +
                              (i > 0 ? list[i - 1].GetType().Name : GameLiterals.ModifierChainNoPrevious) +
                              GameLiterals.ModifierChainMiddle + list[i].GetType().Name +
                              GameLiterals.ModifierChainEnd);
                    return;
                }
                list[i].Apply(path, fed);
                have = list[i].OutputKind;
            }
        }
    }

    void OnDrawGizmos()
    {
        DrawGizmos();
    }

    public void DrawGizmos()
    {
        if (lastNodePath == null || !drawGizmos)
            return;
        if (drawNodePath)
        {
            Gizmos.color = new Color(0.7f, 0.5f, 0.1f, 0.5f);
            for (int i = 0; i + 1 < lastNodePath.Length; i++)
                Gizmos.DrawLine(Int3.ToVector3(lastNodePath[i].position), Int3.ToVector3(lastNodePath[i + 1].position));
        }
        if (lastVectorPath != null)
        {
            Gizmos.color = new Color(0f, 1f, 0f, 1f);
            for (int i = 0; i + 1 < lastVectorPath.Length; i++)
                Gizmos.DrawLine(lastVectorPath[i], lastVectorPath[i + 1]);
        }
    }
}
