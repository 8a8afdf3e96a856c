// An animated sprite whose frames are rectangles of one packed texture: it turns its stored states
// into runtime animations at wake-up and plays them by index or name, stepping frames on the
// pump's real time, cross-fading when asked and carrying out each animation's end action. The
// sprite-drawn controls derive from it and keep their states themselves.
using System.Collections.Generic;
using KorvaEngine;

public abstract class AtlasSpriteBase : SpriteBase, IAtlasSource
{
    // A reversed play from a given frame never divides by a zero frame rate.
    public const float MinimumReversedFrameRate = 0.0001f;

    [System.NonSerialized]
    protected Texture2D[] gatheredTextures;
    [System.NonSerialized]
    protected StoredFrame[] gatheredFrames;
    [System.NonSerialized]
    protected FrameAnimation[] animations;
    protected FrameAnimation currentAnimation;
    protected bool toolFlag;

    public abstract AtlasAnimationSource[] States { get; set; }

    // --- the quad's slots ---

    public override void SetState(int index)
    {
        PlayAnimation(index);
    }

    // The one lookup of an animation that ignores letter case.
    public override int GetStateIndex(string stateName)
    {
        if (animations == null) return -1;
        for (int i = 0; i < animations.Length; ++i)
            if (string.Equals(animations[i].name, stateName, System.StringComparison.OrdinalIgnoreCase)) return i;
        return -1;
    }

    public override Vector2 GetDefaultPixelSize(AssetPathLookup keyToName, AssetLoader loader)
    {
        AtlasAnimationSource state = DefaultState;
        StoredFrame frame = DefaultFrame;
        if (state == null || frame == null)
        {
            Debug.LogWarning("The atlas sprite " + name + " has no default frame to take a pixel size from");
            return Vector2.zero;
        }
        if (state.sourceImageKeys == null || state.sourceImageKeys.Length == 0) return Vector2.zero;
        Texture2D image = loader(keyToName(state.sourceImageKeys[0]), typeof(Texture2D)) as Texture2D;
        if (image != null)
            return new Vector2(image.width / (2 * frame.extentScale.x), image.height / (2 * frame.extentScale.y));
        if (meshImpl == null) return Vector2.zero;
        Material material = meshImpl.MeshMaterial;
        Texture texture = material != null ? material.mainTexture : null;
        if (texture == null) return Vector2.zero;
        return new Vector2(frame.frameUV.width * texture.width, frame.frameUV.height * texture.height);
    }

    public override void CopyFrom(SpriteRoot s)
    {
        base.CopyFrom(s);
        AtlasSpriteBase other = s as AtlasSpriteBase;
        if (other == null) return;
        if (other.meshImpl != null)
        {
            if (other.animations != null && other.animations.Length > 0)
            {
                animations = new FrameAnimation[other.animations.Length];
                for (int i = 0; i < animations.Length; ++i) animations[i] = other.animations[i].Clone();
            }
        }
        else if (States != null)
        {
            animations = BuildAnimations(other.States);
        }
    }

    public override void ResetToDefaults()
    {
        base.ResetToDefaults();
        if (currentAnimation != null)
        {
            StopIfAnimating();
            currentAnimation = null;
        }
    }

    public override void Awake()
    {
        base.Awake();
        animations = BuildAnimations(States);
    }

    static FrameAnimation[] BuildAnimations(AtlasAnimationSource[] sources)
    {
        if (sources == null) return new FrameAnimation[0];
        FrameAnimation[] built = new FrameAnimation[sources.Length];
        for (int i = 0; i < sources.Length; ++i)
        {
            built[i] = new FrameAnimation();
            built[i].SetFromSource(sources[i], i);
        }
        return built;
    }

    // --- the pump ---

    public override void UnregisterFromPump()
    {
        FrameAnimationDriver.Remove(this);
        isAnimating = false;
    }

    public override void RegisterWithPump()
    {
        if (isAnimating || !Application.isPlaying || !gameObject.active) return;
        isAnimating = true;
        FrameAnimationDriver.Add(this);
    }

    // --- playing ---

    bool Ignored()
    {
        return destroyed || !gameObject.active;
    }

    public FrameAnimation[] Animations
    {
        get { return animations; }
    }

    public FrameAnimation CurrentAnimation
    {
        get { return currentAnimation; }
    }

    public FrameAnimation FindAnimation(string animationName)
    {
        if (animations == null) return null;
        for (int i = 0; i < animations.Length; ++i)
            if (animations[i].name == animationName) return animations[i];
        return null;
    }

    static float IntervalOf(float rate)
    {
        return rate == 0 ? 1 : 1f / rate;
    }

    public void StartAnimation(FrameAnimation anim)
    {
        StartAnimation(anim, 0);
    }

    public void StartAnimation(FrameAnimation anim, int frame)
    {
        if (Ignored()) return;
        if (!started) Start();
        currentAnimation = anim;
        currentAnimIndex = anim.index;
        anim.ResetCursor();
        anim.SetCurrentFrameIndex(frame - 1);
        frameInterval = IntervalOf(anim.frameRate);
        frameTimeAccumulated = frameInterval;
        if ((anim.FrameCount > 1 || anim.endAction != FrameAnimEndAction.StayOnLastFrame) && anim.frameRate != 0)
        {
            AdvanceAnimation(0);
            if (!isAnimating) RegisterWithPump();
        }
        else
        {
            // A still frame: shown at once, finished at once.
            StopIfAnimating();
            if (completionDelegate != null) completionDelegate(this);
            AdvanceAnimation(0);
        }
    }

    public void StartAnimationReversed(FrameAnimation anim)
    {
        if (Ignored()) return;
        currentAnimation = anim;
        anim.ResetCursor();
        anim.ResetCursorToEnd();
        frameInterval = IntervalOf(anim.frameRate);
        frameTimeAccumulated = frameInterval;
        if ((anim.FrameCount > 1 || anim.endAction != FrameAnimEndAction.StayOnLastFrame) && anim.frameRate != 0)
        {
            AdvanceAnimation(0);
            if (!isAnimating) RegisterWithPump();
        }
        else
        {
            StopIfAnimating();
            if (completionDelegate != null) completionDelegate(this);
            AdvanceAnimation(0);
        }
    }

    public void StartAnimationReversed(FrameAnimation anim, int frame)
    {
        if (Ignored()) return;
        if (!started) Start();
        currentAnimation = anim;
        anim.ResetCursorToEnd();
        anim.SetCurrentFrameIndex(frame + 1);
        anim.frameRate = Mathf.Max(MinimumReversedFrameRate, anim.frameRate);
        frameInterval = 1f / anim.frameRate;
        frameTimeAccumulated = frameInterval;
        if (anim.FrameCount > 1)
        {
            AdvanceAnimation(0);
            if (!isAnimating) RegisterWithPump();
        }
        else
        {
            if (completionDelegate != null) completionDelegate(this);
            AdvanceAnimation(0);
        }
    }

    // An index past the end is reported and ignored; a negative one is the caller's error.
    bool Listed(int index)
    {
        if (animations != null && index < animations.Length) return true;
        Debug.LogError("The atlas sprite " + name + " has no animation " + index);
        return false;
    }

    FrameAnimation Named(string animationName)
    {
        FrameAnimation found = FindAnimation(animationName);
        if (found == null) Debug.LogError("The atlas sprite " + name + " has no animation named " + animationName);
        return found;
    }

    public override void PlayAnimation(int index)
    {
        PlayAnimation(index, 0);
    }

    public void PlayAnimation(int index, int frame)
    {
        if (!Listed(index)) return;
        StartAnimation(animations[index], frame);
    }

    public override void PlayAnimation(string animationName)
    {
        PlayAnimation(animationName, 0);
    }

    public void PlayAnimation(string animationName, int frame)
    {
        FrameAnimation found = Named(animationName);
        if (found != null) StartAnimation(found, frame);
    }

    public override void PlayAnimationReversed(int index)
    {
        if (!Listed(index)) return;
        StartAnimationReversed(animations[index]);
    }

    public void PlayAnimationReversed(int index, int frame)
    {
        if (!Listed(index)) return;
        StartAnimationReversed(animations[index], frame);
    }

    public override void PlayAnimationReversed(string animationName)
    {
        FrameAnimation found = Named(animationName);
        if (found == null) return;
        found.ResetCursorToEnd();
        StartAnimationReversed(found);
    }

    public void PlayAnimationReversed(string animationName, int frame)
    {
        FrameAnimation found = Named(animationName);
        if (found == null) return;
        found.ResetCursorToEnd();
        StartAnimationReversed(found, frame);
    }

    public void EnsureAnimation(int index)
    {
        if (currentAnimation != null && currentAnimation.index == index && isAnimating) return;
        PlayAnimation(index);
    }

    public void EnsureAnimation(string animationName)
    {
        if (currentAnimation != null && currentAnimation.name == animationName && isAnimating) return;
        PlayAnimation(animationName);
    }

    public void EnsureAnimation(FrameAnimation anim)
    {
        if (anim == currentAnimation && isAnimating) return;
        StartAnimation(anim);
    }

    // Shows frame i of the current animation at once.
    public void JumpToFrame(int i)
    {
        if (currentAnimation == null) return;
        if (!started) Start();
        currentAnimation.SetCurrentFrameIndex(i - currentAnimation.StepDirection);
        frameTimeAccumulated = frameInterval;
        AdvanceAnimation(0);
    }

    public void ResumeAnimation()
    {
        if (currentAnimation != null) RegisterWithPump();
    }

    public override void StopAnimation()
    {
        UnregisterFromPump();
        if (currentAnimation != null) currentAnimation.ResetCursor();
        RevertToStaticFrame();
    }

    // Steps as many frames as the elapsed time holds and touches the mesh once.
    public override bool AdvanceAnimation(float elapsed)
    {
        FrameAnimation anim = currentAnimation;
        if (anim == null) return false;
        frameTimeAccumulated += Mathf.Max(0, elapsed);
        pendingFrames = frameTimeAccumulated / frameInterval;
        if (pendingFrames < 1)
        {
            if (blendFrames) ApplyTint(new Color(1, 1, 1, 1 - pendingFrames));
            return true;
        }
        SPRITE_FRAME stepped;
        while (pendingFrames >= 1)
        {
            if (anim.GetNextFrame(out stepped))
            {
                currentFrame = stepped;
                pendingFrames -= 1;
                frameTimeAccumulated -= frameInterval;
                continue;
            }
            FinishAnimation(anim);
            return false;
        }
        if (blendFrames && meshImpl != null)
        {
            int cursorWas = anim.FrameCursor, directionWas = anim.StepDirection;
            SPRITE_FRAME following;
            if (anim.GetNextFrame(out following)) blendTargetFrame = following;
            anim.SetCurrentFrameIndex(cursorWas);
            anim.SetStepDirection(directionWas);
            Rect b = blendTargetFrame.frameUV;
            Vector2[] uv2 = meshImpl.SecondUVArray;
            uv2[0] = new Vector2(b.x, b.y + b.height);
            uv2[1] = new Vector2(b.x, b.y);
            uv2[2] = new Vector2(b.x + b.width, b.y);
            uv2[3] = new Vector2(b.x + b.width, b.y + b.height);
            ApplyTint(new Color(1, 1, 1, 1 - pendingFrames));
        }
        // The quad changes with the frame only when the frame's extent scale or corner factors
        // differ from those in force (a resize delegate still hears of every frame).
        bool reshaped = FrameShapeDiffers();
        uvArea = currentFrame.frameUV;
        RefreshBleed();
        if (resizeWithFrame || pixelExact)
            ComputeSize();
        else if (anchor == QuadAnchor.FromFrame && (reshaped || resizeDelegate != null))
            Resize(width, height);
        return true;
    }

    bool FrameShapeDiffers()
    {
        SPRITE_FRAME f = currentFrame;
        return f.extentScale.x != frameExtentScale.x || f.extentScale.y != frameExtentScale.y ||
               f.topLeftFactor.x != frameTopLeftFactor.x || f.topLeftFactor.y != frameTopLeftFactor.y ||
               f.bottomRightFactor.x != frameBottomRightFactor.x || f.bottomRightFactor.y != frameBottomRightFactor.y;
    }

    void FinishAnimation(FrameAnimation anim)
    {
        if (blendFrames) ApplyTint(Color.white);
        switch (anim.endAction)
        {
            case FrameAnimEndAction.StayOnLastFrame:
                StopIfAnimating();
                uvArea = currentFrame.frameUV;
                RefreshBleed();
                if (resizeWithFrame || pixelExact) ComputeSize();
                break;
            case FrameAnimEndAction.RevertToStatic:
                RevertToStaticFrame();
                break;
            case FrameAnimEndAction.PlayDefaultAnim:
                if (completionDelegate != null) completionDelegate(this);
                PlayAnimation(defaultAnimIndex);
                return;
            case FrameAnimEndAction.Hide:
                SetHidden(true);
                break;
            case FrameAnimEndAction.Deactivate:
                // Stopped first: deactivating only pauses an animation, and a paused finished
                // one would finish again, and deactivate again, on re-activation.
                StopIfAnimating();
                gameObject.active = false;
                break;
            case FrameAnimEndAction.Destroy:
                TearDown();
                Destroy(gameObject);
                break;
        }
        if (completionDelegate != null) completionDelegate(this);
        if (!isAnimating) currentAnimation = null;
    }

    // --- what atlas tools see ---

    public virtual List<StoredFrame> GatherSourceFrames(AtlasNameToKey nameToKey, AssetPathLookup keyToName,
                                                        AssetLoader loader)
    {
        List<Texture2D> textures = new List<Texture2D>();
        List<StoredFrame> frames = new List<StoredFrame>();
        AtlasAnimationSource[] sources = States;
        if (sources != null)
        {
            for (int s = 0; s < sources.Length; ++s)
            {
                AtlasAnimationSource state = sources[s];
                state.EnsureArrays();
                if (state.sourceImageKeys.Length < state.sourceImageNames.Length)
                {
                    state.sourceImageKeys = new string[state.sourceImageNames.Length];
                    for (int i = 0; i < state.sourceImageNames.Length; ++i)
                        state.sourceImageKeys[i] = nameToKey(state.sourceImageNames[i]);
                    state.frames = null;
                    state.EnsureArrays();
                }
                for (int i = 0; i < state.sourceImageKeys.Length; ++i)
                {
                    Texture2D image = loader(keyToName(state.sourceImageKeys[i]), typeof(Texture2D)) as Texture2D;
                    textures.Add(image);
                    frames.Add(state.frames[i]);
                }
            }
        }
        gatheredTextures = textures.ToArray();
        gatheredFrames = frames.ToArray();
        return frames;
    }

    public virtual Texture2D[] GatheredTextures
    {
        get { return gatheredTextures; }
    }

    public virtual StoredFrame[] GatheredFrames
    {
        get { return gatheredFrames; }
    }

    public virtual Material GetAtlasMaterial(out string error)
    {
        error = "The atlas sprite " + name + " has no material to pack its atlas for";
        if (!managed)
        {
            if (meshImpl != null) return meshImpl.MeshMaterial;
            return renderer != null ? renderer.sharedMaterial : null;
        }
        if (batchManager != null) return batchManager.renderer.sharedMaterial;
        error = "The managed atlas sprite " + name + " has no SpriteBatchManager to take a material from";
        return null;
    }

    public virtual StoredFrame DefaultFrame
    {
        get
        {
            AtlasAnimationSource state = DefaultState;
            if (state == null || state.frames == null || state.frames.Length == 0) return null;
            return state.frames[0];
        }
    }

    public AtlasAnimationSource DefaultState
    {
        get
        {
            AtlasAnimationSource[] sources = States;
            if (sources == null || sources.Length == 0) return null;
            return sources[0];
        }
    }

    public virtual void SetUVRect(Rect rect)
    {
        SetUVArea(rect);
    }

    public virtual GameObject AtlasObject
    {
        get { return gameObject; }
    }

    public virtual bool ToolFlag
    {
        get { return toolFlag; }
        set { toolFlag = value; }
    }

    public virtual GameObject SourceObject
    {
        get { return gameObject; }
    }

    public virtual QuadAnchor AnchorSetting
    {
        get { return anchor; }
    }

    public virtual Color SpriteColor
    {
        get { return tint; }
    }

    public virtual void SetColor(Color c)
    {
        ApplyTint(c);
    }

    public virtual bool AcceptsExtraAnimations()
    {
        return false;
    }

    public void CopyAll(SpriteRoot s)
    {
        CopyFrom(s);
        AtlasSpriteBase other = s as AtlasSpriteBase;
        if (other == null) return;
        AtlasAnimationSource[] from = other.States;
        AtlasAnimationSource[] copied = new AtlasAnimationSource[from != null ? from.Length : 0];
        for (int i = 0; i < copied.Length; ++i)
        {
            copied[i] = new AtlasAnimationSource();
            copied[i].CopySettingsFrom(from[i]);
        }
        States = copied;
        animations = BuildAnimations(copied);
        toolFlag = other.toolFlag;
    }
}
