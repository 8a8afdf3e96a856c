// Scales a game object's local scale; a relative (By) value is a factor per axis.
using KorvaEngine;

public class ScaleTween : TransformVectorAnimation
{
    public ScaleTween() : base(ANIM_TYPE.ScaleTween, true) {}

    protected override Vector3 RelativeChange(Vector3 from, Vector3 by)
    {
        return Vector3.Scale(from, by) - from;
    }

    public static ScaleTween Do(GameObject target, VALUE_MODE mode, Vector3 start, Vector3 end, EasingFunction f,
                                float duration, float delay, AnimationCallback startDelegate,
                                AnimationCallback completionDelegate)
    {
        ScaleTween a = Take<ScaleTween>(ANIM_TYPE.ScaleTween);
        a.Start(target, mode, start, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    public static ScaleTween Do(GameObject target, VALUE_MODE mode, Vector3 end, EasingFunction f, float duration,
                                float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        ScaleTween a = Take<ScaleTween>(ANIM_TYPE.ScaleTween);
        a.Start(target, mode, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }
}
