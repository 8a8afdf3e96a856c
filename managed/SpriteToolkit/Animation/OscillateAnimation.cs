// The oscillation kinds: a sine per axis around the origin, with its own number of cycles per
// run on each axis, decaying linearly to rest.
using KorvaEngine;

public abstract class OscillateAnimation : ShakeAnimation
{
    const float kTwoPi = 6.2831855f;

    protected Vector3 oscillations;
    protected float phase;
    protected float decay;

    protected OscillateAnimation(ANIM_TYPE kind, Channel channel) : base(kind, false, channel, true) {}

    public void Start(GameObject target, Vector3 origin, Vector3 magnitude, Vector3 oscillations, float duration,
                      float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        this.oscillations = Strength(oscillations);
        StartShake(target, origin, magnitude, duration, delay, startDelegate, completionDelegate);
    }

    public void Start(GameObject target, Vector3 magnitude, Vector3 oscillations, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        Start(target, RestOf(target.transform), magnitude, oscillations, duration, delay, startDelegate,
              completionDelegate);
    }

    protected override void Displace(float p)
    {
        decay = 1 - p;
        phase = p * kTwoPi;
        current = new Vector3(origin.x + Mathf.Sin(phase * oscillations.x) * magnitude.x * decay,
                              origin.y + Mathf.Sin(phase * oscillations.y) * magnitude.y * decay,
                              origin.z + Mathf.Sin(phase * oscillations.z) * magnitude.z * decay);
    }

    protected override void StartFrom(GameObject target, AnimationSettings parms)
    {
        Start(target, parms.vector, parms.vector2, parms.duration, parms.delay, null, parms.OwnerHandler());
    }

    protected static T Take<T>(ANIM_TYPE kind, GameObject target, Vector3 magnitude, Vector3 oscillations,
                               float duration, float delay, AnimationCallback startDelegate,
                               AnimationCallback completionDelegate)
        where T : OscillateAnimation
    {
        T a = (T)AnimationScheduler.Instance.GetAnimation(kind);
        a.Start(target, magnitude, oscillations, duration, delay, startDelegate, completionDelegate);
        return a;
    }
}
