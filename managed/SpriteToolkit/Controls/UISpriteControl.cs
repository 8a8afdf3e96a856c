// The base of every control drawn as an atlas sprite: an atlas sprite that is also a UI object.
// It adds a label drawn by a child text mesh, the automatic trigger box the UI manager's rays hit,
// overlay sprites that follow the control, the relay of every pointer record to the container,
// input and change handlers, the drag settings with their drag controller, and copying settings
// between controls.
using KorvaEngine;

public abstract partial class UISpriteControl : AtlasSpriteBase, IUIObject, IControlStateInfo, IDragDropObject
{
    // Parts of a control that CopyFrom (source, flags) copies; each control class copies its own
    // fields under the same bits.
    public const int CopySprite = 0x01;
    public const int CopySounds = 0x02;
    public const int CopyLabel = 0x04;
    public const int CopyUserData = 0x08;
    public const int CopyState = 0x10;
    public const int CopyTransitions = 0x20;
    public const int CopyHandlers = 0x40;
    public const int CopyReleaseOnDisable = 0x80;
    public const int CopyDragSettings = 0x100;
    public const int CopyEverything = 0xFFFF;
    // The depth of the box that stands for a source without a collider when copying.
    public const float CopiedBoxDepth = 0.001f;

    public string text;
    public SpriteText textMesh;
    [System.NonSerialized]
    public object userData;
    [System.NonSerialized]
    protected SpriteRoot[][] overlayGroups;
    protected IControlContainer container;
    protected InputHandler inputHandlers;
    protected ChangeHandler changeHandlers;
    protected DragDropController dragControl;
    protected bool cameraUnset;
    public float textDepthOffset = -0.1f;
    public bool fitColliderToText = true;
    public int textAnchor = (int)TextMeshAnchor.MiddleCenter;
    public int textAlignment = (int)TextMeshAlignment.Center;
    public bool releaseOnDisable;
    protected bool hasOwnCollider;
    protected Vector3 savedColliderSize;
    protected Vector2 upperLeftExtent;
    protected Vector2 lowerRightExtent;
    public bool isEnabled = true;
    public bool canDrag;
    public int dropLayers = -1;
    public float dragLift = float.NaN;
    public int returnEasing = -1;
    public float returnDuration = -1.0f;
    [System.NonSerialized]
    protected ControlSnapshot controlMirror;

    protected UISpriteControl()
    {
        dragControl = new DragDropController(this);
    }

    // What the edit-time refresh remembers of a control besides its sprite settings.
    public class ControlSnapshot : SpriteRootSnapshot
    {
        public string text;
        public float textDepthOffset;

        public override void TakeSnapshot(SpriteRoot s)
        {
            base.TakeSnapshot(s);
            UISpriteControl control = (UISpriteControl)s;
            text = control.text;
            textDepthOffset = control.textDepthOffset;
        }
    }

    // --- the transitions and states, per control class ---

    public abstract TransitionSet[] TransitionSets { get; set; }

    public virtual TransitionSet TransitionsOf(int state)
    {
        return null;
    }

    public virtual string[] ListStates()
    {
        AtlasAnimationSource[] states = States;
        if (states == null) return new string[0];
        string[] names = new string[states.Length];
        for (int i = 0; i < states.Length; ++i) names[i] = states[i] != null ? states[i].name : null;
        return names;
    }

    public virtual string StateTextOf(int state)
    {
        return null;
    }

    public virtual void SetStateText(int state, string label)
    {
    }

    public virtual StateDescription DescribeState(int state)
    {
        FrameAnimation shown = animations != null && state >= 0 && state < animations.Length ? animations[state] : null;
        return new StateDescription(shown, TransitionsOf(state), StateTextOf(state));
    }

    // --- pointers ---

    public virtual IUIObject ControlFor(ref POINTER_INFO ptr)
    {
        return this;
    }

    // Moving the control's overlays and label along with it between containers.
    public virtual IControlContainer Container
    {
        get { return container; }
        set
        {
            if (container != null)
            {
                ForEachPart(delegate(GameObject part) { container.DetachChild(part); });
            }
            if (value != null)
            {
                ForEachPart(delegate(GameObject part) { value.AttachChild(part); });
            }
            container = value;
        }
    }

    void ForEachPart(System.Action<GameObject> act)
    {
        if (overlayGroups != null)
        {
            foreach (SpriteRoot[] group in overlayGroups)
            {
                if (group == null) continue;
                foreach (SpriteRoot overlay in group)
                    if (overlay != null) act(overlay.gameObject);
            }
        }
        if (textMesh != null) act(textMesh.gameObject);
    }

    // What every control does last with a record: its container hears of it, marked relayed.
    public virtual void ReceivePointer(ref POINTER_INFO ptr)
    {
        RelayToContainer(ref ptr);
    }

    protected void RelayToContainer(ref POINTER_INFO ptr)
    {
        ControlPlumbing.RelayToContainer(container, ref ptr);
    }

    // The first steps a clickable control takes with a record: nothing once destroyed; while
    // disabled or hidden it only relays the record; else its input handlers hear it first, and
    // a control they disabled or hid relays it too. Answers whether the control reacts to it.
    protected bool TakesRecord(ref POINTER_INFO ptr)
    {
        if (destroyed) return false;
        if (isEnabled && !IsHidden())
        {
            if (inputHandlers != null) inputHandlers(ref ptr);
            if (isEnabled && !IsHidden()) return true;
        }
        RelayToContainer(ref ptr);
        return false;
    }

    // A mouse or the ray (not a finger) is over the control's own collider.
    protected bool PointerOver(POINTER_INFO ptr)
    {
        return ptr.device != PointerDevice.Touch && ptr.hit.collider != null && ptr.hit.collider == collider;
    }

    // The overlay look a record asks for: the pressed look while held, the hover look while over
    // the control, the resting look otherwise; -1 for a record that changes no look.
    protected int PointerLook(POINTER_INFO ptr, int pressed, int hover, int rest, bool noFeedback)
    {
        switch (ptr.eventKind)
        {
            case PointerEventKind.Press:
            case PointerEventKind.Drag:
                return noFeedback ? -1 : pressed;
            case PointerEventKind.Release:
            case PointerEventKind.Tap:
                return PointerOver(ptr) && !noFeedback ? hover : rest;
            case PointerEventKind.Hover:
                return noFeedback ? -1 : hover;
            case PointerEventKind.Leave:
            case PointerEventKind.ReleaseOutside:
                return rest;
        }
        return -1;
    }

    // --- the label ---

    // Sets the label and answers whether this call made the text mesh.
    protected bool SetLabel(string value)
    {
        text = value;
        bool made = false;
        if (textMesh == null)
        {
            UIManager manager = ControlPlumbing.LabelMaker(value, name);
            if (manager == null) return false;
            MakeTextMesh(manager);
            made = true;
        }
        textMesh.SetText(value);
        text = textMesh.Text;
        if (fitColliderToText) RefitCollider();
        return made;
    }

    void MakeTextMesh(UIManager manager)
    {
        GameObject holder = ControlPlumbing.NewLabelHolder(this, manager);
        textMesh = holder.AddComponent<SpriteText>();
        textMesh.fontDefinition = manager.fallbackFont;
        textMesh.depthOffset = textDepthOffset;
        textMesh.persistent = persistent;
        textMesh.Parent = this;
        textMesh.anchor = (TextMeshAnchor)textAnchor;
        textMesh.alignment = (TextMeshAlignment)textAlignment;
        textMesh.pixelExact = true;
        textMesh.ViewCamera = ViewCamera;
        if (Application.isPlaying) textMesh.SetPersistent(persistent);
        textMesh.Init();
    }

    // --- the collider and the outer edges ---

    public virtual void AddCollider()
    {
        if (!Application.isPlaying || !started || hasOwnCollider) return;
        BoxCollider box = gameObject.AddComponent<BoxCollider>();
        box.isTrigger = true;
        if (IsHidden())
            box.size = Vector3.zero;
        else
            RefitCollider();
    }

    // The trigger box from the sprite's minimum to its maximum corner, widened by the label.
    public virtual void RefitCollider()
    {
        if (destroyed || meshImpl == null || IsHidden() || hasOwnCollider) return;
        BoxCollider box = collider as BoxCollider;
        if (box == null) return;
        Vector3[] quad = meshImpl.VertexArray;
        Vector3 a = quad[1], b = quad[3];
        if (fitColliderToText && textMesh != null)
        {
            Vector3 topLeft = LocalOf(textMesh, textMesh.TopLeft);
            Vector3 bottomRight = LocalOf(textMesh, textMesh.BottomRight);
            if (bottomRight.x - topLeft.x != 0 && topLeft.y - bottomRight.y != 0)
            {
                a.x = Mathf.Min(a.x, topLeft.x);
                a.y = Mathf.Min(a.y, bottomRight.y);
                b.x = Mathf.Max(b.x, bottomRight.x);
                b.y = Mathf.Max(b.y, topLeft.y);
            }
        }
        Vector3 size = b - a;
        box.size = size;
        box.center = a + size * 0.5f;
        box.isTrigger = true;
    }

    Vector3 LocalOf(Component part, Vector3 point)
    {
        return transform.InverseTransformPoint(part.transform.TransformPoint(point));
    }

    public virtual void ComputeOuterEdges()
    {
        if (destroyed) return;
        if (!started) Start();
        Vector3 topLeft = RawTopLeft, bottomRight = RawBottomRight;
        upperLeftExtent = new Vector2(topLeft.x, topLeft.y);
        lowerRightExtent = new Vector2(bottomRight.x, bottomRight.y);
        if (textMesh != null)
            Widen(LocalOf(textMesh, textMesh.FullTopLeft), LocalOf(textMesh, textMesh.FullBottomRight));
        if (overlayGroups == null) return;
        foreach (SpriteRoot[] group in overlayGroups)
        {
            if (group == null) continue;
            foreach (SpriteRoot overlay in group)
            {
                if (overlay == null || overlay.IsHidden() || !overlay.gameObject.active) continue;
                Widen(LocalOf(overlay, overlay.RawTopLeft), LocalOf(overlay, overlay.RawBottomRight));
            }
        }
    }

    void Widen(Vector3 topLeft, Vector3 bottomRight)
    {
        upperLeftExtent.x = Mathf.Min(upperLeftExtent.x, topLeft.x);
        upperLeftExtent.y = Mathf.Max(upperLeftExtent.y, topLeft.y);
        lowerRightExtent.x = Mathf.Max(lowerRightExtent.x, bottomRight.x);
        lowerRightExtent.y = Mathf.Min(lowerRightExtent.y, bottomRight.y);
    }

    public Vector2 UpperLeftExtent
    {
        get { return upperLeftExtent; }
    }

    public Vector2 LowerRightExtent
    {
        get { return lowerRightExtent; }
    }

    // --- the sprite's life cycle ---

    public override void Awake()
    {
        base.Awake();
        if (dragControl == null)
            dragControl = new DragDropController(this);
        else
            dragControl.host = this;
        if (collider != null) hasOwnCollider = true;
        Setup();
        AddSpriteResizedDelegate(RefitOnResize);
    }

    void RefitOnResize(float newWidth, float newHeight, SpriteRoot sprite)
    {
        RefitCollider();
    }

    public override void Setup()
    {
        cameraUnset = viewCamera == null;
        base.Setup();
    }

    public override void Start()
    {
        if (started) return;
        base.Start();
        if (UIManager.Exists)
        {
            UIManager manager = UIManager.Instance;
            if (cameraUnset && manager.pointerCameras != null && manager.pointerCameras.Length > 0 &&
                manager.pointerCameras[0] != null && manager.pointerCameras[0].camera != null)
                SetCamera(manager.pointerCameras[0].camera);
            if (Application.isPlaying)
            {
                if (returnEasing == -1) returnEasing = manager.defaultDragEasing;
                if (returnDuration == -1.0f) returnDuration = manager.defaultDragDuration;
                if (float.IsNaN(dragLift)) dragLift = manager.defaultDragLift;
            }
        }
        if (textMesh != null)
        {
            textMesh.SetPersistent(persistent);
            textMesh.Parent = this;
        }
    }

    public override void OnDisable()
    {
        base.OnDisable();
        if (!Application.isPlaying) return;
        if (AnimationScheduler.Exists())
        {
            AnimationScheduler.Instance.StopAnimations(gameObject);
            AnimationScheduler.Instance.StopAnimations(this);
        }
        if (releaseOnDisable && UIManager.Exists) UIManager.Instance.ClearPointerTarget(this);
    }

    public override void OnEnable()
    {
        base.OnEnable();
        // A batched block shows again when its sprite is re-attached: hide it once more.
        if (managed && meshImpl != null && IsHidden()) meshImpl.SetHidden(true);
    }

    // --- showing, clipping, sizes and cameras follow to the label and the overlays ---

    public override void SetHidden(bool hide)
    {
        if (!started) Start();
        BoxCollider box = collider as BoxCollider;
        if (Application.isPlaying && box != null)
        {
            if (hide && !IsHidden())
            {
                savedColliderSize = box.size;
                box.size = Vector3.zero;
            }
            else if (!hide && IsHidden())
            {
                box.size = savedColliderSize;
            }
        }
        base.SetHidden(hide);
        ForEachOverlay(delegate(SpriteRoot overlay) { overlay.SetHidden(hide); });
        if (textMesh != null) textMesh.Hide(hide);
        if (!hide) RefitCollider();
    }

    void ForEachOverlay(System.Action<SpriteRoot> act)
    {
        if (overlayGroups == null) return;
        foreach (SpriteRoot[] group in overlayGroups)
        {
            if (group == null) continue;
            foreach (SpriteRoot overlay in group)
                if (overlay != null) act(overlay);
        }
    }

    public override bool ClipEnabled
    {
        get { return base.ClipEnabled; }
        set
        {
            if (clipExempt) return;
            base.ClipEnabled = value;
            if (textMesh != null) textMesh.Clipped = value;
            ForEachOverlay(delegate(SpriteRoot overlay) { overlay.ClipEnabled = value; });
            RefitCollider();
        }
    }

    public override Rect3D ClipArea
    {
        get { return base.ClipArea; }
        set
        {
            if (clipExempt) return;
            base.ClipArea = value;
            if (textMesh != null) textMesh.ClipArea = value;
            ForEachOverlay(delegate(SpriteRoot overlay) { overlay.ClipArea = value; });
            RefitCollider();
        }
    }

    public override void RemoveClipping()
    {
        if (clipExempt) return;
        base.RemoveClipping();
        if (textMesh != null) textMesh.Unclip();
        ForEachOverlay(delegate(SpriteRoot overlay) { overlay.RemoveClipping(); });
        RefitCollider();
    }

    public override void Resize(float newWidth, float newHeight)
    {
        base.Resize(newWidth, newHeight);
        ForEachOverlay(delegate(SpriteRoot overlay) { overlay.Resize(newWidth, newHeight); });
    }

    public override void SetCamera(Camera c)
    {
        base.SetCamera(c);
        if (textMesh != null) textMesh.SetCamera(c);
        if (pixelExact) RefitCollider();
    }

    public override Camera ViewCamera
    {
        get { return base.ViewCamera; }
        set
        {
            base.ViewCamera = value;
            if (textMesh != null) textMesh.ViewCamera = value;
        }
    }

    // --- copying ---

    public override void CopyFrom(SpriteRoot s)
    {
        CopyFrom(s, CopyEverything);
    }

    void IControlStateInfo.CopyFrom(object source)
    {
        UISpriteControl control = source as UISpriteControl;
        if (control != null) CopyFrom(control);
    }

    void IControlStateInfo.CopyFrom(object source, int flags)
    {
        UISpriteControl control = source as UISpriteControl;
        if (control != null) CopyFrom(control, flags);
    }

    public virtual void CopyFrom(SpriteRoot s, int flags)
    {
        if ((flags & CopySprite) != 0) CopySpriteSettings(s);
        UISpriteControl c = s as UISpriteControl;
        if (c == null)
        {
            if ((flags & CopySprite) != 0) Resize(s.width, s.height);
            return;
        }
        if ((flags & CopyTransitions) != 0) CopyTransitionSets(c);
        if ((flags & CopyLabel) != 0) CopyLabelFrom(c);
        if ((flags & CopyUserData) != 0) userData = c.userData;
        if ((flags & CopySprite) != 0) CopyColliderFrom(c);
        if ((flags & CopyDragSettings) != 0)
        {
            canDrag = c.canDrag;
            dragLift = c.dragLift;
            returnEasing = c.returnEasing;
            returnDuration = c.returnDuration;
        }
        if ((flags & CopyReleaseOnDisable) != 0) releaseOnDisable = c.releaseOnDisable;
        if ((flags & CopyHandlers) != 0)
        {
            changeHandlers = c.changeHandlers;
            inputHandlers = c.inputHandlers;
        }
        if ((flags & (CopyState | CopySprite)) != 0) CopyStateFrom(c);
    }

    // The full copy while editing or from a source that has not started; the run-time one else.
    void CopySpriteSettings(SpriteRoot s)
    {
        base.CopyFrom(s);
        if (Application.isPlaying && s.HasStarted) return;
        AtlasSpriteBase other = s as AtlasSpriteBase;
        if (other == null || other.States == null) return;
        AtlasAnimationSource[] copied = new AtlasAnimationSource[other.States.Length];
        for (int i = 0; i < copied.Length; ++i)
        {
            copied[i] = new AtlasAnimationSource();
            copied[i].CopySettingsFrom(other.States[i]);
        }
        States = copied;
    }

    void CopyTransitionSets(UISpriteControl c)
    {
        TransitionSet[] from = c.TransitionSets;
        if (from == null) return;
        if (!Application.isPlaying || c.CopiesTransitionsAsNew)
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
        if (own == null) return;
        for (int i = 0; i < from.Length && i < own.Length; ++i)
            if (from[i] != null) from[i].CopyTo(own[i], true);
    }

    // A source whose transition sets are copied into new sets even while playing (state toggles,
    // whose sets differ in length from other controls').
    protected virtual bool CopiesTransitionsAsNew
    {
        get { return false; }
    }

    void CopyLabelFrom(UISpriteControl c)
    {
        textMesh = ControlPlumbing.LabelForCopy(this, textMesh, c.textMesh);
        if (textMesh != null && c.textMesh != null) textMesh.Copy(c.textMesh);
        text = c.text;
        textDepthOffset = c.textDepthOffset;
        fitColliderToText = c.fitColliderToText;
    }

    void CopyColliderFrom(UISpriteControl c)
    {
        Collider from = c.collider;
        if (from != null)
        {
            if (from is BoxCollider)
            {
                BoxCollider box = Own<BoxCollider>();
                box.size = ((BoxCollider)from).size;
                box.center = ((BoxCollider)from).center;
            }
            else if (from is SphereCollider)
            {
                SphereCollider sphere = Own<SphereCollider>();
                sphere.radius = ((SphereCollider)from).radius;
                sphere.center = ((SphereCollider)from).center;
            }
            else if (from is CapsuleCollider)
            {
                CapsuleCollider capsule = Own<CapsuleCollider>(), other = (CapsuleCollider)from;
                capsule.center = other.center;
                capsule.radius = other.radius;
                capsule.height = other.height;
                capsule.direction = other.direction;
            }
            else if (from is MeshCollider)
            {
                MeshCollider mesh = Own<MeshCollider>(), other = (MeshCollider)from;
                mesh.smoothSphereCollisions = other.smoothSphereCollisions;
                mesh.convex = other.convex;
                mesh.sharedMesh = other.sharedMesh;
            }
            return;
        }
        if (!Application.isPlaying) return;
        BoxCollider own = collider as BoxCollider;
        if (own == null)
        {
            own = gameObject.AddComponent<BoxCollider>();
            own.isTrigger = true;
        }
        own.size = new Vector3(c.width, c.height, CopiedBoxDepth);
    }

    T Own<T>() where T : Collider
    {
        T found = GetComponent<T>();
        return found != null ? found : gameObject.AddComponent<T>();
    }

    void CopyStateFrom(UISpriteControl c)
    {
        Container = c.Container;
        if (Application.isPlaying)
        {
            IsEnabled = c.IsEnabled;
            SetHidden(c.IsHidden());
        }
        FrameAnimation shown = c.CurrentAnimation;
        if (shown == null)
        {
            if (animations != null && animations.Length > 0) SetState(0);
        }
        else if (shown.index == -1)
            StartAnimation(shown.Clone());
        else
            SetState(shown.index);
    }

    // --- the edit-time refresh ---

    public override void RefreshFromInspector()
    {
        if (Application.isPlaying) return;
        if (width == 0 || height == 0) Start();
        if (controlMirror == null)
        {
            controlMirror = NewControlSnapshot();
            controlMirror.TakeSnapshot(this);
        }
        controlMirror.CheckSettings(this);
        if (!EditChanged()) return;
        Setup();
        controlMirror.TakeSnapshot(this);
    }

    // The snapshot the edit-time refresh compares against; a control that remembers more extends it.
    protected virtual ControlSnapshot NewControlSnapshot()
    {
        return new ControlSnapshot();
    }

    // Applies what was edited since the snapshot and tells whether the control must be set up again.
    protected virtual bool EditChanged()
    {
        if (text != controlMirror.text)
        {
            Text = text;
            return true;
        }
        if (textDepthOffset != controlMirror.textDepthOffset)
        {
            if (textMesh != null) textMesh.depthOffset = textDepthOffset;
            return true;
        }
        return controlMirror.Differs(this);
    }

    // Stamped in by the build (see ../CMakeLists.txt): DragDropForwarding.cs.in, ControlCommon.cs.in.
}
