// Fades the alpha of a sprite text's colour.
using KorvaEngine;

public class TextAlphaFade : TextColorFade
{
    public TextAlphaFade() : base(ANIM_TYPE.TextAlphaFade, true) {}

    public new static TextAlphaFade Do(SpriteText text, VALUE_MODE mode, Color start, Color end, EasingFunction f,
                                       float duration, float delay, AnimationCallback startDelegate,
                                       AnimationCallback completionDelegate)
    {
        TextAlphaFade a = (TextAlphaFade)AnimationScheduler.Instance.GetAnimation(ANIM_TYPE.TextAlphaFade);
        a.Start(text, mode, start, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    public new static TextAlphaFade Do(SpriteText text, VALUE_MODE mode, Color end, EasingFunction f, float duration,
                                       float delay, AnimationCallback startDelegate,
                                       AnimationCallback completionDelegate)
    {
        return Do(text, mode, text.color, end, f, duration, delay, startDelegate, completionDelegate);
    }
}
