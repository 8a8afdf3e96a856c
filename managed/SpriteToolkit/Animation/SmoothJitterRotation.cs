// Jitters a game object's local rotation (Euler angles; negative strengths are kept) smoothly.
using KorvaEngine;

public class SmoothJitterRotation : SmoothJitterAnimation
{
    public SmoothJitterRotation() : base(ANIM_TYPE.SmoothJitterRotation, Channel.Rotation, false) {}

    public static SmoothJitterRotation Do(GameObject target, Vector3 magnitude, float oscillations, float duration,
                                          float delay, AnimationCallback startDelegate,
                                          AnimationCallback completionDelegate)
    {
        return Take<SmoothJitterRotation>(ANIM_TYPE.SmoothJitterRotation, target, magnitude, oscillations, duration,
                                          delay, startDelegate, completionDelegate);
    }
}
