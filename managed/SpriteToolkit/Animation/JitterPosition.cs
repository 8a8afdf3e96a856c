// Shakes a game object's local position at random, the strength falling linearly to zero.
using KorvaEngine;

public class JitterPosition : ShakeAnimation
{
    protected Vector3 currentMagnitude;
    protected float progress;

    public JitterPosition() : base(ANIM_TYPE.JitterPosition, false, Channel.Position, true) {}

    public static JitterPosition Do(GameObject target, Vector3 magnitude, float duration, float delay,
                                    AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        JitterPosition a = (JitterPosition)AnimationScheduler.Instance.GetAnimation(ANIM_TYPE.JitterPosition);
        a.Start(target, magnitude, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    public void Start(GameObject target, Vector3 origin, Vector3 magnitude, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        StartShake(target, origin, magnitude, duration, delay, startDelegate, completionDelegate);
    }

    public void Start(GameObject target, Vector3 magnitude, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        StartShake(target, target.transform.localPosition, magnitude, duration, delay, startDelegate,
                   completionDelegate);
    }

    protected override void Displace(float p)
    {
        progress = p;
        currentMagnitude = magnitude - p * magnitude;
        current = new Vector3(origin.x + Random.Range(-currentMagnitude.x, currentMagnitude.x),
                              origin.y + Random.Range(-currentMagnitude.y, currentMagnitude.y),
                              origin.z + Random.Range(-currentMagnitude.z, currentMagnitude.z));
    }

    protected override void StartFrom(GameObject target, AnimationSettings parms)
    {
        Start(target, parms.vector, parms.duration, parms.delay, null, parms.OwnerHandler());
    }
}
