// The sprite-drawn push button: four visual states with an animation each, transitions chosen by
// the state that is left, overlay sprites that follow the state, hover and click sounds, and a
// firing reported in a fixed order: click sound, a method invoked by name after a delay, then the
// change handlers.
using KorvaEngine;

public partial class UIPushButton : UISpriteControl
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
    public const int StateCount = 4;

    public AtlasAnimationSource[] stateAnimations = NamedStates();
    public TransitionSet[] stateTransitions = DefaultTransitions();
    protected EZTransition currentTransition;
    public string[] stateTexts = KeptLabels();
    public SpriteRoot[] overlaySprites = new SpriteRoot[0];
    public MonoBehaviour targetScript;
    public string targetMethod = "";
    public AudioSource hoverSound;
    public AudioSource clickSound;
    protected EZTransition pendingTransition;
    [System.NonSerialized]
    protected int[,] overlayAnimIndex;
    protected ButtonState buttonState = ButtonState.Normal;
    public PointerEventKind fireOn = PointerEventKind.Tap;
    public float fireDelay;
    public bool autoRepeat;
    public bool holdPressedTransition;
    protected bool followUpPending;
    protected ButtonState pendingState = ButtonState.Normal;

    static AtlasAnimationSource[] NamedStates()
    {
        AtlasAnimationSource[] states = new AtlasAnimationSource[StateCount];
        for (int i = 0; i < StateCount; ++i)
            states[i] = new AtlasAnimationSource(ToolkitLiterals.PushButton.StateNames[i]);
        return states;
    }

    // Four keep markers: no state changes the label.
    public static string[] KeptLabels()
    {
        string[] labels = new string[StateCount];
        for (int i = 0; i < StateCount; ++i) labels[i] = ToolkitLiterals.Controls.KeepLabel;
        return labels;
    }

    // Per target state, the transitions that lead into it, each named after the state it leaves.
    public static TransitionSet[] DefaultTransitions()
    {
        return new TransitionSet[] {
            Set(ButtonState.Highlighted, ButtonState.Pressed, ButtonState.Disabled),
            Set(ButtonState.Normal, ButtonState.Pressed),
            Set(ButtonState.Normal, ButtonState.Highlighted),
            Set(ButtonState.Normal, ButtonState.Highlighted, ButtonState.Pressed)
        };
    }

    static TransitionSet Set(params ButtonState[] from)
    {
        EZTransition[] list = new EZTransition[from.Length];
        for (int i = 0; i < from.Length; ++i)
            list[i] = new EZTransition(ToolkitLiterals.PushButton.FromStateNames[(int)from[i]]);
        return new TransitionSet(list);
    }

    // --- states ---

    public override bool IsEnabled
    {
        get { return isEnabled; }
        set
        {
            bool was = isEnabled;
            isEnabled = value;
            if (value && !was) SetButtonState(ButtonState.Normal);
            if (!value) SetButtonState(ButtonState.Disabled);
        }
    }

    // The Normal animation's first frame is the sprite's default frame.
    public override StoredFrame DefaultFrame
    {
        get
        {
            AtlasAnimationSource normal =
                stateAnimations != null && stateAnimations.Length > 0? stateAnimations[0] : null;
            if (normal != null && normal.frames != null && normal.frames.Length > 0) return normal.frames[0];
            return base.DefaultFrame;
        }
    }

    public override string Text
    {
        get { return base.Text; }
        set
        {
            bool made = SetLabel(value);
            if (made && Application.isPlaying) AddSubjectToAll(textMesh.gameObject);
        }
    }

    void AddSubjectToAll(GameObject subject)
    {
        if (stateTransitions == null) return;
        foreach (TransitionSet set in stateTransitions)
        {
            if (set == null || set.list == null) continue;
            foreach (EZTransition transition in set.list)
                if (transition != null) transition.AddExtraSubject(subject);
        }
    }

    // --- input ---

    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
        if (!TakesRecord(ref ptr)) return;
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
                SetButtonState(PointerOver(ptr) ? ButtonState.Highlighted : ButtonState.Normal);
                break;
            case PointerEventKind.Leave:
            case PointerEventKind.ReleaseOutside:
                SetButtonState(ButtonState.Normal);
                break;
        }
        base.ReceivePointer(ref ptr);
        FireStep(ptr.eventKind, before);
    }

    // The firing that ends a record's handling: the click sound, the method invoked by name after
    // the delay, then the change handlers; before is the state the record arrived in.
    protected void FireStep(PointerEventKind kind, ButtonState before)
    {
        if (!Fires(kind, before)) return;
        if (kind == fireOn && clickSound != null) clickSound.PlayOneShot(clickSound.clip);
        if (targetScript != null) targetScript.Invoke(targetMethod, fireDelay);
        if (changeHandlers != null) changeHandlers(this);
    }

    // --- state changes ---

    public virtual void SetButtonState(ButtonState state, bool instant)
    {
        if (state == buttonState) return;
        if (holdPressedTransition && currentTransition != null && IntoPressedIsRunning())
        {
            DeferStateChange(state, ButtonState.Pressed, instant);
            return;
        }
        ButtonState old = buttonState;
        buttonState = state;
        int index = (int)state;
        if (animations != null && index >= 0 && index < animations.Length && animations[index].FrameCount > 0)
            SetState(index);
        ShowStateText(index);
        isEnabled = state != ButtonState.Disabled;
        RefitCollider();
        ShowOverlays(index);
        if (currentTransition != null) currentTransition.StopRunning();
        BeginTransition(state, old, instant);
    }

    void ShowOverlays(int state)
    {
        if (overlayAnimIndex == null || overlaySprites == null) return;
        for (int i = 0; i < overlaySprites.Length && i < overlayAnimIndex.GetLength(0); ++i)
        {
            SpriteRoot overlay = overlaySprites[i];
            if (overlay == null) continue;
            int shown = overlayAnimIndex[i, state];
            if (shown == -1)
            {
                overlay.SetHidden(true);
                continue;
            }
            overlay.SetHidden(IsHidden());
            overlay.SetState(shown);
        }
    }

    // The transition into the new state, chosen by the state left.
    public int PickTransition(ButtonState newState, ButtonState oldState)
    {
        return TransitionIndex(newState, oldState);
    }

    // The index into the new state's set by the state left; 0 for any other pair (unset too).
    public static int TransitionIndex(ButtonState newState, ButtonState oldState)
    {
        switch (newState)
        {
            case ButtonState.Normal:
                switch (oldState)
                {
                    case ButtonState.Pressed: return 1;
                    case ButtonState.Disabled: return 2;
                }
                break;
            case ButtonState.Highlighted:
                if (oldState == ButtonState.Pressed) return 1;
                break;
            case ButtonState.Pressed:
                if (oldState == ButtonState.Highlighted) return 1;
                break;
            case ButtonState.Disabled:
                switch (oldState)
                {
                    case ButtonState.Highlighted: return 1;
                    case ButtonState.Pressed: return 2;
                }
                break;
        }
        return 0;
    }

    public void BeginTransition(ButtonState newState, ButtonState oldState, bool instant)
    {
        currentTransition = stateTransitions[(int)newState].list[PickTransition(newState, oldState)];
        if (currentTransition.animationTypes != null && currentTransition.animationTypes.Length > 0)
        {
            currentTransition.Start();
            if (instant) currentTransition.StopRunningAtEnd();
        }
        else
        {
            currentTransition = null;
        }
    }

    // One change waits for the transition into Pressed to end; a later request replaces it.
    public void DeferStateChange(ButtonState newState, ButtonState oldState, bool instant)
    {
        if (destroyed) return;
        pendingTransition = stateTransitions[(int)newState].list[PickTransition(newState, oldState)];
        pendingState = newState;
        if (instant)
        {
            currentTransition.StopRunningAtEnd();
            // Ending it may have completed an earlier deferral, which leaves nothing to start.
            if (pendingTransition == null) return;
            currentTransition = pendingTransition;
            currentTransition.Start();
            currentTransition.StopRunningAtEnd();
            return;
        }
        if (!followUpPending) currentTransition.AddEndDelegate(OnPressTransitionDone);
        followUpPending = true;
    }

    // --- life cycle ---

    public override void Start()
    {
        if (started) return;
        base.Start();
        if (Application.isPlaying)
        {
            overlayGroups = new SpriteRoot[][] { overlaySprites };
            ControlPlumbing.TakeTransitionSubjects(stateTransitions, gameObject, textMesh);
            int overlays = overlaySprites != null ? overlaySprites.Length : 0;
            overlayAnimIndex = new int[overlays, StateCount];
            for (int j = 0; j < overlays; ++j) SetUpOverlay(j);
            if (collider == null) AddCollider();
            int shown = (int)buttonState;
            if (animations != null && shown >= 0 && shown < animations.Length && animations[shown].FrameCount > 0)
                SetState(shown);
        }
        if (managed && meshImpl != null && IsHidden()) meshImpl.SetHidden(true);
    }

    void SetUpOverlay(int j)
    {
        SpriteRoot overlay = overlaySprites[j];
        if (overlay == null)
        {
            Debug.LogError(ToolkitLiterals.PushButton.MissingOverlayBefore + name +
                           ToolkitLiterals.PushButton.MissingOverlayAfter);
            for (int s = 0; s < StateCount; ++s) overlayAnimIndex[j, s] = -1;
            return;
        }
        for (int s = 0; s < StateCount; ++s)
        {
            int found = overlay.GetStateIndex(ToolkitLiterals.PushButton.OverlayStateNames[s]);
            overlayAnimIndex[j, s] = found;
            if (found == -1) continue;
            foreach (EZTransition transition in stateTransitions[s].list)
                transition.AddExtraSubject(overlay.gameObject);
        }
        int now = overlayAnimIndex[j, (int)buttonState];
        if (now == -1)
            overlay.SetHidden(true);
        else
            overlay.SetState(now);
    }

    // --- copying ---

    public override void CopyFrom(SpriteRoot s, int flags)
    {
        base.CopyFrom(s, flags);
        UIPushButton b = s as UIPushButton;
        if (b == null) return;
        if ((flags & CopyState) != 0)
        {
            currentTransition = b.currentTransition;
            if (Application.isPlaying) SetButtonState(b.buttonState);
        }
        if ((flags & CopyHandlers) != 0)
        {
            targetScript = b.targetScript;
            targetMethod = b.targetMethod;
            fireOn = b.fireOn;
            fireDelay = b.fireDelay;
        }
        if ((flags & CopySounds) != 0)
        {
            hoverSound = b.hoverSound;
            clickSound = b.clickSound;
        }
        if ((flags & CopyReleaseOnDisable) != 0) autoRepeat = b.autoRepeat;
    }

    // --- making buttons ---

    public static UIPushButton Spawn(string name, Vector3 position)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        return holder.AddComponent<UIPushButton>();
    }

    public static UIPushButton Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIPushButton>();
    }

    // Stamped in by the build (see ../CMakeLists.txt): PushButtonStates.cs.in, AtlasStateList.cs.in.
}
