// A slider: a value from 0 to 1 edited with a knob dragged along a horizontal bar. The bar is
// drawn as the progress meter draws itself (its own sprite filled, a child sprite empty, both cut
// at the knob); the knob is a scroll thumb it makes at start, moves when the value is set and
// hears from after each drag step.
using KorvaEngine;

public partial class UISliderBar : UISpriteControl
{
    public const int FilledState = 0;
    public const int EmptyState = 1;
    public const int KnobNormalState = 2;
    public const int KnobHoverState = 3;
    public const int KnobPressedState = 4;
    public const int StateCount = 5;

    public MonoBehaviour targetScript;
    public string targetMethod = "";
    public AtlasSprite emptySprite;
    public UIScrollThumb knob;
    public AtlasAnimationSource[] stateAnimations = NamedStates();
    public TransitionSet[] stateTransitions = DefaultTransitions();
    public SpriteRoot[] filledLayers = new SpriteRoot[0];
    public SpriteRoot[] emptyLayers = new SpriteRoot[0];
    public SpriteRoot[] knobLayers = new SpriteRoot[0];
    [System.NonSerialized]
    protected int[] filledLayerIndices;
    [System.NonSerialized]
    protected int[] emptyLayerIndices;
    protected float sliderValue;
    public float startValue;
    public float knobEndInset;
    public Vector3 knobShift = new Vector3(0, 0, -0.1f);
    public Vector2 knobSize = Vector2.zero;
    public Vector2 knobColliderScale = new Vector2(1, 1);
    protected float barStart;
    protected float barRange;

    static AtlasAnimationSource[] NamedStates()
    {
        AtlasAnimationSource[] states = new AtlasAnimationSource[StateCount];
        for (int i = 0; i < StateCount; ++i)
            states[i] = new AtlasAnimationSource(ToolkitLiterals.ChildSprites.SliderStateNames[i]);
        return states;
    }

    // The bar's parts have no transitions; the knob's three looks have the push button's sets
    // for Normal, Highlighted and Pressed.
    public static TransitionSet[] DefaultTransitions()
    {
        TransitionSet[] button = UIPushButton.DefaultTransitions();
        return new TransitionSet[] { null, null, button[0], button[1], button[2] };
    }

    public float BarStart
    {
        get { return barStart; }
    }

    public float BarRange
    {
        get { return barRange; }
    }

    // --- the value ---

    public float Value
    {
        get { return sliderValue; }
        set
        {
            float v = Mathf.Clamp01(value);
            if (v == sliderValue) return;
            sliderValue = v;
            ApplyValue();
        }
    }

    public void ApplyValue()
    {
        if (knob == null) return;
        UpdateBar(barStart + sliderValue * barRange);
        knob.SetValue(sliderValue);
        Report();
    }

    // A drag step of the knob: the value as the knob reports it (not clamped); the knob stays.
    public void OnKnobMoved(UIScrollThumb moved, float value)
    {
        sliderValue = value;
        UpdateBar(barStart + value * barRange);
        Report();
    }

    void Report()
    {
        if (targetScript != null) targetScript.Invoke(targetMethod, 0);
        if (changeHandlers != null) changeHandlers(this);
    }

    public void UpdateBar(float f)
    {
        ChildSprite.Truncate(this, emptySprite, filledLayers, emptyLayers, f);
    }

    // The knob's local position at value 0, by the slider's anchor.
    public Vector3 GetKnobStartPosition()
    {
        float w = width, h = height, s = knobEndInset;
        switch ((int)anchor)
        {
            case 0: return new Vector3(s, -h / 2, 0);
            case 1: return new Vector3(-w / 2 + s, -h / 2, 0);
            case 2: return new Vector3(-w + s, -h / 2, 0);
            case 3: return new Vector3(s, 0, 0);
            case 4: return new Vector3(-w / 2 + s, 0, 0);
            case 5: return new Vector3(-w + s, 0, 0);
            case 6: return new Vector3(s, h / 2, 0);
            case 7: return new Vector3(-w / 2 + s, h / 2, 0);
            case 8: return new Vector3(-w + s, h / 2, 0);
            case 9: return new Vector3(-w / 2 + s, 0, 0);
        }
        return Vector3.zero;
    }

    // --- the knob and the empty part follow ---

    public override bool IsEnabled
    {
        get { return isEnabled; }
        set
        {
            isEnabled = value;
            if (knob != null) knob.IsEnabled = value;
        }
    }

    public override void SetInputHandler(InputHandler handler)
    {
        if (knob != null) knob.SetInputHandler(handler);
        base.SetInputHandler(handler);
    }

    public override void AddInputHandler(InputHandler handler)
    {
        if (knob != null) knob.AddInputHandler(handler);
        base.AddInputHandler(handler);
    }

    public override void RemoveInputHandler(InputHandler handler)
    {
        if (knob != null) knob.RemoveInputHandler(handler);
        base.RemoveInputHandler(handler);
    }

    public override IControlContainer Container
    {
        get { return base.Container; }
        set
        {
            if (value != container)
            {
                if (container != null)
                {
                    if (emptySprite != null) container.DetachChild(emptySprite.gameObject);
                    if (knob != null) container.DetachChild(knob.gameObject);
                }
                if (value != null)
                {
                    if (emptySprite != null) value.AttachChild(emptySprite.gameObject);
                    if (knob != null) value.AttachChild(knob.gameObject);
                }
            }
            base.Container = value;
        }
    }

    // The knob keeps its value along the new travel; the bar keeps the start's proportions.
    public override void Resize(float newWidth, float newHeight)
    {
        base.Resize(newWidth, newHeight);
        if (knob == null) return;
        knob.SetStartPosition(GetKnobStartPosition());
        knob.SetTravel(newWidth - 2 * knobEndInset);
        knob.SetValue(sliderValue);
        if (emptySprite != null) emptySprite.Resize(newWidth, newHeight);
    }

    public override bool ClipEnabled
    {
        get { return base.ClipEnabled; }
        set
        {
            if (clipExempt) return;
            base.ClipEnabled = value;
            if (emptySprite != null) emptySprite.ClipEnabled = value;
            if (knob != null) knob.ClipEnabled = value;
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
            if (knob != null) knob.ClipArea = value;
        }
    }

    public override void RemoveClipping()
    {
        if (clipExempt) return;
        base.RemoveClipping();
        if (emptySprite != null) emptySprite.RemoveClipping();
        if (knob != null) knob.RemoveClipping();
    }

    public override void SetHidden(bool hide)
    {
        base.SetHidden(hide);
        if (emptySprite != null) emptySprite.SetHidden(hide);
        if (knob != null) knob.SetHidden(hide);
    }

    public override void SetColor(Color c)
    {
        base.SetColor(c);
        if (emptySprite != null) emptySprite.SetColor(c);
        if (knob != null) knob.SetColor(c);
    }

    // --- states ---

    public override TransitionSet[] TransitionSets
    {
        get { return stateTransitions; }
        set { stateTransitions = value; }
    }

    public override TransitionSet TransitionsOf(int index)
    {
        if (stateTransitions == null || index < 0 || index >= StateCount || index >= stateTransitions.Length)
            return null;
        return stateTransitions[index];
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

    // --- life cycle ---

    public override void Awake()
    {
        base.Awake();
        sliderValue = startValue;
    }

    public override void Start()
    {
        if (started) return;
        base.Start();
        overlayGroups = new SpriteRoot[][] { filledLayers, emptyLayers };
        if (Application.isPlaying)
        {
            barStart = knobEndInset / width;
            barRange = 1.0f - barStart * 2.0f;
            filledLayerIndices =
                ChildSprite.LayerIndices(this, filledLayers, ToolkitLiterals.ChildSprites.FilledLayerName);
            emptyLayerIndices =
                ChildSprite.LayerIndices(this, emptyLayers, ToolkitLiterals.ChildSprites.EmptyLayerName);
            knob = MakeKnob();
            emptySprite = UIProgressMeter.MakeEmptyPart(this, stateAnimations[EmptyState]);
            if (container != null)
            {
                container.AttachChild(knob.gameObject);
                container.AttachChild(emptySprite.gameObject);
            }
            if (animations != null && animations.Length > 0 && animations[FilledState].FrameCount > 0)
                SetState(FilledState);
            // Always a change: the bar and the knob are drawn and the handlers hear the start value.
            sliderValue = -1.0f;
            Value = startValue;
        }
        if (managed && meshImpl != null && IsHidden()) meshImpl.SetHidden(true);
    }

    UIScrollThumb MakeKnob()
    {
        GameObject holder =
            ChildSprite.MakeHolder(this, ToolkitLiterals.ChildSprites.KnobSuffix, GetKnobStartPosition());
        UIScrollThumb thumb = (UIScrollThumb)holder.AddComponent(typeof(UIScrollThumb));
        ChildSprite.TakeOverLook(this, thumb);
        thumb.localOffset = knobShift;
        ChildSprite.JoinManager(this, thumb, drawLayer + 1);
        thumb.pixelExact = pixelExact;
        if (!pixelExact)
        {
            thumb.width = knobSize.x;
            thumb.height = knobSize.y;
        }
        for (int i = 0; i < 3; ++i)
        {
            AtlasAnimationSource copy = new AtlasAnimationSource();
            copy.CopySettingsFrom(stateAnimations[KnobNormalState + i]);
            thumb.stateAnimations[i] = copy;
        }
        for (int i = 0; i < 3; ++i) thumb.stateTransitions[i] = stateTransitions[KnobNormalState + i];
        thumb.overlaySprites = knobLayers;
        foreach (SpriteRoot layer in knobLayers)
            if (layer != null) layer.transform.parent = holder.transform;
        holder.active = true;
        ChildSprite.ShareMaterial(this, thumb);
        thumb.SetColliderScale(knobColliderScale);
        thumb.Owner = this;
        thumb.SetTravel(width - knobEndInset * 2.0f);
        thumb.SetInputHandler(inputHandlers);
        thumb.StartNow();
        thumb.SetCamera(viewCamera);
        thumb.SetHidden(IsHidden());
        return thumb;
    }

    // --- copying ---

    public override void CopyFrom(SpriteRoot s, int flags)
    {
        base.CopyFrom(s, flags);
        UISliderBar b = s as UISliderBar;
        if (b == null) return;
        if ((flags & CopyHandlers) != 0)
        {
            targetScript = b.targetScript;
            targetMethod = b.targetMethod;
        }
        if ((flags & CopyReleaseOnDisable) != 0)
        {
            startValue = b.startValue;
            knobEndInset = b.knobEndInset;
            knobShift = b.knobShift;
            knobSize = b.knobSize;
            knobColliderScale = b.knobColliderScale;
        }
        if ((flags & CopySprite) != 0 && Application.isPlaying)
        {
            if (emptySprite != null && b.emptySprite != null) emptySprite.CopyAll(b.emptySprite);
            if (knob != null && b.knob != null) knob.CopyFrom(b.knob, CopyEverything);
            barStart = b.barStart;
            barRange = b.barRange;
        }
        if ((flags & CopyState) != 0) Value = b.Value;
    }

    public static UISliderBar Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static UISliderBar Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UISliderBar>();
    }

    // Stamped in by the build (see ../CMakeLists.txt): AtlasStateList.cs.in.
}
