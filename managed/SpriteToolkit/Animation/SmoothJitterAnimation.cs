// The smooth jitter kinds: one sine factor for all axes, a number of cycles per run, no decay.
using KorvaEngine;

public abstract class SmoothJitterAnimation : ShakeAnimation
{
    const float kTwoPi = 6.2831855f;

    protected float oscillations;
    protected float factor;

    protected SmoothJitterAnimation(ANIM_TYPE kind, Channel channel, bool randomizesNegatives)
        : base(kind, false, channel, randomizesNegatives) {}

    public void Start(GameObject target, Vector3 origin, Vector3 magnitude, float oscillations, float duration,
                      float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        this.oscillations = Strength(oscillations);
        StartShake(target, origin, magnitude, duration, delay, startDelegate, completionDelegate);
    }

    public void Start(GameObject target, Vector3 magnitude, float oscillations, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        Start(target, RestOf(target.transform), magnitude, oscillations, duration, delay, startDelegate,
              completionDelegate);
    }

    protected override void Displace(float p)
    {
        factor = Mathf.Sin(p * kTwoPi * oscillations);
        current = origin + magnitude * factor;
    }

    protected override void StartFrom(GameObject target, AnimationSettings parms)
    {
        Start(target, parms.vector, parms.value, parms.duration, parms.delay, null, parms.OwnerHandler());
    }

    protected static T Take<T>(ANIM_TYPE kind, GameObject target, Vector3 magnitude, float oscillations, float duration,
                               float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
        where T : SmoothJitterAnimation
    {
        T a = (T)AnimationScheduler.Instance.GetAnimation(kind);
        a.Start(target, magnitude, oscillations, duration, delay, startDelegate, completionDelegate);
        return a;
    }
}
