// The push button of controls drawn by their own scene object: the push button's four states,
// transitions, sounds, firing and deferral, its states shown only through the transitions of the
// object and its children and through state labels (no sprite, no overlays, no hidden flag).
using KorvaEngine;

public class UIMeshButton : UIMeshControl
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

    // The current state (read only).
    public ButtonState ControlState
    {
        get { return buttonState; }
    }

    public EZTransition CurrentTransition
    {
        get { return currentTransition; }
    }

    public override string[] GetStateNames()
    {
        return stateNames;
    }

    public override TransitionSet TransitionsOf(int index)
    {
        if (stateTransitions == null || index < 0 || index >= stateTransitions.Length) return null;
        return stateTransitions[index];
    }

    public override TransitionSet[] TransitionSets
    {
        get { return stateTransitions; }
        set { stateTransitions = value; }
    }

    public override string StateTextOf(int index)
    {
        return stateTexts[index];
    }

    public override void SetStateText(int index, string label)
    {
        stateTexts[index] = label;
        if (index == (int)buttonState) ShowStateText(index);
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

    // As the push button's: repeating, the firing record that ends the hold fires too.
    bool Fires(PointerEventKind kind, ButtonState before)
    {
        if (!autoRepeat) return kind == fireOn;
        if (buttonState == ButtonState.Pressed) return true;
        return kind == fireOn && before == ButtonState.Pressed;
    }

    // --- state changes ---

    public void SetButtonState(ButtonState state)
    {
        SetButtonState(state, false);
    }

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

    bool IntoPressedIsRunning()
    {
        EZTransition[] intoPressed = stateTransitions[(int)ButtonState.Pressed].list;
        bool fromNormalOrHighlighted = currentTransition == intoPressed[0] || currentTransition == intoPressed[1];
        return fromNormalOrHighlighted && currentTransition.IsRunning();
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

    public void OnPressTransitionDone(EZTransition transition)
    {
        if (destroyed)
        {
            transition.RemoveEndDelegate(OnPressTransitionDone);
            return;
        }
        currentTransition = null;
        pendingTransition = null;
        transition.RemoveEndDelegate(OnPressTransitionDone);
        followUpPending = false;
        SetButtonState(pendingState);
    }

    // --- life cycle ---

    public override void Start()
    {
        if (started) return;
        started = true;
        base.Start();
        if (!Application.isPlaying) return;
        foreach (TransitionSet set in stateTransitions)
        {
            foreach (EZTransition transition in set.list)
            {
                transition.MainSubject = gameObject;
                if (textMesh != null) transition.AddExtraSubject(textMesh.gameObject);
            }
        }
        if (collider == null) AddCollider();
    }

    public override void OnEnable()
    {
        base.OnEnable();
        if (!Application.isPlaying || !started) return;
        buttonState = UnsetState;
        SetButtonState(isEnabled ? ButtonState.Normal : ButtonState.Disabled, true);
    }

    public override void OnDisable()
    {
        base.OnDisable();
        followUpPending = false;
        if (!AnimationScheduler.Exists() || destroyed) return;
        bool held = holdPressedTransition;
        holdPressedTransition = false;
        if (currentTransition != null && currentTransition.IsRunning()) currentTransition.StopRunningAtEnd();
        holdPressedTransition = held;
        currentTransition = null;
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
}
