// Makes controls that a second camera renders into a texture usable through the 3D object
// showing that texture: a hit's texture coordinate is mapped into the render camera's screen to
// find the control, and the control's pointer records are rewritten into that camera's space.
// The render camera can stay off while nobody interacts.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

public class UIRenderTextureProxy : MonoBehaviour, IUIObject, IDragDropObject
{
    public Camera viewCamera;
    public GameObject controlRoot;
    protected List<IUIObject> registeredControls = new List<IUIObject>();
    protected IControlContainer container;
    public int rayMask = -1;
    public float rayLength = float.PositiveInfinity;
    public bool autoRegister = true;
    public bool cameraOnDemand;
    public float switchOffDelay;
    protected bool switchOffPending;
    // A coroutine of the proxy may still be waiting: only then is there anything to stop (the
    // stop is an engine call, made for every record otherwise).
    [System.NonSerialized]
    bool routinesWaiting;

    public GameObject ControlRoot
    {
        get { return controlRoot; }
        set
        {
            controlRoot = value;
            if (autoRegister) RefreshControls();
        }
    }

    public Camera ViewCamera
    {
        get { return viewCamera; }
        set { viewCamera = value; }
    }

    public IList<IUIObject> RegisteredControls
    {
        get { return registeredControls.AsReadOnly(); }
    }

    public bool SwitchOffPending
    {
        get { return switchOffPending; }
    }

    // --- engine notifications ---

    public virtual void Awake()
    {
        if (collider != null)
            collider.isTrigger = true;
        else
            Debug.LogError(ToolkitLiterals.TextureProxy.NoCollider + name);
        if (viewCamera == null) viewCamera = Camera.main;
        if (autoRegister) RefreshControls();
    }

    public virtual IEnumerator Start()
    {
        routinesWaiting = true;
        yield return new WaitForEndOfFrame();
        if (cameraOnDemand && viewCamera != null) viewCamera.gameObject.active = false;
    }

    // --- registration ---

    public void RefreshControls()
    {
        foreach (IUIObject control in registeredControls)
        {
            control.RemoveInputHandler(OnControlInput);
            IDragDropObject draggable = control as IDragDropObject;
            if (draggable != null) draggable.RemoveDragDropHook(OnControlInput);
        }
        registeredControls.Clear();
        if (controlRoot == null) return;
        foreach (Component component in controlRoot.GetComponentsInChildren(typeof(MonoBehaviour), true))
        {
            IUIObject control = component as IUIObject;
            if (control == null) continue;
            registeredControls.Add(control);
            control.AddInputHandler(OnControlInput);
            IDragDropObject draggable = control as IDragDropObject;
            if (draggable != null) draggable.AddDragDropHook(OnControlInput);
        }
    }

    public void AddControl(IUIObject control)
    {
        if (control == null) return;
        registeredControls.Add(control);
        control.AddInputHandler(OnControlInput);
    }

    public void RemoveControl(IUIObject control)
    {
        if (control == null) return;
        registeredControls.Remove(control);
        control.RemoveInputHandler(OnControlInput);
    }

    // --- the render camera ---

    Vector3 ScreenPointOf(Vector2 uv)
    {
        return new Vector3(uv.x * viewCamera.pixelWidth, uv.y * viewCamera.pixelHeight, 0);
    }

    public IUIObject ControlFor(ref POINTER_INFO ptr)
    {
        if (viewCamera == null) return null;
        Vector3 s = ScreenPointOf(ptr.hit.textureCoord);
        GameObject cameraObject = viewCamera.gameObject;
        bool wokenForTest = false;
        if (!cameraObject.active)
        {
            cameraObject.active = true;
            wokenForTest = true;
        }
        IUIObject found = null;
        RaycastHit hit;
        if (Physics.Raycast(viewCamera.ScreenPointToRay(s), out hit, rayLength, rayMask))
        {
            found = hit.collider.gameObject.GetComponent(typeof(IUIObject)) as IUIObject;
            if (found != null) found = found.ControlFor(ref ptr);
        }
        if (cameraOnDemand && found != null && found.IsEnabled)
            StopRoutines();
        else if (wokenForTest)
        {
            cameraObject.active = false;
        }
        return found;
    }

    // Rewrites a registered control's record into the render camera's space before the control
    // handles it.
    public void OnControlInput(ref POINTER_INFO ptr)
    {
        StopRoutines();
        if (viewCamera == null) return;
        ptr.screenPos = ScreenPointOf(ptr.hit.textureCoord);
        Vector3 previous = ptr.screenPos;
        float scroll = ptr.delta.z;
        RaycastHit before;
        if (ptr.prevRay.direction != Vector3.zero && collider != null &&
            collider.Raycast(ptr.prevRay, out before, ptr.rayLength))
        {
            previous = ScreenPointOf(before.textureCoord);
            ptr.delta = ptr.screenPos - previous;
        }
        else
        {
            ptr.delta = Vector3.zero;
        }
        ptr.delta.z = scroll;
        ptr.ray = viewCamera.ScreenPointToRay(ptr.screenPos);
        ptr.prevRay = viewCamera.ScreenPointToRay(previous);
        ptr.camera = viewCamera;
        ptr.rayLength = rayLength;
        ptr.rayMask = rayMask;
        RaycastHit hit;
        ptr.hit = Physics.Raycast(ptr.ray, out hit, rayLength, rayMask) ? hit : default(RaycastHit);
        if (!cameraOnDemand) return;
        if (ptr.eventKind == PointerEventKind.ReleaseOutside || ptr.eventKind == PointerEventKind.Leave)
        {
            StartCoroutine(DeferredSwitchOff());
        }
        else if (ptr.eventKind == PointerEventKind.Tap)
        {
            Component target = ptr.target as Component;
            Collider own = target != null ? target.collider : null;
            RaycastHit onTarget;
            if (own == null || !own.Raycast(ptr.ray, out onTarget, rayLength)) StartCoroutine(DeferredSwitchOff());
        }
    }

    void StopRoutines()
    {
        switchOffPending = false;
        if (!routinesWaiting) return;
        routinesWaiting = false;
        StopAllCoroutines();
    }

    public IEnumerator DeferredSwitchOff()
    {
        switchOffPending = true;
        routinesWaiting = true;
        if (switchOffDelay == 0)
            yield return null;
        else
            yield return new WaitForSeconds(switchOffDelay);
        yield return new WaitForEndOfFrame();
        if (switchOffPending && viewCamera != null) viewCamera.gameObject.active = false;
    }

    public void WakeCamera()
    {
        if (viewCamera == null || viewCamera.gameObject.active) return;
        viewCamera.gameObject.active = true;
        StartCoroutine(DeferredSwitchOff());
    }

    public void KeepCameraOn()
    {
        if (viewCamera == null) return;
        gameObject.active = true;
        viewCamera.gameObject.active = true;
        StopRoutines();
        cameraOnDemand = false;
    }

    // --- control interfaces: the proxy itself never takes input ---

    public virtual IControlContainer Container
    {
        get { return container; }
        set { container = value; }
    }

    public bool IsEnabled
    {
        get { return false; }
        set {}
    }

    public bool ReleaseOnDisable
    {
        get { return false; }
        set {}
    }

    public bool AcceptContainer(IControlContainer candidate)
    {
        if (!ControlPlumbing.IsNearestContainer(transform, candidate, typeof(IControlContainer))) return false;
        Container = candidate;
        return true;
    }

    public bool TakesFocus()
    {
        return false;
    }

    public void ReceivePointer(POINTER_INFO ptr) {}
    public void SetInputHandler(InputHandler handler) {}
    public void AddInputHandler(InputHandler handler) {}
    public void RemoveInputHandler(InputHandler handler) {}
    public void SetChangeHandler(ChangeHandler handler) {}
    public void AddChangeHandler(ChangeHandler handler) {}
    public void RemoveChangeHandler(ChangeHandler handler) {}

    // --- drag and drop: fixed answers ---

    public object UserData { get { return null; } set {} }
    public bool CanDrag { get { return false; } set {} }
    public LayerMask DropLayers { get { return -1; } set {} }
    public bool DragInProgress { get { return false; } set {} }
    public GameObject DropCandidate { get { return null; } set {} }
    public bool DropAccepted { get { return false; } set {} }
    public float DragLift { get { return 0; } set {} }
    public int ReturnEasing { get { return 0; } set {} }
    public float ReturnDuration { get { return 0; } set {} }
    public void StepDragPosition(POINTER_INFO ptr) {}
    public void AbortDrag() {}
    public void HandleDragDropEvent(EZDragDropParams parms) {}
    public void AddDragDropHandler(DragDropHandler handler) {}
    public void RemoveDragDropHandler(DragDropHandler handler) {}
    public void SetDragDropHandler(DragDropHandler handler) {}
    public void SetDragDropHook(DragDropHook hook) {}
    public void AddDragDropHook(DragDropHook hook) {}
    public void RemoveDragDropHook(DragDropHook hook) {}
    public DragDropHook GetDragDropHook() { return null; }
}
