// Carries out drag and drop for one control: moves it on a plane through where it started,
// tells listeners, the drop target and the control's own scripts what happens, and animates it
// back when nobody accepts the drop or the drag is cancelled.
using KorvaEngine;

public class DragDropController
{
    // The dragged object; it is also its IDragDropObject (lift, easing, duration).
    public IUIObject host;
    protected DragPositionUpdater positionUpdater;
    protected DragDropHook internalHandlers;
    protected GameObject dropTarget;
    protected DragDropHandler dragDropHandlers;
    protected Vector3 grabOffset;  // world offset from the point under the pointer to the object
    protected Vector3 startLocalPosition;
    protected Vector3 returnTarget;  // local to the object's parent when it has one
    protected Plane dragPlane;
    protected bool isDragging;
    protected bool isReturning;
    protected bool useDefaultReturn = true;
    protected bool dropHandled;

    public DragDropController()
    {
        positionUpdater = DefaultDragUpdatePosition;
    }

    public DragDropController(IUIObject host) : this()
    {
        this.host = host;
    }

    public bool DragInProgress
    {
        get { return isDragging; }
        set
        {
            if (isDragging && !value) AbortDrag();
            isDragging = value;
        }
    }

    // The object under the dragged one: leaving the old one and entering the new one are told.
    public GameObject DropCandidate
    {
        get { return dropTarget; }
        set
        {
            if (value != null && host != null && value == host.gameObject) return;
            if (value == dropTarget) return;
            if (dropTarget != null) Raise(EZDragDropEvent.TargetLeft);
            dropTarget = value;
            if (value != null) Raise(EZDragDropEvent.TargetEntered);
        }
    }

    public bool DropAccepted
    {
        get { return dropHandled; }
        set { dropHandled = value; }
    }

    // Off: AbortDrag leaves the return to the owner, which ends it with ReturnFinished.
    public bool UseDefaultReturn
    {
        get { return useDefaultReturn; }
        set { useDefaultReturn = value; }
    }

    public bool IsReturning
    {
        get { return isReturning; }
    }

    public void ReturnFinished()
    {
        isReturning = false;
    }

    public Plane DragPlane
    {
        get { return dragPlane; }
    }

    public void SetPositionUpdater(DragPositionUpdater updater)
    {
        positionUpdater = updater;
    }

    public void StepDragPosition(POINTER_INFO ptr)
    {
        if (positionUpdater != null) positionUpdater(ptr);
    }

    float Lift
    {
        get
        {
            IDragDropObject draggable = host as IDragDropObject;
            float lift = draggable != null ? draggable.DragLift : 0;
            return float.IsNaN(lift) ? 0 : lift;
        }
    }

    // Keeps the grab offset on the plane, lifted towards the camera along the pointer's ray.
    public void DefaultDragUpdatePosition(POINTER_INFO ptr)
    {
        if (host == null) return;
        float distance;
        if (!dragPlane.Raycast(ptr.ray, out distance)) distance = 0;
        host.transform.position = grabOffset + ptr.ray.origin + ptr.ray.direction * (distance - Lift);
    }

    public void AbortDrag()
    {
        if (!isDragging) return;
        Raise(EZDragDropEvent.Aborted);  // the drop target still hears it
        dropTarget = null;
        dropHandled = false;
        isDragging = false;
        isReturning = true;
        if (useDefaultReturn) DoDefaultReturn();
        POINTER_INFO released = new POINTER_INFO();
        released.eventKind = PointerEventKind.ReleaseOutside;
        host.ReceivePointer(released);
        if (UIManager.Exists) UIManager.Instance.ClearPointerTarget(host);
    }

    public void DoDefaultReturn()
    {
        IDragDropObject draggable = host as IDragDropObject;
        int easing = draggable != null ? draggable.ReturnEasing : -1;
        float duration = draggable != null ? draggable.ReturnDuration : 0;
        if (easing < 0 && UIManager.Exists) easing = UIManager.Instance.defaultDragEasing;
        if (duration < 0) duration = UIManager.Exists ? UIManager.Instance.defaultDragDuration : 0;
        PositionTween.Do(host.gameObject, EZAnimation.VALUE_MODE.To, returnTarget,
                         EZAnimation.GetInterpolator((EZAnimation.EASING_KIND)easing), duration, 0, null, ReturnEnded);
    }

    void ReturnEnded(EZAnimation animation)
    {
        if (host == null) return;
        host.transform.localPosition = startLocalPosition;
        isReturning = false;
        Raise(EZDragDropEvent.ReturnDone);
    }

    void Raise(EZDragDropEvent kind)
    {
        HandleDragDropEvent(new EZDragDropParams(kind, host, new POINTER_INFO()));
    }

    public void HandleDragDropEvent(EZDragDropParams parms)
    {
        if (parms.dragEvent == EZDragDropEvent.Begin)
        {
            if (isReturning) return;
            BeginDrag(parms.pointer);
        }
        if (dragDropHandlers != null) dragDropHandlers(parms);
        if (dropTarget != null)
            dropTarget.SendMessage(ToolkitLiterals.DragDrop.Message, parms, MessageReceiverOption.DontRequireReceiver);
        if (host != null)
            host.gameObject.SendMessage(ToolkitLiterals.DragDrop.Message, parms,
                                        MessageReceiverOption.DontRequireReceiver);
        if (parms.dragEvent == EZDragDropEvent.Delivered && parms.dragObject == host)
        {
            if (dropHandled)
            {
                isDragging = false;
                dropTarget = null;
            }
            else
            {
                AbortDrag();
            }
        }
    }

    // The plane through the object facing back along its forward axis, the point the return
    // goes to and the offset at which the pointer holds the object.
    void BeginDrag(POINTER_INFO ptr)
    {
        isDragging = true;
        dropHandled = false;
        Transform t = host.transform;
        startLocalPosition = t.localPosition;
        Vector3 position = t.position;
        dragPlane = new Plane(-t.TransformDirection(Vector3.forward), position);
        if (ptr.camera != null)
        {
            Ray toObject = ptr.camera.ScreenPointToRay(ptr.camera.WorldToScreenPoint(position));
            float d0;
            dragPlane.Raycast(toObject, out d0);
            returnTarget = toObject.origin + toObject.direction * (d0 - Lift);
            if (t.parent != null) returnTarget = t.parent.InverseTransformPoint(returnTarget);
        }
        else
        {
            returnTarget = startLocalPosition;
        }
        float d1;
        dragPlane.Raycast(ptr.ray, out d1);
        grabOffset = position - (ptr.ray.origin + ptr.ray.direction * d1);
    }

    public void AddDragDropHandler(DragDropHandler handler)
    {
        dragDropHandlers += handler;
    }

    public void RemoveDragDropHandler(DragDropHandler handler)
    {
        dragDropHandlers -= handler;
    }

    public void SetDragDropHandler(DragDropHandler handler)
    {
        dragDropHandlers = handler;
    }

    public void SetDragDropHook(DragDropHook hook)
    {
        internalHandlers = hook;
    }

    public void AddDragDropHook(DragDropHook hook)
    {
        internalHandlers += hook;
    }

    public void RemoveDragDropHook(DragDropHook hook)
    {
        internalHandlers -= hook;
    }

    public DragDropHook GetDragDropHook()
    {
        return internalHandlers;
    }
}
