// Punches a game object's local position.
using KorvaEngine;

public class PositionPunch : PunchAnimation
{
    public PositionPunch() : base(ANIM_TYPE.PositionPunch, Channel.Position) {}

    public static PositionPunch Do(GameObject target, Vector3 magnitude, float duration, float delay,
                               AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        return Take<PositionPunch>(ANIM_TYPE.PositionPunch, target, magnitude, duration, delay, startDelegate,
                                   completionDelegate);
    }
}
