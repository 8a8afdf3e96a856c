// A one-shot animation with sound: it plays half a second after start, its parent's smoke child
// smokes from 3.0 s to 7.5 s, its sound pauses with the game, and when the animation has run out
// the parent is parked out of sight.
using System.Collections;
using KorvaEngine;

public class OneShotAnimation : MonoBehaviour
{
    public static readonly Vector3 ParkPosition = new Vector3(999, 999, 999);

    public bool playing;

    void Start()
    {
        StartCoroutine(PlayAfter(0.5f));
        StartCoroutine(SmokeAfter(3.0f));
    }

    public IEnumerator PlayAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (animation != null) animation.Play();
        if (audio != null) audio.Play();
        playing = true;
    }

    ParticleEmitter Smoke()
    {
        Transform parent = transform.parent;
        Transform smoke = parent != null ? parent.Find(GameLiterals.SmokeChildName) : null;
        return smoke != null ? smoke.particleEmitter : null;
    }

    public IEnumerator SmokeAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        ParticleEmitter smoke = Smoke();
        if (smoke != null) smoke.emit = true;
        StartCoroutine(SmokeOffAfter(4.5f));
    }

    public IEnumerator SmokeOffAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        ParticleEmitter smoke = Smoke();
        if (smoke != null) smoke.emit = false;
    }

    void Update()
    {
        if (!playing) return;
        AudioSource sound = audio;
        if (sound != null)
        {
            if (PauseController.paused)
                sound.Pause();
            else if (!sound.isPlaying)
                sound.Play();
        }
        if (animation != null && animation.isPlaying) return;
        playing = false;
        if (sound != null) sound.Stop();
        Transform parent = transform.parent;
        if (parent != null) parent.position = ParkPosition;
    }
}
