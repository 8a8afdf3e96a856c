// A colour kind whose subject is one engine object (a sprite, a material, a text): holding it,
// the two starts, and the subject's engine null test.
using KorvaEngine;

public abstract class SubjectColorAnimation<TSubject> : ColorAnimation where TSubject : Object
{
    protected TSubject subject;

    protected SubjectColorAnimation(ANIM_TYPE kind, bool alphaOnly) : base(kind, alphaOnly) {}

    public void Start(TSubject target, VALUE_MODE mode, Color start, Color end, EasingFunction f, float duration,
                      float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        subject = target;
        StartColor(mode, start, end, f, duration, delay, startDelegate, completionDelegate);
    }

    // From the subject's current colour.
    public void Start(TSubject target, VALUE_MODE mode, Color end, EasingFunction f, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        subject = target;
        StartColor(mode, ReadColor(), end, f, duration, delay, startDelegate, completionDelegate);
    }

    public void Restart()
    {
        RestartColor();
    }

    public override object GetSubject()
    {
        return subject;
    }

    protected override bool SubjectExists()
    {
        return subject != null;
    }

    // Starts a transition's element on the subject found on its game object (none: refused).
    protected bool StartOn(TSubject found, AnimationSettings parms)
    {
        subject = found;
        if (subject == null) return false;
        StartColorFromParams(parms);
        return true;
    }
}
