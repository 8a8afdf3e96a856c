// A state toggle drawn by its own scene object: it steps through its selectable states on each
// tap and shows the last state as its disabled look, through transitions and state labels.
using KorvaEngine;

public partial class UIMeshStateToggle : UIMeshControl, IToggleStateList
{
    public string[] stateNames = {
        ToolkitLiterals.Toggle.FirstStateName,
        ToolkitLiterals.PushButton.StateNames[(int)UIPushButton.ButtonState.Disabled]
    };
    public TransitionSet[] stateTransitions = UIStateToggle.DefaultTransitions();
    protected EZTransition currentTransition;
    public string[] stateTexts = UIPushButton.KeptLabels();
    public MonoBehaviour targetScript;
    public string targetMethod = "";
    public AudioSource toggleSound;
    protected int stateIndex;
    public int defaultState;
    public PointerEventKind fireOn = PointerEventKind.Tap;
    public float fireDelay;

    int Count
    {
        get { return stateNames != null ? stateNames.Length : 0; }
    }

    public string StateName
    {
        get { return stateNames[stateIndex]; }
    }

    public override string[] GetStateNames()
    {
        return stateNames;
    }

    // --- stepping ---

    public int ToggleIndex()
    {
        SetToggleIndex(stateIndex + 1);
        if (changeHandlers != null) changeHandlers(this);
        return stateIndex;
    }

    public virtual void SetToggleIndex(int index)
    {
        int selectable = Mathf.Max(1, Count - 1);
        stateIndex = ((index % selectable) + selectable) % selectable;
        ShowStateText(stateIndex);
        if (currentTransition != null && currentTransition.IsRunning()) currentTransition.StopRunning();
        currentTransition = stateTransitions[stateIndex].list[0];
        currentTransition.Start();
    }

    public virtual void SetToggleIndex(string stateName)
    {
        for (int i = 0; i < Count; ++i)
        {
            if (stateNames[i] != stateName) continue;
            SetToggleIndex(i);
            return;
        }
    }

    // The last state's label and transition; stateIndex stays.
    public void ShowDisabled()
    {
        int d = Count - 1;
        ShowStateText(d);
        if (currentTransition != null && currentTransition.IsRunning()) currentTransition.StopRunning();
        currentTransition = stateTransitions[d].list[0];
        currentTransition.Start();
    }

    // --- input: a tap toggles, the firing record invokes ---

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
        if (ptr.eventKind == PointerEventKind.Tap)
        {
            ToggleIndex();
            if (toggleSound != null) toggleSound.PlayOneShot(toggleSound.clip);
        }
        if (ptr.eventKind == fireOn && targetScript != null) targetScript.Invoke(targetMethod, fireDelay);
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
        base.Start();
        if (!Application.isPlaying) return;
        ControlPlumbing.TakeTransitionSubjects(stateTransitions, gameObject, textMesh);
        if (collider == null) AddCollider();
    }

    // --- copying ---

    public override void CopyFrom(object source, int flags)
    {
        base.CopyFrom(source, flags);
        UIMeshStateToggle t = source as UIMeshStateToggle;
        if (t == null) return;
        if ((flags & UISpriteControl.CopyReleaseOnDisable) != 0) defaultState = t.defaultState;
        if ((flags & UISpriteControl.CopyState) != 0)
        {
            currentTransition = t.currentTransition;
            if (Application.isPlaying) SetToggleIndex(t.stateIndex);
        }
        if ((flags & UISpriteControl.CopyHandlers) != 0)
        {
            targetScript = t.targetScript;
            targetMethod = t.targetMethod;
            fireOn = t.fireOn;
            fireDelay = t.fireDelay;
        }
        if ((flags & UISpriteControl.CopySounds) != 0) toggleSound = t.toggleSound;
    }

    // --- editing tools ---

    // The rows the editing hooks draw are this many units high.
    public const int StateListRowHeight = UIStateToggle.StateListRowHeight;
    public const int StateNameRowHeight = UIStateToggle.StateNameRowHeight;

    string StateNameOf(int index)
    {
        return index >= 0 && index < Count ? stateNames[index] : "";
    }

    void RenameState(int index, string stateName)
    {
        stateNames[index] = stateName;
    }

    void InsertState(int at, string stateName)
    {
        stateNames = ToggleStateEditing.Inserted(stateNames, at, stateName);
    }

    void DeleteState(int index)
    {
        stateNames = ToggleStateEditing.Removed(stateNames, index);
    }

    public static UIMeshStateToggle Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static UIMeshStateToggle Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIMeshStateToggle>();
    }

    // Stamped in by the build (see ../CMakeLists.txt): ToggleStates.cs.in.
}
