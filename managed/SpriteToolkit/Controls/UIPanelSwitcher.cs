// Owns the panels below it and shows one at a time: brings a panel in and dismisses the one
// showing with the forward or backward variants of their transitions, walks the panels in order
// (optionally circular) and keeps a history so that going back returns the way the user came.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

public partial class UIPanelSwitcher : MonoBehaviour, IUIObject, IControlContainer, IDragDropObject
{
    protected List<UIPanelBase> panels = new List<UIPanelBase>();
    public UIPanelBase firstPanel;
    protected UIPanelBase activePanel;
    protected List<UIPanelBase> visitTrail = new List<UIPanelBase>();
    protected IControlContainer container;
    protected InputHandler inputHandlers;
    protected ChangeHandler changeHandlers;
    protected DragDropHandler dragDropHandlers;
    public bool hideAllButFirstAtStart;
    public bool navigateBackByOrder;
    public bool circular;
    public bool dismissAtEnds;
    protected int transitioningPanelCount;
    protected bool started;
    public bool isEnabled = true;

    static UIPanelSwitcher s_Instance;

    // The first switcher that woke; when it is gone, another one of the scene, found on demand.
    public static UIPanelSwitcher instance
    {
        get
        {
            if ((object)s_Instance == null || s_Instance == null)
                s_Instance = (UIPanelSwitcher)FindObjectOfType(typeof(UIPanelSwitcher));
            return s_Instance;
        }
    }

    public void Awake()
    {
        if ((object)s_Instance == null || s_Instance == null) s_Instance = this;
    }

    // Only the switcher that is the instance stops being it.
    public void OnDestroy()
    {
        if (s_Instance == this) s_Instance = null;
    }

    // The object and everything below it on the layer (panels and list containers use it too).
    public static void SetLayerRecursively(GameObject go, int layer)
    {
        go.layer = layer;
        foreach (Transform child in go.transform) SetLayerRecursively(child.gameObject, layer);
    }

    public static UIPanelSwitcher Create(string name, Vector3 position)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        return holder.AddComponent<UIPanelSwitcher>();
    }

    public UIPanelBase ActivePanel
    {
        get { return activePanel; }
    }

    public int TransitioningPanelCount
    {
        get { return transitioningPanelCount; }
    }

    public IList<UIPanelBase> Panels
    {
        get { return panels.AsReadOnly(); }
    }

    public IList<UIPanelBase> VisitTrail
    {
        get { return visitTrail.AsReadOnly(); }
    }

    // --- start-up ---

    public IEnumerator Start()
    {
        if (started) yield break;
        started = true;
        ScanPanels();
        if (firstPanel != null)
        {
            activePanel = firstPanel;
            visitTrail.Add(firstPanel);
        }
        if (circular) navigateBackByOrder = true;
        if (!hideAllButFirstAtStart) yield break;
        yield return null;
        foreach (UIPanelBase p in panels)
            if (p != firstPanel && p != activePanel) p.gameObject.SetActiveRecursively(false);
    }

    void StartUp()
    {
        if (!started) StartCoroutine("Start");
    }

    public void ScanPanels()
    {
        panels.Clear();
        foreach (Component c in gameObject.GetComponentsInChildren(typeof(UIPanelBase), true))
        {
            UIPanelBase panel = (UIPanelBase)c;
            SetLayerRecursively(panel.gameObject, gameObject.layer);
            if (panel.AcceptContainer(this)) panels.Add(panel);
        }
        panels.Sort(UIPanelBase.Compare);
    }

    // --- running the panels' transitions ---

    void Run(UIPanelBase panel, ShowMode mode)
    {
        panel.RunTransition(mode);
        if (!panel.IsTransitioning) return;
        panel.AddOneShotEndHandler(delegate(UIPanelBase p, EZTransition t) { --transitioningPanelCount; });
        ++transitioningPanelCount;
    }

    void BringIn(UIPanelBase panel, ShowMode mode)
    {
        if (hideAllButFirstAtStart && !panel.gameObject.active)
        {
            panel.Start();
            panel.gameObject.SetActiveRecursively(true);
        }
        Run(panel, mode);
    }

    NavigationDirection Resolve(UIPanelBase panel, NavigationDirection direction)
    {
        if (direction != NavigationDirection.ByOrder) return direction;
        if (activePanel == null) return NavigationDirection.Onward;
        return panel.index < activePanel.index ? NavigationDirection.Homeward : NavigationDirection.Onward;
    }

    static ShowMode Exit(NavigationDirection d)
    {
        return d == NavigationDirection.Onward ? ShowMode.ExitForward : ShowMode.ExitBackward;
    }

    static ShowMode Enter(NavigationDirection d)
    {
        return d == NavigationDirection.Onward ? ShowMode.EnterForward : ShowMode.EnterBackward;
    }

    // --- presenting ---

    public void Present(UIPanelBase panel, NavigationDirection direction)
    {
        StartUp();
        if (panel == null || panel == activePanel) return;
        NavigationDirection d = Resolve(panel, direction);
        if (activePanel != null) Run(activePanel, Exit(d));
        activePanel = panel;
        visitTrail.Add(panel);
        BringIn(panel, Enter(d));
    }

    public void Present(UIPanelBase panel)
    {
        Present(panel, NavigationDirection.ByOrder);
    }

    public void Present(string panelName, NavigationDirection direction)
    {
        StartUp();
        UIPanelBase found = Named(panelName);
        if (found != null) Present(found, direction);
    }

    public void Present(string panelName)
    {
        Present(panelName, NavigationDirection.ByOrder);
    }

    public void Present(int panelIndex, NavigationDirection direction)
    {
        StartUp();
        UIPanelBase found = Indexed(panelIndex);
        if (found != null) Present(found, direction);
    }

    public void Present(int panelIndex)
    {
        Present(panelIndex, NavigationDirection.ByOrder);
    }

    UIPanelBase Named(string panelName)
    {
        foreach (UIPanelBase p in panels)
            if (string.Equals(p.name, panelName, System.StringComparison.OrdinalIgnoreCase)) return p;
        return null;
    }

    UIPanelBase Indexed(int panelIndex)
    {
        foreach (UIPanelBase p in panels)
            if (p.index == panelIndex) return p;
        Debug.LogWarning(ToolkitLiterals.Panels.NoPanelWithIndex + panelIndex);
        return null;
    }

    // Presents, then ends both transitions at their end state.
    public void PresentAtOnce(UIPanelBase panel, NavigationDirection direction)
    {
        StartUp();
        if (panel == null) return;
        NavigationDirection d = Resolve(panel, direction);
        UIPanelBase previous = activePanel;
        Present(panel, d);
        if (previous != null) EndAtOnce(previous, Exit(d));
        if (activePanel != null) EndAtOnce(activePanel, Enter(d));
    }

    static void EndAtOnce(UIPanelBase panel, ShowMode mode)
    {
        EZTransition t = panel.FindTransition(mode);
        if (t != null) t.StopRunningAtEnd();
    }

    public void PresentAtOnce(UIPanelBase panel)
    {
        PresentAtOnce(panel, NavigationDirection.ByOrder);
    }

    public void PresentAtOnce(string panelName, NavigationDirection direction)
    {
        StartUp();
        UIPanelBase found = Named(panelName);
        if (found != null) PresentAtOnce(found, direction);
    }

    public void PresentAtOnce(string panelName)
    {
        PresentAtOnce(panelName, NavigationDirection.ByOrder);
    }

    public void PresentAtOnce(int panelIndex, NavigationDirection direction)
    {
        StartUp();
        UIPanelBase found = Indexed(panelIndex);
        if (found != null) PresentAtOnce(found, direction);
    }

    public void PresentAtOnce(int panelIndex)
    {
        PresentAtOnce(panelIndex, NavigationDirection.ByOrder);
    }

    public void Withdraw(NavigationDirection direction)
    {
        StartUp();
        NavigationDirection d = direction == NavigationDirection.ByOrder ? NavigationDirection.Homeward : direction;
        if (activePanel != null) Run(activePanel, Exit(d));
        activePanel = null;
        if (visitTrail.Count > 0 && visitTrail[visitTrail.Count - 1] != null) visitTrail.Add(null);
    }

    public void Withdraw()
    {
        Withdraw(NavigationDirection.ByOrder);
    }

    public void WithdrawAtOnce(NavigationDirection direction)
    {
        UIPanelBase previous = activePanel;
        Withdraw(direction);
        if (previous != null)
            EndAtOnce(previous,
                      Exit(direction == NavigationDirection.ByOrder ? NavigationDirection.Homeward : direction));
    }

    public void WithdrawAtOnce()
    {
        WithdrawAtOnce(NavigationDirection.ByOrder);
    }

    // --- walking ---

    void MarkNoneShowing()
    {
        if (visitTrail.Count == 0 || visitTrail[visitTrail.Count - 1] != null) visitTrail.Add(null);
    }

    public bool NavigateForward()
    {
        StartUp();
        int i = activePanel != null ? panels.IndexOf(activePanel) : -1;
        int count = panels.Count;
        if (i >= count - 1)
        {
            if (!circular || count == 0)
            {
                if (!circular && dismissAtEnds)
                {
                    if (activePanel != null) Run(activePanel, ShowMode.ExitForward);
                    activePanel = null;
                    MarkNoneShowing();
                }
                return false;
            }
            i = -1;
        }
        if (activePanel != null) Run(activePanel, ShowMode.ExitForward);
        activePanel = panels[i + 1];
        visitTrail.Add(activePanel);
        BringIn(activePanel, ShowMode.EnterForward);
        return i + 1 < count - 1 || circular;
    }

    public bool NavigateBack()
    {
        StartUp();
        if (navigateBackByOrder) return NavigateBackByOrder();
        if (visitTrail.Count < 2)
        {
            if (dismissAtEnds)
            {
                if (activePanel != null) Run(activePanel, ShowMode.ExitBackward);
                activePanel = null;
                MarkNoneShowing();
            }
            return false;
        }
        visitTrail.RemoveAt(visitTrail.Count - 1);
        if (activePanel != null) Run(activePanel, ShowMode.ExitBackward);
        if (visitTrail.Count > 0) activePanel = visitTrail[visitTrail.Count - 1];
        if (activePanel != null) BringIn(activePanel, ShowMode.EnterBackward);
        return visitTrail.Count >= 2;
    }

    bool NavigateBackByOrder()
    {
        int i = activePanel != null ? panels.IndexOf(activePanel) : -1;
        int count = panels.Count;
        if (i < 1)
        {
            if (!circular || count == 0)
            {
                if (!circular && dismissAtEnds)
                {
                    if (activePanel != null) Run(activePanel, ShowMode.ExitBackward);
                    activePanel = null;
                }
                return false;
            }
            i = count;
        }
        if (activePanel != null) Run(activePanel, ShowMode.ExitBackward);
        activePanel = panels[i - 1];
        BringIn(activePanel, ShowMode.EnterBackward);
        return i - 1 >= 1 || circular;
    }

    public void OnEnable()
    {
        if (!started || !hideAllButFirstAtStart) return;
        foreach (UIPanelBase p in panels)
            if (p != activePanel) p.gameObject.SetActiveRecursively(false);
    }

    // --- the container side: panels only, no subjects ---

    public void AttachChild(GameObject go)
    {
        UIPanelBase panel = go.GetComponent<UIPanelBase>();
        if (panel == null || panels.Contains(panel)) return;
        panels.Add(panel);
        panels.Sort(UIPanelBase.Compare);
        panel.Container = this;
    }

    public void DetachChild(GameObject go)
    {
        UIPanelBase panel = go.GetComponent<UIPanelBase>();
        if (panel == null) return;
        panels.Remove(panel);
        panel.Container = null;
    }

    public void AttachSubject(GameObject go)
    {
    }

    public void DetachSubject(GameObject go)
    {
    }

    public void MakeChild(GameObject go)
    {
        AttachChild(go);
        go.transform.parent = transform;
    }

    // --- the control side: the switcher neither reacts to input nor relays it ---

    public virtual bool IsEnabled
    {
        get { return isEnabled; }
        set { isEnabled = value; }
    }

    public virtual bool ReleaseOnDisable
    {
        get { return false; }
        set {}
    }

    public virtual IControlContainer Container
    {
        get { return container; }
        set { container = value; }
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
    }

    public virtual void SetInputHandler(InputHandler handler) { inputHandlers = handler; }
    public virtual void AddInputHandler(InputHandler handler) { inputHandlers += handler; }
    public virtual void RemoveInputHandler(InputHandler handler) { inputHandlers -= handler; }
    public virtual void SetChangeHandler(ChangeHandler handler) { changeHandlers = handler; }
    public virtual void AddChangeHandler(ChangeHandler handler) { changeHandlers += handler; }
    public virtual void RemoveChangeHandler(ChangeHandler handler) { changeHandlers -= handler; }

    // Stamped in by the build (see ../CMakeLists.txt): NeverDragged.cs.in.
}
