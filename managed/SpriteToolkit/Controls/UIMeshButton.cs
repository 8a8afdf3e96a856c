// The push button of controls drawn by their own scene object: the push button's four states,
// transitions, sounds, firing and deferral, its states shown only through the transitions of the
// object and its children and through state labels (no sprite, no overlays, no hidden flag).
using KorvaEngine;

public partial class UIMeshButton : UIMeshControl
{
    public enum ButtonState
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3
    }

    // "Not set yet": OnEnable re-applies the state from it.
    public const ButtonState UnsetState = (ButtonState)(-1);

    public string[] stateNames = (string[])ToolkitLiterals.PushButton.StateNames.Clone();
    public TransitionSet[] stateTransitions = UIPushButton.DefaultTransitions();
    protected EZTransition currentTransition;
    public string[] stateTexts = UIPushButton.KeptLabels();
    public MonoBehaviour targetScript;
    public string targetMethod = "";
    public AudioSource hoverSound;
    public AudioSource clickSound;
    protected EZTransition pendingTransition;
    protected ButtonState buttonState = ButtonState.Normal;
    public PointerEventKind fireOn = PointerEventKind.Tap;
    public float fireDelay;
    public bool autoRepeat;
    public bool holdPressedTransition;
    protected bool followUpPending;
    protected ButtonState pendingState = ButtonState.Normal;
    protected bool started;

    public override string[] GetStateNames()
    {
        return stateNames;
    }

    // Enabling always puts the button back to Normal.
    public override bool IsEnabled
    {
        get { return isEnabled; }
        set
        {
            isEnabled = value;
            SetButtonState(value ? ButtonState.Normal : ButtonState.Disabled);
        }
    }

    public override string Text
    {
        get { return base.Text; }
        set
        {
            bool made = SetLabel(value);
            if (!made || !Application.isPlaying) return;
            foreach (TransitionSet set in stateTransitions)
                foreach (EZTransition transition in set.list) transition.AddExtraSubject(textMesh.gameObject);
        }
    }

    // --- input ---

    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
        if (destroyed) return;
        if (!isEnabled)
        {
            base.ReceivePointer(ref ptr);
            return;
        }
        if (inputHandlers != null) inputHandlers(ref ptr);
        if (!isEnabled)
        {
            base.ReceivePointer(ref ptr);
            return;
        }
        ButtonState before = buttonState;
        switch (ptr.eventKind)
        {
            case PointerEventKind.Hover:
                if (buttonState != ButtonState.Highlighted)
                {
                    if (hoverSound != null) hoverSound.PlayOneShot(hoverSound.clip);
                    SetButtonState(ButtonState.Highlighted);
                }
                break;
            case PointerEventKind.Press:
            case PointerEventKind.Drag:
                SetButtonState(ButtonState.Pressed);
                break;
            case PointerEventKind.Release:
            case PointerEventKind.Tap:
                bool over =
                    ptr.device != PointerDevice.Touch && ptr.hit.collider != null && ptr.hit.collider == collider;
                SetButtonState(over ? ButtonState.Highlighted : ButtonState.Normal);
                break;
            case PointerEventKind.Leave:
            case PointerEventKind.ReleaseOutside:
                SetButtonState(ButtonState.Normal);
                break;
        }
        base.ReceivePointer(ref ptr);
        if (!Fires(ptr.eventKind, before)) return;
        if (ptr.eventKind == fireOn && clickSound != null) clickSound.PlayOneShot(clickSound.clip);
        if (targetScript != null) targetScript.Invoke(targetMethod, fireDelay);
        if (changeHandlers != null) changeHandlers(this);
    }

    // --- state changes ---

    public virtual void SetButtonState(ButtonState state, bool instant)
    {
        if (state == buttonState) return;
        if (holdPressedTransition && currentTransition != null && IntoPressedIsRunning())
        {
            if (!instant) DeferStateChange(state, ButtonState.Pressed);
            return;
        }
        ButtonState old = buttonState;
        buttonState = state;
        ShowStateText((int)state);
        isEnabled = state != ButtonState.Disabled;
        if (instant) return;
        if (currentTransition != null) currentTransition.StopRunning();
        BeginTransition(state, old);
    }

    // The push button's table.
    public int PickTransition(ButtonState newState, ButtonState oldState)
    {
        return UIPushButton.TransitionIndex((UIPushButton.ButtonState)newState, (UIPushButton.ButtonState)oldState);
    }

    // Started also when empty: an empty transition reports its end at once.
    public void BeginTransition(ButtonState newState, ButtonState oldState)
    {
        currentTransition = stateTransitions[(int)newState].list[PickTransition(newState, oldState)];
        currentTransition.Start();
    }

    public void DeferStateChange(ButtonState newState, ButtonState oldState)
    {
        if (destroyed) return;
        pendingTransition = stateTransitions[(int)newState].list[PickTransition(newState, oldState)];
        pendingState = newState;
        if (!followUpPending) currentTransition.AddEndDelegate(OnPressTransitionDone);
        followUpPending = true;
    }

    // --- life cycle ---

    public override void Start()
    {
        if (started) return;
        started = true;
        base.Start();
        if (!Application.isPlaying) return;
        ControlPlumbing.TakeTransitionSubjects(stateTransitions, gameObject, textMesh);
        if (collider == null) AddCollider();
    }

    // --- copying ---

    public override void CopyFrom(object source, int flags)
    {
        base.CopyFrom(source, flags);
        UIMeshButton b = source as UIMeshButton;
        if (b == null) return;
        if ((flags & UISpriteControl.CopyState) != 0)
        {
            currentTransition = b.currentTransition;
            if (Application.isPlaying) SetButtonState(b.buttonState);
        }
        if ((flags & UISpriteControl.CopyHandlers) != 0)
        {
            targetScript = b.targetScript;
            targetMethod = b.targetMethod;
            fireOn = b.fireOn;
            fireDelay = b.fireDelay;
        }
        if ((flags & UISpriteControl.CopySounds) != 0)
        {
            hoverSound = b.hoverSound;
            clickSound = b.clickSound;
        }
        if ((flags & UISpriteControl.CopyReleaseOnDisable) != 0) autoRepeat = b.autoRepeat;
    }

    // --- making buttons ---

    public static UIMeshButton Spawn(string name, Vector3 position)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        return holder.AddComponent<UIMeshButton>();
    }

    public static UIMeshButton Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIMeshButton>();
    }

    // Stamped in by the build (see ../CMakeLists.txt): PushButtonStates.cs.in.
}
