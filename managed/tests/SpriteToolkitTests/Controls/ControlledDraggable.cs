// A recording UI object that is dragged by a real drag controller, as the sprite and mesh
// controls are: it keeps the events its handler list hears.
using System.Collections.Generic;
using KorvaEngine;

namespace SpriteToolkitTests
{
    public class ControlledDraggable : RecordingControl, IDragDropObject
    {
        public DragDropController controller;
        public readonly List<string> heard = new List<string>();

        public object UserData { get; set; }
        public bool CanDrag { get; set; }
        public LayerMask DropLayers { get; set; }
        public float DragLift { get; set; }
        public int ReturnEasing { get; set; }
        public float ReturnDuration { get; set; }

        void Awake()
        {
            controller = new DragDropController(this);
            controller.AddDragDropHandler(delegate(EZDragDropParams parms) { heard.Add(parms.dragEvent.ToString()); });
            CanDrag = true;
            DropLayers = -1;
            ReturnEasing = -1;
            ReturnDuration = -1;
        }

        public bool DragInProgress
        {
            get { return controller.DragInProgress; }
            set { controller.DragInProgress = value; }
        }

        public GameObject DropCandidate
        {
            get { return controller.DropCandidate; }
            set { controller.DropCandidate = value; }
        }

        public bool DropAccepted
        {
            get { return controller.DropAccepted; }
            set { controller.DropAccepted = value; }
        }

        public void StepDragPosition(POINTER_INFO ptr) { controller.StepDragPosition(ptr); }
        public void AbortDrag() { controller.AbortDrag(); }
        public void HandleDragDropEvent(EZDragDropParams parms) { controller.HandleDragDropEvent(parms); }
        public void AddDragDropHandler(DragDropHandler handler) { controller.AddDragDropHandler(handler); }
        public void RemoveDragDropHandler(DragDropHandler handler) { controller.RemoveDragDropHandler(handler); }
        public void SetDragDropHandler(DragDropHandler handler) { controller.SetDragDropHandler(handler); }
        public void SetDragDropHook(DragDropHook hook) { controller.SetDragDropHook(hook); }
        public void AddDragDropHook(DragDropHook hook) { controller.AddDragDropHook(hook); }
        public void RemoveDragDropHook(DragDropHook hook) { controller.RemoveDragDropHook(hook); }
        public DragDropHook GetDragDropHook() { return controller.GetDragDropHook(); }
    }

    // A drop target's script: logs the events it is sent by name, and accepts drops when asked.
    public class DropReceiver : MonoBehaviour
    {
        public static readonly List<string> log = new List<string>();
        public bool accepts;

        void OnDragDrop(EZDragDropParams parms)
        {
            log.Add(name + ":" + parms.dragEvent);
            if (accepts && parms.dragEvent == EZDragDropEvent.Delivered)
                ((IDragDropObject)parms.dragObject).DropAccepted = true;
        }
    }
}
