// Fades a sprite text's colour: read from its colour, written through SetColor.
using KorvaEngine;

public class TextColorFade : SubjectColorAnimation<SpriteText>
{
    public TextColorFade() : base(ANIM_TYPE.TextColorFade, false) {}

    protected TextColorFade(ANIM_TYPE kind, bool alphaOnly) : base(kind, alphaOnly) {}

    public static TextColorFade Do(SpriteText text, VALUE_MODE mode, Color start, Color end, EasingFunction f,
                                   float duration, float delay, AnimationCallback startDelegate,
                                   AnimationCallback completionDelegate)
    {
        TextColorFade a = (TextColorFade)AnimationScheduler.Instance.GetAnimation(ANIM_TYPE.TextColorFade);
        a.Start(text, mode, start, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    public static TextColorFade Do(SpriteText text, VALUE_MODE mode, Color end, EasingFunction f, float duration,
                                   float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        return Do(text, mode, text.color, end, f, duration, delay, startDelegate, completionDelegate);
    }

    protected override Color ReadColor()
    {
        return subject.color;
    }

    protected override void WriteColor(Color c)
    {
        subject.SetColor(c);
    }

    public override bool StartFromParams(GameObject target, AnimationSettings parms)
    {
        return target != null && StartOn(target.GetComponent(typeof(SpriteText)) as SpriteText, parms);
    }
}
