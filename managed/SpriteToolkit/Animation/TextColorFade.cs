// Fades a sprite text's colour: read from its colour, written through SetColor.
using KorvaEngine;

public class TextColorFade : ColorAnimation
{
    protected SpriteText subject;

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

    public void Start(SpriteText text, VALUE_MODE mode, Color start, Color end, EasingFunction f, float duration,
                      float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        subject = text;
        StartColor(mode, start, end, f, duration, delay, startDelegate, completionDelegate);
    }

    public void Start(SpriteText text, VALUE_MODE mode, Color end, EasingFunction f, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        Start(text, mode, text.color, end, f, duration, delay, startDelegate, completionDelegate);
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
        return subject.color;
    }

    protected override void WriteColor(Color c)
    {
        subject.SetColor(c);
    }

    public override bool StartFromParams(GameObject target, AnimationSettings parms)
    {
        if (target == null) return false;
        subject = target.GetComponent(typeof(SpriteText)) as SpriteText;
        if (subject == null) return false;
        StartColorFromParams(parms);
        return true;
    }
}
