// A panel that reacts to the pointer like a button (normal, pointer over, dragged) with a
// transition for each change, and that can be dragged on a plane, optionally inside a box.
using KorvaEngine;

public class UIInputPanel : UIPanelBase
{
    public enum InputState
    {
        Normal = 0,
        Over = 1,
        Dragging = 2
    }

    // The state transitions after the four show and hide ones.
    public const int NormalFromOver = 4, NormalFromOther = 5, OverFromNormal = 6, OverFromOther = 7, ToDragging = 8;

    public TransitionSet transitions = AllTransitions();
    protected InputState state = InputState.Normal;
    public bool draggable;
    public bool constrainToBox;
    public Vector3 boxMin;
    public Vector3 boxMax;

    static TransitionSet AllTransitions()
    {
        EZTransition[] shown = UIBasicPanel.ShowHideTransitions().list;
        string[] more = ToolkitLiterals.Panels.InputStateNames;
        EZTransition[] list = new EZTransition[shown.Length + more.Length];
        shown.CopyTo(list, 0);
        for (int i = 0; i < more.Length; ++i) list[shown.Length + i] = new EZTransition(more[i]);
        return new TransitionSet(list);
    }

    public override TransitionSet Transitions
    {
        get { return transitions; }
    }

    public InputState State
    {
        get { return state; }
    }

    public int CurrentTransitionIndex
    {
        get { return currentTransitionIndex; }
    }

    public void SetState(InputState s)
    {
        if (s == state) return;
        InputState old = state;
        state = s;
        int k;
        switch (s)
        {
            case InputState.Normal: k = old == InputState.Over ? NormalFromOver : NormalFromOther; break;
            case InputState.Over: k = old == InputState.Normal ? OverFromNormal : OverFromOther; break;
            case InputState.Dragging: k = ToDragging; break;
            default: k = NormalFromOver; break;
        }
        if (!started) Start();
        StartTransition(k);
    }

    public void Reveal()
    {
        RunTransition(ShowMode.EnterForward);
    }

    public void Hide()
    {
        RunTransition(ShowMode.ExitForward);
    }

    public override void ReceivePointer(POINTER_INFO ptr)
    {
        if (!isEnabled) return;
        if (inputHandlers != null) inputHandlers(ref ptr);
        switch (ptr.eventKind)
        {
            case PointerEventKind.Hover:
                if (state != InputState.Over) SetState(InputState.Over);
                break;
            case PointerEventKind.Leave:
            case PointerEventKind.ReleaseOutside:
                if (collider == null) break;
                RaycastHit hit;
                if (!collider.Raycast(ptr.ray, out hit, ptr.rayLength))
                    SetState(InputState.Normal);
                else
                    ptr.eventKind =
                        ptr.eventKind == PointerEventKind.Leave ? PointerEventKind.Hover : PointerEventKind.Release;
                break;
            case PointerEventKind.Drag:
                if (draggable && !ptr.relayed && ptr.delta.sqrMagnitude != 0) DragBy(ptr);
                break;
        }
        base.ReceivePointer(ptr);
    }

    // Moves by the step the pointer's ray made on the plane facing the viewer.
    void DragBy(POINTER_INFO ptr)
    {
        Plane plane = new Plane(-transform.forward, transform.position);
        float now, before;
        plane.Raycast(ptr.ray, out now);
        plane.Raycast(ptr.prevRay, out before);
        Vector3 step =
            (ptr.ray.origin + ptr.ray.direction * now) - (ptr.prevRay.origin + ptr.prevRay.direction * before);
        Vector3 moved = transform.position + step;
        if (constrainToBox)
        {
            moved.x = Mathf.Clamp(moved.x, boxMin.x, boxMax.x);
            moved.y = Mathf.Clamp(moved.y, boxMin.y, boxMax.y);
            moved.z = Mathf.Clamp(moved.z, boxMin.z, boxMax.z);
        }
        transform.position = moved;
        SetState(InputState.Dragging);
    }

    public static UIInputPanel Create(string name, Vector3 position)
    {
        return Create(name, position, Quaternion.identity);
    }

    public static UIInputPanel Create(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIInputPanel>();
    }
}
