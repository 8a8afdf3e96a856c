// The punch kinds: a decaying swing around the origin, at rest at both ends of the run.
using KorvaEngine;

public abstract class PunchAnimation : ShakeAnimation
{
    protected float progress;

    protected PunchAnimation(ANIM_TYPE kind, Channel channel) : base(kind, true, channel, true) {}

    protected override void Displace(float p)
    {
        progress = p;
        current = new Vector3(origin.x + Punch(magnitude.x, p), origin.y + Punch(magnitude.y, p),
                              origin.z + Punch(magnitude.z, p));
    }

    public void Start(GameObject target, Vector3 origin, Vector3 magnitude, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        StartShake(target, origin, magnitude, duration, delay, startDelegate, completionDelegate);
    }

    public void Start(GameObject target, Vector3 magnitude, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        StartShake(target, RestOf(target.transform), magnitude, duration, delay, startDelegate, completionDelegate);
    }

    protected override void StartFrom(GameObject target, AnimationSettings parms)
    {
        Start(target, parms.vector, parms.duration, parms.delay, null, parms.OwnerHandler());
    }

    protected static T Take<T>(ANIM_TYPE kind, GameObject target, Vector3 magnitude, float duration, float delay,
                               AnimationCallback startDelegate, AnimationCallback completionDelegate)
        where T : PunchAnimation
    {
        T a = (T)AnimationScheduler.Instance.GetAnimation(kind);
        a.Start(target, magnitude, duration, delay, startDelegate, completionDelegate);
        return a;
    }
}
