// A recording UI object that can be dragged: it keeps the drag-and-drop events and position steps
// the UI manager sends, and the drop candidates it is given.
using System.Collections.Generic;
using KorvaEngine;

namespace SpriteToolkitTests
{
    public class RecordingDraggable : RecordingControl, IDragDropObject
    {
        // "Begin", "Step", "Update", "Delivered", "Candidate:<name or none>" in call order.
        public readonly List<string> dragLog = new List<string>();
        public readonly List<EZDragDropParams> dragEvents = new List<EZDragDropParams>();
        DragDropHandler handlers;
        DragDropHook hooks;

        public object UserData { get; set; }
        public bool CanDrag { get; set; }
        public LayerMask DropLayers { get; set; }
        public bool DragInProgress { get; set; }
        public bool DropAccepted { get; set; }
        public float DragLift { get; set; }
        public int ReturnEasing { get; set; }
        public float ReturnDuration { get; set; }

        GameObject candidate;

        public GameObject DropCandidate
        {
            get { return candidate; }
            set
            {
                candidate = value;
                dragLog.Add("Candidate:" + (value != null ? value.name : "none"));
            }
        }

        public void StepDragPosition(POINTER_INFO ptr)
        {
            dragLog.Add("Step");
        }

        public void AbortDrag()
        {
            DragInProgress = false;
        }

        // A Begin starts the drag, as a drag controller would.
        public void HandleDragDropEvent(EZDragDropParams parms)
        {
            dragEvents.Add(parms);
            dragLog.Add(parms.dragEvent.ToString());
            if (parms.dragEvent == EZDragDropEvent.Begin) DragInProgress = true;
            if (handlers != null) handlers(parms);
        }

        public void AddDragDropHandler(DragDropHandler handler) { handlers += handler; }
        public void RemoveDragDropHandler(DragDropHandler handler) { handlers -= handler; }
        public void SetDragDropHandler(DragDropHandler handler) { handlers = handler; }
        public void SetDragDropHook(DragDropHook hook) { hooks = hook; }
        public void AddDragDropHook(DragDropHook hook) { hooks += hook; }
        public void RemoveDragDropHook(DragDropHook hook) { hooks -= hook; }
        public DragDropHook GetDragDropHook() { return hooks; }
    }
}
