// A radio button drawn by its own scene object: the sprite radio button's value, group and
// states, shown only through transitions and state labels (no overlays, no highlight).
using KorvaEngine;

public partial class UIMeshRadioButton : UIMeshControl, IRadioMember
{
    protected RadioButtonGroup owningGroup;
    public string[] stateNames = (string[])ToolkitLiterals.Radio.StateNames.Clone();
    public TransitionSet[] stateTransitions = UIRadioButton.DefaultTransitions();
    protected EZTransition currentTransition;
    public string[] stateTexts = UIRadioButton.KeptLabels();
    public MonoBehaviour targetScript;
    public string targetMethod = "";
    public AudioSource clickSound;
    protected int currentState;
    protected bool checkedValue;
    public bool groupByParent = true;
    public int groupId;
    public bool startChecked;
    protected bool refreshOnEnable;
    public PointerEventKind fireOn = PointerEventKind.Tap;
    public float fireDelay;

    // --- value ---

    public void SetChecked(bool value)
    {
        bool old = checkedValue;
        checkedValue = value;
        if (value && owningGroup != null)
            foreach (object member in owningGroup.OthersThan(this)) ((UIMeshRadioButton)member).Value = false;
        ApplyState();
        if (old != value && changeHandlers != null) changeHandlers(this);
    }

    // --- groups ---

    public void JoinGroup(int id)
    {
        groupId = id;
        owningGroup = RadioButtonGroup.Move(owningGroup, this, id);
        if (checkedValue)
            foreach (object member in owningGroup.OthersThan(this)) ((UIMeshRadioButton)member).Value = false;
    }

    // --- states ---

    int StateFor()
    {
        if (!isEnabled) return UIRadioButton.DisabledState;
        return checkedValue ? UIRadioButton.CheckedState : UIRadioButton.UncheckedState;
    }

    public virtual void ApplyState()
    {
        int old = currentState;
        currentState = StateFor();
        if (!gameObject.active)
        {
            refreshOnEnable = true;
            return;
        }
        ShowStateText(currentState);
        if (currentTransition != null) currentTransition.StopRunning();
        PlayStateTransition(currentState, old);
    }

    void PlayStateTransition(int newState, int oldState)
    {
        if (oldState == newState)
        {
            currentTransition = null;
            return;
        }
        currentTransition = stateTransitions[newState].list[UIRadioButton.TransitionIndex(newState, oldState)];
        currentTransition.Start();
    }

    public void ShowDisabled()
    {
        ShowStateText(UIRadioButton.DisabledState);
        if (currentTransition != null) currentTransition.StopRunning();
        PlayStateTransition(UIRadioButton.DisabledState, currentState);
        currentState = UIRadioButton.DisabledState;
    }

    public override string[] GetStateNames()
    {
        return stateNames;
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
        if (isEnabled)
        {
            if (inputHandlers != null) inputHandlers(ref ptr);
            if (isEnabled && ptr.eventKind == fireOn)
            {
                SetChecked(true);
                if (clickSound != null) clickSound.PlayOneShot(clickSound.clip);
                if (targetScript != null) targetScript.Invoke(targetMethod, fireDelay);
            }
        }
        base.ReceivePointer(ref ptr);
    }

    // --- life cycle ---

    public override void Start()
    {
        base.Start();
        currentState = StateFor();
        if (!Application.isPlaying) return;
        ControlPlumbing.TakeTransitionSubjects(stateTransitions, gameObject, textMesh);
        if (collider == null) AddCollider();
        SetChecked(checkedValue);
        Transform parent = transform.parent;
        JoinGroup(groupByParent && parent != null ? parent.GetInstanceID() : groupId);
    }

    public override void OnDestroy()
    {
        destroyed = true;
        base.OnDestroy();
        if (owningGroup == null) return;
        owningGroup.Leave(this);
        owningGroup = null;
    }

    // --- copying ---

    public override void CopyFrom(object source, int flags)
    {
        base.CopyFrom(source, flags);
        UIMeshRadioButton b = source as UIMeshRadioButton;
        if (b == null) return;
        if ((flags & UISpriteControl.CopyReleaseOnDisable) != 0)
        {
            owningGroup = b.owningGroup;
            startChecked = b.startChecked;
        }
        if ((flags & UISpriteControl.CopyState) != 0)
        {
            currentTransition = b.currentTransition;
            if (Application.isPlaying) SetChecked(b.Value);
        }
        if ((flags & UISpriteControl.CopyHandlers) != 0)
        {
            targetScript = b.targetScript;
            targetMethod = b.targetMethod;
            fireOn = b.fireOn;
            fireDelay = b.fireDelay;
        }
        if ((flags & UISpriteControl.CopySounds) != 0) clickSound = b.clickSound;
    }

    public static UIMeshRadioButton Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static UIMeshRadioButton Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIMeshRadioButton>();
    }

    // Stamped in by the build (see ../CMakeLists.txt): RadioStates.cs.in.
}
