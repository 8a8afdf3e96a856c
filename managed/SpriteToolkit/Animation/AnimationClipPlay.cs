// Plays or blends in a clip of a game object's Animation and finishes when the clip stops.
using KorvaEngine;

public class AnimationClipPlay : EZAnimation
{
    protected GameObject subject;
    protected string clipName;
    protected bool waitForClip = true;
    protected bool started;
    protected float blendWeight;

    public AnimationClipPlay() : base(ANIM_TYPE.AnimationClipPlay, false) {}

    public static AnimationClipPlay Do(GameObject target, string clipName, float blendWeight, float duration,
                                       float delay, AnimationCallback startDelegate,
                                       AnimationCallback completionDelegate)
    {
        AnimationClipPlay a = (AnimationClipPlay)AnimationScheduler.Instance.GetAnimation(ANIM_TYPE.AnimationClipPlay);
        a.Start(target, clipName, blendWeight, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    // Refused (nothing starts) without the object or its Animation.
    public void Start(GameObject target, string clipName, float blendWeight, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        if (target == null || target.animation == null) return;
        subject = target;
        this.clipName = clipName;
        this.blendWeight = blendWeight;
        started = false;
        StoreTiming(null, duration, delay, startDelegate, completionDelegate);
        Begin();
        AnimationScheduler.Instance.AddRunning(this);
    }

    public override object GetSubject()
    {
        return subject;
    }

    // Waits out the delay, starts the clip (Play, or Blend over `duration`), then runs while the
    // clip plays; pausing does not hold it. A subject gone meanwhile ends it.
    public override bool Step(float deltaTime)
    {
        Animation player = subject != null ? subject.animation : null;
        if (player == null) return SubjectLost();
        if (delayRemaining > 0)
        {
            delayRemaining -= deltaTime;
            if (delayRemaining >= 0) return true;
        }
        if (!started)
        {
            if (duration == 0 && blendWeight == 0)
                player.Play(clipName);
            else
                player.Blend(clipName, blendWeight, duration);
            started = true;
            return true;
        }
        if (player.IsPlaying(clipName)) return true;
        Complete();
        return false;
    }

    public override bool Apply()
    {
        return true;
    }

    public override bool StartFromParams(GameObject target, AnimationSettings parms)
    {
        if (target == null || target.animation == null) return false;
        Start(target, parms.clipName, parms.value, parms.duration, parms.delay, null, parms.OwnerHandler());
        return true;
    }
}
