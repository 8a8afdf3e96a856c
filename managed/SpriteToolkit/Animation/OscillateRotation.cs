// Oscillates a game object's local rotation (Euler angles).
using KorvaEngine;

public class OscillateRotation : OscillateAnimation
{
    public OscillateRotation() : base(ANIM_TYPE.OscillateRotation, Channel.Rotation) {}

    public static OscillateRotation Do(GameObject target, Vector3 magnitude, Vector3 oscillations, float duration,
                                   float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        return Take<OscillateRotation>(ANIM_TYPE.OscillateRotation, target, magnitude, oscillations, duration, delay,
                                   startDelegate, completionDelegate);
    }
}
