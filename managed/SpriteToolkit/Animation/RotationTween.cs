// Turns a game object's local rotation: Euler angles in, rotations inside, slerped over the
// eased fraction of the run, announced to the object and its children after every change.
using KorvaEngine;

public class RotationTween : EZAnimation
{
    protected GameObject subject;
    protected Transform transform;
    protected Quaternion current;
    protected Quaternion delta;
    protected Quaternion start;
    protected Quaternion end;

    public RotationTween() : base(ANIM_TYPE.RotationTween, true) {}

    public static RotationTween Do(GameObject target, VALUE_MODE mode, Vector3 start, Vector3 end, EasingFunction f,
                                   float duration, float delay, AnimationCallback startDelegate,
                                   AnimationCallback completionDelegate)
    {
        RotationTween a = (RotationTween)AnimationScheduler.Instance.GetAnimation(ANIM_TYPE.RotationTween);
        a.Start(target, mode, start, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    public static RotationTween Do(GameObject target, VALUE_MODE mode, Vector3 end, EasingFunction f, float duration,
                                   float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        return Do(target, mode, target.transform.localEulerAngles, end, f, duration, delay, startDelegate,
                  completionDelegate);
    }

    static Quaternion Add(Quaternion a, Quaternion b)
    {
        return new Quaternion(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
    }

    static Quaternion Subtract(Quaternion a, Quaternion b)
    {
        return new Quaternion(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    }

    public void Start(GameObject target, VALUE_MODE mode, Vector3 start, Vector3 end, EasingFunction f, float duration,
                      float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        subject = target;
        transform = target.transform;
        this.mode = mode;
        this.start = Quaternion.Euler(start);
        delta = Subtract(Quaternion.Euler(mode == VALUE_MODE.By ? start + end : end), this.start);
        this.end = Add(this.start, delta);
        StoreTiming(f, duration, delay, startDelegate, completionDelegate);
        Begin();
        if (mode == VALUE_MODE.FromTo && delay == 0) Write(this.start);
        AnimationScheduler.Instance.AddRunning(this);
    }

    public void Start(GameObject target, VALUE_MODE mode, Vector3 end, EasingFunction f, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        Start(target, mode, target.transform.localEulerAngles, end, f, duration, delay, startDelegate,
              completionDelegate);
    }

    public void Restart()
    {
        if (transform == null) return;
        Rewind();
        if (mode == VALUE_MODE.By)
        {
            start = transform.localRotation;
            end = Add(start, delta);
        }
        AnimationScheduler.Instance.AddRunning(this);
    }

    void Write(Quaternion rotation)
    {
        transform.localRotation = rotation;
        transform.BroadcastMessage(RotationChangedMessage, MessageReceiverOption.DontRequireReceiver);
    }

    public override object GetSubject()
    {
        return subject;
    }

    public override bool Apply()
    {
        if (transform == null) return SubjectLost();
        current = Quaternion.Slerp(start, end, interpolator(elapsed, 0, 1, length));
        Write(current);
        return true;
    }

    public override void Complete()
    {
        if (transform != null) Write(end);
        base.Complete();
    }

    public override void OnDelayElapsed()
    {
        if (mode == VALUE_MODE.By) start = transform.localRotation;
    }

    public override void OnRepeat()
    {
        if (mode != VALUE_MODE.By || restartOnRepeat) return;
        start = end;
        end = Add(start, delta);
    }

    public override bool StartFromParams(GameObject target, AnimationSettings parms)
    {
        if (target == null) return false;
        CopyRepeatFlags(parms);
        EasingFunction f = SharedInterpolator(parms.easing);
        if (parms.mode == VALUE_MODE.FromTo)
            Start(target, VALUE_MODE.FromTo, parms.vector, parms.vector2, f, parms.duration, parms.delay, null,
                  parms.OwnerHandler());
        else
            Start(target, parms.mode, target.transform.localEulerAngles, parms.vector, f, parms.duration, parms.delay,
                  null, parms.OwnerHandler());
        return true;
    }
}
