// Walks its object to a fixed goal with a character controller, along the path it asks for once at
// start. It logs each delivered path's failed flag and the end of the path.
using KorvaEngine;
using Pathfinding;

public class SimplePathWalker : MonoBehaviour
{
    public PathRequester pathRequester;
    public CharacterController controller;
    public Path path;
    public Vector3 goal;
    public float walkSpeed = 100.0f;
    public float reachDistance = 3.0f;
    public int cornerIndex;

    void Start()
    {
        pathRequester = GetComponent<PathRequester>();
        controller = GetComponent<CharacterController>();
        if (pathRequester != null) pathRequester.RequestPath(transform.position, goal, OnPathComplete, -1);
    }

    public void OnPathComplete(Path p)
    {
        if (p == null) return;
        Debug.Log(GameLiterals.PathResultPrefix + p.failed);
        if (p.failed) return;
        path = p;
        cornerIndex = 0;
    }

    void FixedUpdate()
    {
        Step();
    }

    public void Step()
    {
        if (path == null) return;
        Vector3[] corners = path.points;
        if (corners == null || cornerIndex >= corners.Length)
        {
            Debug.Log(GameLiterals.EndOfPathMessage);
            return;
        }
        Vector3 corner = corners[cornerIndex];
        Vector3 direction = (corner - transform.position).normalized;
        if (controller != null) controller.SimpleMove(direction * (walkSpeed * Time.fixedDeltaTime));
        if (Vector3.Distance(transform.position, corner) < reachDistance) cornerIndex += 1;
    }
}
