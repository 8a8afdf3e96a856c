// Fades the alpha of a sprite's tint.
using KorvaEngine;

public class SpriteAlphaFade : SpriteColorFade
{
    public SpriteAlphaFade() : base(ANIM_TYPE.SpriteAlphaFade, true) {}

    public new static SpriteAlphaFade Do(SpriteRoot sprite, VALUE_MODE mode, Color start, Color end, EasingFunction f,
                                         float duration, float delay, AnimationCallback startDelegate,
                                         AnimationCallback completionDelegate)
    {
        SpriteAlphaFade a = (SpriteAlphaFade)AnimationScheduler.Instance.GetAnimation(ANIM_TYPE.SpriteAlphaFade);
        a.Start(sprite, mode, start, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    public new static SpriteAlphaFade Do(SpriteRoot sprite, VALUE_MODE mode, Color end, EasingFunction f,
                                         float duration, float delay, AnimationCallback startDelegate,
                                         AnimationCallback completionDelegate)
    {
        return Do(sprite, mode, sprite.tint, end, f, duration, delay, startDelegate, completionDelegate);
    }
}
