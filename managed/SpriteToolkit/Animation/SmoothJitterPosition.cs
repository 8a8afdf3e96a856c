// Jitters a game object's local position smoothly.
using KorvaEngine;

public class SmoothJitterPosition : SmoothJitterAnimation
{
    public SmoothJitterPosition() : base(ANIM_TYPE.SmoothJitterPosition, Channel.Position, true) {}

    public static SmoothJitterPosition Do(GameObject target, Vector3 magnitude, float oscillations, float duration,
                                          float delay, AnimationCallback startDelegate,
                                          AnimationCallback completionDelegate)
    {
        return Take<SmoothJitterPosition>(ANIM_TYPE.SmoothJitterPosition, target, magnitude, oscillations, duration,
                                          delay, startDelegate, completionDelegate);
    }
}
