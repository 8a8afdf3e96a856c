// Moves an audio source's pitch.
using KorvaEngine;

public class AudioPitchTune : AudioVolumeFade
{
    public AudioPitchTune() : base(ANIM_TYPE.AudioPitchTune, true) {}

    public new static AudioPitchTune Do(AudioSource source, VALUE_MODE mode, float start, float end, EasingFunction f,
                                        float duration, float delay, AnimationCallback startDelegate,
                                        AnimationCallback completionDelegate)
    {
        AudioPitchTune a = (AudioPitchTune)AnimationScheduler.Instance.GetAnimation(ANIM_TYPE.AudioPitchTune);
        a.Start(source, mode, start, end, f, duration, delay, startDelegate, completionDelegate);
        return a;
    }

    public new static AudioPitchTune Do(AudioSource source, VALUE_MODE mode, float end, EasingFunction f,
                                        float duration, float delay, AnimationCallback startDelegate,
                                        AnimationCallback completionDelegate)
    {
        return Do(source, mode, source.pitch, end, f, duration, delay, startDelegate, completionDelegate);
    }
}
