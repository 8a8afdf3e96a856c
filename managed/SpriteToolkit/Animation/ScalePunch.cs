// Punches a game object's local scale.
using KorvaEngine;

public class ScalePunch : PunchAnimation
{
    public ScalePunch() : base(ANIM_TYPE.ScalePunch, Channel.Scale) {}

    public static ScalePunch Do(GameObject target, Vector3 magnitude, float duration, float delay,
                               AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        return Take<ScalePunch>(ANIM_TYPE.ScalePunch, target, magnitude, duration, delay, startDelegate,
                                completionDelegate);
    }
}
