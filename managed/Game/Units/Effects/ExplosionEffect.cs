// An explosion, placed on a spawned explosion object: as it starts it plays a random explosion
// sound, runs its one-shot particle effects and shakes the battle camera. Low-end devices get only
// the main effect.
using System.Collections;
using KorvaEngine;

public class ExplosionEffect : MonoBehaviour
{
    public Transform cachedTransform;
    public AudioClip[] explosionSounds = new AudioClip[0];
    public Transform mainEffectPrefab;
    public Transform extraEffectPrefab;
    public float mainEffectStopDelay = 2.0f;
    public float mainEffectHeight = 8.0f;
    public float extraEffectStopDelay = 4.0f;
    public float extraEffectHeight = 8.0f;

    void Awake()
    {
        cachedTransform = transform;
    }

    void Start()
    {
        AudioSource sound = audio;
        if (sound != null)
        {
            if (explosionSounds != null && explosionSounds.Length > 0)
                sound.clip = GameUtility.PickClip(explosionSounds);
            sound.Play();
        }
        Vector3 at = cachedTransform.position;
        if (mainEffectPrefab != null)
            StartCoroutine(
                StopEmitterAfter(mainEffectStopDelay,
                                 OneShot(mainEffectPrefab, at + new Vector3(0, mainEffectHeight, 0), cachedTransform)));
        Camera main = Camera.main;
        BattleCamera follow = main != null ? main.GetComponent<BattleCamera>() : null;
        if (follow != null) follow.Shake();
        if (!GameSettings.IsLowEndDevice() && extraEffectPrefab != null)
            StartCoroutine(StopEmitterAfter(
                extraEffectStopDelay,
                OneShot(extraEffectPrefab, at + new Vector3(0, extraEffectHeight, 0), cachedTransform)));
    }

    // The one-shot effect: a clone at the point with the owner's rotation that emits and goes
    // with its last particle.
    public static Transform OneShot(Transform prefab, Vector3 at, Transform owner)
    {
        Transform effect = (Transform)Object.Instantiate(prefab, at, owner.rotation);
        ParticleEmitter emitter = effect.particleEmitter;
        if (emitter != null) emitter.emit = true;
        ParticleAnimator animator = effect.GetComponent<ParticleAnimator>();
        if (animator != null) animator.autodestruct = true;
        return effect;
    }

    public IEnumerator StopEmitterAfter(float seconds, Transform effect)
    {
        yield return new WaitForSeconds(seconds);
        StopEmitter(effect);
    }

    public static void StopEmitter(Transform effect)
    {
        if (effect == null) return;
        ParticleEmitter emitter = effect.particleEmitter;
        if (emitter != null) emitter.emit = false;
    }
}
