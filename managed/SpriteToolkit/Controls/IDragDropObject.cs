// Something that can be dragged and dropped: controls hand it to their drag controller, panels
// answer with fixed defaults.
using KorvaEngine;

public interface IDragDropObject
{
    // A value the object keeps for others.
    object UserData { get; set; }

    // The UI manager may start a drag of this object.
    bool CanDrag { get; set; }

    // Layers considered when looking for a drop target.
    LayerMask DropLayers { get; set; }

    // Setting false while dragging cancels the drag.
    bool DragInProgress { get; set; }

    // The object under the dragged one; setting raises TargetLeft and TargetEntered.
    GameObject DropCandidate { get; set; }

    // Set by a drop receiver to accept the drop.
    bool DropAccepted { get; set; }

    // How far the dragged object is pulled towards the camera along the pointer ray.
    float DragLift { get; set; }

    // Easing kind of the return animation; -1: the UI manager's default.
    int ReturnEasing { get; set; }

    float ReturnDuration { get; set; }  // seconds

    // Moves the object with the pointer.
    void StepDragPosition(POINTER_INFO ptr);

    void AbortDrag();

    // Dispatches a drag-and-drop event.
    void HandleDragDropEvent(EZDragDropParams parms);

    void AddDragDropHandler(DragDropHandler handler);

    void RemoveDragDropHandler(DragDropHandler handler);

    void SetDragDropHandler(DragDropHandler handler);

    void SetDragDropHook(DragDropHook hook);

    void AddDragDropHook(DragDropHook hook);

    void RemoveDragDropHook(DragDropHook hook);

    // The hook list is kept and returned; nothing in the toolkit calls it.
    DragDropHook GetDragDropHook();
}
