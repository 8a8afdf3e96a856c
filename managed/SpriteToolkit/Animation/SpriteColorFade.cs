// Fades a sprite's tint.
using KorvaEngine;

public class SpriteColorFade : SubjectColorAnimation<SpriteRoot>
{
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
        return target != null && StartOn(target.GetComponent(typeof(SpriteRoot)) as SpriteRoot, parms);
    }
}
