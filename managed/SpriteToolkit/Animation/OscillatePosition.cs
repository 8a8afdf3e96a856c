// Oscillates a game object's local position.
using KorvaEngine;

public class OscillatePosition : OscillateAnimation
{
    public OscillatePosition() : base(ANIM_TYPE.OscillatePosition, Channel.Position) {}

    public static OscillatePosition Do(GameObject target, Vector3 magnitude, Vector3 oscillations, float duration,
                                   float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        return Take<OscillatePosition>(ANIM_TYPE.OscillatePosition, target, magnitude, oscillations, duration, delay,
                                   startDelegate, completionDelegate);
    }
}
