// Makes its object follow a target over the graphs: asks its requester for a path to the target
// again and again (at most every repathInterval seconds), steers to the waypoints with a limited
// turn rate and moves through a mesh clamp or the character controller.
using System.Collections;
using KorvaEngine;
using Pathfinding;

public class PathMover : MonoBehaviour
{
    const float kCircleStep = 0.1f;
    const float kTwoPi = 6.28318548f;

    public Transform target;
    public PathRequester requester;
    public CharacterController controller;
    public MeshClampMover clamp;
    public Transform cachedTransform;
    public Vector3[] waypoints;
    public float repathInterval = 0.1f;
    public float waypointRadius = 1f;
    public float arrivalFactor = 0.2f;
    public float moveSpeed = 5f;
    public float turnSpeed = 1f;
    public bool showDebug;
    public float lastRepathTime = -9999f;
    public int waypointIndex;

    bool m_ReportedNoMover;

    void Start()
    {
        requester = GetComponent<PathRequester>();
        controller = GetComponent<CharacterController>();
        clamp = GetComponent<MeshClampMover>();
        cachedTransform = transform;
        RequestNewPath();
    }

    // The hook for behaviours that react to reaching the last waypoint.
    public virtual void OnArrived()
    {
    }

    public virtual void RequestNewPath()
    {
        lastRepathTime = Time.time;
        if (requester != null && target != null)
            requester.RequestPath(cachedTransform.position, target.position, OnPathReady, -1);
        else
            StartCoroutine(RepathLater());
    }

    public void RequestPathTo(Vector3 point)
    {
        lastRepathTime = Time.time;
        if (requester == null)
            return;
        requester.RequestPath(cachedTransform.position, point, OnPathReady, -1);
    }

    // Waits until repathInterval has passed since the last request (no wait when it already has).
    public IEnumerator RepathLater()
    {
        float wait = repathInterval - (Time.time - lastRepathTime);
        yield return new WaitForSeconds(wait);
        RequestNewPath();
    }

    // A new cycle whatever the outcome; a failed path keeps the old waypoints. The mover steers
    // to the far end of the segment nearest to it.
    public void OnPathReady(Path path)
    {
        StartCoroutine(RepathLater());
        if (path.failed)
            return;
        waypoints = path.points;
        Vector3 p = cachedTransform.position;
        float best = float.PositiveInfinity;
        for (int i = 0; i < waypoints.Length - 1; i++)
        {
            float d = PathGeometry.SegmentDistanceSqr(waypoints[i], waypoints[i + 1], p);
            if (d < best)
            {
                best = d;
                waypointIndex = i + 1;
            }
        }
    }

    public void StopFollowing()
    {
        waypointIndex = -1;
    }

    void Update()
    {
        Step();
        if (showDebug)
            DrawDebug();
    }

    public void Step()
    {
        if (waypoints == null || waypointIndex < 0 || waypointIndex >= waypoints.Length)
            return;
        Vector3 p = cachedTransform.position;
        Vector3 w = waypoints[waypointIndex];
        w.y = p.y;
        while ((w - p).sqrMagnitude < waypointRadius * waypointRadius)
        {
            waypointIndex++;
            if (waypointIndex == waypoints.Length)
            {
                float arrival = waypointRadius * arrivalFactor;
                if ((w - p).sqrMagnitude < arrival * arrival)
                {
                    OnArrived();
                    return;
                }
                waypointIndex--;
                break;
            }
            w = waypoints[waypointIndex];
            w.y = p.y;
        }
        Vector3 d = w - p;
        cachedTransform.rotation = Quaternion.Slerp(cachedTransform.rotation, Quaternion.LookRotation(d),
                                                    turnSpeed * Time.deltaTime);
        cachedTransform.eulerAngles = new Vector3(0f, cachedTransform.eulerAngles.y, 0f);
        Vector3 forward = cachedTransform.forward;
        Vector3 velocity = forward * moveSpeed * Mathf.Clamp01(Vector3.Dot(d.normalized, forward));
        if (clamp != null)
        {
            clamp.Move(p, velocity);
        }
        else if (controller != null)
        {
            controller.SimpleMove(velocity);
        }
        else if (!m_ReportedNoMover)
        {
            // Set up without either: one error, and the object stays where it is.
            m_ReportedNoMover = true;
            Debug.LogError(GameLiterals.MoverCannotMove + name);
        }
    }

    public void DrawDebug()
    {
        if (waypoints == null || waypointIndex < 0 || waypointIndex >= waypoints.Length)
            return;
        Vector3 p = cachedTransform.position;
        Vector3 w = waypoints[waypointIndex];
        w.y = p.y;
        Debug.DrawLine(p, w, Color.blue);
        float r = waypointIndex == waypoints.Length - 1 ? waypointRadius * arrivalFactor : waypointRadius;
        Vector3 previous = w + new Vector3(r, 0f, 0f);
        for (float a = 0f; a < kTwoPi; a += kCircleStep)
        {
            Vector3 next = w + new Vector3(r * Mathf.Cos(a), 0f, r * Mathf.Sin(a));
            Debug.DrawLine(previous, next, Color.yellow);
            previous = next;
        }
        Debug.DrawLine(previous, w + new Vector3(r, 0f, 0f), Color.yellow);
    }
}
