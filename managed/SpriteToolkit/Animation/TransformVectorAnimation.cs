// The vector kinds of a Transform: its local position or local scale, announced to the object
// and its children after every change.
using KorvaEngine;

public abstract class TransformVectorAnimation : VectorAnimation
{
    protected Transform transform;
    readonly bool scales;

    protected TransformVectorAnimation(ANIM_TYPE kind, bool scales) : base(kind)
    {
        this.scales = scales;
    }

    protected override bool SubjectExists()
    {
        return transform != null;
    }

    protected override Vector3 ReadVector()
    {
        return scales ? transform.localScale : transform.localPosition;
    }

    protected override void WriteVector(Vector3 v)
    {
        if (scales)
        {
            transform.localScale = v;
            transform.BroadcastMessage(ScaleChangedMessage, MessageReceiverOption.DontRequireReceiver);
        }
        else
        {
            transform.localPosition = v;
            transform.BroadcastMessage(PositionChangedMessage, MessageReceiverOption.DontRequireReceiver);
        }
    }

    public void Start(GameObject target, VALUE_MODE mode, Vector3 start, Vector3 end, EasingFunction f, float duration,
                      float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        subject = target;
        transform = target.transform;
        StartVector(mode, start, end, f, duration, delay, startDelegate, completionDelegate);
    }

    public void Start(GameObject target, VALUE_MODE mode, Vector3 end, EasingFunction f, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        subject = target;
        transform = target.transform;
        StartVector(mode, ReadVector(), end, f, duration, delay, startDelegate, completionDelegate);
    }

    public override bool StartFromParams(GameObject target, AnimationSettings parms)
    {
        if (target == null) return false;
        subject = target;
        transform = target.transform;
        StartVectorFromParams(parms);
        return true;
    }

    // Takes an object of the kind from the scheduler and starts it.
    protected static T Take<T>(ANIM_TYPE kind) where T : TransformVectorAnimation
    {
        return (T)AnimationScheduler.Instance.GetAnimation(kind);
    }
}
