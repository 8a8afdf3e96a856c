// The push button benchmark's loops. The drag frame: what the UI manager does each frame for a
// dragged button (its position step on the drag plane, RaycastAll for the drop target, the
// candidate, the Update event with its two messages by name), against the same work written out
// in one loop, and against the same RaycastAll and a direct delegate call. Record handling: a
// record through a push button (a mesh button, a mesh state toggle) and a chain of 1 to 4
// containers that relay it on, against direct calls passing the record by reference as deep, and
// against calls through an interface passing it by value as deep (what handing each container its
// own copy costs). Each loop answers the script bytes it allocated.
using System;
using KorvaEngine;

// A container that relays what it hears to its own container, as lists, panels and the panel
// switcher do.
public class BenchContainer : MonoBehaviour, IUIObject, IControlContainer
{
    public static long heard;
    public BenchContainer next;
    public bool IsEnabled { get { return true; } set {} }
    public bool ReleaseOnDisable { get { return false; } set {} }
    public IControlContainer Container { get { return next; } set {} }
    public IUIObject ControlFor(ref POINTER_INFO ptr) { return this; }
    public bool AcceptContainer(IControlContainer container) { return false; }
    public bool TakesFocus() { return false; }

    public void ReceivePointer(POINTER_INFO ptr)
    {
        ++heard;
        if ((object)next == null) return;  // a plain reference test, as the controls make
        ptr.relayed = true;
        next.ReceivePointer(ptr);
    }

    public void SetInputHandler(InputHandler handler) {}
    public void AddInputHandler(InputHandler handler) {}
    public void RemoveInputHandler(InputHandler handler) {}
    public void SetChangeHandler(ChangeHandler handler) {}
    public void AddChangeHandler(ChangeHandler handler) {}
    public void RemoveChangeHandler(ChangeHandler handler) {}
    public void AttachChild(GameObject obj) {}
    public void DetachChild(GameObject obj) {}
    public void AttachSubject(GameObject obj) {}
    public void DetachSubject(GameObject obj) {}
}

// A drop target's script, as a game's would be.
public class BenchDropTarget : MonoBehaviour
{
    public static long heard;

    void OnDragDrop(EZDragDropParams parms) { ++heard; }
}

// The reference's receiver of records by reference.
public class DirectReceiver
{
    public static long heard;
    public DirectReceiver next;

    public void Receive(ref POINTER_INFO ptr)
    {
        ++heard;
        if (next != null) next.Receive(ref ptr);
    }
}

// The second reference's receiver: the record passed on by value through an interface, as a
// control hands its container a copy of what it heard (marked relayed).
public interface IValueReceiver
{
    void Receive(POINTER_INFO ptr);
}

public class ValueReceiver : IValueReceiver
{
    public static long heard;
    public IValueReceiver next;

    public void Receive(POINTER_INFO ptr)
    {
        ++heard;
        if (next == null) return;
        ptr.relayed = true;
        next.Receive(ptr);
    }
}

public static class ButtonBenchLoops
{
    static GameObject[] objects = new GameObject[0];
    static UIPushButton button;
    static IUIObject receiver;
    static Camera camera;
    static POINTER_INFO ptr;
    static DirectReceiver direct;
    static IValueReceiver byValue;
    static ButtonRecordFloor floor;
    static Func<long> allocated;
    static Action<EZDragDropParams> update = delegate(EZDragDropParams p) { ++BenchDropTarget.heard; };

    static long Allocated()
    {
        if (allocated == null)
            allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                                                            typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return allocated();
    }

    static void Clear()
    {
        foreach (GameObject o in objects) KorvaEngine.Object.Destroy(o);
        objects = new GameObject[0];
        KorvaTestHost.EngineHost.StepFrames(2);
    }

    static GameObject Made(string name)
    {
        GameObject o = new GameObject(name);
        Array.Resize(ref objects, objects.Length + 1);
        objects[objects.Length - 1] = o;
        return o;
    }

    // A camera, a 2 x 2 button dragged from (-2, 0) and a drop target behind the plane at (2, 0);
    // packed: the containers the records pass through (bits 0-7) and the control that receives
    // them (bits 8-9: 0 the push button, 1 a mesh button, 2 a mesh state toggle).
    public static long Setup(int packed)
    {
        Clear();
        int depth = packed & 0xff, kind = packed >> 8;
        GameObject eye = Made("button bench camera");
        eye.transform.position = new Vector3(0, 0, -10);
        camera = eye.AddComponent<Camera>();
        camera.orthographic = true;
        camera.orthographicSize = 5;
        GameObject holder = Made("bench button");
        holder.active = false;
        holder.transform.position = new Vector3(-2, 0, 0);
        button = holder.AddComponent<UIPushButton>();
        button.width = button.height = 2;
        holder.active = true;
        GameObject target = Made("bench drop target");
        target.transform.position = new Vector3(2, 0, 2);
        target.AddComponent<BoxCollider>().size = new Vector3(2, 2, 1);
        target.AddComponent<BenchDropTarget>();
        BenchContainer first = null, last = null;
        direct = new DirectReceiver();
        DirectReceiver lastDirect = direct;
        ValueReceiver lastByValue = new ValueReceiver();
        byValue = lastByValue;
        for (int d = 0; d < depth; ++d)
        {
            BenchContainer c = Made("bench container " + d).AddComponent<BenchContainer>();
            if (last != null) last.next = c; else first = c;
            last = c;
            lastDirect.next = new DirectReceiver();
            lastDirect = lastDirect.next;
            ValueReceiver nextByValue = new ValueReceiver();
            lastByValue.next = nextByValue;
            lastByValue = nextByValue;
        }
        // The floor: the push button's handling written out, before as many by-value receivers
        // as the record passes containers.
        floor = new ButtonRecordFloor();
        floor.fireOn = button.fireOn;
        floor.autoRepeat = button.autoRepeat;
        IValueReceiver floorLast = null;
        for (int d = depth - 1; d >= 0; --d)
        {
            ValueReceiver c = new ValueReceiver();
            c.next = floorLast;
            floorLast = c;
        }
        floor.container = floorLast;
        receiver = button;
        if (kind != 0)
        {
            GameObject meshHolder = Made("bench mesh control");
            meshHolder.AddComponent<BoxCollider>();
            if (kind == 1)
                receiver = meshHolder.AddComponent<UIMeshButton>();
            else
                receiver = meshHolder.AddComponent<UIMeshStateToggle>();
        }
        KorvaTestHost.EngineHost.StepFrames(2);
        receiver.Container = first;
        button.DragLift = 0;
        ptr = new POINTER_INFO();
        ptr.device = PointerDevice.Touch;
        ptr.camera = camera;
        ptr.eventKind = PointerEventKind.Idle;
        ptr.ray = camera.ScreenPointToRay(camera.WorldToScreenPoint(holder.transform.position));
        ptr.rayLength = float.PositiveInfinity;
        ptr.rayMask = -1;
        return objects.Length;
    }

    public static long ClearAll(int unused)
    {
        Clear();
        return 0;
    }

    // Starts a drag over the drop target, as the manager does on the first moved record.
    public static long BeginDrag(int unused)
    {
        button.canDrag = true;
        ptr.eventKind = PointerEventKind.Drag;
        // The plane and the grab offset the drag begins with, for the fair reference: the plane
        // through the button facing back along its forward axis, where the pointer's ray meets it.
        Transform t = button.transform;
        dragPlane = new Plane(-t.TransformDirection(Vector3.forward), t.position);
        float d;
        dragPlane.Raycast(ptr.ray, out d);
        grabOffset = t.position - (ptr.ray.origin + ptr.ray.direction * d);
        button.HandleDragDropEvent(new EZDragDropParams(EZDragDropEvent.Begin, button, ptr));
        ptr.ray = camera.ScreenPointToRay(camera.WorldToScreenPoint(new Vector3(2, 0, 0)));
        return 0;
    }

    // n drag frames of the manager's drag step on the button.
    public static long DragFrames(int n)
    {
        long before = Allocated();
        Transform own = button.transform;
        for (int i = 0; i < n; ++i)
        {
            button.StepDragPosition(ptr);
            RaycastHit[] hits = Physics.RaycastAll(ptr.ray, ptr.rayLength, ptr.rayMask & button.DropLayers);
            int nearest = -1;
            for (int h = 0; h < hits.Length; ++h)
            {
                if (hits[h].transform == own) continue;
                if (nearest < 0 || hits[h].distance < hits[nearest].distance) nearest = h;
            }
            button.DropCandidate = nearest < 0 ? null : hits[nearest].collider.gameObject;
            button.HandleDragDropEvent(new EZDragDropParams(EZDragDropEvent.Update, button, ptr));
        }
        return Allocated() - before;
    }

    static Plane dragPlane;
    static Vector3 grabOffset;

    // The fair reference: the same work written out in the loop, the position on the drag plane
    // (the button's lift is 0), the same RaycastAll and nearest hit, the Update event sent by
    // name to the drop target and the button's object.
    public static long DirectDragFrames(int n)
    {
        long before = Allocated();
        Transform own = button.transform;
        GameObject ownObject = button.gameObject;
        for (int i = 0; i < n; ++i)
        {
            float distance;
            if (!dragPlane.Raycast(ptr.ray, out distance)) distance = 0;
            own.position = grabOffset + ptr.ray.origin + ptr.ray.direction * distance;
            RaycastHit[] hits = Physics.RaycastAll(ptr.ray, ptr.rayLength, ptr.rayMask & button.DropLayers);
            int nearest = -1;
            for (int h = 0; h < hits.Length; ++h)
            {
                if (hits[h].transform == own) continue;
                if (nearest < 0 || hits[h].distance < hits[nearest].distance) nearest = h;
            }
            GameObject candidate = nearest < 0 ? null : hits[nearest].collider.gameObject;
            EZDragDropParams parms = new EZDragDropParams(EZDragDropEvent.Update, button, ptr);
            if (candidate != null)
                candidate.SendMessage(ToolkitLiterals.DragDrop.Message, parms,
                                      MessageReceiverOption.DontRequireReceiver);
            ownObject.SendMessage(ToolkitLiterals.DragDrop.Message, parms, MessageReceiverOption.DontRequireReceiver);
        }
        return Allocated() - before;
    }

    // What three frames of the drag step (0) or of the fair reference (1) leave, after one drag
    // step has made the target the candidate: the messages heard by the drop target and by a
    // listener on the button's object (there only while this runs) and the bits of the button's
    // position, mixed into one number.
    public static long DragOutcome(int which)
    {
        BenchDropTarget listener = button.gameObject.AddComponent<BenchDropTarget>();
        button.transform.position = new Vector3(-2, 0, 0);
        DragFrames(1);
        long heard = BenchDropTarget.heard;
        if (which == 0)
            DragFrames(3);
        else
            DirectDragFrames(3);
        heard = BenchDropTarget.heard - heard;
        KorvaEngine.Object.DestroyImmediate(listener);
        Vector3 p = button.transform.position;
        long bits = BitConverter.ToInt32(BitConverter.GetBytes(p.x), 0) ^
                    (long)BitConverter.ToInt32(BitConverter.GetBytes(p.y), 0) << 16 ^
                    (long)BitConverter.ToInt32(BitConverter.GetBytes(p.z), 0) << 32;
        return bits ^ heard << 48;
    }

    // The floor: the same RaycastAll and one direct delegate call a frame.
    public static long BareDragFrames(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; ++i)
        {
            RaycastHit[] hits = Physics.RaycastAll(ptr.ray, ptr.rayLength, ptr.rayMask);
            if (hits.Length > 0) update(new EZDragDropParams(EZDragDropEvent.Update, button, ptr));
        }
        return Allocated() - before;
    }

    // n idle records through the control (and its containers).
    public static long Records(int n)
    {
        long before = Allocated();
        ptr.eventKind = PointerEventKind.Idle;
        IUIObject target = receiver;
        for (int i = 0; i < n; ++i) target.ReceivePointer(ptr);
        return Allocated() - before;
    }

    // The reference: a direct call by reference per level (the button's and each container's).
    public static long DirectRecords(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; ++i) direct.Receive(ref ptr);
        return Allocated() - before;
    }

    // The floor: n idle records through the plain button of ButtonRecordFloor and its receivers.
    public static long FloorRecords(int n)
    {
        long before = Allocated();
        ptr.eventKind = PointerEventKind.Idle;
        IValueReceiver target = floor;
        for (int i = 0; i < n; ++i) target.Receive(ptr);
        return Allocated() - before;
    }

    // 0 when 100 idle records through the floor do what they do through the push button: as many
    // records heard by the containers, the same state after and as many firings (the button's
    // fire handler counts them); else 1.
    public static long CheckRecordFloor(int unused)
    {
        int fires = 0;
        ChangeHandler count = delegate(IUIObject o) { ++fires; };
        button.AddChangeHandler(count);
        long heard = BenchContainer.heard;
        Records(100);
        long oursHeard = BenchContainer.heard - heard;
        button.RemoveChangeHandler(count);
        heard = ValueReceiver.heard;
        long fired = floor.fired;
        FloorRecords(100);
        bool same = ValueReceiver.heard - heard == oursHeard && floor.fired - fired == fires &&
                    floor.state == button.ControlState;
        return same ? 0 : 1;
    }

    // The second reference: a call through an interface per level, passing the record by value.
    public static long ValueRecords(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; ++i) byValue.Receive(ptr);
        return Allocated() - before;
    }
}
