// The records and handler types of drag and drop: what happened to a dragged object, with the
// pointer record of the event.
using KorvaEngine;

public enum EZDragDropEvent
{
    Begin = 0,
    Update = 1,
    TargetEntered = 2,  // a new drop target
    TargetLeft = 3,     // the old drop target was left
    Aborted = 4,
    ReturnDone = 5,     // the return animation finished
    Delivered = 6
}

public struct EZDragDropParams
{
    public EZDragDropEvent dragEvent;
    public IUIObject dragObject;
    // The pointer of the event; all zero for events the drag controller raises itself.
    public POINTER_INFO pointer;

    public EZDragDropParams(EZDragDropEvent evt, IUIObject obj, POINTER_INFO ptr)
    {
        dragEvent = evt;
        dragObject = obj;
        pointer = ptr;
    }
}

public delegate void DragDropHandler(EZDragDropParams parms);

public delegate void DragDropHook(ref POINTER_INFO ptr);

public delegate void DragPositionUpdater(POINTER_INFO ptr);
