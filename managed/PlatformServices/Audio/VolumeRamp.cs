// The volume ramp the faders share: a source's volume moved linearly from one value to another
// over a duration of game time, one step a frame, ending exactly on the target. A time scale of
// 0 holds it.
using System.Collections;
using KorvaEngine;

public static class VolumeRamp
{
    public static IEnumerator Run(AudioSource source, float from, float to, float duration)
    {
        float t = 0f;
        float step = 1f / duration;
        while (t <= 1f)
        {
            float dt = Time.deltaTime;
            t += step * dt;
            if (source == null) yield break;
            source.volume = Mathf.Lerp(from, to, Mathf.Clamp01(t));
            // Shorter than a frame: the ramp goes on at the next frame.
            yield return new WaitForSeconds(step * dt);
        }
    }
}
