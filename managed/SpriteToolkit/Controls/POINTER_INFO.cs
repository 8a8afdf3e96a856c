// One pointer (the mouse, one touch or the world-space ray) as the UI manager saw it in one
// frame: what happened to it, where it points and which UI object receives it. A value record:
// listeners and ReceivePointer get copies, ControlFor and input handlers may change it in place.
using KorvaEngine;

public enum PointerEventKind
{
    Idle = 0,
    Press = 1,
    Release = 2,
    Tap = 3,
    Hover = 4,
    Leave = 5,
    ReleaseOutside = 6,
    Drag = 7
}

public enum PointerDevice
{
    Mouse = 1,
    Touch = 2,
    Ray = 4
}

public struct POINTER_INFO
{
    public PointerDevice device;
    public Camera camera;
    public int index;         // slot, 0-based; -1 for the ray pointer
    public int pressSerial;   // the manager's press counter at this pointer's last press
    public PointerEventKind eventKind;
    public RaycastHit hit;    // all zero after a miss
    public bool isDown;
    // Mouse and touch: screen pixels (z = 0). Ray pointer: the world point rayLength along the ray.
    public Vector3 screenPos;
    public Vector3 pressPos;
    public Vector3 delta;     // since the previous poll; the mouse's z is the scroll wheel
    public bool stillTap;     // not moved beyond the tap threshold since the press
    public Ray ray;
    public Ray prevRay;
    public float rayLength;
    public IUIObject target;  // null: none
    public int rayMask;
    public bool relayed;      // passed on to a container
    public float pressTime;   // engine time of the last press; 0 while up

    // Every field of the source but relayed.
    public void Copy(POINTER_INFO source)
    {
        device = source.device;
        camera = source.camera;
        index = source.index;
        pressSerial = source.pressSerial;
        eventKind = source.eventKind;
        hit = source.hit;
        isDown = source.isDown;
        screenPos = source.screenPos;
        pressPos = source.pressPos;
        delta = source.delta;
        stillTap = source.stillTap;
        ray = source.ray;
        prevRay = source.prevRay;
        rayLength = source.rayLength;
        target = source.target;
        rayMask = source.rayMask;
        pressTime = source.pressTime;
    }

    // Mirrors another camera's record of the same pointer: its press and position state, with no
    // hit yet; what belongs to this camera (device, camera, slot, rays, target, mask) stays.
    public void CopyInput(POINTER_INFO source)
    {
        pressSerial = source.pressSerial;
        eventKind = source.eventKind;
        isDown = source.isDown;
        screenPos = source.screenPos;
        pressPos = source.pressPos;
        delta = source.delta;
        stillTap = source.stillTap;
        pressTime = source.pressTime;
        hit = default(RaycastHit);
    }

    // Ready for a new press numbered serial.
    public void Reuse(int serial)
    {
        pressSerial = serial;
        eventKind = PointerEventKind.Idle;
        isDown = false;
        screenPos = Vector3.zero;
        pressPos = Vector3.zero;
        delta = Vector3.zero;
        ray = default(Ray);
        prevRay = default(Ray);
        stillTap = true;
        hit = default(RaycastHit);
        pressTime = 0;
    }
}
