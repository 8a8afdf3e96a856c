// What the fading music objects share: the end-of-clip test and the fade-out that removes the
// object when it has run.
using System.Collections;
using KorvaEngine;

public static class MusicFade
{
    // The play position within the margin of the clip's end.
    public static bool NearTheEnd(AudioSource source, float margin)
    {
        if (source == null || source.clip == null) return false;
        return source.time + margin > source.clip.length;
    }

    public static IEnumerator OutAndDestroy(MonoBehaviour owner, AudioSource source, float from, float duration)
    {
        if (source != null) yield return owner.StartCoroutine(VolumeRamp.Run(source, from, 0f, duration));
        Object.Destroy(owner.gameObject);
    }
}
