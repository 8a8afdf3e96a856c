// The base of every panel: groups the controls and panels below it, makes them subjects of its
// show and hide transitions, runs those with counted input locks, and relays input to its own
// container. A panel is a UI object and a container; it never drags.
using System.Collections.Generic;
using KorvaEngine;

public delegate void PanelTransitionHandler(UIPanelBase panel, EZTransition transition);

public abstract partial class UIPanelBase : MonoBehaviour, IUIObject, IControlContainer, IDragDropObject
{
    // The transitions 0-3 that show or hide the panel; later ones (the input panel's) have no
    // lock and no end bookkeeping.
    public const int ShowTransitionCount = 4;

    protected EZLinkedList<LinkedValueItem<IUIObject>> controls = new EZLinkedList<LinkedValueItem<IUIObject>>();
    protected EZLinkedList<LinkedValueItem<UIPanelBase>> childPanels = new EZLinkedList<LinkedValueItem<UIPanelBase>>();
    // Bringing in and taking away hold the UI's input while they run, so that a moving panel is
    // not pressed half-way.
    public bool[] holdInputWhileMoving = { true, true, true, true };
    protected EZTransition currentTransition;
    protected Dictionary<int, GameObject> subjects = new Dictionary<int, GameObject>();
    protected PanelTransitionHandler transitionCompleteHandlers;
    protected IControlContainer container;
    protected InputHandler inputHandlers;
    protected ChangeHandler changeHandlers;
    protected DragDropHandler dragDropHandlers;
    protected int currentTransitionIndex;
    protected bool started;
    public int index;
    public bool deactivateTreeOnDismiss;
    public bool releaseOnDisable;
    public bool isEnabled = true;
    // Whether the running transition took the input lock, so that its end releases it once.
    [System.NonSerialized]
    protected bool inputHeld;

    public abstract TransitionSet Transitions { get; }

    // --- start-up: the children and the transitions' subjects ---

    public virtual void Start()
    {
        if (started) return;
        started = true;
        ScanChildren();
        EZTransition[] list = TransitionList;
        for (int i = 0; i < list.Length; ++i) list[i].MainSubject = gameObject;
        SetupTransitionSubjects();
    }

    EZTransition[] TransitionList
    {
        get
        {
            TransitionSet set = Transitions;
            return set != null && set.list != null ? set.list : new EZTransition[0];
        }
    }

    public void ScanChildren()
    {
        controls.Clear();
        bool onUILayer = UIManager.Exists && gameObject.layer == UIManager.Instance.gameObject.layer;
        foreach (Component c in gameObject.GetComponentsInChildren(typeof(IUIObject), true))
        {
            if (c == this || c.gameObject == gameObject) continue;
            IUIObject control = c as IUIObject;
            if (control == null || c is UIPanelBase) continue;
            if (onUILayer) UIPanelSwitcher.SetLayerRecursively(c.gameObject, gameObject.layer);
            controls.Insert(Node(control));
            control.AcceptContainer(this);
        }
        foreach (Component c in gameObject.GetComponentsInChildren(typeof(UIPanelBase), true))
        {
            if (c == this || c.gameObject == gameObject) continue;
            UIPanelBase panel = (UIPanelBase)c;
            if (onUILayer) UIPanelSwitcher.SetLayerRecursively(c.gameObject, gameObject.layer);
            childPanels.Insert(Node(panel));
            panel.AcceptContainer(this);
        }
    }

    static LinkedValueItem<T> Node<T>(T value)
    {
        LinkedValueItem<T> node = new LinkedValueItem<T>();
        node.value = value;
        return node;
    }

    public virtual void SetupTransitionSubjects()
    {
        EZTransition[] list = TransitionList;
        for (int i = 0; i < ShowTransitionCount && i < list.Length; ++i) list[i].AddEndDelegate(TransitionEnded);
        for (LinkedValueItem<IUIObject> n = controls.First; n != null; n = n.next)
            AddSubject(n.value.gameObject);
        foreach (System.Type kind in new[] { typeof(SpriteRoot), typeof(SpriteText), typeof(Renderer) })
        {
            foreach (Component c in gameObject.GetComponentsInChildren(kind, true))
                if (c.gameObject != gameObject) AddSubject(c.gameObject);
        }
    }

    // Registers the object with every transition once; answers whether it was new.
    bool AddSubject(GameObject go)
    {
        int id = go.GetInstanceID();
        if (subjects.ContainsKey(id)) return false;
        subjects[id] = go;
        foreach (EZTransition t in TransitionList) t.AddExtraSubject(go);
        return true;
    }

    // --- transitions ---

    public virtual void RunTransition(ShowMode mode)
    {
        if (!started) Start();
        StartTransition((int)mode);
    }

    // Every transition of the name, in list order: each stops the one before.
    public virtual void RunTransition(string transitionName)
    {
        if (!started) Start();
        EZTransition[] list = TransitionList;
        for (int i = 0; i < list.Length; ++i)
            if (string.Equals(list[i].name, transitionName, System.StringComparison.OrdinalIgnoreCase))
                StartTransition(i);
    }

    protected void StartTransition(int i)
    {
        EZTransition[] list = TransitionList;
        if (i < 0 || i >= list.Length) return;
        if (currentTransition != null) currentTransition.StopRunning();
        currentTransitionIndex = i;
        // Only the show and hide transitions hold input; the input panel's state transitions run
        // by name too and have no entry.
        if (i < ShowTransitionCount && holdInputWhileMoving != null && i < holdInputWhileMoving.Length &&
            holdInputWhileMoving[i] && UIManager.Exists)
        {
            UIManager.Instance.SuspendInput();
            inputHeld = true;
        }
        currentTransition = list[i];
        if (deactivateTreeOnDismiss && (i == 0 || i == 1))
        {
            gameObject.SetActiveRecursively(true);
            if (!started) Start();
        }
        currentTransition.Start();
    }

    void TransitionEnded(EZTransition t)
    {
        currentTransition = null;
        EZTransition[] list = TransitionList;
        if (deactivateTreeOnDismiss && list.Length > 3 && (t == list[2] || t == list[3]))
            gameObject.SetActiveRecursively(false);
        if (transitionCompleteHandlers != null)
        {
            PanelTransitionHandler handlers = transitionCompleteHandlers;
            transitionCompleteHandlers = null;
            handlers(this, t);
        }
        ReleaseInput();
    }

    void ReleaseInput()
    {
        if (!inputHeld) return;
        inputHeld = false;
        if (UIManager.Exists) UIManager.Instance.ResumeInput();
    }

    public virtual void Present()
    {
        RunTransition(ShowMode.EnterForward);
    }

    public virtual void Withdraw()
    {
        RunTransition(ShowMode.ExitForward);
    }

    public EZTransition FindTransition(int i)
    {
        EZTransition[] list = TransitionList;
        return i >= 0 && i < list.Length ? list[i] : null;
    }

    public EZTransition FindTransition(ShowMode mode)
    {
        return FindTransition((int)mode);
    }

    public EZTransition FindTransition(string transitionName)
    {
        foreach (EZTransition t in TransitionList)
            if (string.Equals(t.name, transitionName, System.StringComparison.OrdinalIgnoreCase)) return t;
        return null;
    }

    public string[] GetTransitionNames()
    {
        TransitionSet set = Transitions;
        if (set == null || set.list == null) return null;
        return set.GetNames();
    }

    public bool IsTransitioning
    {
        get { return currentTransition != null; }
    }

    public EZTransition CurrentTransition
    {
        get { return currentTransition; }
    }

    public void AddOneShotEndHandler(PanelTransitionHandler handler)
    {
        transitionCompleteHandlers += handler;
    }

    public static int Compare(UIPanelBase a, UIPanelBase b)
    {
        return a.index - b.index;
    }

    // --- the container side ---

    public void AttachChild(GameObject go)
    {
        IUIObject control = go.GetComponent(typeof(IUIObject)) as IUIObject;
        UIPanelBase panel = control as UIPanelBase;
        if (control != null && panel == null)
        {
            if (control.Container != (IControlContainer)this) control.Container = this;
            controls.Insert(Node(control));
        }
        else if (panel != null)
        {
            if (panel.Container != (IControlContainer)this) panel.Container = this;
            childPanels.Insert(Node(panel));
        }
        if (!gameObject.active) go.SetActiveRecursively(false);
        AttachSubject(go);
    }

    public void DetachChild(GameObject go)
    {
        IUIObject control = go.GetComponent(typeof(IUIObject)) as IUIObject;
        UIPanelBase panel = control as UIPanelBase;
        if (control != null && panel == null)
        {
            for (LinkedValueItem<IUIObject> n = controls.First; n != null; n = n.next)
            {
                if (n.value != control) continue;
                controls.Remove(n);
                break;
            }
            if (control.Container == (IControlContainer)this) control.Container = null;
        }
        else if (panel != null)
        {
            for (LinkedValueItem<UIPanelBase> n = childPanels.First; n != null; n = n.next)
            {
                if (n.value != panel) continue;
                childPanels.Remove(n);
                break;
            }
            if (panel.Container == (IControlContainer)this) panel.Container = null;
        }
        DetachSubject(go);
    }

    // Subjects propagate up through nested containers.
    public void AttachSubject(GameObject go)
    {
        if (!AddSubject(go)) return;
        if (container != null) container.AttachSubject(go);
    }

    public void DetachSubject(GameObject go)
    {
        int id = go.GetInstanceID();
        if (!subjects.ContainsKey(id)) return;
        subjects.Remove(id);
        foreach (EZTransition t in TransitionList) t.RemoveExtraSubject(go);
        if (container != null) container.DetachSubject(go);
    }

    public void MakeChild(GameObject go)
    {
        AttachChild(go);
        go.transform.parent = transform;
    }

    public int ControlCount
    {
        get { return controls.Count; }
    }

    public int ChildPanelCount
    {
        get { return childPanels.Count; }
    }

    public int SubjectCount
    {
        get { return subjects.Count; }
    }

    // --- the control side ---

    public virtual bool IsEnabled
    {
        get { return isEnabled; }
        set { isEnabled = value; }
    }

    public virtual bool ReleaseOnDisable
    {
        get { return releaseOnDisable; }
        set { releaseOnDisable = value; }
    }

    public virtual IControlContainer Container
    {
        get { return container; }
        set
        {
            IControlContainer old = container;
            container = value;
            if (value != null)
                foreach (GameObject go in subjects.Values) value.AttachSubject(go);
            if (old != null && old != value)
                foreach (GameObject go in subjects.Values) old.DetachSubject(go);
        }
    }

    public IUIObject ControlFor(ref POINTER_INFO ptr)
    {
        return this;
    }

    public bool AcceptContainer(IControlContainer candidate)
    {
        if (!ControlPlumbing.IsNearestContainer(transform, candidate, typeof(IControlContainer))) return false;
        container = candidate;
        return true;
    }

    public virtual bool TakesFocus()
    {
        return false;
    }

    public virtual void ReceivePointer(POINTER_INFO ptr)
    {
        if (container == null) return;
        ptr.relayed = true;
        ((IUIObject)container).ReceivePointer(ptr);
    }

    public virtual void SetInputHandler(InputHandler handler) { inputHandlers = handler; }
    public virtual void AddInputHandler(InputHandler handler) { inputHandlers += handler; }
    public virtual void RemoveInputHandler(InputHandler handler) { inputHandlers -= handler; }
    public virtual void SetChangeHandler(ChangeHandler handler) { changeHandlers = handler; }
    public virtual void AddChangeHandler(ChangeHandler handler) { changeHandlers += handler; }
    public virtual void RemoveChangeHandler(ChangeHandler handler) { changeHandlers -= handler; }

    // Disabling stops what animates the panel; a transition under way ends through its end
    // handler, so that the input lock it took is given back (else all input stayed locked).
    public virtual void OnDisable()
    {
        if (!Application.isPlaying) return;
        if (currentTransition != null && currentTransitionIndex < ShowTransitionCount) currentTransition.StopRunning();
        ReleaseInput();
        if (AnimationScheduler.Exists()) AnimationScheduler.Instance.StopAnimations(gameObject);
        if (releaseOnDisable && UIManager.Exists) UIManager.Instance.ClearPointerTarget(this);
    }

    public virtual void OnDestroy()
    {
        ReleaseInput();
    }

    // Stamped in by the build (see ../CMakeLists.txt): NeverDragged.cs.in.
}
