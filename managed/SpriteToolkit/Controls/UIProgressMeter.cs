// A meter that shows a fraction from 0 to 1 as two sprites over each other: its own sprite is the
// filled part, cut from the right at the value, and a child sprite made at start is the empty
// part, cut from the left. Layer sprites follow either part. It takes no pointer input.
using KorvaEngine;

public partial class UIProgressMeter : UISpriteControl
{
    public const int FilledState = 0;
    public const int EmptyState = 1;

    public AtlasSprite emptySprite;
    public AtlasAnimationSource[] stateAnimations = {
        new AtlasAnimationSource(ToolkitLiterals.ChildSprites.MeterStateNames[FilledState]),
        new AtlasAnimationSource(ToolkitLiterals.ChildSprites.MeterStateNames[EmptyState])
    };
    public SpriteRoot[] filledLayers = new SpriteRoot[0];
    public SpriteRoot[] emptyLayers = new SpriteRoot[0];
    [System.NonSerialized]
    protected int[] filledLayerIndices;
    [System.NonSerialized]
    protected int[] emptyLayerIndices;
    protected float progressValue;

    public float Value
    {
        get { return progressValue; }
        set
        {
            progressValue = Mathf.Clamp01(value);
            UpdateProgress();
        }
    }

    public void UpdateProgress()
    {
        ChildSprite.Truncate(this, emptySprite, filledLayers, emptyLayers, progressValue);
    }

    // A meter has no transitions.
    public override TransitionSet TransitionsOf(int index)
    {
        return null;
    }

    public override TransitionSet[] TransitionSets
    {
        get { return null; }
        set {}
    }

    public override StoredFrame DefaultFrame
    {
        get
        {
            AtlasAnimationSource filled =
                stateAnimations != null && stateAnimations.Length > 0? stateAnimations[FilledState] : null;
            if (filled != null && filled.frames != null && filled.frames.Length > 0) return filled.frames[0];
            return base.DefaultFrame;
        }
    }

    // No handler hears it and no container is told.
    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
    }

    public override IControlContainer Container
    {
        get { return base.Container; }
        set
        {
            if (value != container && emptySprite != null)
            {
                if (container != null) container.DetachChild(emptySprite.gameObject);
                if (value != null) value.AttachChild(emptySprite.gameObject);
            }
            base.Container = value;
        }
    }

    // --- the empty part follows ---

    public override void Resize(float newWidth, float newHeight)
    {
        base.Resize(newWidth, newHeight);
        if (emptySprite != null) emptySprite.Resize(newWidth, newHeight);
    }

    public override void SetColor(Color c)
    {
        base.SetColor(c);
        if (emptySprite != null) emptySprite.SetColor(c);
    }

    public override void SetHidden(bool hide)
    {
        base.SetHidden(hide);
        if (emptySprite != null) emptySprite.SetHidden(hide);
    }

    public override bool ClipEnabled
    {
        get { return base.ClipEnabled; }
        set
        {
            if (clipExempt) return;
            base.ClipEnabled = value;
            if (emptySprite != null) emptySprite.ClipEnabled = value;
        }
    }

    public override Rect3D ClipArea
    {
        get { return base.ClipArea; }
        set
        {
            if (clipExempt) return;
            base.ClipArea = value;
            if (emptySprite != null) emptySprite.ClipArea = value;
        }
    }

    public override void RemoveClipping()
    {
        if (clipExempt) return;
        base.RemoveClipping();
        if (emptySprite != null) emptySprite.RemoveClipping();
    }

    // --- life cycle ---

    public override void Start()
    {
        if (started) return;
        base.Start();
        overlayGroups = new SpriteRoot[][] { filledLayers, emptyLayers };
        if (Application.isPlaying)
        {
            filledLayerIndices =
                ChildSprite.LayerIndices(this, filledLayers, ToolkitLiterals.ChildSprites.FilledLayerName);
            emptyLayerIndices =
                ChildSprite.LayerIndices(this, emptyLayers, ToolkitLiterals.ChildSprites.EmptyLayerName);
            emptySprite = MakeEmptyPart(this, stateAnimations[EmptyState]);
            Value = progressValue;
            if (container != null) container.AttachChild(emptySprite.gameObject);
            if (animations != null && animations.Length > 0 && animations[FilledState].FrameCount > 0)
                SetState(FilledState);
        }
        if (managed && meshImpl != null && IsHidden()) meshImpl.SetHidden(true);
    }

    // The empty part below a meter or a slider bar: the owner's look, size, anchor and camera,
    // its material or its manager (at the owner's draw layer), the empty state's animation and
    // the owner's hidden state.
    public static AtlasSprite MakeEmptyPart(SpriteRoot owner, AtlasAnimationSource emptyState)
    {
        GameObject holder = ChildSprite.MakeHolder(owner, ToolkitLiterals.ChildSprites.EmptySuffix, Vector3.zero);
        AtlasSprite part = holder.AddComponent<AtlasSprite>();
        ChildSprite.TakeOverLook(owner, part);
        part.pixelExact = owner.pixelExact;
        part.anchor = owner.anchor;
        part.viewCamera = owner.viewCamera;
        part.width = owner.width;
        part.height = owner.height;
        ChildSprite.JoinManager(owner, part, owner.drawLayer);
        AtlasAnimationSource[] state = ChildSprite.OneState(emptyState);
        if (state != null) part.states = state;
        holder.active = true;
        ChildSprite.ShareMaterial(owner, part);
        part.Start();
        if (state != null) part.PlayAnimation(0, 0);
        part.SetHidden(owner.IsHidden());
        return part;
    }

    // --- copying ---

    public override void CopyFrom(SpriteRoot s, int flags)
    {
        base.CopyFrom(s, flags);
        UIProgressMeter m = s as UIProgressMeter;
        if (m == null || !Application.isPlaying || (flags & CopySprite) == 0) return;
        if (emptySprite != null && m.emptySprite != null) emptySprite.CopyAll(m.emptySprite);
    }

    public static UIProgressMeter Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static UIProgressMeter Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIProgressMeter>();
    }

    // Stamped in by the build (see ../CMakeLists.txt): AtlasStateList.cs.in.
}
