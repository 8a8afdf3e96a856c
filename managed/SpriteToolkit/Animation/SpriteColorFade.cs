// Fades a sprite's tint.
using KorvaEngine;

public class SpriteColorFade : ColorAnimation
{
    protected SpriteRoot subject;

    public SpriteColorFade() : base(ANIM_TYPE.SpriteColorFade, false) {}

    protected SpriteColorFade(ANIM_TYPE kind, bool alphaOnly) : base(kind, alphaOnly) {}

    public static SpriteColorFade Do(SpriteRoot sprite, VALUE_MODE mode, Color start, Color end, EasingFunction f,
                                     float duration, float delay, AnimationCallback startDelegate,
                                     AnimationCallback completionDelegate)
    {
        SpriteColorFade a = (SpriteColorFade)AnimationScheduler.Instance.GetAnimation(ANIM_TYPE.SpriteColorFade);
        a.Start(sprite, mode, start, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    public static SpriteColorFade Do(SpriteRoot sprite, VALUE_MODE mode, Color end, EasingFunction f, float duration,
                                     float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        return Do(sprite, mode, sprite.tint, end, f, duration, delay, startDelegate, completionDelegate);
    }

    public void Start(SpriteRoot sprite, VALUE_MODE mode, Color start, Color end, EasingFunction f, float duration,
                      float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        subject = sprite;
        StartColor(mode, start, end, f, duration, delay, startDelegate, completionDelegate);
    }

    public void Start(SpriteRoot sprite, VALUE_MODE mode, Color end, EasingFunction f, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        Start(sprite, mode, sprite.tint, end, f, duration, delay, startDelegate, completionDelegate);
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

    protected override Color ReadColor()
    {
        return subject.tint;
    }

    protected override void WriteColor(Color c)
    {
        subject.ApplyTint(c);
    }

    public override bool StartFromParams(GameObject target, AnimationSettings parms)
    {
        if (target == null) return false;
        subject = target.GetComponent(typeof(SpriteRoot)) as SpriteRoot;
        if (subject == null) return false;
        StartColorFromParams(parms);
        return true;
    }
}
