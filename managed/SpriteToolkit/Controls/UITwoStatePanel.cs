// A panel that is either shown or hidden (a pop-up, a drawer): taps on itself or its controls
// switch it, and a press elsewhere can hide it again through a listener on the UI manager.
using KorvaEngine;

public class UITwoStatePanel : UIPanelBase
{
    public enum PanelState
    {
        Shown = 0,
        Hidden = 1
    }

    public TransitionSet transitions = UIBasicPanel.ShowHideTransitions();
    protected PanelState state;
    public bool reactOnTapOnly = true;
    public bool revealOnOwnTap = true;
    public bool dismissOnEmptyPress = true;
    public bool dismissOnOtherPress;
    public bool childTapDismisses;
    public bool dismissOnLeave;
    public bool childTapReveals = true;
    public PanelState initialState = PanelState.Hidden;
    protected int lastPressSerial = -1;
    protected int lastPointerDevice = 3;
    protected int listenerDevice = 3;
    // Whether the click-away listener is on the manager's lists now.
    [System.NonSerialized]
    protected bool listening;

    public override TransitionSet Transitions
    {
        get { return transitions; }
    }

    public PanelState State
    {
        get { return state; }
        set { SetState(value); }
    }

    public bool IsShown
    {
        get { return state == PanelState.Shown; }
    }

    public void Awake()
    {
        state = initialState;
    }

    public void SetState(PanelState s)
    {
        if (s == state) return;
        state = s;
        if (dismissOnOtherPress || dismissOnEmptyPress)
        {
            if (s == PanelState.Shown)
                Listen();
            else
                StopListening();
        }
        base.RunTransition(s == PanelState.Shown ? ShowMode.EnterForward : ShowMode.ExitForward);
    }

    void Listen()
    {
        if (listening || !UIManager.Exists) return;
        listenerDevice = lastPointerDevice;
        if ((lastPointerDevice & 3) == lastPointerDevice)
            UIManager.Instance.AddPointerListener(ClickedAway);
        else
            UIManager.Instance.AddRayListener(ClickedAway);
        listening = true;
    }

    void StopListening()
    {
        if (!listening) return;
        listening = false;
        if (!UIManager.Exists) return;
        if ((listenerDevice & 3) == listenerDevice)
            UIManager.Instance.RemovePointerListener(ClickedAway);
        else
            UIManager.Instance.RemoveRayListener(ClickedAway);
    }

    public bool IsListening
    {
        get { return listening; }
    }

    public void Toggle()
    {
        SetState(state == PanelState.Hidden ? PanelState.Shown : PanelState.Hidden);
    }

    public void Reveal()
    {
        RunTransition(ShowMode.EnterForward);
    }

    public void Hide()
    {
        RunTransition(ShowMode.ExitForward);
    }

    public override void RunTransition(ShowMode mode)
    {
        SetState(mode == ShowMode.EnterForward || mode == ShowMode.EnterBackward ? PanelState.Shown
                                                                                 : PanelState.Hidden);
    }

    public override void ReceivePointer(POINTER_INFO ptr)
    {
        if (!isEnabled) return;
        if (inputHandlers != null) inputHandlers(ref ptr);
        lastPointerDevice = (int)ptr.device;
        switch (ptr.eventKind)
        {
            case PointerEventKind.Press:
                if (!reactOnTapOnly) TapLogic(ptr);
                break;
            case PointerEventKind.Tap:
                TapLogic(ptr);
                break;
            case PointerEventKind.Leave:
            case PointerEventKind.ReleaseOutside:
                if (collider == null) break;
                RaycastHit hit;
                if (collider.Raycast(ptr.ray, out hit, ptr.rayLength))
                    ptr.eventKind =
                        ptr.eventKind == PointerEventKind.Leave ? PointerEventKind.Hover : PointerEventKind.Release;
                else if (dismissOnLeave && IsShown)
                    SetState(PanelState.Hidden);
                break;
        }
        base.ReceivePointer(ptr);
    }

    // One press is handled once, whether its Press or its Tap came first.
    void TapLogic(POINTER_INFO ptr)
    {
        if (ptr.pressSerial == lastPressSerial) return;
        lastPressSerial = ptr.pressSerial;
        if (ptr.relayed)
        {
            if (!IsShown && childTapReveals)
                SetState(PanelState.Shown);
            else if (IsShown && childTapDismisses)
                SetState(PanelState.Hidden);
        }
        else if (revealOnOwnTap)
        {
            SetState(PanelState.Shown);
        }
        else
        {
            Toggle();
        }
    }

    void ClickedAway(POINTER_INFO ptr)
    {
        if (ptr.eventKind != PointerEventKind.Press) return;
        if (ptr.target == null && dismissOnEmptyPress)
        {
            SetState(PanelState.Hidden);
            return;
        }
        if (!dismissOnOtherPress) return;
        Component target = ptr.target as Component;
        if (target != null && target.transform.IsChildOf(transform)) return;
        SetState(PanelState.Hidden);
    }

    // A panel that is gone hears no more presses; it listens again when enabled while shown.
    public override void OnDisable()
    {
        base.OnDisable();
        StopListening();
    }

    public void OnEnable()
    {
        if (IsShown && (dismissOnOtherPress || dismissOnEmptyPress)) Listen();
    }

    public override void OnDestroy()
    {
        StopListening();
        base.OnDestroy();
    }

    public static UITwoStatePanel Create(string name, Vector3 position)
    {
        return Create(name, position, Quaternion.identity);
    }

    public static UITwoStatePanel Create(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UITwoStatePanel>();
    }
}
