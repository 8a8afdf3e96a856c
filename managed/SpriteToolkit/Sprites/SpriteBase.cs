// An animated sprite: the per-sprite playback state (timing, cross-fade, registration with the
// pump) and the playback operations its kinds implement. Hiding stops an animation for good;
// disabling only pauses it, so that enabling the sprite again resumes it.
using KorvaEngine;

public delegate void SpriteAnimCompleteDelegate(SpriteBase sprite);

public abstract class SpriteBase : SpriteRoot, IFrameAnimated
{
    protected SpriteAnimCompleteDelegate completionDelegate;
    public bool blendFrames;
    public int defaultAnimIndex;
    protected int currentAnimIndex;
    protected float frameTimeAccumulated;
    protected float frameInterval;
    protected float pendingFrames;
    protected bool isAnimating;
    protected SPRITE_FRAME blendTargetFrame = new SPRITE_FRAME(0);
    // The pump's links: apart from the sprite links of SpriteRoot, so that the pump may hold
    // other animated items beside sprites and a sprite may sit in another list meanwhile.
    IFrameAnimated pumpPrev;
    IFrameAnimated pumpNext;

    // --- overrides of the quad ---

    public override void SetHidden(bool hide)
    {
        base.SetHidden(hide);
        if (hide) StopIfAnimating();
    }

    public override void OnDisable()
    {
        base.OnDisable();
        if (isAnimating)
        {
            UnregisterFromPump();
            isAnimating = true;
        }
    }

    public override void OnEnable()
    {
        base.OnEnable();
        if (Application.isPlaying && isAnimating)
        {
            isAnimating = false;
            RegisterWithPump();
        }
    }

    public override void TearDown()
    {
        if (isAnimating)
        {
            UnregisterFromPump();
            isAnimating = true;
        }
        base.TearDown();
    }

    public override void CopyFrom(SpriteRoot s)
    {
        base.CopyFrom(s);
        SpriteBase other = s as SpriteBase;
        if (other != null) defaultAnimIndex = other.defaultAnimIndex;
    }

    public override void ResetToDefaults()
    {
        base.ResetToDefaults();
        completionDelegate = null;
    }

    public override void Start()
    {
        if (started) return;
        base.Start();
        if (meshImpl != null) meshImpl.UseSecondUVs = blendFrames;
    }

    public override void Awake()
    {
        base.Awake();
    }

    // --- the pump's item ---

    IFrameAnimated IFrameAnimated.prev
    {
        get { return pumpPrev; }
        set { pumpPrev = value; }
    }

    IFrameAnimated IFrameAnimated.next
    {
        get { return pumpNext; }
        set { pumpNext = value; }
    }

    public abstract void UnregisterFromPump();

    public abstract void RegisterWithPump();

    public virtual void StopAnimation()
    {
    }

    public virtual void PlayAnimationReversed(string animationName)
    {
    }

    public virtual void PlayAnimationReversed(int animationIndex)
    {
    }

    public virtual void PlayAnimation(string animationName)
    {
    }

    public virtual void PlayAnimation(int animationIndex)
    {
    }

    public virtual bool AdvanceAnimation(float elapsed)
    {
        return false;
    }

    // --- playback settings ---

    public void SetAnimCompleteDelegate(SpriteAnimCompleteDelegate d)
    {
        completionDelegate = d;
    }

    public void SetSpriteResizedDelegate(SpriteResizeDelegate d)
    {
        resizeDelegate = d;
    }

    public void AddSpriteResizedDelegate(SpriteResizeDelegate d)
    {
        resizeDelegate += d;
    }

    public void RemoveSpriteResizedDelegate(SpriteResizeDelegate d)
    {
        resizeDelegate -= d;
    }

    public void SetFrameRate(float fps)
    {
        frameInterval = 1f / fps;
    }

    public void StopIfAnimating()
    {
        if (isAnimating) UnregisterFromPump();
    }

    public void RevertToStaticFrame()
    {
        if (isAnimating) StopAnimation();
        ResetUVArea();
        RefreshBleed();
        if (resizeWithFrame || pixelExact) ComputeSize();
    }

    public bool IsAnimating()
    {
        return isAnimating;
    }

    public bool Animating
    {
        get { return isAnimating; }
    }

    public int CurAnimIndex
    {
        get { return currentAnimIndex; }
        set { currentAnimIndex = value; }
    }

    public void ReplayCurrentAnimation(bool play)
    {
        if (play) PlayAnimation(currentAnimIndex);
    }

    public float FrameTimeAccumulated
    {
        get { return frameTimeAccumulated; }
    }

    public float FrameInterval
    {
        get { return frameInterval; }
    }

    public float PendingFrames
    {
        get { return pendingFrames; }
    }

    public SPRITE_FRAME BlendTargetFrame
    {
        get { return blendTargetFrame; }
    }
}
