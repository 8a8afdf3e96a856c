// When the graphs take the region updates and work that obstacles ask for: never during a search,
// at most once per graphUpdateInterval of real time while throttled, requests newest first, and
// every run followed by a renumbering of the areas and GraphsChanged.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

public partial class PathFinder
{
    // A re-evaluation of the graphs inside the box, with the request's default settings.
    public void RequestGraphUpdate(Bounds bounds)
    {
        QueueGraphUpdate(new GraphUpdateRequest(bounds));
    }

    // Requests queued while updates are being applied join that run.
    public void QueueGraphUpdate(GraphUpdateRequest request)
    {
        if (pendingGraphUpdates == null)
            pendingGraphUpdates = new Stack<GraphUpdateRequest>();
        pendingGraphUpdates.Push(request);
        if (applyingGraphUpdates)
            return;
        ScheduleGraphUpdates();
    }

    // Work runs in the next run of updates, early work before it.
    public void AddGraphWork(VoidCallback work, VoidCallback earlyWork)
    {
        updateWork += work;
        if (earlyWork != null)
            updateWorkEarly += earlyWork;
        ScheduleGraphUpdates();
    }

    void ScheduleGraphUpdates()
    {
        if (throttleGraphUpdates && Time.realtimeSinceStartup - lastGraphUpdateTime < graphUpdateInterval)
        {
            if (!graphUpdateWaitRunning)
                StartCoroutine(WaitThenApplyUpdates());
            return;
        }
        if (searchOnWorker)
        {
            lock (pathLock)
                ApplyGraphUpdates();
            return;
        }
        HookGraphUpdates();
    }

    // Frame-sliced: the processor raises SearchHook before its next search and on idle frames.
    void HookGraphUpdates()
    {
        if (graphUpdateHookSet)
            return;
        graphUpdateHookSet = true;
        SearchHook += ApplyGraphUpdatesHook;
    }

    void ApplyGraphUpdatesHook(Path ignored)
    {
        SearchHook -= ApplyGraphUpdatesHook;
        graphUpdateHookSet = false;
        ApplyGraphUpdates();
    }

    // Waits out the rest of the interval since the last run, measured once when it starts.
    IEnumerator WaitThenApplyUpdates()
    {
        graphUpdateWaitRunning = true;
        yield return new WaitForSeconds(graphUpdateInterval - (Time.realtimeSinceStartup - lastGraphUpdateTime));
        if (searchOnWorker)
        {
            lock (pathLock)
                ApplyGraphUpdates();
        }
        else
        {
            HookGraphUpdates();
        }
        graphUpdateWaitRunning = false;
    }

    public void ApplyGraphUpdates()
    {
        applyingGraphUpdates = true;
        lastGraphUpdateTime = Time.realtimeSinceStartup;
        try
        {
            VoidCallback early = updateWorkEarly;
            if (early != null)
            {
                updateWorkEarly = null;
                early();
            }
            VoidCallback work = updateWork;
            if (work != null)
            {
                updateWork = null;
                work();
            }
            Stack<GraphUpdateRequest> pending = pendingGraphUpdates;
            if (pending != null)
            {
                PathGraphStore store = Store;
                while (pending.Count > 0)
                {
                    GraphUpdateRequest request = pending.Pop();
                    foreach (NavGraph graph in store.EachUpdatableGraph())
                    {
                        if (request.filter != null && !request.filter.AcceptsGraph(store.IndexOfGraph(graph), graph))
                            continue;
                        ((IRegionUpdatable)graph).ApplyRegionUpdate(request);
                    }
                }
            }
        }
        finally
        {
            // A failing callback must not leave every later request waiting for a run that ended.
            applyingGraphUpdates = false;
        }
        NumberAreas();
        if (GraphsChanged != null)
            GraphsChanged(this);
    }
}
