// Moves a game object's local position.
using KorvaEngine;

public class PositionTween : TransformVectorAnimation
{
    public PositionTween() : base(ANIM_TYPE.PositionTween, false) {}

    public static PositionTween Do(GameObject target, VALUE_MODE mode, Vector3 start, Vector3 end, EasingFunction f,
                                   float duration, float delay, AnimationCallback startDelegate,
                                   AnimationCallback completionDelegate)
    {
        PositionTween a = Take<PositionTween>(ANIM_TYPE.PositionTween);
        a.Start(target, mode, start, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    public static PositionTween Do(GameObject target, VALUE_MODE mode, Vector3 end, EasingFunction f, float duration,
                                   float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        PositionTween a = Take<PositionTween>(ANIM_TYPE.PositionTween);
        a.Start(target, mode, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }
}
