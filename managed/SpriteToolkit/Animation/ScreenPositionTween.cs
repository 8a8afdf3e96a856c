// Moves a game object's anchored screen position: the anchoring places the object after every
// change.
using KorvaEngine;

public class ScreenPositionTween : VectorAnimation
{
    public const string NoAnchoringError = "ScreenPositionTween needs a ScreenAnchoring on ";

    protected ScreenAnchoring transform;

    public ScreenPositionTween() : base(ANIM_TYPE.ScreenPositionTween) {}

    public static ScreenPositionTween Do(GameObject target, VALUE_MODE mode, Vector3 start, Vector3 end,
                                         EasingFunction f, float duration, float delay, AnimationCallback startDelegate,
                                         AnimationCallback completionDelegate)
    {
        ScreenPositionTween a =
            (ScreenPositionTween)AnimationScheduler.Instance.GetAnimation(ANIM_TYPE.ScreenPositionTween);
        a.Start(target, mode, start, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    public static ScreenPositionTween Do(GameObject target, VALUE_MODE mode, Vector3 end, EasingFunction f,
                                         float duration, float delay, AnimationCallback startDelegate,
                                         AnimationCallback completionDelegate)
    {
        ScreenPositionTween a =
            (ScreenPositionTween)AnimationScheduler.Instance.GetAnimation(ANIM_TYPE.ScreenPositionTween);
        a.Start(target, mode, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    // False, with the error logged, for an object without an anchoring.
    bool TakeSubject(GameObject target)
    {
        subject = target;
        transform = target != null ? target.GetComponent(typeof(ScreenAnchoring)) as ScreenAnchoring : null;
        if (transform != null) return true;
        Debug.LogError(NoAnchoringError + (target != null ? target.name : "null"));
        return false;
    }

    public void Start(GameObject target, VALUE_MODE mode, Vector3 start, Vector3 end, EasingFunction f, float duration,
                      float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        if (!TakeSubject(target)) return;
        StartVector(mode, start, end, f, duration, delay, startDelegate, completionDelegate);
    }

    public void Start(GameObject target, VALUE_MODE mode, Vector3 end, EasingFunction f, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        if (!TakeSubject(target)) return;
        StartVector(mode, transform.screenPos, end, f, duration, delay, startDelegate, completionDelegate);
    }

    public override bool StartFromParams(GameObject target, AnimationSettings parms)
    {
        if (!TakeSubject(target)) return false;
        StartVectorFromParams(parms);
        return true;
    }

    protected override bool SubjectExists()
    {
        return transform != null;
    }

    protected override Vector3 ReadVector()
    {
        return transform.screenPos;
    }

    protected override void WriteVector(Vector3 v)
    {
        transform.screenPos = v;
        transform.SetPosition();
        transform.BroadcastMessage(PositionChangedMessage, MessageReceiverOption.DontRequireReceiver);
    }

    // At the end the anchoring takes its camera again before it places the object.
    protected override void WriteEnd()
    {
        transform.screenPos = end;
        transform.RefreshCamera();
        transform.SetPosition();
        transform.BroadcastMessage(PositionChangedMessage, MessageReceiverOption.DontRequireReceiver);
    }
}
