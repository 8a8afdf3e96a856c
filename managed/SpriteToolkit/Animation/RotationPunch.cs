// Punches a game object's local rotation (Euler angles).
using KorvaEngine;

public class RotationPunch : PunchAnimation
{
    public RotationPunch() : base(ANIM_TYPE.RotationPunch, Channel.Rotation) {}

    public static RotationPunch Do(GameObject target, Vector3 magnitude, float duration, float delay,
                               AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        return Take<RotationPunch>(ANIM_TYPE.RotationPunch, target, magnitude, duration, delay, startDelegate,
                                   completionDelegate);
    }
}
