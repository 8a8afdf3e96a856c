// The shape the shake kinds share: a displacement of a transform's local position, scale or
// Euler angles around an origin, whose strength follows the progress through the run (punch,
// jitter or oscillation; the easing curve is not used). Starting one ends the running animation
// of the same kind on the same object first.
using KorvaEngine;

public abstract class ShakeAnimation : EZAnimation
{
    protected enum Channel
    {
        Position,
        Scale,
        Rotation
    }

    protected GameObject subject;
    protected Transform transform;
    protected Vector3 origin;
    protected Vector3 magnitude;
    protected Vector3 current;
    readonly Channel channel;
    // The smooth rotation jitter keeps negative strengths as given.
    readonly bool randomizesNegatives;

    protected ShakeAnimation(ANIM_TYPE kind, bool pingPongByDefault, Channel channel, bool randomizesNegatives)
        : base(kind, pingPongByDefault)
    {
        this.channel = channel;
        this.randomizesNegatives = randomizesNegatives;
    }

    // The displaced value at progress p (0 .. 1 through the run), into `current`.
    protected abstract void Displace(float p);

    // A negative component asks for a random strength between 1 and its size, picked once.
    protected float Strength(float m)
    {
        return m < 0 && randomizesNegatives ? Random.Range(1f, -m) : m;
    }

    protected Vector3 Strength(Vector3 m)
    {
        return new Vector3(Strength(m.x), Strength(m.y), Strength(m.z));
    }

    protected Vector3 RestOf(Transform t)
    {
        switch (channel)
        {
            case Channel.Scale: return t.localScale;
            case Channel.Rotation: return t.localEulerAngles;
            default: return t.localPosition;
        }
    }

    void WriteRest(Vector3 v)
    {
        switch (channel)
        {
            case Channel.Scale: transform.localScale = v; break;
            case Channel.Rotation: transform.localEulerAngles = v; break;
            default: transform.localPosition = v; break;
        }
        Announce();
    }

    void WriteCurrent()
    {
        if (channel == Channel.Rotation)
        {
            transform.localRotation = Quaternion.Euler(current);
            Announce();
        }
        else
        {
            WriteRest(current);
        }
    }

    void Announce()
    {
        string message = channel == Channel.Scale
                             ? ScaleChangedMessage
                             : (channel == Channel.Rotation ? RotationChangedMessage : PositionChangedMessage);
        transform.BroadcastMessage(message, MessageReceiverOption.DontRequireReceiver);
    }

    protected void StartShake(GameObject target, Vector3 origin, Vector3 magnitude, float duration, float delay,
                              AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        subject = target;
        transform = target.transform;
        this.origin = origin;
        WriteRest(origin);
        this.magnitude = Strength(magnitude);
        mode = VALUE_MODE.By;
        StoreTiming(null, duration, delay, startDelegate, completionDelegate);
        Begin();
        AnimationScheduler scheduler = AnimationScheduler.Instance;
        scheduler.StopAnimations(target, type, true);
        scheduler.AddRunning(this);
    }

    public override object GetSubject()
    {
        return subject;
    }

    public override bool Apply()
    {
        if (transform == null) return SubjectLost();
        Displace(elapsed / length);
        WriteCurrent();
        return true;
    }

    public override void Complete()
    {
        if (transform != null) WriteRest(origin);
        base.Complete();
    }

    public override void OnDelayElapsed()
    {
        origin = RestOf(transform);
    }

    // The kind's start from a transition's record, at the object's current value.
    protected abstract void StartFrom(GameObject target, AnimationSettings parms);

    public override bool StartFromParams(GameObject target, AnimationSettings parms)
    {
        if (target == null) return false;
        CopyRepeatFlags(parms);
        StartFrom(target, parms);
        return true;
    }
}
