// Fades an audio source's volume; AudioPitchTune moves its pitch the same way.
using KorvaEngine;

public class AudioVolumeFade : EZAnimation
{
    protected AudioSource subject;
    protected float start;
    protected float delta;
    protected float end;
    readonly bool tunesPitch;

    public AudioVolumeFade() : this(ANIM_TYPE.AudioVolumeFade, false) {}

    protected AudioVolumeFade(ANIM_TYPE kind, bool tunesPitch) : base(kind, false)
    {
        this.tunesPitch = tunesPitch;
    }

    public static AudioVolumeFade Do(AudioSource source, VALUE_MODE mode, float start, float end, EasingFunction f,
                                     float duration, float delay, AnimationCallback startDelegate,
                                     AnimationCallback completionDelegate)
    {
        AudioVolumeFade a = (AudioVolumeFade)AnimationScheduler.Instance.GetAnimation(ANIM_TYPE.AudioVolumeFade);
        a.Start(source, mode, start, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    public static AudioVolumeFade Do(AudioSource source, VALUE_MODE mode, float end, EasingFunction f, float duration,
                                     float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        return Do(source, mode, source.volume, end, f, duration, delay, startDelegate, completionDelegate);
    }

    float Read()
    {
        return tunesPitch ? subject.pitch : subject.volume;
    }

    void Write(float v)
    {
        if (tunesPitch)
            subject.pitch = v;
        else
            subject.volume = v;
    }

    public void Start(AudioSource source, VALUE_MODE mode, float start, float end, EasingFunction f, float duration,
                      float delay, AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        subject = source;
        this.mode = mode;
        this.start = start;
        delta = mode == VALUE_MODE.By ? end : end - start;
        this.end = start + delta;
        StoreTiming(f, duration, delay, startDelegate, completionDelegate);
        Begin();
        if (mode == VALUE_MODE.FromTo && delay == 0) Write(start);
        AnimationScheduler.Instance.AddRunning(this);
    }

    public void Start(AudioSource source, VALUE_MODE mode, float end, EasingFunction f, float duration, float delay,
                      AnimationCallback startDelegate, AnimationCallback completionDelegate)
    {
        subject = source;
        Start(source, mode, Read(), end, f, duration, delay, startDelegate, completionDelegate);
    }

    public override object GetSubject()
    {
        return subject;
    }

    public override bool Apply()
    {
        if (subject == null) return SubjectLost();
        Write(interpolator(elapsed, start, delta, length));
        return true;
    }

    public override void Complete()
    {
        if (subject != null) Write(end);
        base.Complete();
    }

    public override void OnDelayElapsed()
    {
        if (mode == VALUE_MODE.By) start = Read();
    }

    public override void OnRepeat()
    {
        if (mode != VALUE_MODE.By || restartOnRepeat) return;
        start = end;
        end = start + delta;
    }

    public override bool StartFromParams(GameObject target, AnimationSettings parms)
    {
        if (target == null) return false;
        subject = target.GetComponent(typeof(AudioSource)) as AudioSource;
        if (subject == null) return false;
        CopyRepeatFlags(parms);
        EasingFunction f = SharedInterpolator(parms.easing);
        if (parms.mode == VALUE_MODE.FromTo)
            Start(subject, VALUE_MODE.FromTo, parms.value, parms.value2, f, parms.duration, parms.delay, null,
                  parms.OwnerHandler());
        else
            Start(subject, parms.mode, Read(), parms.value, f, parms.duration, parms.delay, null, parms.OwnerHandler());
        return true;
    }
}
