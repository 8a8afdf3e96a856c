// A sprite-drawn button that steps through its states on each firing event (a checkbox, a
// three-way switch): states 0 .. n-2 are selectable, the last one is the disabled look. Overlay
// sprites follow the state and show hover and press looks.
using KorvaEngine;

public partial class UIStateToggle : UISpriteControl, IToggleStateList
{
    public AtlasAnimationSource[] stateAnimations = {
        new AtlasAnimationSource(ToolkitLiterals.Toggle.FirstStateName),
        new AtlasAnimationSource(ToolkitLiterals.PushButton.StateNames[(int)UIPushButton.ButtonState.Disabled])
    };
    public string[] stateTexts = UIPushButton.KeptLabels();
    public TransitionSet[] stateTransitions = DefaultTransitions();
    protected EZTransition currentTransition;
    public SpriteRoot[] overlaySprites = new SpriteRoot[0];
    public MonoBehaviour targetScript;
    public string targetMethod = "";
    public AudioSource toggleSound;
    [System.NonSerialized]
    protected int[,] overlayAnimIndex;
    protected int stateIndex;
    protected bool changedWhileInactive;
    public int defaultState;
    public PointerEventKind fireOn = PointerEventKind.Tap;
    public float fireDelay;
    public bool noOverlayFeedback;
    protected int hoverColumn;
    protected int pressColumn;
    protected int overlayColumn;

    // One set of one transition per default state, named for the first and the disabled state.
    public static TransitionSet[] DefaultTransitions()
    {
        return new TransitionSet[] {
            new TransitionSet(new EZTransition[] { new EZTransition(ToolkitLiterals.Toggle.FirstTransitionName) }),
            new TransitionSet(new EZTransition[] { new EZTransition(ToolkitLiterals.Toggle.DisabledTransitionName) })
        };
    }

    int Count
    {
        get { return stateAnimations != null ? stateAnimations.Length : 0; }
    }

    public string StateName
    {
        get { return stateAnimations[stateIndex].name; }
    }

    // The default animation is defaultState's; its first frame the default frame.
    public override StoredFrame DefaultFrame
    {
        get
        {
            if (stateAnimations == null || defaultState < 0 || defaultState >= stateAnimations.Length) return null;
            StoredFrame[] frames = stateAnimations[defaultState].frames;
            return frames != null && frames.Length > 0 ? frames[0] : null;
        }
    }

    public AtlasAnimationSource DefaultAnimation
    {
        get { return defaultState >= 0 && defaultState < Count ? stateAnimations[defaultState] : null; }
    }

    // --- stepping ---

    public int ToggleIndex()
    {
        SetToggleIndex(stateIndex + 1);
        return stateIndex;
    }

    public virtual void SetToggleIndex(int index)
    {
        SetToggleIndex(index, false);
    }

    public virtual void SetToggleIndex(string stateName)
    {
        SetToggleIndex(stateName, false);
    }

    public virtual void SetToggleIndex(string stateName, bool instant)
    {
        for (int i = 0; i < Count; ++i)
        {
            if (stateAnimations[i].name != stateName) continue;
            SetToggleIndex(i, instant);
            return;
        }
    }

    public virtual void SetToggleIndex(int index, bool instant)
    {
        int selectable = Mathf.Max(1, Count - 1);
        stateIndex = ((index % selectable) + selectable) % selectable;
        if (!gameObject.active)
        {
            changedWhileInactive = true;
            if (changeHandlers != null) changeHandlers(this);
            return;
        }
        Show(stateIndex);
        ShowStateText(stateIndex);
        RefitCollider();
        SetOverlayColumn(stateIndex);
        if (overlayAnimIndex != null)
        {
            for (int i = 0; i < overlaySprites.Length && i < overlayAnimIndex.GetLength(0); ++i)
            {
                SpriteRoot overlay = overlaySprites[i];
                if (overlay == null) continue;
                int shown = overlayAnimIndex[i, stateIndex];
                if (shown == -1)
                {
                    overlay.SetHidden(true);
                    continue;
                }
                overlay.SetHidden(IsHidden());
                overlay.SetState(shown);
            }
        }
        if (currentTransition != null && currentTransition.IsRunning()) currentTransition.StopRunning();
        if (!instant)
        {
            currentTransition = stateTransitions[stateIndex].list[0];
            currentTransition.Start();
        }
        if (changeHandlers != null && !changedWhileInactive) changeHandlers(this);
    }

    void Show(int state)
    {
        if (animations != null && state < animations.Length && animations[state].FrameCount > 0) SetState(state);
    }

    // The last state's look and label; stateIndex stays.
    public void ShowDisabled()
    {
        int d = Count - 1;
        Show(d);
        ShowStateText(d);
        if (overlayAnimIndex != null)
        {
            for (int i = 0; i < overlaySprites.Length && i < overlayAnimIndex.GetLength(0); ++i)
                if (overlaySprites[i] != null && overlayAnimIndex[i, d] != -1)
                    overlaySprites[i].SetState(overlayAnimIndex[i, d]);
        }
        if (currentTransition != null && currentTransition.IsRunning()) currentTransition.StopRunning();
        currentTransition = stateTransitions[d].list[0];
        currentTransition.Start();
    }

    // Shows each overlay's animation of the column; only on a change of column.
    public void SetOverlayColumn(int column)
    {
        if (column == overlayColumn) return;
        overlayColumn = column;
        if (overlayAnimIndex == null || column >= overlayAnimIndex.GetLength(1)) return;
        for (int i = 0; i < overlaySprites.Length && i < overlayAnimIndex.GetLength(0); ++i)
        {
            SpriteRoot overlay = overlaySprites[i];
            if (overlay == null) continue;
            int shown = overlayAnimIndex[i, column];
            if (shown == -1)
            {
                overlay.SetHidden(true);
                continue;
            }
            overlay.SetHidden(false);
            overlay.SetState(shown);
        }
    }

    // --- input ---

    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
        if (!TakesRecord(ref ptr)) return;
        if (ptr.eventKind == fireOn)
        {
            ToggleIndex();
            if (toggleSound != null) toggleSound.PlayOneShot(toggleSound.clip);
            if (targetScript != null) targetScript.Invoke(targetMethod, fireDelay);
        }
        int look = PointerLook(ptr, pressColumn, hoverColumn, stateIndex, noOverlayFeedback);
        if (look >= 0) SetOverlayColumn(look);
        base.ReceivePointer(ref ptr);
    }

    // --- life cycle ---

    public override void Awake()
    {
        base.Awake();
        stateIndex = defaultState;
    }

    public override void Start()
    {
        if (started) return;
        base.Start();
        overlayGroups = new SpriteRoot[][] { overlaySprites };
        int n = Count;
        if (Application.isPlaying)
        {
            int overlays = overlaySprites != null ? overlaySprites.Length : 0;
            overlayAnimIndex = new int[overlays, n + 3];
            for (int j = 0; j < overlays; ++j)
                for (int c = 0; c < n + 3; ++c) overlayAnimIndex[j, c] = -1;
            hoverColumn = n + 1;
            pressColumn = n + 2;
            for (int i = 0; i < n; ++i)
            {
                EZTransition transition = stateTransitions[i].list[0];
                transition.MainSubject = gameObject;
                for (int j = 0; j < overlays; ++j)
                {
                    SpriteRoot overlay = overlaySprites[j];
                    if (overlay == null)
                    {
                        Debug.LogError(ToolkitLiterals.Toggle.MissingOverlayBefore + name +
                                       ToolkitLiterals.Toggle.MissingOverlayAfter);
                        continue;
                    }
                    overlayAnimIndex[j, i] = overlay.GetStateIndex(stateAnimations[i].name);
                    int now = overlayAnimIndex[j, stateIndex];
                    if (now == -1)
                        overlay.SetHidden(true);
                    else
                        overlay.SetState(now);
                    if (overlayAnimIndex[j, i] != -1) transition.AddExtraSubject(overlay.gameObject);
                }
                if (textMesh != null) transition.AddExtraSubject(textMesh.gameObject);
            }
            for (int j = 0; j < overlays; ++j)
            {
                SpriteRoot overlay = overlaySprites[j];
                if (overlay == null) continue;
                overlayAnimIndex[j, hoverColumn] = overlay.GetStateIndex(
                    ToolkitLiterals.PushButton.StateNames[(int)UIPushButton.ButtonState.Highlighted]);
                overlayAnimIndex[j, pressColumn] =
                    overlay.GetStateIndex(ToolkitLiterals.PushButton.StateNames[(int)UIPushButton.ButtonState.Pressed]);
            }
            if (collider == null) AddCollider();
            SetToggleIndex(stateIndex, true);
        }
        if (managed && meshImpl != null && IsHidden()) meshImpl.SetHidden(true);
    }

    public override void OnEnable()
    {
        base.OnEnable();
        if (!changedWhileInactive) return;
        // Shown now; the handlers heard of the change when it was made.
        SetToggleIndex(stateIndex);
        changedWhileInactive = false;
    }

    // --- copying ---

    public override void CopyFrom(SpriteRoot s, int flags)
    {
        base.CopyFrom(s, flags);
        UIStateToggle t = s as UIStateToggle;
        if (t == null) return;
        if ((flags & CopyReleaseOnDisable) != 0) defaultState = t.defaultState;
        if ((flags & CopyState) != 0)
        {
            currentTransition = t.currentTransition;
            if (Application.isPlaying) SetToggleIndex(t.stateIndex);
        }
        if ((flags & CopyHandlers) != 0)
        {
            targetScript = t.targetScript;
            targetMethod = t.targetMethod;
            fireOn = t.fireOn;
            fireDelay = t.fireDelay;
        }
        if ((flags & CopySounds) != 0) toggleSound = t.toggleSound;
    }

    // --- editing tools ---

    // The rows the editing hooks draw are this many units high.
    public const int StateListRowHeight = 14;
    public const int StateNameRowHeight = 28;

    string StateNameOf(int index)
    {
        return index >= 0 && index < Count ? stateAnimations[index].name : "";
    }

    void RenameState(int index, string stateName)
    {
        stateAnimations[index].name = stateName;
    }

    void InsertState(int at, string stateName)
    {
        stateAnimations = ToggleStateEditing.Inserted(stateAnimations, at, new AtlasAnimationSource(stateName));
    }

    void DeleteState(int index)
    {
        stateAnimations = ToggleStateEditing.Removed(stateAnimations, index);
    }

    public static UIStateToggle Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static UIStateToggle Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIStateToggle>();
    }

    // Stamped in by the build (see ../CMakeLists.txt): ToggleStates.cs.in, AtlasStateList.cs.in.
}
