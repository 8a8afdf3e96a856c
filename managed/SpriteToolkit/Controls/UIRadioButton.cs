// A sprite-drawn two-valued button in a radio group: checking it unchecks the other members.
// Three states (checked, unchecked, disabled) with an animation and two transitions each, and
// overlay sprites that also show hover and press looks.
using KorvaEngine;

public partial class UIRadioButton : UISpriteControl, IRadioMember
{
    public const int CheckedState = 0;
    public const int UncheckedState = 1;
    public const int DisabledState = 2;
    public const int HoverOverlay = 3;
    public const int PressedOverlay = 4;
    public const int StateCount = 3;
    public const int OverlayStateCount = 5;

    protected RadioButtonGroup owningGroup;
    public AtlasAnimationSource[] stateAnimations = NamedStates();
    public string[] stateTexts = KeptLabels();
    public TransitionSet[] stateTransitions = DefaultTransitions();
    protected EZTransition currentTransition;
    public SpriteRoot[] overlaySprites = new SpriteRoot[0];
    public MonoBehaviour targetScript;
    public string targetMethod = "";
    public AudioSource clickSound;
    [System.NonSerialized]
    protected int[,] overlayAnimIndex;
    protected int currentState;
    protected int currentOverlayState;
    protected bool checkedValue;
    public bool groupByParent = true;
    public int groupId;
    public bool startChecked;
    protected bool refreshOnEnable;
    public PointerEventKind fireOn = PointerEventKind.Tap;
    public float fireDelay;
    public bool suppressHighlight;

    static AtlasAnimationSource[] NamedStates()
    {
        AtlasAnimationSource[] states = new AtlasAnimationSource[StateCount];
        for (int i = 0; i < StateCount; ++i) states[i] = new AtlasAnimationSource(ToolkitLiterals.Radio.StateNames[i]);
        return states;
    }

    public static string[] KeptLabels()
    {
        string[] labels = new string[StateCount];
        for (int i = 0; i < StateCount; ++i) labels[i] = ToolkitLiterals.Controls.KeepLabel;
        return labels;
    }

    // Per entered state, two transitions named after the state left: the lower-numbered other
    // state first.
    public static TransitionSet[] DefaultTransitions()
    {
        TransitionSet[] sets = new TransitionSet[StateCount];
        for (int s = 0; s < StateCount; ++s)
        {
            EZTransition[] list = new EZTransition[2];
            for (int k = 0, from = 0; from < StateCount; ++from)
                if (from != s) list[k++] = new EZTransition(ToolkitLiterals.Radio.FromStateNames[from]);
            sets[s] = new TransitionSet(list);
        }
        return sets;
    }

    // The entry of the new state's set for the state left: 0 for the lower-numbered other state,
    // 1 for the higher one; an old state of 3 or more (or the same state) selects 0.
    public static int TransitionIndex(int newState, int oldState)
    {
        if (oldState >= StateCount || oldState < 0) return 0;
        int lower = newState == 0 ? 1 : 0;
        return oldState == lower ? 0 : 1;
    }

    // --- value ---

    public virtual void SetChecked(bool value)
    {
        SetChecked(value, false);
    }

    public virtual void SetChecked(bool value, bool skipTransition)
    {
        bool old = checkedValue;
        checkedValue = value;
        if (value) ClearOthers();
        ApplyState(skipTransition);
        if (old != value && changeHandlers != null) changeHandlers(this);
    }

    protected void ClearOthers()
    {
        if (owningGroup == null) return;
        // A member of the other radio kind is a cast error, as the group holds one kind.
        foreach (object member in owningGroup.OthersThan(this)) ((UIRadioButton)member).Value = false;
    }

    public int CurrentOverlayState
    {
        get { return currentOverlayState; }
    }

    // --- groups ---

    public void JoinGroup(int id)
    {
        groupId = id;
        owningGroup = RadioButtonGroup.Move(owningGroup, this, id);
        if (checkedValue) ClearOthers();
    }

    protected int StartGroupKey()
    {
        Transform parent = transform.parent;
        return groupByParent && parent != null ? parent.GetInstanceID() : groupId;
    }

    // --- states ---

    protected int StateFor()
    {
        if (!isEnabled) return DisabledState;
        return checkedValue ? CheckedState : UncheckedState;
    }

    public virtual void ApplyState()
    {
        ApplyState(false);
    }

    public virtual void ApplyState(bool skipTransition)
    {
        if (meshImpl == null || !started) return;
        int old = currentState;
        currentState = StateFor();
        if (!gameObject.active)
        {
            refreshOnEnable = true;
            return;
        }
        Show(Mathf.Clamp(currentState, 0, StateCount - 1));
        ShowStateText(currentState);
        RefitCollider();
        ApplyOverlayState(currentState);
        if (skipTransition) return;
        if (currentTransition != null && old != currentState) currentTransition.StopRunning();
        PlayStateTransition(currentState, old);
    }

    void Show(int state)
    {
        if (animations != null && state >= 0 && state < animations.Length && animations[state].FrameCount > 0)
            SetState(state);
    }

    public void PlayStateTransition(int newState, int oldState)
    {
        if (oldState == newState)
        {
            currentTransition = null;
            return;
        }
        currentTransition = stateTransitions[newState].list[TransitionIndex(newState, oldState)];
        currentTransition.Start();
    }

    public void ApplyOverlayState(int state)
    {
        if (state == currentOverlayState) return;
        currentOverlayState = state;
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

    public void ShowDisabled()
    {
        int last = stateAnimations.Length - 1;
        Show(last);
        ShowStateText(last);
        if (overlayAnimIndex != null)
        {
            for (int i = 0; i < overlaySprites.Length && i < overlayAnimIndex.GetLength(0); ++i)
                if (overlaySprites[i] != null && overlayAnimIndex[i, last] != -1)
                    overlaySprites[i].SetState(overlayAnimIndex[i, last]);
        }
        if (currentTransition != null) currentTransition.StopRunning();
        PlayStateTransition(DisabledState, currentState);
        currentState = DisabledState;
    }

    // The first frame of the value's state animation.
    public override StoredFrame DefaultFrame
    {
        get
        {
            int state = checkedValue ? CheckedState : UncheckedState;
            if (stateAnimations == null || state >= stateAnimations.Length) return null;
            StoredFrame[] frames = stateAnimations[state].frames;
            return frames != null && frames.Length > 0 ? frames[0] : null;
        }
    }

    public AtlasAnimationSource DefaultAnimation
    {
        get
        {
            int state = checkedValue ? CheckedState : UncheckedState;
            return stateAnimations != null && state < stateAnimations.Length ? stateAnimations[state] : null;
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
        foreach (TransitionSet set in stateTransitions)
            foreach (EZTransition transition in set.list) transition.AddExtraSubject(subject);
    }

    // --- input ---

    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
        if (!TakesRecord(ref ptr)) return;
        if (ptr.eventKind == fireOn)
        {
            Value = true;
            if (clickSound != null) clickSound.PlayOneShot(clickSound.clip);
            if (targetScript != null) targetScript.Invoke(targetMethod, fireDelay);
        }
        int look = PointerLook(ptr, PressedOverlay, HoverOverlay, currentState, suppressHighlight);
        if (look >= 0) ApplyOverlayState(look);
        base.ReceivePointer(ref ptr);
    }

    // --- life cycle ---

    public override void Start()
    {
        if (started) return;
        base.Start();
        overlayGroups = new SpriteRoot[][] { overlaySprites };
        currentState = StateFor();
        if (Application.isPlaying)
        {
            ControlPlumbing.TakeTransitionSubjects(stateTransitions, gameObject, textMesh);
            int overlays = overlaySprites != null ? overlaySprites.Length : 0;
            overlayAnimIndex = new int[overlays, OverlayStateCount];
            for (int j = 0; j < overlays; ++j) SetUpOverlay(j);
            if (collider == null) AddCollider();
            SetChecked(checkedValue, true);
            JoinGroup(StartGroupKey());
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
            for (int s = 0; s < OverlayStateCount; ++s) overlayAnimIndex[j, s] = -1;
            return;
        }
        for (int k = 0; k < OverlayStateCount; ++k)
            overlayAnimIndex[j, k] = overlay.GetStateIndex(ToolkitLiterals.Radio.OverlayNames[k]);
        for (int s = 0; s < StateCount; ++s)
        {
            if (overlayAnimIndex[j, s] == -1) continue;
            foreach (EZTransition transition in stateTransitions[s].list)
                transition.AddExtraSubject(overlay.gameObject);
        }
        int now = overlayAnimIndex[j, currentState];
        if (now == -1)
            overlay.SetHidden(true);
        else
            overlay.SetState(now);
    }

    public override void OnDestroy()
    {
        base.OnDestroy();
        if (owningGroup == null) return;
        owningGroup.Leave(this);
        owningGroup = null;
    }

    // --- copying ---

    public override void CopyFrom(SpriteRoot s, int flags)
    {
        base.CopyFrom(s, flags);
        UIRadioButton b = s as UIRadioButton;
        if (b == null) return;
        if ((flags & CopyState) != 0)
        {
            currentState = b.currentState;
            currentTransition = b.currentTransition;
            if (Application.isPlaying) Value = b.Value;
        }
        if ((flags & CopyReleaseOnDisable) != 0)
        {
            owningGroup = b.owningGroup;
            startChecked = b.startChecked;
        }
        if ((flags & CopyHandlers) != 0)
        {
            targetScript = b.targetScript;
            targetMethod = b.targetMethod;
            fireOn = b.fireOn;
            fireDelay = b.fireDelay;
        }
        if ((flags & CopySounds) != 0) clickSound = b.clickSound;
    }

    public static UIRadioButton Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static UIRadioButton Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIRadioButton>();
    }

    // Stamped in by the build (see ../CMakeLists.txt): RadioStates.cs.in, AtlasStateList.cs.in.
}
