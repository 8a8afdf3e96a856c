// An animation whose every update hands its elapsed time and duration to a caller's step
// function (an easing function's shape) with the value it carries; the caller keeps what it
// needs in the data slot. Item lists ease their scroll position back into range with it.
using KorvaEngine;

public class ValueStepAnimation : EZAnimation
{
    protected GameObject subject;
    protected Vector3 value;
    protected object data;

    public ValueStepAnimation() : base(ANIM_TYPE.ValueStep, false) {}

    public static ValueStepAnimation Do(GameObject target, VALUE_MODE mode, Vector3 value, EasingFunction step,
                                        float duration, float delay, AnimationCallback startDelegate,
                                        AnimationCallback completionDelegate)
    {
        ValueStepAnimation a = AnimationScheduler.Instance.GetValueStepAnimation();
        a.Start(target, mode, value, step, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    public void Start(GameObject target, VALUE_MODE mode, Vector3 value, EasingFunction step, float duration,
                      float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        subject = target;
        this.mode = mode;
        this.value = value;
        StoreTiming(step, duration, delay, startDelegate, completionDelegate);
        Begin();
        AnimationScheduler.Instance.AddRunning(this);
    }

    // What the caller attached to the run.
    public object Data
    {
        get { return data; }
        set { data = value; }
    }

    public Vector3 Value
    {
        get { return value; }
    }

    public override object GetSubject()
    {
        return subject;
    }

    public override bool Apply()
    {
        if (subject == null) return SubjectLost();
        value.x = interpolator(elapsed, value.x, value.y, length);
        return true;
    }

    // The last step sees the whole duration.
    public override void Complete()
    {
        if (subject != null) value.x = interpolator(length, value.x, value.y, length);
        base.Complete();
    }

    // A step function cannot come from stored settings.
    public override bool StartFromParams(GameObject target, AnimationSettings parms)
    {
        return false;
    }
}
