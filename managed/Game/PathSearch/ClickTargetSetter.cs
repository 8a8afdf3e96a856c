// Puts a target object where the player points: every frame, or only on a double click.
using KorvaEngine;

public class ClickTargetSetter : MonoBehaviour
{
    const int kMouseDown = 0;
    const int kDoubleClick = 2;

    public Transform target;
    public Camera viewCamera;
    public LayerMask hitMask = -1;
    public bool onDoubleClickOnly;

    void Start()
    {
        viewCamera = Camera.main;
    }

    void Update()
    {
        if (!onDoubleClickOnly && viewCamera != null)
            MoveTargetToPointer();
    }

    void OnGUI()
    {
        Event e = Event.current;
        if (onDoubleClickOnly && viewCamera != null && (int)e.type == kMouseDown && e.clickCount == kDoubleClick)
            MoveTargetToPointer();
    }

    public void MoveTargetToPointer()
    {
        Ray ray = viewCamera.ScreenPointToRay(Input.mousePosition);
        RaycastHit hit;
        if (Physics.Raycast(ray, out hit, float.PositiveInfinity, hitMask))
            target.position = hit.point;
    }
}
