// A one-shot impact: its sound once at the listener (the main camera), a particle effect above
// it that stops emitting after a while and removes itself when its particles are gone.
using System.Collections;
using KorvaEngine;

public class ImpactEffectB : MonoBehaviour
{
    public AudioClip sound;
    public Transform effectPrefab;
    public float stopDelay = 2.0f;  // seconds of game time
    public float effectHeight = 3.0f;

    void Start()
    {
        Camera main = Camera.main;
        if (sound != null && main != null) AudioSource.PlayClipAtPosition(sound, main.transform.position);
        if (effectPrefab == null) return;
        Transform own = transform;
        Transform effect =
            (Transform)Object.Instantiate(effectPrefab, own.position + new Vector3(0, effectHeight, 0), own.rotation);
        DestructibleProp.StartEmitting(effect);
        StartCoroutine(StopEmittingAfter(stopDelay, effect));
    }

    IEnumerator StopEmittingAfter(float delay, Transform effect)
    {
        yield return new WaitForSeconds(delay);
        if (effect == null) yield break;
        ParticleEmitter emitter = effect.particleEmitter;
        if (emitter != null) emitter.emit = false;
    }
}
