// Keeps the graphs in step with its object's collider while the object moves: once the last
// updated box sticks out of the current bounds by more than threshold on any side, it orders
// updates over the old and the new region, either re-evaluating them or (blocksArea) marking the
// collider's box unwalkable and the box it left walkable. A destroyed collider gets one last
// re-evaluation of the box it covered.
using System.Collections;
using KorvaEngine;

public class GraphUpdateArea : MonoBehaviour
{
    public Collider areaCollider;
    public float threshold = 1f;  // world units
    public float interval = 0.2f; // seconds
    public bool blocksArea;
    public Bounds lastBounds;
    public bool updatePending;

    void Start()
    {
        areaCollider = collider;
        if (areaCollider == null)
            Debug.LogError(GameLiterals.UpdateAreaWithoutCollider);
        StartCoroutine(WatchBounds());
    }

    IEnumerator WatchBounds()
    {
        if (areaCollider == null || PathFinder.current == null)
        {
            Debug.LogWarning(GameLiterals.UpdateAreaNotWatching);
            yield break;
        }
        while (areaCollider != null)
        {
            while (updatePending)
                yield return new WaitForSeconds(interval);
            // RefreshBounds clears the flag also for a collider that is gone.
            if (areaCollider == null)
                break;
            Bounds b = areaCollider.bounds;
            Bounds m = b;
            m.Encapsulate(lastBounds);
            Vector3 dMin = m.min - b.min;
            Vector3 dMax = m.max - b.max;
            if (Overhangs(dMin) || Overhangs(dMax))
            {
                PathFinder finder = PathFinder.current;
                if (finder != null)
                {
                    updatePending = true;
                    finder.AddGraphWork(RefreshBounds, BlockCurrentBounds);
                }
            }
            yield return new WaitForSeconds(interval);
        }
        FinalUpdate();
    }

    // More than threshold on an axis; a NaN component does not count.
    bool Overhangs(Vector3 d)
    {
        return threshold < Mathf.Abs(d.x) || threshold < Mathf.Abs(d.y) || threshold < Mathf.Abs(d.z);
    }

    static GraphUpdateRequest WalkabilityRequest(Bounds bounds, bool walkable)
    {
        GraphUpdateRequest request = new GraphUpdateRequest(bounds);
        request.rescan = false;
        request.changeWalkability = true;
        request.walkableValue = walkable;
        return request;
    }

    void BlockCurrentBounds()
    {
        PathFinder finder = PathFinder.current;
        if (areaCollider == null || !blocksArea || finder == null)
            return;
        finder.QueueGraphUpdate(WalkabilityRequest(areaCollider.bounds, false));
    }

    void RefreshBounds()
    {
        if (areaCollider == null)
        {
            // The watch routine then leaves its wait and ends through FinalUpdate.
            updatePending = false;
            return;
        }
        updatePending = false;
        PathFinder finder = PathFinder.current;
        Bounds n = areaCollider.bounds;
        if (finder != null)
        {
            if (blocksArea)
            {
                finder.QueueGraphUpdate(WalkabilityRequest(lastBounds, true));
            }
            else
            {
                Bounds u = n;
                u.Encapsulate(lastBounds);
                if (Volume(u) < Volume(n) + Volume(lastBounds))
                {
                    finder.RequestGraphUpdate(u);
                }
                else
                {
                    finder.RequestGraphUpdate(lastBounds);
                    finder.RequestGraphUpdate(n);
                }
            }
        }
        lastBounds = n;
    }

    void FinalUpdate()
    {
        PathFinder finder = PathFinder.current;
        if (finder != null)
            finder.QueueGraphUpdate(new GraphUpdateRequest(lastBounds));
    }

    public static float Volume(Bounds b)
    {
        Vector3 s = b.size;
        return Mathf.Abs(s.x * s.y * s.z);
    }
}
