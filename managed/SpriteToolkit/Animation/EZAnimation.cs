// The timing core of every toolkit animation: delay, duration, repetition (loop or ping-pong),
// pause, the start and completion callbacks and the easing curve. Kinds derive from it and supply
// the values; the scheduler owns the objects, pools them and steps them once per frame.
using KorvaEngine;

public delegate void AnimationCallback(EZAnimation anim);

// The value at time t of a run that starts at b, changes by c and lasts d.
public delegate float EasingFunction(float t, float b, float c, float d);

public abstract partial class EZAnimation : ILinkedItem<EZAnimation>
{
    public enum ANIM_TYPE
    {
        AnimationClipPlay = 0,
        SpriteColorFade = 1,
        MaterialColorFade = 2,
        TextColorFade = 3,
        PositionTween = 4,
        PositionPunch = 5,
        JitterPosition = 6,
        OscillatePosition = 7,
        SmoothJitterPosition = 8,
        ScaleTween = 9,
        ScalePunch = 10,
        RotationTween = 11,
        RotationPunch = 12,
        SmoothJitterRotation = 13,
        OscillateRotation = 14,
        AudioVolumeFade = 15,
        AudioPitchTune = 16,
        ScreenPositionTween = 17,
        SpriteAlphaFade = 18,
        TextAlphaFade = 19,
        ValueStep = 20
    }

    public enum VALUE_MODE
    {
        By = 0,
        To = 1,
        FromTo = 2
    }

    // The messages the transform kinds broadcast to their object and its children after every
    // change, so that layouts and colliders can follow.
    public const string PositionChangedMessage = "OnAnimatedPosition";
    public const string RotationChangedMessage = "OnAnimatedRotation";
    public const string ScaleChangedMessage = "OnAnimatedScale";

    protected object transitionLink;
    protected AnimationCallback completionDelegate;
    protected AnimationCallback startDelegate;
    protected EasingFunction interpolator;
    protected EZAnimation m_prev;
    protected EZAnimation m_next;
    protected ANIM_TYPE type;
    public bool pingPong = true;
    public bool restartDelayOnRepeat;
    public bool restartOnRepeat;
    protected internal bool running;
    protected bool m_paused;
    protected VALUE_MODE mode;
    protected float direction = 1;
    protected float elapsed;
    protected float delayRemaining;
    protected float delay;
    protected float duration;
    protected float length;

    // The kind's own ping-pong default, restored when the object goes back to its pool.
    readonly bool pingPongDefault;
    // In the scheduler's running list (Finish clears `running` while the object is still listed).
    internal bool listed;

    protected EZAnimation(ANIM_TYPE kind, bool pingPongByDefault)
    {
        type = kind;
        pingPongDefault = pingPongByDefault;
        pingPong = pingPongByDefault;
    }

    public EZAnimation prev
    {
        get { return m_prev; }
        set { m_prev = value; }
    }

    public EZAnimation next
    {
        get { return m_next; }
        set { m_next = value; }
    }

    public ANIM_TYPE Type
    {
        get { return type; }
    }

    public object TransitionLink
    {
        get { return transitionLink; }
        set { transitionLink = value; }
    }

    public AnimationCallback CompletionDelegate
    {
        get { return completionDelegate; }
        set { completionDelegate = value; }
    }

    public AnimationCallback StartDelegate
    {
        get { return startDelegate; }
        set { startDelegate = value; }
    }

    // The signed duration given at start (negative: repeats for ever).
    public float Duration
    {
        get { return duration; }
    }

    public float DelayRemaining
    {
        get { return delayRemaining; }
    }

    public VALUE_MODE Mode
    {
        get { return mode; }
    }

    public bool Running
    {
        get { return running; }
    }

    // Only a running animation can be paused.
    public bool paused
    {
        get { return m_paused; }
        set { m_paused = running && value; }
    }

    // Seconds into the current run, 0 .. the run's length.
    public float Elapsed
    {
        get { return elapsed; }
    }

    public virtual void OnDelayElapsed() {}

    public abstract object GetSubject();

    public virtual void OnRepeat() {}

    public virtual void Complete()
    {
        Finish();
    }

    public virtual void Stop()
    {
        AnimationScheduler.Instance.Stop(this);
    }

    public void End()
    {
        AnimationScheduler.Instance.Stop(this, true);
    }

    // Advances by deltaTime seconds; false once the animation has finished.
    public virtual bool Step(float deltaTime)
    {
        if (m_paused) return true;
        if (delayRemaining > 0)
        {
            delayRemaining -= deltaTime;
            if (delayRemaining > 0) return true;
            if (startDelegate != null) startDelegate(this);
            deltaTime = -delayRemaining;
            OnDelayElapsed();
        }
        elapsed += deltaTime * direction;
        if (elapsed >= length || elapsed < 0)
        {
            if (duration >= 0)
            {
                Complete();
                return false;
            }
            if (pingPong)
            {
                if (elapsed >= length)
                {
                    direction = -1;
                    elapsed = length - (elapsed - length);
                }
                else
                {
                    if (restartDelayOnRepeat)
                    {
                        // Back at the start: wait the whole delay again, then run forwards from
                        // the start (the overshoot below 0 is dropped).
                        delayRemaining = delay;
                        elapsed = 0;
                    }
                    else
                    {
                        if (startDelegate != null) startDelegate(this);
                        elapsed = -elapsed;
                    }
                    direction = 1;
                }
            }
            else
            {
                if (restartDelayOnRepeat)
                    delayRemaining = delay;
                else if (startDelegate != null)
                    startDelegate(this);
                OnRepeat();
                elapsed -= length;
            }
        }
        return Apply();
    }

    // Sets the value at `elapsed` on the subject; when the subject is gone the animation
    // finishes instead and the answer is false.
    public abstract bool Apply();

    public abstract bool StartFromParams(GameObject subject, AnimationSettings parms);

    public void ClearReferences()
    {
        transitionLink = null;
        completionDelegate = null;
        startDelegate = null;
    }

    public void Finish()
    {
        running = false;
        paused = false;
        if (completionDelegate != null) completionDelegate(this);
    }

    // Stops without any callback (a level load's drop).
    public void Clear()
    {
        running = false;
        ClearReferences();
    }

    public void Begin()
    {
        delayRemaining = delay;
        if (delayRemaining == 0 && startDelegate != null) startDelegate(this);
        length = System.Math.Abs(duration);
        direction = 1;
        elapsed = 0;
        m_paused = false;
    }

    public void ResetForPool()
    {
        pingPong = pingPongDefault;
        restartOnRepeat = false;
        ClearReferences();
    }

    // Ends the animation because its subject no longer exists: the completion callback runs,
    // no value is applied.
    protected bool SubjectLost()
    {
        Finish();
        return false;
    }

    protected void StoreTiming(EasingFunction f, float duration, float delay, AnimationCallback startDelegate,
                               AnimationCallback completionDelegate)
    {
        interpolator = f;
        this.duration = duration;
        this.delay = delay;
        this.startDelegate = startDelegate;
        this.completionDelegate = completionDelegate;
    }

    protected void CopyRepeatFlags(AnimationSettings parms)
    {
        pingPong = parms.pingPong;
        restartOnRepeat = parms.restartOnRepeat;
        restartDelayOnRepeat = parms.restartDelayOnRepeat;
    }

    // Restarts the current run from its beginning, without a start callback (the value kinds'
    // Restart).
    protected void Rewind()
    {
        direction = 1;
        elapsed = 0;
        delayRemaining = delay;
    }
}
