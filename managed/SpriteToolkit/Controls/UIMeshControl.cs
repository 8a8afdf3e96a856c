// The base of every control whose look comes from its own scene object (its mesh, model or child
// objects) instead of an atlas sprite: a label drawn by a child text mesh made on demand, an
// automatic box collider optionally stretched over the label, the enabled flag, the container
// link and relay, handler lists, drag settings forwarded to a drag controller, state labels and
// copying. It draws nothing and has no states of its own.
using KorvaEngine;

public abstract partial class UIMeshControl : MonoBehaviour, IUIObject, IControlStateInfo, IDragDropObject
{
    // What the edit-time check last saw of the control.
    public class EditSnapshot
    {
        public string text;
        public float depthOffset;
    }

    [System.NonSerialized]
    protected EditSnapshot editSnapshot;
    public string text;
    public SpriteText textMesh;
    [System.NonSerialized]
    public object userData;
    protected IControlContainer container;
    protected InputHandler inputHandlers;
    protected ChangeHandler changeHandlers;
    protected DragDropController dragControl;
    public float textDepthOffset = -0.1f;
    public bool fitColliderToText;
    public int textAnchor = (int)TextMeshAnchor.MiddleCenter;
    public int textAlignment = (int)TextMeshAlignment.Center;
    protected bool destroyed;
    public bool releaseOnDisable;
    protected bool hasOwnCollider;
    public bool isEnabled = true;
    public bool canDrag;
    public int dropLayers;
    public float dragLift = float.NaN;
    public int returnEasing = -1;
    public float returnDuration = -1.0f;

    protected UIMeshControl()
    {
        dragControl = new DragDropController();
    }

    // --- the label and the collider ---

    // Sets the label and answers whether this call made the text mesh.
    protected bool SetLabel(string value)
    {
        text = value;
        bool made = false;
        if (textMesh == null)
        {
            UIManager manager = ControlPlumbing.LabelMaker(value, name);
            if (manager == null) return false;
            GameObject holder = ControlPlumbing.NewLabelHolder(this, manager);
            textMesh = holder.AddComponent<SpriteText>();
            textMesh.SetFont(manager.fallbackFont, manager.fallbackFontMaterial);
            textMesh.depthOffset = textDepthOffset;
            textMesh.Parent = this;
            textMesh.anchor = (TextMeshAnchor)textAnchor;
            textMesh.alignment = (TextMeshAlignment)textAlignment;
            textMesh.pixelExact = true;
            textMesh.Start();
            made = true;
        }
        textMesh.SetText(value);
        text = textMesh.Text;
        if (fitColliderToText) RefitCollider();
        return made;
    }

    public virtual void AddCollider()
    {
        if (hasOwnCollider) return;
        gameObject.AddComponent<BoxCollider>();
        RefitCollider();
    }

    // Stretches the box over the label: the box's own extent and the label's corners, taken into
    // the control's space, as they are (a refit with unchanged inputs leaves the box as it was).
    public virtual void RefitCollider()
    {
        if (hasOwnCollider) return;
        BoxCollider box = collider as BoxCollider;
        if (box == null) return;
        if (fitColliderToText && textMesh != null)
        {
            Bounds bounds = new Bounds(box.center, box.size);
            Matrix4x4 toLocal = transform.worldToLocalMatrix * textMesh.transform.localToWorldMatrix;
            bounds.Encapsulate(toLocal.MultiplyPoint3x4(textMesh.TopLeft));
            bounds.Encapsulate(toLocal.MultiplyPoint3x4(textMesh.BottomRight));
            box.size = bounds.size;
            box.center = bounds.center;
        }
        box.isTrigger = true;
    }

    // --- pointers ---

    public virtual IControlContainer Container
    {
        get { return container; }
        set
        {
            if (container != null && textMesh != null) container.DetachChild(textMesh.gameObject);
            if (value != null && textMesh != null) value.AttachChild(textMesh.gameObject);
            container = value;
        }
    }

    public IUIObject ControlFor(ref POINTER_INFO ptr)
    {
        return this;
    }

    // What every mesh control does last with a record: its container hears of it, marked relayed.
    public virtual void ReceivePointer(ref POINTER_INFO ptr)
    {
        ControlPlumbing.RelayToContainer(container, ref ptr);
    }

    // --- life cycle ---

    public virtual void Awake()
    {
        if (collider != null) hasOwnCollider = true;
        if (dragControl != null)
            dragControl.host = this;
        else
            dragControl = new DragDropController(this);
    }

    public virtual void Start()
    {
        if (textMesh != null) textMesh.Parent = this;
        if (!UIManager.Exists || !Application.isPlaying) return;
        UIManager manager = UIManager.Instance;
        if (returnEasing == -1) returnEasing = manager.defaultDragEasing;
        if (returnDuration == -1.0f) returnDuration = manager.defaultDragDuration;
        if (float.IsNaN(dragLift)) dragLift = manager.defaultDragLift;
    }

    public virtual void OnEnable()
    {
    }

    public virtual void OnDisable()
    {
        if (Application.isPlaying && AnimationScheduler.Exists())
        {
            AnimationScheduler.Instance.StopAnimations(gameObject);
            AnimationScheduler.Instance.StopAnimations(this);
        }
        if (releaseOnDisable && UIManager.Exists) UIManager.Instance.ClearPointerTarget(this);
    }

    public virtual void OnDestroy()
    {
        destroyed = true;
    }

    public bool IsDestroyed
    {
        get { return destroyed; }
    }

    // --- copying ---

    public virtual void CopyFrom(object source)
    {
        CopyFrom(source, UISpriteControl.CopyEverything);
    }

    // A source whose transition sets are copied into new sets (mesh state toggles, whose sets
    // differ in length from other controls').
    protected virtual bool CopiesTransitionsAsNew
    {
        get { return false; }
    }

    public virtual void CopyFrom(object source, int flags)
    {
        UIMeshControl c = source as UIMeshControl;
        if (c == null) return;
        if ((flags & UISpriteControl.CopyTransitions) != 0) CopyTransitionSets(c);
        if ((flags & UISpriteControl.CopyLabel) != 0)
        {
            textMesh = ControlPlumbing.LabelForCopy(this, textMesh, c.textMesh);
            Text = c.Text;
        }
        if ((flags & UISpriteControl.CopySprite) != 0) CopyColliderFrom(c);
        if ((flags & UISpriteControl.CopyHandlers) != 0)
        {
            changeHandlers = c.changeHandlers;
            inputHandlers = c.inputHandlers;
        }
        if ((flags & UISpriteControl.CopyState) != 0)
        {
            Container = c.Container;
            if (Application.isPlaying) IsEnabled = c.IsEnabled;
        }
    }

    void CopyTransitionSets(UIMeshControl c)
    {
        TransitionSet[] from = c.TransitionSets;
        if (c.CopiesTransitionsAsNew && from != null)
        {
            TransitionSet[] made = new TransitionSet[from.Length];
            for (int i = 0; i < from.Length; ++i)
            {
                made[i] = new TransitionSet();
                if (from[i] != null) from[i].CopyToNew(made[i], true);
            }
            TransitionSets = made;
            return;
        }
        TransitionSet[] own = TransitionSets;
        if (from == null || own == null) return;
        for (int i = 0; i < from.Length && i < own.Length; ++i)
            if (from[i] != null) from[i].CopyTo(own[i], true);
    }

    // Only between colliders of the same kind, then the trigger flag.
    void CopyColliderFrom(UIMeshControl c)
    {
        Collider from = c.collider, to = collider;
        if (from == null || to == null || from.GetType() != to.GetType()) return;
        if (from is BoxCollider)
        {
            ((BoxCollider)to).center = ((BoxCollider)from).center;
            ((BoxCollider)to).size = ((BoxCollider)from).size;
        }
        else if (from is SphereCollider)
        {
            ((SphereCollider)to).center = ((SphereCollider)from).center;
            ((SphereCollider)to).radius = ((SphereCollider)from).radius;
        }
        else if (from is CapsuleCollider)
        {
            CapsuleCollider a = (CapsuleCollider)to, b = (CapsuleCollider)from;
            a.center = b.center;
            a.radius = b.radius;
            a.height = b.height;
            a.direction = b.direction;
        }
        else if (from is MeshCollider)
        {
            MeshCollider a = (MeshCollider)to, b = (MeshCollider)from;
            a.smoothSphereCollisions = b.smoothSphereCollisions;
            a.convex = b.convex;
            a.sharedMesh = b.sharedMesh;
        }
        to.isTrigger = from.isTrigger;
    }

    // --- states, per control class ---

    public abstract string[] GetStateNames();

    public virtual string[] ListStates()
    {
        return GetStateNames();
    }

    public abstract TransitionSet TransitionsOf(int index);

    public abstract TransitionSet[] TransitionSets { get; set; }

    public virtual string StateTextOf(int index)
    {
        return null;
    }

    public virtual void SetStateText(int index, string label)
    {
    }

    public virtual StateDescription DescribeState(int index)
    {
        return new StateDescription(null, TransitionsOf(index), StateTextOf(index));
    }

    // --- the edit-time check ---

    public virtual void OnDrawGizmos()
    {
        DetectEditChanges();
    }

    // Answers whether an editor changed the label or its depth since the last look.
    public virtual bool DetectEditChanges()
    {
        if (Application.isPlaying) return false;
        if (editSnapshot == null)
        {
            editSnapshot = new EditSnapshot();
            editSnapshot.text = text;
            editSnapshot.depthOffset = textDepthOffset;
        }
        bool changed = false;
        if (editSnapshot.text != text)
        {
            Text = text;
            changed = true;
        }
        else if (editSnapshot.depthOffset != textDepthOffset)
        {
            if (textMesh != null) textMesh.depthOffset = textDepthOffset;
            changed = true;
        }
        if (changed)
        {
            editSnapshot.text = text;
            editSnapshot.depthOffset = textDepthOffset;
        }
        return changed;
    }

    // Stamped in by the build (see ../CMakeLists.txt): DragDropForwarding.cs.in, ControlCommon.cs.in.
}
