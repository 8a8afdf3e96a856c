// The one component that turns the device's input into pointer events for the sprite toolkit:
// once per frame it polls the mouse, the touches or a world-space ray, casts each pointer's ray
// through its UI cameras, and delivers press, drag, tap, release, hover and leave records to the
// UI object under it. It also answers hit queries, feeds drag and drop, reports rays that hit no
// UI object, locks input during transitions and owns keyboard focus (UIManagerFocus.cs).
using System.Text;
using KorvaEngine;

public enum PointerInputMode
{
    MouseOnly = 0,
    TouchOnly = 1,
    TouchAuto = 2,  // touches with an extra mouse slot inside the editor; TouchOnly elsewhere
    RayOnly = 3,
    MouseAndRay = 4,
    TouchAndRay = 5
}

public enum RayButtonState
{
    Off = 0,
    Momentary = 1,  // down for one poll, then Off again
    Held = 2
}

public partial class UIManager : MonoBehaviour
{
    // One pointer whose ray hit a collider that is no UI object this frame.
    public struct NonUIHitInfo
    {
        public int pointerIndex;
        public int cameraIndex;

        public NonUIHitInfo(int pointerIndex, int cameraIndex)
        {
            this.pointerIndex = pointerIndex;
            this.cameraIndex = cameraIndex;
        }
    }

    // Settings (scenes store these fields).
    public string rayButtonName = ToolkitLiterals.UIInput.RayButton;  // empty: rayState drives it
    public Transform rayTransform;
    public UIRayCamera[] pointerCameras = new UIRayCamera[] { new UIRayCamera() };  // priority order
    public Camera rayCamera;
    public TextAsset fallbackFont;  // a bitmap-font description for the labels controls make
    public Material fallbackFontMaterial;
    public PointerInputMode inputMode = PointerInputMode.TouchAuto;
    public float dragMinimum = 8f;       // screen pixels per axis that still count as a tap
    public float rayDragThreshold = 2f;  // world units the ray point may move in a tap
    public float rayLength = float.PositiveInfinity;
    public int rayMask = -1;
    public bool rayTakesFocus;           // focus follows the ray pointer's presses, else the others'
    public bool warnOnNonUIHits = true;
    public float defaultDragLift = 1f;
    public int defaultDragEasing = 22;
    public float defaultDragDuration = 1f;  // seconds
    public bool keyboardRotatesToPortrait = true;
    public bool keyboardRotatesToPortraitUpsideDown = true;
    public bool keyboardRotatesToLandscapeLeft = true;
    public bool keyboardRotatesToLandscapeRight = true;

    // An unbounded ray pointer places its point this far along the ray, so that its movement
    // and tap threshold stay finite.
    const float kUnboundedRayPointDistance = 1f;
    // Touch ids the engine's touch tracker hands out.
    const int kTouchRecordCount = 16;

    static UIManager s_Instance;
    // The frame of the last search that found no manager: one search per frame at most.
    static int s_MissedSearchFrame = -1;
    static readonly System.Type s_UIObjectType = typeof(IUIObject);

    POINTER_INFO[,] pointers;
    POINTER_INFO rayPointer;
    int[] activePointers;
    bool[] pointerHitUI;
    NonUIHitInfo[] nonUIHits;
    bool[] nonUIHitRecorded;
    bool rayNonUIHit;
    // The last non-UI object each record warned about, so that a pointer held still over the
    // world warns once (instance ids; 0: none).
    int[,] warnedNonUIHit;
    int rayWarnedNonUIHit;
    PointerPoller poller;
    PointerInfoHandler nonUIHitHandler;
    PointerInfoHandler pointerListener;
    PointerInfoHandler rayListener;
    int pointerSlots = 1;
    int pointerCount;
    int touchSlots;
    int activeCount;
    int nonUIHitCount;
    int pressCounter;
    bool rayDown;
    RayButtonState rayState = RayButtonState.Off;
    bool inputLocked;
    int lockCount;
    int lastFrame = -1;
    float realtimeNow;
    float realtimeLast;
    float realtimeDelta;
    bool mouseDown;
    // Which touch holds each slot (-1: free), and this frame's slot of each polled touch.
    int[] slotFinger;
    int[] touchSlotOf = new int[kTouchRecordCount];
    bool[] slotClaimed;
    POINTER_INFO spareRecord;
    RaycastHit scratchHit;
    bool awoken;
    bool started;

    // The manager of the scene; a manager that has not woken yet is found and woken. Null, and
    // an error inside the editor, when there is none.
    public static UIManager Instance
    {
        get
        {
            // The plain reference test first: without a manager no engine call is made for it.
            if ((object)s_Instance == null || s_Instance == null) Search();
            return s_Instance;
        }
    }

    public static bool Exists
    {
        get
        {
            if ((object)s_Instance == null || s_Instance == null) Search();
            return (object)s_Instance != null && s_Instance != null;
        }
    }

    static void Search()
    {
        int frame = Time.frameCount;
        if (frame == s_MissedSearchFrame) return;
        UIManager found = (UIManager)FindObjectOfType(typeof(UIManager));
        if (found == null)
        {
            s_MissedSearchFrame = frame;
            if (Application.isEditor) Debug.LogError(ToolkitLiterals.UIMessages.NoManager);
            return;
        }
        found.Awake();
        if (s_Instance == null) s_Instance = found;
    }

    public int PointerCount
    {
        get { return pointerCount; }
    }

    public RayButtonState RayState
    {
        get { return rayState; }
        set { rayState = value; }
    }

    protected virtual void Awake()
    {
        if (awoken) return;
        awoken = true;
        if (s_Instance != null && s_Instance != this)
            Debug.LogError(ToolkitLiterals.UIMessages.SecondManager + name);
        else
            s_Instance = this;
        s_MissedSearchFrame = -1;

        if (inputMode == PointerInputMode.TouchAuto && !Application.isEditor) inputMode = PointerInputMode.TouchOnly;
        switch (inputMode)
        {
            case PointerInputMode.TouchOnly:
            case PointerInputMode.TouchAndRay:
                iPhoneKeyboard.autorotateToPortrait = keyboardRotatesToPortrait;
                iPhoneKeyboard.autorotateToPortraitUpsideDown = keyboardRotatesToPortraitUpsideDown;
                iPhoneKeyboard.autorotateToLandscapeLeft = keyboardRotatesToLandscapeLeft;
                iPhoneKeyboard.autorotateToLandscapeRight = keyboardRotatesToLandscapeRight;
                pointerSlots = SystemInfo.deviceModel == ToolkitLiterals.UIInput.ElevenTouchModel ? 11 : 5;
                break;
            case PointerInputMode.TouchAuto:
                pointerSlots = 12;
                break;
            default:
                pointerSlots = 1;
                break;
        }
        bool mouseSlot = inputMode == PointerInputMode.TouchAuto || inputMode == PointerInputMode.MouseOnly ||
                         inputMode == PointerInputMode.MouseAndRay;
        touchSlots = mouseSlot ? pointerSlots - 1 : pointerSlots;

        if (pointerCameras == null || pointerCameras.Length == 0)
        {
            UIRayCamera main = new UIRayCamera();
            main.camera = Camera.main;
            pointerCameras = new UIRayCamera[] { main };
        }
        else
        {
            for (int c = 0; c < pointerCameras.Length; ++c)
            {
                if (pointerCameras[c] == null) pointerCameras[c] = new UIRayCamera();
                if (pointerCameras[c].camera == null) pointerCameras[c].camera = Camera.main;
            }
        }
        if (rayCamera == null) rayCamera = pointerCameras[0].camera;
    }

    protected virtual void Start()
    {
        if (started) return;
        started = true;
        pointerCount = pointerSlots;
        activePointers = new int[pointerSlots];
        pointerHitUI = new bool[pointerCount];
        nonUIHitRecorded = new bool[pointerCount];
        nonUIHits = new NonUIHitInfo[pointerSlots];
        nonUIHitCount = 0;
        slotFinger = new int[pointerSlots];
        slotClaimed = new bool[pointerSlots];
        for (int s = 0; s < pointerSlots; ++s) slotFinger[s] = -1;
        SetupPointers();
    }

    // Rebuilds every record for the cameras and the input mode: targets and presses are lost.
    void SetupPointers()
    {
        if (!started)
        {
            Start();
            return;
        }
        if (inputMode < PointerInputMode.MouseOnly || inputMode > PointerInputMode.TouchAndRay)
        {
            // Everything stays as it was; a manager that never had records gets empty ones, so
            // that it keeps running.
            Debug.LogError(ToolkitLiterals.UIMessages.BadInputMode + (int)inputMode);
            if (pointers == null) MakeRecords();
            return;
        }
        MakeRecords();
        rayWarnedNonUIHit = 0;
        for (int s = 0; s < pointerSlots; ++s) slotFinger[s] = -1;
        if (rayCamera != null)
            rayTransform = rayCamera.transform;
        else if (UsesRay(inputMode))
            Debug.LogWarning(ToolkitLiterals.UIMessages.NoRayCamera);

        switch (inputMode)
        {
            case PointerInputMode.MouseOnly:
                poller = PollMouse;
                SetupRecords(PointerDevice.Mouse, 0, 1);
                activePointers[0] = 0;
                activeCount = 1;
                break;
            case PointerInputMode.TouchOnly:
                poller = PollTouch;
                SetupRecords(PointerDevice.Touch, 0, pointerCount);
                break;
            case PointerInputMode.TouchAuto:
                poller = PollTouch;
                SetupRecords(PointerDevice.Touch, 0, pointerCount - 1);
                SetupRecords(PointerDevice.Mouse, pointerCount - 1, pointerCount);
                break;
            case PointerInputMode.RayOnly:
                poller = PollRay;
                activeCount = 0;
                break;
            case PointerInputMode.MouseAndRay:
                poller = PollMouseAndRay;
                SetupRecords(PointerDevice.Mouse, 0, 1);
                activePointers[0] = 0;
                activeCount = 1;
                break;
            case PointerInputMode.TouchAndRay:
                poller = PollTouchAndRay;
                SetupRecords(PointerDevice.Touch, 0, pointerCount);
                break;
        }
        rayPointer = new POINTER_INFO();
        if (UsesRay(inputMode))
        {
            rayPointer.device = PointerDevice.Ray;
            rayPointer.index = -1;
            rayPointer.rayLength = rayLength;
            rayPointer.rayMask = rayMask;
            rayPointer.camera = rayCamera;
        }
    }

    void MakeRecords()
    {
        pointers = new POINTER_INFO[pointerCameras.Length, pointerSlots];
        warnedNonUIHit = new int[pointerCameras.Length, pointerSlots];
    }

    static bool UsesRay(PointerInputMode mode)
    {
        return mode == PointerInputMode.RayOnly || mode == PointerInputMode.MouseAndRay ||
               mode == PointerInputMode.TouchAndRay;
    }

    void SetupRecords(PointerDevice device, int firstSlot, int endSlot)
    {
        for (int c = 0; c < pointerCameras.Length; ++c)
        {
            for (int s = firstSlot; s < endSlot; ++s)
            {
                pointers[c, s].device = device;
                pointers[c, s].index = s;
                pointers[c, s].rayLength = pointerCameras[c].rayLength;
                pointers[c, s].rayMask = pointerCameras[c].rayMask;
                pointers[c, s].camera = pointerCameras[c].camera;
            }
        }
    }

    protected virtual void OnLevelWasLoaded(int level)
    {
        if (pointerCameras != null)
            for (int c = 0; c < pointerCameras.Length; ++c)
                if (pointerCameras[c] != null && pointerCameras[c].camera == null)
                    pointerCameras[c].camera = Camera.main;
        if (rayCamera == null) rayCamera = Camera.main;
        // A focused field the load destroyed must not keep the keyboard open; one that survived
        // loses the focus too, so that no keyboard is left over from the previous level.
        FocusedControl = null;
        inputLocked = false;
        lockCount = 0;
    }

    protected virtual void OnDestroy()
    {
        if (s_Instance == this) s_Instance = null;
    }

    protected virtual void Update()
    {
        UpdateStep();
    }

    // The frame's poll, keyboard step and dispatch, at most once per engine frame.
    void UpdateStep()
    {
        if (!awoken) Awake();
        if (!started) Start();
        int frame = Time.frameCount;
        if (lastFrame == frame) return;
        lastFrame = frame;
        // Stamped only when the poll runs: an early hit query must not split the frame's interval.
        realtimeNow = Time.realtimeSinceStartup;
        realtimeDelta = realtimeNow - realtimeLast;
        realtimeLast = realtimeNow;
        if (poller != null) poller();
        if (focusObject != null) KeyboardStep();
        DispatchInput();
    }

    // --- Queries ---

    // Whether the pointer of the slot involved a UI object this frame; -1: whether the ray
    // pointer has a target.
    public bool PointerHitControl(int slot)
    {
        UpdateStep();
        if (slot == -1) return rayPointer.target != null;
        if (pointerCount < 1) return false;
        slot = Mathf.Clamp(slot, 0, pointerCount - 1);
        return pointerHitUI[slot];
    }

    public bool AnyPointerHitControl()
    {
        UpdateStep();
        if (rayPointer.target != null) return true;
        for (int s = 0; s < pointerCount; ++s)
            if (pointerHitUI[s]) return true;
        return false;
    }

    // Whether this frame's touch of the finger involved a UI object (pressed, tapped or ended on
    // one); false for a finger the manager does not follow. The frame's poll and dispatch run first
    // when they have not yet, so a behaviour that asks before the manager's own update gets the same
    // answer as one that asks after it.
    public bool TouchHitControl(int fingerId)
    {
        UpdateStep();
        if (pointers == null || pointers.GetLength(0) == 0) return false;
        int touches = Input.touchCount;
        for (int i = 0; i < activeCount; ++i)
        {
            int slot = activePointers[i];
            if (pointers[0, slot].device != PointerDevice.Touch || touchSlotOf[i] >= touches) continue;
            if (Input.GetTouch(touchSlotOf[i]).fingerId == fingerId) return pointerHitUI[slot];
        }
        return false;
    }

    // The first record (active pointers on their set and active cameras, then the ray pointer)
    // whose target is the given object.
    public bool GetPointerTargeting(IUIObject target, out POINTER_INFO ptr)
    {
        ptr = new POINTER_INFO();
        if (pointerCameras == null || pointers == null || target == null) return false;
        for (int i = 0; i < activeCount; ++i)
        {
            int slot = activePointers[i];
            for (int c = 0; c < pointers.GetLength(0); ++c)
            {
                if (!CameraIsLive(c)) continue;
                if (pointers[c, slot].target == target)
                {
                    ptr = pointers[c, slot];
                    return true;
                }
            }
        }
        if (UsesRay(inputMode) && rayPointer.target == target)
        {
            ptr = rayPointer;
            return true;
        }
        return false;
    }

    // --- Targets and cancellation ---

    public void ReplaceTarget(IUIObject oldTarget, IUIObject newTarget)
    {
        if (pointers != null)
        {
            for (int i = 0; i < activeCount; ++i)
            {
                int slot = activePointers[i];
                for (int c = 0; c < pointers.GetLength(0); ++c)
                    if (CameraIsLive(c) && pointers[c, slot].target == oldTarget) pointers[c, slot].target = newTarget;
            }
        }
        // Only a mode with a ray pointer has its record in use.
        if (UsesRay(inputMode) && rayPointer.target == oldTarget) rayPointer.target = newTarget;
    }

    public void ClearPointerTarget(IUIObject target)
    {
        ReplaceTarget(target, null);
    }

    // The pointer's targets on every live camera lose it with a ReleaseOutside.
    public void CancelPointer(int slot)
    {
        if (pointers == null || slot < 0 || slot >= pointers.GetLength(1)) return;
        for (int c = 0; c < pointers.GetLength(0); ++c)
        {
            if (!CameraIsLive(c) || pointers[c, slot].target == null) continue;
            spareRecord = pointers[c, slot];
            spareRecord.stillTap = false;
            spareRecord.eventKind = PointerEventKind.ReleaseOutside;
            IUIObject target = pointers[c, slot].target;
            pointers[c, slot].target = null;
            target.ReceivePointer(spareRecord);
        }
    }

    public void CancelOtherPointers(int slot)
    {
        for (int i = 0; i < activeCount; ++i)
            if (activePointers[i] != slot) CancelPointer(activePointers[i]);
    }

    // --- Input locks (nested) ---

    public void SuspendInput()
    {
        inputLocked = true;
        ++lockCount;
    }

    public void ResumeInput()
    {
        --lockCount;
        if (lockCount < 1)
        {
            lockCount = 0;
            inputLocked = false;
        }
    }

    // --- Listeners ---

    public void SetNonUIHitHandler(PointerInfoHandler handler)
    {
        nonUIHitHandler = handler;
    }

    public void AddNonUIHitHandler(PointerInfoHandler handler)
    {
        nonUIHitHandler += handler;
    }

    public void RemoveNonUIHitHandler(PointerInfoHandler handler)
    {
        nonUIHitHandler -= handler;
    }

    public void AddPointerListener(PointerInfoHandler handler)
    {
        pointerListener += handler;
    }

    public void RemovePointerListener(PointerInfoHandler handler)
    {
        pointerListener -= handler;
    }

    public void AddRayListener(PointerInfoHandler handler)
    {
        rayListener += handler;
    }

    public void RemoveRayListener(PointerInfoHandler handler)
    {
        rayListener -= handler;
    }

    // --- UI cameras (each change rebuilds every record) ---

    public void AddUICamera(Camera cam, int mask, float depth, int index)
    {
        UIRayCamera[] old = pointerCameras ?? new UIRayCamera[0];
        index = Mathf.Clamp(index, 0, old.Length);
        UIRayCamera added = new UIRayCamera();
        added.camera = cam;
        added.rayMask = mask;
        added.rayLength = depth;
        UIRayCamera[] cameras = new UIRayCamera[old.Length + 1];
        for (int i = 0, j = 0; i < cameras.Length; ++i) cameras[i] = i == index ? added : old[j++];
        pointerCameras = cameras;
        SetupPointers();
    }

    public void RemoveUICamera(int index)
    {
        if (pointerCameras == null || pointerCameras.Length == 0) return;
        index = Mathf.Clamp(index, 0, pointerCameras.Length - 1);
        UIRayCamera[] cameras = new UIRayCamera[pointerCameras.Length - 1];
        for (int i = 0, j = 0; i < pointerCameras.Length; ++i)
            if (i != index) cameras[j++] = pointerCameras[i];
        pointerCameras = cameras;
        SetupPointers();
    }

    public void ReplaceUICamera(int index, Camera cam)
    {
        if (pointerCameras == null || pointerCameras.Length == 0) return;
        index = Mathf.Clamp(index, 0, pointerCameras.Length - 1);
        pointerCameras[index].camera = cam;
        SetupPointers();
    }

    // A camera index whose camera is set and whose scene object is active.
    bool CameraIsLive(int c)
    {
        if (c >= pointerCameras.Length || pointerCameras[c] == null) return false;
        Camera cam = pointerCameras[c].camera;
        return cam != null && cam.gameObject.active;
    }

    // --- Pollers ---

    void PollMouseAndRay()
    {
        PollMouse();
        PollRay();
    }

    void PollTouchAndRay()
    {
        PollTouch();
        PollRay();
    }

    void PollMouse()
    {
        if (pointers.GetLength(0) == 0) return;
        mouseDown = Input.GetMouseButton(0);
        float scroll = Input.GetAxis(ToolkitLiterals.UIInput.ScrollAxis) * realtimeDelta;
        Vector3 m = Input.mousePosition;
        PollMouseRecord(ref pointers[0, 0], m);
        if (scroll != 0) pointers[0, 0].delta.z = scroll;
        pointers[0, 0].screenPos = m;
        CastFrom(ref pointers[0, 0], 0);
        for (int c = 1; c < pointers.GetLength(0); ++c)
        {
            if (!CameraIsLive(c)) continue;
            pointers[c, 0].CopyInput(pointers[0, 0]);
            CastFrom(ref pointers[c, 0], c);
        }
    }

    void PollMouseRecord(ref POINTER_INFO p, Vector3 m)
    {
        if (mouseDown)
        {
            if (!p.isDown)
            {
                Press(ref p, m);
            }
            else if (m != p.screenPos)
            {
                p.eventKind = PointerEventKind.Drag;
                p.delta = m - p.screenPos;
                p.screenPos = m;
                TapTest(ref p);
            }
            else
            {
                p.eventKind = PointerEventKind.Idle;
                p.delta = Vector3.zero;
            }
        }
        else if (p.isDown)
        {
            p.delta = m - p.screenPos;
            p.screenPos = m;
            TapTest(ref p);
            p.eventKind = p.stillTap ? PointerEventKind.Tap : PointerEventKind.Release;
            p.isDown = false;
            p.pressTime = 0;
        }
        else
        {
            MoveUp(ref p, m);
        }
    }

    // A press at the position: a new press number, the pointer down, no target yet (the press
    // chooses one in dispatch, so an earlier hover target hears no Leave).
    void Press(ref POINTER_INFO p, Vector3 position)
    {
        p.Reuse(pressCounter);
        ++pressCounter;
        p.eventKind = PointerEventKind.Press;
        p.isDown = true;
        p.delta = position - p.screenPos;
        p.pressPos = position;
        p.stillTap = true;
        p.pressTime = Time.time;
        p.target = null;
    }

    // An up pointer: Hover when it moved, else Idle.
    static void MoveUp(ref POINTER_INFO p, Vector3 position)
    {
        if (position != p.screenPos)
        {
            p.eventKind = PointerEventKind.Hover;
            p.delta = position - p.screenPos;
            p.screenPos = position;
        }
        else
        {
            p.eventKind = PointerEventKind.Idle;
            p.delta = Vector3.zero;
        }
    }

    void TapTest(ref POINTER_INFO p)
    {
        if (!p.stillTap) return;
        Vector3 d = p.pressPos - p.screenPos;
        if (Mathf.Abs(d.x) > dragMinimum || Mathf.Abs(d.y) > dragMinimum) p.stillTap = false;
    }

    // The record's new ray through its screen position on camera c.
    void CastFrom(ref POINTER_INFO p, int c)
    {
        p.prevRay = p.ray;
        Camera cam = pointerCameras[c] != null ? pointerCameras[c].camera : null;
        p.ray = cam != null ? cam.ScreenPointToRay(p.screenPos) : default(Ray);
    }

    void PollTouch()
    {
        if (pointers.GetLength(0) == 0) return;
        AssignTouchSlots();
        for (int i = 0; i < activeCount; ++i)
        {
            int slot = activePointers[i];
            Touch touch = Input.GetTouch(touchSlotOf[i]);
            PollTouchRecord(ref pointers[0, slot], touch);
            CastFrom(ref pointers[0, slot], 0);
        }
        for (int c = 1; c < pointers.GetLength(0); ++c)
        {
            for (int i = 0; i < activeCount; ++i)
            {
                int slot = activePointers[i];
                pointers[c, slot].CopyInput(pointers[0, slot]);
                CastFrom(ref pointers[c, slot], c);
            }
        }
        ReleaseEndedTouchSlots();
    }

    // Gives each of the frame's touches a slot of its own: a finger keeps its slot while it is
    // down; a new finger takes its id (clamped to the last touch slot) when that slot is free,
    // else the first free slot; touches beyond the slots are left out. activePointers[i] is the
    // slot of the i-th polled touch, touchSlotOf[i] its index in the engine's touches.
    void AssignTouchSlots()
    {
        int touches = Mathf.Min(Input.touchCount, kTouchRecordCount);
        for (int s = 0; s < slotClaimed.Length; ++s) slotClaimed[s] = false;
        // Slots of fingers that are gone without an end are freed.
        for (int s = 0; s < slotFinger.Length; ++s)
        {
            if (slotFinger[s] < 0) continue;
            bool present = false;
            for (int t = 0; t < touches && !present; ++t) present = Input.GetTouch(t).fingerId == slotFinger[s];
            if (!present) slotFinger[s] = -1;
        }
        activeCount = 0;
        for (int t = 0; t < touches && activeCount < pointerSlots; ++t)
        {
            int finger = Input.GetTouch(t).fingerId;
            int slot = -1;
            for (int s = 0; s < touchSlots && slot < 0; ++s)
                if (slotFinger[s] == finger) slot = s;
            if (slot < 0)
            {
                int wanted = Mathf.Min(finger, touchSlots - 1);
                if (wanted >= 0 && slotFinger[wanted] < 0 && !slotClaimed[wanted]) slot = wanted;
                for (int s = 0; s < touchSlots && slot < 0; ++s)
                    if (slotFinger[s] < 0 && !slotClaimed[s]) slot = s;
                if (slot < 0) continue;
                slotFinger[slot] = finger;
            }
            slotClaimed[slot] = true;
            activePointers[activeCount] = slot;
            touchSlotOf[activeCount] = t;
            ++activeCount;
        }
    }

    void ReleaseEndedTouchSlots()
    {
        for (int i = 0; i < activeCount; ++i)
        {
            TouchPhase phase = Input.GetTouch(touchSlotOf[i]).phase;
            if (phase == TouchPhase.Ended || phase == TouchPhase.Canceled) slotFinger[activePointers[i]] = -1;
        }
    }

    void PollTouchRecord(ref POINTER_INFO p, Touch touch)
    {
        Vector3 position = touch.position;
        switch (touch.phase)
        {
            case TouchPhase.Began:
                Press(ref p, position);
                p.delta = Vector3.zero;
                break;
            case TouchPhase.Moved:
                p.eventKind = PointerEventKind.Drag;
                p.delta = touch.deltaPosition;
                p.screenPos = position;
                TapTest(ref p);
                break;
            case TouchPhase.Stationary:
                p.eventKind = PointerEventKind.Idle;
                p.delta = Vector3.zero;
                break;
            default:  // ended or cancelled: no tap test on this frame
                p.eventKind = p.stillTap ? PointerEventKind.Tap : PointerEventKind.Release;
                p.delta = touch.deltaPosition;
                p.isDown = false;
                p.pressTime = 0;
                break;
        }
        p.screenPos = position;
    }

    void PollRay()
    {
        if (string.IsNullOrEmpty(rayButtonName))
        {
            rayDown = rayState != RayButtonState.Off;
            if (rayState == RayButtonState.Momentary) rayState = RayButtonState.Off;
        }
        else
        {
            rayDown = Input.GetButton(rayButtonName);
        }
        if (rayTransform == null) return;
        Vector3 origin = rayTransform.position;
        Vector3 forward = rayTransform.forward;
        float pointDistance =
            float.IsInfinity(rayLength) || float.IsNaN(rayLength) ? kUnboundedRayPointDistance : rayLength;
        Vector3 point = origin + forward * pointDistance;
        if (rayDown)
        {
            if (!rayPointer.isDown)
            {
                Press(ref rayPointer, point);
                rayPointer.screenPos = point;
            }
            else if (forward == rayPointer.ray.direction && origin == rayPointer.ray.origin)
            {
                rayPointer.eventKind = PointerEventKind.Idle;
                rayPointer.delta = Vector3.zero;
            }
            else
            {
                rayPointer.eventKind = PointerEventKind.Drag;
                rayPointer.delta = point - rayPointer.screenPos;
                rayPointer.screenPos = point;
                if (rayPointer.stillTap &&
                    (rayPointer.pressPos - rayPointer.screenPos).sqrMagnitude > rayDragThreshold * rayDragThreshold)
                    rayPointer.stillTap = false;
            }
        }
        else if (rayPointer.isDown)
        {
            rayPointer.eventKind = rayPointer.stillTap ? PointerEventKind.Tap : PointerEventKind.Release;
            rayPointer.delta = point - rayPointer.screenPos;
            rayPointer.screenPos = point;
            rayPointer.isDown = false;
            rayPointer.pressTime = 0;
        }
        else
        {
            MoveUp(ref rayPointer, point);
        }
        rayPointer.prevRay = rayPointer.ray;
        rayPointer.ray = new Ray(origin, forward);
    }

    // --- Dispatch ---

    void DispatchInput()
    {
        nonUIHitCount = 0;
        rayNonUIHit = false;
        for (int s = 0; s < pointerHitUI.Length; ++s) pointerHitUI[s] = false;
        for (int i = 0; i < activeCount; ++i)
        {
            int slot = activePointers[i];
            for (int c = 0; c < pointers.GetLength(0); ++c)
            {
                if (!CameraIsLive(c)) continue;
                DispatchPointer(ref pointers[c, slot], c);
                if (pointerListener != null) pointerListener(pointers[c, slot]);
                if (pointerHitUI[slot]) break;
            }
        }
        if (UsesRay(inputMode))
        {
            DispatchPointer(ref rayPointer, -1);
            if (rayListener != null) rayListener(rayPointer);
        }
        ReportNonUIHits();
    }

    void DispatchPointer(ref POINTER_INFO p, int c)
    {
        // A target the engine destroyed receives nothing more.
        if (p.target != null && IsGone(p.target)) p.target = null;
        IDragDropObject dragged = p.target as IDragDropObject;
        if (dragged != null && dragged.DragInProgress)
        {
            DragStep(ref p, c, dragged);
        }
        else
        {
            switch (p.eventKind)
            {
                case PointerEventKind.Idle:
                case PointerEventKind.Hover:
                    DispatchUp(ref p, c);
                    break;
                case PointerEventKind.Press:
                    DispatchPress(ref p, c);
                    break;
                case PointerEventKind.Release:
                case PointerEventKind.Tap:
                    DispatchRelease(ref p, c);
                    break;
                case PointerEventKind.Drag:
                    DispatchDrag(ref p, c);
                    break;
            }
        }
        if (p.target != null && p.index >= 0) pointerHitUI[p.index] = true;
    }

    // Idle and Hover: up pointers follow what is under them, held ones keep their target.
    void DispatchUp(ref POINTER_INFO p, int c)
    {
        IUIObject h;
        // Warnings for a pointer resting on the world only when what it rests on changed.
        bool hit = CastPointer(ref p, c, p.eventKind == PointerEventKind.Hover ? WarnAlways : WarnOnChange, out h);
        if (hit)
        {
            if (!p.isDown)
            {
                if (p.target != null && p.target != h && !inputLocked) SendCopy(p, PointerEventKind.Leave, p.target);
                if (!inputLocked)
                {
                    p.target = h;
                    if (h != null) h.ReceivePointer(p);
                }
            }
            else if (p.target != null && !inputLocked)
            {
                p.target.ReceivePointer(p);
            }
        }
        else
        {
            if (p.target != null && !p.isDown)
            {
                p.eventKind = PointerEventKind.Leave;
                p.target.ReceivePointer(p);
            }
            if (!p.isDown) p.target = null;
        }
    }

    void DispatchPress(ref POINTER_INFO p, int c)
    {
        IUIObject h;
        bool hit = CastPointer(ref p, c, WarnAlways, out h);
        if (hit && h != p.target && p.target != null && !inputLocked) SendCopy(p, PointerEventKind.Leave, p.target);
        if (!inputLocked)
        {
            p.target = h;
        }
        else if (p.target != null)
        {
            IUIObject cancelled = p.target;
            p.target = null;
            SendCopy(p, PointerEventKind.ReleaseOutside, cancelled);
        }
        if (p.target != null && !inputLocked) p.target.ReceivePointer(p);
        if ((p.device == PointerDevice.Ray) == rayTakesFocus)
        {
            if (p.target == null)
                FocusedControl = null;
            else if (p.target != focusObject)
                FocusedControl = p.target;
        }
    }

    void DispatchRelease(ref POINTER_INFO p, int c)
    {
        IUIObject h;
        CastPointer(ref p, c, WarnNever, out h);
        if (h == p.target)
        {
            if (p.target != null)
            {
                p.target.ReceivePointer(p);
                if (p.index >= 0) pointerHitUI[p.index] = true;
            }
        }
        else
        {
            // A tap counts for the pressed control even when it ends over another object.
            if (p.target != null)
                SendCopy(p,
                         p.eventKind == PointerEventKind.Tap ? PointerEventKind.Tap : PointerEventKind.ReleaseOutside,
                         p.target);
            if (p.index >= 0) pointerHitUI[p.index] = true;
            if (!inputLocked) p.target = h;
            if (h != null && p.eventKind == PointerEventKind.Release && !inputLocked) h.ReceivePointer(p);
        }
        if (p.device == PointerDevice.Touch) p.target = null;
    }

    // While held and moving, the pressed control keeps the pointer and may start a drag.
    void DispatchDrag(ref POINTER_INFO p, int c)
    {
        if (Physics.Raycast(p.ray, out scratchHit, p.rayLength, p.rayMask))
        {
            p.hit = scratchHit;
            if (p.target == null) RecordNonUIHit(p.index, c);
        }
        else
        {
            p.hit = default(RaycastHit);
        }
        if (p.target == null || inputLocked) return;
        p.target.ReceivePointer(p);
        IUIObject target = p.target;
        IDragDropObject draggable = target as IDragDropObject;
        if (draggable != null && draggable.CanDrag && !p.stillTap && target.IsEnabled)
        {
            draggable.HandleDragDropEvent(new EZDragDropParams(EZDragDropEvent.Begin, target, p));
            draggable.StepDragPosition(p);
        }
    }

    void DragStep(ref POINTER_INFO p, int c, IDragDropObject dragged)
    {
        IUIObject target = p.target;
        dragged.StepDragPosition(p);
        int layers = p.rayMask & dragged.DropLayers;
        Transform own = target.transform;
        GameObject candidate = NearestDropCandidate(p.ray, p.rayLength, layers, own);
        if (candidate == null && c >= 0 && p.index >= 0)
        {
            for (int other = 0; other < pointers.GetLength(0) && candidate == null; ++other)
            {
                if (other == c || pointerCameras[other] == null || pointerCameras[other].camera == null) continue;
                candidate = NearestDropCandidate(pointers[other, p.index].ray, pointers[other, p.index].rayLength,
                                                 pointers[other, p.index].rayMask & dragged.DropLayers, own);
            }
        }
        dragged.DropCandidate = candidate;
        switch (p.eventKind)
        {
            case PointerEventKind.Idle:
            case PointerEventKind.Drag:
                dragged.HandleDragDropEvent(new EZDragDropParams(EZDragDropEvent.Update, target, p));
                break;
            case PointerEventKind.Release:
                dragged.HandleDragDropEvent(new EZDragDropParams(EZDragDropEvent.Delivered, target, p));
                break;
        }
    }

    // The scene object of the nearest hit that is not the dragged object itself; the engine's
    // hits come in no particular order.
    static GameObject NearestDropCandidate(Ray ray, float length, int layers, Transform own)
    {
        if (ray.direction == Vector3.zero) return null;
        RaycastHit[] hits = Physics.RaycastAll(ray, length, layers);
        int nearest = -1;
        for (int i = 0; i < hits.Length; ++i)
        {
            if (hits[i].transform == own) continue;
            if (nearest < 0 || hits[i].distance < hits[nearest].distance) nearest = i;
        }
        return nearest < 0 ? null : hits[nearest].collider.gameObject;
    }

    const int WarnNever = 0;
    const int WarnAlways = 1;
    const int WarnOnChange = 2;

    // The record's ray test: its hit, and the UI object under it (after ControlFor); a hit with
    // no UI object is recorded as a non-UI hit and warned about.
    bool CastPointer(ref POINTER_INFO p, int c, int warn, out IUIObject h)
    {
        h = null;
        if (!Physics.Raycast(p.ray, out scratchHit, p.rayLength, p.rayMask))
        {
            p.hit = default(RaycastHit);
            return false;
        }
        p.hit = scratchHit;
        GameObject hitObject = scratchHit.collider.gameObject;
        h = hitObject.GetComponent(s_UIObjectType) as IUIObject;
        if (h != null) h = h.ControlFor(ref p);
        if (h == null)
        {
            RecordNonUIHit(p.index, c);
            if (warnOnNonUIHits && warn != WarnNever)
            {
                int id = hitObject.GetInstanceID();
                bool changed = c >= 0 ? warnedNonUIHit[c, p.index] != id : rayWarnedNonUIHit != id;
                if (warn == WarnAlways || changed)
                    Debug.LogWarning(ToolkitLiterals.UIMessages.NonUIHit + hitObject.name);
                if (c >= 0)
                    warnedNonUIHit[c, p.index] = id;
                else
                    rayWarnedNonUIHit = id;
            }
        }
        return true;
    }

    void SendCopy(POINTER_INFO p, PointerEventKind kind, IUIObject to)
    {
        spareRecord = p;
        spareRecord.eventKind = kind;
        to.ReceivePointer(spareRecord);
    }

    // --- Non-UI hits ---

    void RecordNonUIHit(int slot, int c)
    {
        if (nonUIHitHandler == null) return;
        if (c == -1)
        {
            rayNonUIHit = true;
            return;
        }
        if (pointerHitUI[slot] || nonUIHitRecorded[slot]) return;
        nonUIHitRecorded[slot] = true;
        nonUIHits[nonUIHitCount++] = new NonUIHitInfo(slot, c);
    }

    void ReportNonUIHits()
    {
        // The marks are cleared even when the handler went away meanwhile, so that a handler
        // added later hears every pointer again.
        for (int i = 0; i < nonUIHitCount; ++i)
        {
            NonUIHitInfo entry = nonUIHits[i];
            nonUIHitRecorded[entry.pointerIndex] = false;
            if (nonUIHitHandler != null && !pointerHitUI[entry.pointerIndex] &&
                entry.cameraIndex < pointers.GetLength(0))
                nonUIHitHandler(pointers[entry.cameraIndex, entry.pointerIndex]);
        }
        nonUIHitCount = 0;
        if (rayNonUIHit && nonUIHitHandler != null) nonUIHitHandler(rayPointer);
    }

    // An engine object behind the interface that the engine has destroyed.
    static bool IsGone(IUIObject obj)
    {
        Object engineObject = obj as Object;
        return (object)engineObject != null && engineObject == null;
    }
}
