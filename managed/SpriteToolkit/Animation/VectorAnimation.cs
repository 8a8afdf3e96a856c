// The shape the vector kinds share: a vector of a game object eased per axis from a start to an
// end. Kinds say which vector it is and how it is written (and announced).
using KorvaEngine;

public abstract class VectorAnimation : EZAnimation
{
    protected GameObject subject;
    protected Vector3 start;
    protected Vector3 delta;
    protected Vector3 end;
    protected Vector3 current;

    protected VectorAnimation(ANIM_TYPE kind) : base(kind, true) {}

    public override object GetSubject()
    {
        return subject;
    }

    // Whether the component the vector lives on still exists.
    protected abstract bool SubjectExists();
    protected abstract Vector3 ReadVector();
    protected abstract void WriteVector(Vector3 v);

    protected virtual void WriteEnd()
    {
        WriteVector(end);
    }

    // The change of a relative start: the given vector added (ScaleTween multiplies).
    protected virtual Vector3 RelativeChange(Vector3 from, Vector3 by)
    {
        return by;
    }

    protected void StartVector(VALUE_MODE mode, Vector3 from, Vector3 to, EasingFunction f, float duration, float delay,
                               AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        this.mode = mode;
        start = from;
        delta = mode == VALUE_MODE.By ? RelativeChange(from, to) : to - from;
        end = start + delta;
        StoreTiming(f, duration, delay, startDelegate, completionDelegate);
        Begin();
        if (mode == VALUE_MODE.FromTo && delay == 0) WriteVector(start);
        AnimationScheduler.Instance.AddRunning(this);
    }

    public override bool Apply()
    {
        if (!SubjectExists()) return SubjectLost();
        current = new Vector3(interpolator(elapsed, start.x, delta.x, length),
                              interpolator(elapsed, start.y, delta.y, length),
                              interpolator(elapsed, start.z, delta.z, length));
        WriteVector(current);
        return true;
    }

    public override void Complete()
    {
        if (SubjectExists()) WriteEnd();
        base.Complete();
    }

    public override void OnDelayElapsed()
    {
        if (mode == VALUE_MODE.By) start = ReadVector();
    }

    public override void OnRepeat()
    {
        if (mode != VALUE_MODE.By || restartOnRepeat) return;
        start = end;
        end = start + delta;
    }

    public void Restart()
    {
        if (!SubjectExists()) return;
        Rewind();
        if (mode == VALUE_MODE.By)
        {
            start = ReadVector();
            end = start + delta;
        }
        AnimationScheduler.Instance.AddRunning(this);
    }

    protected void StartVectorFromParams(AnimationSettings parms)
    {
        CopyRepeatFlags(parms);
        EasingFunction f = SharedInterpolator(parms.easing);
        if (parms.mode == VALUE_MODE.FromTo)
            StartVector(VALUE_MODE.FromTo, parms.vector, parms.vector2, f, parms.duration, parms.delay, null,
                        parms.OwnerHandler());
        else
            StartVector(parms.mode, ReadVector(), parms.vector, f, parms.duration, parms.delay, null,
                        parms.OwnerHandler());
    }
}
